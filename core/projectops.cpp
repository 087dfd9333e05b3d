#include "projectops.h"

#include "exampleplan.h"
#include "fieldtable.h"
#include "projectfile.h"
#include "validator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <type_traits>
#include <variant>

using PlanMath::Block;
using PlanMath::Segment;
using RobotModels::Constraint;
using RobotModels::FieldRange;
using RobotModels::GripperCommand;
using RobotModels::Joint;
using RobotModels::RobotModel;

namespace ProjectOps {

namespace {

// How far a new axis block moves by default, degrees.
constexpr double OPENING_STEP = 30.0;

// Clamps like JavaScript's Math.max/Math.min: a value that is not a number stays one.
double clamp(double value, double low, double high)
{
    if (std::isnan(value))
        return value;
    return std::max(low, std::min(high, value));
}

bool isOneOf(const QString &key, std::initializer_list<const char *> keys)
{
    return std::any_of(keys.begin(), keys.end(),
                       [&key](const char *candidate) { return key == QLatin1String(candidate); });
}

QString jointName(const RobotModel &model, const QString &jointId)
{
    const Joint *joint = RobotModels::findJoint(&model, jointId);
    return joint ? joint->name : jointId;
}

QString blockLabel(const char *verb, const RobotModel &model, const QString &jointId,
                   const char *tail = "")
{
    return QLatin1String(verb) + u' ' + jointName(model, jointId) + QStringLiteral(" block") +
           QLatin1String(tail);
}

bool idsLeft(const ProjectSnapshot &project, qsizetype count)
{
    return count <= qsizetype(MAX_NEXT_BLOCK_ID) - project.nextBlockId;
}

// The change that puts `rows` in place of `count` rows from `first`, and the next block id.
Result rowChange(const ProjectSnapshot &project, qsizetype first, qsizetype count,
                 QList<Block> rows, int nextBlockId, QString label, QList<int> newIds = {})
{
    Change change;
    ProjectHistory::Step &step = change.step;
    step.label = std::move(label);
    step.firstRow = first;
    step.rowsBefore = project.blocks.mid(first, count);
    step.rowsAfter = std::move(rows);
    step.nextBlockIdBefore = project.nextBlockId;
    step.nextBlockIdAfter = nextBlockId;
    if (step.rowsBefore == step.rowsAfter && nextBlockId == project.nextBlockId)
        return Result::unchanged();
    if (!step.rowsAfter.isEmpty())
        step.touchedBlockId = step.rowsAfter.constFirst().blockId;
    else if (!step.rowsBefore.isEmpty())
        step.touchedBlockId = step.rowsBefore.constFirst().blockId;
    change.newIds = std::move(newIds);
    return {true, std::move(change)};
}

Result writeRow(const ProjectSnapshot &project, int row, const Block &block, QString label)
{
    return rowChange(project, row, 1, {block}, project.nextBlockId, std::move(label));
}

// The change to another model, labelled by what differs; unchanged when nothing does.
Result modelChange(const ProjectSnapshot &project, RobotModel model,
                   const QString &label = QString())
{
    if (model == project.model)
        return Result::unchanged();
    Change change;
    change.step.label = label.isEmpty() ? ProjectHistory::describeModelChange(project.model, model)
                                        : label;
    change.step.modelBefore = project.model;
    change.step.modelAfter = std::move(model);
    change.step.nextBlockIdBefore = change.step.nextBlockIdAfter = project.nextBlockId;
    return {true, std::move(change)};
}

// A hardware edit's model: its rule descriptions refreshed, refused when the plan's blocks would
// no longer fit (a plan that was outside already, restored from elsewhere, holds no edit up).
Result commitModel(const ProjectSnapshot &project, RobotModel model,
                   const QString &label = QString())
{
    RobotModels::refreshRuleDescriptions(model);
    if (!blocksFit(project.blocks, model) && blocksFit(project.blocks, project.model))
        return Result::refused();
    return modelChange(project, std::move(model), label);
}

// A number for a field with a range: fitted into it (rounded first for a whole field), or
// nothing for a value that is not a finite number.
std::optional<double> fitted(const QVariant &value, const FieldRange &range)
{
    const std::optional<double> number = finiteNumber(value);
    return number ? RobotModels::fitToRange(*number, range) : std::nullopt;
}

// Writes a value into the record's field through the field table's member: a number fitted into
// `range` (a field with no range takes no number), a flag, a text. False for a value that is not
// of the field's kind, and for a field the table keeps no member for.
template <typename Record>
bool writeField(Record &record, const FieldTable::FieldOf<Record> &entry, const QVariant &value,
                const std::optional<FieldRange> &range)
{
    const auto number = [&]() -> std::optional<double> {
        return range ? fitted(value, *range) : std::nullopt;
    };
    return std::visit(
        [&](auto member) {
            using Member = decltype(member);
            if constexpr (std::is_same_v<Member, std::monostate>) {
                return false;
            } else {
                using Value = std::remove_cvref_t<decltype(record.*member)>;
                if constexpr (std::is_same_v<Value, bool>) {
                    const std::optional<bool> flag = flagValue(value);
                    if (flag)
                        record.*member = *flag;
                    return flag.has_value();
                } else if constexpr (std::is_same_v<Value, QString>) {
                    const std::optional<QString> text = textValue(value);
                    if (text)
                        record.*member = *text;
                    return text.has_value();
                } else {
                    const std::optional<double> fittedNumber = number();
                    if (fittedNumber) {
                        if constexpr (std::is_same_v<Value, int>)
                            record.*member = int(*fittedNumber);
                        else
                            record.*member = *fittedNumber;
                    }
                    return fittedNumber.has_value();
                }
            }
        },
        entry.member);
}

// A gripper's command list: at least one command, each with a text id (unique in the list), a
// text name and a finite angle, which is clamped into the servo's command range.
std::optional<QList<GripperCommand>> commandList(const QVariantList &entries, const Joint &joint)
{
    if (entries.isEmpty())
        return std::nullopt;
    const FieldRange range = RobotModels::commandRange(joint);
    QList<GripperCommand> commands;
    QSet<QString> ids; // linear in the list's length, also for a hostile file's
    for (const QVariant &entry : entries) {
        const QVariantMap map = entry.toMap();
        const std::optional<QString> id = textValue(map.value(QStringLiteral("id")));
        const std::optional<QString> name = textValue(map.value(QStringLiteral("name")));
        const std::optional<double> angle = fitted(map.value(QStringLiteral("angle")), range);
        if (!id || !name || !angle || ids.contains(*id))
            return std::nullopt;
        ids.insert(*id);
        commands.append(GripperCommand{*id, *name, *angle});
    }
    return commands;
}

// The joint's commanded angle when the new block at `index` starts, moved 30° up or else down
// within the mechanical limits when that adds no validation error.
double chooseDefaultTarget(const RobotModel &model, QList<Block> &plan, qsizetype index)
{
    const Joint *joint = RobotModels::findJoint(&model, plan.at(index).jointId);
    double from = joint->homeAngle;
    const PlanMath::Timeline timeline = PlanMath::build(plan, model);
    if (const QList<Segment> *segments = timeline.segmentsOf(joint->id)) {
        for (const Segment &segment : *segments) {
            if (segment.blockId == plan.at(index).blockId)
                from = segment.from;
        }
    }
    // A trial writes the rounded angle into the new block and counts the plan's errors.
    const auto trial = [&](double angle) {
        plan[index].targetAngle = PlanMath::roundTo(angle, 1);
        return Validator::validate(plan, &model).errorCount;
    };
    const int baseline = trial(from);
    const double up = std::min(joint->mechMax, from + OPENING_STEP);
    const double down = std::max(joint->mechMin, from - OPENING_STEP);
    QList<double> candidates;
    if (std::abs(up - from) > 0.5)
        candidates.append(up);
    if (std::abs(down - from) > 0.5)
        candidates.append(down);
    for (double candidate : candidates) {
        if (trial(candidate) <= baseline)
            return PlanMath::roundTo(candidate, 1);
    }
    return PlanMath::roundTo(from, 1);
}

// New blocks appended after the plan's rows, each given the next id.
Result appendBlocks(const ProjectSnapshot &project, QList<Block> blocks, const QString &label)
{
    int next = project.nextBlockId;
    QList<int> ids;
    for (Block &block : blocks) {
        block.blockId = next++;
        ids.append(block.blockId);
    }
    return rowChange(project, project.blocks.size(), 0, std::move(blocks), next, label,
                     std::move(ids));
}

} // namespace

void Change::redo(ProjectSnapshot &project) const
{
    ProjectHistory::apply(project, step, true);
}

void Change::undo(ProjectSnapshot &project) const
{
    ProjectHistory::apply(project, step, false);
}

std::optional<double> finiteNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (std::isfinite(number))
            return number;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> flagValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return std::nullopt;
}

