#include "planmath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace PlanMath {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Sample times closer together than this collapse into the first of them.
constexpr double SAMPLE_MERGE_DISTANCE = 0.0001;

// The larger of two values; a NaN operand is ignored, so a broken duration cannot poison the
// timeline's times (both NaN gives NaN).
double largerOf(double a, double b)
{
    if (std::isnan(a))
        return b;
    if (std::isnan(b))
        return a;
    return b > a ? b : a;
}

// Strict weak order on (start is NaN, start, blockId): NaN starts go last, so they never
// break the sort and never delay a block that has a real start.
bool startsBefore(const Block *a, const Block *b)
{
    const bool aNaN = std::isnan(a->startTime);
    const bool bNaN = std::isnan(b->startTime);
    if (aNaN != bNaN)
        return bNaN;
    if (!aNaN && a->startTime != b->startTime)
        return a->startTime < b->startTime;
    return a->blockId < b->blockId;
}

// Sorts one joint's blocks into block order. An exact sort first, then every run of starts
// within EPSILON of the run's first start is re-ordered by blockId: equal starts and rounding
// noise go by creation order, while starts further apart than EPSILON always stay in time
// order, also in a chain a ≈ b ≈ c. The result does not depend on the input order.
void sortIntoBlockOrder(std::vector<const Block *> &blocks)
{
    std::stable_sort(blocks.begin(), blocks.end(), startsBefore);
    auto runStart = blocks.begin();
    while (runStart != blocks.end()) {
        auto runEnd = runStart + 1;
        while (runEnd != blocks.end() && (*runEnd)->startTime - (*runStart)->startTime <= EPSILON)
            ++runEnd;
        if (runEnd - runStart > 1) {
            std::stable_sort(runStart, runEnd, [](const Block *a, const Block *b) {
                return a->blockId < b->blockId;
            });
        }
        runStart = runEnd;
    }
}

// The plan's blocks by joint, each group in block order. Group 0 holds the blocks of joints the
// model lacks (its joint is nullptr); group j + 1 the blocks of the model's j-th distinct joint id
// (a duplicated id shares the first joint's group, as findJoint does).
struct JointGroups
{
    std::vector<const RobotModels::Joint *> joints;
    std::vector<std::vector<const Block *>> members;
};

JointGroups groupByJoint(const QList<Block> &blocks, const RobotModels::RobotModel *model)
{
    JointGroups groups;
    groups.joints.push_back(nullptr);
    groups.members.emplace_back();
    QHash<QString, size_t> groupOf;
    if (model) {
        for (const RobotModels::Joint &joint : model->joints) {
            if (groupOf.contains(joint.id))
                continue;
            groupOf.insert(joint.id, groups.joints.size());
            groups.joints.push_back(&joint);
            groups.members.emplace_back();
        }
    }
    for (const Block &block : blocks)
        groups.members[groupOf.value(block.jointId, 0)].push_back(&block);
    for (std::vector<const Block *> &members : groups.members)
        sortIntoBlockOrder(members);
    return groups;
}

// Start times for the merge: a start that is not a number comes after every other.
bool earlierStart(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return !std::isnan(a) && std::isnan(b);
    return a < b;
}

bool startsWithin(double start, double earliest)
{
    if (std::isnan(earliest))
        return std::isnan(start);
    return start == earliest || start - earliest <= EPSILON;
}

bool isEased(const QString &profile)
{
    return profile == QLatin1String("easeInOut");
}

double shape(double progress, bool eased)
{
    if (progress <= 0.0)
        return 0.0;
    if (progress >= 1.0)
        return 1.0;
    return eased ? progress * progress * (3.0 - 2.0 * progress) : progress;
}

double interpolate(const Segment &segment, double t, bool eased)
{
    const double progress = (t - segment.start) / std::max(segment.duration, EPSILON);
    return segment.from + (segment.to - segment.from) * shape(progress, eased);
}

// Written as a negation so that a NaN start counts as "not begun": such a segment never runs.
bool notBegun(const Segment &segment, double t)
{
    return !(t > segment.start + EPSILON);
}

bool finished(const Segment &segment, double t)
{
    return t >= segment.end - EPSILON;
}

} // namespace

