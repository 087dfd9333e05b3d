#include "validator.h"

#include "planfixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>

using PlanMath::Block;
using PlanFixtures::axisBlock;
using PlanFixtures::examplePlan;
using PlanFixtures::gripperBlock;
using RobotModels::RobotModel;
using Validator::concernsModel;
using Validator::Issue;
using Validator::validate;
using Validator::ValidationResult;
using Validator::BOARD_CLOCK_LIMIT_MS;
using Validator::BOARD_FLASH_BYTES;

namespace {

// NaN makes every ordered comparison false, so a plain range check written as "below or above"
// lets it through. Infinity does compare, and reaches other branches. The tests use both to see
// that each ends in a finding instead of a hang or a crash.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// These are the ids of the demo model's two rules. A finding's code is the id with "constraint-"
// in front, so a changed id alters the expected codes too.
const QString SPREAD = QStringLiteral("axis2-axis3-difference");
const QString ORDER = QStringLiteral("axis2-not-above-axis3");
// Expected when a rule is broken without any block to blame. Findings caused by movements carry a
// hint with concrete angles instead.
const QString STARTING_POSE_HINT = QStringLiteral(
    "The starting pose already breaks this rule. Adjust the start angles in Robot Model → Servo "
    "channels, or add an opening movement.");

// Gives a reference into the model, so that an assignment edits the model itself. The id has to
// exist there, because the result of the lookup is dereferenced without a test.
RobotModels::Joint &jointOf(RobotModel &model, const char *id)
{
    return *RobotModels::findJoint(&model, QLatin1String(id));
}

// The loop variable and the result are references, so changes reach the model's own rule. A
// missing id throws, since there is nothing to refer to; GoogleTest then reports a failed test
// instead of letting it continue on a wrong rule.
RobotModels::Constraint &ruleOf(RobotModel &model, const QString &id)
{
    for (RobotModels::Constraint &rule : model.constraints) {
        if (rule.id == id)
            return rule;
    }
    throw std::logic_error("no such rule");
}

// Keeps order and repeats, so comparing the result with a list also checks which finding comes
// first and that none is reported twice.
QStringList codesOf(const ValidationResult &result)
{
    QStringList codes;
    for (const Issue &issue : result.issues)
        codes.append(issue.code);
    return codes;
}

// Builds the expected issue for exactly one block. The time of -1 means that the finding belongs
// to no moment of the plan, whereas rule findings carry the time of their worst instant.
Issue blockIssue(const char *severity, const char *code, const QString &title,
                 const QString &message, const QString &hint, int blockId)
{
    return Issue{QLatin1String(severity), QLatin1String(code), title, message, hint, {blockId}, -1};
}

} // namespace

// Readable failures for QString and Issue.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace Validator {
// Has to be in Issue's own namespace for GoogleTest to find it. It prints every field, because the
// tests compare whole issues and a difference may be a single character of a message.
inline void PrintTo(const Issue &issue, std::ostream *out)
{
    *out << "\n{" << issue.severity.toStdString() << ", " << issue.code.toStdString() << ",\n \""
         << issue.title.toStdString() << "\",\n \"" << issue.message.toStdString() << "\",\n \""
         << issue.hint.toStdString() << "\",\n [";
    for (int id : issue.blockIds)
        *out << id << ' ';
    *out << "], " << issue.time << "}";
}
} // namespace Validator

class ValidatorTest : public ::testing::Test
{
protected:
    // GoogleTest constructs a new fixture object for each test, so edits to this model cannot leak
    // into the next one.
    RobotModel model = RobotModels::tolvekArmDemo();
};

TEST_F(ValidatorTest, WithoutModelOnlyTheNoModelError)
{
    // The example plan is used on purpose: even with blocks present, a missing model gives this
    // one error, no timeline and an end time of 0, since nothing about the blocks can be judged
    // without joints.
    const ValidationResult result = validate(examplePlan(), nullptr);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorCount, 1);
    EXPECT_EQ(result.warningCount, 0);
    const QList<Issue> expected = {{"error",
                                    "no-model",
                                    "No robot selected",
                                    "Pick a robot model in the sidebar.",
                                    "",
                                    {},
                                    -1}};
    EXPECT_EQ(result.issues, expected);
    EXPECT_FALSE(result.timeline.has_value());
    EXPECT_EQ(result.endTime, 0.0);
    EXPECT_TRUE(result.errorBlockIds.isEmpty());
    EXPECT_TRUE(result.warningBlockIds.isEmpty());
}

TEST_F(ValidatorTest, EmptyAndExamplePlansAreValid)
{
    const ValidationResult empty = validate({}, &model);
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.issues.isEmpty());
    EXPECT_EQ(empty.endTime, 0.0);
    // An empty plan still has a timeline, holding the starting pose. This sets it apart from the
    // case without a model, where the optional is empty.
    ASSERT_TRUE(empty.timeline.has_value());

    const ValidationResult example = validate(examplePlan(), &model);
    EXPECT_TRUE(example.ok);
    EXPECT_TRUE(example.issues.isEmpty()) << codesOf(example).join(u' ').toStdString();
    EXPECT_EQ(example.endTime, 11.5);
    EXPECT_EQ(example.timeline, PlanMath::build(examplePlan(), model));
}

TEST_F(ValidatorTest, StartingPoseThatBreaksTheSpread)
{
    jointOf(model, "axis2").homeAngle = 100;
    const ValidationResult result = validate({}, &model);
    const QList<Issue> expected = {
        {"error",
         "constraint-axis2-axis3-difference",
         "Axis-2 / Axis-3 spread violated from 0.00 s to the end (the final pose holds it)",
         "Axis-2 = 100.0° and Axis-3 = 120.0° give a difference of 20.0°, which is below the "
         "allowed 40.0°–140.0° band.",
         STARTING_POSE_HINT,
         {},
         0.0}};
    EXPECT_EQ(result.issues, expected);
    EXPECT_EQ(result.errorCount, 1);
    EXPECT_FALSE(result.ok);
}

TEST_F(ValidatorTest, SpreadBrokenByOneMovement)
{
    const ValidationResult result = validate({axisBlock(1, "axis2", 0, 100.0, 2.0)}, &model);
    const QList<Issue> expected = {
        {"error",
         "constraint-axis2-axis3-difference",
         "Axis-2 / Axis-3 spread violated from 1.02 s to the end (the final pose holds it)",
         "Axis-2 = 100.0° and Axis-3 = 120.0° give a difference of 20.0°, which is below the "
         "allowed 40.0°–140.0° band.",
         "At 2.00 s, with Axis-2 at 100.0°, Axis-3 must be within 0.0°–60.0° or 140.0°–180.0°.",
         {1},
         2.0}};
    EXPECT_EQ(result.issues, expected);
}

TEST_F(ValidatorTest, BothRulesBrokenByOneMovement)
{
    const QList<Block> plan = {axisBlock(1, "axis3", 0, 20.0, 2.0)};
    const Issue spread = {
        "error",
        "constraint-axis2-axis3-difference",
        "Axis-2 / Axis-3 spread violated from 0.58 s to 1.98 s",
        "Axis-2 = 60.0° and Axis-3 = 59.6° give a difference of 0.4°, which is below the allowed "
        "40.0°–140.0° band.",
        "At 1.14 s, with Axis-2 at 60.0°, Axis-3 must be within 0.0°–20.0° or 100.0°–180.0°.",
        {1},
        1.14};
    const Issue order = {
        "error",
        "constraint-axis2-not-above-axis3",
        "Axis-2 below Axis-3 violated from 1.14 s to the end (the final pose holds it)",
        "Axis-2 = 60.0° is above Axis-3 = 20.0°, by 40.0°. Axis-2 must stay at or below Axis-3.",
        "At 2.00 s, either raise Axis-3 to at least 60.0° or lower Axis-2 to at most 20.0°.",
        {1},
        2.0};

    ValidationResult result = validate(plan, &model);
    EXPECT_EQ(result.issues, (QList<Issue>{spread, order}));
    EXPECT_EQ(result.errorBlockIds, QList<int>{1});
    // The windows for the timeline, one per rule issue, with their unrounded ends.
    ASSERT_EQ(result.ruleWindows.size(), 2);
    EXPECT_EQ(result.ruleWindows[0].ruleId, SPREAD);
    EXPECT_NEAR(result.ruleWindows[0].from, 0.58, 0.005);
    EXPECT_NEAR(result.ruleWindows[0].to, 1.98, 0.005);
    EXPECT_EQ(result.ruleWindows[1].ruleId, ORDER);
    EXPECT_NEAR(result.ruleWindows[1].from, 1.14, 0.005);
    // It lasts to the end: drawn up to the plan's end, not to the end of the sampling.
    EXPECT_FALSE(result.ruleWindows[0].toEnd);
    EXPECT_TRUE(result.ruleWindows[1].toEnd);
    EXPECT_EQ(result.ruleWindows[1].to, 2.0);

    ruleOf(model, SPREAD).enabled = false;
    result = validate(plan, &model);
    EXPECT_EQ(result.issues, QList<Issue>{order});

    ruleOf(model, ORDER).enabled = false;
    EXPECT_TRUE(validate(plan, &model).ok);
}

