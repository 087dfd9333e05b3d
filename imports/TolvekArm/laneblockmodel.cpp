#include "laneblockmodel.h"

#include "blocklistmodel.h"
#include "movementplan.h"
#include "timelineviewport.h"

#include <algorithm>
#include <cmath>
#include <numeric>

LaneBlockModel::LaneBlockModel(QObject *parent) : QAbstractListModel(parent) {}

int LaneBlockModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant LaneBlockModel::data(const QModelIndex &index, int role) const
{
    const int source = index.isValid() ? sourceRow(index.row()) : -1;
    if (source < 0 || !m_plan)
        return QVariant();
    const BlockListModel *rows = m_plan->blocks();
    return rows->data(rows->index(source), role);
}

QHash<int, QByteArray> LaneBlockModel::roleNames() const
{
    static const QHash<int, QByteArray> names = BlockListModel().roleNames();
    return names;
}

int LaneBlockModel::sourceRow(int row) const
{
    return row >= 0 && row < m_shown.size() ? m_shown.at(row) : -1;
}

int LaneBlockModel::lowerBound(int sourceRow) const
{
    return int(std::lower_bound(m_shown.cbegin(), m_shown.cend(), sourceRow) - m_shown.cbegin());
}

void LaneBlockModel::setPlan(MovementPlan *plan)
{
    if (m_plan == plan)
        return;
    if (m_plan) {
        disconnect(m_plan, nullptr, this, nullptr);
        disconnect(m_plan->blocks(), nullptr, this, nullptr);
    }
    m_plan = plan;
    if (m_plan) {
        connectRows(m_plan->blocks());
        connect(m_plan, &QObject::destroyed, this, [this]() {
            beginResetModel();
            m_state.clear();
            m_shown.clear();
            endResetModel();
            setNarrowCount(0);
        });
    }
    rebuild();
    emit planChanged();
}

void LaneBlockModel::connectRows(BlockListModel *rows)
{
    // A block item that this model destroys or creates while it follows a change of the plan's
    // list may end a drag, which moves the window: the count of changes under way is raised
    // from the announcement of each change to its end, and a refilter asked for meanwhile waits.
    const auto begin = [this]() { ++m_sourceChanging; };
    const auto end = [this]() { m_sourceChanging = std::max(0, m_sourceChanging - 1); };
    connect(rows, &QAbstractItemModel::rowsAboutToBeInserted, this, begin);
    connect(rows, &QAbstractItemModel::rowsInserted, this,
            [this, end](const QModelIndex &, int first, int last) {
                rowsInserted(first, last);
                end();
            });
    connect(rows, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, begin](const QModelIndex &, int first, int last) {
                begin();
                rowsAboutToBeRemoved(first, last);
            });
    connect(rows, &QAbstractItemModel::rowsRemoved, this,
            [this, end](const QModelIndex &, int first, int last) {
                rowsRemoved(first, last);
                end();
            });
    // The block list never moves rows nor changes its layout; should it, this model starts over.
    const auto beginReset = [this, begin]() {
        begin();
        beginResetModel();
    };
    const auto endReset = [this, end]() {
        m_filtering = true;
        m_state.clear();
        m_shown.clear();
        endResetModel();
        m_filtering = false;
        end();
        rebuild();
    };
    connect(rows, &QAbstractItemModel::modelAboutToBeReset, this, beginReset);
    connect(rows, &QAbstractItemModel::modelReset, this, endReset);
    connect(rows, &QAbstractItemModel::rowsAboutToBeMoved, this, beginReset);
    connect(rows, &QAbstractItemModel::rowsMoved, this, endReset);
    connect(rows, &QAbstractItemModel::layoutAboutToBeChanged, this, beginReset);
    connect(rows, &QAbstractItemModel::layoutChanged, this, endReset);
    connect(rows, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                rowsChanged(from.row(), to.row(), roles);
                // A change of a painted block's selection or validity is no change of the plan.
                if (m_narrowCount > 0)
                    emit narrowChanged();
            });
}

