#include "appstate.h"

#include "blocklistmodel.h"
#include "movementplan.h"
#include "projectdocument.h"
#include "robotlibrary.h"
#include "validator.h"

#include <QPointer>
#include <QQmlEngine>
#include <QDateTime>

#include <algorithm>
#include <cmath>

AppState::AppState(MovementPlan *plan, RobotLibrary *library, QObject *parent)
    : QObject(parent), m_plan(plan)
{
    if (m_plan) {
        connect(m_plan, &MovementPlan::planChanged, this, &AppState::onPlanChanged);
        const BlockListModel *rows = m_plan->blocks();
        const auto stale = [this]() { m_lanesStale = true; };
        connect(rows, &QAbstractItemModel::dataChanged, this, stale);
        connect(rows, &QAbstractItemModel::rowsInserted, this, stale);
        connect(rows, &QAbstractItemModel::rowsRemoved, this, stale);
        connect(rows, &QAbstractItemModel::modelReset, this, stale);
    }
    if (library)
        connect(library, &RobotLibrary::currentModelChanged, this, &AppState::markCodeOutdated);
}

AppState *AppState::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    auto *plan = qmlEngine->singletonInstance<MovementPlan *>(
        qmlTypeId("TolvekArm", 1, 0, "MovementPlan"));
    auto *library = qmlEngine->singletonInstance<RobotLibrary *>(
        qmlTypeId("TolvekArm", 1, 0, "RobotLibrary"));
    auto *state = new AppState(plan, library);
    ProjectDocument *document = ProjectDocument::of(qmlEngine);
    state->m_document = document;
    // The timeline's zoom and snap are saved with the project and come back when it opens.
    document->setViewStateProvider([state = QPointer<AppState>(state)] {
        return state ? ProjectDocument::ViewState{state->pixelsPerSecond(), state->snapEnabled()}
                     : ProjectDocument::ViewState{72.0, true};
    });
    connect(document, &ProjectDocument::viewStateLoaded, state,
            [state](double pixelsPerSecond, bool snapEnabled) {
                state->setPixelsPerSecond(std::clamp(pixelsPerSecond, state->minPixelsPerSecond(),
                                                     state->maxPixelsPerSecond()));
                state->setSnapEnabled(snapEnabled);
            });
    // After an undo or redo the selection moves to the blocks the step changed or brought back
    // (a group it moved, removed or duplicated comes back selected as a group), else to the
    // block the step touched, if it is there.
    connect(document, &ProjectDocument::stepApplied, state,
            [state, plan](int blockId, const QList<int> &changedBlockIds) {
                if (!plan)
                    return;
                QVariantList present;
                for (int id : changedBlockIds) {
                    if (plan->indexOf(id) >= 0)
                        present.append(id);
                }
                if (present.size() > 1)
                    state->selectBlocks(present, present.contains(blockId)
                                                     ? blockId
                                                     : present.constFirst().toInt());
                else if (plan->indexOf(blockId) >= 0)
                    state->selectBlock(blockId);
            });
    return state;
}

bool AppState::blocksSectionActive() const
{
    return m_currentModule == moduleBlocks() || m_currentModule == moduleCode();
}

void AppState::showModule(const QString &name)
{
    if (name == m_currentModule)
        return;
    m_currentModule = name;
    emit currentModuleChanged();
    // The module change has been announced by now, so its handlers still see the old code; the
    // code signals follow once the new text is there.
    if (name == moduleCode() && !m_codeUpToDate)
        regenerateCode();
}

void AppState::selectBlock(int blockId)
{
    // -1 has to become an empty list, or the selection would count one block that does not exist.
    setSelection(blockId == -1 ? QList<int>() : QList<int>{blockId}, blockId);
}

void AppState::clearSelection()
{
    setSelection({}, -1);
}

void AppState::setSelection(const QList<int> &ids, int primary)
{
    if (ids != m_selection) {
        m_selection = ids;
        if (m_plan)
            m_plan->blocks()->setSelection(m_selection);
        emit selectionChanged();
    }
    setSelectedBlockId(primary);
}