TEST_F(ValidatorTest, RulesThatCannotBeEvaluatedAreSkipped)
{
    jointOf(model, "axis2").homeAngle = 150; // breaks both rules from the start
    // Shows that the unedited model has two errors: 150° is only 30° from Axis-3 at 120° and also
    // above it. Without this, the edits below could pass just because nothing was broken.
    ASSERT_EQ(validate({}, &model).errorCount, 2);

    // Each edit takes away something a rule needs: the rules themselves, a joint they name, a
    // known type, one limit of the band, or all joints. Such a rule is left out without a finding
    // of its own.
    const std::function<void(RobotModel &)> edits[] = {
        [](RobotModel &m) { m.constraints.clear(); },
        [](RobotModel &m) {
            for (RobotModels::Constraint &rule : m.constraints)
                rule.jointB = QStringLiteral("wrist");
        },
        [](RobotModel &m) {
            for (RobotModels::Constraint &rule : m.constraints)
                rule.type = QStringLiteral("angleSum");
        },
        [](RobotModel &m) {
            // The order rule comes last and needs no limits, so it would still be broken and has
            // to go before the spread rule can be tested without its upper limit.
            m.constraints.removeLast();
            m.constraints[0].maxDifference.reset();
        },
        [](RobotModel &m) { m.joints.clear(); },
    };
    for (const auto &edit : edits) {
        // Works on a copy, so that each edit starts from the broken model and the edits do not add
        // up.
        RobotModel edited = model;
        edit(edited);
        const ValidationResult result = validate({}, &edited);
        EXPECT_TRUE(result.ok);
        EXPECT_TRUE(result.issues.isEmpty()) << codesOf(result).join(u' ').toStdString();
    }
}

TEST_F(ValidatorTest, OverlapOnOneAxis)
{
    // Both blocks start at 0 s and are passed as 2, then 1. One issue covers the pair and names
    // the ids as 1, 2, so the order of the input does not show in the finding.
    const ValidationResult result =
        validate({axisBlock(2, "axis1", 0, 30, 1.0), axisBlock(1, "axis1", 0, 120, 1.0)}, &model);
    const QList<Issue> expected = {
        {"error",
         "same-axis-overlap",
         "Axis-1: overlapping blocks",
         "Two Axis-1 blocks run at the same time. One servo can only follow one target at a time.",
         "Move one block later on the timeline, or shorten the first one. Blocks on DIFFERENT axes "
         "may overlap freely – that is how simultaneous movement is expressed.",
         {1, 2},
         -1}};
    EXPECT_EQ(result.issues, expected);
}

TEST_F(ValidatorTest, PerBlockFindings)
{
    struct Case
    {
        const char *name;
        std::function<void(RobotModel &)> edit;
        Block block;
        QList<Issue> expected;
    };
    const auto keep = [](RobotModel &) {};
    const QString mechHint =
        QStringLiteral("Change the angle, or widen the limits in Robot Model → Servo channels.");
    const QString durationHint =
        QStringLiteral("Set a duration or switch the block to natural speed.");
    const Case cases[] = {
        {"unknown joint",
         keep,
         axisBlock(7, "wrist", 0, 10),
         {blockIssue("error", "unknown-joint", "Unknown axis",
                     "This block targets \"wrist\", which does not exist on Tolvek-Arm Demo.",
                     "Delete the block or switch back to a robot model that has this axis.", 7)}},
        {"gripper without commands",
         [](RobotModel &m) {
             jointOf(m, "gripper").commands = QList<RobotModels::GripperCommand>{};
         },
         gripperBlock(3, 0, "grip", -1.0),
         {blockIssue("error", "bad-command", "Gripper: unknown command",
                     "The gripper command \"grip\" is not defined.",
                     "Give Gripper a command in Robot Model → Servo channels, then pick it in the "
                     "block inspector.",
                     3)}},
        {"target not a number",
         keep,
         axisBlock(1, "axis1", 0, NaN),
         {blockIssue("error", "bad-angle", "Axis-1: missing angle",
                     "The target angle is not a number.", "Enter a value between 0.0° and 180.0°.",
                     1)}},
        {"outside the servo range",
         keep,
         axisBlock(1, "axis1", 0, 200),
         {blockIssue("error", "angle-out-of-servo-range", "Axis-1: outside servo range",
                     "Target 200.0° is outside the MG996R command range 0.0°–180.0°.",
                     "Clamp the angle into the servo range.", 1)}},
        {"within the tolerance of the servo range", keep, axisBlock(1, "axis1", 0, 180.0000005), {}},
        {"outside the mechanical limits",
         [](RobotModel &m) { jointOf(m, "axis1").mechMax = 170; },
         axisBlock(1, "axis1", 0, 180),
         {blockIssue("error", "angle-out-of-mech-range", "Axis-1: outside mechanical limits",
                     "Target 180.0° exceeds the mechanical limits of Axis-1 (0.0°–170.0°).",
                     mechHint, 1)}},
        {"gripper command outside the limits",
         [](RobotModel &m) {
             jointOf(m, "gripper").mechMax = 45;
             jointOf(m, "gripper").homeAngle = 45;
         },
         gripperBlock(5, 0, "release"),
         {blockIssue("error", "angle-out-of-mech-range", "Gripper: outside mechanical limits",
                     "Target 90.0° exceeds the mechanical limits of Gripper (0.0°–45.0°).",
                     mechHint, 5)}},
        {"negative start",
         keep,
         axisBlock(1, "axis1", -0.5, 90),
         {blockIssue("error", "negative-start", "Axis-1: negative start time",
                     "A block cannot start before 0 s.", "Drag the block back onto the timeline.",
                     1)}},
        {"zero duration",
         keep,
         axisBlock(1, "axis1", 0, 100, 0.0),
         {blockIssue("error", "bad-duration", "Axis-1: invalid duration",
                     "Duration must be greater than zero.", durationHint, 1)}},
        {"duration not a number",
         keep,
         axisBlock(1, "axis1", 0, 100, NaN),
         {blockIssue("error", "bad-duration", "Axis-1: invalid duration",
                     "Duration must be greater than zero.", durationHint, 1)}},
        {"natural speed ignores the stored duration",
         keep,
         [] {
             Block b = axisBlock(1, "axis1", 0, 100);
             b.duration = -5;
             return b;
         }(),
         {}},
        {"long movement",
         keep,
         axisBlock(1, "axis1", 0, 100, 61.0),
         {blockIssue("warning", "long-duration", "Axis-1: very long movement",
                     "Duration 61.0 s exceeds the configured maximum of 60.0 s.",
                     "Shorten the movement or raise the limit in the robot model.", 1)}},
    };
    for (const Case &c : cases) {
        RobotModel edited = model;
        c.edit(edited);
        EXPECT_EQ(validate({c.block}, &edited).issues, c.expected) << c.name;
    }
}

TEST_F(ValidatorTest, OneBlockCollectsAngleStartAndDurationFindings)
{
    // The three findings are independent, so none hides another: 200° is above 180°, -1 s is
    // before the start and 61 s is over the limit of 60 s. They come in the order angle, start,
    // duration. Block 4 has two errors and a warning and appears once in each list.
    const ValidationResult result = validate({axisBlock(4, "axis1", -1, 200, 61.0)}, &model);
    EXPECT_EQ(codesOf(result),
              (QStringList{"angle-out-of-servo-range", "negative-start", "long-duration"}));
    EXPECT_EQ(result.errorCount, 2);
    EXPECT_EQ(result.warningCount, 1);
    EXPECT_EQ(result.errorBlockIds, QList<int>{4});
    EXPECT_EQ(result.warningBlockIds, QList<int>{4});
}

