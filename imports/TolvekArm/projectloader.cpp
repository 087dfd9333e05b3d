#include "projectloader.h"

#include "movementplan.h"
#include "projectdocument.h"
#include "records.h"
#include "robotlibrary.h"

#include <QHash>
#include <QSet>

#include <cmath>

using PlanMath::Block;
using ProjectFile::FieldEdit;
using ProjectFile::Problem;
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

// Whether the joint holds exactly the commands the file lists, compared command by command
// (records of a long list would cost more than the list).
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

// The model without the gripper's commands, to make records of the other fields.
RobotModel withoutCommands(RobotModel model)
{
    for (Joint &joint : model.joints)
        joint.commands.reset();
    return model;
}

// Whether the model holds exactly what the file asked for in this field.
bool holds(const QVariantMap &record, const FieldEdit &edit)
{
    const QVariant stored = record.value(edit.key);
    if (edit.value.typeId() == QMetaType::Bool || edit.value.typeId() == QMetaType::QString)
        return stored == edit.value;
    return stored.isValid() && stored.toDouble() == edit.value.toDouble();
}

// Why the setters did not store the file's value: outside the field's range, or at odds with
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

// The command ids of each gripper, so that checking a block is one lookup however long the
// command list is.
using CommandIds = QHash<QString, QSet<QString>>;

CommandIds commandIdsOf(const RobotModel &model)
{
    CommandIds ids;
    for (const Joint &joint : model.joints) {
        if (!joint.commands)
            continue;
        QSet<QString> &set = ids[joint.id];
        for (const RobotModels::GripperCommand &command : *joint.commands)
            set.insert(command.id);
    }
    return ids;
}

std::optional<Problem> checkBlock(const Block &block, const RobotModel &model,
                                  const CommandIds &commandIds, int line)
{
    const Joint *joint = RobotModels::findJoint(&model, block.jointId);
    if (!joint)
        return Problem{line, QStringLiteral("block %1 moves \"%2\", a joint %3 does not have")
                                 .arg(block.blockId)
                                 .arg(shownText(block.jointId), model.name)};
    if (const QString role = RobotModels::jointRoleKey(joint->role); block.role != role)
        return Problem{line, QStringLiteral("block %1 has the role \"%2\"; %3 is a%4 %5")
                                 .arg(block.blockId)
                                 .arg(shownText(block.role), joint->name,
                                      joint->role == RobotModels::JointRole::Axis
                                          ? QStringLiteral("n")
                                          : QString(),
                                      role)};
    if (joint->commands) {
        // The lookup falls back to the first command; a file must name one the joint has.
        if (!commandIds.value(joint->id).contains(block.commandId))
            return Problem{line, QStringLiteral("block %1 uses the command \"%2\", which %3 "
                                                "does not have")
                                     .arg(block.blockId)
                                     .arg(shownText(block.commandId), joint->name)};
    } else if (!block.commandId.isEmpty()) {
        return Problem{line, QStringLiteral("block %1 of %2 has a command; only a gripper has one")
                                 .arg(block.blockId)
                                 .arg(joint->name)};
    }
    // The ranges the plan's operations clamp to: the servo's command range, start times from 0,
    // durations within DURATION_RANGE (the plan clamps to the model's shortest and longest move,
    // which lie within it and may move later; the validator reports a longer one).
    if (block.targetAngle < joint->nominalMin || block.targetAngle > joint->nominalMax)
        return Problem{line, QStringLiteral("block %1: targetAngle %2 is outside %3–%4")
                                 .arg(block.blockId)
                                 .arg(block.targetAngle)
                                 .arg(joint->nominalMin)
                                 .arg(joint->nominalMax)};
    if (block.startTime < 0)
        return Problem{line, QStringLiteral("block %1: startTime %2 is below 0")
                                 .arg(block.blockId)
                                 .arg(block.startTime)};
    if (block.startTime > MAX_START_TIME)
        return Problem{line, QStringLiteral("block %1: startTime %2 is past the board's clock, "
                                            "which counts to %3 s")
                                 .arg(block.blockId)
                                 .arg(block.startTime)
                                 .arg(MAX_START_TIME, 0, 'f', 2)};
    if (!RobotModels::inRange(block.duration, RobotModels::DURATION_RANGE))
        return Problem{line, QStringLiteral("block %1: duration %2 is outside %3–%4")
                                 .arg(block.blockId)
                                 .arg(block.duration)
                                 .arg(RobotModels::DURATION_RANGE.from)
                                 .arg(RobotModels::DURATION_RANGE.to)};
    return std::nullopt;
}