QVariantList AppState::selectedBlockIds() const
{
    QVariantList ids;
    for (int id : m_selection)
        ids.append(id);
    return ids;
}

// The kind is tested as well because cancelDrag clears it first, while the carried ids are still
// filled in.
bool AppState::isCarried(int blockId) const
{
    return m_dragKind == dragBlock() && m_dragBlockIds.contains(blockId);
}

bool AppState::isSelected(int blockId) const
{
    return blockId != -1 && m_selection.contains(blockId);
}

void AppState::toggleBlockSelection(int blockId)
{
    if (blockId == -1)
        return;
    // Works on a copy, because setSelection compares the new list with m_selection to decide
    // whether to emit.
    QList<int> ids = m_selection;
    if (ids.removeAll(blockId) > 0) {
        // With 3, 5, 8 selected and 8 primary, taking out 8 makes 5 primary, while taking out 3
        // leaves 8 primary. Taking out the last block gives -1.
        const int primary = blockId != m_selectedBlockId ? m_selectedBlockId
                            : ids.isEmpty()              ? -1
                                                         : ids.constLast();
        setSelection(ids, primary);
        return;
    }
    ids.append(blockId);
    setSelection(ids, blockId);
}

void AppState::addToSelection(int blockId)
{
    if (blockId == -1)
        return;
    QList<int> ids = m_selection;
    // Removing before appending keeps ids unique and moves a block that is already selected to the
    // end: 3, 5, 8 with 3 added becomes 5, 8, 3.
    ids.removeAll(blockId);
    ids.append(blockId);
    setSelection(ids, blockId);
}

void AppState::selectBlocks(const QVariantList &blockIds, int primary)
{
    QList<int> ids;
    for (const QVariant &value : blockIds) {
        bool ok = false;
        const int id = value.toInt(&ok);
        // Drops values that are not integers, ids the plan does not know and repeats, and keeps
        // the given order. Without a plan nothing passes, so the selection is cleared.
        if (ok && m_plan && m_plan->indexOf(id) >= 0 && !ids.contains(id))
            ids.append(id);
    }
    if (!ids.contains(primary))
        primary = ids.isEmpty() ? -1 : ids.constLast();
    setSelection(ids, primary);
}

void AppState::selectAll()
{
    if (!m_plan)
        return;
    QList<int> ids;
    // The list takes execution order here, which replaces the order in which blocks were clicked.
    for (const QVariant &id : m_plan->executionOrder())
        ids.append(id.toInt());
    const int primary = ids.contains(m_selectedBlockId) ? m_selectedBlockId
                        : ids.isEmpty()                 ? -1
                                                        : ids.constFirst();
    setSelection(ids, primary);
}

void AppState::removeSelection()
{
    // The selection is not cleared here; onPlanChanged drops the removed ids when the plan reports
    // its change.
    if (m_plan && !m_selection.isEmpty())
        m_plan->removeBlocks(selectedBlockIds());
}

void AppState::duplicateSelection()
{
    if (!m_plan || m_selection.isEmpty())
        return;
    const QVariantList copies = m_plan->duplicateBlocks(selectedBlockIds());
    // The primary copy is found by position: with 3, 5, 8 selected, 5 primary and copies 11, 12,
    // 13, it is 12. If the counts differ, the primary stays -1 and selectBlocks falls back to the
    // last copy.
    const qsizetype primaryAt = m_selection.indexOf(m_selectedBlockId);
    int primary = -1;
    if (copies.size() == m_selection.size() && primaryAt >= 0)
        primary = copies.at(primaryAt).toInt();
    selectBlocks(copies, primary);
}

double AppState::minPixelsPerSecond() const
{
    return FIT_WIDTH / (Validator::BOARD_CLOCK_LIMIT_MS / 1000.0);
}

void AppState::nudgeSelection(double seconds)
{
    if (!m_plan || m_selection.isEmpty())
        return;
    // Presses in a row on one selection are one undo step.
    QList<int> ids = m_selection;
    std::sort(ids.begin(), ids.end());
    QString runKey = QStringLiteral("nudge");
    for (int id : ids)
        runKey += u' ' + QString::number(id);
    m_plan->moveBlocks(selectedBlockIds(), seconds, m_document ? m_document->runGesture(runKey) : 0);
}