const QList<Segment> *Timeline::segmentsOf(const QString &jointId) const
{
    for (const JointSegments &entry : segments) {
        if (entry.jointId == jointId)
            return &entry.segments;
    }
    return nullptr;
}

double roundTo(double value, int decimals)
{
    // 10^0 … 10^22 are exact in double, so the table equals std::pow at a fraction of the cost;
    // the sampling grid rounds every one of its points.
    static constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const double factor =
        decimals >= 0 && decimals <= 22 ? powersOfTen[decimals] : std::pow(10.0, decimals);
    const double scaled = value * factor;
    // A finite value too large to scale has no digits left to round at this place.
    if (std::isinf(scaled) && std::isfinite(value))
        return value;
    return std::floor(scaled + 0.5) / factor;
}

qint64 roundToInteger(double value)
{
    const double rounded = roundTo(value, 0);
    if (!std::isfinite(rounded) || std::fabs(rounded) > 9.0e15)
        return 0;
    return static_cast<qint64>(rounded);
}

QString formatHex(double value)
{
    const qint64 whole = roundToInteger(value);
    QString digits = QString::number(whole < 0 ? -whole : whole, 16).toUpper();
    if (digits.size() < 2)
        digits.prepend(u'0');
    return (whole < 0 ? QStringLiteral("-0x") : QStringLiteral("0x")) + digits;
}

QString formatFixed(double value, int decimals)
{
    decimals = std::max(decimals, 0);
    double rounded = roundTo(value, decimals);
    if (rounded == 0.0)
        rounded = 0.0; // drops the sign of -0.0
    return QString::number(rounded, 'f', decimals);
}

double targetAngleOf(const Block &block, const RobotModels::Joint *joint)
{
    if (joint && joint->role == RobotModels::JointRole::Gripper) {
        if (const RobotModels::GripperCommand *command =
                RobotModels::gripperCommand(joint, block.commandId))
            return command->angle;
    }
    return block.targetAngle;
}

double applyProfile(double progress, const QString &profile)
{
    return shape(progress, isEased(profile));
}

double profilePeakFactor(const QString &profile)
{
    return isEased(profile) ? 1.5 : 1.0;
}

double naturalDuration(const RobotModels::RobotModel &model, double fromAngle, double toAngle)
{
    // The order of the operations decides ties at the third decimal.
    const double travel = std::abs(toAngle - fromAngle);
    double seconds = (travel / 60.0) * model.naturalSecondsPer60Deg;
    seconds = seconds * profilePeakFactor(model.motionProfile);
    return largerOf(model.minDuration, roundTo(seconds, 3));
}

double effectiveDuration(const Block &block, const RobotModels::RobotModel &model, double fromAngle,
                         double toAngle)
{
    if (block.naturalDuration)
        return naturalDuration(model, fromAngle, toAngle);
    return largerOf(model.minDuration, block.duration);
}

QList<qsizetype> executionOrder(const QList<Block> &blocks, const RobotModels::RobotModel *model)
{
    const JointGroups groups = groupByJoint(blocks, model);
    std::vector<size_t> next(groups.members.size(), 0);
    QList<qsizetype> order;
    order.reserve(blocks.size());
    const Block *const first = blocks.constData();
    for (qsizetype taken = 0; taken < blocks.size(); ++taken) {
        // The earliest of the groups' next blocks, then the first group within EPSILON of it.
        const Block *earliest = nullptr;
        for (size_t g = 0; g < groups.members.size(); ++g) {
            if (next[g] < groups.members[g].size()) {
                const Block *head = groups.members[g][next[g]];
                if (!earliest || earlierStart(head->startTime, earliest->startTime))
                    earliest = head;
            }
        }
        for (size_t g = 0; g < groups.members.size(); ++g) {
            if (next[g] < groups.members[g].size()) {
                const Block *head = groups.members[g][next[g]];
                if (startsWithin(head->startTime, earliest->startTime)) {
                    order.append(head - first);
                    ++next[g];
                    break;
                }
            }
        }
    }
    return order;
}

