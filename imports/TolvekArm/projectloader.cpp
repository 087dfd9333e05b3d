/*
 * Builds a complete project from file text without touching the open one. Parsing gives a model
 * id, three lists of field edits and the blocks. A scratch document selects the model and takes
 * the edits through the library's setters; afterwards its model is compared with each edit again,
 * and only then are the blocks checked against it. The order matters, since block ranges depend on
 * the edited hardware and one setter can move another's field. The first problem found ends the
 * load, and the scratch document goes away with it.
 */
#include "projectloader.h"

#include "movementplan.h"
#include "projectdocument.h"
#include "records.h"
#include "robotlibrary.h"

#include <cmath>

using PlanMath::Block;
using ProjectFile::FieldEdit;
using ProjectFile::Problem;
using RobotModels::Joint;
using RobotModels::RobotModel;

namespace ProjectLoader {

namespace {

// Seventeen significant digits tell any two different doubles apart in a message, at the price of
// 0.1 reading as 0.10000000000000001. Lists are not spelled out.
QString valueText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.typeId() == QMetaType::QString)
        return u'"' + value.toString() + u'"';
    if (value.typeId() == QMetaType::QVariantList)
        return QStringLiteral("this list");
    return QString::number(value.toDouble(), 'g', 17);
}

// Whether the model holds exactly what the file asked for in this field.
bool holds(const QVariantMap &record, const FieldEdit &edit)
{
    const QVariant stored = record.value(edit.key);
    if (edit.value.typeId() == QMetaType::QVariantList)
        return stored.toList() == edit.value.toList();
    // Texts and flags must not reach the numeric comparison below: "abc" and "xyz" both convert to
    // 0 and would count as equal.
    if (edit.value.typeId() == QMetaType::Bool || edit.value.typeId() == QMetaType::QString)
        return stored == edit.value;
    // An absent key gives an invalid variant that also converts to 0, so without isValid() a
    // requested 0 would seem to be held. Comparing as doubles lets a stored whole 3 match 3.0 but
    // not 3.7.
    return stored.isValid() && stored.toDouble() == edit.value.toDouble();
}

// Why the setters did not store the file's value: outside the field's range, or at odds with
// another field (limits the wrong way round, a start angle outside the limits …).
Problem notAllowed(const FieldEdit &edit, const QString &where,
                   const std::optional<RobotModels::FieldRange> &range)
{
    const bool number = edit.value.typeId() == QMetaType::Int ||
                        edit.value.typeId() == QMetaType::Double;
    // With a range of 0 to 180, a requested 200 gets this message. A requested 90 that the setters
    // did not keep lies inside the range, so it gets the general one below, as do texts, flags,
    // lists and fields without a range.
    if (number && range && !RobotModels::inRange(edit.value.toDouble(), *range))
        return {edit.line, QStringLiteral("%1 %2 for %3 is outside %4–%5")
                               .arg(edit.key, valueText(edit.value), where)
                               .arg(range->from)
                               .arg(range->to)};
    return {edit.line, QStringLiteral("%1 %2 for %3 does not fit the robot's other values")
                           .arg(edit.key, valueText(edit.value), where)};
}

// Looks at one block on its own and returns its first problem. The joint comes first because the
// later checks read its role, commands and range.
std::optional<Problem> checkBlock(const Block &block, const RobotModel &model, int line)
{
    const Joint *joint = RobotModels::findJoint(&model, block.jointId);
    // The texts are filled in last and in one call, so a "%1" inside an id from the file is not
    // taken for a placeholder.
    if (!joint)
        return Problem{line, QStringLiteral("block %1 moves \"%2\", a joint %3 does not have")
                                 .arg(block.blockId)
                                 .arg(block.jointId, model.name)};
    if (block.role != joint->role)
        return Problem{line, QStringLiteral("block %1 has the role \"%2\"; %3 is a%4 %5")
                                 .arg(block.blockId)
                                 .arg(block.role, joint->name,
                                      joint->role.startsWith(u'a') ? QStringLiteral("n")
                                                                   : QString(),
                                      joint->role)};
    // Whether the joint has a command list, not its role, decides if a command is required or
    // forbidden.
    if (joint->commands) {
        // The lookup falls back to the first command; a file must name one the joint has.
        const RobotModels::GripperCommand *command =
            RobotModels::gripperCommand(joint, block.commandId);
        // If the joint has "open" and "close" and the block says "grab", the lookup can hand back
        // "open"; comparing the ids exposes that.
        if (!command || command->id != block.commandId)
            return Problem{line, QStringLiteral("block %1 uses the command \"%2\", which %3 "
                                                "does not have")
                                     .arg(block.blockId)
                                     .arg(block.commandId, joint->name)};
    } else if (!block.commandId.isEmpty()) {
        return Problem{line, QStringLiteral("block %1 of %2 has a command; only a gripper has one")
                                 .arg(block.blockId)
                                 .arg(joint->name)};
    }
    // The ranges the plan's operations clamp to: the servo's command range, durations between
    // the model's shortest and longest move, start times from 0.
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
    // Both bounds are inclusive, so a block exactly as long as the shortest or longest move
    // passes.
    if (block.duration < model.minDuration || block.duration > model.maxDuration)
        return Problem{line, QStringLiteral("block %1: duration %2 is outside %3–%4")
                                 .arg(block.blockId)
                                 .arg(block.duration)
                                 .arg(model.minDuration)
                                 .arg(model.maxDuration)};
    return std::nullopt;
}

} // namespace

