#include "robotops.h"

#include "projectfile.h"

#include <QHash>

#include <algorithm>
#include <functional>

using PlanMath::Block;
using RobotModels::Constraint;
using RobotModels::GripperCommand;
using RobotModels::Joint;
using RobotModels::JointRole;
using RobotModels::RobotModel;

namespace RobotOps {

namespace {

const QString SPREAD = QStringLiteral("angleDifference");
const QString ORDER = QStringLiteral("angleOrder");

// The change from the project to `after`, labelled; unchanged when nothing differs.
Result change(const ProjectSnapshot &project, ProjectSnapshot after, const QString &label)
{
    RobotModels::refreshRuleDescriptions(after.model);
    std::optional<ProjectHistory::Step> step = ProjectHistory::difference(project, after, label);
    if (!step)
        return Result::unchanged();
    ProjectOps::Change done;
    done.step = std::move(*step);
    return {true, std::move(done)};
}

Result modelChange(const ProjectSnapshot &project, RobotModel model, const QString &label)
{
    ProjectSnapshot after = project;
    after.model = std::move(model);
    return change(project, std::move(after), label);
}

qsizetype jointIndex(const RobotModel &model, const QString &jointId)
{
    for (qsizetype i = 0; i < model.joints.size(); ++i) {
        if (model.joints.at(i).id == jointId)
            return i;
    }
    return -1;
}

qsizetype ruleIndex(const RobotModel &model, const QString &ruleId)
{
    for (qsizetype i = 0; i < model.constraints.size(); ++i) {
        if (model.constraints.at(i).id == ruleId)
            return i;
    }
    return -1;
}

// `stem` followed by the first number from `from` that `taken` lacks (the stem alone first when
// `bare`).
QString firstFree(const QString &stem, const QString &separator, int from, bool bare,
                  const std::function<bool(const QString &)> &taken)
{
    if (bare && !taken(stem))
        return stem;
    for (int n = from;; ++n) {
        const QString candidate = stem + separator + QString::number(n);
        if (!taken(candidate))
            return candidate;
    }
}

// The sketch's name of a servo's id (its letters and digits, upper case): two ids that give the
// same one would define one enumerator twice.
QString sketchKey(const QString &id)
{
    QString key;
    for (const QChar c : id) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            key += c.toUpper();
        else
            key += u'_';
    }
    return key;
}

bool isAxis(const RobotModel &model, const QString &jointId)
{
    const Joint *joint = RobotModels::findJoint(&model, jointId);
    return joint && joint->role == JointRole::Axis;
}

// The rule as edited: type and joints checked (two different axes), title derived.
bool shapeRule(Constraint &rule, const RobotModel &model, const QString &type,
               const QString &jointA, const QString &jointB)
{
    if ((type != SPREAD && type != ORDER) || jointA == jointB || !isAxis(model, jointA) ||
        !isAxis(model, jointB))
        return false;
    if (type == SPREAD) {
        if (!rule.minDifference)
            rule.minDifference = RobotModels::DIFFERENCE_RANGE.from;
        if (!rule.maxDifference)
            rule.maxDifference = RobotModels::DIFFERENCE_RANGE.to;
    } else {
        rule.minDifference.reset();
        rule.maxDifference.reset();
    }
    rule.type = type;
    rule.jointA = jointA;
    rule.jointB = jointB;
    rule.title = ruleTitle(type, RobotModels::findJoint(&model, jointA)->name,
                           RobotModels::findJoint(&model, jointB)->name);
    return true;
}

QList<GripperCommand> *commandsOf(RobotModel &model, const QString &jointId)
{
    Joint *joint = RobotModels::findJoint(&model, jointId);
    return joint && joint->role == JointRole::Gripper && joint->commands ? &*joint->commands
                                                                         : nullptr;
}

qsizetype commandIndex(const QList<GripperCommand> &commands, const QString &commandId)
{
    for (qsizetype i = 0; i < commands.size(); ++i) {
        if (commands.at(i).id == commandId)
            return i;
    }
    return -1;
}

QString asciiSlug(const QString &text)
{
    QString slug;
    bool dash = false;
    for (const QChar c : text.toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            if (dash && !slug.isEmpty())
                slug += u'-';
            slug += c;
            dash = false;
        } else {
            dash = true;
        }
    }
    return slug.left(40);
}

} // namespace

