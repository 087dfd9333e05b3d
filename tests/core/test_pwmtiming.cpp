// The PWM rate the PCA9685 really makes from its oscillator, and the hardware findings about
// what the servos' pulses can do: a frequency the chip cannot make, a servo without pulse range,
// a rule band that no pose keeps.

#include "arduinogenerator.h"
#include "robotmodels.h"
#include "validator.h"

#include "planfixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

using PlanFixtures::axisBlock;
using RobotModels::RobotModel;
using Validator::Issue;
using Validator::validate;

namespace {

RobotModel demoWith(int frequencyHz, int oscillatorHz)
{
    RobotModel model = RobotModels::tolvekArmDemo();
    model.pwmFrequencyHz = frequencyHz;
    model.oscillatorHz = oscillatorHz;
    return model;
}

QStringList codesOf(const Validator::ValidationResult &result)
{
    QStringList codes;
    for (const Issue &issue : result.issues)
        codes.append(issue.code);
    return codes;
}

// The driver library's expression, written out as the board's float arithmetic evaluates it.
int libraryPrescale(uint32_t oscillatorHz, float frequencyHz)
{
    volatile float prescale = (float)oscillatorHz / (4096.0f * frequencyHz) + 0.5f - 1.0f;
    return int(prescale);
}

} // namespace

TEST(PwmTiming, PrescaleIsTheDriverLibrarysFloatArithmetic)
{
    struct Case
    {
        int oscillatorHz;
        int frequencyHz;
        int prescale;
        double actualHz; // once the library has clamped the prescale into 3-255
    };
    const Case cases[] = {
        {27000000, 50, 131, 49.938},
        {27000000, 24, 274, 25.749}, // 255 loaded: every pulse 7 % short
        {27000000, 400, 15, 411.987},
        {25000000, 50, 121, 50.029},
        {25000000, 24, 253, 24.030},
        {25000000, 400, 14, 406.901},
        {31000000, 24, 314, 29.564},
        // Just below a whole number the float sum rounds up, where double precision stays below.
        {23003135, 32, 175, 31.909},
    };
    for (const Case &c : cases) {
        const RobotModel model = demoWith(c.frequencyHz, c.oscillatorHz);
        EXPECT_EQ(RobotModels::driverPrescale(c.oscillatorHz, c.frequencyHz), c.prescale)
            << c.oscillatorHz << " Hz / " << c.frequencyHz << " Hz";
        EXPECT_EQ(RobotModels::loadedPrescale(model), std::clamp(c.prescale, 3, 255));
        EXPECT_NEAR(RobotModels::actualPwmFrequencyHz(model), c.actualHz, 0.001);
        EXPECT_NEAR(RobotModels::microsecondsPerTick(model),
                    1e6 / (4096.0 * RobotModels::actualPwmFrequencyHz(model)), 1e-9);
    }
    // In double precision the odd pair would give 174: only the board's float arithmetic will do.
    EXPECT_EQ(int(23003135.0 / (4096.0 * 32) + 0.5 - 1.0), 174);
    EXPECT_EQ(RobotModels::driverPrescale(27000000, 0), 0);
}

TEST(PwmTiming, AgreesWithTheLibrarysExpressionEverywhere)
{
    // Every frequency of the field against oscillators across their range, odd ones included.
    for (int oscillator = 23000000; oscillator <= 31000000; oscillator += 2047) {
        for (int hertz = 24; hertz <= 400; ++hertz)
            ASSERT_EQ(RobotModels::driverPrescale(oscillator, hertz),
                      libraryPrescale(uint32_t(oscillator), float(hertz)))
                << oscillator << ' ' << hertz;
    }
}

