// Generated sketches compiled with the host compiler against stand-ins of the Arduino core, Wire
// and the PWM driver, run across simulated time, and held against the timeline the validator
// checked: every servo's ticks, the hold-off, the completion message, the hold refresh and the
// release.

#include "planexpectation.h"
#include "scenarios.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

using SketchScenarios::Scenario;

namespace {

using SketchScenarios::Expectation;
using SketchScenarios::expectedTicks;
using SketchScenarios::FULL_OFF;
using SketchScenarios::TICK_MS;

// One line of the simulated board's record.
struct Event
{
    bool duringInit = false; // static initialisation, before setup()
    uint32_t time = 0;       // millis() when it happened
    std::string kind;
    std::string rest;                    // the values, as written
    int channel = -1, on = -1, off = -1; // for "pwm"
};

std::vector<Event> parseRecord(const QString &output)
{
    std::vector<Event> events;
    for (const QString &line : output.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList words = line.split(u' ');
        Event event;
        event.duringInit = words.value(0) == QLatin1String("init");
        event.time = event.duringInit ? 0 : words.value(0).toUInt();
        event.kind = words.value(1).toStdString();
        event.rest = words.mid(2).join(u' ').toStdString();
        if (event.kind == "pwm") {
            event.channel = words.value(2).toInt();
            event.on = words.value(3).toInt();
            event.off = words.value(4).toInt();
        }
        events.push_back(event);
    }
    return events;
}

} // namespace

TEST(ExpectedTicks, FollowTheDriverArithmetic)
{
    RobotModels::RobotModel model = RobotModels::tolvekArmDemo();
    EXPECT_EQ(expectedTicks(model, model.joints[0], 90), 307); // 1500 us at 50 Hz
    EXPECT_EQ(expectedTicks(model, model.joints[2], 120),
              expectedTicks(model, model.joints[0], 60));
    EXPECT_EQ(expectedTicks(model, model.joints[3], 135),
              expectedTicks(model, model.joints[3], 90));
    model.pwmFrequencyHz = 400;
    EXPECT_EQ(expectedTicks(model, model.joints[0], 180), 4095); // 2500 us is the whole period
    // From 27 MHz the chip runs at 411.99 Hz, not 400: 1500 us are 2531 of its ticks (at the
    // nominal 400 Hz it would be 2458, 3 % short).
    EXPECT_EQ(expectedTicks(model, model.joints[0], 90), 2531);
}

namespace {

// The event without its time, e.g. "pwm 3 0 307".
std::string what(const Event &event)
{
    return event.rest.empty() ? event.kind : event.kind + ' ' + event.rest;
}

std::string describe(const Event &event)
{
    return std::to_string(event.time) + ' ' + what(event);
}

// Compiles the sketch in the work folder `name` and runs it on the simulated board for `runMs`
// from the scenario's clock; false (with the compiler's or the board's output) on failure.
bool runOnHost(const Scenario &scenario, const QString &sketch, const std::string &name,
               uint32_t runMs, QString *output)
{
    const QString dir = QStringLiteral(SKETCH_WORK_DIR "/host/") + QString::fromStdString(name);
    const QString source = dir + QStringLiteral("/sketch.cpp");
    const QString binary = dir + QStringLiteral("/board");
    if (!SketchScenarios::writeFile(source, sketch)) {
        *output = QStringLiteral("cannot write ") + source;
        return false;
    }

    // As the Arduino IDE does, the sketch gets Arduino.h in front of it and is compiled as C++11.
    QStringList arguments = QStringLiteral(HOST_CXX_FLAGS).split(u' ', Qt::SkipEmptyParts);
    arguments << QStringList{"-std=gnu++11", "-O1", "-include", "Arduino.h", "-I",
                             QStringLiteral(HOST_STANDIN_DIR), "-I",
                             QStringLiteral(PWM_STANDIN_DIR), source,
                             QStringLiteral(HOST_BOARD_LIBRARY), "-o", binary};
    return SketchScenarios::run(QStringLiteral(HOST_CXX), arguments, output) &&
           SketchScenarios::run(
               binary, {QString::number(scenario.clockStartMs), QString::number(runMs)}, output);
}

class HostSketch : public ::testing::TestWithParam<std::string>
{
};

} // namespace