int AppState::copySelection()
{
    // With nothing selected the earlier copied blocks stay available for pasting.
    if (!m_plan || m_selection.isEmpty())
        return 0;
    QList<PlanMath::Block> copied;
    // Walks the plan's snapshot instead of the selection, so the copies stand in snapshot order.
    // Whole blocks are kept, not ids, so they can be pasted after the originals were changed or
    // removed.
    for (const PlanMath::Block &block : m_plan->snapshotBlocks()) {
        if (m_selection.contains(block.blockId))
            copied.append(block);
    }
    m_copiedBlocks = copied;
    emit blockClipboardChanged();
    return int(copied.size());
}

int AppState::paste()
{
    if (!m_plan || m_copiedBlocks.isEmpty())
        return 0;
    // The copied list is left in place, so the same blocks can be pasted again.
    const QList<int> ids = m_plan->pasteBlocks(m_copiedBlocks);
    if (ids.isEmpty())
        return 0;
    setSelection(ids, ids.constLast());
    return int(ids.size());
}

QList<AppState::LaneSlot> AppState::laneSlots(const QString &jointId, double pixelsPerSecond) const
{
    QList<LaneSlot> placed;
    if (!m_plan || !(pixelsPerSecond > 0))
        return placed;
    // Each row carries its effective duration and the gap to the next later start on its lane
    // (blocks that start together already collide, so they do not shrink each other's floor).
    for (const BlockListModel::Row &row : m_plan->blocks()->rows()) {
        if (row.block.jointId != jointId)
            continue;
        placed.append({row.block.blockId, row.block.startTime * pixelsPerSecond,
                       drawnWidth(row.derived.effectiveDuration, row.derived.laneGap,
                                  pixelsPerSecond)});
    }
    return placed;
}

double AppState::drawnWidth(double seconds, double laneGapSeconds, double pixelsPerSecond)
{
    double floor = BLOCK_FLOOR;
    if (std::isfinite(laneGapSeconds))
        floor = std::min(floor, laneGapSeconds * pixelsPerSecond);
    const double scaled = seconds * pixelsPerSecond;
    return std::isfinite(scaled) ? std::max(scaled, floor) : floor;
}

const AppState::Lane &AppState::lane(const QString &jointId, double pixelsPerSecond) const
{
    if (m_lanesStale || pixelsPerSecond != m_lanesScale) {
        m_lanes.clear();
        m_lanesStale = false;
        m_lanesScale = pixelsPerSecond;
    }
    auto found = m_lanes.find(jointId);
    if (found == m_lanes.end()) {
        Lane lane{laneSlots(jointId, pixelsPerSecond), {}};
        for (const LaneSlot &slot : lane.placed)
            lane.widths.insert(slot.blockId, slot.width);
        found = m_lanes.insert(jointId, lane);
    }
    return *found;
}

double AppState::blockWidth(int blockId, double pixelsPerSecond) const
{
    if (!m_plan)
        return 0.0;
    const int row = m_plan->indexOf(blockId);
    if (row < 0)
        return 0.0;
    const QString jointId = m_plan->blocks()->rows().at(row).block.jointId;
    return lane(jointId, pixelsPerSecond).widths.value(blockId, 0.0);
}

QVariant AppState::laneHit(const QString &jointId, double x, double pixelsPerSecond) const
{
    const QList<LaneSlot> &placed = lane(jointId, pixelsPerSecond).placed;
    const LaneSlot *grip = nullptr;
    const LaneSlot *body = nullptr;
    for (const LaneSlot &slot : placed) {
        const double right = slot.left + slot.width;
        if (slot.width >= COMPACT && x >= right - GRIP && x <= right) {
            if (!grip || std::abs(right - x) < std::abs(grip->left + grip->width - x) ||
                (std::abs(right - x) == std::abs(grip->left + grip->width - x) &&
                 slot.left > grip->left))
                grip = &slot;
        }
        if (x >= slot.left && x < right) {
            if (!body || slot.left > body->left ||
                (slot.left == body->left && slot.blockId > body->blockId))
                body = &slot;
        }
    }
    const LaneSlot *hit = grip ? grip : body;
    return QVariantMap{{QStringLiteral("blockId"), hit ? hit->blockId : -1},
                       {QStringLiteral("grip"), grip != nullptr}};
}

