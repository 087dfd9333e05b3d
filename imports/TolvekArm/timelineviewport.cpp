#include "timelineviewport.h"

#include "blocklistmodel.h"
#include "movementplan.h"
#include "projectdocument.h"
#include "validator.h"

#include <QPointer>
#include <QQmlEngine>

#include <algorithm>
#include <cmath>

TimelineViewport::TimelineViewport(MovementPlan *plan, QObject *parent)
    : QObject(parent), m_plan(plan)
{
}

TimelineViewport *TimelineViewport::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    ProjectDocument *document = ProjectDocument::of(qmlEngine);
    auto *viewport = new TimelineViewport(document->plan());
    document->setViewStateProvider([viewport = QPointer<TimelineViewport>(viewport)] {
        return viewport ? ProjectDocument::ViewState{viewport->pixelsPerSecond(),
                                                     viewport->snapEnabled()}
                        : ProjectDocument::ViewState{72.0, true};
    });
    connect(document, &ProjectDocument::viewStateLoaded, viewport, &TimelineViewport::restore);
    // A project opened before anything showed the timeline.
    if (const std::optional<ProjectDocument::ViewState> opened = document->openedViewState())
        viewport->restore(opened->first, opened->second);
    return viewport;
}

void TimelineViewport::restore(double pixelsPerSecond, bool snapEnabled)
{
    setPixelsPerSecond(std::clamp(pixelsPerSecond, minPixelsPerSecond(), maxPixelsPerSecond()));
    setSnapEnabled(snapEnabled);
}

double TimelineViewport::minPixelsPerSecond()
{
    return FIT_WIDTH / (Validator::BOARD_CLOCK_LIMIT_MS / 1000.0);
}

void TimelineViewport::setPixelsPerSecond(double value)
{
    if (m_pixelsPerSecond == value)
        return;
    m_pixelsPerSecond = value;
    emit pixelsPerSecondChanged();
}

void TimelineViewport::setSnapEnabled(bool enabled)
{
    if (m_snapEnabled == enabled)
        return;
    m_snapEnabled = enabled;
    emit snapEnabledChanged();
}

double TimelineViewport::snap(double seconds) const
{
    if (!m_snapEnabled)
        return std::max(0.0, seconds);
    // Halves go up, toward +infinity, as JavaScript's Math.round does.
    return std::max(0.0, std::floor(seconds / snapSeconds() + 0.5) * snapSeconds());
}

QList<TimelineViewport::LaneSlot> TimelineViewport::laneSlots(const QString &jointId,
                                                              double pixelsPerSecond) const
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

double TimelineViewport::drawnWidth(double seconds, double laneGapSeconds, double pixelsPerSecond)
{
    double floor = BLOCK_FLOOR;
    if (std::isfinite(laneGapSeconds))
        floor = std::min(floor, laneGapSeconds * pixelsPerSecond);
    const double scaled = seconds * pixelsPerSecond;
    return std::isfinite(scaled) ? std::max(scaled, floor) : floor;
}

double TimelineViewport::blockWidth(int blockId, double pixelsPerSecond) const
{
    if (!m_plan || !(pixelsPerSecond > 0))
        return 0.0;
    const int row = m_plan->indexOf(blockId);
    if (row < 0)
        return 0.0;
    const BlockListModel::Row &found = m_plan->blocks()->rows().at(row);
    return drawnWidth(found.derived.effectiveDuration, found.derived.laneGap, pixelsPerSecond);
}

QVariant TimelineViewport::laneHit(const QString &jointId, double x, double pixelsPerSecond) const
{
    const QList<LaneSlot> placed = laneSlots(jointId, pixelsPerSecond);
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

QVariantList TimelineViewport::blocksInBand(double x1, double x2, const QStringList &jointIds,
                                            double pixelsPerSecond) const
{
    if (!m_plan)
        return {};
    const double from = std::min(x1, x2);
    const double to = std::max(x1, x2);
    QList<int> touched;
    for (const QString &jointId : jointIds) {
        for (const LaneSlot &slot : laneSlots(jointId, pixelsPerSecond)) {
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
