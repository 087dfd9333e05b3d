#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class MovementPlan;

// The timeline's view of the plan: its zoom and snapping (saved with the project) and the drawn
// geometry of its lanes, what the pointer is over and what a band touches.
class TimelineViewport : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // The drawn geometry's constants, px: the shortest drawn block, its resize grip, and the
    // width below which a block is a compact marker without a grip.
    Q_PROPERTY(double blockFloor READ blockFloor CONSTANT)
    Q_PROPERTY(double gripWidth READ gripWidth CONSTANT)
    Q_PROPERTY(double compactWidth READ compactWidth CONSTANT)
    Q_PROPERTY(double pixelsPerSecond READ pixelsPerSecond WRITE setPixelsPerSecond NOTIFY
                   pixelsPerSecondChanged)
    Q_PROPERTY(double minPixelsPerSecond READ minPixelsPerSecond CONSTANT)
    Q_PROPERTY(double maxPixelsPerSecond READ maxPixelsPerSecond CONSTANT)
    Q_PROPERTY(double minimumSpan READ minimumSpan CONSTANT)
    Q_PROPERTY(double snapSeconds READ snapSeconds CONSTANT)
    Q_PROPERTY(bool snapEnabled READ snapEnabled WRITE setSnapEnabled NOTIFY snapEnabledChanged)

public:
    // The zoom and snap are saved with the project and come back when it opens.
    static TimelineViewport *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    [[nodiscard]] double blockFloor() const { return BLOCK_FLOOR; }
    [[nodiscard]] double gripWidth() const { return GRIP; }
    [[nodiscard]] double compactWidth() const { return COMPACT; }
    [[nodiscard]] double pixelsPerSecond() const { return m_pixelsPerSecond; }
    void setPixelsPerSecond(double value);
    // The lowest zoom puts the longest plan a board can run (its millisecond clock, about 49.7
    // days) into FIT_WIDTH px of lanes, so that Fit fits any plan the validator accepts.
    [[nodiscard]] static double minPixelsPerSecond();
    [[nodiscard]] static double maxPixelsPerSecond() { return 260.0; }
    [[nodiscard]] double minimumSpan() const { return 20.0; }
    [[nodiscard]] double snapSeconds() const { return 0.1; }
    [[nodiscard]] bool snapEnabled() const { return m_snapEnabled; }
    void setSnapEnabled(bool enabled);

    // The drawn geometry of the timeline's blocks, at `pixelsPerSecond`. A block is drawn as
    // long as it lasts, but at least BLOCK_FLOOR px wide so that it stays grabbable; the floor
    // shrinks so that it never covers the start of the next block on its lane.
    Q_INVOKABLE [[nodiscard]] double blockWidth(int blockId, double pixelsPerSecond) const;
    // The same width from a block's effective duration and the gap to the next later start on
    // its lane (the `laneGap` of its row), both in seconds.
    Q_INVOKABLE [[nodiscard]] static double drawnWidth(double seconds, double laneGapSeconds,
                                                       double pixelsPerSecond);
    // What the pointer at lane x (px) is over on the lane of `jointId`: {blockId, grip}. The
    // resize grip (the right GRIP px of a block at least COMPACT px wide) goes to the block whose
    // drawn end is nearest; elsewhere the block with the latest start under the pointer wins.
    // blockId -1 over empty lane space. It always answers for the plan as it is, also to
    // whoever hears of an edit before this object does.
    Q_INVOKABLE [[nodiscard]] QVariant laneHit(const QString &jointId, double x,
                                                  double pixelsPerSecond) const;
    // The blocks on the given lanes whose drawn extent touches the span from x1 to x2 (px), in
    // execution order.
    Q_INVOKABLE [[nodiscard]] QVariantList blocksInBand(double x1, double x2,
                                                        const QStringList &jointIds,
                                                        double pixelsPerSecond) const;
    static constexpr double BLOCK_FLOOR = 26.0;
    static constexpr double GRIP = 8.0;
    static constexpr double COMPACT = 16.0;
    static constexpr double FIT_WIDTH = 200.0;

    // max(0, seconds) on the snapping grid (halves up) while snapping is on.
    Q_INVOKABLE [[nodiscard]] double snap(double seconds) const;

signals:
    void pixelsPerSecondChanged();
    void snapEnabledChanged();

private:
    explicit TimelineViewport(MovementPlan *plan, QObject *parent = nullptr);
    // A project's zoom (within its range) and snap.
    void restore(double pixelsPerSecond, bool snapEnabled);
    // Start and drawn width of every block on a lane, at a scale, in row order.
    struct LaneSlot
    {
        int blockId = -1;
        double left = 0.0;
        double width = 0.0;
    };
    // Worked out from the rows on every call: the rows carry each block's effective duration
    // and lane gap, so this is one pass over them, and nothing can be out of date whatever
    // order the plan's listeners run in.
    [[nodiscard]] QList<LaneSlot> laneSlots(const QString &jointId, double pixelsPerSecond) const;

    QPointer<MovementPlan> m_plan;
    double m_pixelsPerSecond = 72.0;
    bool m_snapEnabled = true;
};
