#include "projectloader.h"

#include "fieldtable.h"
#include "projectops.h"

#include <algorithm>
#include <cmath>
#include <span>

using PlanMath::Block;
using ProjectFile::FieldEdit;
using ProjectFile::Problem;
using RobotModels::Constraint;
using RobotModels::Joint;
using RobotModels::RobotModel;

namespace ProjectLoader {

namespace {

using ProjectFile::shownText;

QString valueText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.typeId() == QMetaType::QString)
        return u'"' + shownText(value.toString()) + u'"';
    return QString::number(value.toDouble(), 'g', 17);
}

// What the record holds in a field a file may set, by the field table's member; invalid for a
// key it does not hold (and for a rule's bound the rule lacks).
template <typename Record>
QVariant memberValue(const Record &record, std::span<const FieldTable::FieldOf<Record>> fields,
                     const QString &key)
{
    const FieldTable::FieldOf<Record> *entry = FieldTable::entryOf(fields, key);
    if (!entry)
        return {};
    if (const std::optional<double> number = FieldTable::numberIn(record, *entry))
        return *number;
    if (const auto *flag = std::get_if<bool Record::*>(&entry->member))
        return record.**flag;
    if (const auto *text = std::get_if<QString Record::*>(&entry->member))
        return record.**text;
    return {};
}

QVariant storedValue(const RobotModel &model, const QString &key)
{
    if (key == QLatin1String("pwmDriverCode"))
        return RobotModels::pwmDriverCodeKey(model.pwmDriverCode);
    return memberValue(model, FieldTable::modelFields(), key);
}

QVariant storedValue(const Joint &joint, const QString &key)
{
    return memberValue(joint, FieldTable::jointFields(), key);
}

QVariant storedValue(const Constraint &rule, const QString &key)
{
    return memberValue(rule, FieldTable::ruleFields(), key);
}

// Whether the joint holds exactly the commands the file lists, compared command by command.
bool holdsCommands(const Joint &joint, const FieldEdit &edit)
{
    const QVariantList listed = edit.value.toList();
    if (!joint.commands || joint.commands->size() != listed.size())
        return false;
    for (qsizetype i = 0; i < listed.size(); ++i) {
        const QVariantMap entry = listed.at(i).toMap();
        const RobotModels::GripperCommand &command = joint.commands->at(i);
        if (entry.value(QStringLiteral("id")) != command.id ||
            entry.value(QStringLiteral("name")) != command.name ||
            entry.value(QStringLiteral("angle")).toDouble() != command.angle)
            return false;
    }
    return true;
}

// Whether the stored value is exactly what the file asked for in this field.
bool holds(const QVariant &stored, const FieldEdit &edit)
{
    if (edit.value.typeId() == QMetaType::Bool || edit.value.typeId() == QMetaType::QString)
        return stored == edit.value;
    return stored.isValid() && stored.toDouble() == edit.value.toDouble();
}

// Why the operations did not store the file's value: outside the field's range, or at odds with
// another field (limits the wrong way round, a start angle outside the limits …).
Problem notAllowed(const FieldEdit &edit, const QString &where,
                   const std::optional<RobotModels::FieldRange> &range, const Joint *joint = nullptr)
{
    if (edit.value.typeId() == QMetaType::QVariantList) {
        // A joint's commands: the only list among the fields.
        if (!joint || !joint->commands)
            return {edit.line, QStringLiteral("%1 has commands, but only a gripper has them")
                                   .arg(where)};
        const RobotModels::FieldRange angles = RobotModels::commandRange(*joint);
        return {edit.line, QStringLiteral("the commands of %1 do not fit: it needs at least one, "
                                          "each with an id of its own and an angle within %2–%3")
                               .arg(where)
                               .arg(angles.from)
                               .arg(angles.to)};
    }
    const bool number = edit.value.typeId() == QMetaType::Int ||
                        edit.value.typeId() == QMetaType::Double;
    if (number && range && !RobotModels::inRange(edit.value.toDouble(), *range))
        return {edit.line, QStringLiteral("%1 %2 for %3 is outside %4–%5")
                               .arg(edit.key, valueText(edit.value), where)
                               .arg(range->from)
                               .arg(range->to)};
    return {edit.line, QStringLiteral("%1 %2 for %3 does not fit the robot's other values")
                           .arg(edit.key, valueText(edit.value), where)};
}

