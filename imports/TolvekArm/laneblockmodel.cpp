#include "laneblockmodel.h"

#include "blocklistmodel.h"
#include "movementplan.h"
#include "timelineviewport.h"

#include <algorithm>
#include <cmath>

LaneBlockModel::LaneBlockModel(QObject *parent) : QSortFilterProxyModel(parent) {}

void LaneBlockModel::setPlan(MovementPlan *plan)
{
    if (m_plan == plan)
        return;
    if (m_plan) {
        disconnect(m_plan, nullptr, this, nullptr);
        disconnect(m_plan->blocks(), nullptr, this, nullptr);
    }
    m_plan = plan;
    // A natural-speed block's length follows the blocks before it: the window is checked again
    // after every change of the plan.
    if (m_plan)
        connect(m_plan, &MovementPlan::revisionChanged, this, &LaneBlockModel::refilterAll);
    // A block item that the proxy destroys or creates while it follows a change of the plan's
    // list may end a drag, which moves the window: the count of changes under way is raised
    // before the proxy's own handling of each change and lowered after it.
    QAbstractItemModel *rows = m_plan ? m_plan->blocks() : nullptr;
    const auto begin = [this]() { ++m_sourceChanging; };
    const auto end = [this]() { m_sourceChanging = std::max(0, m_sourceChanging - 1); };
    if (rows) {
        connect(rows, &QAbstractItemModel::rowsAboutToBeInserted, this, begin);
        connect(rows, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin);
        connect(rows, &QAbstractItemModel::rowsAboutToBeMoved, this, begin);
        connect(rows, &QAbstractItemModel::modelAboutToBeReset, this, begin);
        connect(rows, &QAbstractItemModel::layoutAboutToBeChanged, this, begin);
        connect(rows, &QAbstractItemModel::dataChanged, this, begin);
    }
    setSourceModel(rows);
    if (rows) {
        connect(rows, &QAbstractItemModel::rowsInserted, this, end);
        connect(rows, &QAbstractItemModel::rowsRemoved, this, end);
        connect(rows, &QAbstractItemModel::rowsMoved, this, end);
        connect(rows, &QAbstractItemModel::modelReset, this, end);
        connect(rows, &QAbstractItemModel::layoutChanged, this, end);
        connect(rows, &QAbstractItemModel::dataChanged, this, end);
        // A change of a painted block's selection or validity is no change of the plan.
        connect(rows, &QAbstractItemModel::dataChanged, this, [this]() {
            if (m_narrowCount > 0)
                emit narrowChanged();
        });
    }
    emit planChanged();
}

void LaneBlockModel::setJointId(const QString &jointId)
{
    if (m_jointId == jointId)
        return;
    m_jointId = jointId;
    refilterAll();
    emit jointIdChanged();
}

void LaneBlockModel::setPixelsPerSecond(double pixelsPerSecond)
{
    if (m_pixelsPerSecond == pixelsPerSecond || !std::isfinite(pixelsPerSecond))
        return;
    m_pixelsPerSecond = pixelsPerSecond;
    refilterAll();
    emit pixelsPerSecondChanged();
}

void LaneBlockModel::setViewX(double x)
{
    if (m_viewX == x || !std::isfinite(x))
        return;
    m_viewX = x;
    refilter();
    emit viewXChanged();
}

void LaneBlockModel::setViewWidth(double width)
{
    if (m_viewWidth == width || !std::isfinite(width))
        return;
    m_viewWidth = std::max(0.0, width);
    refilter();
    emit viewWidthChanged();
}

void LaneBlockModel::refilterAll()
{
    m_changed = true;
    refilter();
}

void LaneBlockModel::setCarried(const QVariantList &carried)
{
    if (m_carried == carried)
        return;
    m_carried = carried;
    m_carriedIds.clear();
    for (const QVariant &id : carried)
        m_carriedIds.append(id.toInt());
    refilterAll();
    emit carriedChanged();
}

void LaneBlockModel::setCarriedOffset(double seconds)
{
    if (m_carriedOffset == seconds || !std::isfinite(seconds))
        return;
    m_carriedOffset = seconds;
    if (!m_carriedIds.isEmpty())
        refilterAll();
    emit carriedOffsetChanged();
}

