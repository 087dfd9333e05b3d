// Generated sketches built for the Uno and run as firmware on an emulated ATmega328P (simavr)
// with a PCA9685 model on its I2C bus. This catches what the host simulation cannot: program
// memory reads, 16-bit int and AVR float arithmetic, the core's millis() and the register
// protocol of the PWM driver. Every servo write is held against PlanMath::angleAt at the sequence
// clock the board was at when it began the tick; the chip must have been set up for the model's
// PWM rate and oscillator, and the completion line printed once. Long plans are emulated in two
// parts (their first seconds, then their end) with a jump of the board's clock.
//
// Every run's servo writes must also be exactly those recorded in servo_writes.digest (a digest
// over each write with the sequence clock of its tick, servowrites.h), so a change to how the
// sketch computes its writes cannot change one of them. Where a change to the plan or the driver
// arithmetic is meant to change the writes, record them again from the build with
//   ORVANE_RECORD_SERVO_WRITES=1 build/tests/sketch/uno/test_sketch_uno
// and commit the file with the change.

#include "planfixtures.h"
#include "servowrites.h"
#include "unorun.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>

using RobotModels::PwmDriverCode;
using SketchScenarios::Expectation;
using SketchScenarios::Scenario;

namespace {

std::string joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += "\n  " + line;
    return text;
}

QString workDir(const std::string &name)
{
    return QStringLiteral(SKETCH_WORK_DIR "/uno/") + QString::fromStdString(name);
}

// The run's servo writes against their record; with ORVANE_RECORD_SERVO_WRITES set, records them
// instead. Both kinds of sketch are held against the one record of the plan, which the run with
// the library makes.
void expectRecordedWrites(const std::string &name, RobotModels::PwmDriverCode driverCode,
                          const std::vector<UnoRun::Event> &events)
{
    const QString file = QStringLiteral(SERVO_WRITES_RECORD);
    const ServoWrites::Digest digest = ServoWrites::of(events);
    if (qEnvironmentVariableIsSet("ORVANE_RECORD_SERVO_WRITES") &&
        driverCode == RobotModels::PwmDriverCode::AdafruitLibrary) {
        EXPECT_TRUE(ServoWrites::record(file, name, digest)) << "cannot write " << qPrintable(file);
        return;
    }
    const std::optional<ServoWrites::Digest> recorded = ServoWrites::recorded(file, name);
    ASSERT_TRUE(recorded) << "servo_writes.digest has no record of " << name;
    EXPECT_EQ(ServoWrites::describe(digest), ServoWrites::describe(*recorded))
        << name << ": the servo writes differ from the recorded ones";
}

// The plan of the longest table the flash estimate accepts: it changes with the estimate, so no
// record of its writes can stand.
const std::string FLASH_LIMIT_SCENARIO = "rows_flash_limit";

class UnoSketch : public ::testing::TestWithParam<std::string>
{
};

// The scenario with the sketch driving the PCA9685 in the given way, and the work folder of its
// run: both kinds of sketch must make the very same servo writes.
Scenario withDriverCode(Scenario scenario, PwmDriverCode driverCode)
{
    scenario.model.pwmDriverCode = driverCode;
    return scenario;
}

std::string runName(const std::string &name, PwmDriverCode driverCode)
{
    return driverCode == PwmDriverCode::BuiltIn ? name + "_built_in" : name;
}