TEST_F(ValidatorTest, TalliesFollowTheOrderOfFirstMention)
{
    // Findings about single blocks follow the order of the input, and the overlap comes after
    // them. Reading the errors in that order gives block 7 and then the pair 1, 2, while the
    // warnings give 9 and 8; the lists are not sorted by id. The end time is that of block 8, 5 +
    // 61 = 66 s, even though the plan has errors.
    const ValidationResult result =
        validate({gripperBlock(9, 0, "grip", 61.0), axisBlock(7, "wrist", 0, 10), axisBlock(2, "axis1", 0, 30),
                  axisBlock(1, "axis1", 0, 120), axisBlock(8, "axis1", 5, 100, 61.0)},
                 &model);
    EXPECT_EQ(codesOf(result), (QStringList{"long-duration", "unknown-joint", "long-duration",
                                            "same-axis-overlap"}));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorCount, 2);
    EXPECT_EQ(result.warningCount, 2);
    EXPECT_EQ(result.errorBlockIds, (QList<int>{7, 1, 2}));
    EXPECT_EQ(result.warningBlockIds, (QList<int>{9, 8}));
    EXPECT_EQ(result.endTime, 66.0);
}

TEST_F(ValidatorTest, BrokenInputNeverStopsTheValidation)
{
    struct Case
    {
        const char *name;
        QList<Block> blocks;
        QStringList codes;
        double endTime;
    };
    // An end time is expected even for unusable values: an infinite start or duration gives
    // infinity, and a start that is NaN or minus infinity gives 0. In the case with the NaN
    // target, the second block moves at natural speed from 3 s and ends at 3.05 s. There the ruled
    // joint has no usable angle for a while, yet only the block is reported and no rule.
    const Case cases[] = {
        {"infinite start", {axisBlock(1, "axis2", Inf, 100, 1.0)}, {"beyond-board-clock"}, Inf},
        {"start not a number", {axisBlock(1, "axis2", NaN, 100, 1.0)}, {"bad-start"}, 0.0},
        {"start far away", {axisBlock(1, "axis1", 1e12, 100, 1.0)}, {"beyond-board-clock"}, 1e12 + 1},
        {"infinite duration",
         {axisBlock(1, "axis1", 0, 100, Inf)},
         {"long-duration", "beyond-board-clock"},
         Inf},
        {"infinite target",
         {axisBlock(1, "axis3", 1, Inf, 1.0)},
         {"angle-out-of-servo-range", "constraint-axis2-axis3-difference"},
         2.0},
        {"target not a number on a ruled joint",
         {axisBlock(1, "axis3", 1, NaN, 1.0), axisBlock(2, "axis3", 3, 150)},
         {"bad-angle"},
         3.05},
        {"negative infinite start", {axisBlock(1, "axis1", -Inf, 100, 1.0)}, {"negative-start"}, 0.0},
    };
    for (const Case &c : cases) {
        const ValidationResult result = validate(c.blocks, &model);
        EXPECT_EQ(codesOf(result), c.codes) << c.name;
        EXPECT_EQ(result.endTime, c.endTime) << c.name;
        // None of these findings may send the user to the robot model: they all come from values
        // in the plan, including the broken spread that the infinite target causes.
        for (const Issue &issue : result.issues)
            EXPECT_FALSE(concernsModel(issue.code)) << c.name;
    }
}

// ---- The hardware description ----------------------------------------------------------------

// Every way a model can break the sketch or drive the hardware wrongly is one error, found on an
// empty plan, whatever way the model came in (the setters clamp; a model built otherwise may not).
TEST_F(ValidatorTest, HardwareOutsideWhatTheDriverTakes)
{
    struct Case
    {
        const char *name;
        std::function<void(RobotModel &)> edit;
        QStringList codes;
    };
    // Many values sit right beside their limit: 0x80 after 0x7F, 16 after the last channel, 99 µs
    // before 100 µs. Each case changes as little as possible and expects a single code, or none
    // for unusual but permitted settings. "Axis1" clashes with "axis1" because ids are compared by
    // the name they get in the sketch, where a difference in case does not survive.
    const Case cases[] = {
        {"I2C address 0", [](RobotModel &m) { m.i2cAddress = 0; }, {"setting-out-of-range"}},
        {"I2C address 0x80", [](RobotModel &m) { m.i2cAddress = 0x80; }, {"setting-out-of-range"}},
        {"PWM frequency 0", [](RobotModel &m) { m.pwmFrequencyHz = 0; }, {"setting-out-of-range"}},
        {"PWM frequency 100000", [](RobotModel &m) { m.pwmFrequencyHz = 100000; },
         {"setting-out-of-range"}},
        {"oscillator 0", [](RobotModel &m) { m.oscillatorHz = 0; }, {"setting-out-of-range"}},
        {"start delay -1", [](RobotModel &m) { m.startDelayMs = -1; }, {"setting-out-of-range"}},
        {"hold refresh above range", [](RobotModel &m) { m.holdRefreshMs = 10001; },
         {"setting-out-of-range"}},
        {"natural speed NaN", [](RobotModel &m) { m.naturalSecondsPer60Deg = NaN; },
         {"setting-out-of-range"}},
        {"natural speed 0", [](RobotModel &m) { m.naturalSecondsPer60Deg = 0; },
         {"setting-out-of-range"}},
        {"shortest movement 0", [](RobotModel &m) { m.minDuration = 0; },
         {"setting-out-of-range"}},
        {"longest below shortest", [](RobotModel &m) { m.maxDuration = 0.01; },
         {"setting-out-of-range"}},
        {"channel 16", [](RobotModel &m) { jointOf(m, "axis3").channel = 16; },
         {"channel-out-of-range"}},
        {"channel -1", [](RobotModel &m) { jointOf(m, "axis3").channel = -1; },
         {"channel-out-of-range"}},
        {"two servos on one channel", [](RobotModel &m) { jointOf(m, "gripper").channel = 1; },
         {"channel-clash"}},
        {"limit below the command range", [](RobotModel &m) { jointOf(m, "axis1").mechMin = -5; },
         {"limits-out-of-range"}},
        {"limit NaN", [](RobotModel &m) { jointOf(m, "axis1").mechMax = NaN; },
         {"limits-out-of-range"}},
        {"limits reversed",
         [](RobotModel &m) {
             // Each limit alone is within 0°–180°; only their order is wrong. No start angle can
             // be at least 100° and at most 80°, yet no second finding is expected: the start
             // angle is not held against limits that are wrong themselves.
             jointOf(m, "axis1").mechMin = 100;
             jointOf(m, "axis1").mechMax = 80;
         },
         {"limits-out-of-range"}},
        {"command range wider than the sketch maps",
         [](RobotModel &m) { jointOf(m, "axis1").nominalMax = 270; }, {}},
        {"limit inside a wider command range, outside the sketch's",
         [](RobotModel &m) {
             // A limit of 200° fits the servo's widened command range but not the 0°–180° that the
             // sketch maps. Together with the case before it, this shows that widening the command
             // range is harmless by itself, and that a mechanical limit reaching past 180° is not.
             jointOf(m, "axis1").nominalMax = 270;
             jointOf(m, "axis1").mechMax = 200;
         },
         {"limits-out-of-range"}},
        {"start angle outside the limits", [](RobotModel &m) { jointOf(m, "gripper").homeAngle = 120; },
         {"start-angle-out-of-limits"}},
        {"start angle infinite", [](RobotModel &m) { jointOf(m, "axis1").homeAngle = Inf; },
         {"start-angle-out-of-limits"}},
        {"pulse 100000 us", [](RobotModel &m) { jointOf(m, "axis1").maxPulseUs = 100000; },
         {"pulse-out-of-range"}},
        {"pulse 99 us", [](RobotModel &m) { jointOf(m, "axis1").minPulseUs = 99; },
         {"pulse-out-of-range"}},
        {"pulse range reversed is calibration",
         [](RobotModel &m) {
             // Each pulse width is checked on its own against 100–3000 µs, and the two are not
             // compared. 2500 and 500 therefore pass in this order.
             jointOf(m, "axis1").minPulseUs = 2500;
             jointOf(m, "axis1").maxPulseUs = 500;
         },
         {}},
        {"two ids, one sketch name", [](RobotModel &m) { jointOf(m, "axis3").id = "Axis1"; },
         {"servo-name-clash"}},
        {"an id named like the count", [](RobotModel &m) { jointOf(m, "axis3").id = "count"; },
         {"servo-name-clash"}},
        {"command angle NaN", [](RobotModel &m) { (*jointOf(m, "gripper").commands)[1].angle = NaN; },
         {"command-out-of-range"}},
        {"spread band NaN", [](RobotModel &m) { ruleOf(m, SPREAD).minDifference = NaN; },
         {"rule-out-of-range"}},
        {"spread band above 180", [](RobotModel &m) { ruleOf(m, SPREAD).maxDifference = 181; },
         {"rule-out-of-range"}},
        {"spread band reversed is allowed",
         [](RobotModel &m) {
             // Both values are within 0°–180°, and their order is not checked. The rule is
             // switched off because no difference is at least 150° and at most 10°, so the
             // starting pose would break it and add a finding about the rule to a case that
             // concerns only its settings.
             ruleOf(m, SPREAD).minDifference = 150;
             ruleOf(m, SPREAD).maxDifference = 10;
             ruleOf(m, SPREAD).enabled = false;
         },
         {}},
    };
    for (const Case &c : cases) {
        RobotModel edited = model;
        c.edit(edited);
        // The plan is empty, so whatever is found comes from the model and no block can be marked.
        const ValidationResult result = validate({}, &edited);
        EXPECT_EQ(codesOf(result), c.codes) << c.name;
        EXPECT_EQ(result.ok, c.codes.isEmpty()) << c.name;
        for (const Issue &issue : result.issues) {
            EXPECT_EQ(issue.severity, QStringLiteral("error")) << c.name;
            // Fixed in the robot model: a click on the finding opens it.
            EXPECT_TRUE(concernsModel(issue.code)) << c.name;
            EXPECT_TRUE(issue.blockIds.isEmpty()) << c.name;
        }
    }
}