TEST(PwmTiming, FrequencyRangeFollowsTheOscillator)
{
    struct Case
    {
        int oscillatorHz;
        double from;
        double to;
    };
    const Case cases[] = {
        {23000000, 24, 400}, {25000000, 24, 400}, {26000000, 25, 400},
        {27000000, 26, 400}, {31000000, 30, 400},
    };
    for (const Case &c : cases) {
        const RobotModels::FieldRange range = RobotModels::pwmFrequencyRange(c.oscillatorHz);
        EXPECT_EQ(range.from, c.from) << c.oscillatorHz;
        EXPECT_EQ(range.to, c.to) << c.oscillatorHz;
        EXPECT_TRUE(range.whole);
    }
    // The range holds exactly the frequencies whose prescale the chip takes.
    for (int oscillator = 23000000; oscillator <= 31000000; oscillator += 99991) {
        const RobotModels::FieldRange range = RobotModels::pwmFrequencyRange(oscillator);
        for (int hertz = 24; hertz <= 400; ++hertz) {
            EXPECT_EQ(RobotModels::prescaleFits(demoWith(hertz, oscillator)),
                      hertz >= range.from && hertz <= range.to)
                << oscillator << ' ' << hertz;
        }
    }
}

TEST(PwmTiming, AFrequencyTheChipCannotMakeIsAModelError)
{
    const RobotModel unreachable = demoWith(24, 27000000);
    const Validator::ValidationResult result = validate({}, &unreachable);
    ASSERT_EQ(result.issues.size(), 1);
    const Issue &issue = result.issues.first();
    EXPECT_EQ(issue.severity, "error");
    EXPECT_EQ(issue.code, "pwm-frequency-unreachable");
    EXPECT_EQ(issue.title, "PWM frequency out of the chip's reach");
    EXPECT_EQ(issue.message,
              "From a 27000000 Hz oscillator the PCA9685 cannot make 24 Hz: it would need a "
              "prescale of 274, and it takes 3–255 only. It would run at 25.75 Hz, and every "
              "pulse would be off by as much.");
    EXPECT_EQ(issue.hint,
              "Pick a frequency of 26–400 Hz for this oscillator in Robot Model → PWM driver.");
    EXPECT_TRUE(Validator::concernsModel(issue.code));
    EXPECT_FALSE(result.ok);

    // At 31 MHz every frequency from 24 to 29 Hz is out of reach, 30 Hz is not.
    for (int hertz = 24; hertz <= 31; ++hertz) {
        const RobotModel model = demoWith(hertz, 31000000);
        EXPECT_EQ(codesOf(validate({}, &model)),
                  hertz < 30 ? QStringList{"pwm-frequency-unreachable"} : QStringList{})
            << hertz;
    }
    // A frequency or oscillator outside its field is reported as that, once.
    for (const RobotModel &model : {demoWith(0, 27000000), demoWith(24, 40000000)})
        EXPECT_EQ(codesOf(validate({}, &model)), QStringList{"setting-out-of-range"});
    // No sketch comes from such a model.
    const RobotModel model = demoWith(24, 27000000);
    const QList<PlanMath::Block> plan{axisBlock(1, "axis1", 0, 120)};
    bool isSketch = true;
    (void)ArduinoGenerator::generate(plan, &model, validate(plan, &model), &isSketch);
    EXPECT_FALSE(isSketch);
}

TEST(PwmTiming, TheSketchTimesItsPulsesFromTheRealRate)
{
    for (const RobotModel &model :
         {demoWith(50, 27000000), demoWith(400, 27000000), demoWith(24, 25000000)}) {
        const QString config = ArduinoGenerator::buildConfigSection(&model);
        const QString prescale = QString::number(RobotModels::loadedPrescale(model));
        EXPECT_TRUE(
            config.contains("static const uint8_t  PWM_DRIVER_PRESCALE     = " + prescale + ";\n"))
            << config.toStdString();
        EXPECT_TRUE(config.contains(
            "loads " + prescale + ", so the PWM really runs at " +
            ArduinoGenerator::f(RobotModels::actualPwmFrequencyHz(model), 2) + " Hz."));
    }
    const RobotModel fast = demoWith(400, 27000000);
    EXPECT_TRUE(ArduinoGenerator::buildConfigSection(&fast).contains(
        "loads 15, so the PWM really runs at 411.99 Hz."));
}