// Every field must hold what the file says: a setter that clamped, refused, or moved it to keep
// another field consistent means the file asks for something the robot cannot take.
// `commands`: whether the gripper's commands are checked too.
std::optional<Problem> firstMismatch(const RobotModel &model, const ProjectFile::Contents &contents,
                                     bool commands)
{
    const QVariantMap modelRecord = Records::toVariant(withoutCommands(model));
    for (const FieldEdit &edit : contents.modelFields) {
        if (!holds(modelRecord, edit))
            return notAllowed(edit, model.name, RobotModels::modelFieldRange(edit.key));
    }
    const QVariantList jointRecords = modelRecord.value(QStringLiteral("joints")).toList();
    for (const FieldEdit &edit : contents.jointFields) {
        const Joint *joint = RobotModels::findJoint(&model, edit.owner);
        const QVariantMap record = jointRecords.at(joint - model.joints.constData()).toMap();
        const bool list = edit.value.typeId() == QMetaType::QVariantList;
        if (list && !commands)
            continue;
        if (list ? !holdsCommands(*joint, edit) : !holds(record, edit)) {
            // The limits' range is the servo's command range; the start angle's, the limits.
            return notAllowed(edit, joint->name, RobotModels::jointFieldRange(*joint, edit.key),
                              joint);
        }
    }
    for (const FieldEdit &edit : contents.ruleFields) {
        for (const RobotModels::Constraint &rule : model.constraints) {
            if (rule.id == edit.owner && !holds(Records::toVariant(rule), edit))
                return notAllowed(edit, rule.title,
                                  RobotModels::constraintFieldRange(rule, edit.key));
        }
    }
    return std::nullopt;
}

} // namespace

bool blocksFit(const QList<Block> &blocks, const RobotModel &model)
{
    const CommandIds commandIds = commandIdsOf(model);
    return std::none_of(blocks.cbegin(), blocks.cend(), [&](const Block &block) {
        return checkBlock(block, model, commandIds, 0).has_value();
    });
}

std::variant<Loaded, Problem> load(const QByteArray &text)
{
    auto parsed = ProjectFile::parse(text);
    if (Problem *problem = std::get_if<Problem>(&parsed))
        return *problem;
    const ProjectFile::Contents &contents = std::get<ProjectFile::Contents>(parsed);

    // The hardware, edit by edit, through the setters of a document of its own.
    ProjectDocument scratch(nullptr);
    RobotLibrary &library = *scratch.library();
    bool known = false;
    for (const QVariant &entry : library.catalogue())
        known = known || entry.toMap().value(QStringLiteral("id")).toString() == contents.modelId;
    if (!known)
        return Problem{0, QStringLiteral("the robot model \"%1\" is not known to this version")
                              .arg(contents.modelId)};
    library.selectModel(contents.modelId);
    for (const FieldEdit &edit : contents.jointFields) {
        if (library.jointIndex(edit.owner) < 0)
            return Problem{edit.line, QStringLiteral("the robot has no joint \"%1\"")
                                          .arg(shownText(edit.owner))};
    }
    for (const FieldEdit &edit : contents.ruleFields) {
        const RobotModel &model = library.model();
        const bool ruleKnown = std::any_of(model.constraints.cbegin(), model.constraints.cend(),
                                           [&edit](const RobotModels::Constraint &rule) {
                                               return rule.id == edit.owner;
                                           });
        if (!ruleKnown)
            return Problem{edit.line, QStringLiteral("the robot has no rule \"%1\"")
                                          .arg(shownText(edit.owner))};
    }

    // A field's setter checks it against the fields already set (a start angle against the
    // limits, a limit against the other), so one pass in file order would depend on the order of
    // the keys. The edits are applied again until every field holds what the file says or a
    // pass changes nothing. A gripper's commands
    // depend on no other field and no field on them: they are set once, afterwards, so that the
    // passes work on a small model however long the file's command list is.
    QList<FieldEdit> jointFields;
    QList<FieldEdit> commandLists;
    for (const FieldEdit &edit : contents.jointFields)
        (edit.value.typeId() == QMetaType::QVariantList ? commandLists : jointFields).append(edit);
    // Fields depend on each other in short chains (a limit, the other limit, the start angle),
    // so a few passes settle any order of the keys.
    constexpr int PASSES = 4;
    for (int pass = 0; pass < PASSES; ++pass) {
        const RobotModel before = RobotModels::clone(library.model());
        for (const FieldEdit &edit : contents.modelFields)
            library.setModelProperty(edit.key, edit.value);
        for (const FieldEdit &edit : jointFields)
            library.setJointProperty(edit.owner, edit.key, edit.value);
        for (const FieldEdit &edit : contents.ruleFields)
            library.setConstraintProperty(edit.owner, edit.key, edit.value);
        if (!firstMismatch(library.model(), contents, false) || library.model() == before)
            break;
    }
    for (const FieldEdit &edit : commandLists)
        library.setJointProperty(edit.owner, edit.key, edit.value);

    const RobotModel &model = library.model();
    if (std::optional<Problem> problem = firstMismatch(model, contents, true))
        return *problem;

    const CommandIds commandIds = commandIdsOf(model);
    for (qsizetype i = 0; i < contents.blocks.size(); ++i) {
        if (std::optional<Problem> blockProblem =
                checkBlock(contents.blocks.at(i), model, commandIds, contents.blockLines.at(i)))
            return *blockProblem;
    }

    ProjectFile::Extras extras = contents.extras;
    return Loaded{{RobotModels::clone(model), contents.blocks, contents.nextBlockId}, extras};
}

} // namespace ProjectLoader