std::variant<Loaded, Problem> load(const QByteArray &text)
{
    auto parsed = ProjectFile::parse(text);
    if (Problem *problem = std::get_if<Problem>(&parsed))
        return *problem;
    // A reference into `parsed`, which therefore has to stay alive and unchanged to the end of the
    // function.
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
    // Nothing is compared yet: a later setter may still move a field set here, so a check right
    // after each call could pass too early.
    for (const FieldEdit &edit : contents.modelFields)
        library.setModelProperty(edit.key, edit.value);
    for (const FieldEdit &edit : contents.jointFields) {
        // Besides naming the unknown joint, this guarantees that the comparison further down finds
        // a joint for each edit.
        if (library.jointIndex(edit.owner) < 0)
            return Problem{edit.line, QStringLiteral("the robot has no joint \"%1\"").arg(edit.owner)};
        library.setJointProperty(edit.owner, edit.key, edit.value);
    }
    for (const FieldEdit &edit : contents.ruleFields) {
        const RobotModel &model = library.model();
        const bool ruleKnown = std::any_of(model.constraints.cbegin(), model.constraints.cend(),
                                           [&edit](const RobotModels::Constraint &rule) {
                                               return rule.id == edit.owner;
                                           });
        if (!ruleKnown)
            return Problem{edit.line, QStringLiteral("the robot has no rule \"%1\"").arg(edit.owner)};
        library.setConstraintProperty(edit.owner, edit.key, edit.value);
    }

    // Every field must hold what the file says: a setter that clamped, refused, or moved it to
    // keep another field consistent means the file asks for something the robot cannot take.
    const RobotModel &model = library.model();
    const QVariantMap modelRecord = Records::toVariant(model);
    for (const FieldEdit &edit : contents.modelFields) {
        if (!holds(modelRecord, edit))
            return notAllowed(edit, model.name, RobotModels::modelFieldRange(edit.key));
    }
    for (const FieldEdit &edit : contents.jointFields) {
        // Not null, because the loop that applied these edits has already returned for an unknown
        // joint.
        const Joint *joint = RobotModels::findJoint(&model, edit.owner);
        if (!holds(Records::toVariant(*joint), edit)) {
            // The limits' range is the servo's command range; the start angle's, the limits.
            return notAllowed(edit, joint->name, RobotModels::jointFieldRange(*joint, edit.key));
        }
    }
    for (const FieldEdit &edit : contents.ruleFields) {
        // The rule's own record holds its stored description, while the record of the whole model
        // replaces it with computed text.
        for (const RobotModels::Constraint &rule : model.constraints) {
            if (rule.id == edit.owner && !holds(Records::toVariant(rule), edit))
                return notAllowed(edit, rule.title,
                                  RobotModels::constraintFieldRange(rule, edit.key));
        }
    }

    // Blocks and their lines are parallel lists: entry i of one belongs to entry i of the other.
    for (qsizetype i = 0; i < contents.blocks.size(); ++i) {
        if (std::optional<Problem> problem =
                checkBlock(contents.blocks.at(i), model, contents.blockLines.at(i)))
            return *problem;
    }

    ProjectFile::Extras extras = contents.extras;
    // `model` refers into the scratch library, which is destroyed on return, so the result takes a
    // clone instead of the reference. The blocks and the next id come straight from the file.
    return Loaded{{RobotModels::clone(model), contents.blocks, contents.nextBlockId}, extras};
}

} // namespace ProjectLoader
