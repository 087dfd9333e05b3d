#include "validator.h"

#include "planfixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>

using PlanMath::Block;
using PlanFixtures::axisBlock;
using PlanFixtures::examplePlan;
using PlanFixtures::gripperBlock;
using RobotModels::RobotModel;
using Validator::Issue;
using Validator::validate;
using Validator::ValidationResult;
using Validator::BOARD_CLOCK_LIMIT_MS;
using Validator::BOARD_FLASH_BYTES;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

const QString SPREAD = QStringLiteral("axis2-axis3-difference");
const QString ORDER = QStringLiteral("axis2-not-above-axis3");
const QString STARTING_POSE_HINT = QStringLiteral(
    "The starting pose already breaks this rule. Adjust the start angles in Robot Model → Servo "
    "channels, or add an opening movement.");

RobotModels::Joint &jointOf(RobotModel &model, const char *id)
{
    return *RobotModels::findJoint(&model, QLatin1String(id));
}

RobotModels::Constraint &ruleOf(RobotModel &model, const QString &id)
{
    for (RobotModels::Constraint &rule : model.constraints) {
        if (rule.id == id)
            return rule;
    }
    throw std::logic_error("no such rule");
}

QStringList codesOf(const ValidationResult &result)
{
    QStringList codes;
    for (const Issue &issue : result.issues)
        codes.append(issue.code);
    return codes;
}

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
    RobotModel model = RobotModels::tolvekArmDemo();
};

TEST_F(ValidatorTest, WithoutModelOnlyTheNoModelError)
{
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
         "Axis-2 / Axis-3 spread violated from 0.00 s to 0.25 s",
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
         "Axis-2 / Axis-3 spread violated from 1.02 s to 2.25 s",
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
        "Axis-2 below Axis-3 violated from 1.14 s to 2.25 s",
        "Axis-2 = 60.0° is above Axis-3 = 20.0°, by 40.0°. Axis-2 must stay at or below Axis-3.",
        "At 2.00 s, either raise Axis-3 to at least 60.0° or lower Axis-2 to at most 20.0°.",
        {1},
        2.0};

    ValidationResult result = validate(plan, &model);
    EXPECT_EQ(result.issues, (QList<Issue>{spread, order}));
    EXPECT_EQ(result.errorBlockIds, QList<int>{1});

    ruleOf(model, SPREAD).enabled = false;
    result = validate(plan, &model);
    EXPECT_EQ(result.issues, QList<Issue>{order});

    ruleOf(model, ORDER).enabled = false;
    EXPECT_TRUE(validate(plan, &model).ok);
}

TEST_F(ValidatorTest, RulesThatCannotBeEvaluatedAreSkipped)
{
    jointOf(model, "axis2").homeAngle = 150; // breaks both rules from the start
    ASSERT_EQ(validate({}, &model).errorCount, 2);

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
            m.constraints.removeLast();
            m.constraints[0].maxDifference.reset();
        },
        [](RobotModel &m) { m.joints.clear(); },
    };
    for (const auto &edit : edits) {
        RobotModel edited = model;
        edit(edited);
        const ValidationResult result = validate({}, &edited);
        EXPECT_TRUE(result.ok);
        EXPECT_TRUE(result.issues.isEmpty()) << codesOf(result).join(u' ').toStdString();
    }
}

TEST_F(ValidatorTest, OverlapOnOneAxis)
{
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
        QStringLiteral("Change the angle, or widen the limits in Robot Model → Hardware.");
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
                     "Pick Grip or Release in the block inspector.", 3)}},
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
             jointOf(m, "axis1").mechMin = 100;
             jointOf(m, "axis1").mechMax = 80;
         },
         {"limits-out-of-range"}},
        {"command range wider than the sketch maps",
         [](RobotModel &m) { jointOf(m, "axis1").nominalMax = 270; }, {}},
        {"limit inside a wider command range, outside the sketch's",
         [](RobotModel &m) {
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
             ruleOf(m, SPREAD).minDifference = 150;
             ruleOf(m, SPREAD).maxDifference = 10;
             ruleOf(m, SPREAD).enabled = false;
         },
         {}},
    };
    for (const Case &c : cases) {
        RobotModel edited = model;
        c.edit(edited);
        const ValidationResult result = validate({}, &edited);
        EXPECT_EQ(codesOf(result), c.codes) << c.name;
        EXPECT_EQ(result.ok, c.codes.isEmpty()) << c.name;
        for (const Issue &issue : result.issues)
            EXPECT_EQ(issue.severity, QStringLiteral("error")) << c.name;
    }
}

TEST_F(ValidatorTest, HardwareFindingsNameTheValuesAndComeFirst)
{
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
    const QList<Block> blocks = {gripperBlock(1, (BOARD_CLOCK_LIMIT_MS - 1000) / 1000.0, "grip", 1.0)};
    model.startDelayMs = 0;
    EXPECT_TRUE(validate(blocks, &model).ok);
    model.startDelayMs = 1;
    EXPECT_EQ(codesOf(validate(blocks, &model)), QStringList{"beyond-board-clock"});
}

// Gripper moves on a rule-free servo, 0.5 s apart: `rows` rows, all valid otherwise.
QList<Block> gripperRows(qsizetype rows)
{
    QList<Block> blocks;
    for (qsizetype i = 0; i < rows; ++i)
        blocks.append(gripperBlock(int(i + 1), 0.5 * double(i), i % 2 ? "release" : "grip", 0.4));
    return blocks;
}

TEST_F(ValidatorTest, MoveTableLargerThanTheFlash)
{
    const qsizetype most = Validator::maxRowsInFlash(model);
    // The board holds about 1 300 rows of 17 bytes beside the rest of the sketch; the estimate
    // stays on the safe side of that.
    EXPECT_GT(most, 1000);
    EXPECT_LT(most, 1300);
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
    EXPECT_EQ(codesOf(validate(gripperRows(1600), &model)), QStringList{"sketch-too-large"});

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
    const Case cases[] = {
        {0, 180, 100, "0.0°–60.0° or 140.0°–180.0°"},
        {0, 180, 60, "0.0°–20.0° or 100.0°–180.0°"},
        {0, 180, 20, "60.0°–160.0°"},
        {0, 180, 170, "30.0°–130.0°"},
        {50, 60, 100, "50.0°–60.0°"},
        {70, 130, 100, "no value inside the mechanical limits of Axis-3"},
    };
    for (const Case &c : cases) {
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
    timeline.motionProfile = QStringLiteral("linear");
    timeline.homeAngles = {{QStringLiteral("a"), 0.0}, {QStringLiteral("b"), 10.0}};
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

    const QList<Validator::ViolationWindow> single =
        Validator::scanViolationWindows(timeline, rule, {0.0, 0.5, 1.0, 1.5, 2.0});
    ASSERT_EQ(single.size(), 1);
    EXPECT_EQ(Validator::windowText(single[0]), QStringLiteral("at 1.00 s"));
}