void LaneBlockModel::rebuild()
{
    // The rows as the block list holds them now, all checked again.
    const int count = m_plan ? m_plan->blocks()->count() : 0;
    if (m_state.size() != count) {
        m_filtering = true;
        beginResetModel();
        m_state = QList<quint8>(count, Out);
        m_shown.clear();
        endResetModel();
        m_filtering = false;
    }
    refilterAll();
}

void LaneBlockModel::rowsInserted(int first, int last)
{
    const int added = last - first + 1;
    m_state.insert(first, added, Out);
    for (int &row : m_shown) {
        if (row >= first)
            row += added;
    }
    if (m_filtering) {
        refilterAll();
        return;
    }
    QList<int> rows(added);
    std::iota(rows.begin(), rows.end(), first);
    recheck(rows);
}

void LaneBlockModel::rowsAboutToBeRemoved(int first, int last)
{
    // The rows go from this model while the block list still holds them.
    const int from = lowerBound(first);
    const int to = lowerBound(last + 1);
    if (to > from) {
        m_filtering = true;
        beginRemoveRows(QModelIndex(), from, to - 1);
        m_shown.remove(from, to - from);
        endRemoveRows();
        m_filtering = false;
    }
}

void LaneBlockModel::rowsRemoved(int first, int last)
{
    const int removed = last - first + 1;
    int narrow = m_narrowCount;
    for (int row = first; row <= last && row < m_state.size(); ++row)
        narrow -= m_state.at(row) == Narrow ? 1 : 0;
    m_state.remove(first, std::min<qsizetype>(removed, m_state.size() - first));
    for (int &row : m_shown) {
        if (row > last)
            row -= removed;
    }
    const bool painted = narrow != m_narrowCount;
    setNarrowCount(narrow);
    if (painted)
        emit narrowChanged();
}

void LaneBlockModel::rowsChanged(int first, int last, const QList<int> &roles)
{
    if (first < 0 || last >= m_state.size())
        return;
    // The rows that stay are reported changed with the block list's roles, in runs; those whose
    // state changed are inserted or removed.
    QList<int> rows;
    const auto report = [this, &roles](int from, int to) {
        if (to > from)
            emit dataChanged(index(from), index(to - 1), roles);
    };
    int runFrom = 0;
    int runTo = 0;
    for (int row = first; row <= last; ++row) {
        const State before = State(m_state.at(row));
        const State now = stateOf(row);
        if (before != now) {
            rows.append(row);
            continue;
        }
        if (now != Shown)
            continue;
        const int at = lowerBound(row);
        if (at != runTo) {
            report(runFrom, runTo);
            runFrom = at;
        }
        runTo = at + 1;
    }
    report(runFrom, runTo);
    if (!rows.isEmpty()) {
        if (m_sourceChanging > 0 || m_filtering)
            refilterAll();
        else
            recheck(rows);
    }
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
    QList<int> touched = m_carriedIds;
    m_carriedIds.clear();
    for (const QVariant &id : carried)
        m_carriedIds.append(id.toInt());
    recheckIds(touched + m_carriedIds);
    emit carriedChanged();
}

