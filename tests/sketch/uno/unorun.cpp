#include "unorun.h"

#include "avrbuild.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>

namespace UnoRun {

using SketchScenarios::Expectation;
using SketchScenarios::FULL_OFF;
using SketchScenarios::Scenario;

namespace {

// The emulated CPU runs at 16 MHz; tickTimes() divides cycle counts by this.
constexpr uint64_t CYCLES_PER_US = 16;
// simavr 1.6 times one bit of the TWI bus as one microsecond.
constexpr uint64_t EMULATED_BIT_CYCLES = 16;
constexpr uint8_t MODE1_AI = 0x20;
constexpr uint8_t MODE1_SLEEP = 0x10;
// The sleep bit is set and auto-increment is clear here, so a servo write recorded before any
// mode1 event is reported.
constexpr uint8_t POWER_UP_MODE1 = 0x11;
constexpr int POWER_UP_PRESCALE = 30;

// setup() takes a few milliseconds of the board's clock before the sequence's own clock starts.
constexpr uint32_t SETUP_ALLOWANCE_MS = 100;
// A sequence longer than this is emulated in two parts: its first and its last seconds.
constexpr uint32_t LONG_SEQUENCE_MS = 40000;
// Head and tail together must stay shorter than LONG_SEQUENCE_MS, otherwise the jump made from
// them in coverageOf() could go backwards.
constexpr uint32_t HEAD_MS = 8000;
constexpr uint32_t TAIL_MS = 4000;

// The PRE_SCALE value the driver library loads for the model's rate and oscillator: the data
// sheet's round(oscillator / (4096 * rate)) - 1, worked out in float as the library does.
int expectedPrescale(const RobotModels::RobotModel &model)
{
    return RobotModels::loadedPrescale(model);
}

// Collects findings up to a limit and counts the rest.
class Findings
{
public:
    explicit Findings(size_t limit) : m_limit(limit) {}

    // Findings past the limit are only counted, so one systematic error cannot flood the report.
    void add(uint32_t sinceStart, const std::string &text)
    {
        if (m_lines.size() < m_limit)
            m_lines.push_back(std::to_string(sinceStart) + " ms: " + text);
        else
            ++m_more;
    }

    // Moves the lines out, so it is called once, when checking is over. The summary line comes on
    // top of the limit: with a limit of 20 and 25 findings the result has 21 lines, the last
    // saying "... and 5 more".
    std::vector<std::string> take()
    {
        if (m_more)
            m_lines.push_back("... and " + std::to_string(m_more) + " more");
        return std::move(m_lines);
    }

private:
    size_t m_limit;
    size_t m_more = 0;
    std::vector<std::string> m_lines;
};

// The tick in progress: the sequence clock the board may have used, from the time since boot at
// the top of the evaluation. The board read millis() a little before, and boot time a little
// before setup() returned, so the clock lies in [lo, hi].
struct Tick
{
    // Both ends may be negative, while the plan's hold-off is still running, or lie beyond the end
    // of the sequence; matches() clamps them before asking the plan.
    qint64 lo = 0, hi = 0;
    long long elapsed = 0;
    bool force = false;
    bool final = false;
    std::vector<int> writes; // per channel
};

// Replays one record as a state machine: setup() until m_running is set, then loop(), with m_tick
// filled while an evaluation is in progress. It keeps references to the scenario and plan and
// pointers into the event vector, so all of these must outlive it. State is not reset between
// records, so each record needs a new Checker.
class Checker
{
public:
    // Members are initialised in the order they are declared, not in the order of this list:
    // m_model must stay declared before m_joints and m_prescale, and m_joints before m_writeTimes,
    // because their values are built from one another.
    Checker(const Scenario &scenario, const Expectation &plan, size_t limit)
        : m_scenario(scenario), m_model(scenario.model), m_plan(plan), m_findings(limit),
          m_joints(int(scenario.model.joints.size())), m_prescale(expectedPrescale(m_model)),
          m_channelOff(16, FULL_OFF), m_writeTimes(m_joints)
    {
    }

