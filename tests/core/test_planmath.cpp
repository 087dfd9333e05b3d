/*
 * Checks the plan arithmetic from single numbers up to whole plans. Rounding, motion profiles and
 * durations come first; build then turns blocks and a robot model into a Timeline, which later
 * tests query for angles, sample times and the blocks behind a motion. Many expected values are
 * exact doubles worked out for the demo arm. AngleCursor, MotionPiece and SampleSchedule are
 * compared with the plain functions angleAt and sampleTimes on random plans, so those two serve as
 * the reference and rely on their own tables.
 */
#include "planmath.h"
#include "robotmodels.h"

#include "planfixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <random>

using namespace PlanMath;
using PlanFixtures::axisBlock;
using PlanFixtures::examplePlan;
using PlanFixtures::gripperBlock;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// The result of segmentsOf is dereferenced unchecked, and it is null for a joint the model lacks,
// so callers must pass a joint of the timeline.
QList<int> blockIdsOf(const Timeline &timeline, const QString &joint)
{
    QList<int> ids;
    for (const Segment &segment : *timeline.segmentsOf(joint))
        ids.append(segment.blockId);
    return ids;
}

// Equal as values, NaN equal to NaN.
bool sameAngle(double a, double b)
{
    // NaN compares unequal even to itself, so a == b alone would fail for a joint without segments
    // or home angle, whose angle is NaN on both sides.
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// Shared by the tests and const; a test that needs another profile or minimum duration changes a
// copy.
const RobotModels::RobotModel demo = RobotModels::tolvekArmDemo();

} // namespace