TEST(PulseRange, AServoWithoutPulseRangeIsAnErrorANarrowOneAWarning)
{
    struct Case
    {
        const char *name;
        int minPulseUs;
        int maxPulseUs;
        QStringList codes;
    };
    const Case cases[] = {
        {"equal", 1500, 1500, {"no-pulse-range"}},
        {"199 µs", 1400, 1599, {"narrow-pulse-range"}},
        {"199 µs reversed", 1599, 1400, {"narrow-pulse-range"}},
        {"1 µs", 1500, 1501, {"narrow-pulse-range"}},
        {"200 µs", 1400, 1600, {}},
        {"the demo's", 500, 2500, {}},
        {"out of range is reported as that alone", 3100, 3100, {"pulse-out-of-range"}},
    };
    for (const Case &c : cases) {
        RobotModel model = RobotModels::tolvekArmDemo();
        model.joints[1].minPulseUs = c.minPulseUs;
        model.joints[1].maxPulseUs = c.maxPulseUs;
        const Validator::ValidationResult result = validate({}, &model);
        EXPECT_EQ(codesOf(result), c.codes) << c.name;
        for (const Issue &issue : result.issues)
            EXPECT_TRUE(Validator::concernsModel(issue.code)) << c.name;
    }

    RobotModel model = RobotModels::tolvekArmDemo();
    model.joints[0].minPulseUs = model.joints[0].maxPulseUs = 1500;
    const Validator::ValidationResult none = validate({axisBlock(1, "axis1", 0, 120)}, &model);
    const QList<Issue> expected = {
        {"error",
         "no-pulse-range",
         "Axis-1: no pulse range",
         "Pulse min and pulse max are both 1500 µs, so every angle gets the same pulse and the "
         "servo never moves.",
         "Set the servo's pulse widths for its two ends in Robot Model → Servo channels.",
         {},
         -1}};
    EXPECT_EQ(none.issues, expected);
    EXPECT_FALSE(none.ok);

    model.joints[0].maxPulseUs = 1650;
    const Validator::ValidationResult narrow = validate({}, &model);
    const QList<Issue> warned = {
        {"warning",
         "narrow-pulse-range",
         "Axis-1: narrow pulse range",
         "Pulse min 1500 µs and pulse max 1650 µs are only 150 µs apart, so the servo turns only "
         "a little over its whole angle range.",
         "Check the servo's pulse widths in Robot Model → Servo channels.",
         {},
         -1}};
    EXPECT_EQ(narrow.issues, warned);
    EXPECT_TRUE(narrow.ok);
}

TEST(RuleBand, AMinimumAboveTheMaximumIsAModelErrorWithAPlainText)
{
    RobotModel model = RobotModels::tolvekArmDemo();
    model.constraints[0].minDifference = 100;
    model.constraints[0].maxDifference = 60;
    // Axis-2 at 120° would break the band everywhere: one finding, no windows of it.
    const Validator::ValidationResult result =
        validate({axisBlock(1, "axis2", 0, 100, 1.0)}, &model);
    const QList<Issue> expected = {
        {"error",
         "rule-band-impossible",
         "Axis-2 / Axis-3 spread: minimum above maximum",
         "The minimum difference 100.0° is above the maximum 60.0°, so no pose can keep this "
         "rule.",
         "Set a minimum at or below the maximum in Robot Model → Mechanical constraints.",
         {},
         -1}};
    EXPECT_EQ(result.issues, expected);
    EXPECT_TRUE(Validator::concernsModel(expected.first().code));
    EXPECT_TRUE(result.ruleWindows.isEmpty());
    EXPECT_TRUE(Validator::scanViolationWindows(*result.timeline, model.constraints[0],
                                                {0.0, 0.5, 1.0, 1.5})
                    .isEmpty());

    // Equal bounds are a band of one value; a disabled rule's band checks nothing.
    model.constraints[0].minDifference = 60;
    EXPECT_TRUE(validate({}, &model).ok);
    model.constraints[0].minDifference = 100;
    model.constraints[0].enabled = false;
    EXPECT_TRUE(validate({}, &model).ok);
}