TEST_F(ValidatorTest, HardwareFindingsNameTheValuesAndComeFirst)
{
    // The edits are made in a different order from the expected findings. The driver settings come
    // first, with the I2C address before the frequency, then the servos in the model's order, and
    // last the block. A channel clash is reported at the later servo and names the earlier one:
    // Gripper, then Axis-1.
    model.pwmFrequencyHz = 0;
    model.i2cAddress = 0x20;
    jointOf(model, "gripper").channel = 0;
    jointOf(model, "axis2").maxPulseUs = 5000;
    const ValidationResult result = validate({axisBlock(1, "wrist", 0, 10)}, &model);
    const QList<Issue> expected = {
        {"error", "setting-out-of-range", "I2C address out of range",
         "I2C address is 0x20, outside the range 0x40–0x7F.",
         "Enter a value within the range in Robot Model → PWM driver.", {}, -1},
        {"error", "setting-out-of-range", "PWM frequency out of range",
         "PWM frequency is 0 Hz, outside the range 24–400 Hz.",
         "Enter a value within the range in Robot Model → PWM driver.", {}, -1},
        {"error", "pulse-out-of-range", "Axis-2: pulse width out of range",
         "The pulse widths 500–5000 µs must each lie within 100–3000 µs.",
         "Set the pulse widths in Robot Model → Servo channels.", {}, -1},
        {"error", "channel-clash", "Gripper: channel already in use",
         "Gripper and Axis-1 both use channel 0, so both servos would follow the same pulses.",
         "Give each servo a channel of its own in Robot Model → Servo channels.", {}, -1},
        {"error", "unknown-joint", "Unknown axis",
         "This block targets \"wrist\", which does not exist on Tolvek-Arm Demo.",
         "Delete the block or switch back to a robot model that has this axis.", {1}, -1},
    };
    EXPECT_EQ(result.issues, expected);
}

// ---- What the board can count and hold -----------------------------------------------------------

TEST_F(ValidatorTest, StartTimeThatIsNotANumber)
{
    // NaN is not less than 0, so the check for a negative start cannot catch it and it needs a
    // finding of its own. The error blocks the plan and marks block 3, but no further finding
    // follows from the missing time.
    const ValidationResult result = validate({axisBlock(3, "axis1", NaN, 100, 1.0)}, &model);
    const QList<Issue> expected = {blockIssue("error", "bad-start", "Axis-1: missing start time",
                                              "The start time is not a number.",
                                              "Enter a start time of 0 s or later.", 3)};
    EXPECT_EQ(result.issues, expected);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorBlockIds, QList<int>{3});
}

// The sketch counts 32-bit milliseconds from power-up and paces in 20 ms steps: the start delay
// plus the end of every row must stay at or below 2^32 - 1 - 20 ms.
TEST_F(ValidatorTest, SequencePastTheBoardsClock)
{
    // The value is 4294967295 - 20. Working in milliseconds as a double keeps it exact, since it
    // is far below 2^53.
    const double lastMs = BOARD_CLOCK_LIMIT_MS; // 4294967275
    model.startDelayMs = 1000;
    struct Case
    {
        const char *name;
        QList<Block> blocks;
        QList<int> late; // empty: fits
    };
    // A 1 s gripper move that ends exactly at the limit, and one a millisecond later.
    const double fitsStart = (lastMs - 1000 - 1000) / 1000.0;
    // For the first case the start is (4294967275 - 2000) / 1000 = 4294965.275 s. One second of
    // movement and one of start delay end exactly on the limit, which still fits; 0.001 s more
    // does not. In the third case block 4 ends at 1 s and stays unmarked, although it belongs to
    // the same sequence as the two late ones.
    const Case cases[] = {
        {"ends on the last millisecond", {gripperBlock(1, fitsStart, "grip", 1.0)}, {}},
        {"ends a millisecond later", {gripperBlock(1, fitsStart + 0.001, "grip", 1.0)}, {1}},
        {"only the late block is marked",
         {axisBlock(4, "axis1", 0, 100, 1.0), gripperBlock(2, 5.0e6, "grip", 1.0),
          axisBlock(7, "axis1", Inf, 120, 1.0)},
         {2, 7}},
        {"an endless movement", {axisBlock(5, "axis1", 0, 100, Inf)}, {5}},
    };
    for (const Case &c : cases) {
        const ValidationResult result = validate(c.blocks, &model);
        // Only the clock findings are collected, because an endless movement also draws the
        // warning about its duration.
        QList<Issue> clock;
        for (const Issue &issue : result.issues) {
            if (issue.code == QLatin1String("beyond-board-clock"))
                clock.append(issue);
        }
        if (c.late.isEmpty()) {
            EXPECT_TRUE(clock.isEmpty()) << c.name;
            EXPECT_TRUE(result.ok) << c.name;
            continue;
        }
        // One issue covers all late blocks. Checking the size first keeps the access to element 0
        // below from reading an empty list.
        ASSERT_EQ(clock.size(), 1) << c.name;
        EXPECT_EQ(clock[0], (Issue{"error", "beyond-board-clock",
                                   "Sequence too long for the board's clock",
                                   "The sequence would end later than the Arduino Uno's 32-bit "
                                   "millisecond clock can count: about 49.7 days after power-up, "
                                   "start delay included.",
                                   "Start the marked blocks earlier or shorten them.", c.late, -1}))
            << c.name;
        EXPECT_FALSE(result.ok) << c.name;
    }
}

// The start delay counts against the same clock.
TEST_F(ValidatorTest, StartDelayCountsAgainstTheClock)
{
    // The movement ends exactly at the limit when there is no delay: (4294967275 - 1000) / 1000 +
    // 1 = 4294967.275 s. A single millisecond of delay then pushes the same plan over.
    const QList<Block> blocks = {gripperBlock(1, (BOARD_CLOCK_LIMIT_MS - 1000) / 1000.0, "grip", 1.0)};
    model.startDelayMs = 0;
    EXPECT_TRUE(validate(blocks, &model).ok);
    model.startDelayMs = 1;
    EXPECT_EQ(codesOf(validate(blocks, &model)), QStringList{"beyond-board-clock"});
}

