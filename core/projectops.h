#pragma once

#include "planmath.h"
#include "projecthistory.h"
#include "projectsnapshot.h"
#include "robotmodels.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <optional>

// The edits of a project, as operations on its plain value (robot model + blocks + next block
// id). Each checks its input against the project as it stands, with the ranges the dialog and the
// inspector use, and answers with a Result:
// - refused: the input does not fit; nothing is to be modified;
// - accepted without change: the input fits but the project already holds it;
// - accepted with a Change: a labelled difference that applies itself to the project (redo) and
//   takes itself back (undo). Its rows are worked out by the operation, so a one-block edit
//   costs one row whatever the size of the plan.
// No operation modifies the project it is given: the caller applies the change (ProjectEditor
// does, and records it).
namespace ProjectOps {

struct Change
{
    ProjectHistory::Step step; // its label says what the edit did: "move Axis-2 block" …
    QList<int> newIds;         // the blocks the edit brought, in the order asked for

    [[nodiscard]] const QString &label() const { return step.label; }
    void redo(ProjectSnapshot &project) const;
    void undo(ProjectSnapshot &project) const;
};

struct Result
{
    bool accepted = false;
    std::optional<Change> change;

    [[nodiscard]] static Result refused() { return {}; }
    [[nodiscard]] static Result unchanged() { return {true, std::nullopt}; }
    [[nodiscard]] bool changes() const { return change.has_value(); }
};

// What a value from outside holds, for the operations that check their input: a number that is
// finite (integers and doubles; not text, flags or nothing), a flag (a boolean), a text (a string).
[[nodiscard]] std::optional<double> finiteNumber(const QVariant &value);
[[nodiscard]] std::optional<bool> flagValue(const QVariant &value);
[[nodiscard]] std::optional<QString> textValue(const QVariant &value);

// Queries on a project value.
// The row of a block; -1 when no row has it.
[[nodiscard]] int rowOf(const ProjectSnapshot &project, int blockId);
// The ids among `blockIds` that a row has, each once, in the given order.
[[nodiscard]] QList<int> existingIds(const ProjectSnapshot &project, const QList<int> &blockIds);
// How long the block runs on the timeline built from the project (its segment's duration).
[[nodiscard]] double effectiveDuration(const ProjectSnapshot &project,
                                       const PlanMath::Timeline &timeline,
                                       const PlanMath::Block &block);
// The latest start + effective duration over all blocks; 0 when empty.
[[nodiscard]] double latestEnd(const ProjectSnapshot &project);
// The offset by which the blocks can move: `seconds`, raised so that none starts before 0 s.
[[nodiscard]] double clampedOffset(const ProjectSnapshot &project, const QList<int> &blockIds,
                                   double seconds);
// A target as the plan stores it: clamped into the servo's command range, to the tenth.
[[nodiscard]] double fittedTarget(const RobotModels::Joint &joint, double angle);
// A duration as the plan stores it: clamped to the model's shortest and longest move, rounded to
// the hundredth, within RobotModels::DURATION_RANGE.
[[nodiscard]] double fittedDuration(const RobotModels::RobotModel &model, double seconds);
// Whether every block fits the model as a project file's blocks must (its joint, role and command
// exist; target, start and duration within their ranges).
[[nodiscard]] bool blocksFit(const QList<PlanMath::Block> &blocks,
                             const RobotModels::RobotModel &model);
// The check behind blocksFit, for many blocks against one model: the command ids of each gripper
// are gathered once, so checking a block is one lookup however long its command list is.
class BlockCheck
{
public:
    explicit BlockCheck(const RobotModels::RobotModel &model);
    // Why the block does not fit, as a project file's reader says it; nothing when it fits.
    [[nodiscard]] std::optional<QString> misfit(const PlanMath::Block &block) const;

private:
    const RobotModels::RobotModel &m_model;
    QHash<QString, QSet<QString>> m_commandIds;
};

// Block edits. No block ever holds a number that is not finite: a target, duration or start time
// that is not one is refused (addBlock counts such a start as 0). Starts stay within
// 0 … MAX_START_TIME: addBlock and setStartTime clamp into it, and a duplicate, group move,
// group duplicate or paste that would start a block later is refused, as is every way to a new
// block once no id is left.
[[nodiscard]] Result addBlock(const ProjectSnapshot &project, const QString &jointId,
                              double startTime);
[[nodiscard]] Result duplicateBlock(const ProjectSnapshot &project, int blockId);
[[nodiscard]] Result duplicateBlocks(const ProjectSnapshot &project, const QList<int> &blockIds);
[[nodiscard]] Result moveBlocks(const ProjectSnapshot &project, const QList<int> &blockIds,
                                double seconds);
[[nodiscard]] Result removeBlocks(const ProjectSnapshot &project, const QList<int> &blockIds);
[[nodiscard]] Result clear(const ProjectSnapshot &project);
// Writes one field by name, fitted as the field's own operation fits it; never the block's id.
[[nodiscard]] Result setProperty(const ProjectSnapshot &project, int blockId, const QString &key,
                                 const QVariant &value);
[[nodiscard]] Result setTargetAngle(const ProjectSnapshot &project, int blockId, double angle);
[[nodiscard]] Result setGripperCommand(const ProjectSnapshot &project, int blockId,
                                       const QString &commandId);
[[nodiscard]] Result setDuration(const ProjectSnapshot &project, int blockId, double seconds);
[[nodiscard]] Result setNaturalDuration(const ProjectSnapshot &project, int blockId, bool natural);
[[nodiscard]] Result setStartTime(const ProjectSnapshot &project, int blockId, double seconds);
// Copies of blocks after the end of the plan, each on its own joint (skipped when the model lacks
// it), keeping their relative timing; target and duration fitted as the setters fit them.
[[nodiscard]] Result pasteBlocks(const ProjectSnapshot &project,
                                 const QList<PlanMath::Block> &blocks);
// The robot's example plan in place of the blocks, ids from 1.
[[nodiscard]] Result loadExample(const ProjectSnapshot &project);
// Everything replaced by `other`, labelled `label`.
[[nodiscard]] Result replaceAll(const ProjectSnapshot &project, const ProjectSnapshot &other,
                                const QString &label);

// Hardware edits. Each enforces what the robot model dialog enforces: a number is clamped into
// its field's range (whole fields rounded half up first), a flag must be a boolean, a text a
// string, the motion profile "easeInOut" or "linear", the PWM driver code "adafruit-library" or
// "built-in", a gripper's command list non-empty with distinct ids, the duration bounds positive
// with the shortest at or below the longest (then clamped into DURATION_RANGE). Each rule's
// stored description follows its values and the joints' names. Refused: a value that is not a
// finite number or not of the field's kind, a key that is not edited (the catalogue id, joint and
// rule ids, roles, rule types and joints), an unknown joint or rule, and a model the plan's
// blocks would not fit (a gripper command that a block uses is gone).
[[nodiscard]] Result setModelProperty(const ProjectSnapshot &project, const QString &key,
                                      const QVariant &value);
[[nodiscard]] Result setJointProperty(const ProjectSnapshot &project, const QString &jointId,
                                      const QString &key, const QVariant &value);
// A gripper command's angle, clamped into the joint's limits; one edit of the command list.
[[nodiscard]] Result setGripperCommandAngle(const ProjectSnapshot &project, const QString &jointId,
                                            const QString &commandId, double angle);
[[nodiscard]] Result setConstraintProperty(const ProjectSnapshot &project,
                                           const QString &constraintId, const QString &key,
                                           const QVariant &value);
// A fresh copy of the catalogue model (the first one for an unknown id); unchanged when that
// model is already the project's.
[[nodiscard]] Result selectModel(const ProjectSnapshot &project, const QString &modelId);
// The robot `model` as the project's, in one step (a user robot from the robot store); unchanged
// when the project's model is that robot already.
[[nodiscard]] Result selectRobot(const ProjectSnapshot &project, const RobotModels::RobotModel &model);
// A fresh factory copy of the project's model: every hardware edit is dropped.
[[nodiscard]] Result resetHardware(const ProjectSnapshot &project);
// The project's model back to `stored`, the robot as it was kept (a user robot's file).
[[nodiscard]] Result resetHardware(const ProjectSnapshot &project,
                                   const RobotModels::RobotModel &stored);

} // namespace ProjectOps