TEST(RuleBand, AHintNeverOffersNoValue)
{
    // Axis-3 may only sit at 100–120°: with Axis-2 at 90° no angle of it keeps the spread.
    RobotModel model = RobotModels::tolvekArmDemo();
    model.joints[2].mechMin = 100;
    model.joints[2].mechMax = 120;
    model.constraints[1].enabled = false;
    const Validator::ValidationResult result =
        validate({axisBlock(1, "axis2", 0, 90, 1.0)}, &model);
    ASSERT_EQ(codesOf(result), QStringList{"constraint-axis2-axis3-difference"});
    EXPECT_EQ(result.issues.first().hint,
              "At 1.00 s, with Axis-2 at 90.0°, no angle of Axis-3 within its limits "
              "(100.0°–120.0°) keeps this rule: move Axis-2 elsewhere first.");
    for (double target = 0; target <= 180; target += 2.5) {
        for (const Issue &issue : validate({axisBlock(1, "axis2", 0, target, 1.0)}, &model).issues)
            EXPECT_FALSE(issue.hint.contains("within no value")) << issue.hint.toStdString();
    }
}

TEST(RejectionNotice, SendsEachProblemWhereItIsFixed)
{
    const auto placeLine = [](const RobotModel &model, const QList<PlanMath::Block> &plan) {
        const QString notice = ArduinoGenerator::generateRejection(&model, validate(plan, &model));
        for (const QString &line : notice.split(u'\n')) {
            if (line.startsWith(" * Fix the problems below"))
                return line;
        }
        return QString();
    };
    const RobotModel demo = RobotModels::tolvekArmDemo();
    RobotModel clash = demo;
    clash.joints[1].channel = 0;
    const QList<PlanMath::Block> overlap{axisBlock(1, "axis1", 0, 120, 2.0),
                                         axisBlock(2, "axis1", 1, 60, 2.0)};
    EXPECT_EQ(placeLine(demo, overlap),
              " * Fix the problems below in the Blocks module, then convert again.");
    EXPECT_EQ(placeLine(clash, {}),
              " * Fix the problems below in the Robot Model dialog, then convert again.");
    EXPECT_EQ(placeLine(clash, overlap), " * Fix the problems below in the Blocks module and the "
                                         "Robot Model dialog, then convert again.");
    // Warnings do not count: a narrow pulse range beside a plan error.
    RobotModel narrow = demo;
    narrow.joints[0].maxPulseUs = 600;
    EXPECT_EQ(placeLine(narrow, overlap),
              " * Fix the problems below in the Blocks module, then convert again.");
}

TEST(Hints, NameTheDialogsRealSections)
{
    // Every hint that points into the robot model names one of the dialog's sections.
    const QStringList sections = {"PWM driver", "Startup and motion", "Servo channels",
                                  "Mechanical constraints"};
    RobotModel model = RobotModels::tolvekArmDemo();
    model.joints[0].mechMax = 170;
    model.joints[1].channel = 0;
    model.joints[2].minPulseUs = model.joints[2].maxPulseUs = 1500;
    model.pwmFrequencyHz = 24;
    model.startDelayMs = -5;
    model.constraints[0].minDifference = 150;
    model.constraints[0].maxDifference = 20;
    model.joints[1].homeAngle = 175; // breaks the order rule from the start
    const Validator::ValidationResult result =
        validate({axisBlock(1, "axis1", 0, 180), axisBlock(2, "axis3", 0, 20, 1.0)}, &model);
    int named = 0;
    for (const Issue &issue : result.issues) {
        const qsizetype at = issue.hint.indexOf(QStringLiteral("Robot Model → "));
        if (at < 0)
            continue;
        ++named;
        const QString place = issue.hint.mid(at + 14);
        EXPECT_TRUE(std::any_of(sections.cbegin(), sections.cend(), [&](const QString &s) {
            return place.startsWith(s);
        })) << issue.hint.toStdString();
    }
    EXPECT_GE(named, 6);
}
