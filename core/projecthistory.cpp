#include "projecthistory.h"

#include "fieldtable.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <type_traits>
#include <variant>

using PlanMath::Block;
using RobotModels::Constraint;
using RobotModels::Joint;
using RobotModels::RobotModel;

namespace ProjectHistory {

namespace {

// Equal as stored values; NaN equals NaN, so an unchanged NaN is no difference.
bool same(double a, double b)
{
    // Without the second test an unchanged NaN would differ from itself, and its row would land in
    // the middle of each step.
    return a == b || (std::isnan(a) && std::isnan(b));
}

// A field that is not compared here is invisible to difference(): an edit to that field alone
// makes no step, so a new Block field that users can edit needs a test here.
bool sameBlock(const Block &a, const Block &b)
{
    return a.blockId == b.blockId && a.jointId == b.jointId && a.role == b.role &&
           same(a.targetAngle, b.targetAngle) && a.commandId == b.commandId &&
           same(a.startTime, b.startTime) && same(a.duration, b.duration) &&
           a.naturalDuration == b.naturalDuration;
}

qsizetype textBytes(const QString &text)
{
    // Capacity counts the room reserved, not only the characters in use; text in static storage
    // reports 0.
    return text.capacity() * qsizetype(sizeof(QChar));
}

qsizetype blockBytes(const Block &block)
{
    // An upper bound: the texts are often shared with the plan's own rows.
    return qsizetype(sizeof(Block)) + textBytes(block.jointId) + textBytes(block.role) +
           textBytes(block.commandId);
}

// The rows two states share at their start and at their end; the rest is the middle that differs.
struct CommonEnds
{
    qsizetype prefix = 0;
    // Counted from the end, over rows that the prefix has not taken.
    qsizetype suffix = 0;
};

// Rows are compared by position from both ends. For ids 1, 2, 3 becoming 1, 3 the prefix is 1 and
// the suffix 1, which leaves row 2 as the removed middle.
CommonEnds commonEnds(const QList<Block> &a, const QList<Block> &b)
{
    CommonEnds ends;
    while (ends.prefix < a.size() && ends.prefix < b.size() &&
           sameBlock(a.at(ends.prefix), b.at(ends.prefix)))
        ++ends.prefix;
    // The suffix stops where the prefix ended. Otherwise three equal rows would count as prefix 3
    // and suffix 3, and the middle would have a length of -3.
    while (ends.suffix < a.size() - ends.prefix && ends.suffix < b.size() - ends.prefix &&
           sameBlock(a.at(a.size() - 1 - ends.suffix), b.at(b.size() - 1 - ends.suffix)))
        ++ends.suffix;
    return ends;
}

// An estimate: ids, roles, accents and the texts inside gripper commands are not added up.
qsizetype modelBytes(const RobotModel &model)
{
    qsizetype bytes = qsizetype(sizeof(RobotModel));
    for (const QString *text : {&model.id, &model.name, &model.tagline, &model.description,
                                &model.controller, &model.driver, &model.servoType, &model.bus,
                                &model.image, &model.motionProfile})
        bytes += textBytes(*text);
    for (const Joint &joint : model.joints) {
        bytes += qsizetype(sizeof(Joint)) + textBytes(joint.name) + textBytes(joint.subtitle);
        if (joint.commands)
            bytes += joint.commands->size() * qsizetype(sizeof(RobotModels::GripperCommand));
    }
    for (const Constraint &rule : model.constraints)
        bytes += qsizetype(sizeof(Constraint)) + textBytes(rule.title) + textBytes(rule.description);
    return bytes;
}

// Falls back to the id when the model has no such joint, so a label can still be made.
QString jointName(const RobotModel &model, const QString &jointId)
{
    const Joint *joint = RobotModels::findJoint(&model, jointId);
    return joint ? joint->name : jointId;
}

// The words for one changed block: "move", "change … target" and so on.
QString describeBlockChange(const Block &before, const Block &after, const QString &name)
{
    // Each kind of change adds one word. Exactly one word gives a precise label, and several give
    // the general "edit".
    QStringList changed;
    if (!same(before.startTime, after.startTime))
        changed << QStringLiteral("start");
    // An angle that changes together with the command counts as part of the command change. Going
    // from Grip at 0° to Release at 90° thus reads "change Gripper block command", not "edit
    // Gripper block".
    if (!same(before.targetAngle, after.targetAngle) && before.commandId == after.commandId)
        changed << QStringLiteral("target");
    if (before.commandId != after.commandId)
        changed << QStringLiteral("command");
    if (!same(before.duration, after.duration) || before.naturalDuration != after.naturalDuration)
        changed << QStringLiteral("duration");
    // No phrase below matches this word. It is there to make the label general, whether it stands
    // alone or beside another change.
    if (before.jointId != after.jointId || before.role != after.role ||
        before.blockId != after.blockId)
        changed << QStringLiteral("other");
    const QString block = name + QStringLiteral(" block");
    if (changed.size() != 1)
        return QStringLiteral("edit ") + block;
    const QString &what = changed.constFirst();
    if (what == QLatin1String("start"))
        return QStringLiteral("move ") + block;
    if (what == QLatin1String("duration")) {
        // Only switching natural speed on has its own words; switching it off reads as a duration
        // change.
        if (after.naturalDuration && !before.naturalDuration)
            return QStringLiteral("set ") + block + QStringLiteral(" to natural speed");
        return QStringLiteral("change ") + block + QStringLiteral(" duration");
    }
    if (what == QLatin1String("target"))
        return QStringLiteral("change ") + block + QStringLiteral(" target");
    if (what == QLatin1String("command"))
        return QStringLiteral("change ") + block + QStringLiteral(" command");
    return QStringLiteral("edit ") + block;
}

// Whether the field's values differ in the two records, read through the field table's member.
template <typename Record>
bool differs(const Record &a, const Record &b, const FieldTable::FieldOf<Record> &entry)
{
    return std::visit(
        [&](auto member) {
            using Member = decltype(member);
            if constexpr (std::is_same_v<Member, std::monostate>) {
                return false;
            } else {
                using Value = std::remove_cvref_t<decltype(a.*member)>;
                if constexpr (std::is_same_v<Value, double>)
                    return !same(a.*member, b.*member);
                else if constexpr (std::is_same_v<Value, std::optional<double>>)
                    return (a.*member).has_value() != (b.*member).has_value() ||
                           ((a.*member) && !same(*(a.*member), *(b.*member)));
                else
                    return a.*member != b.*member;
            }
        },
        entry.member);
}

// The undo steps' names (the table's `change`) of the fields that differ, in the table's order;
// `other` tells whether a field the table keeps no member for differs.
template <typename Record>
QStringList fieldChanges(std::span<const FieldTable::FieldOf<Record>> fields, const Record &a,
                         const Record &b, const std::function<bool(QStringView key)> &other)
{
    QStringList names;
    for (const FieldTable::FieldOf<Record> &entry : fields) {
        if (entry.field.change.isEmpty())
            continue;
        const bool changed = std::holds_alternative<std::monostate>(entry.member)
                                 ? other(entry.field.key)
                                 : differs(a, b, entry);
        if (changed)
            names << entry.field.change.toString();
    }
    return names;
}

// The name of each hardware field that changed, per place.
QStringList modelFieldChanges(const RobotModel &a, const RobotModel &b)
{
    return fieldChanges<RobotModel>(FieldTable::modelFields(), a, b, [&](QStringView key) {
        return key == u"pwmDriverCode" && a.pwmDriverCode != b.pwmDriverCode;
    });
}

QStringList jointFieldChanges(const Joint &a, const Joint &b)
{
    return fieldChanges<Joint>(FieldTable::jointFields(), a, b, [&](QStringView key) {
        return key == u"commands" && a.commands != b.commands;
    });
}

// A rule's switch is named by its new state: "on", "off".
QStringList ruleFieldChanges(const Constraint &a, const Constraint &b)
{
    QStringList changed;
    if (a.enabled != b.enabled)
        changed << (b.enabled ? QStringLiteral("on") : QStringLiteral("off"));
    return changed + fieldChanges<Constraint>(FieldTable::ruleFields(), a, b,
                                               [](QStringView) { return false; });
}

} // namespace

qsizetype Step::memoryBytes() const
{
    qsizetype bytes = qsizetype(sizeof(Step)) + textBytes(label);
    for (const Block &block : rowsBefore)
        bytes += blockBytes(block);
    for (const Block &block : rowsAfter)
        bytes += blockBytes(block);
    if (modelBefore)
        bytes += modelBytes(*modelBefore);
    if (modelAfter)
        bytes += modelBytes(*modelAfter);
    return bytes;
}

namespace {

// describe() for two states whose common rows are known.
QString describeWith(const ProjectSnapshot &before, const ProjectSnapshot &after,
                     const CommonEnds &ends)
{
    const bool modelChanged = before.model != after.model;
    const QList<Block> &a = before.blocks;
    const QList<Block> &b = after.blocks;
    const auto [prefix, suffix] = ends;
    // With five rows of which the third was edited, prefix and suffix are both 2, so removed and
    // added are both 1.
    const qsizetype removed = a.size() - prefix - suffix;
    const qsizetype added = b.size() - prefix - suffix;
    const bool planChanged = removed > 0 || added > 0;

    if (modelChanged && !planChanged)
        return describeModelChange(before.model, after.model);
    if (!modelChanged && planChanged) {
        const RobotModel &model = after.model;
        if (removed == 0 && added == 1)
            return QStringLiteral("add ") + jointName(model, b.at(prefix).jointId) +
                   QStringLiteral(" block");
        if (removed == 1 && added == 0)
            return QStringLiteral("remove ") + jointName(model, a.at(prefix).jointId) +
                   QStringLiteral(" block");
        // The ids must match for this to be an edit. One block replaced by another with a new id
        // falls through to "edit project".
        if (removed == 1 && added == 1 && a.at(prefix).blockId == b.at(prefix).blockId)
            return describeBlockChange(a.at(prefix), b.at(prefix),
                                       jointName(model, b.at(prefix).jointId));
        // Tested after the single removal, so deleting the only block of a plan reads "remove",
        // while deleting several at once to empty it reads "clear plan".
        if (b.isEmpty())
            return QStringLiteral("clear plan");
        if (removed == 0)
            return QStringLiteral("add %1 blocks").arg(added);
        if (added == 0)
            return QStringLiteral("remove %1 blocks").arg(removed);
    }
    return QStringLiteral("edit project");
}

} // namespace

QString describe(const ProjectSnapshot &before, const ProjectSnapshot &after)
{
    return describeWith(before, after, commonEnds(before.blocks, after.blocks));
}

QString describeModelChange(const RobotModel &before, const RobotModel &after)
{
    // Must come first: the joints and rules below are paired by position, which means nothing
    // between two different models.
    if (before.id != after.id)
        return QStringLiteral("select ") + after.name;
    QStringList places; // one text per changed place
    const QStringList modelFields = modelFieldChanges(before, after);
    if (!modelFields.isEmpty())
        places << QStringLiteral("change ") + modelFields.join(QStringLiteral(", "));
    // Guards the loops below, which index both lists with the same i.
    if (before.joints.size() != after.joints.size() || before.constraints.size() != after.constraints.size())
        return QStringLiteral("change hardware");
    for (qsizetype i = 0; i < before.joints.size(); ++i) {
        const QStringList fields = jointFieldChanges(before.joints.at(i), after.joints.at(i));
        if (!fields.isEmpty())
            places << QStringLiteral("change ") + after.joints.at(i).name + u' ' +
                          fields.join(QStringLiteral(", "));
    }
    for (qsizetype i = 0; i < before.constraints.size(); ++i) {
        const QStringList fields =
            ruleFieldChanges(before.constraints.at(i), after.constraints.at(i));
        // A rule that was only switched reads "turn off Axis-2 / Axis-3 spread". If a bound
        // changed as well, the rule takes the "change" form with both words listed.
        if (fields.size() == 1 && (fields.constFirst() == QLatin1String("on") ||
                                   fields.constFirst() == QLatin1String("off")))
            places << QStringLiteral("turn ") + fields.constFirst() + u' ' +
                          after.constraints.at(i).title;
        else if (!fields.isEmpty())
            places << QStringLiteral("change ") + after.constraints.at(i).title + u' ' +
                          fields.join(QStringLiteral(", "));
    }
    // Several fields of one joint are still one place, as in "change Gripper pulse min, pulse
    // max". Changes in two places, or in none that is listed, get the general text.
    if (places.size() == 1)
        return places.constFirst();
    return QStringLiteral("change hardware");
}


std::optional<Step> difference(const ProjectSnapshot &before, const ProjectSnapshot &after,
                               const QString &label)
{
    const QList<Block> &a = before.blocks;
    const QList<Block> &b = after.blocks;
    const CommonEnds ends = commonEnds(a, b);
    const auto [prefix, suffix] = ends;
    const bool modelChanged = before.model != after.model;
    // The ends cover both lists only when these are equal. Appending a third row to two gives
    // prefix 2 and suffix 0: that covers the old list but not the new one.
    const bool rowsChanged = prefix + suffix != a.size() || prefix + suffix != b.size();
    // A changed next id alone is enough for a step; its row lists are then empty.
    if (!modelChanged && !rowsChanged && before.nextBlockId == after.nextBlockId)
        return std::nullopt;

    Step step;
    step.label = label.isEmpty() ? describeWith(before, after, ends) : label;
    step.firstRow = prefix;
    step.rowsBefore = a.mid(prefix, a.size() - prefix - suffix);
    step.rowsAfter = b.mid(prefix, b.size() - prefix - suffix);
    // Both models are set or neither is. applied() relies on this, as it tests modelAfter and may
    // then read modelBefore.
    if (modelChanged) {
        step.modelBefore = before.model;
        step.modelAfter = after.model;
    }
    step.nextBlockIdBefore = before.nextBlockId;
    step.nextBlockIdAfter = after.nextBlockId;
    // A pure removal has no rows afterwards, so the first removed block stands in. A step that
    // changed only the model keeps -1.
    if (!step.rowsAfter.isEmpty())
        step.touchedBlockId = step.rowsAfter.constFirst().blockId;
    else if (!step.rowsBefore.isEmpty())
        step.touchedBlockId = step.rowsBefore.constFirst().blockId;
    return step;
}

// Rows are matched by id, since their places in the middle can shift. If blocks 2 and 4 changed in
// one step, block 3 lies between them in both lists but is left out. A removal gives no ids
// forward and the removed ids backward.
QList<int> changedBlockIds(const Step &step, bool forward)
{
    const QList<Block> &from = forward ? step.rowsBefore : step.rowsAfter;
    const QList<Block> &to = forward ? step.rowsAfter : step.rowsBefore;
    QList<int> ids;
    for (const Block &block : to) {
        const auto was = std::find_if(from.cbegin(), from.cend(), [&block](const Block &old) {
            return old.blockId == block.blockId;
        });
        if (was == from.cend() || !sameBlock(*was, block))
            ids.append(block.blockId);
    }
    return ids;
}

ProjectSnapshot applied(const ProjectSnapshot &state, const Step &step, bool forward)
{
    ProjectSnapshot result = state;
    apply(result, step, forward);
    return result;
}

void apply(ProjectSnapshot &state, const Step &step, bool forward)
{
    const QList<Block> &from = forward ? step.rowsBefore : step.rowsAfter;
    const QList<Block> &to = forward ? step.rowsAfter : step.rowsBefore;
    state.blocks.remove(step.firstRow, from.size());
    for (qsizetype i = 0; i < to.size(); ++i)
        state.blocks.insert(step.firstRow + i, to.at(i));
    if (step.modelAfter)
        state.model = forward ? *step.modelAfter : *step.modelBefore;
    state.nextBlockId = forward ? step.nextBlockIdAfter : step.nextBlockIdBefore;
}

// A limit of 0 would make push() drop the step it had just added, so at least one is kept.
History::History(qsizetype limit) : m_limit(std::max<qsizetype>(limit, 1)) {}

void History::push(Step step)
{
    // Must run before the position moves, while m_index still tells where the redo branch begins.
    if (m_clean > m_index)
        m_clean = -1; // the saved state was in the redo branch
    m_steps.resize(m_index);
    m_steps.append(std::move(step));
    ++m_index;
    if (m_steps.size() > m_limit) {
        m_steps.removeFirst();
        --m_index;
        // Positions shift down by one with the list: a clean point at 2 becomes 1. One at 0 was
        // the state before the dropped step, which undo can no longer reach, so it becomes -1.
        m_clean = m_clean > 0 ? m_clean - 1 : -1;
    }
}

void History::replaceLast(std::optional<Step> step)
{
    if (!canUndo() || canRedo())
        return;
    if (step) {
        m_steps.last() = std::move(*step);
        if (m_clean == m_index)
            m_clean = -1; // the saved state was the one the step led to
        return;
    }
    m_steps.removeLast();
    --m_index;
    if (m_clean > m_index)
        m_clean = -1;
}

// The emptied history counts as clean. When the project now open has unsaved work, markUnsaved()
// has to follow.
void History::clear()
{
    m_steps.clear();
    m_index = 0;
    m_clean = 0;
}

// The pointer leads into m_steps, so it must not be kept across push() or clear().
const Step *History::undoStep() const
{
    return canUndo() ? &m_steps.at(m_index - 1) : nullptr;
}

const Step *History::redoStep() const
{
    return canRedo() ? &m_steps.at(m_index) : nullptr;
}

// Steps back first, then reads: at position 3 it returns the step at index 2 and leaves the
// position at 2. At position 0 it would read index -1.
const Step &History::undo()
{
    return m_steps.at(--m_index);
}

// Reads first, then steps on, the mirror of undo(): from position 2 it returns the step at index 2
// and leaves 3.
const Step &History::redo()
{
    return m_steps.at(m_index++);
}

qsizetype History::memoryBytes() const
{
    // The list's whole capacity is counted here, spare places included, so the loop takes each
    // step's own size off again. Three steps in room for four count four Step sizes plus the
    // contents of three.
    qsizetype bytes = qsizetype(sizeof(History)) + m_steps.capacity() * qsizetype(sizeof(Step));
    for (const Step &step : m_steps)
        bytes += step.memoryBytes() - qsizetype(sizeof(Step));
    return bytes;
}

} // namespace ProjectHistory