Timeline build(const QList<Block> &blocks, const RobotModels::RobotModel &model)
{
    Timeline timeline;
    timeline.motionProfile = model.motionProfile;

    const JointGroups groups = groupByJoint(blocks, &model);
    for (const RobotModels::Joint *joint : groups.joints) {
        if (joint)
            timeline.homeAngles.insert(joint->id, joint->homeAngle);
    }

    double runningEnd = 0.0;
    timeline.segments.reserve(qsizetype(groups.joints.size()) - 1);
    for (size_t j = 1; j < groups.joints.size(); ++j) {
        const RobotModels::Joint &joint = *groups.joints[j];
        const std::vector<const Block *> &ordered = groups.members[j];

        JointSegments entry;
        entry.jointId = joint.id;
        entry.segments.reserve(qsizetype(ordered.size()));
        double commanded = joint.homeAngle;
        for (const Block *block : ordered) {
            const double target = targetAngleOf(*block, &joint);
            const double duration = effectiveDuration(*block, model, commanded, target);
            Segment segment;
            segment.blockId = block->blockId;
            segment.jointId = joint.id;
            segment.start = roundTo(block->startTime, 3);
            segment.end = roundTo(block->startTime + duration, 3);
            segment.duration = roundTo(duration, 3);
            segment.from = commanded;
            segment.to = target;
            if (!entry.segments.isEmpty()) {
                const Segment &previous = entry.segments.constLast();
                if (segment.start < previous.end - EPSILON)
                    timeline.overlaps.append({joint.id, {previous.blockId, segment.blockId}});
            }
            entry.segments.append(segment);
            commanded = target;
            runningEnd = largerOf(runningEnd, segment.end);
        }
        timeline.segments.append(std::move(entry));
    }
    timeline.endTime = roundTo(runningEnd, 3);
    return timeline;
}

double angleAt(const Timeline &timeline, const QString &jointId, double t)
{
    double angle = timeline.homeAngles.value(jointId, NaN);
    const QList<Segment> *segments = timeline.segmentsOf(jointId);
    if (!segments)
        return angle;
    for (const Segment &segment : *segments) {
        if (notBegun(segment, t))
            break;
        if (finished(segment, t)) {
            angle = segment.to;
            continue;
        }
        return interpolate(segment, t, isEased(timeline.motionProfile));
    }
    return angle;
}

AngleCursor::AngleCursor(const Timeline &timeline, const QString &jointId)
    : m_segments(timeline.segmentsOf(jointId)), m_eased(isEased(timeline.motionProfile)),
      m_homeAngle(timeline.homeAngles.value(jointId, NaN)), m_baseAngle(m_homeAngle),
      m_lastTime(-std::numeric_limits<double>::infinity())
{
}

double AngleCursor::angleAt(double t)
{
    if (!m_segments)
        return m_homeAngle;
    if (!(t >= m_lastTime)) {
        m_next = 0;
        m_baseAngle = m_homeAngle;
    }
    m_lastTime = t;

    // Both tests only ever turn from false to true as t grows, so a skipped segment would be
    // passed over as "finished" by the walk at every later time as well.
    const qsizetype count = m_segments->size();
    while (m_next < count) {
        const Segment &segment = m_segments->at(m_next);
        if (notBegun(segment, t) || !finished(segment, t))
            break;
        m_baseAngle = segment.to;
        ++m_next;
    }
    // The walk resumes here; this segment has either not begun or is running.
    if (m_next < count) {
        const Segment &segment = m_segments->at(m_next);
        if (!notBegun(segment, t))
            return interpolate(segment, t, m_eased);
    }
    return m_baseAngle;
}