// Gripper moves on a rule-free servo, `apart` seconds apart: `rows` rows, all valid otherwise.
QList<Block> gripperRows(qsizetype rows, double apart = 0.5)
{
    QList<Block> blocks;
    for (qsizetype i = 0; i < rows; ++i)
        blocks.append(
            gripperBlock(int(i + 1), apart * double(i), i % 2 ? "release" : "grip", 0.4));
    return blocks;
}

TEST_F(ValidatorTest, MoveTableLargerThanTheFlash)
{
    const qsizetype most = Validator::maxRowsInFlash(model);
    // The board holds about 3 300 rows of 7 bytes beside the rest of the sketch; the estimate
    // stays on the safe side of that.
    EXPECT_GT(most, 2500);
    EXPECT_LT(most, 3300);
    EXPECT_LE(Validator::estimatedFlashBytes(model, most), BOARD_FLASH_BYTES);
    EXPECT_GT(Validator::estimatedFlashBytes(model, most + 1), BOARD_FLASH_BYTES);

    EXPECT_TRUE(validate(gripperRows(most), &model).ok);
    const ValidationResult over = validate(gripperRows(most + 1), &model);
    ASSERT_EQ(codesOf(over), QStringList{"sketch-too-large"});
    const qint64 bytes = Validator::estimatedFlashBytes(model, most + 1);
    EXPECT_EQ(over.issues[0],
              (Issue{"error", "sketch-too-large", "Too many movements for the board's memory",
                     QString::number(most + 1) + " movements need an estimated " +
                         QString::number(bytes) +
                         " bytes of flash, more than the 32256 bytes the Arduino Uno holds. The "
                         "estimate errs on the safe side.",
                     "Remove movements: about " + QString::number(most) + " fit on this board.",
                     {},
                     -1}));
    EXPECT_EQ(codesOf(validate(gripperRows(3400), &model)), QStringList{"sketch-too-large"});

    // Rows more than 65.535 s apart take 2 bytes more each, so fewer of them fit.
    const qsizetype wide = Validator::maxRowsInFlash(model, 9);
    EXPECT_EQ(Validator::moveRowBytes(*validate(gripperRows(2, 65.536), &model).timeline), 9);
    EXPECT_LT(wide, most);
    EXPECT_TRUE(validate(gripperRows(wide, 65.536), &model).ok);
    const ValidationResult wideOver = validate(gripperRows(wide + 1, 65.536), &model);
    ASSERT_EQ(codesOf(wideOver), QStringList{"sketch-too-large"});
    EXPECT_EQ(wideOver.issues[0].hint,
              "Remove movements: about " + QString::number(wide) + " fit on this board.");
    EXPECT_TRUE(validate(gripperRows(wide + 1, 65.535), &model).ok);

    // Rows of a joint the model lacks are not written, so they take no flash.
    QList<Block> blocks = gripperRows(most);
    blocks.append(axisBlock(9999, "wrist", 0, 10));
    EXPECT_EQ(codesOf(validate(blocks, &model)), QStringList{"unknown-joint"});
}

TEST(ViolationWindows, TitleTextForAMomentOrASpan)
{
    struct Case
    {
        double from;
        double to;
        const char *expected;
    };
    // A window of 0.09 ms is treated as a moment, since "from 0.50 s to 0.50 s" would say nothing.
    // Times are printed with two decimals.
    const Case cases[] = {
        {0.5, 0.5, "at 0.50 s"},
        {0.5, 0.50009, "at 0.50 s"},
        {1.02, 2.25, "from 1.02 s to 2.25 s"},
        {0.0, 0.25, "from 0.00 s to 0.25 s"},
    };
    for (const Case &c : cases) {
        Validator::ViolationWindow window;
        window.from = c.from;
        window.to = c.to;
        EXPECT_EQ(Validator::windowText(window), QString::fromUtf8(c.expected)) << c.from;
    }
}

TEST(ViolationWindows, AllowedRangeOfTheSecondJoint)
{
    const RobotModel demo = RobotModels::tolvekArmDemo();
    const RobotModels::Constraint &spread = demo.constraints.at(0);
    struct Case
    {
        double mechMin;
        double mechMax;
        double angleA;
        const char *expected;
    };
    // The band of 40°–140° applies on both sides of angle A. For 100° this gives -40° to 60° and
    // 140° to 240°, cut to 0°–60° and 140°–180° by the limits. For 20° the lower part is wholly
    // negative and drops out, leaving 60°–160°. With limits of 70°–130° and A at 100°, the joint
    // can only move inside the forbidden gap between 60° and 140°, so the text says that no value
    // is left.
    const Case cases[] = {
        {0, 180, 100, "0.0°–60.0° or 140.0°–180.0°"},
        {0, 180, 60, "0.0°–20.0° or 100.0°–180.0°"},
        {0, 180, 20, "60.0°–160.0°"},
        {0, 180, 170, "30.0°–130.0°"},
        {50, 60, 100, "50.0°–60.0°"},
        {70, 130, 100, "no value inside the mechanical limits of Axis-3"},
    };
    for (const Case &c : cases) {
        // Changes a copy of the joint, so that the limits of one case do not reach the next.
        RobotModels::Joint axis3 = demo.joints.at(2);
        axis3.mechMin = c.mechMin;
        axis3.mechMax = c.mechMax;
        EXPECT_EQ(Validator::allowedRangeText(spread, c.angleA, axis3),
                  QString::fromUtf8(c.expected))
            << c.angleA;
    }
}

TEST(ViolationWindows, SingleSampleWindowAndEarliestWorstMoment)
{
    // Joint a rises from 0° to 20° and back while b holds 10°: an order rule a ≤ b.
    PlanMath::Timeline timeline;
    // The linear profile keeps the angles easy to work out by hand: a is at 15° at 0.75 s, 20° at
    // 1.0 s and 15° at 1.25 s. These values are exact in binary, so the plain equality checks
    // below hold.
    timeline.motionProfile = QStringLiteral("linear");
    timeline.homeAngles = {{QStringLiteral("a"), 0.0}, {QStringLiteral("b"), 10.0}};
    // The numbers of a segment are block id, joint, start, end, duration, start angle and target.
    // The first move's target of 20° is where the second begins, so the angle is continuous at 1.0
    // s. Joint b has no segment and keeps its home angle of 10°.
    timeline.segments = {
        {QStringLiteral("a"),
         {{1, QStringLiteral("a"), 0.0, 1.0, 1.0, 0.0, 20.0},
          {2, QStringLiteral("a"), 1.0, 2.0, 1.0, 20.0, 0.0}}},
        {QStringLiteral("b"), {}},
    };
    RobotModels::Constraint rule;
    rule.type = QStringLiteral("angleOrder");
    rule.jointA = QStringLiteral("a");
    rule.jointB = QStringLiteral("b");

    // At 0.5 s and 1.5 s a is exactly 10°, equal to b, which the rule allows. The window therefore
    // goes from the first to the last broken sample, 0.75 s to 1.25 s, and not to the allowed
    // samples around it.
    const QList<Validator::ViolationWindow> windows =
        Validator::scanViolationWindows(timeline, rule, {0.0, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0});
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0].from, 0.75);
    EXPECT_EQ(windows[0].to, 1.25);
    EXPECT_EQ(windows[0].worstTime, 1.0);
    EXPECT_EQ(windows[0].worstDeviation, 10.0);

    // Two equally bad moments: the earlier one stays the worst.
    const QList<Validator::ViolationWindow> plateau =
        Validator::scanViolationWindows(timeline, rule, {0.0, 0.75, 1.25, 2.0});
    ASSERT_EQ(plateau.size(), 1);
    EXPECT_EQ(plateau[0].worstTime, 0.75);

    // Only the sample at 1.0 s is broken here, so the window's start and end are the same and the
    // text gives a moment.
    const QList<Validator::ViolationWindow> single =
        Validator::scanViolationWindows(timeline, rule, {0.0, 0.5, 1.0, 1.5, 2.0});
    ASSERT_EQ(single.size(), 1);
    EXPECT_EQ(Validator::windowText(single[0]), QStringLiteral("at 1.00 s"));
}

