#pragma once

#include "robotmodels.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

// The timeline mathematics shared by checking, display and generation.
namespace PlanMath {

// Tolerance of time comparisons.
inline constexpr double EPSILON = 0.000001;

// Guard against runaway plans (a stray block hours away): the sampling grid stops after this
// many points, about 5.5 hours at 20 ms; the movement boundaries are still sampled beyond it.
inline constexpr int MAX_GRID_SAMPLES = 1000000;

// One movement command of the plan, as the plan document's snapshot() hands it out.
struct Block
{
    int blockId = 0;
    QString jointId;
    QString role;
    double targetAngle = 0.0;
    QString commandId;
    double startTime = 0.0;
    double duration = 1.0;
    bool naturalDuration = true;

    friend bool operator==(const Block &, const Block &) = default;
};

// One movement of one joint, built from one block.
struct Segment
{
    int blockId = 0;
    QString jointId;
    double start = 0.0;    // startTime rounded to 3 decimals
    double end = 0.0;      // startTime + effective duration, rounded to 3 decimals
    double duration = 0.0; // effective duration rounded to 3 decimals
    double from = 0.0;     // commanded angle when the movement begins
    double to = 0.0;       // resolved target

    friend bool operator==(const Segment &, const Segment &) = default;
};

// Two blocks of one joint whose segments overlap: the earlier in block order first.
struct Overlap
{
    QString jointId;
    QList<int> blockIds;

    friend bool operator==(const Overlap &, const Overlap &) = default;
};

// One joint's entry of the timeline's per-joint map.
struct JointSegments
{
    QString jointId;
    QList<Segment> segments; // in the joint's block order

    friend bool operator==(const JointSegments &, const JointSegments &) = default;
};

struct Timeline
{
    // One entry per model joint, in the model's joint order (empty lists included).
    QList<JointSegments> segments;
    QList<Overlap> overlaps;
    double endTime = 0.0;
    QHash<QString, double> homeAngles;
    QString motionProfile;

    // The segment list of a joint; nullptr when the timeline has none for it.
    [[nodiscard]] const QList<Segment> *segmentsOf(const QString &jointId) const;

    friend bool operator==(const Timeline &, const Timeline &) = default;
};

// Round half up: floor(value * 10^decimals + 0.5) / 10^decimals. NaN stays NaN.
// The one rounding operation of the logic.
[[nodiscard]] double roundTo(double value, int decimals);

// roundTo(value, 0) as an integer: the whole milliseconds, hundredths of a degree or register
// values the sketch and the texts write. 0 for a value that is not finite or beyond ±9·10^15,
// which no 64-bit integer holds exactly.
[[nodiscard]] qint64 roundToInteger(double value);

// roundTo first, then exactly `decimals` places; a value that rounds to zero is never "-0.0".
// The one number format of the validator's and the sketch generator's texts.
[[nodiscard]] QString formatFixed(double value, int decimals);

// roundToInteger in upper-case hexadecimal with at least two digits: "0x40", "-0x05".
[[nodiscard]] QString formatHex(double value);

// Gripper blocks resolve to their command's angle, everything else to block.targetAngle.
[[nodiscard]] double targetAngleOf(const Block &block, const RobotModels::Joint *joint);

// Motion curve: 0 at or below 0, 1 at or above 1, smoothstep for "easeInOut", else linear.
[[nodiscard]] double applyProfile(double progress, const QString &profile);

// 1.5 for "easeInOut" (smoothstep's peak speed over its mean), else 1.0.
[[nodiscard]] double profilePeakFactor(const QString &profile);

// The time a plain position write takes for this travel at the servo's own speed.
[[nodiscard]] double naturalDuration(const RobotModels::RobotModel &model, double fromAngle,
                                     double toAngle);

[[nodiscard]] double effectiveDuration(const Block &block, const RobotModels::RobotModel &model,
                                       double fromAngle, double toAngle);

// The one order of the plan's blocks, used by the timeline, the block list and the sketch.
// Each joint's blocks are in block order: the earlier start first, starts within EPSILON of the
// first start of their run by blockId (creation), starts that are not a number last (by
// blockId). The joints' sequences are merged by start: the next block is the earliest of the
// joints' next blocks, and next blocks whose starts lie within EPSILON of that earliest one go
// in the model's joint order. Blocks of joints the model lacks count as one joint placed before
// the model's joints. Restricted to one joint, the order is that joint's block order, and it
// never depends on the order of the input list. Returns indexes into `blocks`.
[[nodiscard]] QList<qsizetype> executionOrder(const QList<Block> &blocks,
                                              const RobotModels::RobotModel *model);

// Per-joint segments in block order (see executionOrder). Blocks of joints the model lacks are
// left out.
[[nodiscard]] Timeline build(const QList<Block> &blocks, const RobotModels::RobotModel &model);

// The commanded angle of a joint at time t: its home angle before its first movement, the
// target of every finished movement, the first running movement in block order interpolated.
// For a joint without a segment list, homeAngles' value, or NaN when that is absent too.
// A segment whose start is not a number never begins.
[[nodiscard]] double angleAt(const Timeline &timeline, const QString &jointId, double t);

// angleAt for one joint at non-decreasing times, in amortised constant time per call.
// It keeps the prefix of segments that are finished for this and every later time, so the
// walk of angleAt resumes behind them and gives the same angle. A time earlier than the
// previous one restarts from the first segment. The timeline must outlive the cursor.
class AngleCursor
{
public:
    AngleCursor(const Timeline &timeline, const QString &jointId);