QList<MotionPiece> motionPieces(const Timeline &timeline, const QString &jointId)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const double home = timeline.homeAngles.value(jointId, NaN);
    const QList<Segment> *segments = timeline.segmentsOf(jointId);
    const bool eased = isEased(timeline.motionProfile);

    // The instants at which notBegun, finished or the clamping of the progress can change.
    std::vector<double> breaks;
    if (segments) {
        breaks.reserve(size_t(segments->size()) * 3);
        for (const Segment &segment : *segments) {
            for (double t : {segment.start + EPSILON, segment.end - EPSILON,
                             segment.start + std::max(segment.duration, EPSILON)}) {
                if (std::isfinite(t))
                    breaks.push_back(t);
            }
        }
    }
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());

    // The walk of angleAt at one probe inside each piece, resumed like AngleCursor's: the probes
    // ascend, so a segment found begun and finished stays so for every later piece.
    QList<MotionPiece> pieces;
    pieces.reserve(qsizetype(breaks.size()) + 1);
    const qsizetype count = segments ? segments->size() : 0;
    qsizetype next = 0;
    double held = home;
    double begin = -infinity;
    for (size_t i = 0; i <= breaks.size(); ++i) {
        const double end = i < breaks.size() ? breaks[i] : infinity;
        double probe = 0.0;
        if (std::isinf(begin) && std::isinf(end))
            probe = 0.0;
        else if (std::isinf(begin))
            probe = end - 1.0;
        else if (std::isinf(end))
            probe = begin + 1.0;
        else
            probe = begin + (end - begin) / 2.0; // may equal an end when the piece has no inside

        while (next < count) {
            const Segment &segment = segments->at(next);
            if (notBegun(segment, probe) || !finished(segment, probe))
                break;
            held = segment.to;
            ++next;
        }
        MotionPiece piece;
        piece.begin = begin;
        piece.end = end;
        piece.curve[0] = held;
        if (next < count && !notBegun(segments->at(next), probe)) {
            const Segment &segment = segments->at(next);
            const double length = std::max(segment.duration, EPSILON);
            if ((probe - segment.start) / length >= 1.0) {
                piece.curve[0] = interpolate(segment, probe, eased); // the curve's clamped end
            } else {
                const double travel = segment.to - segment.from;
                piece.moving = !(travel == 0.0); // a NaN travel counts as moving
                piece.origin = segment.start;
                if (eased) {
                    piece.curve = {segment.from, 0.0, 3.0 * travel / (length * length),
                                   -2.0 * travel / (length * length * length)};
                } else {
                    piece.curve = {segment.from, travel / length, 0.0, 0.0};
                }
            }
        }
        pieces.append(piece);
        begin = end;
    }
    return pieces;
}

std::optional<Segment> activeSegment(const Timeline &timeline, const QString &jointId, double t)
{
    const QList<Segment> *segments = timeline.segmentsOf(jointId);
    if (!segments)
        return std::nullopt;
    for (const Segment &segment : *segments) {
        if (segment.start - EPSILON <= t && t <= segment.end + EPSILON)
            return segment;
    }
    return std::nullopt;
}

std::optional<Segment> lastFinishedSegment(const Timeline &timeline, const QString &jointId,
                                           double t)
{
    const QList<Segment> *segments = timeline.segmentsOf(jointId);
    if (!segments)
        return std::nullopt;
    for (auto it = segments->crbegin(); it != segments->crend(); ++it) {
        if (it->end <= t + EPSILON)
            return *it;
    }
    return std::nullopt;
}

QList<double> sampleTimes(const Timeline &timeline, double step, double endPadding)
{
    // The boundaries are few and sorted here; the grid is ascending already, because roundTo
    // never decreases, so the grid is merged into the result as it is generated.
    std::vector<double> boundaries{0.0};
    for (const JointSegments &entry : timeline.segments) {
        for (const Segment &segment : entry.segments) {
            if (std::isfinite(segment.start))
                boundaries.push_back(segment.start);
            if (std::isfinite(segment.end))
                boundaries.push_back(segment.end);
        }
    }
    const double end = timeline.endTime + endPadding;
    const bool finiteEnd = std::isfinite(end);
    const bool withGrid = finiteEnd && step > 0.0 && std::isfinite(step);
    if (finiteEnd)
        boundaries.push_back(roundTo(end, 4));
    std::sort(boundaries.begin(), boundaries.end());

    QList<double> result;
    const double gridSize = withGrid ? std::min(end / step + 2.0, double(MAX_GRID_SAMPLES)) : 0.0;
    result.reserve(qsizetype(boundaries.size()) + qsizetype(std::max(gridSize, 0.0)));
    const auto take = [&result](double value) {
        if (value < -EPSILON)
            return;
        if (result.isEmpty() || std::abs(value - result.constLast()) > SAMPLE_MERGE_DISTANCE)
            result.append(value);
    };

    size_t next = 0;
    if (withGrid) {
        // Repeated addition, not a multiplied counter: the grid is defined by the sums.
        double accumulator = 0.0;
        for (int count = 0; accumulator <= end && count < MAX_GRID_SAMPLES; ++count) {
            const double gridValue = roundTo(accumulator, 4);
            while (next < boundaries.size() && boundaries[next] <= gridValue)
                take(boundaries[next++]);
            take(gridValue);
            accumulator += step;
        }
    }
    while (next < boundaries.size())
        take(boundaries[next++]);
    return result;
}