QVariantList AppState::blocksInBand(double x1, double x2, const QStringList &jointIds,
                                    double pixelsPerSecond) const
{
    if (!m_plan)
        return {};
    const double from = std::min(x1, x2);
    const double to = std::max(x1, x2);
    QList<int> touched;
    for (const QString &jointId : jointIds) {
        for (const LaneSlot &slot : lane(jointId, pixelsPerSecond).placed) {
            if (slot.left <= to && slot.left + slot.width >= from)
                touched.append(slot.blockId);
        }
    }
    QVariantList ids;
    for (const QVariant &id : m_plan->executionOrder()) {
        if (touched.contains(id.toInt()))
            ids.append(id);
    }
    return ids;
}

void AppState::setSelectedBlockId(int blockId)
{
    if (m_selectedBlockId == blockId)
        return;
    m_selectedBlockId = blockId;
    emit selectedBlockIdChanged();
}

void AppState::setPixelsPerSecond(double value)
{
    if (m_pixelsPerSecond == value)
        return;
    m_pixelsPerSecond = value;
    emit pixelsPerSecondChanged();
}

void AppState::setSnapEnabled(bool enabled)
{
    if (m_snapEnabled == enabled)
        return;
    m_snapEnabled = enabled;
    emit snapEnabledChanged();
}

// With snapping on, 1.26 s is 12.6 steps of 0.1 s and goes to 13, which is 1.3 s. Negative times
// end at 0 whether snapping is on or off.
double AppState::snap(double seconds) const
{
    if (!m_snapEnabled)
        return std::max(0.0, seconds);
    // Halves go up, toward +infinity, as JavaScript's Math.round does.
    return std::max(0.0, std::floor(seconds / snapSeconds() + 0.5) * snapSeconds());
}

QVariantList AppState::dragBlockIds() const
{
    QVariantList ids;
    for (int id : m_dragBlockIds)
        ids.append(id);
    return ids;
}

void AppState::setDragBlockIds(const QList<int> &ids)
{
    if (ids == m_dragBlockIds)
        return;
    m_dragBlockIds = ids;
    emit dragBlockIdsChanged();
}

void AppState::setDragTimeOffset(double seconds)
{
    // A non-finite offset is ignored and the last one stays. NaN equals nothing, itself included,
    // so the comparison alone would let it through on every call.
    if (!std::isfinite(seconds) || seconds == m_dragTimeOffset)
        return;
    m_dragTimeOffset = seconds;
    emit dragTimeOffsetChanged();
}

// Nothing checks that the previous drag has ended, so all drag fields are written anew. The block
// fields get their idle values, because a palette drag carries no block of the plan.
void AppState::beginPaletteDrag(const QString &jointId, double sceneX, double sceneY)
{
    setDragJointId(jointId);
    setDragBlockId(-1);
    setDragBlockIds({});
    setDragTimeOffset(0.0);
    setDragPosition(sceneX, sceneY);
    setDragKind(dragPalette());
}

void AppState::beginBlockDrag(int blockId, const QString &jointId, double sceneX, double sceneY)
{
    setDragJointId(jointId);
    setDragBlockId(blockId);
    // With 3 and 5 selected, dragging 5 carries both, while dragging 9 carries 9 alone and leaves
    // the selection untouched.
    setDragBlockIds(m_selection.contains(blockId) ? m_selection : QList<int>{blockId});
    setDragTimeOffset(0.0);
    setDragPosition(sceneX, sceneY);
    setDragKind(dragBlock());
}

void AppState::updateDrag(double sceneX, double sceneY)
{
    setDragPosition(sceneX, sceneY);
}