// A servo fast enough for the quick moves below, so that they draw no speed warning.
RobotModel withFastServos(RobotModel model)
{
    // At this speed 60° take 0.03 s, less than the 0.05 s that the quick moves have for them. A
    // speed warning would add a second issue to tests that expect exactly one.
    model.naturalSecondsPer60Deg = 0.03;
    return model;
}

// Axis-2 rises 60° from 60° in 50 ms at `at` + 1 ms; Axis-3, first brought to `axis3From`,
// follows 3 ms later along the same curve. Axis-2 leads by up to 5.39352° at `at` + 27.5 ms,
// and only from about `at` + 20.8 ms to `at` + 34.2 ms, between the samples at `at` + 20 ms and
// `at` + 40 ms (or, past the sampling grid, between the two movements' starts and ends).
QList<Block> leadingMove(double at, double axis3From)
{
    // In seconds, Axis-2 moves from at + 1.001 to at + 1.051 and Axis-3 from at + 1.004 to at +
    // 1.054. The lead is greatest half-way between their middles, 1.026 and 1.029, which gives at
    // + 1.0275. The first move of Axis-3 is over at 0.5 s, so it has no part in the break and only
    // blocks 2 and 3 are blamed.
    return {axisBlock(1, "axis3", 0, axis3From, 0.5), axisBlock(2, "axis2", at + 1.001, 120, 0.05),
            axisBlock(3, "axis3", at + 1.004, axis3From + 60, 0.05)};
}

TEST_F(ValidatorTest, BreaksBetweenTwoSamplesAreReportedExactly)
{
    model = withFastServos(model);
    // Axis-3 5° above Axis-2: the lead puts Axis-2 above it (the order rule).
    ruleOf(model, SPREAD).enabled = false;
    // The lead of about 5.4° uses up the 5° between the joints and leaves Axis-2 0.4° too high.
    // The samples at 1.02 s and 1.04 s both still obey the rule, so a finding can come only from
    // the exact pass.
    const Issue order = {
        "error",
        "constraint-axis2-not-above-axis3",
        "Axis-2 below Axis-3 violated from 1.02 s to 1.03 s",
        "Axis-2 = 92.7° is above Axis-3 = 92.3°, by 0.4°. Axis-2 must stay at or below Axis-3.",
        "At 1.03 s, either raise Axis-3 to at least 92.7° or lower Axis-2 to at most 92.3°.",
        {2, 3},
        1.0275};
    ValidationResult result = validate(leadingMove(0, 65), &model);
    ASSERT_EQ(result.issues.size(), 1);
    // The worst moment is calculated and may differ from 1.0275 in the last digits. It is checked
    // with a tolerance and then set to the literal value, so that the complete issue can be
    // compared with plain equality afterwards.
    EXPECT_NEAR(result.issues[0].time, 1.0275, 1e-9);
    result.issues[0].time = 1.0275;
    EXPECT_EQ(result.issues, QList<Issue>{order});

    // Axis-3 45° above Axis-2: the lead narrows the spread below its 40° band.
    ruleOf(model, SPREAD).enabled = true;
    ruleOf(model, ORDER).enabled = false;
    // The joints start 45° apart and the lead of 5.4° leaves 39.6°, just under 40°. The hint's
    // borders are 92.7 - 40 = 52.7 and 92.7 + 40 = 132.7. The order rule is switched off here, so
    // that this finding has to come from the spread alone.
    const Issue spread = {
        "error",
        "constraint-axis2-axis3-difference",
        "Axis-2 / Axis-3 spread violated from 1.02 s to 1.03 s",
        "Axis-2 = 92.7° and Axis-3 = 132.3° give a difference of 39.6°, which is below the allowed "
        "40.0°–140.0° band.",
        "At 1.03 s, with Axis-2 at 92.7°, Axis-3 must be within 0.0°–52.7° or 132.7°–180.0°.",
        {2, 3},
        1.0275};
    result = validate(leadingMove(0, 105), &model);
    ASSERT_EQ(result.issues.size(), 1);
    EXPECT_NEAR(result.issues[0].time, 1.0275, 1e-9);
    result.issues[0].time = 1.0275;
    EXPECT_EQ(result.issues, QList<Issue>{spread});
    EXPECT_FALSE(result.ok);
}

TEST_F(ValidatorTest, ExactWindowEndsAreTheFirstAndLastBrokenInstants)
{
    RobotModels::Constraint order = ruleOf(model, ORDER);
    const PlanMath::Timeline timeline = PlanMath::build(leadingMove(0, 65), model);
    const QList<double> times =
        PlanMath::sampleTimes(timeline, Validator::SAMPLE_STEP, Validator::HOLD_PADDING);
    const QList<Validator::ViolationWindow> sampled =
        Validator::scanViolationWindows(timeline, order, times);
    // Makes sure that the samples really miss this break. Otherwise the window would belong to the
    // scan, and the exact pass would have nothing of its own to show.
    ASSERT_TRUE(sampled.isEmpty());
    const QList<Validator::ViolationWindow> exact =
        Validator::exactViolationWindows(timeline, order, times, sampled);
    ASSERT_EQ(exact.size(), 1);
    // Recomputes the order rule's excess from the two angles, independently of the windows. A rule
    // counts as broken only above 0.000001°, so that is the value expected at both ends.
    const auto excess = [&](double t) {
        return PlanMath::angleAt(timeline, QStringLiteral("axis2"), t) -
               PlanMath::angleAt(timeline, QStringLiteral("axis3"), t);
    };
    // The tolerance is crossed at both ends; a hair outside the rule holds, a hair inside not.
    for (double end : {exact[0].from, exact[0].to})
        EXPECT_NEAR(excess(end), 0.000001, 1e-9) << end;
    // Steps of 0.1 µs to either side show that the reported ends are the true border: outside, the
    // excess is within the tolerance, and inside it is above it.
    EXPECT_LE(excess(exact[0].from - 1e-7), 0.000001);
    EXPECT_GT(excess(exact[0].from + 1e-7), 0.000001);
    EXPECT_GT(excess(exact[0].to - 1e-7), 0.000001);
    EXPECT_LE(excess(exact[0].to + 1e-7), 0.000001);
    // Exact equality is intended: the deviation stored in the window has to be the one that
    // angleAt gives at the stored time, without rounding in between. The next two lines compare it
    // with points 1 µs to either side of the peak.
    EXPECT_EQ(exact[0].worstDeviation, excess(exact[0].worstTime));
    EXPECT_GE(exact[0].worstDeviation, excess(1.0275 + 1e-6));
    EXPECT_GE(exact[0].worstDeviation, excess(1.0275 - 1e-6));
}

TEST_F(ValidatorTest, CurvesThatTouchTheBandAreKept)
{
    model = withFastServos(model);
    // Both joints travel the same curve at a distance of exactly a band edge, or together.
    const QList<Block> plans[] = {
        {axisBlock(1, "axis3", 0, 100, 0.5), axisBlock(2, "axis2", 1.013, 130, 0.3),
         axisBlock(3, "axis3", 1.013, 170, 0.3)},
        {axisBlock(1, "axis2", 0, 20, 0.5), axisBlock(2, "axis3", 0, 160, 0.5),
         axisBlock(3, "axis2", 1.013, 40, 0.07), axisBlock(4, "axis3", 1.013, 180, 0.07)},
    };
    // In the first plan the joints go from 60° and 100° to 130° and 170°, always 40° apart; in the
    // second from 20° and 160° to 40° and 180°, 140° apart. Both are allowed edges. The moves
    // start at 1.013 s, off the sampling grid, and tiny rounding errors in the difference must not
    // be taken for breaks.
    for (const QList<Block> &plan : plans) {
        const ValidationResult result = validate(plan, &model);
        EXPECT_TRUE(result.issues.isEmpty()) << codesOf(result).join(u' ').toStdString();
    }
    // Here both joints are at the same angle all the way from 60° to 150°. The order rule allows
    // equality, but a difference of 0° would break the spread, so that rule has to be off.
    ruleOf(model, SPREAD).enabled = false;
    const ValidationResult together =
        validate({axisBlock(1, "axis3", 0, 60, 0.5), axisBlock(2, "axis2", 1.013, 150, 0.09),
                  axisBlock(3, "axis3", 1.013, 150, 0.09)},
                 &model);
    EXPECT_TRUE(together.issues.isEmpty()) << codesOf(together).join(u' ').toStdString();
}