const QStringList &accentPalette()
{
    // The demo arm's four first, then colours of other hues at a similar lightness.
    static const QStringList palette = {
        QStringLiteral("#A78BFA"), QStringLiteral("#7C9CF5"), QStringLiteral("#4FD1C5"),
        QStringLiteral("#E9A14B"), QStringLiteral("#F472B6"), QStringLiteral("#34D399"),
        QStringLiteral("#FACC15"), QStringLiteral("#F87171"), QStringLiteral("#A3E635"),
        QStringLiteral("#38BDF8"), QStringLiteral("#E879F9"), QStringLiteral("#CBD5E1"),
    };
    return palette;
}

std::optional<QString> fittedName(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

Result addServo(const ProjectSnapshot &project, JointRole role)
{
    RobotModel model = project.model;
    if (model.joints.size() >= MAX_SERVOS)
        return Result::refused();
    QSet<int> channels;
    QSet<QString> ids, keys, names, accents;
    for (const Joint &joint : model.joints) {
        channels.insert(joint.channel);
        ids.insert(joint.id);
        keys.insert(sketchKey(joint.id));
        names.insert(joint.name);
        accents.insert(joint.accent.toUpper());
    }
    int channel = 0;
    while (channels.contains(channel))
        ++channel;
    if (channel > RobotModels::CHANNEL_RANGE.to)
        return Result::refused();

    const bool gripper = role == JointRole::Gripper;
    Joint joint;
    joint.role = role;
    joint.id = firstFree(gripper ? QStringLiteral("gripper") : QStringLiteral("axis"), QString(),
                         gripper ? 2 : 1, gripper, [&](const QString &id) {
                             return ids.contains(id) || keys.contains(sketchKey(id));
                         });
    const int axes = int(std::count_if(model.joints.cbegin(), model.joints.cend(),
                                       [](const Joint &j) { return j.role == JointRole::Axis; }));
    joint.name = gripper ? firstFree(QStringLiteral("Gripper"), QStringLiteral("-"), 2, true,
                                     [&](const QString &name) { return names.contains(name); })
                         : firstFree(QStringLiteral("Axis"), QStringLiteral("-"), axes + 1, false,
                                     [&](const QString &name) { return names.contains(name); });
    joint.subtitle = gripper ? QStringLiteral("Servo gripper") : QStringLiteral("Servo");
    joint.channel = channel;
    joint.mechMin = gripper ? 0.0 : 10.0;
    joint.mechMax = gripper ? 90.0 : 170.0;
    joint.homeAngle = 90.0;
    const QStringList &palette = accentPalette();
    const auto unused = std::find_if(palette.cbegin(), palette.cend(), [&](const QString &colour) {
        return !accents.contains(colour.toUpper());
    });
    joint.accent = unused != palette.cend() ? *unused
                                            : palette.at(model.joints.size() % palette.size());
    joint.motion = gripper ? RobotModels::JointMotion::Jaws : RobotModels::JointMotion::Other;
    if (gripper)
        joint.commands = QList<GripperCommand>{{QStringLiteral("grip"), QStringLiteral("Grip"), 0.0},
                                               {QStringLiteral("release"),
                                                QStringLiteral("Release"), 90.0}};
    const QString label = QStringLiteral("add servo ") + joint.name;
    model.joints.append(std::move(joint));
    return modelChange(project, std::move(model), label);
}

Result removeServo(const ProjectSnapshot &project, const QString &jointId)
{
    const qsizetype index = jointIndex(project.model, jointId);
    if (index < 0 || project.model.joints.size() <= 1)
        return Result::refused();
    ProjectSnapshot after = project;
    const QString label = QStringLiteral("remove ") + after.model.joints.at(index).name;
    after.model.joints.removeAt(index);
    after.model.constraints.removeIf(
        [&](const Constraint &rule) { return rule.jointA == jointId || rule.jointB == jointId; });
    after.blocks.removeIf([&](const Block &block) { return block.jointId == jointId; });
    return change(project, std::move(after), label);
}

Result moveServo(const ProjectSnapshot &project, const QString &jointId, int index)
{
    const qsizetype from = jointIndex(project.model, jointId);
    if (from < 0 || index < 0 || index >= project.model.joints.size())
        return Result::refused();
    RobotModel model = project.model;
    model.joints.move(from, index);
    const QString &name = model.joints.at(index).name;
    return modelChange(project, std::move(model),
                       (index < from ? QStringLiteral("move up ") : QStringLiteral("move down ")) +
                           name);
}

Result renameServo(const ProjectSnapshot &project, const QString &jointId, const QString &name,
                   const QString &subtitle)
{
    RobotModel model = project.model;
    Joint *joint = RobotModels::findJoint(&model, jointId);
    const std::optional<QString> fitted = fittedName(name);
    if (!joint || !fitted)
        return Result::refused();
    const QString label = QStringLiteral("rename ") + joint->name;
    // A rule titled as it was derived from the joints' names keeps following them; a title of
    // the user's own stays.
    const auto nameOf = [&model](const QString &id) {
        const Joint *named = RobotModels::findJoint(&model, id);
        return named ? named->name : id;
    };
    QList<bool> derived;
    for (const Constraint &rule : model.constraints)
        derived.append(rule.title == ruleTitle(rule.type, nameOf(rule.jointA), nameOf(rule.jointB)));
    joint->name = *fitted;
    joint->subtitle = subtitle.trimmed();
    for (qsizetype i = 0; i < model.constraints.size(); ++i) {
        Constraint &rule = model.constraints[i];
        if (derived.at(i) && (rule.jointA == jointId || rule.jointB == jointId))
            rule.title = ruleTitle(rule.type, nameOf(rule.jointA), nameOf(rule.jointB));
    }
    return modelChange(project, std::move(model), label);
}

Result setAccent(const ProjectSnapshot &project, const QString &jointId, const QString &colour)
{
    RobotModel model = project.model;
    Joint *joint = RobotModels::findJoint(&model, jointId);
    const QStringList &palette = accentPalette();
    const auto entry = std::find_if(palette.cbegin(), palette.cend(), [&](const QString &c) {
        return c.compare(colour, Qt::CaseInsensitive) == 0;
    });
    if (!joint || entry == palette.cend())
        return Result::refused();
    joint->accent = *entry;
    return modelChange(project, std::move(model),
                       QStringLiteral("change ") + joint->name + QStringLiteral(" accent"));
}

Result setMotion(const ProjectSnapshot &project, const QString &jointId,
                 RobotModels::JointMotion motion, double linkLengthMm)
{
    RobotModel model = project.model;
    Joint *joint = RobotModels::findJoint(&model, jointId);
    const std::optional<double> length =
        RobotModels::fitToRange(linkLengthMm, ProjectFile::LINK_LENGTH_RANGE);
    if (!joint || joint->role != JointRole::Axis || motion == RobotModels::JointMotion::Jaws ||
        !length)
        return Result::refused();
    if (joint->motion != motion) {
        const bool firstPitch =
            std::none_of(model.joints.cbegin(), model.joints.cend(), [&](const Joint &other) {
                return &other != joint && other.motion == RobotModels::JointMotion::Pitch &&
                       jointIndex(model, other.id) < jointIndex(model, jointId);
            });
        joint->zeroDirection =
            motion == RobotModels::JointMotion::Pitch && !firstPitch ? -90.0 : 0.0;
        joint->pitchFromGround = false;
    }
    joint->motion = motion;
    joint->linkLengthMm = *length;
    return modelChange(project, std::move(model),
                       QStringLiteral("change ") + joint->name + QStringLiteral(" motion"));
}

Result addCommand(const ProjectSnapshot &project, const QString &jointId)
{
    RobotModel model = project.model;
    QList<GripperCommand> *commands = commandsOf(model, jointId);
    if (!commands || commands->size() >= MAX_COMMANDS)
        return Result::refused();
    const Joint *joint = RobotModels::findJoint(&model, jointId);
    QSet<QString> ids, keys, names;
    for (const GripperCommand &command : *commands) {
        ids.insert(command.id);
        keys.insert(sketchKey(command.id));
        names.insert(command.name);
    }
    GripperCommand command;
    command.id = firstFree(QStringLiteral("cmd"), QString(), 1, false, [&](const QString &id) {
        return ids.contains(id) || keys.contains(sketchKey(id));
    });
    command.name = firstFree(QStringLiteral("Command"), QStringLiteral(" "),
                             int(commands->size()) + 1, false,
                             [&](const QString &name) { return names.contains(name); });
    const RobotModels::FieldRange range = RobotModels::commandRange(*joint);
    const double low = std::max(range.from, joint->mechMin);
    command.angle = std::clamp(joint->homeAngle, low, std::max(low, std::min(range.to, joint->mechMax)));
    const QString label = QStringLiteral("add ") + joint->name + QStringLiteral(" command ") +
                          command.name;
    commands->append(std::move(command));
    return modelChange(project, std::move(model), label);
}

Result renameCommand(const ProjectSnapshot &project, const QString &jointId,
                     const QString &commandId, const QString &name)
{
    RobotModel model = project.model;
    QList<GripperCommand> *commands = commandsOf(model, jointId);
    const qsizetype index = commands ? commandIndex(*commands, commandId) : -1;
    const std::optional<QString> fitted = fittedName(name);
    if (index < 0 || !fitted)
        return Result::refused();
    const QString label = QStringLiteral("rename ") + RobotModels::findJoint(&model, jointId)->name +
                          QStringLiteral(" command ") + (*commands)[index].name;
    (*commands)[index].name = *fitted;
    return modelChange(project, std::move(model), label);
}

Result removeCommand(const ProjectSnapshot &project, const QString &jointId,
                     const QString &commandId)
{
    ProjectSnapshot after = project;
    QList<GripperCommand> *commands = commandsOf(after.model, jointId);
    const qsizetype index = commands ? commandIndex(*commands, commandId) : -1;
    if (index < 0 || commands->size() <= 1)
        return Result::refused();
    const QString label = QStringLiteral("remove ") +
                          RobotModels::findJoint(&after.model, jointId)->name +
                          QStringLiteral(" command ") + commands->at(index).name;
    commands->removeAt(index);
    after.blocks.removeIf([&](const Block &block) {
        return block.jointId == jointId && block.commandId == commandId;
    });
    return change(project, std::move(after), label);
}

QString ruleTitle(const QString &type, const QString &nameA, const QString &nameB)
{
    if (type == SPREAD)
        return nameA + QStringLiteral(" / ") + nameB + QStringLiteral(" spread");
    return nameA + QStringLiteral(" below ") + nameB;
}

Result addRule(const ProjectSnapshot &project, const QString &type, const QString &jointA,
               const QString &jointB)
{
    RobotModel model = project.model;
    Constraint rule;
    if (!shapeRule(rule, model, type, jointA, jointB))
        return Result::refused();
    QSet<QString> ids;
    for (const Constraint &existing : model.constraints)
        ids.insert(existing.id);
    rule.id = firstFree(QStringLiteral("rule"), QString(), 1, false,
                        [&](const QString &id) { return ids.contains(id); });
    const QString label = QStringLiteral("add rule ") + rule.title;
    model.constraints.append(std::move(rule));
    return modelChange(project, std::move(model), label);
}

Result editRule(const ProjectSnapshot &project, const QString &ruleId, const QString &type,
                const QString &jointA, const QString &jointB)
{
    RobotModel model = project.model;
    const qsizetype index = ruleIndex(model, ruleId);
    if (index < 0)
        return Result::refused();
    Constraint &rule = model.constraints[index];
    const QString label = QStringLiteral("change rule ") + rule.title;
    if (!shapeRule(rule, model, type, jointA, jointB))
        return Result::refused();
    return modelChange(project, std::move(model), label);
}

Result removeRule(const ProjectSnapshot &project, const QString &ruleId)
{
    RobotModel model = project.model;
    const qsizetype index = ruleIndex(model, ruleId);
    if (index < 0)
        return Result::refused();
    const QString label = QStringLiteral("remove rule ") + model.constraints.at(index).title;
    model.constraints.removeAt(index);
    return modelChange(project, std::move(model), label);
}

Result setRobotText(const ProjectSnapshot &project, const QString &key, const QString &text)
{
    RobotModel model = project.model;
    QString *field = key == QLatin1String("name")          ? &model.name
                     : key == QLatin1String("tagline")     ? &model.tagline
                     : key == QLatin1String("description") ? &model.description
                     : key == QLatin1String("servoType")   ? &model.servoType
                                                           : nullptr;
    if (!field)
        return Result::refused();
    QString value = text.trimmed();
    if (key == QLatin1String("name") && value.isEmpty())
        return Result::refused();
    *field = value;
    static const QHash<QString, QString> words = {
        {QStringLiteral("name"), QStringLiteral("robot name")},
        {QStringLiteral("tagline"), QStringLiteral("tagline")},
        {QStringLiteral("description"), QStringLiteral("description")},
        {QStringLiteral("servoType"), QStringLiteral("servo type")},
    };
    return modelChange(project, std::move(model), QStringLiteral("change ") + words.value(key));
}

Result newRobot(const ProjectSnapshot &project, const RobotModel &source, const QString &name,
                const QSet<QString> &takenIds)
{
    const std::optional<QString> fitted = fittedName(name);
    if (!fitted)
        return Result::refused();
    QSet<QString> taken = takenIds;
    taken.insert(project.model.id);
    for (const RobotModel &factory : RobotModels::allModels())
        taken.insert(factory.id);
    const QString slug = asciiSlug(*fitted);
    RobotModel model = RobotModels::clone(source);
    model.id = firstFree(QStringLiteral("user-") + (slug.isEmpty() ? QStringLiteral("robot") : slug),
                         QStringLiteral("-"), 2, true,
                         [&](const QString &id) { return taken.contains(id); });
    model.name = *fitted;
    return modelChange(project, std::move(model), QStringLiteral("new robot ") + *fitted);
}

} // namespace RobotOps
