#pragma once

#include "planmath.h"
#include "projectsnapshot.h"
#include "robotmodels.h"

#include <QList>
#include <QString>

#include <optional>

// The undo history of a project: every edit is kept as the difference between the state before
// and the state after it, so a step of a one-block edit costs a few hundred bytes whatever the
// size of the plan.
namespace ProjectHistory {

// The history keeps this many steps; the oldest go first.
inline constexpr qsizetype STEP_LIMIT = 500;

// One undoable step. The plan's rows (in creation order) before `firstRow` and after the
// differing middle are the same in both states; only the middle is kept, once as it was and once
// as it became. The model is kept only when it changed.
struct Step
{
    QString label; // "move Axis-2 block", "change Gripper pulse max" …
    qsizetype firstRow = 0;
    QList<PlanMath::Block> rowsBefore;
    QList<PlanMath::Block> rowsAfter;
    std::optional<RobotModels::RobotModel> modelBefore;
    std::optional<RobotModels::RobotModel> modelAfter;
    int nextBlockIdBefore = 1;
    int nextBlockIdAfter = 1;
    int touchedBlockId = -1; // the block the step is about; -1 for none

    // An estimate of the heap memory the step holds, in bytes.
    [[nodiscard]] qsizetype memoryBytes() const;
};

// The step from `before` to `after`, labelled `label` or, when that is empty, by describe();
// nothing when the two states are equal.
[[nodiscard]] std::optional<Step> difference(const ProjectSnapshot &before,
                                             const ProjectSnapshot &after,
                                             const QString &label = QString());

// What an edit did, for the Undo and Redo buttons: "add Axis-2 block", "move Axis-2 block",
// "change Axis-1 block target", "remove Gripper block", "change Gripper pulse max",
// "change PWM frequency", "change Axis-2 / Axis-3 spread minimum difference" …; "edit project"
// when nothing more precise fits.
[[nodiscard]] QString describe(const ProjectSnapshot &before, const ProjectSnapshot &after);

// The words for a change of the robot model alone: "select Tolvek-Arm Demo", "change Gripper
// pulse max", "turn off Axis-2 below Axis-3", "change hardware" when several places changed.
[[nodiscard]] QString describeModelChange(const RobotModels::RobotModel &before,
                                          const RobotModels::RobotModel &after);

// The blocks a step changed or brought, as they are once it is applied forward or backward: the
// ids of the rows it leads to that are new there or differ from the row they replace, in row
// order. Rows inside the step's range that it left as they were are not among them.
[[nodiscard]] QList<int> changedBlockIds(const Step &step, bool forward);

// The state a step leads to (forward) or comes from (backward), applied to `state`.
[[nodiscard]] ProjectSnapshot applied(const ProjectSnapshot &state, const Step &step, bool forward);
// The same, in place.
void apply(ProjectSnapshot &state, const Step &step, bool forward);

// A linear history with a redo branch, a step limit and a clean point (the saved state).
class History
{
public:
    explicit History(qsizetype limit = STEP_LIMIT);

    // Adds a step after the current position: the redo branch goes, and past the limit the
    // oldest step. A clean point in the dropped redo branch or dropped oldest step is lost.
    void push(Step step);
    // Puts `step` in place of the last step, which the position is right after (canUndo() and not
    // canRedo()), or drops that step when `step` is none: an edit that continues the previous one
    // (a run of nudges) and stays one step with it, also when it undoes it altogether.
    void replaceLast(std::optional<Step> step);
    void clear();

    [[nodiscard]] bool canUndo() const { return m_index > 0; }
    [[nodiscard]] bool canRedo() const { return m_index < m_steps.size(); }
    // The step undo() or redo() would apply; nullptr when there is none.
    [[nodiscard]] const Step *undoStep() const;
    [[nodiscard]] const Step *redoStep() const;
    // Move the position and return the step to apply backward or forward; the caller has
    // checked canUndo()/canRedo().
    const Step &undo();
    const Step &redo();

    [[nodiscard]] qsizetype count() const { return m_steps.size(); }
    [[nodiscard]] qsizetype index() const { return m_index; }
    [[nodiscard]] qsizetype limit() const { return m_limit; }

    // The clean point: the position at which the project was last saved (or opened).
    void setClean() { m_clean = m_index; }
    // No reachable state is the saved one (restored unsaved work).
    void markUnsaved() { m_clean = -1; }
    [[nodiscard]] bool isClean() const { return m_clean == m_index; }

    [[nodiscard]] qsizetype memoryBytes() const;

private:
    QList<Step> m_steps;
    qsizetype m_index = 0;  // steps before it are done, from it on undone
    qsizetype m_clean = 0;  // -1: the saved state is no longer reachable
    qsizetype m_limit = STEP_LIMIT;
};

} // namespace ProjectHistory