    std::vector<std::string> check(const std::vector<Event> &events)
    {
        // The events must already be in cycle order. finish() comes last because its checks need
        // the whole record, such as the number of messages and the time of the end.
        for (const Event &event : events)
            take(event);
        finish();
        return m_findings.take();
    }

private:
    // The subtraction is modulo 2^32, so it stays right when millis() wraps during a run: from a
    // start of 4294967000, a reading of 704 gives 1000 ms.
    uint32_t since(const Event &event) const { return event.millis - m_scenario.clockStartMs; }

    // Whether the servo's ticks match the plan at some instant of [lo, hi], within one tick.
    bool matches(int joint, int off, qint64 lo, qint64 hi) const
    {
        // Each millisecond of the window is tried, not just its ends, because a servo may turn
        // round in between. Clamping makes a window of -3..-1 compare with the pose at 0, and one
        // past the end with the final pose, so at least one instant is tested.
        const qint64 seq = m_plan.m_sequenceMs;
        for (qint64 c = std::clamp<qint64>(lo, 0, seq); c <= std::clamp<qint64>(hi, 0, seq); ++c) {
            if (std::abs(off - m_plan.expected(joint, c)) <= 1)
                return true;
        }
        return false;
    }

    std::string window(const Tick &tick) const
    {
        return "sequence clock " + std::to_string(tick.lo) + ".." + std::to_string(tick.hi) +
               " ms";
    }

    void take(const Event &event);
    void chipEvent(const Event &event);
    void servoWrite(const Event &event);
    void tickBegins(const Event &event);
    void tickEnds(const Event &event);
    void setupDone(const Event &event);
    void message(const Event &event);
    void finish();

    const Scenario &m_scenario;
    const RobotModels::RobotModel &m_model;
    const Expectation &m_plan;
    Findings m_findings;
    const int m_joints;
    const int m_prescale;

    // The chip as the record shows it.
    int m_mode1 = POWER_UP_MODE1;
    // The last PRE_SCALE value recorded, as opposed to m_prescale, the value the model calls for.
    int m_prescaleSet = POWER_UP_PRESCALE;
    // The last off count written to each of the 16 channels, from homing onwards. tickEnds() uses
    // it to judge servos that a tick left unwritten.
    std::vector<int> m_channelOff;

