// What a board running a scenario's sketch should do, from the plan the validator checked: the
// ticks each servo should get at each millisecond of the sequence. Shared by the host simulation
// and the emulated Uno.
#pragma once

#include "scenarios.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace SketchScenarios {

constexpr uint32_t TICK_MS = 20; // the sketch's pacing
constexpr int FULL_OFF = 4096;   // the PCA9685's full-off bit as an off count

// Seconds to whole milliseconds, rounded half up as the generator writes them.
[[nodiscard]] qint64 roundMs(double seconds);

// The tick count a servo should get for an angle, from the joint's calibration, in double
// precision: clamp to the mechanical limits, mirror an inverted servo, map the nominal range onto
// the pulse range, round to the nearest tick of the 4096-tick period (at the frequency the chip
// really runs at) and stay below full-off.
[[nodiscard]] int expectedTicks(const RobotModels::RobotModel &model,
                                const RobotModels::Joint &joint, double angle);

// What the board should do for one scenario: every servo's ticks at every millisecond of the
// sequence clock, from the validated timeline.
class Expectation
{
public:
    explicit Expectation(const Scenario &scenario)
        : m_scenario(scenario), m_model(scenario.model),
          m_timeline(*SketchScenarios::validate(scenario).timeline),
          m_sequenceMs(uint32_t(roundMs(m_timeline.endTime))),
          m_delayMs(uint32_t(scenario.model.startDelayMs))
    {
        // Expected ticks for every joint at every millisecond of the sequence clock.
        for (const RobotModels::Joint &joint : m_model.joints) {
            std::vector<int> ticks(m_sequenceMs + 1);
            for (uint32_t ms = 0; ms <= m_sequenceMs; ++ms)
                ticks[ms] = expectedTicks(m_model, joint,
                                          PlanMath::angleAt(m_timeline, joint.id, ms / 1000.0));
            m_expected.push_back(std::move(ticks));
        }
    }

    [[nodiscard]] uint32_t runMs() const
    {
        return m_delayMs + m_sequenceMs + std::max<uint32_t>(3 * m_model.holdRefreshMs, 1000) + 100;
    }

    [[nodiscard]] uint32_t sinceBoot(uint32_t time) const
    {
        return time - m_scenario.clockStartMs; // wraps as the board's arithmetic does
    }

    // The sequence clock at a moment after the hold-off, held at the end.
    [[nodiscard]] uint32_t sequenceClock(uint32_t time) const
    {
        return std::min(sinceBoot(time) - m_delayMs, m_sequenceMs);
    }

    [[nodiscard]] int expected(int joint, qint64 sequenceMs) const
    {
        return m_expected[joint][std::clamp<qint64>(sequenceMs, 0, m_sequenceMs)];
    }

    [[nodiscard]] int jointOfChannel(int channel) const
    {
        for (qsizetype j = 0; j < m_model.joints.size(); ++j) {
            if (m_model.joints[j].channel == channel)
                return int(j);
        }
        return -1;
    }

    // When the joint is first commanded, on the sequence clock: from the start with homing,
    // else at its first movement; nothing when it never is.
    [[nodiscard]] std::optional<qint64> commandedFrom(int joint) const
    {
        if (m_model.startupHoming)
            return 0;
        const QList<PlanMath::Segment> &segments = m_timeline.segments[joint].segments;
        if (segments.isEmpty())
            return std::nullopt;
        return roundMs(segments.first().start);
    }

    const Scenario &m_scenario;
    const RobotModels::RobotModel &m_model;
    PlanMath::Timeline m_timeline;
    uint32_t m_sequenceMs;
    uint32_t m_delayMs;
    std::vector<std::vector<int>> m_expected;
};

} // namespace SketchScenarios