TEST_P(HostSketch, RunsThePlanItWasValidatedWith)
{
    const Scenario scenario = SketchScenarios::byName(GetParam());
    ASSERT_TRUE(SketchScenarios::validate(scenario).ok) << "the scenario's plan must be valid";
    const QString sketch = SketchScenarios::sketchOf(scenario);

    const Expectation plan(scenario);
    const RobotModels::RobotModel &model = scenario.model;
    const auto jointCount = int(model.joints.size());
    QString output;
    ASSERT_TRUE(runOnHost(scenario, sketch, GetParam(), plan.runMs(), &output))
        << output.toStdString();
    const std::vector<Event> events = parseRecord(output);
    ASSERT_FALSE(events.empty());

    // Static initialisation builds the driver for the configured address.
    ASSERT_TRUE(events[0].duringInit);
    EXPECT_EQ(describe(events[0]), "0 pwm-address " + std::to_string(model.i2cAddress));

    // setup(): serial port, bus, driver, oscillator and frequency; with homing one forced write
    // of every start angle in servo order; without homing no channel is touched.
    const std::vector<std::string> setupExpected = {
        "serial-begin 115200", "wire-begin", "pwm-begin 0",
        "pwm-oscillator " + std::to_string(model.oscillatorHz),
        QStringLiteral("pwm-frequency %1")
            .arg(double(model.pwmFrequencyHz), 0, 'f', 3)
            .toStdString()};
    std::vector<std::string> setupSeen;
    std::vector<const Event *> homingWrites;
    size_t next = 1;
    for (; next < events.size() && events[next].time == scenario.clockStartMs; ++next) {
        if (events[next].kind == "pwm" && setupSeen.size() == setupExpected.size())
            homingWrites.push_back(&events[next]);
        else
            setupSeen.push_back(what(events[next]));
    }
    EXPECT_EQ(setupSeen, setupExpected);
    ASSERT_EQ(homingWrites.size(), model.startupHoming ? size_t(jointCount) : 0u);
    for (size_t j = 0; j < homingWrites.size(); ++j) {
        EXPECT_EQ(homingWrites[j]->channel, model.joints[j].channel);
        EXPECT_EQ(homingWrites[j]->on, 0);
        EXPECT_NEAR(homingWrites[j]->off, plan.expected(int(j), 0), 1)
            << describe(*homingWrites[j]);
    }

    // Everything after setup() is a servo write or the completion message, after the hold-off.
    std::vector<Event> writes;
    std::vector<Event> messages;
    for (size_t i = next; i < events.size(); ++i) {
        const Event &event = events[i];
        ASSERT_TRUE(event.kind == "pwm" || event.kind == "println") << describe(event);
        ASSERT_GE(plan.sinceBoot(event.time), plan.m_delayMs)
            << "nothing is commanded during the hold-off: " << describe(event);
        (event.kind == "pwm" ? writes : messages).push_back(event);
    }

    // One completion message, at the first tick that reaches the end of the sequence.
    ASSERT_EQ(messages.size(), 1u);
    const Event &done = messages.front();
    EXPECT_EQ(done.rest, model.releaseAfterSequence ? "Sequence complete - servos released."
                                                    : "Sequence complete - holding final pose.");
    const uint32_t doneClock = plan.sinceBoot(done.time) - plan.m_delayMs;
    EXPECT_GE(doneClock, plan.m_sequenceMs);
    EXPECT_LT(doneClock, plan.m_sequenceMs + TICK_MS);

    // Every write while the sequence runs, and the final one, carries the ticks of the validated
    // angle at that instant, to within one tick; at most one write per servo per tick, and none
    // before a servo is commanded.
    std::map<std::pair<uint32_t, int>, int> writesPerTick;
    std::vector<std::vector<uint32_t>> writeTimes(jointCount);
    std::vector<int> finalTicks(jointCount, -1);
    std::vector<const Event *> releases;
    for (const Event &write : writes) {
        const int joint = plan.jointOfChannel(write.channel);
        ASSERT_GE(joint, 0) << describe(write);
        EXPECT_EQ(write.on, 0) << describe(write);
        const bool atDone = write.time == done.time;
        if (write.off == FULL_OFF) {
            ASSERT_TRUE(model.releaseAfterSequence && atDone)
                << "the full-off value is only sent to release: " << describe(write);
            releases.push_back(&write);
            continue;
        }
        EXPECT_LT(write.off, FULL_OFF) << describe(write);
        ASSERT_TRUE(releases.empty()) << "nothing follows the release: " << describe(write);
        const std::pair<uint32_t, int> key(write.time, joint);
        EXPECT_EQ(++writesPerTick[key], 1) << describe(write);
        writeTimes[joint].push_back(write.time);

        const std::optional<qint64> from = plan.commandedFrom(joint);
        ASSERT_TRUE(from) << "a servo without movements is never written: " << describe(write);
        const uint32_t clock = plan.sequenceClock(write.time);
        EXPECT_GE(qint64(clock), *from) << "written before its first movement: " << describe(write);
        EXPECT_NEAR(write.off, plan.expected(joint, clock), 1)
            << describe(write) << " at sequence clock " << clock << " ms";

        if (atDone) {
            finalTicks[joint] = write.off;
        } else if (finalTicks[joint] >= 0) {
            EXPECT_EQ(write.off, finalTicks[joint])
                << "the final pose is held: " << describe(write);
        }
    }

    // The final forced write puts every commanded servo on its target.
    for (int j = 0; j < jointCount; ++j) {
        if (plan.commandedFrom(j))
            EXPECT_NEAR(finalTicks[j], plan.expected(j, plan.m_sequenceMs), 1) << "joint " << j;
        else
            EXPECT_EQ(finalTicks[j], -1) << "joint " << j;
    }

    // Release: every channel switched fully off in servo order, right at the end.
    if (model.releaseAfterSequence) {
        ASSERT_EQ(releases.size(), size_t(jointCount));
        for (int j = 0; j < jointCount; ++j)
            EXPECT_EQ(releases[j]->channel, model.joints[j].channel);
        EXPECT_EQ(&writes.back(), releases.back()) << "the release is the last bus traffic";
    }

    // Hold refresh: a commanded servo is re-sent its target at least every HOLD_REFRESH_MS (plus
    // one tick of pacing) until the run ends, moving or holding; with 0, a holding arm is left
    // alone after the final write.
    const uint32_t runEnd = scenario.clockStartMs + plan.runMs();
    for (int j = 0; j < jointCount; ++j) {
        const std::vector<uint32_t> &times = writeTimes[j];
        if (times.empty())
            continue;
        if (model.holdRefreshMs > 0 && !model.releaseAfterSequence) {
            const uint32_t limit = uint32_t(model.holdRefreshMs) + TICK_MS;
            for (size_t i = 1; i < times.size(); ++i)
                EXPECT_LE(times[i] - times[i - 1], limit) << "joint " << j << " at " << times[i];
            EXPECT_LE(runEnd - times.back(), limit) << "joint " << j;
        } else {
            EXPECT_EQ(times.back(), done.time) << "joint " << j << ": no write after the end";
        }
    }

    // Between its writes a servo keeps the last value, and that value follows the validated
    // trajectory with at most one tick of pacing delay: at every millisecond after a servo is
    // commanded, its output matches the plan at some instant of the last 20 ms.
    std::vector<int> state(jointCount, -1);
    size_t w = 0;
    int mismatches = 0;
    for (uint32_t ms = plan.m_delayMs; ms <= plan.m_delayMs + plan.m_sequenceMs + TICK_MS; ++ms) {
        const uint32_t now = scenario.clockStartMs + ms;
        for (; w < writes.size() && plan.sinceBoot(writes[w].time) <= ms; ++w) {
            if (writes[w].off != FULL_OFF)
                state[plan.jointOfChannel(writes[w].channel)] = writes[w].off;
        }
        const qint64 clock = qint64(ms) - plan.m_delayMs;
        for (int j = 0; j < jointCount; ++j) {
            const std::optional<qint64> from = plan.commandedFrom(j);
            if (!from || clock < *from + TICK_MS)
                continue;
            bool tracked = state[j] >= 0;
            if (tracked) {
                tracked = false;
                for (qint64 lag = 0; lag <= TICK_MS && !tracked; ++lag)
                    tracked = std::abs(state[j] - plan.expected(j, clock - lag)) <= 1;
            }
            if (!tracked && ++mismatches <= 5) {
                ADD_FAILURE() << "joint " << j << " holds " << state[j] << " at " << now
                              << " (sequence clock " << clock << " ms), expected about "
                              << plan.expected(j, clock);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, HostSketch, ::testing::ValuesIn(SketchScenarios::names()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             return info.param;
                         });

// With REPEAT_SEQUENCE switched on in the sketch, every round runs the plan from its start: the
// move table's cursor goes back to the top each time the sequence starts over. Three rounds,
// each servo write held against the plan at its round's clock.
TEST(HostSketchRepeat, EveryRoundRunsThePlanFromItsStart)
{
    for (const char *name : {"example", "example_homing", "odd_times"}) {
        const Scenario scenario = SketchScenarios::byName(name);
        QString sketch = SketchScenarios::sketchOf(scenario);
        const QString once = QStringLiteral("REPEAT_SEQUENCE      = false;");
        ASSERT_EQ(sketch.count(once), 1);
        sketch.replace(once, QStringLiteral("REPEAT_SEQUENCE      = true; "));

        const Expectation plan(scenario);
        // The sequence starts over at the first tick that reaches its end.
        const uint32_t round = (plan.m_sequenceMs + TICK_MS - 1) / TICK_MS * TICK_MS;
        constexpr uint32_t ROUNDS = 3;
        QString output;
        ASSERT_TRUE(runOnHost(scenario, sketch, std::string("repeat_") + name,
                              plan.m_delayMs + ROUNDS * round, &output))
            << output.toStdString();

        std::vector<int> writesPerRound(ROUNDS, 0);
        int mismatches = 0;
        for (const Event &event : parseRecord(output)) {
            if (event.duringInit || event.kind != "pwm" || event.time == scenario.clockStartMs)
                continue; // static initialisation and setup()
            EXPECT_NE(event.off, FULL_OFF) << name << ": " << describe(event);
            const uint32_t sinceStart = plan.sinceBoot(event.time) - plan.m_delayMs;
            const uint32_t clock = sinceStart % round;
            ++writesPerRound[std::min(sinceStart / round, ROUNDS - 1)];
            const int joint = plan.jointOfChannel(event.channel);
            if (std::abs(event.off - plan.expected(joint, clock)) > 1 && ++mismatches <= 5) {
                ADD_FAILURE() << name << ": " << describe(event) << " in round "
                              << sinceStart / round + 1 << " at clock " << clock
                              << " ms, the plan gives " << plan.expected(joint, clock);
            }
        }
        EXPECT_EQ(mismatches, 0) << name;
        for (uint32_t r = 1; r < ROUNDS; ++r)
            EXPECT_GT(writesPerRound[r], writesPerRound[0] / 2) << name << " round " << r + 1;
    }
}
