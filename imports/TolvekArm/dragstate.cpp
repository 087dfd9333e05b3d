#include "dragstate.h"

#include "selection.h"

#include <QQmlEngine>

#include <cmath>

DragState::DragState(const Selection *selection, QObject *parent)
    : QObject(parent), m_selection(selection)
{
}

DragState *DragState::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    return new DragState(
        qmlEngine->singletonInstance<Selection *>(qmlTypeId("TolvekArm", 1, 0, "Selection")));
}

QVariantList DragState::dragBlockIds() const
{
    QVariantList ids;
    for (int id : m_dragBlockIds)
        ids.append(id);
    return ids;
}

bool DragState::isCarried(int blockId) const
{
    return m_dragKind == dragBlock() && m_dragBlockIds.contains(blockId);
}

void DragState::setDragBlockIds(const QList<int> &ids)
{
    if (ids == m_dragBlockIds)
        return;
    m_dragBlockIds = ids;
    emit dragBlockIdsChanged();
}

void DragState::setDragTimeOffset(double seconds)
{
    if (!std::isfinite(seconds) || seconds == m_dragTimeOffset)
        return;
    m_dragTimeOffset = seconds;
    emit dragTimeOffsetChanged();
}

void DragState::beginPaletteDrag(const QString &jointId, double sceneX, double sceneY)
{
    setDragJointId(jointId);
    setDragBlockId(-1);
    setDragBlockIds({});
    setDragTimeOffset(0.0);
    setDragPosition(sceneX, sceneY);
    setDragKind(dragPalette());
}

void DragState::beginBlockDrag(int blockId, const QString &jointId, double sceneX, double sceneY)
{
    setDragJointId(jointId);
    setDragBlockId(blockId);
    const bool carriesSelection = m_selection && m_selection->ids().contains(blockId);
    setDragBlockIds(carriesSelection ? m_selection->ids() : QList<int>{blockId});
    setDragTimeOffset(0.0);
    setDragPosition(sceneX, sceneY);
    setDragKind(dragBlock());
}

void DragState::updateDrag(double sceneX, double sceneY)
{
    setDragPosition(sceneX, sceneY);
}

void DragState::finishDrag()
{
    if (m_dragKind.isEmpty())
        return;
    // Drop handlers run synchronously here and still read the drag fields.
    emit dropRequested();
    cancelDrag();
}

void DragState::cancelDrag()
{
    setDragKind(dragNone());
    setDragJointId(QString());
    setDragBlockId(-1);
    setDragBlockIds({});
    setDragTimeOffset(0.0);
}

void DragState::cancelGestures()
{
    emit gesturesCanceled();
    cancelDrag();
}

void DragState::setDragKind(const QString &kind)
{
    if (m_dragKind == kind)
        return;
    m_dragKind = kind;
    emit dragKindChanged();
}

void DragState::setDragJointId(const QString &jointId)
{
    if (m_dragJointId == jointId)
        return;
    m_dragJointId = jointId;
    emit dragJointIdChanged();
}

void DragState::setDragBlockId(int blockId)
{
    if (m_dragBlockId == blockId)
        return;
    m_dragBlockId = blockId;
    emit dragBlockIdChanged();
}

void DragState::setDragPosition(double x, double y)
{
    if (m_dragX != x) {
        m_dragX = x;
        emit dragXChanged();
    }
    if (m_dragY != y) {
        m_dragY = y;
        emit dragYChanged();
    }
}
