#include "arduinogenerator.h"
#include "planmath.h"
#include "robotmodels.h"
#include "validator.h"

#include "planfixtures.h"
#include "sketchtext.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <limits>
#include <optional>
#include <random>

// Readable failure messages.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

using namespace ArduinoGenerator;
using PlanMath::Block;
using PlanFixtures::axisBlock;
using PlanFixtures::examplePlan;
using PlanFixtures::gripperBlock;
using RobotModels::RobotModel;

namespace {

// Stands for a start time that has no value. NaN compares false with everything, so a range check
// written as "too small or too large" would let it through.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Both sides of a comparison become UTF-8 std::string, so gtest prints readable text on a mismatch
// and signs such as ° or → compare correctly with the literals.
std::string s(const QString &text)
{
    return text.toStdString();
}

// Empty parts are kept, so list indices match line numbers, and a text that ends in a line feed
// yields one extra empty entry at the end. The index arithmetic in the tests relies on this.
QStringList linesOf(const QString &text)
{
    return text.split(u'\n');
}

// The lines of `text` from the first line equal to `first`, `count` of them; empty when absent.
QStringList linesFrom(const QString &text, const QString &first, qsizetype count)
{
    const QStringList lines = linesOf(text);
    const qsizetype at = lines.indexOf(first);
    // When fewer than count lines remain, mid returns just those. An absent first line gives an
    // empty list, so the comparison in the caller fails instead of reading at index -1.
    return at < 0 ? QStringList() : lines.mid(at, count);
}

// Comparing a whole block as one string makes gtest show a line-by-line difference, which a
// comparison of two lists would not.
std::string joined(const QStringList &lines)
{
    return s(lines.join(u'\n'));
}

// The sketch for `blocks` on `model`, validated first as the plan document does; a test that
// expects a sketch fails loudly when the plan is not valid.
QString sketchFor(const QList<Block> &blocks, const RobotModel &model)
{
    // The same model goes to validation and generation, because the result carries a timeline that
    // was computed for that model.
    const Validator::ValidationResult result = Validator::validate(blocks, &model);
    // EXPECT is used because an ASSERT macro returns without a value and cannot stand in a
    // function that returns a QString. The test therefore goes on with the text of a rejection
    // notice. The isEmpty check matters because first() must not be called on an empty list.
    EXPECT_TRUE(result.ok) << (result.issues.isEmpty() ? std::string()
                                                       : s(result.issues.first().title));
    return generate(blocks, &model, result);
}

// The fixture plan uses the joint ids axis1, axis2, axis3 and gripper and the command grip, so a
// model passed here has to keep those ids. Names, texts and other values may change as long as the
// plan stays valid.
QString exampleSketch(const RobotModel &model = RobotModels::tolvekArmDemo())
{
    return sketchFor(examplePlan(), model);
}

// Builds a finding by hand, so a rejection test controls severity and wording without needing a
// plan that provokes it. The code is a fixed filler: the expected notice shows title, message and
// hint but no code.
Validator::Issue issue(const QString &severity, const QString &title, const QString &message,
                       const QString &hint)
{
    Validator::Issue found;
    found.severity = severity;
    found.code = QStringLiteral("test");
    found.title = title;
    found.message = message;
    found.hint = hint;
    return found;
}

} // namespace

// ---- Text helpers ---------------------------------------------------------------------------

