#include "selection.h"

#include "blocklistmodel.h"
#include "movementplan.h"
#include "projectdocument.h"

#include <QQmlEngine>

#include <algorithm>

Selection::Selection(MovementPlan *plan, ProjectDocument *document, QObject *parent)
    : QObject(parent), m_plan(plan), m_document(document)
{
    if (m_plan)
        connect(m_plan, &MovementPlan::planChanged, this, &Selection::onPlanChanged);
    if (m_document)
        connect(m_document, &ProjectDocument::stepApplied, this, &Selection::onStepApplied);
}

Selection *Selection::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    ProjectDocument *document = ProjectDocument::of(qmlEngine);
    return new Selection(document->plan(), document);
}

// After an undo or redo the selection moves to the blocks the step changed or brought back (a
// group it moved, removed or duplicated comes back selected as a group), else to the block the
// step touched, if it is there.
void Selection::onStepApplied(int blockId, const QList<int> &changedBlockIds)
{
    if (!m_plan)
        return;
    QVariantList present;
    for (int id : changedBlockIds) {
        if (m_plan->indexOf(id) >= 0)
            present.append(id);
    }
    if (present.size() > 1)
        selectBlocks(present, present.contains(blockId) ? blockId : present.constFirst().toInt());
    else if (m_plan->indexOf(blockId) >= 0)
        selectBlock(blockId);
}

void Selection::selectBlock(int blockId)
{
    setSelection(blockId == -1 ? QList<int>() : QList<int>{blockId}, blockId);
}

void Selection::clearSelection()
{
    setSelection({}, -1);
}

void Selection::setSelection(const QList<int> &ids, int primary)
{
    if (ids != m_selection) {
        m_selection = ids;
        if (m_plan)
            m_plan->blocks()->setSelection(m_selection);
        emit selectionChanged();
    }
    setSelectedBlockId(primary);
}

QVariantList Selection::selectedBlockIds() const
{
    QVariantList ids;
    for (int id : m_selection)
        ids.append(id);
    return ids;
}

bool Selection::isSelected(int blockId) const
{
    return blockId != -1 && m_selection.contains(blockId);
}

void Selection::toggleBlockSelection(int blockId)
{
    if (blockId == -1)
        return;
    QList<int> ids = m_selection;
    if (ids.removeAll(blockId) > 0) {
        const int primary = blockId != m_selectedBlockId ? m_selectedBlockId
                            : ids.isEmpty()              ? -1
                                                         : ids.constLast();
        setSelection(ids, primary);
        return;
    }
    ids.append(blockId);
    setSelection(ids, blockId);
}

void Selection::addToSelection(int blockId)
{
    if (blockId == -1)
        return;
    QList<int> ids = m_selection;
    ids.removeAll(blockId);
    ids.append(blockId);
    setSelection(ids, blockId);
}

void Selection::selectBlocks(const QVariantList &blockIds, int primary)
{
    QList<int> ids;
    for (const QVariant &value : blockIds) {
        bool ok = false;
        const int id = value.toInt(&ok);
        if (ok && m_plan && m_plan->indexOf(id) >= 0 && !ids.contains(id))
            ids.append(id);
    }
    if (!ids.contains(primary))
        primary = ids.isEmpty() ? -1 : ids.constLast();
    setSelection(ids, primary);
}

void Selection::selectAll()
{
    if (!m_plan)
        return;
    QList<int> ids;
    for (const QVariant &id : m_plan->executionOrder())
        ids.append(id.toInt());
    const int primary = ids.contains(m_selectedBlockId) ? m_selectedBlockId
                        : ids.isEmpty()                 ? -1
                                                        : ids.constFirst();
    setSelection(ids, primary);
}

void Selection::removeSelection()
{
    if (m_plan && !m_selection.isEmpty())
        m_plan->removeBlocks(selectedBlockIds());
}

void Selection::duplicateSelection()
{
    if (!m_plan || m_selection.isEmpty())
        return;
    const QVariantList copies = m_plan->duplicateBlocks(selectedBlockIds());
    const qsizetype primaryAt = m_selection.indexOf(m_selectedBlockId);
    int primary = -1;
    if (copies.size() == m_selection.size() && primaryAt >= 0)
        primary = copies.at(primaryAt).toInt();
    selectBlocks(copies, primary);
}

void Selection::nudgeSelection(double seconds)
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

int Selection::copySelection()
{
    if (!m_plan || m_selection.isEmpty())
        return 0;
    QList<PlanMath::Block> copied;
    for (const PlanMath::Block &block : m_plan->snapshotBlocks()) {
        if (m_selection.contains(block.blockId))
            copied.append(block);
    }
    m_copiedBlocks = copied;
    emit blockClipboardChanged();
    return int(copied.size());
}

int Selection::paste()
{
    if (!m_plan || m_copiedBlocks.isEmpty())
        return 0;
    const QList<int> ids = m_plan->pasteBlocks(m_copiedBlocks);
    if (ids.isEmpty())
        return 0;
    setSelection(ids, ids.constLast());
    return int(ids.size());
}

void Selection::setSelectedBlockId(int blockId)
{
    if (m_selectedBlockId == blockId)
        return;
    m_selectedBlockId = blockId;
    emit selectedBlockIdChanged();
}

// Blocks that are gone leave the selection; the primary one passes to the last one left.
void Selection::onPlanChanged()
{
    if (!m_plan)
        return;
    QList<int> kept;
    for (int id : m_selection) {
        if (m_plan->indexOf(id) != -1)
            kept.append(id);
    }
    int primary = m_selectedBlockId;
    if (primary != -1 && m_plan->indexOf(primary) == -1)
        primary = kept.isEmpty() ? -1 : kept.constLast();
    setSelection(kept, primary);
}
