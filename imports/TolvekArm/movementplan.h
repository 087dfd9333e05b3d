#pragma once

#include "blocklistmodel.h"
#include "cardordermodel.h"
#include "issuelistmodel.h"
#include "planmath.h"
#include "projectops.h"
#include "validator.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class ProjectEditor;
class RobotLibrary;

// The plan's face for QML: the list of movement blocks on the timeline, over the project that a
// ProjectEditor holds. Each mutation is a project operation (ProjectOps), performed by the editor
// and recorded as one undo step; the owner of the editor then brings the block list up to date,
// and the plan re-validates the whole plan and notifies (revalidate → revision + 1 →
// planChanged), exactly once. A mutation that is refused does neither. Every replacement of the
// current robot model re-validates as well.
//
// A mutation given a gesture id (ProjectDocument.newGesture()) joins the undo step of the
// gesture's earlier edits: a drag or a slider drag is one step.
class MovementPlan : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(BlockListModel *blocks READ blocks CONSTANT)
    Q_PROPERTY(int nextBlockId READ nextBlockId NOTIFY nextBlockIdChanged)
    Q_PROPERTY(QVariantMap validation READ validation NOTIFY validationChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY validationChanged)
    // Notified only when the list of issues changes, so that a view of it is not rebuilt by the
    // edits that leave it as it was.
    Q_PROPERTY(QVariantList issues READ issues NOTIFY issuesChanged)
    // The same issues as a list model, changed by row changes, insertions and removals only.
    Q_PROPERTY(IssueListModel *issueList READ issueList CONSTANT)
    Q_PROPERTY(int errorCount READ errorCount NOTIFY validationChanged)
    Q_PROPERTY(int warningCount READ warningCount NOTIFY validationChanged)
    Q_PROPERTY(double endTime READ endTime NOTIFY validationChanged)
    Q_PROPERTY(int blockCount READ blockCount NOTIFY blockCountChanged)
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    // executionOrder() as a value, notified only when the order changes.
    Q_PROPERTY(QVariantList blockOrder READ blockOrder NOTIFY blockOrderChanged)
    // The same order as a list model, changed by row moves, insertions and removals only.
    Q_PROPERTY(CardOrderModel *cardOrder READ cardOrder CONSTANT)