void runsThePlanAsFirmware(const std::string &name, PwmDriverCode driverCode)
{
    ASSERT_STREQ(UNO_PROBLEM, "")
        << "run scripts/install-deps.sh (simavr, libsimavr-dev, the AVR toolchain) and "
           "configure again";
    const Scenario scenario = withDriverCode(SketchScenarios::byName(name), driverCode);
    const QString sketch = SketchScenarios::sketchOf(scenario);
    ASSERT_FALSE(sketch.isEmpty()) << "the scenario's plan must be valid";
    EXPECT_EQ(sketch.contains("Adafruit_PWMServoDriver"), driverCode == PwmDriverCode::AdafruitLibrary);

    const Expectation plan(scenario);
    const UnoRun::Coverage coverage = UnoRun::coverageOf(plan);
    const UnoRun::Run run =
        UnoRun::buildAndRun(scenario, sketch, workDir(runName(name, driverCode)), coverage);
    ASSERT_TRUE(run.ok) << run.failure.toStdString();

    const std::vector<std::string> found = UnoRun::findings(scenario, plan, run.events);
    EXPECT_TRUE(found.empty()) << joined(found);
    if (name != FLASH_LIMIT_SCENARIO)
        expectRecordedWrites(name, driverCode, run.events);

    // The run evaluated the plan and wrote servos wherever the plan has movements.
    const std::vector<UnoRun::TickTime> ticks = UnoRun::tickTimes(run.events);
    const auto writes = std::count_if(run.events.begin(), run.events.end(),
                                      [](const UnoRun::Event &e) { return e.kind == "pwm"; });
    EXPECT_FALSE(ticks.empty());
    if (!scenario.blocks.isEmpty() || scenario.model.startupHoming) {
        EXPECT_GT(writes, 0);
    }

    double longest = 0;
    for (const UnoRun::TickTime &tick : ticks) {
        if (!tick.afterJump)
            longest = std::max(longest, tick.atBusClockUs);
    }
    std::printf("%-20s %5zu ticks  %6lld servo writes  emulated %6u ms of %6u  longest tick "
                "%.2f ms\n",
                runName(name, driverCode).c_str(), ticks.size(), static_cast<long long>(writes),
                coverage.runMs - (coverage.jumps.empty()
                                      ? 0u
                                      : coverage.jumps[0].second - coverage.jumps[0].first),
                coverage.runMs, longest / 1000.0);
}

} // namespace

TEST_P(UnoSketch, RunsThePlanAsFirmware)
{
    runsThePlanAsFirmware(GetParam(), PwmDriverCode::AdafruitLibrary);
}

TEST_P(UnoSketch, RunsThePlanAsFirmwareWithTheBuiltInDriver)
{
    runsThePlanAsFirmware(GetParam(), PwmDriverCode::BuiltIn);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, UnoSketch, ::testing::ValuesIn(SketchScenarios::names()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             return info.param;
                         });