void LaneBlockModel::setMinWidth(double width)
{
    if (m_minWidth == width || !std::isfinite(width))
        return;
    m_minWidth = width;
    refilterAll();
    emit minWidthChanged();
}

void LaneBlockModel::setKept(const QVariantList &kept)
{
    if (m_kept == kept)
        return;
    m_kept = kept;
    m_keptIds.clear();
    for (const QVariant &id : kept)
        m_keptIds.append(id.toInt());
    if (m_minWidth > 0)
        refilterAll();
    emit keptChanged();
}

bool LaneBlockModel::isNarrow(const BlockListModel::Row &row) const
{
    if (!(m_minWidth > 0) || row.block.jointId != m_jointId)
        return false;
    if (m_carriedIds.contains(row.block.blockId) || m_keptIds.contains(row.block.blockId))
        return false;
    return TimelineViewport::drawnWidth(row.derived.effectiveDuration, row.derived.laneGap,
                                        m_pixelsPerSecond) < m_minWidth;
}

QVariantList LaneBlockModel::narrowSlots(double left, double right) const
{
    QVariantList placed;
    if (!m_plan || !(m_minWidth > 0))
        return placed;
    for (const BlockListModel::Row &row : m_plan->blocks()->rows()) {
        if (!isNarrow(row))
            continue;
        const double x = row.block.startTime * m_pixelsPerSecond;
        const double width = TimelineViewport::drawnWidth(row.derived.effectiveDuration,
                                                          row.derived.laneGap, m_pixelsPerSecond);
        // The start edge is drawn 4 px wide however narrow the block.
        if (x + std::max(width, 4.0) < left || x > right)
            continue;
        placed << x << width << ((row.selected ? 1 : 0) | (row.invalid ? 2 : 0));
    }
    return placed;
}

void LaneBlockModel::refilter()
{
    // Not inside a change of the plan's list, nor inside filtering (a block item destroyed by
    // either may end a drag, which moves the window): then once the change is done.
    if (m_sourceChanging > 0 || m_filtering) {
        if (!m_queued) {
            m_queued = true;
            QMetaObject::invokeMethod(
                this,
                [this]() {
                    m_queued = false;
                    refilter();
                },
                Qt::QueuedConnection);
        }
        return;
    }
    // The window: the view and half a view to a view on either side, moved in steps of half a
    // view, so that a scroll seldom changes it.
    const double step = std::max(256.0, m_viewWidth / 2);
    const double from = (std::floor(m_viewX / step) - 1) * step;
    const double to = (std::ceil((m_viewX + m_viewWidth) / step) + 1) * step;
    if (from == m_from && to == m_to && !m_changed)
        return;
    m_from = from;
    m_to = to;
    m_changed = false;
    m_filtering = true;
    m_narrowSeen = 0;
    invalidateFilter();
    m_filtering = false;
    const int before = m_narrowCount;
    m_narrowCount = m_narrowSeen;
    if (m_narrowCount != before)
        emit narrowCountChanged();
    if (m_narrowCount > 0 || before > 0)
        emit narrowChanged();
}

bool LaneBlockModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!m_plan || sourceParent.isValid())
        return false;
    const QList<BlockListModel::Row> &rows = m_plan->blocks()->rows();
    if (sourceRow < 0 || sourceRow >= rows.size())
        return false;
    const PlanMath::Block &block = rows.at(sourceRow).block;
    if (block.jointId != m_jointId)
        return false;
    if (isNarrow(rows.at(sourceRow))) {
        if (m_filtering)
            ++m_narrowSeen;
        return false;
    }
    double start = block.startTime;
    if (m_carriedIds.contains(block.blockId))
        start += m_carriedOffset;
    const double duration = block.naturalDuration ? m_plan->effectiveDuration(block.blockId)
                                                  : block.duration;
    // Drawn at least the floor wide: the window takes the widest the block may be drawn.
    const double left = start * m_pixelsPerSecond;
    const double right = left + std::max(TimelineViewport::BLOCK_FLOOR, duration * m_pixelsPerSecond);
    return right >= m_from && left <= m_to;
}