public:
    // The engine's plan is a part of its ProjectDocument.
    static MovementPlan *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    MovementPlan(ProjectEditor &editor, RobotLibrary *library, QObject *parent);

    [[nodiscard]] BlockListModel *blocks() { return &m_blocks; }
    [[nodiscard]] int nextBlockId() const { return m_nextBlockId; }
    [[nodiscard]] QVariantMap validation() const;
    [[nodiscard]] bool valid() const { return m_validation.ok; }
    [[nodiscard]] QVariantList issues() const;
    [[nodiscard]] IssueListModel *issueList() { return &m_issueList; }
    [[nodiscard]] int errorCount() const { return m_validation.errorCount; }
    [[nodiscard]] int warningCount() const { return m_validation.warningCount; }
    [[nodiscard]] double endTime() const { return m_validation.endTime; }
    [[nodiscard]] int blockCount() const { return m_blocks.count(); }
    [[nodiscard]] int revision() const { return m_revision; }
    [[nodiscard]] QVariantList blockOrder() const;
    [[nodiscard]] CardOrderModel *cardOrder() { return &m_cardOrder; }
    [[nodiscard]] const Validator::ValidationResult &validationResult() const { return m_validation; }

    // Queries. An id that no row has gives 0, -1, undefined, "hold" or an empty list.
    // startAngleOf, effectiveDuration and resolvedTarget are the `from`, `duration` and `to` of
    // the block's segment in the validated timeline, so every view shows what the timeline and
    // the sketch run.
    Q_INVOKABLE [[nodiscard]] int indexOf(int blockId) const;
    Q_INVOKABLE [[nodiscard]] QVariant block(int blockId) const;
    Q_INVOKABLE [[nodiscard]] QVariantList snapshot() const;
    [[nodiscard]] QList<PlanMath::Block> snapshotBlocks() const;
    Q_INVOKABLE [[nodiscard]] double resolvedTarget(int blockId) const;
    Q_INVOKABLE [[nodiscard]] double startAngleOf(int blockId) const;
    Q_INVOKABLE [[nodiscard]] double effectiveDuration(int blockId) const;
    Q_INVOKABLE [[nodiscard]] QString directionOf(int blockId) const;
    Q_INVOKABLE [[nodiscard]] QVariantList issuesForBlock(int blockId) const;
    // Whether an issue of this code is fixed in the robot model rather than on the timeline.
    Q_INVOKABLE [[nodiscard]] bool issueConcernsModel(const QString &code) const;
    // Every block id in the plan's one block order (PlanMath::executionOrder): by start time;
    // starts within 1e-6 s of each other go in the model's joint order, then creation order.
    Q_INVOKABLE [[nodiscard]] QVariantList executionOrder() const;

    // Mutations. No block ever holds a number that is not finite: a target, duration or start
    // time that is not one changes nothing (addBlock counts such a start as 0). setProperty
    // writes only a finite number, a flag or a text into a field of that kind, fitted as the
    // field's own operation fits it (a joint of the block's role, a command the joint has), and
    // never the block's id or its `invalid` flag; what it refuses changes and emits nothing.
    // Starts stay within 0 … MAX_START_TIME, the board's clock: addBlock and setStartTime clamp
    // into it, and a duplicate, group move, group duplicate or paste that would start a block
    // later does nothing (-1, no ids), as does every way to a new block once no id is left.
    Q_INVOKABLE int addBlock(const QString &jointId, double startTime, int gesture = 0);
    Q_INVOKABLE int duplicateBlock(int blockId, int gesture = 0);
    Q_INVOKABLE void removeBlock(int blockId, int gesture = 0);
    Q_INVOKABLE void clear(int gesture = 0);
    using QObject::setProperty;
    Q_INVOKABLE void setProperty(int blockId, const QString &key, const QVariant &value,
                                 int gesture = 0);
    Q_INVOKABLE void setTargetAngle(int blockId, double angle, int gesture = 0);
    Q_INVOKABLE void setGripperCommand(int blockId, const QString &commandId, int gesture = 0);
    Q_INVOKABLE void setDuration(int blockId, double seconds, int gesture = 0);
    Q_INVOKABLE void setNaturalDuration(int blockId, bool natural, int gesture = 0);
    Q_INVOKABLE void setStartTime(int blockId, double seconds, int gesture = 0);
    // The robot's example plan (ExamplePlan) in place of every block: one step, one validation.
    Q_INVOKABLE void loadExample(int gesture = 0);

    // Group edits. Each is one re-validation, one planChanged and one undo step; ids that no
    // row has are skipped and a repeated id counts once. With a single block each behaves as the
    // single-block operation does.
    // The offset by which the blocks can move: `seconds`, raised so that none starts before 0 s.
    Q_INVOKABLE [[nodiscard]] double clampedOffset(const QVariantList &blockIds,
                                                   double seconds) const;
    // Moves every block by the same offset (clamped as above); each start is rounded to two
    // decimals, as setStartTime does.
    Q_INVOKABLE void moveBlocks(const QVariantList &blockIds, double seconds, int gesture = 0);
    Q_INVOKABLE void removeBlocks(const QVariantList &blockIds, int gesture = 0);
    // Copies the blocks as a group right after the group's end (the latest end minus the
    // earliest start later), keeping their relative timing; the new ids in the given order.
    Q_INVOKABLE QVariantList duplicateBlocks(const QVariantList &blockIds, int gesture = 0);
    // The end of the plan: the latest start + effective duration over all blocks; 0 when empty.
    Q_INVOKABLE [[nodiscard]] double latestEnd() const;
    // Adds copies of block records after the end of the plan, each on its own joint, keeping
    // their relative timing, joint, target or command and duration mode. A record whose joint
    // the current model lacks, or that is not a block record, is skipped; the target is clamped
    // to the servo command range and an explicit duration to the model's limits, as the setters
    // do. Returns the new ids, in the order of the records taken.
    Q_INVOKABLE QVariantList pasteBlocks(const QVariantList &records, int gesture = 0);
    QList<int> pasteBlocks(const QList<PlanMath::Block> &blocks, int gesture = 0);

    // Validation and generation.
    Q_INVOKABLE QVariantMap revalidate();
    Q_INVOKABLE void touch();
    // {ok, code, issues}: the sketch for a valid plan, else the rejection notice. Changes no
    // block, no revision and emits no planChanged.
    Q_INVOKABLE QVariantMap generateCode();

signals:
    void planChanged();
    void nextBlockIdChanged();
    void validationChanged();
    void issuesChanged();
    void blockCountChanged();
    void revisionChanged();
    void blockOrderChanged();

private:
    friend class ProjectDocument;
    // Brings the block list up to the editor's project after a step was applied to it: the rows
    // the step replaced, reported precisely, and the next block id; no re-validation or
    // notification, which follow once (touch(), or the model's change).
    void applyStep(const ProjectHistory::Step &step, bool forward);
    // Every row anew (a model reset, each block kept as it is) and the next block id, without
    // re-validating or notifying.
    void resetBlocks();
    void setNextBlockId(int nextBlockId);
    [[nodiscard]] const ProjectSnapshot &project() const;
    // The current robot model.
    [[nodiscard]] const RobotModels::RobotModel *model() const;
    // Has the editor perform an accepted change (an accepted edit that changes nothing still
    // re-validates and notifies); false for a refusal.
    bool commit(const ProjectOps::Result &result, int gesture);
    const Validator::ValidationResult &revalidateNow();
    // Writes into every row what the validation derived for its block.
    void updateDerived();
    [[nodiscard]] QList<int> executionOrderIds() const;
    // The ids among `blockIds` that are whole numbers, in the given order.
    [[nodiscard]] static QList<int> idsOf(const QVariantList &blockIds);
    // The block's segment in the last validated timeline; nullptr when it has none.
    [[nodiscard]] const PlanMath::Segment *segmentOf(int blockId) const;

    ProjectEditor &m_editor;
    QPointer<RobotLibrary> m_library;
    BlockListModel m_blocks;
    int m_nextBlockId = 1; // the last one announced
    int m_revision = 0;
    QList<int> m_blockOrder;
    CardOrderModel m_cardOrder;
    IssueListModel m_issueList;
    Validator::ValidationResult m_validation;
    // Where each block's segment lies in the validated timeline: (joint entry, segment).
    QHash<int, std::pair<qsizetype, qsizetype>> m_segmentOf;
    // The QML forms of the validation, made on first read after each validation.
    mutable std::optional<QVariantMap> m_validationVariant;
    mutable std::optional<QVariantList> m_issuesVariant;
};