// Every field must hold what the file says: an operation that clamped, refused, or moved it to
// keep another field consistent means the file asks for something the robot cannot take.
// `commands`: whether the gripper's commands are checked too.
std::optional<Problem> firstMismatch(const RobotModel &model, const ProjectFile::Contents &contents,
                                     bool commands)
{
    for (const FieldEdit &edit : contents.modelFields) {
        if (!holds(storedValue(model, edit.key), edit))
            return notAllowed(edit, model.name, RobotModels::modelFieldRange(edit.key));
    }
    for (const FieldEdit &edit : contents.jointFields) {
        const Joint *joint = RobotModels::findJoint(&model, edit.owner);
        const bool list = edit.value.typeId() == QMetaType::QVariantList;
        if (list && !commands)
            continue;
        if (list ? !holdsCommands(*joint, edit) : !holds(storedValue(*joint, edit.key), edit)) {
            // The limits' range is the servo's command range; the start angle's, the limits.
            return notAllowed(edit, joint->name, RobotModels::jointFieldRange(*joint, edit.key),
                              joint);
        }
    }
    for (const FieldEdit &edit : contents.ruleFields) {
        for (const Constraint &rule : model.constraints) {
            if (rule.id == edit.owner && !holds(storedValue(rule, edit.key), edit))
                return notAllowed(edit, rule.title,
                                  RobotModels::constraintFieldRange(rule, edit.key));
        }
    }
    return std::nullopt;
}

// An operation's change applied to the scratch project; a refusal leaves it as it was.
void take(ProjectSnapshot &project, const ProjectOps::Result &result)
{
    if (result.change)
        result.change->redo(project);
}

} // namespace

std::variant<RobotModel, Problem> loadModel(const ProjectFile::Contents &contents)
{
    // The hardware, edit by edit, through the operations, on a project of its own: on the robot
    // the file describes, or for a file of version 1, on the catalogue model it names.
    ProjectSnapshot project{contents.structure ? *contents.structure : RobotModel(), {}, 1};
    if (!contents.structure) {
        const QList<RobotModel> catalogue = RobotModels::allModels();
        const bool known =
            std::any_of(catalogue.cbegin(), catalogue.cend(),
                        [&](const RobotModel &m) { return m.id == contents.modelId; });
        if (!known)
            return Problem{0, QStringLiteral("the robot model \"%1\" is not known to this version")
                                  .arg(contents.modelId)};
        project.model = RobotModels::modelById(contents.modelId);
    }
    for (const FieldEdit &edit : contents.jointFields) {
        if (!RobotModels::findJoint(&project.model, edit.owner))
            return Problem{edit.line, QStringLiteral("the robot has no joint \"%1\"")
                                          .arg(shownText(edit.owner))};
    }
    for (const FieldEdit &edit : contents.ruleFields) {
        const QList<Constraint> &rules = project.model.constraints;
        if (std::none_of(rules.cbegin(), rules.cend(),
                         [&edit](const Constraint &rule) { return rule.id == edit.owner; }))
            return Problem{edit.line, QStringLiteral("the robot has no rule \"%1\"")
                                          .arg(shownText(edit.owner))};
    }

    // An operation checks a field against the fields already set (a start angle against the
    // limits, a limit against the other), so one pass in file order would depend on the order of
    // the keys. The edits are applied again until every field holds what the file says or a pass
    // changes nothing. A gripper's commands depend on no other field and no field on them: they
    // are set once, afterwards, so that the passes work on a small model however long the file's
    // command list is.
    QList<FieldEdit> jointFields;
    QList<FieldEdit> commandLists;
    for (const FieldEdit &edit : contents.jointFields)
        (edit.value.typeId() == QMetaType::QVariantList ? commandLists : jointFields).append(edit);
    // Fields depend on each other in short chains (a limit, the other limit, the start angle),
    // so a few passes settle any order of the keys.
    constexpr int PASSES = 4;
    for (int pass = 0; pass < PASSES; ++pass) {
        const RobotModel before = project.model;
        for (const FieldEdit &edit : contents.modelFields)
            take(project, ProjectOps::setModelProperty(project, edit.key, edit.value));
        for (const FieldEdit &edit : jointFields)
            take(project, ProjectOps::setJointProperty(project, edit.owner, edit.key, edit.value));
        for (const FieldEdit &edit : contents.ruleFields)
            take(project,
                 ProjectOps::setConstraintProperty(project, edit.owner, edit.key, edit.value));
        if (!firstMismatch(project.model, contents, false) || project.model == before)
            break;
    }
    for (const FieldEdit &edit : commandLists)
        take(project, ProjectOps::setJointProperty(project, edit.owner, edit.key, edit.value));

    if (std::optional<Problem> problem = firstMismatch(project.model, contents, true))
        return *problem;

    return std::move(project.model);
}

std::variant<Loaded, Problem> load(const QByteArray &text)
{
    auto parsed = ProjectFile::parse(text);
    if (Problem *problem = std::get_if<Problem>(&parsed))
        return *problem;
    const ProjectFile::Contents &contents = std::get<ProjectFile::Contents>(parsed);
    auto model = loadModel(contents);
    if (Problem *problem = std::get_if<Problem>(&model))
        return *problem;
    ProjectSnapshot project{std::get<RobotModel>(std::move(model)), {}, 1};
    const ProjectOps::BlockCheck check(project.model);
    for (qsizetype i = 0; i < contents.blocks.size(); ++i) {
        if (std::optional<QString> misfit = check.misfit(contents.blocks.at(i)))
            return Problem{contents.blockLines.at(i), *misfit};
    }
    project.blocks = contents.blocks;
    project.nextBlockId = contents.nextBlockId;
    return Loaded{std::move(project), contents.extras};
}

} // namespace ProjectLoader