void AppState::finishDrag()
{
    // Without a running drag no drop is announced, so a second call does nothing.
    if (m_dragKind.isEmpty())
        return;
    // Drop handlers run synchronously here and still read the drag fields.
    emit dropRequested();
    cancelDrag();
}

void AppState::cancelDrag()
{
    // The kind goes first, so views learn that the drag is over before its details are reset. The
    // position keeps its last value until the next drag.
    setDragKind(dragNone());
    setDragJointId(QString());
    setDragBlockId(-1);
    setDragBlockIds({});
    setDragTimeOffset(0.0);
}

void AppState::cancelGestures()
{
    // Emitted before the drag is cleared, so handlers can still read what was being dragged, and
    // also when no drag runs.
    emit gesturesCanceled();
    cancelDrag();
}

void AppState::setDragKind(const QString &kind)
{
    if (m_dragKind == kind)
        return;
    m_dragKind = kind;
    emit dragKindChanged();
}

void AppState::setDragJointId(const QString &jointId)
{
    if (m_dragJointId == jointId)
        return;
    m_dragJointId = jointId;
    emit dragJointIdChanged();
}

void AppState::setDragBlockId(int blockId)
{
    if (m_dragBlockId == blockId)
        return;
    m_dragBlockId = blockId;
    emit dragBlockIdChanged();
}

void AppState::setDragPosition(double x, double y)
{
    // The axes are stored and announced one after the other, so a dragXChanged handler still reads
    // the previous y.
    if (m_dragX != x) {
        m_dragX = x;
        emit dragXChanged();
    }
    if (m_dragY != y) {
        m_dragY = y;
        emit dragYChanged();
    }
}

void AppState::regenerateCode()
{
    if (!m_plan)
        return;
    const QVariantMap result = m_plan->generateCode();
    setGeneratedCode(result.value(QStringLiteral("code")).toString());
    setCodeValid(result.value(QStringLiteral("ok")).toBool());
    setCodeUpToDate(true);
    setCodeGeneratedAt(QDateTime::fromMSecsSinceEpoch(m_clock->wallNow())
                           .time()
                           .toString(QStringLiteral("HH:mm:ss")));
}

void AppState::clearCode()
{
    setGeneratedCode(QString());
    setCodeValid(false);
    // An emptied cache counts as outdated, so the next switch to the code module fills it again.
    setCodeUpToDate(false);
    setCodeGeneratedAt(QString());
}

void AppState::markCodeOutdated()
{
    // The old text stays readable, and new code waits until the module is opened or regenerateCode
    // is called.
    setCodeUpToDate(false);
}

void AppState::onPlanChanged()
{
    markCodeOutdated();
    if (!m_plan)
        return;
    // Blocks that are gone leave the selection; the primary one passes to the last one left.
    QList<int> kept;
    // Keeps the order of selection, so the last id left is the one selected most recently: when 8
    // leaves 3, 5, 8 as the primary block, 5 takes over.
    for (int id : m_selection) {
        if (m_plan->indexOf(id) != -1)
            kept.append(id);
    }
    int primary = m_selectedBlockId;
    if (primary != -1 && m_plan->indexOf(primary) == -1)
        primary = kept.isEmpty() ? -1 : kept.constLast();
    setSelection(kept, primary);
}

void AppState::setGeneratedCode(const QString &code)
{
    if (m_generatedCode == code)
        return;
    m_generatedCode = code;
    emit generatedCodeChanged();
}

void AppState::setCodeUpToDate(bool upToDate)
{
    if (m_codeUpToDate == upToDate)
        return;
    m_codeUpToDate = upToDate;
    emit codeUpToDateChanged();
}

void AppState::setCodeValid(bool valid)
{
    if (m_codeValid == valid)
        return;
    m_codeValid = valid;
    emit codeValidChanged();
}

void AppState::setCodeGeneratedAt(const QString &time)
{
    if (m_codeGeneratedAt == time)
        return;
    m_codeGeneratedAt = time;
    emit codeGeneratedAtChanged();
}