TEST(RoundTo, RoundsHalfUpInDoublePrecision)
{
    struct Case
    {
        double value;
        int decimals;
        double expected;
    };
    // Ties go towards positive infinity: 2.25 gives 2.3 but -2.25 gives -2.2. 1.005 is no tie,
    // because its nearest double lies just below it and 1.005 * 100 comes out under 100.5, hence
    // 1.0.
    const Case cases[] = {
        {2.25, 1, 2.3},    {-2.25, 1, -2.2}, {1.005, 2, 1.0},    {0.1275, 3, 0.128},
        {2.5, 0, 3.0},     {-2.5, 0, -2.0},  {59.5686, 1, 59.6}, {12.25, 1, 12.3},
        {1e300, 3, 1e300}, {Inf, 2, Inf},    {-Inf, 2, -Inf},
    };
    for (const Case &c : cases)
        EXPECT_EQ(roundTo(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
    // The table cannot hold this case, since EXPECT_EQ on two NaN values fails.
    EXPECT_TRUE(std::isnan(roundTo(NaN, 1)));
}

TEST(FormatFixed, RoundsFirstThenWritesExactlyNDecimals)
{
    struct Case
    {
        double value;
        int decimals;
        const char *expected;
    };
    // A value that rounds to zero is written without a minus sign. -0.05 is a tie and goes up to
    // "0.0", while -0.06 lies past it and gives "-0.1".
    const Case cases[] = {
        {60, 1, "60.0"},    {59.5686, 1, "59.6"}, {12.25, 1, "12.3"}, {2, 2, "2.00"},
        {1.14, 2, "1.14"},  {1.005, 2, "1.00"},   {0.125, 2, "0.13"}, {2.5, 0, "3"},
        {-0.04, 1, "0.0"},  {-0.05, 1, "0.0"},    {-0.0, 1, "0.0"},   {-0.06, 1, "-0.1"},
        {-2.25, 1, "-2.2"}, {0.1275, 3, "0.128"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatFixed(c.value, c.decimals), QLatin1String(c.expected)) << c.value;
}

TEST(ApplyProfile, ClampsAndShapesProgress)
{
    struct Case
    {
        double progress;
        const char *profile;
        double expected;
    };
    // Progress outside 0..1 is clamped. The ease follows 3p² - 2p³: for 0.25 that is 0.1875 -
    // 0.03125 = 0.15625. Profile names are case-sensitive, so "EaseInOut" moves linearly.
    const Case cases[] = {
        {0.25, "easeInOut", 0.15625}, {0.5, "easeInOut", 0.5}, {0.75, "easeInOut", 0.84375},
        {-0.3, "easeInOut", 0.0},     {1.7, "linear", 1.0},    {0.3, "linear", 0.3},
        {0.25, "EaseInOut", 0.25},    {0.25, "", 0.25},
    };
    for (const Case &c : cases)
        EXPECT_EQ(applyProfile(c.progress, QLatin1String(c.profile)), c.expected)
            << c.progress << ' ' << c.profile;
    // The factor is the peak speed relative to the average: the slope 6p(1 - p) of the ease is
    // largest at p = 0.5, where it is 1.5.
    EXPECT_EQ(profilePeakFactor(QStringLiteral("easeInOut")), 1.5);
    EXPECT_EQ(profilePeakFactor(QStringLiteral("linear")), 1.0);
}

TEST(Durations, NaturalSpeedOfTheDemoServo)
{
    struct Case
    {
        double travel;
        double expected;
    };
    // Thirty degrees take 0.085 s at constant speed, as the linear case below shows; the ease
    // needs 1.5 times that, 0.1275, rounded to 0.128. Ten degrees would take 0.0425 and are raised
    // to the minimum of 0.05. The direction of travel does not matter.
    const Case eased[] = {{30, 0.128},  {45, 0.191}, {60, 0.255}, {90, 0.383},
                          {180, 0.765}, {10, 0.05},  {0, 0.05},   {-30, 0.128}};
    for (const Case &c : eased)
        EXPECT_EQ(naturalDuration(demo, 90, 90 + c.travel), c.expected) << c.travel;

    RobotModels::RobotModel linear = demo;
    linear.motionProfile = QStringLiteral("linear");
    EXPECT_EQ(naturalDuration(linear, 0, 30), 0.085);
}

TEST(Durations, EffectiveDurationHonoursModeAndMinimum)
{
    // The last two arguments are the angles the move runs from and to; a valid explicit duration
    // makes them irrelevant. The third call gives no duration, so the 30 degrees from 90 to 60
    // take their natural 0.128.
    EXPECT_EQ(effectiveDuration(axisBlock(1, "axis1", 0, 0, 2.0), demo, 90, 0), 2.0);
    EXPECT_EQ(effectiveDuration(axisBlock(1, "axis1", 0, 0, 0.02), demo, 90, 0), 0.05);
    EXPECT_EQ(effectiveDuration(axisBlock(1, "axis1", 0, 60), demo, 90, 60), 0.128);
    // A broken explicit duration falls back to the minimum instead of spreading NaN.
    EXPECT_EQ(effectiveDuration(axisBlock(1, "axis1", 0, 0, NaN), demo, 90, 0), 0.05);
}

TEST(TargetAngleOf, GripperBlocksResolveThroughTheirCommand)
{
    const RobotModels::Joint *gripper = RobotModels::findJoint(&demo, QStringLiteral("gripper"));
    const RobotModels::Joint *axis = RobotModels::findJoint(&demo, QStringLiteral("axis1"));
    // The block's own 45 differs from both command angles, 90 for release and 0 for grip, so the
    // result shows which source was used.
    Block block = axisBlock(1, "gripper", 0, 45);
    block.commandId = QStringLiteral("release");
    EXPECT_EQ(targetAngleOf(block, gripper), 90.0);
    block.commandId = QStringLiteral("wave");
    EXPECT_EQ(targetAngleOf(block, gripper), 0.0); // the first command
    EXPECT_EQ(targetAngleOf(block, axis), 45.0);
    EXPECT_EQ(targetAngleOf(block, nullptr), 45.0);

    RobotModels::Joint empty = *gripper;
    empty.commands = QList<RobotModels::GripperCommand>{};
    // An empty command list and no list at all are separate states of the optional. Neither has a
    // first command to fall back on, so both must yield the block's own angle.
    EXPECT_EQ(targetAngleOf(block, &empty), 45.0);
    empty.commands.reset();
    EXPECT_EQ(targetAngleOf(block, &empty), 45.0);
}

TEST(Build, EmptyPlanHasAnEmptyListForEveryJoint)
{
    const Timeline timeline = build({}, demo);
    // Stops here on a wrong size, because the loop below indexes four entries. They stand in the
    // model's joint order, which executionOrder also uses to settle equal starts.
    ASSERT_EQ(timeline.segments.size(), 4);
    const char *ids[] = {"axis1", "axis2", "axis3", "gripper"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(timeline.segments[i].jointId, QLatin1String(ids[i]));
        EXPECT_TRUE(timeline.segments[i].segments.isEmpty());
    }
    EXPECT_EQ(timeline.endTime, 0.0);
    EXPECT_TRUE(timeline.overlaps.isEmpty());
    EXPECT_EQ(timeline.homeAngles.value(QStringLiteral("axis3")), 120.0);
    EXPECT_EQ(timeline.motionProfile, QStringLiteral("easeInOut"));
}

TEST(Build, SegmentsChainFromTargetToTarget)
{
    Block grip = axisBlock(4, "gripper", 1.0, 45);
    grip.commandId = QStringLiteral("grip");
    // Block 2 asks for 0.02 s and gets the minimum, so it ends at 0.55. Block 3 would push the end
    // to 105 if its joint counted.
    const Timeline timeline = build({axisBlock(1, "axis1", 0, 120), axisBlock(2, "axis1", 0.5, 60, 0.02),
                                     axisBlock(3, "wrist", 100, 10, 5.0), grip},
                                    demo);
    // The values are block, joint, start, end, duration, from and to. The first segment departs
    // from the home angle 90, the second from 120, the target of the one before.
    const QList<Segment> expectedAxis1 = {
        {1, "axis1", 0.0, 0.128, 0.128, 90.0, 120.0},
        {2, "axis1", 0.5, 0.55, 0.05, 120.0, 60.0},
    };
    EXPECT_EQ(*timeline.segmentsOf(QStringLiteral("axis1")), expectedAxis1);
    // The grip command's 0 replaces the block's 45, so the travel is 90 degrees, which takes 0.383
    // s.
    const QList<Segment> expectedGripper = {{4, "gripper", 1.0, 1.383, 0.383, 90.0, 0.0}};
    EXPECT_EQ(*timeline.segmentsOf(QStringLiteral("gripper")), expectedGripper);
    // The unknown joint's block has no segment and does not stretch the plan.
    EXPECT_EQ(timeline.segmentsOf(QStringLiteral("wrist")), nullptr);
    EXPECT_EQ(timeline.endTime, 1.383);
}

TEST(Build, BlockOrderAndOverlaps)
{
    struct Case
    {
        const char *name;
        QList<Block> blocks;
        QList<int> order;
        QList<Overlap> overlaps;
    };
    const QString a1 = QStringLiteral("axis1");
    // Starts within EPSILON tie, but ties are not transitive. In the chain case 0 and 0.6e-6 tie,
    // as do 0.6e-6 and 1.2e-6, while 0 and 1.2e-6 do not: block 1 leads both by its id, and 3
    // stays ahead of 2 by time. Such a comparison breaks the ordering std::sort requires. In the
    // neighbours case block 1 runs until 10 and covers block 3 too, yet just the pair 1 and 2 is
    // listed, because 2 ends before 3 starts.
    const Case cases[] = {
        {"equal starts go by blockId, later one overlaps",
         {axisBlock(2, a1, 0, 30, 1.0), axisBlock(1, a1, 0, 60, 1.0)},
         {1, 2},
         {{a1, {1, 2}}}},
        {"only neighbours are compared",
         {axisBlock(1, a1, 0, 30, 10.0), axisBlock(2, a1, 1, 60, 1.0), axisBlock(3, a1, 3, 90, 1.0)},
         {1, 2, 3},
         {{a1, {1, 2}}}},
        {"touching blocks do not overlap",
         {axisBlock(1, a1, 0, 30, 1.0), axisBlock(2, a1, 1.0, 60, 1.0)},
         {1, 2},
         {}},
        {"rounding noise within EPSILON goes by blockId",
         {axisBlock(2, a1, 1.0, 30, 1.0), axisBlock(1, a1, 1.0 + 5e-7, 60, 1.0)},
         {1, 2},
         {{a1, {1, 2}}}},
        {"starts further apart than EPSILON go by time",
         {axisBlock(1, a1, 1.0 + 2e-6, 30, 1.0), axisBlock(2, a1, 1.0, 60, 1.0)},
         {2, 1},
         {{a1, {2, 1}}}},
        {"a chain keeps its far ends in time order",
         {axisBlock(2, a1, 1.2e-6, 30, 1.0), axisBlock(1, a1, 0.6e-6, 60, 1.0), axisBlock(3, a1, 0, 90, 1.0)},
         {1, 3, 2},
         {{a1, {1, 3}}, {a1, {3, 2}}}},
        {"start times that are not numbers go last, by blockId",
         {axisBlock(4, a1, NaN, 30, 1.0), axisBlock(1, a1, 5, 60, 1.0), axisBlock(3, a1, NaN, 90, 1.0),
          axisBlock(2, a1, Inf, 10, 1.0)},
         {1, 2, 3, 4},
         {}},
    };
    for (const Case &c : cases) {
        const Timeline timeline = build(c.blocks, demo);
        EXPECT_EQ(blockIdsOf(timeline, a1), c.order) << c.name;
        EXPECT_EQ(timeline.overlaps, c.overlaps) << c.name;

        // The input order never matters.
        QList<Block> reversed = c.blocks;
        std::reverse(reversed.begin(), reversed.end());
        const Timeline fromReversed = build(reversed, demo);
        EXPECT_EQ(blockIdsOf(fromReversed, a1), c.order) << c.name;
        EXPECT_EQ(fromReversed.overlaps, c.overlaps) << c.name;
    }
}

TEST(ExecutionOrder, MergesTheJointsByStartThenJointOrder)
{
    struct Case
    {
        const char *name;
        QList<Block> blocks;
        QList<int> order; // block ids
    };
    // In the second case the pairwise rules form a circle: 1 before 2 by id, 2 before 3 by joint
    // order, 3 before 1 by time. The joint's own block order wins, so 2 gives up its place ahead
    // of 3. In the third, infinity sorts before NaN, and among the NaN starts the unknown joint
    // leads, giving 4, 5, 2.
    const Case cases[] = {
        {"by start, then the model's joint order, then creation",
         {gripperBlock(1, 0, "grip"), axisBlock(2, "axis3", 0, 90), axisBlock(3, "axis1", 0.0000005, 90),
          axisBlock(4, "axis1", 0.01, 90), axisBlock(5, "axis2", 0.005, 90), axisBlock(6, "axis1", 0, 90)},
         {3, 6, 2, 1, 5, 4}},
        {"a joint's chain stays in its block order although another joint runs between",
         {axisBlock(1, "axis1", 0.0000014, 30), axisBlock(2, "axis1", 0.0000005, 60), axisBlock(3, "axis2", 0, 90)},
         {3, 1, 2}},
        {"unknown joints first within a start, starts that are not numbers last",
         {axisBlock(1, "wrist", 1, 30), axisBlock(2, "axis1", NaN, 30), axisBlock(3, "axis1", 1, 30),
          axisBlock(4, "axis2", Inf, 30), axisBlock(5, "wrist", NaN, 30)},
         {1, 3, 4, 5, 2}},
    };
    for (const Case &c : cases) {
        QList<Block> blocks = c.blocks;
        for (int pass = 0; pass < 2; ++pass) {
            QList<int> ids;
            // executionOrder returns positions in the list it was given, so they must be looked up
            // in that list before it is reversed for the second pass.
            for (qsizetype index : executionOrder(blocks, &demo))
                ids.append(blocks.at(index).blockId);
            EXPECT_EQ(ids, c.order) << c.name << (pass ? " (input reversed)" : "");
            std::reverse(blocks.begin(), blocks.end());
        }
    }
    EXPECT_TRUE(executionOrder({}, &demo).isEmpty());
    // Without a model every block is of an unknown joint: plain block order.
    QList<int> ids;
    // With the demo model block 2 would go first, because axis1 precedes axis2; without one the
    // ids decide.
    const QList<Block> loose = {axisBlock(2, "axis1", 1, 30), axisBlock(1, "axis2", 1, 30)};
    for (qsizetype index : executionOrder(loose, nullptr))
        ids.append(loose.at(index).blockId);
    EXPECT_EQ(ids, QList<int>({1, 2}));
}

// Restricted to one joint the execution order is the timeline's block order of that joint.
TEST(ExecutionOrder, AgreesWithTheTimelineOnRandomPlans)
{
    std::mt19937 random(77);
    // The five starts from 1 to 1 + 1.6e-6 lie 0.4e-6 apart: near ones tie and far ones do not,
    // which produces chains like those in the tables above.
    const double starts[] = {0, 1, 1 + 0.4e-6, 1 + 0.8e-6, 1 + 1.2e-6, 1 + 1.6e-6, 2, NaN, 3};
    const QStringList joints = {"axis1", "axis2", "axis3", "gripper", "wrist"};
    for (int round = 0; round < 500; ++round) {
        QList<Block> blocks;
        const int count = int(random() % 16);
        for (int id = 1; id <= count; ++id)
            blocks.append(axisBlock(id, joints.at(int(random() % 5)), starts[random() % 9], 90));
        std::shuffle(blocks.begin(), blocks.end(), random);
        const QList<qsizetype> order = executionOrder(blocks, &demo);
        QList<qsizetype> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        // Sorted, the result must equal 0, 1, 2 and so on, which rules out lost, doubled and
        // out-of-range indexes. The assertion stops the test before a bad index reaches blocks.at
        // below.
        QList<qsizetype> all(blocks.size());
        std::iota(all.begin(), all.end(), 0);
        ASSERT_EQ(sorted, all) << "every block exactly once, round " << round;
        const Timeline timeline = build(blocks, demo);
        // This walks the timeline's joints, so blocks on "wrist" are covered by the permutation
        // check alone.
        for (const JointSegments &entry : timeline.segments) {
            QList<int> listed;
            for (qsizetype index : order) {
                if (blocks.at(index).jointId == entry.jointId)
                    listed.append(blocks.at(index).blockId);
            }
            ASSERT_EQ(listed, blockIdsOf(timeline, entry.jointId)) << "round " << round;
        }
    }
}

TEST(Build, BrokenBlocksLeaveTheOthersAlone)
{
    const Timeline timeline =
        build({axisBlock(1, "axis1", 0, NaN), axisBlock(2, "axis1", 1, 60, 1.0), axisBlock(3, "axis2", 2, 80, NaN),
               axisBlock(4, "axis3", NaN, 150, 1.0), axisBlock(5, "gripper", 3, 0, 2.0)},
              demo);
    // Block 1 aims for NaN, yet block 2 keeps its own start and length and ends at 1 + 1.0 = 2.0.
    const QList<Segment> &axis1 = *timeline.segmentsOf(QStringLiteral("axis1"));
    EXPECT_EQ(axis1[0].duration, 0.05); // a travel that is not a number takes the minimum
    EXPECT_EQ(axis1[1].end, 2.0);
    EXPECT_EQ(timeline.segmentsOf(QStringLiteral("axis2"))->at(0).end, 2.05);
    // A start that is not a number never counts for the end time.
    EXPECT_EQ(timeline.endTime, 5.0);

    // Unlike NaN, an infinite start does count and makes the end infinite. Minus infinity leaves
    // the end at 0, the value an empty plan has.
    EXPECT_EQ(build({axisBlock(1, "axis1", Inf, 60, 1.0)}, demo).endTime, Inf);
    EXPECT_EQ(build({axisBlock(1, "axis1", -Inf, 60, 1.0)}, demo).endTime, 0.0);
}

TEST(AngleAt, FollowsTheMotionCurveAndHoldsBetweenMoves)
{
    const Timeline timeline = build({axisBlock(1, "axis2", 0, 100, 10.0), axisBlock(2, "axis2", 20, 80, 2.0),
                                     axisBlock(3, "axis1", NaN, 10, 1.0)},
                                    demo);
    struct Case
    {
        double t;
        double expected;
    };
    // At 2.5 a quarter of the first move's time has passed: 60 + 0.15625 * 40 = 66.25. Before the
    // first start the home angle holds, and from 10 to 20 the target already reached.
    const Case cases[] = {{-1, 60},  {0, 60},   {2.5, 66.25}, {5, 80},  {10, 100},
                          {12, 100}, {20, 100}, {21, 90},     {22, 80}, {99, 80}};
    for (const Case &c : cases)
        EXPECT_EQ(angleAt(timeline, QStringLiteral("axis2"), c.t), c.expected) << c.t;
    // A block that never starts never moves its joint.
    EXPECT_EQ(angleAt(timeline, QStringLiteral("axis1"), 50), 90.0);

    // With neither segments nor a home angle the answer is NaN; a home angle alone is enough, even
    // when the timeline has no segment list for the joint.
    EXPECT_TRUE(std::isnan(angleAt(timeline, QStringLiteral("wrist"), 1)));
    Timeline homesOnly;
    homesOnly.homeAngles.insert(QStringLiteral("wrist"), 33.0);
    EXPECT_EQ(angleAt(homesOnly, QStringLiteral("wrist"), 1), 33.0);
    AngleCursor cursor(homesOnly, QStringLiteral("wrist"));
    EXPECT_EQ(cursor.angleAt(1), 33.0);
}

TEST(AngleAt, CursorAgreesWithTheWalkOnRandomPlans)
{
    std::mt19937 random(20240611);
    // The standard does not fix the algorithm of the distributions, so a plan number from a
    // failure message identifies the same plan only on the same standard library.
    const auto uniform = [&random](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    const auto chance = [&random](double p) { return std::bernoulli_distribution(p)(random); };
    const QString joints[] = {QStringLiteral("axis1"), QStringLiteral("axis2"),
                              QStringLiteral("axis3"), QStringLiteral("gripper")};

    for (int plan = 0; plan < 300; ++plan) {
        RobotModels::RobotModel model = demo;
        if (chance(0.3))
            model.motionProfile = QStringLiteral("linear");
        // Together with an explicit duration of 0.0 this gives a move that starts and ends at the
        // same time, where progress cannot be computed as elapsed time over duration.
        if (chance(0.2))
            model.minDuration = 0.0; // segments without length

        QList<Block> blocks;
        const int count = std::uniform_int_distribution<int>(0, 40)(random);
        for (int id = 1; id <= count; ++id) {
            // Coarse start times make equal starts, touching blocks and overlaps common.
            double start = chance(0.5) ? std::round(uniform(0, 20)) * 0.5 : uniform(0, 10);
            // The nudge reaches 2e-6 either way, so it falls on both sides of the tie limit. If
            // the previous start was NaN, the sum is NaN again.
            if (chance(0.05))
                start = NaN;
            else if (chance(0.05) && !blocks.isEmpty())
                start = blocks.last().startTime + uniform(-2e-6, 2e-6);
            std::optional<double> duration;
            if (chance(0.6))
                duration = chance(0.2) ? 0.0 : uniform(0.01, 6);
            Block block = axisBlock(id, joints[random() % 4], start, uniform(0, 180), duration);
            block.commandId = chance(0.5) ? QStringLiteral("grip") : QStringLiteral("release");
            blocks.append(block);
        }
        const Timeline timeline = build(blocks, model);

        // The validator's times, plus every boundary and its EPSILON neighbours.
        QList<double> times = sampleTimes(timeline, 0.02, 0.25);
        for (const JointSegments &entry : timeline.segments) {
            for (const Segment &segment : entry.segments) {
                for (double edge : {segment.start, segment.end}) {
                    for (double offset : {-2 * EPSILON, -EPSILON, 0.0, EPSILON, 2 * EPSILON})
                        times.append(edge + offset);
                }
            }
        }
        // NaN starts put NaN among the boundaries, and it has to go before sorting: NaN breaks the
        // ordering std::sort relies on, which makes the sort undefined.
        times.erase(
            std::remove_if(times.begin(), times.end(), [](double t) { return !std::isfinite(t); }),
            times.end());
        std::sort(times.begin(), times.end());

        for (const QString &joint : joints) {
            // The cursor keeps its position between calls, so the ascending times exercise its
            // forward walk. Being a walk along one joint, it is created anew for the next.
            AngleCursor cursor(timeline, joint);
            for (double t : times) {
                const double expected = angleAt(timeline, joint, t);
                const double actual = cursor.angleAt(t);
                ASSERT_TRUE(sameAngle(actual, expected))
                    << "plan " << plan << ' ' << joint.toStdString() << " t=" << t << ": " << actual
                    << " vs " << expected;
            }
            // Going back in time restarts the cursor.
            for (double t : {5.0, 0.5, 7.25}) {
                ASSERT_TRUE(sameAngle(cursor.angleAt(t), angleAt(timeline, joint, t)))
                    << "plan " << plan << " back to " << t;
            }
        }
    }
}

TEST(SampleTimes, EmptyTimeline)
{
    const Timeline timeline = build({}, demo);
    const QList<double> padded = sampleTimes(timeline, 0.02, 0.25);
    // The grid stops at 0.24, since 0.26 lies beyond the padded end. The end itself, 0.25, is
    // added although it is off the grid.
    const QList<double> expected = {0,    0.02, 0.04, 0.06, 0.08, 0.1,  0.12,
                                    0.14, 0.16, 0.18, 0.2,  0.22, 0.24, 0.25};
    EXPECT_EQ(padded, expected);
    EXPECT_EQ(sampleTimes(timeline, 0.02), QList<double>{0});
}

TEST(SampleTimes, MergesBoundariesIntoTheGrid)
{
    const Timeline timeline = build({axisBlock(1, "axis1", 0.013, 120, 0.1)}, demo);
    // The move's start 0.013 and end 0.113 are sorted in among the steps of 0.02; 0.12 lies past
    // the end and is left out.
    const QList<double> expected = {0, 0.013, 0.02, 0.04, 0.06, 0.08, 0.1, 0.113};
    EXPECT_EQ(sampleTimes(timeline, 0.02), expected);

    // Within 1e-4 of each other only the first value of a cluster stays.
    Timeline close;
    // Made by hand, because build would raise a length of 0.00008 to the minimum. The grid point
    // 0.1 and the end 0.10004 both lie within 1e-4 of the start 0.09996, so the start stays and
    // they go.
    const Segment segment{1, QStringLiteral("x"), 0.09996, 0.10004, 0.00008, 0.0, 0.0};
    close.segments.append(JointSegments{QStringLiteral("x"), {segment}});
    close.endTime = 0.10004;
    EXPECT_EQ(sampleTimes(close, 0.02), (QList<double>{0, 0.02, 0.04, 0.06, 0.08, 0.09996}));
}

TEST(SampleTimes, NeverRunsAway)
{
    Timeline timeline = build({axisBlock(1, "axis1", 1, 120, 1.0), axisBlock(2, "axis2", Inf, 80, 1.0),
                               axisBlock(3, "axis3", NaN, 150, 1.0)},
                              demo);
    ASSERT_EQ(timeline.endTime, Inf);
    // Without a finite end only the finite boundaries are left.
    EXPECT_EQ(sampleTimes(timeline, 0.02, 0.25), (QList<double>{0, 1, 2}));

    timeline = build({axisBlock(1, "axis1", 1, 120, 1.0)}, demo);
    // A step of 0 never advances and a NaN step gives no usable position, so there is no grid: 0,
    // the boundaries 1 and 2 and the padded end 2.25 remain.
    EXPECT_EQ(sampleTimes(timeline, 0.0, 0.25), (QList<double>{0, 1, 2, 2.25}));
    EXPECT_EQ(sampleTimes(timeline, NaN, 0.25), (QList<double>{0, 1, 2, 2.25}));

    timeline = build({axisBlock(1, "axis1", 1e12, 120, 1.0)}, demo);
    const QList<double> capped = sampleTimes(timeline, 0.02, 0.25);
    // Steps of 0.02 up to 1e12 would need about 5e13 points. The grid is cut at MAX_GRID_SAMPLES,
    // and the move's start, its end and the padded end come on top.
    EXPECT_EQ(capped.size(), MAX_GRID_SAMPLES + 3);
    EXPECT_EQ(capped.constLast(), roundTo(1e12 + 1.25, 4));
}

TEST(ResponsibleBlockIds, NamesTheMovingOrLastMovedBlockPerJoint)
{
    const Timeline timeline = build({axisBlock(1, "axis1", 0, 30, 10.0), axisBlock(2, "axis1", 1, 60, 1.0),
                                     axisBlock(3, "axis1", 3, 90, 1.0), axisBlock(4, "axis2", 2, 100, 1.0)},
                                    demo);
    const QList<QString> both = {QStringLiteral("axis1"), QStringLiteral("axis2")};
    const QList<QString> pair = {QStringLiteral("axis2"), QStringLiteral("axis3")};
    // Block 1 runs from 0 to 10, across 2 and 3. While blocks move, the first of them in block
    // order is named: 1 at time 1.5, though 2 is moving too. At 11 nothing moves and the last
    // finished one in block order is named: 3, though 1 ended later. A joint that has not moved
    // yet adds nothing.
    EXPECT_EQ(responsibleBlockIds(timeline, {QStringLiteral("axis1")}, 2.5), QList<int>{1});
    EXPECT_EQ(responsibleBlockIds(timeline, both, 1.5), (QList<int>{1}));
    EXPECT_EQ(responsibleBlockIds(timeline, both, 2.5), (QList<int>{1, 4}));
    EXPECT_EQ(responsibleBlockIds(timeline, both, 11), (QList<int>{3, 4}));
    EXPECT_EQ(responsibleBlockIds(timeline, pair, 1.0), QList<int>{});
    EXPECT_EQ(responsibleBlockIds(timeline, {QStringLiteral("wrist")}, 5), QList<int>{});
    // Block 3 ends exactly at 4.0 and already counts as finished there.
    EXPECT_EQ(lastFinishedSegment(timeline, QStringLiteral("axis1"), 4.0)->blockId, 3);
    EXPECT_FALSE(activeSegment(timeline, QStringLiteral("axis2"), 1.9));
}

TEST(MotionPieces, FollowAngleAtOnRandomPlans)
{
    std::mt19937 random(77);
    const auto uniform = [&random](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    const auto chance = [&random](double p) { return std::bernoulli_distribution(p)(random); };
    // Blocks are dealt to the first two joints alone, so "wrist" has neither segments nor a home
    // angle. It must still get a piece, one that holds NaN.
    const QString joints[] = {QStringLiteral("axis2"), QStringLiteral("axis3"),
                              QStringLiteral("wrist")};

    for (int plan = 0; plan < 200; ++plan) {
        RobotModels::RobotModel model = demo;
        if (chance(0.3))
            model.motionProfile = QStringLiteral("linear");
        if (chance(0.2))
            model.minDuration = 0.0;
        QList<Block> blocks;
        const int count = std::uniform_int_distribution<int>(0, 12)(random);
        for (int id = 1; id <= count; ++id) {
            double start = chance(0.5) ? std::round(uniform(0, 12)) * 0.5 : uniform(0, 6);
            if (chance(0.05))
                start = NaN;
            std::optional<double> duration;
            if (chance(0.6))
                duration = chance(0.1) ? 0.0 : uniform(0.01, 3);
            blocks.append(axisBlock(id, joints[random() % 2], start, uniform(0, 180), duration));
        }
        const Timeline timeline = build(blocks, model);

        for (const QString &joint : joints) {
            const QList<MotionPiece> pieces = motionPieces(timeline, joint);
            // constFirst and constLast need a non-empty list. The checks after them require pieces
            // that cover the whole time axis without a gap, which the single index in the walk
            // below depends on.
            ASSERT_FALSE(pieces.isEmpty());
            EXPECT_EQ(pieces.constFirst().begin, -Inf);
            EXPECT_EQ(pieces.constLast().end, Inf);
            for (qsizetype i = 1; i < pieces.size(); ++i)
                ASSERT_EQ(pieces[i].begin, pieces[i - 1].end) << "plan " << plan;

            // Every millisecond and just inside both ends of every piece.
            std::vector<double> times;
            for (double t = -0.5; t < 16.0; t += 0.001)
                times.push_back(t);
            for (const MotionPiece &piece : pieces) {
                // The nearest doubles inside a piece test its formula right at the edges. Infinite
                // edges are skipped, because nextafter would return the largest finite magnitude
                // there.
                if (std::isfinite(piece.begin))
                    times.push_back(std::nextafter(piece.begin, Inf));
                if (std::isfinite(piece.end))
                    times.push_back(std::nextafter(piece.end, -Inf));
            }
            std::sort(times.begin(), times.end());
            // The times are sorted, so p moves forward only, and it cannot run off the list
            // because the last piece ends at infinity.
            qsizetype p = 0;
            for (double t : times) {
                while (!(t < pieces[p].end))
                    ++p;
                if (!(t > pieces[p].begin))
                    continue; // a breakpoint itself takes a neighbour's formula
                const MotionPiece &piece = pieces[p];
                const double expected = angleAt(timeline, joint, t);
                if (!piece.moving) {
                    ASSERT_TRUE(sameAngle(piece.curve[0], expected))
                        << "plan " << plan << ' ' << joint.toStdString() << " t=" << t;
                    continue;
                }
                // curve[k] is the factor of u to the power k, with u counted from the piece's
                // origin. Counted from its start, an ease from 60 to 100 in 10 s is 60 + 1.2u² -
                // 0.08u³, which is 66.25 at 2.5, as in the AngleAt table.
                const double u = t - piece.origin;
                const double value =
                    ((piece.curve[3] * u + piece.curve[2]) * u + piece.curve[1]) * u +
                    piece.curve[0];
                // The cubic and the profile formula round differently, hence the tolerance; a
                // piece that holds still is compared exactly.
                ASSERT_NEAR(value, expected, 1e-9)
                    << "plan " << plan << ' ' << joint.toStdString() << " t=" << t;
            }
        }
    }
}

TEST(SampleSchedule, FindsTheSampleTimesWithoutListingThem)
{
    std::mt19937 random(31);
    const auto uniform = [&random](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    // These plans reach the special cases of sampleTimes: no blocks, a capped grid, an infinite
    // end and a start before 0.
    std::vector<std::pair<const char *, Timeline>> timelines = {
        {"empty", build({}, demo)},
        {"past the grid's last point", build({axisBlock(1, "axis1", 24999.987, 120, 1.0)}, demo)},
        {"far away", build({axisBlock(1, "axis1", 1e12, 120, 1.0)}, demo)},
        {"no end",
         build({axisBlock(1, "axis1", 1, 120, 1.0), axisBlock(2, "axis2", Inf, 80, 1.0)}, demo)},
        {"negative start", build({axisBlock(1, "axis1", -3, 120, 1.0)}, demo)},
    };
    // Boundaries a few tenths of a millisecond from grid points, which collapse into them.
    for (int plan = 0; plan < 40; ++plan) {
        QList<Block> blocks;
        for (int id = 1; id <= 12; ++id) {
            // A multiple of 0.02 shifted by at most 0.0002, which falls on both sides of the 1e-4
            // within which samples merge.
            const double start = std::round(uniform(0, 300) / 0.02) * 0.02 +
                                 std::uniform_int_distribution<int>(-2, 2)(random) * 0.0001;
            blocks.append(axisBlock(id, "axis1", roundTo(start, 4), uniform(0, 180),
                                    roundTo(uniform(0.05, 5), 3)));
        }
        timelines.emplace_back("random", build(blocks, demo));
    }

    for (const auto &[name, timeline] : timelines) {
        for (double padding : {0.0, 0.25}) {
            const QList<double> expected = sampleTimes(timeline, 0.02, padding);
            const SampleSchedule schedule(timeline, 0.02, padding);
            ASSERT_EQ(schedule.between(-Inf, Inf), expected) << name;
            EXPECT_EQ(schedule.first(), expected.constFirst()) << name;
            EXPECT_EQ(schedule.last(), expected.constLast()) << name;
            // A schedule made from the explicit list must give the same answers as the one that
            // works them out from the timeline.
            const SampleSchedule listed = SampleSchedule::fromList(expected);
            EXPECT_EQ(listed.last(), expected.constLast()) << name;

            // Near samples, on them and between them.
            std::vector<double> probes = {-1.0, 0.0, expected.constLast() + 1.0};
            for (int i = 0; i < 300; ++i) {
                // Probes start from the samples themselves, so they land where the answers change;
                // a shift of up to 0.03 reaches past one grid step of 0.02.
                const double sample = expected[random() % expected.size()];
                probes.push_back(sample);
                probes.push_back(sample + uniform(-0.03, 0.03));
            }
            for (double t : probes) {
                // Binary search gives the reference: the first sample not below t and the last one
                // not above it. On a sample both are that sample; infinity or minus infinity means
                // there is none on that side.
                const auto after = std::lower_bound(expected.cbegin(), expected.cend(), t);
                const auto upTo = std::upper_bound(expected.cbegin(), expected.cend(), t);
                const double atOrAfter = after == expected.cend() ? Inf : *after;
                const double atOrBefore = upTo == expected.cbegin() ? -Inf : *(upTo - 1);
                ASSERT_EQ(schedule.atOrAfter(t), atOrAfter) << name << " t=" << t;
                ASSERT_EQ(schedule.atOrBefore(t), atOrBefore) << name << " t=" << t;
                ASSERT_EQ(listed.atOrAfter(t), atOrAfter) << name << " t=" << t;
                ASSERT_EQ(listed.atOrBefore(t), atOrBefore) << name << " t=" << t;
                const double until = t + uniform(0, 0.1);
                // Samples equal to t or until are included. Searching onward from after is valid
                // because until is not below t, and a span between two samples gives an empty
                // list.
                const QList<double> inside(after, std::upper_bound(after, expected.cend(), until));
                ASSERT_EQ(schedule.between(t, until), inside) << name << " t=" << t;
            }
        }
    }
}