TEST_F(ValidatorTest, BreaksAreFoundHoweverLateThePlanRuns)
{
    // Past 20 000 s the sampling grid has stopped; near 4 294 967 s the board's clock (after
    // the 1 s start delay) runs out.
    model = withFastServos(model);
    // The last value is chosen to just fit the clock: the final move ends at 4294966.054 s, and
    // with the start delay at 4294967.054 s, below the limit of 4294967.275 s. No clock finding
    // joins the expected code.
    for (double at : {20100.0, 100000.0, 4294965.0}) {
        const ValidationResult result = validate(leadingMove(at, 105), &model);
        ASSERT_EQ(codesOf(result), QStringList{"constraint-axis2-axis3-difference"}) << at;
        // The tolerance is wider than in the test near 0 s, because neighbouring doubles around
        // 4.3 million are already about 1e-9 apart.
        EXPECT_NEAR(result.issues[0].time, at + 1.0275, 1e-6) << at;
        EXPECT_EQ(result.issues[0].blockIds, (QList<int>{2, 3})) << at;
    }
}

TEST_F(ValidatorTest, SpeedOfTheServo)
{
    struct Case
    {
        const char *name;
        Block block;
        QStringList codes;
    };
    // The timeline stretches a move below the minimum duration, so 2° in 0.02 s are not held
    // against the servo. A duration of 0 is reported as invalid only, since a speed worked out
    // from it would mean nothing. The other cases stand on both sides of the border: 0.17 s is
    // enough for 40°, 0.169 s is not.
    const Case cases[] = {
        {"natural speed", axisBlock(1, "axis1", 0, 0), {}},
        {"exactly the natural duration (40° take 0.17 s)", axisBlock(1, "axis1", 0, 130, 0.17), {}},
        {"a millisecond short", axisBlock(1, "axis1", 0, 130, 0.169), {"too-fast"}},
        {"below the minimum, which the timeline stretches", axisBlock(1, "axis1", 0, 92, 0.02), {}},
        {"a gripper too fast", gripperBlock(1, 0, "grip", 0.3), {"too-fast"}},
        {"beside the other findings of its block",
         axisBlock(1, "axis1", -1, 130, 0.06),
         {"negative-start", "too-fast"}},
        {"an invalid duration is not also too fast",
         axisBlock(1, "axis1", 0, 130, 0.0),
         {"bad-duration"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(codesOf(validate({c.block}, &model)), c.codes) << c.name;

    const ValidationResult result = validate({axisBlock(4, "axis1", 0, 130, 0.06)}, &model);
    const QList<Issue> expected = {
        blockIssue("warning", "too-fast", "Axis-1: faster than the servo",
                   "Moving 40.0° in 0.06 s needs at least 0.17 s at the servo's rated speed.",
                   "Lengthen the block to at least 0.17 s, or switch it to natural speed.", 4)};
    EXPECT_EQ(result.issues, expected);
    // Being too fast is a warning: the plan stays valid, and the block is listed among the
    // warnings.
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.warningBlockIds, QList<int>{4});

    // The travel is the block's own, from the previous target; 30° need 0.128 s, so 0.13 s.
    const ValidationResult second =
        validate({axisBlock(1, "axis1", 0, 150, 1.0), axisBlock(2, "axis1", 2, 120, 0.1)}, &model);
    ASSERT_EQ(second.issues.size(), 1);
    EXPECT_EQ(second.issues[0].message,
              QStringLiteral("Moving 30.0° in 0.10 s needs at least 0.13 s at the servo's rated "
                             "speed."));
    EXPECT_EQ(second.issues[0].blockIds, QList<int>{2});
}

TEST(ViolationWindows, NoBreakEscapesTheSamplesAndTheExactPass)
{
    // Random quick moves of Axis-2 and Axis-3 on ruled joints, checked every 0.1 ms against
    // angleAt: every broken instant lies in a window of the exact pass, or next to a sampled
    // window (between the samples around it); every exact window is broken at its worst time,
    // and nothing in it is worse.
    std::mt19937 random(4711);
    // All random values come from the one seeded generator, so the plans depend on the order of
    // the draws. An additional draw anywhere changes the plans that follow it.
    const auto uniform = [&random](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    const auto chance = [&random](double p) { return std::bernoulli_distribution(p)(random); };
    const QString axis2 = QStringLiteral("axis2");
    const QString axis3 = QStringLiteral("axis3");
    int exactWindows = 0;

    for (int plan = 0; plan < 300; ++plan) {
        RobotModel model = RobotModels::tolvekArmDemo();
        if (chance(0.3))
            model.motionProfile = QStringLiteral("linear");
        // Pairs of moves that set the two joints near a band edge and then travel together, one
        // a few milliseconds behind the other, and a few moves of either joint alone.
        QList<Block> blocks;
        int id = 1;
        double at = 0.0;
        // Near the order rule's edge the spread is relaxed to 0°–140°, or it would be broken.
        const int edge = int(random() % 3);
        // Edge 0 puts the joints close together, edge 1 about 40° apart and edge 2 about 140°
        // apart. The rule with index 0 is the spread.
        if (edge == 0)
            model.constraints[0].minDifference = 0.0;
        const int pairs = std::uniform_int_distribution<int>(1, 4)(random);
        for (int pair = 0; pair < pairs; ++pair) {
            const double travel = uniform(-60, 60);
            // Times are rounded to whole milliseconds. The sign of the lag decides which joint
            // leads, and 0 makes them travel together.
            const double lag = PlanMath::roundTo(uniform(-0.006, 0.006), 3);
            const double duration = PlanMath::roundTo(uniform(0.05, 0.09), 3);
            // How far the leading joint gets ahead; Axis-3 sits about that far inside an edge.
            double lead = 0.0;
            // Searches for the greatest gap between two copies of the profile that are shifted
            // against each other by the lag, as a fraction of the travel. With 5 ms in 50 ms the
            // shift is 0.1, which for the linear profile gives a lead of 0.1, or 6° of a 60° move.
            // The loop runs past 1 so that the end of the later copy is covered as well.
            for (double p = 0.0; p <= 1.0 + std::abs(lag) / duration; p += 0.001) {
                lead = std::max(lead, std::abs(PlanMath::applyProfile(p, model.motionProfile) -
                                               PlanMath::applyProfile(p - std::abs(lag) / duration,
                                                                      model.motionProfile)));
            }
            // A factor below 1 leaves less room than the lead needs, so a lead towards the edge
            // goes slightly over it; a factor above 1 keeps it just inside. The plans thus gather
            // around the border between broken and kept, where a mistake in the exact pass would
            // show.
            const double margin = std::abs(travel) * lead * uniform(0.8, 1.05);
            const double gaps[] = {margin, 40 + margin, 140 - margin};
            const double gap = gaps[edge];
            // The upper bound keeps Axis-3's first target at or below 160° and does not fall below
            // 20: for edge 2 it is 160 - (140 - margin) = 20 + margin. The travel may still lead
            // outside 0°–180°, which does not matter here, because the timeline is built without
            // validating the plan.
            const double from = uniform(20, 160 - std::max(gap, 0.0));
            at = PlanMath::roundTo(at + uniform(0.05, 0.3), 3);
            // The first two moves bring both joints to their places at the same time, and the next
            // two make them travel by the same angle, shifted only by the lag.
            blocks.append(axisBlock(id++, axis2, at, from, duration));
            blocks.append(axisBlock(id++, axis3, at, from + gap, duration));
            at = PlanMath::roundTo(at + duration + uniform(0.0, 0.1), 3);
            blocks.append(axisBlock(id++, axis2, at, from + travel, duration));
            blocks.append(axisBlock(id++, axis3, at + lag, from + gap + travel, duration));
            // The additional 10 ms are more than the largest lag of 6 ms, so a late Axis-3 has
            // finished before the next pair begins.
            at += duration + 0.01;
        }
        // The loop runs only for 1 or 2, so some plans get no extra move. The extra ones start
        // anywhere in the plan and may overlap the pairs, which brings in jumps and cut-off
        // movements.
        for (int extra = std::uniform_int_distribution<int>(-2, 2)(random); extra > 0; --extra) {
            blocks.append(axisBlock(
                id++, chance(0.5) ? axis2 : axis3, PlanMath::roundTo(uniform(0, at), 3),
                PlanMath::roundTo(uniform(20, 160), 1), PlanMath::roundTo(uniform(0.05, 0.3), 3)));
        }
        const PlanMath::Timeline timeline = PlanMath::build(blocks, model);
        const QList<double> times =
            PlanMath::sampleTimes(timeline, Validator::SAMPLE_STEP, Validator::HOLD_PADDING);

        for (const RobotModels::Constraint &rule : model.constraints) {
            const QList<Validator::ViolationWindow> sampled =
                Validator::scanViolationWindows(timeline, rule, times);
            const QList<Validator::ViolationWindow> exact =
                Validator::exactViolationWindows(timeline, rule, times, sampled);
            exactWindows += int(exact.size());
            // Evaluates the rule anew from the two angles, so that the windows are not checked
            // with the code that made them. The result is 0 while the rule holds, and otherwise
            // the number of degrees by which it is broken.
            const auto deviation = [&](double t) {
                const double a = PlanMath::angleAt(timeline, rule.jointA, t);
                const double b = PlanMath::angleAt(timeline, rule.jointB, t);
                if (rule.type == QLatin1String("angleOrder"))
                    return std::max(a - b, 0.0);
                const double difference = std::abs(a - b);
                return std::max(
                    {*rule.minDifference - difference, difference - *rule.maxDifference, 0.0});
            };
            // The sample times around a sampled window: every break between them is its own.
            const auto aroundSampled = [&](double t) {
                // A sampled window ends on broken samples, but the break itself may reach almost
                // to the next sample on either side. The exact pass leaves these margins to the
                // sampled window. The lookup by equality works because the window's ends are
                // copied from the sample times; at either end of the list the margin is open.
                for (const Validator::ViolationWindow &window : sampled) {
                    const qsizetype first = times.indexOf(window.from);
                    const qsizetype last = times.indexOf(window.to);
                    const double lo = first > 0 ? times[first - 1] : -1.0;
                    const double hi = last + 1 < times.size() ? times[last + 1] : Inf;
                    if (t >= lo && t <= hi)
                        return true;
                }
                return false;
            };
            const auto inExact = [&](double t) {
                return std::any_of(exact.cbegin(), exact.cend(), [t](const auto &window) {
                    return t >= window.from - 1e-9 && t <= window.to + 1e-9;
                });
            };

            // The steps of 0.1 ms are much finer than the samples, so they also land in short
            // breaks between them. An instant above the tolerance that neither kind of window
            // explains stops the test, with the plan, rule and time in the message.
            for (double t = 0.0; t <= times.constLast(); t += 0.0001) {
                if (deviation(t) > 0.000001) {
                    ASSERT_TRUE(inExact(t) || aroundSampled(t))
                        << "plan " << plan << ' ' << rule.id.toStdString() << " t=" << t;
                }
            }
            for (const Validator::ViolationWindow &window : exact) {
                EXPECT_GT(deviation(window.worstTime), 0.000001) << "plan " << plan;
                EXPECT_EQ(deviation(window.worstTime), window.worstDeviation) << "plan " << plan;
                EXPECT_TRUE(window.from <= window.worstTime && window.worstTime <= window.to);
                // Looks for anything worse inside the window, in steps of 0.01 ms. The allowance
                // of 1e-9 covers rounding only.
                for (double t = window.from; t <= window.to; t += 0.00001)
                    ASSERT_LE(deviation(t), window.worstDeviation + 1e-9) << "plan " << plan;
            }
        }
    }
    EXPECT_GT(exactWindows, 20); // the plans do break rules between samples
}

namespace {

// Compares all fields exactly, since both searches are meant to give the same numbers and not just
// similar ones. Two NaNs count as equal here: a target that is not a number can carry NaN into a
// window, and plain equality would then call identical windows different. The sizes are compared
// first, because std::equal would otherwise read beyond a shorter second list.
bool sameWindows(const QList<Validator::ViolationWindow> &x,
                 const QList<Validator::ViolationWindow> &y)
{
    const auto same = [](const Validator::ViolationWindow &p, const Validator::ViolationWindow &q) {
        const auto equal = [](double a, double b) {
            return a == b || (std::isnan(a) && std::isnan(b));
        };
        return equal(p.from, q.from) && equal(p.to, q.to) && equal(p.worstTime, q.worstTime) &&
               equal(p.worstDeviation, q.worstDeviation) && equal(p.worstA, q.worstA) &&
               equal(p.worstB, q.worstB);
    };
    return x.size() == y.size() && std::equal(x.cbegin(), x.cend(), y.cbegin(), same);
}

} // namespace

TEST(ViolationWindows, VisitingOnlyWhereBreaksArePossibleChangesNoWindow)
{
    // The validator visits the samples only where the solved motion comes near a break. Its
    // windows must be exactly those of the full scan of sampleTimes plus the exact pass, on
    // plans full of long broken holds, overlaps, broken targets and moves past the grid's end.
    std::mt19937 random(99);
    const auto uniform = [&random](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    const auto chance = [&random](double p) { return std::bernoulli_distribution(p)(random); };
    // No rule concerns axis1, so its moves add segments that the search has to pass over without
    // effect on the windows.
    const QString joints[] = {QStringLiteral("axis1"), QStringLiteral("axis2"),
                              QStringLiteral("axis3")};
    int windowCount = 0;
    for (int plan = 0; plan < 150; ++plan) {
        RobotModel model = RobotModels::tolvekArmDemo();
        if (chance(0.3))
            model.motionProfile = QStringLiteral("linear");
        QList<Block> blocks;
        // Up to 14 blocks within about 30 s on three joints overlap often, and a count of 0 leaves
        // just the starting pose.
        const int count = std::uniform_int_distribution<int>(0, 14)(random);
        for (int id = 1; id <= count; ++id) {
            double target = PlanMath::roundTo(uniform(0, 180), 1);
            // Now and then a target is NaN or infinite, so that the shortened search also has to
            // agree with the full scan where angles cannot be compared normally.
            if (chance(0.03))
                target = chance(0.5) ? NaN : Inf;
            std::optional<double> duration;
            // Without a value the block moves at natural speed, which gives durations that are not
            // rounded to milliseconds here.
            if (chance(0.7))
                duration = PlanMath::roundTo(uniform(0.02, 4), 3);
            blocks.append(axisBlock(id, joints[random() % 3], PlanMath::roundTo(uniform(0, 30), 3),
                                    target, duration));
        }
        // Holds for plans 7, 37, 67, 97 and 127. These runs are few because each has a long
        // stretch of samples to scan in full.
        if (plan % 30 == 7) // past the last point of the sampling grid
            blocks.append(axisBlock(99, "axis2", 20005.013, 150, 2.0));
        const PlanMath::Timeline timeline = PlanMath::build(blocks, model);
        const QList<double> times =
            PlanMath::sampleTimes(timeline, Validator::SAMPLE_STEP, Validator::HOLD_PADDING);
        // Needs the same step and padding as the list of times above. With other values the two
        // searches would visit different samples, and their windows could differ without a mistake
        // in either.
        const PlanMath::SampleSchedule schedule(timeline, Validator::SAMPLE_STEP,
                                                Validator::HOLD_PADDING);

        for (const RobotModels::Constraint &rule : model.constraints) {
            const QList<Validator::ViolationWindow> sampled =
                Validator::scanViolationWindows(timeline, rule, times);
            const QList<Validator::ViolationWindow> between =
                Validator::exactViolationWindows(timeline, rule, times, sampled);
            // The full scan and the exact pass each give their own list, so the two are joined and
            // sorted by start to match the single list of the combined search. The stable sort
            // keeps a sampled window ahead of an exact one with the same start.
            QList<Validator::ViolationWindow> expected = sampled + between;
            std::stable_sort(expected.begin(), expected.end(),
                             [](const auto &x, const auto &y) { return x.from < y.from; });
            ASSERT_TRUE(
                sameWindows(Validator::violationWindows(timeline, rule, schedule), expected))
                << "plan " << plan << ' ' << rule.id.toStdString();
            windowCount += int(expected.size());
        }
    }
    // Guards against a comparison of empty lists: if the random plans hardly broke a rule, the
    // equality above would prove little.
    EXPECT_GT(windowCount, 100);
}