    bool m_running = false; // setup() has returned
    bool m_ended = false;
    uint32_t m_bootAt = 0;
    uint32_t m_endAt = 0;
    std::vector<const Event *> m_homing;
    std::optional<Tick> m_tick;
    // Start times of the accepted ticks, from which the tick spacing and the place of the
    // completion message are judged.
    std::vector<uint32_t> m_tickStarts;
    bool m_finalTickEnded = false;
    // Zero means that no final tick has begun; it is set once, so later refreshes of the final
    // pose do not count as final.
    uint32_t m_finalTickAt = 0;
    std::vector<const Event *> m_releases;
    std::vector<const Event *> m_messages;
    std::vector<std::vector<uint32_t>> m_writeTimes;
    std::vector<std::pair<uint32_t, uint32_t>> m_jumps; // before and after, since the start
};

// Sends each event to its handler. Kinds not named here, such as clock-start and bus, have no
// effect on the check.
void Checker::take(const Event &event)
{
    const std::string &kind = event.kind;
    if (kind == "fault") {
        m_findings.add(since(event), "the PCA9685 saw a fault: " + event.text);
    } else if (kind == "crashed" || kind == "stopped" || kind == "cycle-limit") {
        m_findings.add(since(event), "the emulated board " + kind);
    } else if (kind == "mode1" || kind == "prescale" || kind == "reset" || kind == "i2c-read" ||
               kind == "i2c-general" || kind == "i2c-write") {
        chipEvent(event);
    } else if (kind == "pwm") {
        servoWrite(event);
    } else if (kind == "setup-done") {
        setupDone(event);
    } else if (kind == "tick-begin") {
        tickBegins(event);
    } else if (kind == "tick-end") {
        tickEnds(event);
    } else if (kind == "serial") {
        message(event);
    } else if (kind == "jump") {
        // The emulator prints the event before it moves the clock, so the event's own time is the
        // one before the jump, and its second value the one after.
        m_jumps.emplace_back(since(event), uint32_t(event.number(1)));
    } else if (kind == "end") {
        m_ended = true;
        m_endAt = since(event);
    }
}

void Checker::chipEvent(const Event &event)
{
    const std::string &kind = event.kind;
    if (kind == "mode1")
        m_mode1 = int(event.number(0));
    else if (kind == "prescale")
        m_prescaleSet = int(event.number(0));
    else if (kind == "reset")
        m_mode1 = POWER_UP_MODE1, m_prescaleSet = POWER_UP_PRESCALE;
    // During setup() the chip's registers are only recorded, since the sketch has to configure it
    // then; setupDone() judges the result.
    if (!m_running)
        return;
    // After setup() the bus carries servo writes only: a register pointer in LED0..LED15 and
    // four bytes.
    if (kind == "i2c-write" && event.values.size() == 5) {
        // Each channel has four registers starting at 0x06 + 4 * channel, so channel 15 starts at
        // 0x42. A write of five bytes starting at 0x08 is reported, because it begins in the
        // middle of a channel.
        const long long reg = event.number(0);
        if (reg >= 0x06 && reg <= 0x42 && (reg - 0x06) % 4 == 0)
            return;
    }
    m_findings.add(since(event), "bus traffic after setup() that is not one servo write: " +
                                     event.describe());
}

void Checker::servoWrite(const Event &event)
{
    const int channel = int(event.number(0));
    const int on = int(event.number(1));
    const int off = int(event.number(2));
    const uint32_t at = since(event);
    if ((m_mode1 & MODE1_SLEEP) || !(m_mode1 & MODE1_AI))
        m_findings.add(at, "servo written while MODE1 is " + std::to_string(m_mode1) +
                               " (asleep, or without auto-increment)");
    if (m_prescaleSet != m_prescale)
        m_findings.add(at, "servo written with PRE_SCALE " + std::to_string(m_prescaleSet) +
                               ", expected " + std::to_string(m_prescale));
    // Recorded before any of the returns below, so that the channel's state is right even after a
    // homing write, a release or a write that is reported.
    if (channel >= 0 && channel < 16)
        m_channelOff[channel] = off;
    const int joint = m_plan.jointOfChannel(channel);
    if (joint < 0) {
        m_findings.add(at, "write to channel " + std::to_string(channel) + ", no servo's");
        return;
    }
    if (on != 0)
        m_findings.add(at, "a pulse that does not start at 0: " + event.describe());
    // Homing writes are only collected here; setupDone() compares their number and order once
    // setup() is over.
    if (!m_running) {
        m_homing.push_back(&event);
        return;
    }
    // Switching a servo off is accepted only between ticks, after the final pose, and for a model
    // that releases its servos. It is stored even when reported, because message() checks the
    // complete list.
    if (off == FULL_OFF) {
        if (m_tick || !m_finalTickEnded || !m_model.releaseAfterSequence)
            m_findings.add(at, "full-off sent other than to release at the end: " +
                                   event.describe());
        m_releases.push_back(&event);
        return;
    }
    // The completion message marks the release as done, so with a releasing model any later
    // position write is an error.
    if (!m_messages.empty() && m_model.releaseAfterSequence)
        m_findings.add(at, "servo written after the release: " + event.describe());
    if (!m_tick) {
        m_findings.add(at, "servo written outside the plan's evaluation: " + event.describe());
        return;
    }
    // A reference, not a copy: the count must reach m_tick, where tickEnds() looks for servos that
    // a forced tick missed.
    Tick &tick = *m_tick;
    if (++tick.writes[channel] > 1)
        m_findings.add(at, "servo written twice in one tick: " + event.describe());
    // Writes after the final pose are allowed only as hold refreshes, which need a nonzero
    // holdRefreshMs and a model that does not release.
    if (m_finalTickEnded && (m_model.holdRefreshMs == 0 || m_model.releaseAfterSequence))
        m_findings.add(at, "servo written after the final pose: " + event.describe());
    m_writeTimes[joint].push_back(at);

    // The servo's first movement decides from when it may be written. The write counts as too
    // early only if the whole window lies before that moment: with a first movement at 500, a
    // window of 497..499 is reported, while 498..500 goes on to the comparison with the plan.
    const std::optional<qint64> from = m_plan.commandedFrom(joint);
    if (!from) {
        m_findings.add(at, "a servo without movements written: " + event.describe());
    } else if (tick.hi < *from) {
        m_findings.add(at, "servo written before its first movement (" + window(tick) +
                               "): " + event.describe());
    } else if (!matches(joint, off, tick.lo, tick.hi)) {
        m_findings.add(at, "servo " + std::to_string(joint) + " written " + std::to_string(off) +
                               " at " + window(tick) + ", the plan gives " +
                               std::to_string(m_plan.expected(joint, tick.lo)) + ".." +
                               std::to_string(m_plan.expected(joint, tick.hi)));
    }
}

void Checker::setupDone(const Event &event)
{
    // From here on the stricter rules for loop() apply, and m_bootAt becomes the origin from which
    // tickBegins() works out the sequence clock.
    m_running = true;
    m_bootAt = since(event);
    if ((m_mode1 & MODE1_SLEEP) || !(m_mode1 & MODE1_AI))
        m_findings.add(m_bootAt, "after setup() MODE1 is " + std::to_string(m_mode1) +
                                     ": asleep, or without auto-increment");
    if (m_prescaleSet != m_prescale)
        m_findings.add(m_bootAt, "after setup() PRE_SCALE is " + std::to_string(m_prescaleSet) +
                                     ", expected " + std::to_string(m_prescale));
    // With homing, one write of every start angle in servo order; without, none.
    const size_t expected = m_model.startupHoming ? size_t(m_joints) : 0;
    // With a wrong count the writes cannot be paired with joints, so one finding replaces a list
    // of misleading ones.
    if (m_homing.size() != expected) {
        m_findings.add(m_bootAt, std::to_string(m_homing.size()) + " servo writes in setup(), " +
                                     std::to_string(expected) + " expected");
        return;
    }
    // Writes are paired with joints by position, so the right angles sent in the wrong order are
    // reported too. The expected value is the plan's at time 0, within one tick.
    for (size_t j = 0; j < m_homing.size(); ++j) {
        const Event &write = *m_homing[j];
        if (write.number(0) != m_model.joints[int(j)].channel ||
            std::abs(int(write.number(2)) - m_plan.expected(int(j), 0)) > 1)
            m_findings.add(since(write), "homing write " + std::to_string(j) + " is " +
                                             write.describe() + ", expected channel " +
                                             std::to_string(m_model.joints[int(j)].channel) +
                                             " at " + std::to_string(m_plan.expected(int(j), 0)));
    }
}

void Checker::tickBegins(const Event &event)
{
    const uint32_t at = since(event);
    // A nested or early evaluation is dropped after the finding: it neither replaces the tick in
    // progress nor enters m_tickStarts.
    if (!m_running || m_tick) {
        m_findings.add(at, "the plan evaluated outside loop() or within itself");
        return;
    }
    if (!m_messages.empty() && m_model.releaseAfterSequence)
        m_findings.add(at, "the plan evaluated after the release");
    Tick tick;
    // If setup() returned at 5 ms, the delay is 1000 ms and the tick starts at 1505 ms, then hi =
    // 1500 + 1 - 1000 = 501 and lo = 499. The width of two milliseconds absorbs the two readings
    // of the clock not being taken at the same instant.
    tick.hi = qint64(at - m_bootAt) + 1 - qint64(m_plan.m_delayMs);
    tick.lo = tick.hi - 2;
    tick.elapsed = event.number(0);
    tick.force = event.number(1) != 0;
    tick.writes.assign(16, 0);
    if (tick.hi < 0)
        m_findings.add(at, "the plan evaluated during the hold-off");
    // The board's own sequence clock, held at the end.
    const qint64 seq = m_plan.m_sequenceMs;
    // Both limits are held at the end of the sequence: for a sequence of 10000 ms and a window of
    // 10003..10005, only 10000 is accepted.
    if (tick.elapsed < std::min(std::max<qint64>(tick.lo, 0), seq) ||
        tick.elapsed > std::min(tick.hi, seq))
        m_findings.add(at, "the board evaluated the plan at " + std::to_string(tick.elapsed) +
                               " ms where its time since boot gives " + window(tick));
    // Only the first tick that reaches the end is the final one. It has to be forced, so that
    // every servo gets its last position even if the board believes it is already there.
    if (tick.elapsed == seq && m_finalTickAt == 0 && !m_finalTickEnded) {
        tick.final = true;
        m_finalTickAt = at;
        if (!tick.force)
            m_findings.add(at, "the final pose is not a forced write");
    }
    // One tick per UPDATE_INTERVAL_MS at most (millis() may step by 2 between two reads).
    if (!m_tickStarts.empty() && at - m_tickStarts.back() < SketchScenarios::TICK_MS - 1)
        m_findings.add(at, "a tick " + std::to_string(at - m_tickStarts.back()) +
                               " ms after the one before");
    m_tickStarts.push_back(at);
    m_tick = tick;
}

void Checker::tickEnds(const Event &event)
{
    const uint32_t at = since(event);
    if (!m_tick) {
        m_findings.add(at, "an evaluation ended that did not begin");
        return;
    }
    // Copied before the reset, which destroys the original. From here the tick is closed, so servo
    // writes that follow count as outside it.
    const Tick tick = *m_tick;
    m_tick.reset();
    // Every servo commanded throughout the window now holds the plan's ticks; in a forced tick
    // each of them was written.
    for (int j = 0; j < m_joints; ++j) {
        const std::optional<qint64> from = m_plan.commandedFrom(j);
        // A servo whose first movement falls inside the window is skipped, since the board may
        // rightly have seen it as not yet started: with a movement at 500 and a window of
        // 499..501, either outcome is allowed.
        if (!from || *from > tick.lo)
            continue;
        const int channel = m_model.joints[j].channel;
        const int off = m_channelOff[channel];
        if (tick.force && tick.writes[channel] == 0)
            m_findings.add(at, "servo " + std::to_string(j) + " not written in a forced tick");
        // This looks at what the channel holds, whether or not this tick wrote it. An unforced
        // tick may therefore skip a servo, but only while its old value still fits the plan within
        // one tick.
        if (off == FULL_OFF || !matches(j, off, tick.lo, tick.hi))
            m_findings.add(at, "servo " + std::to_string(j) + " holds " + std::to_string(off) +
                                   " after the tick at " + window(tick) + ", the plan gives " +
                                   std::to_string(m_plan.expected(j, tick.hi)));
    }
    if (tick.final)
        m_finalTickEnded = true;
}

void Checker::message(const Event &event)
{
    const uint32_t at = since(event);
    m_messages.push_back(&event);
    const std::string expected = m_model.releaseAfterSequence
        ? "Sequence complete - servos released."
        : "Sequence complete - holding final pose.";
    if (event.text != expected)
        m_findings.add(at, "printed \"" + event.text + "\", expected \"" + expected + "\"");
    // The most recent tick must be the final one and must have ended; a message that comes after a
    // further refresh tick is too late.
    if (!m_finalTickEnded || m_tickStarts.empty() || m_tickStarts.back() != m_finalTickAt)
        m_findings.add(at, "the completion message is not printed right after the final pose");
    if (m_model.releaseAfterSequence) {
        // The count is compared first, so a missing or repeated switch-off fails without the lists
        // being walked, and the loop stays within the joints.
        bool inOrder = m_releases.size() == size_t(m_joints);
        for (size_t j = 0; inOrder && j < m_releases.size(); ++j)
            inOrder = m_releases[j]->number(0) == m_model.joints[int(j)].channel;
        if (!inOrder)
            m_findings.add(at, "the release did not switch every servo off, in servo order");
    }
}

void Checker::finish()
{
    // Without a finished setup() the remaining checks would only repeat this failure, so they are
    // skipped.
    if (!m_running) {
        m_findings.add(0, "setup() never returned");
        return;
    }
    if (!m_ended)
        m_findings.add(0, "the record ends before the run did");
    if (!m_finalTickEnded)
        m_findings.add(m_endAt, "the board never reached the end of the sequence");
    if (m_messages.size() != 1)
        m_findings.add(m_endAt, std::to_string(m_messages.size()) +
                                    " lines on the serial port, one expected");

    // Hold refresh: a commanded servo is re-sent its target at least every HOLD_REFRESH_MS plus
    // the board's longest tick interval, up to the end of the run. Gaps across a jump of the
    // clock do not count.
    if (m_model.holdRefreshMs == 0 || m_model.releaseAfterSequence)
        return;
    // Tells whether a jump was made from a time in [from, to). With writes at 8000 and 36010 and a
    // jump from 8100 to 36000, the gap is mostly skipped time and is not counted.
    auto acrossJump = [this](uint32_t from, uint32_t to) {
        return std::any_of(m_jumps.begin(), m_jumps.end(), [&](const auto &jump) {
            return from <= jump.first && jump.first < to;
        });
    };
    // Starts at the nominal interval and grows to the longest one measured, because the board can
    // send a refresh only when a tick comes round. For a refresh of 1000 ms and a longest spacing
    // of 22 ms, the limit below is 1022 ms.
    uint32_t spacing = SketchScenarios::TICK_MS;
    for (size_t i = 1; i < m_tickStarts.size(); ++i) {
        if (!acrossJump(m_tickStarts[i - 1], m_tickStarts[i]))
            spacing = std::max(spacing, m_tickStarts[i] - m_tickStarts[i - 1]);
    }
    const uint32_t limit = uint32_t(m_model.holdRefreshMs) + spacing;
    for (int j = 0; j < m_joints; ++j) {
        std::vector<uint32_t> times = m_writeTimes[j];
        if (times.empty())
            continue;
        // The end of the run is added as if it were a write, so a servo that falls silent after
        // its last refresh is noticed as well. The list is a copy, which leaves m_writeTimes
        // unchanged.
        times.push_back(m_endAt);
        for (size_t i = 1; i < times.size(); ++i) {
            if (times[i] - times[i - 1] > limit && !acrossJump(times[i - 1], times[i]))
                m_findings.add(times[i], "servo " + std::to_string(j) + " not refreshed for " +
                                             std::to_string(times[i] - times[i - 1]) + " ms");
        }
    }
}

} // namespace

// Gives -1 for a value that is not there. Base 0 lets the text choose the notation: "0x10" is 16,
// and a leading zero means octal, so "010" is 8.
long long Event::number(size_t i) const
{
    return i < values.size() ? std::strtoll(values[i].c_str(), nullptr, 0) : -1;
}

std::string Event::describe() const
{
    return kind + (text.empty() ? "" : " " + text);
}

Coverage coverageOf(const Expectation &plan)
{
    Coverage coverage;
    // The length is counted on the board's clock, not in emulated time, so a jump shortens the
    // emulation without changing this number.
    coverage.runMs = SETUP_ALLOWANCE_MS + plan.runMs();
    if (plan.m_sequenceMs > LONG_SEQUENCE_MS) {
        // For a delay of 1000 ms and a sequence of 60000 ms, start is 1100 and the jump goes from
        // 9100 to 57100, leaving out 48 seconds in the middle.
        const uint32_t start = SETUP_ALLOWANCE_MS + plan.m_delayMs;
        coverage.jumps.emplace_back(start + HEAD_MS, start + plan.m_sequenceMs - TAIL_MS);
    }
    return coverage;
}

Run buildAndRun(const Scenario &scenario, const QString &sketch, const QString &dir,
                const Coverage &coverage)
{
    Run run;
    const SketchScenarios::AvrBuild build = SketchScenarios::buildForUno(sketch, dir, scenario.model.pwmDriverCode);
    if (!build.ok) {
        run.failure = QStringLiteral("AVR build failed: ") + build.failure;
        return run;
    }
    QStringList arguments{build.elf,
                          QStringLiteral("--address"),
                          QString::number(scenario.model.i2cAddress),
                          QStringLiteral("--clock-start"),
                          QString::number(scenario.clockStartMs),
                          QStringLiteral("--run-ms"),
                          QString::number(coverage.runMs),
                          QStringLiteral("--tick-function"),
                          QStringLiteral("applyPlanAt")};
    for (const auto &[from, to] : coverage.jumps)
        arguments << QStringLiteral("--jump") << QString::number(from) << QString::number(to);
    QString output, errors;
    if (!SketchScenarios::run(QStringLiteral(UNO_EMULATOR), arguments, &output, &errors,
                              600000)) {
        run.failure = QStringLiteral("the emulator failed: ") + errors;
        return run;
    }
    for (const QString &line : output.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList words = line.split(u' ');
        Event event;
        bool cycleOk = false, millisOk = false;
        event.cycle = words.value(0).toULongLong(&cycleOk);
        event.millis = words.value(1).toUInt(&millisOk);
        if (!cycleOk || !millisOk || words.size() < 3) {
            run.failure = QStringLiteral("unreadable record line: ") + line;
            return run;
        }
        event.kind = words[2].toStdString();
        for (const QString &word : words.mid(3))
            event.values.push_back(word.toStdString());
        event.text = words.mid(3).join(u' ').toStdString();
        run.events.push_back(std::move(event));
    }
    // A serial line is printed when its last character has gone out, stamped with its first.
    std::stable_sort(run.events.begin(), run.events.end(),
                     [](const Event &a, const Event &b) { return a.cycle < b.cycle; });
    run.ok = true;
    return run;
}

// The scenario and plan must be those the sketch was built from. An empty result means that
// nothing was found.
std::vector<std::string> findings(const Scenario &scenario, const Expectation &plan,
                                  const std::vector<Event> &events, size_t limit)
{
    return Checker(scenario, plan, limit).check(events);
}

std::vector<TickTime> tickTimes(const std::vector<Event> &events)
{
    std::vector<TickTime> times;
    bool inTick = false, jumped = false;
    uint64_t begin = 0, lastWrite = 0, busExtra = 0;
    TickTime tick;
    for (const Event &event : events) {
        if (event.kind == "jump") {
            jumped = true;
        } else if (event.kind == "tick-begin") {
            inTick = true;
            begin = event.cycle;
            tick = TickTime{};
            tick.sequenceMs = uint32_t(event.number(0));
            tick.afterJump = jumped;
            jumped = false;
            busExtra = 0;
        } else if (!inTick) {
            continue;
        } else if (event.kind == "pwm") {
            ++tick.writes;
            lastWrite = event.cycle;
        } else if (event.kind == "bus") {
            // The bytes' bits at the bus clock, a start and a stop, in place of simavr's bits.
            const uint64_t bytes = uint64_t(event.number(1));
            const uint64_t bit = uint64_t(event.number(2));
            busExtra += (9 * bytes + 2) * bit - 9 * bytes * EMULATED_BIT_CYCLES;
        } else if (event.kind == "tick-end") {
            const uint64_t end = tick.writes ? lastWrite : event.cycle;
            tick.emulatedUs = double(end - begin) / CYCLES_PER_US;
            tick.atBusClockUs = double(end - begin + busExtra) / CYCLES_PER_US;
            times.push_back(tick);
            inTick = false;
        }
    }
    return times;
}

} // namespace UnoRun