SampleSchedule::SampleSchedule(const Timeline &timeline, double step, double endPadding)
{
    // The same boundaries as sampleTimes; values below −EPSILON are never taken.
    m_boundaries.push_back(0.0);
    for (const JointSegments &entry : timeline.segments) {
        for (const Segment &segment : entry.segments) {
            for (double t : {segment.start, segment.end}) {
                if (std::isfinite(t) && t >= -EPSILON)
                    m_boundaries.push_back(t);
            }
        }
    }
    const double end = timeline.endTime + endPadding;
    const bool finiteEnd = std::isfinite(end);
    if (finiteEnd && roundTo(end, 4) >= -EPSILON)
        m_boundaries.push_back(roundTo(end, 4));
    std::sort(m_boundaries.begin(), m_boundaries.end());

    const bool withGrid = finiteEnd && step > 0.0 && std::isfinite(step);
    if (withGrid && step <= 2 * SAMPLE_MERGE_DISTANCE) {
        // Steps this fine collapse into long chains that only the whole list can resolve.
        *this = fromList(sampleTimes(timeline, step, endPadding));
        return;
    }
    // Each value's fate depends on the values less than SAMPLE_MERGE_DISTANCE before it: a few
    // at most, as grid points are a step apart and boundaries whole milliseconds.
    m_margin = 0.1 + (withGrid ? 5.0 * step : 0.0);
    if (!withGrid)
        return;

    // The accumulator of sampleTimes: acc += step, while acc ≤ end, at most MAX_GRID_SAMPLES.
    // Within the binade [2^e, 2^(e+1)) every sum is a multiple of the same ulp, so adding step
    // adds step rounded to that ulp, the same each time, unless step lies exactly halfway.
    qint64 index = 0;
    double acc = 0.0;
    while (index < MAX_GRID_SAMPLES && acc <= end) {
        const double increment = (acc + step) - acc;
        qint64 count = 1;
        if (acc > 0.0) {
            const int exponent = std::ilogb(acc);
            const double ulp = std::ldexp(1.0, exponent - 52);
            const double inUlps = step / ulp;
            const bool tie = inUlps - std::floor(inUlps) == 0.5;
            // acc + k·increment + step must stay below the binade's end for every k < count − 1.
            const double room = (std::ldexp(1.0, exponent + 1) - step - acc) / increment;
            if (!tie && room > 2.0)
                count = qint64(std::min(room - 1.0, double(MAX_GRID_SAMPLES)));
        }
        count = std::min(count, MAX_GRID_SAMPLES - index);
        if (acc + double(count - 1) * increment > end) {
            qint64 within = qint64((end - acc) / increment) + 1;
            while (within > 1 && acc + double(within - 1) * increment > end)
                --within;
            while (within < count && acc + double(within) * increment <= end)
                ++within;
            count = within;
        }
        m_runs.push_back({index, acc, increment, count});
        index += count;
        acc = (acc + double(count - 1) * increment) + step;
    }
    m_gridCount = index;
}

SampleSchedule SampleSchedule::fromList(const QList<double> &times)
{
    SampleSchedule schedule;
    schedule.m_boundaries.assign(times.cbegin(), times.cend());
    schedule.m_collapse = false;
    return schedule;
}

double SampleSchedule::gridValue(qint64 index) const
{
    const auto run = std::upper_bound(m_runs.cbegin(), m_runs.cend(), index,
                                      [](qint64 i, const Run &r) { return i < r.firstIndex; }) -
                     1;
    return roundTo(run->start + double(index - run->firstIndex) * run->increment, 4);
}