// Random short plans on random board settings (profile, homing, release, hold-off, refresh,
// rate, crystal, bus address, the clock at power-up, some near the wrap), each run as firmware
// against the same reference. The seed is fixed so that a failure can be replayed;
// ORVANE_UNO_SEED gives another.
TEST(UnoSketchRandom, RandomPlansRunAsValidated)
{
    ASSERT_STREQ(UNO_PROBLEM, "");
    constexpr int PLANS = 4;
    const unsigned seed = qEnvironmentVariableIsSet("ORVANE_UNO_SEED")
        ? unsigned(qEnvironmentVariableIntValue("ORVANE_UNO_SEED"))
        : 20261215u;
    std::mt19937 random(seed);
    auto uniform = [&](double low, double high, double step) {
        return low + step * std::floor(std::uniform_real_distribution<double>(0, 1)(random) *
                                       ((high - low) / step + 1));
    };
    auto pick = [&](std::initializer_list<int> options) {
        return options.begin()[std::uniform_int_distribution<size_t>(0, options.size() - 1)(random)];
    };
    const QStringList joints{"axis1", "axis2", "axis3", "gripper"};

    int made = 0;
    for (int attempt = 0; made < PLANS && attempt < 500; ++attempt) {
        Scenario scenario{"random_" + std::to_string(made), RobotModels::tolvekArmDemo(), {}};
        RobotModels::RobotModel &model = scenario.model;
        model.motionProfile = pick({0, 1}) ? QStringLiteral("easeInOut") : QStringLiteral("linear");
        model.startupHoming = pick({0, 1});
        model.releaseAfterSequence = pick({0, 1});
        model.startDelayMs = pick({0, 250, 1000});
        model.holdRefreshMs = pick({0, 300, 1000});
        model.pwmFrequencyHz = pick({50, 60});
        model.oscillatorHz = pick({25000000, 27000000});
        model.i2cAddress = pick({0x40, 0x41, 0x47});
        scenario.clockStartMs = pick({0, 1})
            ? uint32_t(uniform(0, 1e6, 1))
            : uint32_t(0xFFFFFFFFu - uint32_t(uniform(0, 5000, 1)));
        std::map<QString, double> free; // when each joint's last block has surely ended
        const int count = pick({1, 2, 3, 4, 5, 6});
        for (int id = 1; id <= count; ++id) {
            const QString joint = joints[pick({0, 1, 2, 3})];
            const double start = free[joint] + uniform(0, 1.5, 0.05);
            const bool natural = pick({0, 1});
            const double duration = natural ? 3.0 : uniform(0.05, 2.0, 0.05);
            free[joint] = start + duration;
            scenario.blocks.append(
                joint == QLatin1String("gripper")
                    ? PlanFixtures::gripperBlock(id, start, pick({0, 1}) ? "grip" : "release",
                                                 natural ? std::nullopt
                                                         : std::optional<double>(duration))
                    : PlanFixtures::axisBlock(id, joint, start, uniform(0, 180, 1),
                                              natural ? std::nullopt
                                                      : std::optional<double>(duration)));
        }
        if (!SketchScenarios::validate(scenario).ok)
            continue;
        ++made;

        // Both kinds of sketch, with the one record of the plan's writes.
        for (const PwmDriverCode driverCode : {PwmDriverCode::AdafruitLibrary, PwmDriverCode::BuiltIn}) {
            const Scenario kind = withDriverCode(scenario, driverCode);
            const Expectation plan(kind);
            const UnoRun::Run run = UnoRun::buildAndRun(
                kind, SketchScenarios::sketchOf(kind), workDir(runName(kind.name, driverCode)),
                UnoRun::coverageOf(plan));
            ASSERT_TRUE(run.ok) << run.failure.toStdString();
            const std::vector<std::string> found = UnoRun::findings(kind, plan, run.events);
            EXPECT_TRUE(found.empty()) << "seed " << seed << ", plan " << made << joined(found);
            if (!qEnvironmentVariableIsSet("ORVANE_UNO_SEED"))
                expectRecordedWrites(kind.name, driverCode, run.events);
            const auto writes = std::count_if(run.events.begin(), run.events.end(),
                                              [](const UnoRun::Event &e) { return e.kind == "pwm"; });
            std::printf("%s: %lld blocks, %s, homing %d, release %d, hold-off %d ms, refresh %d "
                        "ms, %d Hz, %d Hz crystal, address 0x%02X, clock from %u: %lld servo "
                        "writes\n",
                        runName(kind.name, driverCode).c_str(),
                        static_cast<long long>(kind.blocks.size()), qPrintable(model.motionProfile),
                        model.startupHoming, model.releaseAfterSequence, model.startDelayMs,
                        model.holdRefreshMs, model.pwmFrequencyHz, model.oscillatorHz,
                        unsigned(model.i2cAddress), kind.clockStartMs,
                        static_cast<long long>(writes));
        }
    }
    EXPECT_EQ(made, PLANS) << "too few of the random plans were valid (seed " << seed << ")";
}

// Faults planted in otherwise valid sketches, each of which a host build cannot see: the layer
// must find every one.
struct PlantedFault
{
    const char *name;
    const char *scenario;
    const char *original; // a line of the generated sketch
    const char *planted;  // what it becomes
    PwmDriverCode driverCode = PwmDriverCode::AdafruitLibrary;
};

// Names the case in test listings.
void PrintTo(const PlantedFault &fault, std::ostream *out)
{
    *out << fault.name;
}

class UnoSketchFault : public ::testing::TestWithParam<PlantedFault>
{
};