TEST(TextHelpers, FixedDecimalsRoundHalfUpAndNeverShowMinusZero)
{
    struct Case
    {
        double value;
        int decimals;
        const char *expected;
    };
    // The value is scaled, rounded with halves going up, and scaled back. So 0.125 becomes 12.5,
    // then 13, and gives 0.13, while -2.25 becomes -22.5 and goes up to -22, giving -2.2 and not
    // -2.3. For -0.04 the scaled -0.4 rounds to zero, whose minus sign must not show.
    const Case cases[] = {
        {1.255, 2, "1.25"}, // 1.255 * 100 lies just below 125.5
        {0.125, 2, "0.13"},  {-0.04, 1, "0.0"},  {90, 1, "90.0"},      {6, 2, "6.00"},
        {11.5, 3, "11.500"}, {-2.25, 1, "-2.2"}, {59.5686, 1, "59.6"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(s(f(c.value, c.decimals)), c.expected) << c.value << " with " << c.decimals;
    // 12.25 scaled by ten is exactly 122.5, so this checks the default number of decimals and the
    // upward half at once.
    EXPECT_EQ(s(f(12.25)), "12.3") << "one decimal by default";
}

TEST(TextHelpers, Hex8WritesUpperCaseWithAtLeastTwoDigits)
{
    struct Case
    {
        double value;
        const char *expected;
    };
    // The argument is a double and is rounded before it is written: 127.5 becomes 128, which is
    // 0x80, while 127.4 becomes 127, which is 0x7F. Two digits are a minimum and not a limit, so
    // 4095 keeps all three.
    const Case cases[] = {{64, "0x40"},    {5, "0x05"},     {255, "0xFF"},  {0, "0x00"},
                          {127.5, "0x80"}, {127.4, "0x7F"}, {4095, "0xFFF"}};
    for (const Case &c : cases)
        EXPECT_EQ(s(hex8(c.value)), c.expected) << c.value;
}

// The text 90.0° has five UTF-16 units but six UTF-8 bytes. Padding to 9 must add four spaces;
// counting bytes would add three and shift every column after an angle by one. A text longer than
// the width comes back whole, so an oversized value breaks the alignment but never loses digits.
TEST(TextHelpers, PaddingCountsUtf16UnitsAndNeverCuts)
{
    EXPECT_EQ(s(pad(QStringLiteral("90.0°"), 9)), "90.0°    ");
    EXPECT_EQ(pad(QStringLiteral("90.0°"), 9).size(), 9);
    EXPECT_EQ(s(padLeft(QStringLiteral("50"), 7)), "     50");
    EXPECT_EQ(s(pad(QStringLiteral("Axis-Long-Name"), 10)), "Axis-Long-Name");
    EXPECT_EQ(s(padLeft(QStringLiteral("12345678"), 7)), "12345678");
    EXPECT_EQ(s(pad(QString(), 3)), "   ");
}

TEST(TextHelpers, EnumNameUpperCasesAndFoldsEveryRunOfOtherCharacters)
{
    struct Case
    {
        const char16_t *id;
        const char *expected;
    };
    // A run of characters other than letters and digits becomes a single underscore, so the four
    // characters between a and b in the fourth case give one. A run at the end is kept as an
    // underscore too. In the last case the first underscore belongs to the SERVO_ prefix and the
    // second replaces the emoji.
    const Case cases[] = {
        {u"axis1", "SERVO_AXIS1"},
        {u"gripper", "SERVO_GRIPPER"},
        {u"wrist-left", "SERVO_WRIST_LEFT"},
        {u"a -- b", "SERVO_A_B"},
        {u"x_y", "SERVO_X_Y"},
        {u"tail-", "SERVO_TAIL_"},
        {u"ellbogen\u00B0", "SERVO_ELLBOGEN_"},
        {u"\U0001F916bot", "SERVO__BOT"}, // a surrogate pair is one character
    };
    for (const Case &c : cases) {
        RobotModels::Joint joint;
        joint.id = QString::fromUtf16(c.id);
        EXPECT_EQ(s(enumName(joint)), c.expected) << s(joint.id);
    }
}

// ---- Header ---------------------------------------------------------------------------------

TEST(Header, ExamplePlanOnTheDemoArm)
{
    const QString sketch = exampleSketch();
    // Each row's from angle is the angle the joint has reached by then: Axis-1 starts at its 90°
    // start angle, and its second row continues from the 60° that the first one reached. The
    // gripper goes to 0° because that is the angle of its command. The total of 11.500 s is 10.5 +
    // 1 and leaves out the start delay.
    const QStringList expected = {
        "/*",
        " * Tolvek-Arm Demo – generated movement sequence",
        " * Produced by Orvane Robot Programmer. Edits are overwritten on regenerate.",
        " *",
        " * Controller : Arduino Uno",
        " * Driver     : PCA9685 (16-channel I2C PWM expander) @ 0x40",
        " * Servos     : MG996R (4 channels)",
        " * Sequence   : 11.500 s, after a 1000 ms start delay",
        " * Startup    : no homing – the arm keeps the pose it is in",
        " * Motion     : eased (smoothstep) – gentle at both ends",
        " *",
        " * Timeline",
        " * start    end      axis      from     to       duration",
        " * 0.00 s   6.00 s   Axis-1    90.0°    60.0°    6.00 s",
        " * 0.00 s   10.00 s  Axis-2    60.0°    100.0°   10.00 s",
        " * 0.00 s   10.00 s  Axis-3    120.0°   160.0°   10.00 s",
        " * 7.00 s   10.00 s  Axis-1    60.0°    120.0°   3.00 s",
        " * 10.50 s  11.50 s  Gripper   90.0°    0.0°     1.00 s   (Grip)",
        " *",
        " * Rows that share a start time begin together; rows never block each other.",
        " *",
        " * Constraint: Axis-2 / Axis-3 spread – 40° ≤ |Axis-2 − Axis-3| ≤ 140° (checked)",
        " * Constraint: Axis-2 below Axis-3 – Axis-2 ≤ Axis-3 (checked)",
        " */",
    };
    // Just the leading lines are cut out, as many as are expected, so the comparison does not
    // depend on what follows the header.
    EXPECT_EQ(joined(linesOf(sketch).mid(0, expected.size())), joined(expected));
    EXPECT_EQ(linesOf(sketch).at(expected.size()), QString()) << "one empty line after it";
}

TEST(Header, RowsThatStartTogetherAreListedByEnumNameWhateverTheBlockOrder)
{
    QList<Block> blocks = examplePlan();
    // After reversing, the Axis-1 move at 0 s is the last block and gets the highest id, yet it
    // must still be the first row. On the demo arm the joint order and the order of the enum names
    // agree, so this test cannot tell one from the other; the move table test with reversed joints
    // does.
    std::reverse(blocks.begin(), blocks.end());
    // Fresh ids in reverse creation order as well, so neither list order nor ids decide.
    for (qsizetype i = 0; i < blocks.size(); ++i)
        blocks[i].blockId = int(i) + 1;
    // Seven lines are taken: the Timeline heading, the column titles and the five rows. The mid(2)
    // drops the first two, so the row indices below start at 0.
    const QStringList rows =
        linesFrom(sketchFor(blocks, RobotModels::tolvekArmDemo()), QStringLiteral(" * Timeline"), 7)
            .mid(2);
    // This has to be an ASSERT, since the checks below index into the list and a shorter one would
    // be read past its end.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_TRUE(rows[0].contains(QStringLiteral("Axis-1    90.0°")));
    EXPECT_TRUE(rows[1].contains(QStringLiteral("Axis-2")));
    EXPECT_TRUE(rows[2].contains(QStringLiteral("Axis-3")));
    EXPECT_TRUE(rows[3].contains(QStringLiteral("Axis-1    60.0°")));
    EXPECT_TRUE(rows[4].contains(QStringLiteral("Gripper")));
}

TEST(Header, EmptyTimelineSaysWhatTheSketchDoesWithAndWithoutHoming)
{
    // Homing changes two lines of the header: the Startup line, and the sentence that replaces the
    // table when there are no rows. The rest must be the same in both passes, including the
    // constraint lines, which are written even when nothing moves.
    for (const bool homing : {false, true}) {
        RobotModel model = RobotModels::tolvekArmDemo();
        model.startupHoming = homing;
        const QString sketch = sketchFor({}, model);
        const QStringList expected = {
            " * Sequence   : 0.000 s, after a 1000 ms start delay",
            homing ? " * Startup    : servos driven to their start angles"
                   : " * Startup    : no homing – the arm keeps the pose it is in",
            " * Motion     : eased (smoothstep) – gentle at both ends",
            " *",
            homing ? " * The timeline is empty. This sketch only homes the servos."
                   : " * The timeline is empty. This sketch commands no movement.",
            " *",
            " * Constraint: Axis-2 / Axis-3 spread – 40° ≤ |Axis-2 − Axis-3| ≤ 140° (checked)",
        };
        EXPECT_EQ(joined(linesFrom(sketch, expected.first(), expected.size())), joined(expected))
            << "homing " << homing;
    }
}

TEST(Header, ModelTextsAndRulesAreWrittenAsStored)
{
    RobotModel model = RobotModels::tolvekArmDemo();
    model.constraints[0].minDifference = 55; // the description follows the band
    model.constraints[1].enabled = false;
    model.motionProfile = QStringLiteral("linear");
    model.i2cAddress = 0x41;
    model.joints[1].name = QStringLiteral("Shoulder-Lift"); // ten characters or more: the column widens
    const QList<Block> blocks = {axisBlock(1, QStringLiteral("axis2"), 0, 70, 2)};
    const QString header =
        buildHeader(&model, PlanMath::build(blocks, model),
                    buildMoveTable(blocks, &model, PlanMath::build(blocks, model)));
    const QStringList lines = linesOf(header);
    EXPECT_TRUE(lines.contains(" * Driver     : PCA9685 (16-channel I2C PWM expander) @ 0x41"));
    EXPECT_TRUE(lines.contains(" * Motion     : linear – constant speed"));
    EXPECT_TRUE(lines.contains(" * start    end      axis          from     to       duration"))
        << s(header);
    EXPECT_TRUE(lines.contains(" * 0.00 s   2.00 s   Shoulder-Lift 60.0°    70.0°    2.00 s"))
        << s(header);
    EXPECT_TRUE(lines.contains(
        " * Constraint: Axis-2 / Axis-3 spread – 55° ≤ |Shoulder-Lift − Axis-3| ≤ 140° (checked)"))
        << s(header);
    EXPECT_TRUE(lines.contains(" * Constraint: Axis-2 below Axis-3 – Shoulder-Lift ≤ Axis-3 (disabled)"));
    EXPECT_FALSE(header.endsWith(u'\n'));

    model.constraints.clear();
    EXPECT_TRUE(buildHeader(&model, PlanMath::build({}, model), {}).endsWith(" *\n */"));
}

// ---- Sections -------------------------------------------------------------------------------

TEST(Sketch, ExamplePlanTablesAndConstants)
{
    const QString sketch = exampleSketch();
    const QStringList servoIds = {
        "  SERVO_AXIS1,      // Axis-1 – Base rotation",
        "  SERVO_AXIS2,      // Axis-2 – Shoulder",
        "  SERVO_AXIS3,      // Axis-3 – Elbow",
        "  SERVO_GRIPPER,    // Gripper – Servo gripper",
        "  SERVO_COUNT",
    };
    EXPECT_EQ(joined(linesFrom(sketch, servoIds.first(), servoIds.size())), joined(servoIds));

    const QStringList config = {
        "static const ServoConfig SERVO_CONFIG[SERVO_COUNT] = {",
        "  /* SERVO_AXIS1     */ {  0,  500, 2500,    0.0f,  180.0f,   90.0f, false },",
        "  /* SERVO_AXIS2     */ {  1,  500, 2500,    0.0f,  180.0f,   60.0f, false },",
        "  /* SERVO_AXIS3     */ {  2,  500, 2500,    0.0f,  180.0f,  120.0f, true  },",
        "  /* SERVO_GRIPPER   */ {  3,  500, 2500,    0.0f,   90.0f,   90.0f, false }",
        "};",
        "",
        "// Named gripper positions (absolute servo angles).",
        "static const float GRIPPER_GRIP_ANGLE_DEG = 0.0f;",
        "static const float GRIPPER_RELEASE_ANGLE_DEG = 90.0f;",
        "",
    };
    EXPECT_EQ(joined(linesFrom(sketch, config.first(), config.size())), joined(config));

    // Each row: the servo, its start in ms after the row above, its duration, its target in
    // hundredths of a degree.
    const QStringList plan = {
        "struct ServoMove {          // 7 bytes of program memory per row",
        "  uint8_t  servo;",
        "  uint16_t afterPreviousMs; // start, in ms after the start of the row above",
        "  uint16_t durationMs;",
        "  uint16_t toCentiDeg;      // absolute target in hundredths of a degree:",
        "};                          // 12000 is 120.00 degrees",
        "",
        "static const ServoMove MOVE_PLAN[] PROGMEM = {",
        "  // t = 0.000 s – Axis-1 90.0° → 60.0° over 6.000 s",
        "  { SERVO_AXIS1,            0,    6000,   6000 },",
        "  // t = 0.000 s – Axis-2 60.0° → 100.0° over 10.000 s",
        "  { SERVO_AXIS2,            0,   10000,  10000 },",
        "  // t = 0.000 s – Axis-3 120.0° → 160.0° over 10.000 s",
        "  { SERVO_AXIS3,            0,   10000,  16000 },",
        "  // t = 7.000 s – Axis-1 60.0° → 120.0° over 3.000 s",
        "  { SERVO_AXIS1,         7000,    3000,  12000 },",
        "  // t = 10.500 s – Gripper 90.0° → 0.0° over 1.000 s  (Grip)",
        "  { SERVO_GRIPPER,       3500,    1000,      0 }",
        "};",
        "static const uint8_t  MOVE_COUNT = sizeof(MOVE_PLAN) / sizeof(MOVE_PLAN[0]);",
        "static const uint32_t SEQUENCE_DURATION_MS = 11500UL;",
    };
    EXPECT_EQ(joined(linesFrom(sketch, plan.first(), plan.size())), joined(plan));

    const QStringList lines = linesOf(sketch);
    for (const char *line : {
             "static const uint8_t  PWM_DRIVER_I2C_ADDRESS  = 0x40;",
             "static const uint16_t PWM_DRIVER_FREQUENCY_HZ = 50;      // standard analog servo "
             "rate",
             "static const uint32_t PWM_DRIVER_OSCILLATOR_HZ = 27000000UL;",
             "// The chip divides its oscillator by 4096 * (prescale + 1), and the",
             "// prescale is a whole number: for the two values above setPWMFreq()",
             "// loads 131, so the PWM really runs at 49.94 Hz. Every pulse is timed from",
             "// that rate. Regenerate after changing the frequency or the oscillator.",
             "static const uint8_t  PWM_DRIVER_PRESCALE     = 131;",
             "// Servo command range as specified by the MG996R datasheet.",
             "static const float SERVO_NOMINAL_MIN_DEG = 0.0f;",
             "static const float SERVO_NOMINAL_MAX_DEG = 180.0f;",
             "static const bool     STARTUP_HOMING       = false;",
             "static const uint32_t START_DELAY_MS       = 1000UL;",
             "static const uint32_t HOLD_REFRESH_MS      = 1000UL;",
             "static const bool     RELEASE_AFTER_SEQUENCE = false;",
             "static const uint16_t UPDATE_INTERVAL_MS   = 20;   // servo refresh period",
             "static const bool     REPEAT_SEQUENCE      = false;  // set true to loop forever",
             "void gripperGrip() { writeServoAngle(SERVO_GRIPPER, GRIPPER_GRIP_ANGLE_DEG, true); } "
             " "
             "// 0.0°",
             "void gripperRelease() { writeServoAngle(SERVO_GRIPPER, GRIPPER_RELEASE_ANGLE_DEG, "
             "true); }  // 90.0°",
         })
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line;
}

TEST(Sketch, AssemblyKeepsOneEmptyLineBetweenPiecesAndEndsWithOneLineFeed)
{
    const QString sketch = exampleSketch();
    EXPECT_TRUE(sketch.endsWith(QStringLiteral("  applyPlanAt(elapsedMs, force);\n}\n")));
    EXPECT_FALSE(sketch.contains(QStringLiteral("\n\n\n")));
    EXPECT_FALSE(sketch.contains(u'\r'));
    const QStringList includes = {
        " */",
        "",
        "#include <Wire.h>",
        "#include <Adafruit_PWMServoDriver.h>   // Library Manager: \"Adafruit PWM Servo Driver "
        "Library\"",
        "",
        "// ===========================================================================",
        "// 1. Hardware configuration",
    };
    EXPECT_EQ(joined(linesFrom(sketch, includes.first(), includes.size())), joined(includes));
    for (const char *heading :
         {"// 2. Movement plan", "// 3. Runtime", "// 4. Arduino entry points"}) {
        const QStringList lines = linesOf(sketch);
        const qsizetype at = lines.indexOf(QString::fromUtf8(heading));
        ASSERT_GT(at, 2) << heading;
        EXPECT_EQ(lines.at(at - 2), QString()) << heading;
        EXPECT_NE(lines.at(at - 3), QString()) << heading;
    }
    const QStringList gripper = {
        "}",
        "",
        "// ---------------------------------------------------------------------------",
        "// Gripper commands. The sequence above already contains the gripper moves;",
    };
    EXPECT_TRUE(sketch.contains(gripper.join(u'\n')));
}

TEST(Sketch, EmptyPlanGetsAPlaceholderRowAndCountsNothing)
{
    const QString sketch = sketchFor({}, RobotModels::tolvekArmDemo());
    const QStringList expected = {
        "// The timeline is empty – this sketch commands no movement.",
        "static const ServoMove MOVE_PLAN[1] PROGMEM = {",
        "  { 0, 0, 0, 0 }   // placeholder, not executed",
        "};",
        "static const uint8_t  MOVE_COUNT = 0;",
        "static const uint32_t SEQUENCE_DURATION_MS = 0UL;",
    };
    EXPECT_EQ(joined(linesFrom(sketch, expected.first(), expected.size())), joined(expected));
}

TEST(Sketch, LinearProfileChangesExactlyTwoLinesOfTheRuntime)
{
    RobotModel linear = RobotModels::tolvekArmDemo();
    linear.motionProfile = QStringLiteral("linear");
    const RobotModel demo = RobotModels::tolvekArmDemo();
    const QStringList eased = linesOf(buildRuntimeSection(&demo, 5));
    const QStringList flat = linesOf(buildRuntimeSection(&linear, 5));
    // The eased text explains its curve in three comment lines and the linear text in one, hence
    // the difference of two. Every index behind that comment is therefore two higher in eased than
    // in flat.
    ASSERT_EQ(eased.size(), flat.size() + 2);

    const QString comment = QStringLiteral("// Shape of a movement between 0 and 1.");
    const qsizetype at = eased.indexOf(comment);
    ASSERT_GE(at, 0);
    EXPECT_EQ(eased.mid(0, at + 1), flat.mid(0, at + 1));
    EXPECT_EQ(s(flat.at(at + 1)),
              "// Linear: constant speed for the whole travel. Matches the planner.");
    // The three lines between the explanation and the return statement must match: they are at + 4
    // to at + 6 in the eased text and at + 2 to at + 4 in the linear one.
    EXPECT_EQ(eased.mid(at + 4, 3), flat.mid(at + 2, 3));
    EXPECT_EQ(s(eased.at(at + 7)), "  return progress * progress * (3.0f - 2.0f * progress);");
    EXPECT_EQ(s(flat.at(at + 5)), "  return progress;");
    // Everything after the return statement is the same, so the profile has no influence on
    // timing, clamping or output beyond this function.
    EXPECT_EQ(eased.mid(at + 8), flat.mid(at + 6));
}

// The Uno's int is 16 bits and its static data lives in 2 KB of RAM: these lines keep the
// sketch correct there.
TEST(Sketch, RuntimeIsSafeOnTheUno)
{
    const RobotModel demo = RobotModels::tolvekArmDemo();
    const QStringList lines = linesOf(buildRuntimeSection(&demo, 5));
    const QStringList ticks = {
        "  // One PWM period is 4096 ticks, each (prescale + 1) oscillator cycles long.",
        "  const float usPerTick =",
        "      ((float)PWM_DRIVER_PRESCALE + 1.0f) * 1000000.0f / (float)PWM_DRIVER_OSCILLATOR_HZ;",
        "  // 4096 would be the full-off bit and cut the servo: stay one tick below it.",
        "  const float ticks = (pulseUs / usPerTick) + 0.5f;",
        "  return ticks < 4095.0f ? (uint16_t)ticks : 4095;",
        "}",
    };
    EXPECT_EQ(joined(lines.mid(lines.indexOf(ticks.first()), ticks.size())), joined(ticks));
    EXPECT_TRUE(lines.contains("  const float pulseUs = cfg.minPulseUs + ((float)cfg.maxPulseUs "
                               "- (float)cfg.minPulseUs) * ratio;"));
    // The table is read from program memory, a row at a time; the cursor's start sums the
    // rows' steps in 32 bits.
    const QStringList row = {
        "  while (nextRow < MOVE_COUNT) {",
        "    // The table lives in program memory, so each row is copied out before use.",
        "    ServoMove move;",
        "    memcpy_P(&move, &MOVE_PLAN[nextRow], sizeof move);",
        "    const uint32_t startMs = cursorStartMs + move.afterPreviousMs;",
        "    if (elapsedMs < startMs) break;   // has not started yet",
    };
    EXPECT_EQ(joined(lines.mid(lines.indexOf(row.first()), row.size())), joined(row));
    EXPECT_FALSE(lines.contains("    const ServoMove &move = MOVE_PLAN[nextRow];"));
    EXPECT_TRUE(lines.contains("static uint32_t cursorStartMs     = 0;   // start of the row above it"));
    // The hundredths become the same float as the literal of the angle would: the division
    // is exact to the float's rounding.
    EXPECT_TRUE(lines.contains("    state.toAngleDeg   = move.toCentiDeg / 100.0f;"));
}

TEST(Sketch, MoreThan255RowsAreCountedIn16Bits)
{
    // Axis-1 swings between 30° and 150°; nothing else moves, so no rule is touched.
    const auto swings = [](int count) {
        QList<Block> blocks;
        for (int i = 0; i < count; ++i)
            blocks.append(
                axisBlock(i + 1, QStringLiteral("axis1"), i * 0.1, i % 2 ? 150 : 30, 0.1));
        return blocks;
    };
    struct Case
    {
        int rows;
        const char *count;
        const char *cursor;
    };
    const Case cases[] = {
        {255, "static const uint8_t  MOVE_COUNT = sizeof(MOVE_PLAN) / sizeof(MOVE_PLAN[0]);",
         "static uint8_t  nextRow           = 0;   // first row not started yet"},
        {256, "static const uint16_t MOVE_COUNT = sizeof(MOVE_PLAN) / sizeof(MOVE_PLAN[0]);",
         "static uint16_t nextRow           = 0;   // first row not started yet"},
    };
    for (const Case &c : cases) {
        const QStringList lines = linesOf(sketchFor(swings(c.rows), RobotModels::tolvekArmDemo()));
        EXPECT_TRUE(lines.contains(c.count)) << c.rows;
        EXPECT_TRUE(lines.contains(c.cursor)) << c.rows;
        EXPECT_EQ(lines.filter(QStringLiteral("  { SERVO_AXIS1, ")).size(), c.rows);
    }
}

TEST(Sketch, RowsAreWrittenInMillisecondsAndAligned)
{
    RobotModel model = RobotModels::tolvekArmDemo();
    model.joints[0].inverted = true;
    const QList<Block> blocks = {axisBlock(1, QStringLiteral("axis1"), 10.5, 92, 0.05)};
    const QStringList lines = linesOf(sketchFor(blocks, model));
    EXPECT_TRUE(lines.contains("  { SERVO_AXIS1,        10500,      50,   9200 }"));
    EXPECT_TRUE(lines.contains(
        "  /* SERVO_AXIS1     */ {  0,  500, 2500,    0.0f,  180.0f,   90.0f, true  },"));
    EXPECT_TRUE(lines.contains("static const uint32_t SEQUENCE_DURATION_MS = 10550UL;"));
}

// A row's start step and duration take 16 bits while every row's value fits them, else 32; the
// validator's flash estimate counts the same row size. Targets are hundredths of a degree.
TEST(Sketch, RowTimesTakeTheNarrowestTypeThatHoldsThem)
{
    struct Case
    {
        const char *name;
        QList<Block> blocks;
        const char *stepType;
        const char *durationType;
        int rowBytes;
        QStringList rows;
    };
    const QString axis1 = QStringLiteral("axis1");
    const Case cases[] = {
        {"at the 16-bit edge",
         {axisBlock(1, axis1, 0, 150, 0.5), gripperBlock(2, 65.535, "grip", 0.3),
          axisBlock(3, axis1, 65.535, 30.25, 65.535)},
         "uint16_t",
         "uint16_t",
         7,
         {"  { SERVO_AXIS1,            0,     500,  15000 },",
          "  { SERVO_AXIS1,        65535,   65535,   3025 },",
          "  { SERVO_GRIPPER,          0,     300,      0 }"}},
        {"a step past it",
         {axisBlock(1, axis1, 0, 150, 0.5), gripperBlock(2, 65.536, "grip", 0.3)},
         "uint32_t",
         "uint16_t",
         9,
         {"  { SERVO_GRIPPER,      65536,     300,      0 }"}},
        {"a duration past it",
         {axisBlock(1, axis1, 1, 33.33, 65.536)},
         "uint16_t",
         "uint32_t",
         9,
         {"  { SERVO_AXIS1,         1000,   65536,   3333 }"}},
        {"both",
         {axisBlock(1, axis1, 0, 150, 0.5), axisBlock(2, axis1, 100, 0.004, 70)},
         "uint32_t",
         "uint32_t",
         11,
         {"  { SERVO_AXIS1,       100000,   70000,      0 }"}},
    };
    const RobotModel model = RobotModels::tolvekArmDemo();
    for (const Case &c : cases) {
        const Validator::ValidationResult result = Validator::validate(c.blocks, &model);
        ASSERT_TRUE(result.ok) << c.name;
        const QStringList lines = linesOf(generate(c.blocks, &model, result));
        const QStringList structure = {
            QStringLiteral("struct ServoMove {          // %1 bytes of program memory per row")
                .arg(c.rowBytes),
            "  uint8_t  servo;",
            "  " + QString::fromUtf8(c.stepType) +
                " afterPreviousMs; // start, in ms after the start of the row above",
            "  " + QString::fromUtf8(c.durationType) + " durationMs;",
        };
        EXPECT_EQ(joined(linesFrom(lines.join(u'\n'), structure.first(), structure.size())),
                  joined(structure))
            << c.name;
        for (const QString &row : c.rows)
            EXPECT_TRUE(lines.contains(row)) << c.name << ": " << s(row);
        EXPECT_EQ(Validator::moveRowBytes(*result.timeline), c.rowBytes) << c.name;
    }
}

TEST(Sketch, LongEnumNamesMeetTheirNeighboursWithoutCutting)
{
    RobotModel model = RobotModels::tolvekArmDemo();
    // Two widths are at work: the enum entry with its comma fills 18 columns and the name inside
    // the table comment fills 16. This name with its comma takes 19, so the comment follows at
    // once. The 16-character name below leaves one space in the enum and none in the table.
    model.joints[0].id = QStringLiteral("wrist-rotate"); // SERVO_WRIST_ROTATE: 18 characters
    model.joints[1].id = QStringLiteral("shoulder-a");   // SERVO_SHOULDER_A: 16 characters
    const QStringList lines = linesOf(buildConfigSection(&model));
    EXPECT_TRUE(lines.contains("  SERVO_WRIST_ROTATE,// Axis-1 – Base rotation"));
    EXPECT_TRUE(lines.contains("  SERVO_SHOULDER_A, // Axis-2 – Shoulder"));
    EXPECT_TRUE(lines.contains(
        "  /* SERVO_WRIST_ROTATE*/ {  0,  500, 2500,    0.0f,  180.0f,   90.0f, false },"));
    EXPECT_TRUE(lines.contains(
        "  /* SERVO_SHOULDER_A*/ {  1,  500, 2500,    0.0f,  180.0f,   60.0f, false },"));
}

TEST(Sketch, ModelWithoutGripperCommandsHasNoGripperHelpers)
{
    RobotModel noGripper = RobotModels::tolvekArmDemo();
    noGripper.joints.removeLast();
    RobotModel emptyCommands = RobotModels::tolvekArmDemo();
    emptyCommands.joints[3].commands = QList<RobotModels::GripperCommand>();

    EXPECT_EQ(buildGripperSection(&noGripper), QString());
    // An empty list is still a list: the heading stands, with nothing under it.
    EXPECT_TRUE(
        buildGripperSection(&emptyCommands)
            .endsWith(QStringLiteral("for manual control from your own code.\n// -----------"
                                     "----------------------------------------------------"
                                     "------------")));
    EXPECT_TRUE(buildConfigSection(&noGripper).endsWith(QStringLiteral("true  }\n};")));
    EXPECT_TRUE(buildConfigSection(&emptyCommands)
                    .endsWith(QStringLiteral("};\n\n// Named gripper positions (absolute servo "
                                             "angles).")));

    const QString sketch = sketchFor({}, noGripper);
    EXPECT_FALSE(sketch.contains(QStringLiteral("Gripper commands")));
    EXPECT_TRUE(sketch.contains(QStringLiteral(
        "                    force);\n  }\n}\n\n"
        "// ===========================================================================\n"
        "// 4. Arduino entry points")));
}

TEST(Sketch, GripperCommandsBecomeValidIdentifiers)
{
    RobotModel model = RobotModels::tolvekArmDemo();
    // A command holds an id, a display name and an angle. The constant is named after the id and
    // the helper function after the display name. In function names each unusable character
    // becomes its own underscore, so the space and the bracket in the second name give two in a
    // row.
    model.joints[3].commands = QList<RobotModels::GripperCommand>{
        {QStringLiteral("half-open"), QStringLiteral("half open"), 45.0},
        {QStringLiteral("grip"), QStringLiteral("Grip (soft)"), 12.25},
    };
    const QStringList config = linesOf(buildConfigSection(&model));
    EXPECT_TRUE(config.contains("static const float GRIPPER_HALF_OPEN_ANGLE_DEG = 45.0f;"));
    // The angle goes through the same rounding as the other texts, 12.25 to 12.3, so the constant
    // and the comment beside the helper agree.
    EXPECT_TRUE(config.contains("static const float GRIPPER_GRIP_ANGLE_DEG = 12.3f;"));
    const QStringList helpers = linesOf(buildGripperSection(&model));
    EXPECT_TRUE(helpers.contains(
        "void gripperHalf_open() { writeServoAngle(SERVO_GRIPPER, GRIPPER_HALF_OPEN_ANGLE_DEG, "
        "true); }  // 45.0°"));
    EXPECT_TRUE(helpers.contains(
        "void gripperGrip__soft_() { writeServoAngle(SERVO_GRIPPER, GRIPPER_GRIP_ANGLE_DEG, "
        "true); }  // 12.3°"));

    // The header and the row comments show the command's name as it stands.
    const QString sketch = sketchFor({gripperBlock(1, 0, QStringLiteral("grip"), 1)}, model);
    // The header puts three spaces before the command name and the row comment two, so these two
    // searches cover two different places.
    EXPECT_TRUE(sketch.contains(QStringLiteral("   (Grip (soft))\n")));
    EXPECT_TRUE(sketch.contains(QStringLiteral("s  (Grip (soft))\n")));
}

// Two commands whose constant or function names coincide would define one name twice; the later
// one gets the first numbered name that no other command's own name has.
TEST(Sketch, GripperIdentifiersAreUnique)
{
    RobotModel model = RobotModels::tolvekArmDemo();
    // For the constants the second entry wants GRIP, which is taken. GRIP_2 is the third entry's
    // own name, so it gets GRIP_3 although the third has not been written yet, and the fourth then
    // gets GRIP_4. All own names must be known before numbers are given out. The function names
    // follow the same steps without the underscore.
    model.joints[3].commands = QList<RobotModels::GripperCommand>{
        {QStringLiteral("grip"), QStringLiteral("Grip"), 0.0},
        {QStringLiteral("Grip"), QStringLiteral("Grip"), 90.0},
        {QStringLiteral("grip_2"), QStringLiteral("Grip2"), 45.0},
        {QStringLiteral("grip"), QStringLiteral("grip"), 10.0},
    };
    const QStringList config = linesOf(buildConfigSection(&model));
    // The list runs from the line after the heading to the end of the section, so a constant too
    // many fails the test just like a wrong name.
    const QStringList constants = config.mid(config.indexOf(
        QStringLiteral("// Named gripper positions (absolute servo angles).")) + 1);
    EXPECT_EQ(constants, (QStringList{"static const float GRIPPER_GRIP_ANGLE_DEG = 0.0f;",
                                      "static const float GRIPPER_GRIP_3_ANGLE_DEG = 90.0f;",
                                      "static const float GRIPPER_GRIP_2_ANGLE_DEG = 45.0f;",
                                      "static const float GRIPPER_GRIP_4_ANGLE_DEG = 10.0f;"}));
    // The first five lines belong to the section's heading; the rest must be exactly the helpers.
    // Each helper has to refer to the constant of its own command, which is why both names are
    // checked in one line.
    const QStringList helpers = linesOf(buildGripperSection(&model)).mid(5);
    const QString line =
        QStringLiteral("void %1() { writeServoAngle(SERVO_GRIPPER, GRIPPER_%2_ANGLE_DEG, true); }  // %3°");
    EXPECT_EQ(helpers, (QStringList{line.arg("gripperGrip", "GRIP", "0.0"),
                                    line.arg("gripperGrip3", "GRIP_3", "90.0"),
                                    line.arg("gripperGrip2", "GRIP_2", "45.0"),
                                    line.arg("gripperGrip4", "GRIP_4", "10.0")}));
}

// Every gripper of a robot gets its own constants and helpers, named after its servo, each one
// driving its own servo; the names stay unique over all the grippers.
TEST(Sketch, EveryGripperGetsItsHelpers)
{
    RobotModel model = RobotModels::tolvekArmDemo();
    RobotModels::Joint second = model.joints[3];
    second.id = QStringLiteral("gripper2");
    second.name = QStringLiteral("Gripper-2");
    second.channel = 4;
    model.joints.append(second);
    RobotModels::Joint third = second;
    third.id = QStringLiteral("claw");
    third.name = QStringLiteral("Left claw");
    third.channel = 5;
    (*third.commands)[1].name = QStringLiteral("Open");
    model.joints.append(third);
    RobotModels::Joint fourth = second;
    fourth.id = QStringLiteral("jaw");
    fourth.name = QStringLiteral("Gripper"); // the first one's name: its helpers are numbered
    fourth.channel = 6;
    model.joints.append(fourth);

    const QStringList config = linesOf(buildConfigSection(&model));
    const QStringList constants = config.mid(config.indexOf(
        QStringLiteral("// Named gripper positions (absolute servo angles).")) + 1);
    EXPECT_EQ(constants, (QStringList{"// Gripper:",
                                      "static const float GRIPPER_GRIP_ANGLE_DEG = 0.0f;",
                                      "static const float GRIPPER_RELEASE_ANGLE_DEG = 90.0f;",
                                      "// Gripper-2:",
                                      "static const float GRIPPER_2_GRIP_ANGLE_DEG = 0.0f;",
                                      "static const float GRIPPER_2_RELEASE_ANGLE_DEG = 90.0f;",
                                      "// Left claw:",
                                      "static const float GRIPPER_LEFT_CLAW_GRIP_ANGLE_DEG = 0.0f;",
                                      "static const float GRIPPER_LEFT_CLAW_RELEASE_ANGLE_DEG = 90.0f;",
                                      "// Gripper:",
                                      "static const float GRIPPER_GRIP_2_ANGLE_DEG = 0.0f;",
                                      "static const float GRIPPER_RELEASE_2_ANGLE_DEG = 90.0f;"}))
        << joined(constants);
    const QStringList helpers = linesOf(buildGripperSection(&model)).mid(5);
    const QString line =
        QStringLiteral("void %1() { writeServoAngle(%2, GRIPPER_%3_ANGLE_DEG, true); }  // %4°");
    EXPECT_EQ(helpers,
              (QStringList{"// Gripper:",
                           line.arg("gripperGrip", "SERVO_GRIPPER", "GRIP", "0.0"),
                           line.arg("gripperRelease", "SERVO_GRIPPER", "RELEASE", "90.0"),
                           "// Gripper-2:",
                           line.arg("gripper2Grip", "SERVO_GRIPPER2", "2_GRIP", "0.0"),
                           line.arg("gripper2Release", "SERVO_GRIPPER2", "2_RELEASE", "90.0"),
                           "// Left claw:",
                           line.arg("gripperLeftClawGrip", "SERVO_CLAW", "LEFT_CLAW_GRIP", "0.0"),
                           line.arg("gripperLeftClawOpen", "SERVO_CLAW", "LEFT_CLAW_RELEASE", "90.0"),
                           "// Gripper:",
                           line.arg("gripperGrip2", "SERVO_JAW", "GRIP_2", "0.0"),
                           line.arg("gripperRelease2", "SERVO_JAW", "RELEASE_2", "90.0")}))
        << joined(helpers);
    // The whole sketch with a block on each gripper is accepted.
    const QString sketch = sketchFor({gripperBlock(1, 0, QStringLiteral("grip"), 1)}, model);
    EXPECT_TRUE(sketch.contains(QStringLiteral("void gripperLeftClawOpen()")));
}

TEST(TextHelpers, CommentTextCannotEndOrLeaveItsComment)
{
    // A space is put between star and slash, each control character or line separator becomes one
    // space, and a backslash becomes a slash, because at the end of a // comment it would pull the
    // next code line into the comment. The backslash must be replaced before the pairs are split:
    // a star followed by a backslash turns into a closing mark and has to come out as "* /".
    const std::pair<QString, QString> cases[] = {
        {"Axis-2 / Axis-3 spread", "Axis-2 / Axis-3 spread"},
        {"40° ≤ |Axis-2 − Axis-3| ≤ 140°", "40° ≤ |Axis-2 − Axis-3| ≤ 140°"},
        {"a */ b", "a * / b"},
        {"/* a", "/ * a"},
        {"*/*", "* / *"},
        {"**//", "** //"},
        {"two\nlines", "two lines"},
        {"cr\rlf\r\n", "cr lf  "},
        {QStringLiteral("sep\u2028par\u2029"), "sep par "},
        {"tab\tnul", "tab nul"},
        {QStringLiteral("nul") + QChar(0) + QStringLiteral("del") + QChar(0x7F), "nul del "},
        {"ends in a backslash\\", "ends in a backslash/"},
        {"*\\", "* /"},
        {"\\*", "/ *"},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(commentText(text), expected) << s(text);
}

// Every model text the sketch writes stands in a comment; whatever it holds, the code that the
// compiler sees is the code of the unedited model.
TEST(Sketch, ModelTextsCannotLeaveTheirComments)
{
    const RobotModel plain = RobotModels::tolvekArmDemo();
    RobotModel hostile = plain;
    hostile.name = QStringLiteral("Arm */ int broken; /*");
    hostile.controller = QStringLiteral("Uno\\");
    hostile.driver = QStringLiteral("PCA*/9685");
    // A line feed that survived would put #error at the start of a line, where the preprocessor
    // acts on it.
    hostile.servoType = QStringLiteral("MG996R\n#error injected");
    hostile.joints[0].name = QStringLiteral("Base */ int x;");
    hostile.joints[0].subtitle = QStringLiteral("turns\\");
    hostile.joints[1].name = QStringLiteral("Shoulder\r\nint y;");
    // A backslash followed by spaces counts as well, since some compilers ignore blanks between it
    // and the line end and still join the lines.
    hostile.joints[2].subtitle = QStringLiteral("Elbow \\ ");
    hostile.joints[3].name = QStringLiteral("Gripper /*");
    hostile.joints[3].subtitle = QStringLiteral("end */");
    (*hostile.joints[3].commands)[0].name = QStringLiteral("Grip */\nvoid f();");
    hostile.constraints[0].title = QStringLiteral("Spread */ #error");
    hostile.constraints[0].description = QStringLiteral("a\\");
    hostile.constraints[1].description = QStringLiteral("b */");

    // With the comments removed from both sketches, what is left must be equal. This covers texts
    // in places that are not listed one by one here.
    const QString plainCode = SketchText::codeWithoutComments(exampleSketch(plain));
    const QString hostileSketch = exampleSketch(hostile);
    const QString hostileCode = SketchText::codeWithoutComments(hostileSketch);
    // The command's name only shapes its helper's identifier.
    EXPECT_EQ(s(QString(hostileCode).replace(QStringLiteral("gripperGrip____void_f___"),
                                              QStringLiteral("gripperGrip"))),
              s(plainCode));
    EXPECT_TRUE(hostileSketch.contains(QStringLiteral(" * Arm * / int broken; / * – generated")));
    EXPECT_TRUE(hostileSketch.contains(QStringLiteral("  SERVO_AXIS1,      // Base * / int x; – turns/\n")));
    // A rule's description comes from its values and the joints' names, written as safely.
    EXPECT_TRUE(hostileSketch.contains(
        QStringLiteral(" * Constraint: Spread * / #error – 40° ≤ |Shoulder  int y; − Axis-3| ≤ 140° (checked)")))
        << s(hostileSketch.left(3000));

    // The rejection notice stays one comment as well.
    const Validator::ValidationResult broken =
        Validator::validate({axisBlock(1, QStringLiteral("axis1"), 0, 200)}, &hostile);
    // The target of 200° lies beyond the 180° limit of Axis-1, so the plan is refused. If it were
    // accepted, the check below would look at the wrong kind of text.
    ASSERT_FALSE(broken.ok);
    // Nothing but white space may be left once the comments are removed, so no model text has
    // ended the notice early.
    EXPECT_EQ(SketchText::codeWithoutComments(generateRejection(&hostile, broken)).trimmed(),
              QString());
}

// ---- Move table -----------------------------------------------------------------------------

TEST(MoveTable, FollowsThePlansBlockOrder)
{
    RobotModel model = RobotModels::tolvekArmDemo();
    const QList<Block> blocks = {
        axisBlock(1, QStringLiteral("axis3"), 1.0, 90, 1),
        axisBlock(2, QStringLiteral("axis2"), 1.0000005, 90, 1),
        axisBlock(3, QStringLiteral("axis1"), 1.00001, 90, 1),
        gripperBlock(4, 0.5, QStringLiteral("grip"), 0.2),
    };
    // The timeline is built anew for each model, because the order of the joints influences the
    // order of the rows.
    const auto servos = [&](const RobotModel &robot) {
        QStringList order;
        for (const MoveRow &row : buildMoveTable(blocks, &robot, PlanMath::build(blocks, robot)))
            order << row.servo;
        return order;
    };
    // Starts within a microsecond go in the model's joint order, not by the time difference.
    EXPECT_EQ(servos(model), QStringList({"SERVO_GRIPPER", "SERVO_AXIS2", "SERVO_AXIS3", "SERVO_AXIS1"}));
    // The joint order is the model's, not the alphabet's.
    std::reverse(model.joints.begin(), model.joints.end());
    // Axis-2 starts 0.5 µs after Axis-3, which counts as the same time, so reversing the joints
    // swaps the two. Axis-1 starts 10 µs after Axis-3, a real difference, and stays last in both
    // models although it is the first joint in one of them.
    EXPECT_EQ(servos(model), QStringList({"SERVO_GRIPPER", "SERVO_AXIS3", "SERVO_AXIS2", "SERVO_AXIS1"}));
}

// The sketch lets a later row of a servo overwrite an earlier one, so each servo's rows must
// come in the order of its timeline segments, and the table in the plan's block order.
TEST(MoveTable, RowsOfEachServoRunInTimelineOrderOnRandomPlans)
{
    const RobotModel model = RobotModels::tolvekArmDemo();
    // The fixed seed makes a failing round repeatable on the same toolchain.
    std::mt19937 random(1215);
    // The values crowd around the critical distances. Near 1 s, neighbouring entries are 0.3 µs
    // apart while the outermost are 1.2 µs apart, so neighbours count as equal but the ends do
    // not. The last two are only 0.8 µs apart yet lie on either side of half a millisecond and
    // round to 0 and 1 ms.
    const double starts[] = {0, 0.5, 1, 1 + 0.3e-6, 1 + 0.6e-6, 1 + 0.9e-6, 1 + 1.2e-6, 2,
                             2 + 0.99e-6, 2 - 0.99e-6, 0.0004995, 0.0005003};
    const QStringList joints = {"axis1", "axis2", "axis3", "gripper"};
    // The plans are not validated: blocks of one joint often overlap or start together, which is
    // exactly where the order is hardest to keep.
    for (int round = 0; round < 500; ++round) {
        QList<Block> blocks;
        const int count = 1 + int(random() % 14);
        for (int id = 1; id <= count; ++id) {
            const QString joint = joints.at(int(random() % 4));
            const double start = starts[random() % 12];
            blocks.append(joint == QLatin1String("gripper")
                              ? gripperBlock(id, start, QStringLiteral("grip"), 0.3)
                              : axisBlock(id, joint, start, double(random() % 181), 0.3));
        }
        // Shuffling separates the list position from the id, so an order that relied on the
        // position would show up.
        std::shuffle(blocks.begin(), blocks.end(), random);
        const PlanMath::Timeline timeline = PlanMath::build(blocks, model);
        const QList<MoveRow> rows = buildMoveTable(blocks, &model, timeline);
        const QList<qsizetype> order = PlanMath::executionOrder(blocks, &model);
        // Equal sizes are required before the loop, since it uses one index for both lists. The
        // entries of order are positions in blocks and not block ids.
        ASSERT_EQ(rows.size(), order.size()) << "round " << round;
        for (qsizetype i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].servo, enumName(*RobotModels::findJoint(&model, blocks[order[i]].jointId)));
        for (const PlanMath::JointSegments &entry : timeline.segments) {
            const QString servo = enumName(*RobotModels::findJoint(&model, entry.jointId));
            // Each row is reduced to its start and target, which is enough to recognise a segment.
            // The values are compared exactly, so both sides must carry the same rounded start
            // time.
            QList<std::pair<double, double>> fromRows;
            for (const MoveRow &row : rows) {
                if (row.servo == servo)
                    fromRows.append({row.start, row.to});
            }
            QList<std::pair<double, double>> fromTimeline;
            for (const PlanMath::Segment &segment : entry.segments)
                fromTimeline.append({segment.start, segment.to});
            ASSERT_EQ(fromRows, fromTimeline) << "round " << round << ", " << s(servo);
        }
    }
}

// The table counts each start from the one above it, so its rows go by their start in whole
// milliseconds: two starts less than a microsecond apart, in joint order, that round to
// different milliseconds change places there (and only there).
TEST(MoveTable, TheSketchsTableRunsForwardInWholeMilliseconds)
{
    const RobotModel model = RobotModels::tolvekArmDemo();
    const QList<Block> blocks = {
        axisBlock(1, QStringLiteral("axis1"), 1.0005, 80, 1),    // 1001 ms
        axisBlock(2, QStringLiteral("axis2"), 1.0004995, 80, 1), // 1000 ms
    };
    const Validator::ValidationResult result = Validator::validate(blocks, &model);
    ASSERT_TRUE(result.ok);
    const QList<MoveRow> rows = buildMoveTable(blocks, &model, *result.timeline);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(s(rows[0].servo), "SERVO_AXIS1");

    bool isSketch = false;
    const QString sketch = generate(blocks, &model, result, &isSketch);
    ASSERT_TRUE(isSketch) << s(sketch);
    const QStringList table = {
        "static const ServoMove MOVE_PLAN[] PROGMEM = {",
        "  // t = 1.000 s – Axis-2 60.0° → 80.0° over 1.000 s",
        "  { SERVO_AXIS2,         1000,    1000,   8000 },",
        "  // t = 1.001 s – Axis-1 90.0° → 80.0° over 1.000 s",
        "  { SERVO_AXIS1,            1,    1000,   8000 }",
    };
    EXPECT_EQ(joined(linesFrom(sketch, table.first(), table.size())), joined(table));
}

TEST(MoveTable, GripperRowsCarryTheirCommandName)
{
    const RobotModel model = RobotModels::tolvekArmDemo();
    const QList<Block> blocks = {
        gripperBlock(1, 0, QStringLiteral("release"), 1),
        gripperBlock(2, 2, QStringLiteral("no-such-command"), 1), // falls back to the first
        axisBlock(3, QStringLiteral("axis1"), 0, 80, 1),
    };
    const PlanMath::Timeline timeline = PlanMath::build(blocks, model);
    const QList<MoveRow> rows = buildMoveTable(blocks, &model, timeline);
    // All three blocks become rows. Axis-1 comes first because it shares the start at 0 s with the
    // first gripper block and precedes the gripper in the model.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(s(rows[0].label), "");
    EXPECT_EQ(s(rows[1].label), "Release");
    EXPECT_EQ(s(rows[2].label), "Grip");
    EXPECT_EQ(s(rows[2].jointName), "Gripper");
    // The gripper's second row starts from the 90° that the release command left. The unknown
    // command falls back to Grip in both label and target, so the comment matches the angle that
    // is sent.
    EXPECT_EQ(rows[2].from, 90.0);
    EXPECT_EQ(rows[2].to, 0.0);

    EXPECT_TRUE(buildMoveTable(blocks, nullptr, timeline).isEmpty());
}

// ---- Rejection notice -----------------------------------------------------------------------

TEST(Rejection, ListsOnlyErrorsNumberedWithoutGaps)
{
    Validator::ValidationResult result;
    result.ok = false;
    // The warning stands between the two errors on purpose: it must vanish without using up a
    // number, so the second error is 2 and not 3. The last issue has an empty hint, and its arrow
    // line is then left out altogether.
    result.issues = {
        issue("error", "Axis-1: overlapping blocks", "Two Axis-1 blocks run at the same time.",
              "Move one block later."),
        issue("warning", "Axis-2: very long movement", "Duration 61.0 s exceeds 60.0 s.",
              "Shorten it."),
        issue("error", "No robot selected", "Pick a robot model in the sidebar.", ""),
    };
    const RobotModel model = RobotModels::tolvekArmDemo();
    const QString notice = generateRejection(&model, result);
    const QStringList expected = {
        "/*",
        " * NO CODE GENERATED",
        " *",
        " * The movement plan for Tolvek-Arm Demo is not executable yet.",
        " * Fix the problems below in the Blocks module, then convert again.",
        " *",
        " * 1. Axis-1: overlapping blocks",
        " *    Two Axis-1 blocks run at the same time.",
        " *    → Move one block later.",
        " *",
        " * 2. No robot selected",
        " *    Pick a robot model in the sidebar.",
        " *",
        " * Generating a sketch from an invalid plan could drive the arm into itself,",
        " * so the sequence is withheld on purpose.",
        " */",
    };
    EXPECT_EQ(s(notice), joined(expected)) << "no line feed after the last line";
    // The plan itself is valid here; only the result says otherwise. The generator follows the
    // result's verdict and does not validate again.
    EXPECT_EQ(generate(examplePlan(), &model, result), notice) << "an invalid plan is never code";
}

TEST(Rejection, WithoutModelOrErrors)
{
    // Without a model the validator still returns a result, whose error then appears in the
    // notice. The robot's name is replaced by a general phrase, as there is none to print.
    const Validator::ValidationResult noModel = Validator::validate(examplePlan(), nullptr);
    const QStringList lines = linesOf(generateRejection(nullptr, noModel));
    EXPECT_TRUE(
        lines.contains(" * The movement plan for the selected robot is not executable yet."));
    EXPECT_TRUE(lines.contains(" * 1. No robot selected"));
    EXPECT_EQ(generate(examplePlan(), nullptr, noModel), generateRejection(nullptr, noModel));

    const RobotModel model = RobotModels::tolvekArmDemo();
    const QStringList empty = linesOf(generateRejection(&model, Validator::ValidationResult()));
    // With no errors to list, only the frame remains: six lines up to the empty line after the
    // instructions, two lines of explanation and the closing mark.
    EXPECT_EQ(empty.size(), 9);
    EXPECT_EQ(s(empty.at(6)),
              " * Generating a sketch from an invalid plan could drive the arm into itself,");
}

// ---- Assembly -------------------------------------------------------------------------------

TEST(Generate, BuildsTheTimelineWhenTheResultHasNone)
{
    const RobotModel model = RobotModels::tolvekArmDemo();
    Validator::ValidationResult bare = Validator::validate(examplePlan(), &model);
    // The timeline in the result is optional. When it is missing, the generator computes it from
    // blocks and model, and the sketch must not differ from one made with the stored timeline.
    bare.timeline.reset();
    EXPECT_EQ(s(generate(examplePlan(), &model, bare)), s(exampleSketch()));
}

// A row is started and timed in whole milliseconds: when rounding puts its end a millisecond
// past the timeline's, the sequence clock runs to that end, so the final write is on target.
TEST(Generate, SequenceRunsToTheEndOfItsLastRow)
{
    const QList<Block> blocks = {axisBlock(1, QStringLiteral("axis1"), 1.0005, 95, 1)};
    const RobotModel model = RobotModels::tolvekArmDemo();
    const PlanMath::Timeline timeline = PlanMath::build(blocks, model);
    ASSERT_EQ(timeline.segments[0].segments[0].start, 1.001);
    ASSERT_EQ(timeline.endTime, 2.0) << "1.0005 + 1 lies just below 2.0005";
    const QStringList lines = linesOf(sketchFor(blocks, model));
    EXPECT_TRUE(lines.contains("  { SERVO_AXIS1,         1001,    1000,   9500 }"));
    EXPECT_TRUE(lines.contains("static const uint32_t SEQUENCE_DURATION_MS = 2001UL;"));
    EXPECT_TRUE(lines.contains(" * Sequence   : 2.000 s, after a 1000 ms start delay"));
}

// The validator reports these ("bad-start", "beyond-board-clock"); handed a result without
// errors all the same, the generator still withholds them: the board could not run them.
TEST(Generate, PlansTheBoardCannotRunAreWithheld)
{
    RobotModel model = RobotModels::tolvekArmDemo();
    const QList<Block> unstarted = {axisBlock(1, QStringLiteral("axis1"), NaN, 80, 1)};
    // A default result carries no issues and no timeline, so the refusal has to come from the
    // generator's own check.
    const Validator::ValidationResult trusted;
    // 5.0e6 s are 5000000000 ms, more than the 4294967295 that an unsigned 32-bit millisecond
    // counter can hold.
    const QList<QList<Block>> plans = {
        unstarted, {axisBlock(1, QStringLiteral("axis1"), 5.0e6, 80, 1)}, // about 58 days
    };
    for (const QList<Block> &blocks : plans) {
        const QString text = generate(blocks, &model, trusted);
        EXPECT_TRUE(text.startsWith(QStringLiteral("/*\n * NO CODE GENERATED\n"))) << s(text);
        EXPECT_TRUE(text.contains(QStringLiteral(" * 1. Plan exceeds what the sketch can run\n")));
    }

    // The hold-off counts against the same clock: this row ends at 4294967000 ms.
    const QList<Block> late = {axisBlock(1, QStringLiteral("axis1"), 4294966.0, 80, 1)};
    // With the default start delay of 1000 ms the end moves to 4294968000 ms, which is 705 ms past
    // the largest 32-bit value.
    EXPECT_TRUE(generate(late, &model, trusted).startsWith(QStringLiteral("/*\n * NO CODE")));
    // Without the delay the same row ends 295 ms before the limit and is accepted, which shows
    // that the delay is part of the sum and that the limit is not set lower than needed.
    model.startDelayMs = 0;
    EXPECT_TRUE(generate(late, &model, trusted).endsWith(QStringLiteral("}\n")));
}

TEST(Generate, SectionsWithoutAModelAreEmpty)
{
    // A null model yields an empty string from each of these builders and must not be
    // dereferenced. The main section takes no model and so always has text; it begins with a line
    // feed, which gives the empty line above its ruler.
    const PlanMath::Timeline timeline;
    EXPECT_EQ(buildHeader(nullptr, timeline, {}), QString());
    EXPECT_EQ(buildConfigSection(nullptr), QString());
    EXPECT_EQ(buildPlanSection(nullptr, timeline, {}), QString());
    EXPECT_EQ(buildRuntimeSection(nullptr, 0), QString());
    EXPECT_EQ(buildGripperSection(nullptr), QString());
    EXPECT_TRUE(buildMainSection().startsWith(QStringLiteral("\n// ====")));
}

TEST(RuleDescription, FollowsTheRulesValues)
{
    RobotModel model = RobotModels::tolvekArmDemo();
    // The catalogue's own texts are what the values give, so the default sketch is unchanged.
    for (const RobotModels::Constraint &rule : model.constraints)
        EXPECT_EQ(s(RobotModels::ruleDescription(rule, model)), s(rule.description));
    model.constraints[0].minDifference = 50;
    // Whole numbers are written without a decimal point and others with their decimals, unlike the
    // angles in the table, which have one decimal throughout.
    model.constraints[0].maxDifference = 70.5;
    EXPECT_EQ(s(RobotModels::ruleDescription(model.constraints[0], model)),
              "50° ≤ |Axis-2 − Axis-3| ≤ 70.5°");
    // With one limit missing, no band can be written, so the stored text is returned. It shows 40°
    // although the minimum is now 50, which proves that the two sources are not mixed.
    model.constraints[0].maxDifference.reset(); // an unevaluated rule keeps its text
    EXPECT_EQ(s(RobotModels::ruleDescription(model.constraints[0], model)),
              "40° ≤ |Axis-2 − Axis-3| ≤ 140°");
}
