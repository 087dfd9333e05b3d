#include "planexpectation.h"

#include <cmath>

namespace SketchScenarios {

qint64 roundMs(double seconds)
{
    return qint64(std::floor(seconds * 1000.0 + 0.5));
}

int expectedTicks(const RobotModels::RobotModel &model, const RobotModels::Joint &joint,
                  double angle)
{
    angle = std::clamp(angle, joint.mechMin, joint.mechMax);
    const double shaft =
        joint.inverted ? RobotModels::NOMINAL_MAX - (angle - RobotModels::NOMINAL_MIN) : angle;
    const double ratio =
        (shaft - RobotModels::NOMINAL_MIN) / (RobotModels::NOMINAL_MAX - RobotModels::NOMINAL_MIN);
    const double pulseUs = joint.minPulseUs + (joint.maxPulseUs - joint.minPulseUs) * ratio;
    // The chip's tick at the rate it really runs: its oscillator divided by the prescale the
    // driver library loads, not the nominal frequency.
    const double usPerTick = RobotModels::microsecondsPerTick(model);
    return std::min(int(std::floor(pulseUs / usPerTick + 0.5)), FULL_OFF - 1);
}

} // namespace SketchScenarios