    [[nodiscard]] double angleAt(double t);

private:
    const QList<Segment> *m_segments = nullptr;
    bool m_eased = false;
    double m_homeAngle = 0.0;
    double m_baseAngle = 0.0; // the `to` of the last skipped segment, or the home angle
    qsizetype m_next = 0;     // first segment not yet skipped
    double m_lastTime = 0.0;
};

// A stretch of one joint's commanded motion over which angleAt follows one formula: the joint
// holds an angle, or one segment's curve runs. For t strictly between `begin` and `end` the
// angle is Σ curve[i]·(t − origin)^i, up to rounding; at `begin` and `end` themselves angleAt
// takes the formula of one of the neighbouring pieces.
struct MotionPiece
{
    double begin = 0.0;
    double end = 0.0;
    bool moving = false;           // false: the angle is the same at every t inside
    double origin = 0.0;           // the running segment's start; 0 while holding
    std::array<double, 4> curve{}; // a cubic; only curve[0] while holding
};

// The pieces of a joint's motion in time order, the first beginning at −∞ and each beginning
// where the previous one ends, the last ending at +∞. They break wherever the walk of angleAt
// changes formula: where a segment begins (start + EPSILON), finishes (end − EPSILON) and where
// its progress reaches 1. A joint without a segment list holds its home angle (NaN without one).
[[nodiscard]] QList<MotionPiece> motionPieces(const Timeline &timeline, const QString &jointId);

[[nodiscard]] std::optional<Segment> activeSegment(const Timeline &timeline, const QString &jointId,
                                                   double t);
[[nodiscard]] std::optional<Segment> lastFinishedSegment(const Timeline &timeline,
                                                         const QString &jointId, double t);

// Ascending sample times: 0, every segment start and end, a grid of `step` up to the end time
// plus endPadding, and that last moment; values closer than 1e-4 collapse to the first.
// Times that are not finite are left out; so are the grid and the last moment when the end is
// not finite, and the grid when step is not positive. The grid holds at most MAX_GRID_SAMPLES.
[[nodiscard]] QList<double> sampleTimes(const Timeline &timeline, double step,
                                        double endPadding = 0.0);

// The sample times of sampleTimes(timeline, step, endPadding), found near any instant without
// making the whole list, so that a check can visit the few stretches that matter of a long plan.
// The grid's points come from the same repeated addition, jumped over in runs: while the sum
// stays within one binary order of magnitude every addition adds the same rounded step.
// Or the given ascending times as they are (fromList).
class SampleSchedule
{
public:
    SampleSchedule(const Timeline &timeline, double step, double endPadding = 0.0);
    [[nodiscard]] static SampleSchedule fromList(const QList<double> &times);

    [[nodiscard]] bool isEmpty() const;
    [[nodiscard]] double first() const; // +∞ when empty
    [[nodiscard]] double last() const;  // −∞ when empty
    // The sample times in [from, to], ascending.
    [[nodiscard]] QList<double> between(double from, double to) const;
    // The last sample time at or before t, or −∞; the first at or after t, or +∞.
    [[nodiscard]] double atOrBefore(double t) const;
    [[nodiscard]] double atOrAfter(double t) const;

private:
    SampleSchedule() = default;
    struct Run // accumulator values start + k·increment for 0 ≤ k < count
    {
        qint64 firstIndex = 0;
        double start = 0.0;
        double increment = 0.0;
        qint64 count = 0;
    };
    [[nodiscard]] double gridValue(qint64 index) const;
    [[nodiscard]] qint64 firstGridIndexAtOrAfter(double t) const;
    [[nodiscard]] double candidateAtOrBefore(double t) const;
    [[nodiscard]] double candidateAtOrAfter(double t) const;

    std::vector<double> m_boundaries; // ascending; the whole list for fromList
    std::vector<Run> m_runs;
    qint64 m_gridCount = 0;
    double m_margin = 0.0; // how far back the collapsing of close values can reach
    bool m_collapse = true;
};

// The blocks moving the given joints at t, or the ones that moved them last; one per joint.
[[nodiscard]] QList<int> responsibleBlockIds(const Timeline &timeline,
                                             const QList<QString> &jointIds, double t);

} // namespace PlanMath