void LaneBlockModel::setCarriedOffset(double seconds)
{
    if (m_carriedOffset == seconds || !std::isfinite(seconds))
        return;
    m_carriedOffset = seconds;
    if (!m_carriedIds.isEmpty())
        recheckIds(m_carriedIds);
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
    QList<int> touched = m_keptIds;
    m_keptIds.clear();
    for (const QVariant &id : kept)
        m_keptIds.append(id.toInt());
    if (m_minWidth > 0)
        recheckIds(touched + m_keptIds);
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

void LaneBlockModel::recheckIds(const QList<int> &ids)
{
    if (!m_plan)
        return;
    QList<int> rows;
    for (int id : ids) {
        const int row = m_plan->blocks()->indexOf(id);
        if (row >= 0 && row < m_state.size())
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (m_sourceChanging > 0 || m_filtering)
        refilterAll();
    else
        recheck(rows);
}

void LaneBlockModel::recheck(const QList<int> &rows)
{
    QList<quint8> states;
    states.reserve(rows.size());
    int narrow = m_narrowCount;
    for (int row : rows) {
        const State now = stateOf(row);
        states.append(now);
        narrow += (now == Narrow ? 1 : 0) - (m_state.at(row) == Narrow ? 1 : 0);
    }
    m_filtering = true;
    // The rows that leave, last first, in runs of neighbouring rows of this model.
    for (qsizetype i = rows.size() - 1; i >= 0;) {
        if (m_state.at(rows.at(i)) != Shown || states.at(i) == Shown) {
            --i;
            continue;
        }
        const int last = lowerBound(rows.at(i));
        int first = last;
        while (i >= 0 && m_state.at(rows.at(i)) == Shown && states.at(i) != Shown
               && lowerBound(rows.at(i)) == first) {
            m_state[rows.at(i)] = states.at(i);
            --first;
            --i;
        }
        ++first;
        beginRemoveRows(QModelIndex(), first, last);
        m_shown.remove(first, last - first + 1);
        endRemoveRows();
    }
    // The rows that come, in runs that no shown row separates.
    for (qsizetype i = 0; i < rows.size();) {
        if (m_state.at(rows.at(i)) == Shown || states.at(i) != Shown) {
            m_state[rows.at(i)] = states.at(i);
            ++i;
            continue;
        }
        const int at = lowerBound(rows.at(i));
        QList<int> run;
        while (i < rows.size() && m_state.at(rows.at(i)) != Shown && states.at(i) == Shown
               && lowerBound(rows.at(i)) == at) {
            run.append(rows.at(i));
            m_state[rows.at(i)] = Shown;
            ++i;
        }
        beginInsertRows(QModelIndex(), at, at + int(run.size()) - 1);
        m_shown.insert(at, run.size(), 0);
        std::copy(run.cbegin(), run.cend(), m_shown.begin() + at);
        endInsertRows();
    }
    m_filtering = false;
    const bool painted = narrow > 0 || m_narrowCount > 0;
    setNarrowCount(narrow);
    if (painted)
        emit narrowChanged();
}

void LaneBlockModel::setNarrowCount(int count)
{
    if (m_narrowCount == count)
        return;
    m_narrowCount = count;
    emit narrowCountChanged();
}

void LaneBlockModel::queueRefilter()
{
    if (m_queued)
        return;
    m_queued = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            m_queued = false;
            refilter();
        },
        Qt::QueuedConnection);
}

void LaneBlockModel::refilter()
{
    // Not inside a change of the plan's list, nor inside this model's own reports (a block item
    // destroyed by either may end a drag, which moves the window): then once the change is done.
    if (m_sourceChanging > 0 || m_filtering) {
        queueRefilter();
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
    QList<int> rows(m_state.size());
    std::iota(rows.begin(), rows.end(), 0);
    recheck(rows);
}

LaneBlockModel::State LaneBlockModel::stateOf(int sourceRow) const
{
    if (!m_plan)
        return Out;
    const QList<BlockListModel::Row> &rows = m_plan->blocks()->rows();
    if (sourceRow < 0 || sourceRow >= rows.size())
        return Out;
    const BlockListModel::Row &row = rows.at(sourceRow);
    const PlanMath::Block &block = row.block;
    if (block.jointId != m_jointId)
        return Out;
    if (isNarrow(row))
        return Narrow;
    double start = block.startTime;
    if (m_carriedIds.contains(block.blockId))
        start += m_carriedOffset;
    // A natural-speed block's length follows the blocks before it: the last validation's.
    const double duration = block.naturalDuration ? row.derived.effectiveDuration : block.duration;
    // Drawn at least the floor wide: the window takes the widest the block may be drawn.
    const double left = start * m_pixelsPerSecond;
    const double right = left + std::max(TimelineViewport::BLOCK_FLOOR, duration * m_pixelsPerSecond);
    return right >= m_from && left <= m_to ? Shown : Out;
}