qint64 SampleSchedule::firstGridIndexAtOrAfter(double t) const
{
    qint64 lo = 0;
    qint64 hi = m_gridCount;
    while (lo < hi) {
        const qint64 mid = lo + (hi - lo) / 2;
        if (gridValue(mid) < t)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

double SampleSchedule::candidateAtOrBefore(double t) const
{
    double candidate = -std::numeric_limits<double>::infinity();
    const auto boundary = std::upper_bound(m_boundaries.cbegin(), m_boundaries.cend(), t);
    if (boundary != m_boundaries.cbegin())
        candidate = *(boundary - 1);
    // The last grid point at or before t: the one before the first point after t.
    const qint64 index =
        firstGridIndexAtOrAfter(std::nextafter(t, std::numeric_limits<double>::infinity())) - 1;
    if (index >= 0)
        candidate = std::max(candidate, gridValue(index));
    return candidate;
}

double SampleSchedule::candidateAtOrAfter(double t) const
{
    double candidate = std::numeric_limits<double>::infinity();
    const auto boundary = std::lower_bound(m_boundaries.cbegin(), m_boundaries.cend(), t);
    if (boundary != m_boundaries.cend())
        candidate = *boundary;
    const qint64 index = firstGridIndexAtOrAfter(t);
    if (index < m_gridCount)
        candidate = std::min(candidate, gridValue(index));
    return candidate;
}

bool SampleSchedule::isEmpty() const
{
    return m_boundaries.empty() && m_gridCount == 0;
}

double SampleSchedule::first() const
{
    return atOrAfter(-std::numeric_limits<double>::infinity());
}

double SampleSchedule::last() const
{
    return atOrBefore(std::numeric_limits<double>::infinity());
}

QList<double> SampleSchedule::between(double from, double to) const
{
    QList<double> result;
    if (!(from <= to))
        return result;
    const double lo = m_collapse ? from - m_margin : from;
    auto boundary = std::lower_bound(m_boundaries.cbegin(), m_boundaries.cend(), lo);
    const auto boundaryEnd = std::upper_bound(boundary, m_boundaries.cend(), to);
    qint64 index = m_gridCount > 0 ? firstGridIndexAtOrAfter(lo) : 0;
    double last = 0.0;
    bool any = false;
    const auto take = [&](double value) {
        if (!m_collapse || !any || std::abs(value - last) > SAMPLE_MERGE_DISTANCE) {
            last = value;
            any = true;
            if (value >= from)
                result.append(value);
        }
    };
    // Merged in ascending order, as sampleTimes merges the boundaries into its grid.
    for (;;) {
        const bool gridLeft = index < m_gridCount && gridValue(index) <= to;
        const bool boundaryLeft = boundary != boundaryEnd;
        if (!gridLeft && !boundaryLeft)
            break;
        if (boundaryLeft && (!gridLeft || *boundary <= gridValue(index)))
            take(*boundary++);
        else
            take(gridValue(index++));
    }
    return result;
}

double SampleSchedule::atOrBefore(double t) const
{
    // The nearest candidate may have collapsed into a taken value just before it.
    for (double candidate = candidateAtOrBefore(t); std::isfinite(candidate);
         candidate = candidateAtOrBefore(
             std::nextafter(candidate - 0.001, -std::numeric_limits<double>::infinity()))) {
        const QList<double> near = between(std::min(candidate - 0.001, t), t);
        if (!near.isEmpty())
            return near.constLast();
    }
    return -std::numeric_limits<double>::infinity();
}

double SampleSchedule::atOrAfter(double t) const
{
    for (double candidate = candidateAtOrAfter(t); std::isfinite(candidate);
         candidate = candidateAtOrAfter(
             std::nextafter(candidate, std::numeric_limits<double>::infinity()))) {
        const QList<double> near = between(t, candidate);
        if (!near.isEmpty())
            return near.constFirst();
    }
    return std::numeric_limits<double>::infinity();
}

QList<int> responsibleBlockIds(const Timeline &timeline, const QList<QString> &jointIds, double t)
{
    QList<int> result;
    for (const QString &jointId : jointIds) {
        std::optional<Segment> segment = activeSegment(timeline, jointId, t);
        if (!segment)
            segment = lastFinishedSegment(timeline, jointId, t);
        if (segment && !result.contains(segment->blockId))
            result.append(segment->blockId);
    }
    return result;
}

} // namespace PlanMath