std::optional<QString> textValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return std::nullopt;
}

int rowOf(const ProjectSnapshot &project, int blockId)
{
    for (qsizetype i = 0; i < project.blocks.size(); ++i) {
        if (project.blocks.at(i).blockId == blockId)
            return int(i);
    }
    return -1;
}

QList<int> existingIds(const ProjectSnapshot &project, const QList<int> &blockIds)
{
    QSet<int> present;
    for (const Block &block : project.blocks)
        present.insert(block.blockId);
    QList<int> ids;
    for (int id : blockIds) {
        if (present.contains(id) && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

double effectiveDuration(const ProjectSnapshot &project, const PlanMath::Timeline &timeline,
                         const Block &block)
{
    if (const QList<Segment> *segments = timeline.segmentsOf(block.jointId)) {
        for (const Segment &segment : *segments) {
            if (segment.blockId == block.blockId)
                return segment.duration;
        }
    }
    // A block outside the timeline (its joint is not the model's) moves nowhere.
    const double target =
        PlanMath::targetAngleOf(block, RobotModels::findJoint(&project.model, block.jointId));
    return PlanMath::effectiveDuration(block, project.model, target, target);
}

double latestEnd(const ProjectSnapshot &project)
{
    if (project.blocks.isEmpty())
        return 0.0;
    const PlanMath::Timeline timeline = PlanMath::build(project.blocks, project.model);
    double latest = 0.0;
    for (const Block &block : project.blocks) {
        const double end = block.startTime + effectiveDuration(project, timeline, block);
        if (std::isfinite(end))
            latest = std::max(latest, end);
    }
    return latest;
}

double clampedOffset(const ProjectSnapshot &project, const QList<int> &blockIds, double seconds)
{
    const QList<int> ids = existingIds(project, blockIds);
    if (ids.isEmpty() || !std::isfinite(seconds))
        return 0.0;
    double earliest = std::numeric_limits<double>::infinity();
    for (int id : ids)
        earliest = std::min(earliest, project.blocks.at(rowOf(project, id)).startTime);
    return std::max(seconds, -earliest);
}

double fittedTarget(const Joint &joint, double angle)
{
    // Only the servo command range is applied; the mechanical limits are the validator's to
    // report, so the user always sees what they asked for.
    return PlanMath::roundTo(clamp(angle, joint.nominalMin, joint.nominalMax), 1);
}

double fittedDuration(const RobotModel &model, double seconds)
{
    const double clamped = clamp(seconds, model.minDuration, model.maxDuration);
    // Rounded to the hundredth, and still within the range every duration has.
    return clamp(PlanMath::roundTo(clamped, 2), RobotModels::DURATION_RANGE.from,
                 RobotModels::DURATION_RANGE.to);
}

BlockCheck::BlockCheck(const RobotModel &model) : m_model(model)
{
    for (const Joint &joint : model.joints) {
        if (!joint.commands)
            continue;
        QSet<QString> &set = m_commandIds[joint.id];
        for (const GripperCommand &command : *joint.commands)
            set.insert(command.id);
    }
}

std::optional<QString> BlockCheck::misfit(const Block &block) const
{
    const auto shown = [](const QString &text) { return ProjectFile::shownText(text); };
    const Joint *joint = RobotModels::findJoint(&m_model, block.jointId);
    if (!joint)
        return QStringLiteral("block %1 moves \"%2\", a joint %3 does not have")
            .arg(block.blockId)
            .arg(shown(block.jointId), m_model.name);
    if (const QString role = RobotModels::jointRoleKey(joint->role); block.role != role)
        return QStringLiteral("block %1 has the role \"%2\"; %3 is a%4 %5")
            .arg(block.blockId)
            .arg(shown(block.role), joint->name,
                 joint->role == RobotModels::JointRole::Axis ? QStringLiteral("n") : QString(),
                 role);
    if (joint->commands) {
        // The lookup falls back to the first command; a file must name one the joint has.
        if (!m_commandIds.value(joint->id).contains(block.commandId))
            return QStringLiteral("block %1 uses the command \"%2\", which %3 does not have")
                .arg(block.blockId)
                .arg(shown(block.commandId), joint->name);
    } else if (!block.commandId.isEmpty()) {
        return QStringLiteral("block %1 of %2 has a command; only a gripper has one")
            .arg(block.blockId)
            .arg(joint->name);
    }
    // The ranges the plan's operations clamp to: the servo's command range, start times from 0,
    // durations within DURATION_RANGE (the plan clamps to the model's shortest and longest move,
    // which lie within it and may move later; the validator reports a longer one).
    if (block.targetAngle < joint->nominalMin || block.targetAngle > joint->nominalMax)
        return QStringLiteral("block %1: targetAngle %2 is outside %3–%4")
            .arg(block.blockId)
            .arg(block.targetAngle)
            .arg(joint->nominalMin)
            .arg(joint->nominalMax);
    if (block.startTime < 0)
        return QStringLiteral("block %1: startTime %2 is below 0")
            .arg(block.blockId)
            .arg(block.startTime);
    if (block.startTime > MAX_START_TIME)
        return QStringLiteral("block %1: startTime %2 is past the board's clock, which counts "
                              "to %3 s")
            .arg(block.blockId)
            .arg(block.startTime)
            .arg(MAX_START_TIME, 0, 'f', 2);
    if (!RobotModels::inRange(block.duration, RobotModels::DURATION_RANGE))
        return QStringLiteral("block %1: duration %2 is outside %3–%4")
            .arg(block.blockId)
            .arg(block.duration)
            .arg(RobotModels::DURATION_RANGE.from)
            .arg(RobotModels::DURATION_RANGE.to);
    return std::nullopt;
}

bool blocksFit(const QList<Block> &blocks, const RobotModel &model)
{
    const BlockCheck check(model);
    return std::none_of(blocks.cbegin(), blocks.cend(),
                        [&](const Block &block) { return check.misfit(block).has_value(); });
}

Result addBlock(const ProjectSnapshot &project, const QString &jointId, double startTime)
{
    const Joint *joint = RobotModels::findJoint(&project.model, jointId);
    if (!joint || !idsLeft(project, 1))
        return Result::refused();
    Block block;
    block.blockId = project.nextBlockId;
    block.jointId = jointId;
    block.role = RobotModels::jointRoleKey(joint->role);
    if (joint->role == RobotModels::JointRole::Gripper) {
        const GripperCommand *command = RobotModels::gripperCommand(joint, QString());
        // A gripper without commands has nowhere to go: it holds its start angle.
        block.targetAngle = command ? command->angle : joint->homeAngle;
        block.commandId = command ? command->id : QString();
    } else {
        block.targetAngle = joint->homeAngle;
    }
    // A start time that is not a finite number counts as 0: no block holds one. No block starts
    // past the board's clock.
    block.startTime = std::isfinite(startTime) ? clamp(startTime, 0.0, MAX_START_TIME) : 0.0;
    block.duration = 1.0;
    block.naturalDuration = true;
    if (joint->role != RobotModels::JointRole::Gripper) {
        // The trials run on a copy of the plan with the new block at its end.
        QList<Block> plan = project.blocks;
        plan.append(block);
        block.targetAngle = chooseDefaultTarget(project.model, plan, plan.size() - 1);
    }
    return appendBlocks(project, {block}, blockLabel("add", project.model, jointId));
}

Result duplicateBlock(const ProjectSnapshot &project, int blockId)
{
    const int row = rowOf(project, blockId);
    if (row < 0)
        return Result::refused();
    Block copy = project.blocks.at(row);
    const PlanMath::Timeline timeline = PlanMath::build(project.blocks, project.model);
    const double startTime = copy.startTime + effectiveDuration(project, timeline, copy);
    if (!(startTime <= MAX_START_TIME) || !idsLeft(project, 1))
        return Result::refused(); // none past the board's clock, nor at a start that is no number
    copy.startTime = startTime;
    return appendBlocks(project, {copy}, blockLabel("duplicate", project.model, copy.jointId));
}

Result duplicateBlocks(const ProjectSnapshot &project, const QList<int> &blockIds)
{
    const QList<int> ids = existingIds(project, blockIds);
    if (ids.isEmpty())
        return Result::refused();
    if (ids.size() == 1)
        return duplicateBlock(project, ids.constFirst());
    const PlanMath::Timeline timeline = PlanMath::build(project.blocks, project.model);
    QList<int> rows;
    double earliest = std::numeric_limits<double>::infinity();
    double latest = -std::numeric_limits<double>::infinity();
    double latestStart = 0.0;
    for (int id : ids) {
        rows.append(rowOf(project, id));
        const Block &block = project.blocks.at(rows.constLast());
        earliest = std::min(earliest, block.startTime);
        latest = std::max(latest, block.startTime + effectiveDuration(project, timeline, block));
        latestStart = std::max(latestStart, block.startTime);
    }
    const double shift = latest - earliest;
    // No copy may start past the board's clock (nor at a start that is not a number), and every
    // copy needs an id.
    if (!(latestStart + shift <= MAX_START_TIME) || !idsLeft(project, ids.size()))
        return Result::refused();
    // The copies are appended in the plan's row order, so blocks that start together keep their
    // creation order; the new ids follow the order of the ids given.
    QList<int> sortedRows = rows;
    std::sort(sortedRows.begin(), sortedRows.end());
    QList<Block> copies;
    for (int row : sortedRows) {
        Block copy = project.blocks.at(row);
        copy.startTime += shift;
        copies.append(copy);
    }
    Result result = appendBlocks(project, copies,
                                 QStringLiteral("duplicate %1 blocks").arg(ids.size()));
    QList<int> answer;
    for (int row : rows)
        answer.append(result.change->newIds.at(sortedRows.indexOf(row)));
    result.change->newIds = answer;
    return result;
}

Result moveBlocks(const ProjectSnapshot &project, const QList<int> &blockIds, double seconds)
{
    const QList<int> ids = existingIds(project, blockIds);
    const double offset = clampedOffset(project, ids, seconds);
    if (ids.isEmpty() || offset == 0.0)
        return Result::refused();
    QList<Block> rows = project.blocks;
    qsizetype first = rows.size();
    qsizetype last = -1;
    for (int id : ids) {
        const int row = rowOf(project, id);
        Block &block = rows[row];
        const double start = PlanMath::roundTo(std::max(0.0, block.startTime + offset), 2);
        if (!(start <= MAX_START_TIME))
            return Result::refused(); // the group moves together or not at all
        if (start == block.startTime)
            continue;
        block.startTime = start;
        first = std::min<qsizetype>(first, row);
        last = std::max<qsizetype>(last, row);
    }
    if (last < 0)
        return Result::refused();
    // One block keeps the single move's label ("move Axis-2 block").
    const QString label = ids.size() > 1
                              ? QStringLiteral("move %1 blocks").arg(ids.size())
                              : blockLabel("move", project.model, rows.at(first).jointId);
    return rowChange(project, first, last - first + 1, rows.mid(first, last - first + 1),
                     project.nextBlockId, label);
}

Result removeBlocks(const ProjectSnapshot &project, const QList<int> &blockIds)
{
    const QList<int> ids = existingIds(project, blockIds);
    if (ids.isEmpty())
        return Result::refused();
    QSet<int> removed(ids.cbegin(), ids.cend());
    qsizetype first = project.blocks.size();
    qsizetype last = -1;
    for (int id : ids) {
        const int row = rowOf(project, id);
        first = std::min<qsizetype>(first, row);
        last = std::max<qsizetype>(last, row);
    }
    QList<Block> kept;
    for (qsizetype row = first; row <= last; ++row) {
        if (!removed.contains(project.blocks.at(row).blockId))
            kept.append(project.blocks.at(row));
    }
    const QString label =
        ids.size() > 1 ? QStringLiteral("remove %1 blocks").arg(ids.size())
                       : blockLabel("remove", project.model, project.blocks.at(first).jointId);
    return rowChange(project, first, last - first + 1, kept, project.nextBlockId, label);
}

Result clear(const ProjectSnapshot &project)
{
    return rowChange(project, 0, project.blocks.size(), {}, project.nextBlockId,
                     QStringLiteral("clear plan"));
}

Result setProperty(const ProjectSnapshot &project, int blockId, const QString &key,
                   const QVariant &value)
{
    const int row = rowOf(project, blockId);
    if (row < 0)
        return Result::refused();
    Block block = project.blocks.at(row);
    const Joint *joint = RobotModels::findJoint(&project.model, block.jointId);
    // A block's id is its identity and is not written. Each field takes only what a project
    // file takes back: a number is clamped, unrounded, into the servo's command range,
    // 0 … MAX_START_TIME or DURATION_RANGE (the validator reports a duration beyond the model's
    // longest move); a joint must be one of the model's with the block's role, the role its
    // joint's, a command one the gripper has (none for an axis).
    QString label;
    if (isOneOf(key, {"targetAngle", "startTime", "duration"})) {
        const std::optional<double> number = finiteNumber(value);
        if (!number || !joint)
            return Result::refused();
        if (key == QLatin1String("targetAngle")) {
            block.targetAngle = clamp(*number, joint->nominalMin, joint->nominalMax);
            label = blockLabel("change", project.model, block.jointId, " target");
        } else if (key == QLatin1String("startTime")) {
            block.startTime = clamp(*number, 0.0, MAX_START_TIME);
            label = blockLabel("move", project.model, block.jointId);
        } else {
            block.duration = clamp(*number, RobotModels::DURATION_RANGE.from,
                                   RobotModels::DURATION_RANGE.to);
            label = blockLabel("change", project.model, block.jointId, " duration");
        }
    } else if (key == QLatin1String("naturalDuration")) {
        const std::optional<bool> natural = flagValue(value);
        if (!natural)
            return Result::refused();
        block.naturalDuration = *natural;
        label = *natural ? blockLabel("set", project.model, block.jointId, " to natural speed")
                         : blockLabel("change", project.model, block.jointId, " duration");
    } else if (key == QLatin1String("jointId")) {
        const std::optional<QString> jointId = textValue(value);
        const Joint *target = jointId ? RobotModels::findJoint(&project.model, *jointId) : nullptr;
        if (!target || RobotModels::jointRoleKey(target->role) != block.role)
            return Result::refused();
        block.jointId = target->id;
        if (target->commands && !RobotModels::gripperCommand(target, block.commandId))
            return Result::refused();
        label = blockLabel("edit", project.model, block.jointId);
    } else if (key == QLatin1String("role")) {
        if (!joint || textValue(value) != RobotModels::jointRoleKey(joint->role))
            return Result::refused();
        return Result::unchanged();
    } else if (key == QLatin1String("commandId")) {
        const std::optional<QString> commandId = textValue(value);
        if (!commandId || !joint)
            return Result::refused();
        // The lookup falls back to the first command; only the command named is taken.
        const GripperCommand *command = RobotModels::gripperCommand(joint, *commandId);
        if (joint->commands ? !command || command->id != *commandId : !commandId->isEmpty())
            return Result::refused();
        block.commandId = *commandId;
        label = blockLabel("change", project.model, block.jointId, " command");
    } else {
        return Result::refused();
    }
    return writeRow(project, row, block, label);
}

Result setTargetAngle(const ProjectSnapshot &project, int blockId, double angle)
{
    const int row = rowOf(project, blockId);
    if (row < 0 || !std::isfinite(angle))
        return Result::refused();
    const Joint *joint = RobotModels::findJoint(&project.model, project.blocks.at(row).jointId);
    if (!joint)
        return Result::refused();
    return setProperty(project, blockId, QStringLiteral("targetAngle"), fittedTarget(*joint, angle));
}

Result setGripperCommand(const ProjectSnapshot &project, int blockId, const QString &commandId)
{
    const int row = rowOf(project, blockId);
    if (row < 0)
        return Result::refused();
    Block block = project.blocks.at(row);
    const GripperCommand *command = RobotModels::gripperCommand(
        RobotModels::findJoint(&project.model, block.jointId), commandId);
    // Picking the command the block has already is no edit.
    if (!command || command->id == block.commandId)
        return Result::refused();
    block.commandId = command->id;
    block.targetAngle = command->angle;
    return writeRow(project, row, block,
                    blockLabel("change", project.model, block.jointId, " command"));
}

Result setDuration(const ProjectSnapshot &project, int blockId, double seconds)
{
    const int row = rowOf(project, blockId);
    if (row < 0 || !std::isfinite(seconds))
        return Result::refused();
    Block block = project.blocks.at(row);
    block.duration = fittedDuration(project.model, seconds);
    block.naturalDuration = false;
    return writeRow(project, row, block,
                    blockLabel("change", project.model, block.jointId, " duration"));
}

Result setNaturalDuration(const ProjectSnapshot &project, int blockId, bool natural)
{
    const int row = rowOf(project, blockId);
    if (row < 0)
        return Result::refused();
    Block block = project.blocks.at(row);
    if (!natural) {
        // Freeze the current length, so the block does not jump: rounded up to the hundredth,
        // since durations are set in hundredths and the speed check wants at least the natural
        // length (a 0.191 s move becomes 0.20 s, never a too-fast 0.19 s).
        const double length = effectiveDuration(
            project, PlanMath::build(project.blocks, project.model), block);
        double frozen = PlanMath::roundTo(length, 2);
        if (frozen < length - PlanMath::EPSILON)
            frozen = PlanMath::roundTo(frozen + 0.01, 2);
        if (std::isfinite(frozen))
            block.duration = fittedDuration(project.model, frozen);
    }
    const bool becomesNatural = natural && !block.naturalDuration;
    block.naturalDuration = natural;
    return writeRow(project, row, block,
                    becomesNatural
                        ? blockLabel("set", project.model, block.jointId, " to natural speed")
                        : blockLabel("change", project.model, block.jointId, " duration"));
}

Result setStartTime(const ProjectSnapshot &project, int blockId, double seconds)
{
    // A start time that is not a finite number changes nothing; none is past the board's clock.
    if (!std::isfinite(seconds))
        return Result::refused();
    return setProperty(project, blockId, QStringLiteral("startTime"),
                       PlanMath::roundTo(clamp(seconds, 0.0, MAX_START_TIME), 2));
}

Result pasteBlocks(const ProjectSnapshot &project, const QList<Block> &blocks)
{
    const RobotModel &model = project.model;
    QList<Block> taken;
    double earliest = std::numeric_limits<double>::infinity();
    for (Block block : blocks) {
        const Joint *joint = RobotModels::findJoint(&model, block.jointId);
        if (!joint || !std::isfinite(block.startTime) || !std::isfinite(block.duration) ||
            !std::isfinite(block.targetAngle))
            continue;
        block.role = RobotModels::jointRoleKey(joint->role);
        if (joint->role == RobotModels::JointRole::Gripper) {
            const GripperCommand *command = RobotModels::gripperCommand(joint, block.commandId);
            block.commandId = command ? command->id : QString();
            block.targetAngle = command ? command->angle : joint->homeAngle;
        } else {
            block.commandId = QString();
            block.targetAngle = fittedTarget(*joint, block.targetAngle);
        }
        block.duration =
            PlanMath::roundTo(clamp(block.duration, model.minDuration, model.maxDuration), 2);
        block.startTime = std::max(0.0, block.startTime);
        earliest = std::min(earliest, block.startTime);
        taken.append(block);
    }
    const double shift = latestEnd(project) - earliest;
    const auto onTheClock = [shift](const Block &block) {
        return block.startTime + shift <= MAX_START_TIME; // false for a start that is not a number
    };
    if (taken.isEmpty() || !idsLeft(project, taken.size()) ||
        !std::all_of(taken.cbegin(), taken.cend(), onTheClock))
        return Result::refused();
    for (Block &block : taken)
        block.startTime += shift;
    const QString label =
        taken.size() > 1
            ? QStringLiteral("paste %1 blocks").arg(taken.size())
            : QStringLiteral("paste %1 block").arg(jointName(model, taken.constFirst().jointId));
    return appendBlocks(project, taken, label);
}

Result loadExample(const ProjectSnapshot &project)
{
    const QList<Block> example = ExamplePlan::blocksFor(project.model);
    return rowChange(project, 0, project.blocks.size(), example, int(example.size()) + 1,
                     QStringLiteral("load example"));
}

Result replaceAll(const ProjectSnapshot &project, const ProjectSnapshot &other, const QString &label)
{
    Result result = rowChange(project, 0, project.blocks.size(), other.blocks, other.nextBlockId,
                              label);
    if (other.model == project.model)
        return result;
    if (!result.change) {
        result = modelChange(project, other.model, label);
        return result;
    }
    result.change->step.modelBefore = project.model;
    result.change->step.modelAfter = other.model;
    return result;
}

Result setModelProperty(const ProjectSnapshot &project, const QString &key, const QVariant &value)
{
    RobotModel copy = project.model;
    // The catalogue id names the model; joints and rules go one by one: none is in the table.
    const auto *entry = FieldTable::entryOf(FieldTable::modelFields(), key);
    if (!entry)
        return Result::refused();
    if (key == QLatin1String("pwmDriverCode")) {
        const std::optional<QString> text = textValue(value);
        const std::optional<RobotModels::PwmDriverCode> code =
            text ? RobotModels::pwmDriverCodeFromKey(*text) : std::nullopt;
        if (!code)
            return Result::refused();
        copy.pwmDriverCode = *code;
    } else if (entry->field.pairedBound) {
        // Not edited in the dialog: a positive number that keeps the shortest movement at or
        // below the longest, clamped into DURATION_RANGE.
        const std::optional<double> seconds = finiteNumber(value);
        if (!seconds || *seconds <= 0.0)
            return Result::refused();
        double &bound = copy.*std::get<double RobotModel::*>(entry->member);
        bound = *seconds;
        if (copy.minDuration > copy.maxDuration)
            return Result::refused();
        bound = *RobotModels::fitToRange(bound, RobotModels::DURATION_RANGE);
    } else {
        if (key == QLatin1String("motionProfile")) {
            const std::optional<QString> profile = textValue(value);
            if (profile != QLatin1String("easeInOut") && profile != QLatin1String("linear"))
                return Result::refused();
        }
        if (!writeField(copy, *entry, value, RobotModels::modelFieldRange(key)))
            return Result::refused();
    }
    return commitModel(project, std::move(copy));
}

Result setJointProperty(const ProjectSnapshot &project, const QString &jointId, const QString &key,
                        const QVariant &value)
{
    RobotModel copy = project.model;
    Joint *joint = RobotModels::findJoint(&copy, jointId);
    if (!joint)
        return Result::refused();
    const auto *entry = FieldTable::entryOf(FieldTable::jointFields(), key);
    if (!entry)
        return Result::refused(); // the id, the role and the command range are not edited here
    if (key == QLatin1String("commands")) {
        if (joint->role != RobotModels::JointRole::Gripper)
            return Result::refused();
        const std::optional<QList<GripperCommand>> commands = commandList(value.toList(), *joint);
        if (!commands)
            return Result::refused();
        joint->commands = *commands;
    } else if (!writeField(*joint, *entry, value, RobotModels::jointFieldRange(*joint, key))) {
        return Result::refused();
    }
    // Keep the limits and the start angle consistent, so no impossible combination is shown.
    if (key == QLatin1String("mechMin") && joint->mechMax < joint->mechMin)
        joint->mechMax = joint->mechMin;
    if (key == QLatin1String("mechMax") && joint->mechMin > joint->mechMax)
        joint->mechMin = joint->mechMax;
    joint->homeAngle = std::max(joint->mechMin, std::min(joint->mechMax, joint->homeAngle));
    return commitModel(project, std::move(copy));
}

Result setGripperCommandAngle(const ProjectSnapshot &project, const QString &jointId,
                              const QString &commandId, double angle)
{
    const Joint *joint = RobotModels::findJoint(&project.model, jointId);
    if (!joint || !joint->commands || !std::isfinite(angle))
        return Result::refused();
    QVariantList commands;
    bool found = false;
    for (const GripperCommand &command : *joint->commands) {
        const bool edited = command.id == commandId;
        found = found || edited;
        commands.append(QVariantMap{
            {QStringLiteral("id"), command.id},
            {QStringLiteral("name"), command.name},
            {QStringLiteral("angle"),
             edited ? std::clamp(angle, joint->mechMin, joint->mechMax) : command.angle}});
    }
    if (!found)
        return Result::refused();
    return setJointProperty(project, jointId, QStringLiteral("commands"), commands);
}

Result setConstraintProperty(const ProjectSnapshot &project, const QString &constraintId,
                             const QString &key, const QVariant &value)
{
    RobotModel copy = project.model;
    const auto rule = std::find_if(copy.constraints.begin(), copy.constraints.end(),
                                   [&](const Constraint &c) { return c.id == constraintId; });
    if (rule == copy.constraints.end())
        return Result::refused();
    // The id, the type and the joints are not edited here: none is in the table.
    const auto *entry = FieldTable::entryOf(FieldTable::ruleFields(), key);
    if (!entry || !writeField(*rule, *entry, value, RobotModels::constraintFieldRange(*rule, key)))
        return Result::refused();
    return commitModel(project, std::move(copy));
}

Result selectModel(const ProjectSnapshot &project, const QString &modelId)
{
    if (project.model.id == modelId)
        return Result::refused(); // nothing to do, and nothing to tell
    return modelChange(project, RobotModels::modelById(modelId));
}

Result selectRobot(const ProjectSnapshot &project, const RobotModels::RobotModel &model)
{
    return modelChange(project, model);
}

Result resetHardware(const ProjectSnapshot &project)
{
    return resetHardware(project, RobotModels::modelById(project.model.id));
}

Result resetHardware(const ProjectSnapshot &project, const RobotModels::RobotModel &stored)
{
    return commitModel(project, stored, QStringLiteral("reset hardware"));
}

} // namespace ProjectOps