TEST_P(UnoSketchFault, IsFound)
{
    ASSERT_STREQ(UNO_PROBLEM, "");
    const PlantedFault &fault = GetParam();
    const Scenario scenario =
        withDriverCode(SketchScenarios::byName(fault.scenario), fault.driverCode);
    QString sketch = SketchScenarios::sketchOf(scenario);
    const QString original = QString::fromUtf8(fault.original);
    ASSERT_EQ(sketch.count(original), 1) << "the sketch no longer has the line " << fault.original;
    sketch.replace(original, QString::fromUtf8(fault.planted));

    const Expectation plan(scenario);
    const UnoRun::Run run = UnoRun::buildAndRun(
        scenario, sketch, workDir(std::string("fault_") + fault.name), UnoRun::coverageOf(plan));
    ASSERT_TRUE(run.ok) << run.failure.toStdString();
    const std::vector<std::string> found = UnoRun::findings(scenario, plan, run.events, 5);
    ASSERT_FALSE(found.empty());
    std::printf("%s is found:%s\n", fault.name, joined(found).c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Planted, UnoSketchFault,
    ::testing::Values(
        // The move table lives in program memory: a plain read gets whatever RAM holds at
        // those addresses. On the host both are the same memory.
        PlantedFault{"ram_read", "example", "memcpy_P(&move, &MOVE_PLAN[nextRow], sizeof move);",
                     "memcpy(&move, &MOVE_PLAN[nextRow], sizeof move);"},
        // Comparing clock values instead of their difference breaks when millis() wraps: the
        // hold-off never ends again.
        PlantedFault{"holdoff_at_wrap", "clock_wrap",
                     "if (sinceBootMs < START_DELAY_MS) return;",
                     "if (now < bootMs + START_DELAY_MS) return;"},
        // ... and the pacing runs ticks back to back for a while.
        PlantedFault{"pacing_at_wrap", "clock_wrap",
                     "if ((uint32_t)(now - lastUpdateMs) < UPDATE_INTERVAL_MS) return;",
                     "if (now < lastUpdateMs + UPDATE_INTERVAL_MS) return;"},
        // The built-in driver must load the prescale every pulse is timed from: one more runs
        // the chip slower than the sketch thinks.
        PlantedFault{"built_in_prescale", "example",
                     "writeRegister(REG_PRE_SCALE, prescale);",
                     "writeRegister(REG_PRE_SCALE, prescale + 1);", PwmDriverCode::BuiltIn},
        // ... and so must the sketch hand it over.
        PlantedFault{"built_in_prescale_call", "fast_400hz",
                     "pwmDriver.setPrescale(PWM_DRIVER_PRESCALE);",
                     "pwmDriver.setPrescale(PWM_DRIVER_PRESCALE - 1);", PwmDriverCode::BuiltIn},
        // Without auto-increment a servo write lands in one register only.
        PlantedFault{"built_in_no_auto_increment", "example",
                     "writeRegister(REG_MODE1, mode | MODE1_AUTO_INCREMENT);",
                     "writeRegister(REG_MODE1, mode);", PwmDriverCode::BuiltIn}),
    [](const ::testing::TestParamInfo<PlantedFault> &info) { return std::string(info.param.name); });

// The pulse widths the emulated chip puts out, measured from its own PRE_SCALE and LED
// registers at the end of a run, against each servo's calibration: the sketch must time its
// ticks from the rate the chip really makes, not from the nominal frequency. A pair the chip
// cannot make gives no sketch at all.
struct PulseCase
{
    const char *name;
    int frequencyHz;
    int oscillatorHz;
};

void PrintTo(const PulseCase &c, std::ostream *out)
{
    *out << c.name;
}

class UnoPulseWidth : public ::testing::TestWithParam<PulseCase>
{
};

void pulseWidthsMatchTheCalibration(const PulseCase &c, PwmDriverCode driverCode)
{
    ASSERT_STREQ(UNO_PROBLEM, "");
    Scenario scenario{std::string("pulse_") + c.name, RobotModels::tolvekArmDemo(), {}};
    scenario.model.pwmDriverCode = driverCode;
    RobotModels::RobotModel &model = scenario.model;
    model.pwmFrequencyHz = c.frequencyHz;
    model.oscillatorHz = c.oscillatorHz;
    model.startDelayMs = 0;
    model.holdRefreshMs = 0;
    model.joints[1].minPulseUs = 700; // a calibration of its own
    model.joints[1].maxPulseUs = 2300;
    // Every servo ends on an angle of its own: 30°, 75°, 140° (mirrored), the grip at 0°.
    scenario.blocks = {PlanFixtures::axisBlock(1, "axis1", 0, 30, 0.3),
                       PlanFixtures::axisBlock(2, "axis2", 0, 75, 0.3),
                       PlanFixtures::axisBlock(3, "axis3", 0, 140, 0.3),
                       PlanFixtures::gripperBlock(4, 0, "grip", 0.3)};
    const QString sketch = SketchScenarios::sketchOf(scenario);
    if (!RobotModels::prescaleFits(model)) {
        EXPECT_TRUE(sketch.isEmpty());
        const QList<Validator::Issue> issues = SketchScenarios::validate(scenario).issues;
        ASSERT_FALSE(issues.isEmpty());
        EXPECT_EQ(issues.first().code, "pwm-frequency-unreachable");
        return;
    }
    ASSERT_FALSE(sketch.isEmpty());

    const Expectation plan(scenario);
    const UnoRun::Run run =
        UnoRun::buildAndRun(scenario, sketch, workDir(runName(scenario.name, driverCode)),
                            UnoRun::coverageOf(plan));
    ASSERT_TRUE(run.ok) << run.failure.toStdString();
    int prescale = -1;
    std::map<int, int> off; // the last off count per channel
    for (const UnoRun::Event &event : run.events) {
        if (event.kind == "prescale")
            prescale = int(event.number(0));
        else if (event.kind == "pwm")
            off[int(event.number(0))] = int(event.number(2));
    }
    ASSERT_GE(prescale, 3);
    EXPECT_EQ(prescale, RobotModels::loadedPrescale(model));
    // One tick of the chip, from its registers and its oscillator alone.
    const double tickUs = 1e6 * (prescale + 1) / double(c.oscillatorHz);
    const double finalAngles[] = {30, 75, 140, 0};
    for (int j = 0; j < 4; ++j) {
        const RobotModels::Joint &joint = model.joints[j];
        const double angle = finalAngles[j];
        const double shaft = joint.inverted ? 180.0 - angle : angle;
        const double calibrated =
            joint.minPulseUs + (joint.maxPulseUs - joint.minPulseUs) * shaft / 180.0;
        ASSERT_TRUE(off.count(joint.channel)) << joint.name.toStdString();
        const double measured = off[joint.channel] * tickUs;
        // The nearest tick: within half a tick, and a little for the board's float arithmetic.
        EXPECT_NEAR(measured, calibrated, tickUs / 2 + 0.01)
            << c.name << ' ' << joint.name.toStdString() << ": " << off[joint.channel]
            << " ticks of " << tickUs << " us";
        std::printf("%s %-8s %7.1f us calibrated, %7.1f us measured (%d ticks, PRE_SCALE %d, "
                    "%.2f Hz)\n",
                    c.name, qPrintable(joint.name), calibrated, measured, off[joint.channel],
                    prescale, c.oscillatorHz / (4096.0 * (prescale + 1)));
    }
}

TEST_P(UnoPulseWidth, MatchesTheCalibration)
{
    for (const PwmDriverCode driverCode : {PwmDriverCode::AdafruitLibrary, PwmDriverCode::BuiltIn}) {
        SCOPED_TRACE(runName("driver", driverCode));
        pulseWidthsMatchTheCalibration(GetParam(), driverCode);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rates, UnoPulseWidth,
    ::testing::Values(PulseCase{"hz24_25mhz", 24, 25000000}, PulseCase{"hz50_25mhz", 50, 25000000},
                      PulseCase{"hz400_25mhz", 400, 25000000},
                      PulseCase{"hz24_27mhz", 24, 27000000}, PulseCase{"hz50_27mhz", 50, 27000000},
                      PulseCase{"hz400_27mhz", 400, 27000000},
                      // An oscillator at which the board's float sum rounds up across a whole
                      // number where double precision would not: the chip holds the float's
                      // prescale.
                      PulseCase{"hz32_odd_crystal", 32, 23003135}),
    [](const ::testing::TestParamInfo<PulseCase> &info) { return std::string(info.param.name); });
