// The live motion: the sketch's angle → ticks, the rated and the calibration speeds, the
// mechanical limits and the rules that hold a pose back.

#include "livemotion.h"
#include "liveprotocol.h"
#include "planmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using LiveMotion::Motion;
using LiveMotion::Speed;
using RobotModels::Joint;
using RobotModels::RobotModel;

namespace {

// The sketch's conversion in double precision: the reference the float one must meet but for
// the rare angle whose pulse lands on a half tick.
double referenceTicks(const RobotModel &model, const Joint &joint, double angle)
{
    angle = std::clamp(angle, joint.mechMin, joint.mechMax);
    const double shaft = joint.inverted ? 180.0 - angle : angle;
    const double pulse = joint.minPulseUs + (joint.maxPulseUs - joint.minPulseUs) * shaft / 180.0;
    return pulse / RobotModels::microsecondsPerTick(model);
}

quint16 ticksOf(const Motion &motion, int channel)
{
    for (const auto &[ch, ticks] : motion.frame()) {
        if (ch == channel)
            return ticks;
    }
    return 0;
}

// A demo arm whose axis-2 and axis-3 keep no rule, for the plain motion.
RobotModel freeArm()
{
    RobotModel model = RobotModels::tolvekArmDemo();
    model.constraints.clear();
    return model;
}

} // namespace

TEST(LiveMotion, TicksAreTheSketchsTicks)
{
    const RobotModel model = RobotModels::tolvekArmDemo();
    EXPECT_EQ(LiveMotion::ticksFor(model, model.joints[0], 90), 307); // 1500 us at 50 Hz
    // The elbow is reversed: 120° gives the base's 60°.
    EXPECT_EQ(LiveMotion::ticksFor(model, model.joints[2], 120),
              LiveMotion::ticksFor(model, model.joints[0], 60));
    // Clamped into the gripper's limits (0–90°).
    EXPECT_EQ(LiveMotion::ticksFor(model, model.joints[3], 135),
              LiveMotion::ticksFor(model, model.joints[3], 90));
    RobotModel fast = model;
    fast.pwmFrequencyHz = 400;
    EXPECT_EQ(LiveMotion::ticksFor(fast, fast.joints[0], 180), 4095); // never the full-off bit
    EXPECT_EQ(LiveMotion::ticksFor(fast, fast.joints[0], 90), 2531);

    std::mt19937 random(22);
    std::uniform_real_distribution<double> angles(-20, 200);
    std::uniform_int_distribution<int> pulses(100, 3000);
    for (int i = 0; i < 20000; ++i) {
        RobotModel m = model;
        Joint &joint = m.joints[i % 4];
        joint.minPulseUs = pulses(random);
        joint.maxPulseUs = pulses(random);
        m.pwmFrequencyHz = 24 + i % 300;
        const double angle = angles(random);
        const double reference = referenceTicks(m, joint, PlanMath::roundTo(angle, 1));
        const quint16 ticks = LiveMotion::ticksFor(m, joint, PlanMath::roundTo(angle, 1));
        if (std::abs(reference + 0.5 - std::round(reference + 0.5)) < 1e-3)
            continue; // a half tick, which float and double may round apart
        EXPECT_EQ(ticks, std::min(4095, int(std::floor(reference + 0.5))))
            << "angle " << angle << " pulses " << joint.minPulseUs << "–" << joint.maxPulseUs;
    }
}

TEST(LiveMotion, FirstTargetIsSentAsItIsThenTheRatedSpeed)
{
    Motion motion;
    motion.setModel(freeArm());
    EXPECT_EQ(ticksOf(motion, 0), LiveProtocol::FULL_OFF);
    motion.setTarget("axis1", 90, Speed::Rated);
    motion.step(0.02);
    EXPECT_EQ(motion.angleOf("axis1"), 90.0);
    // 60° in 0.17 s: 7.06° per 20 ms frame.
    const double perStep = 0.02 * 60 / 0.17;
    motion.setTarget("axis1", 150, Speed::Rated);
    for (int step = 1; step <= 8; ++step) {
        motion.step(0.02);
        EXPECT_NEAR(*motion.angleOf("axis1"), 90 + step * perStep, 1e-9);
        EXPECT_EQ(ticksOf(motion, 0), LiveMotion::ticksFor(motion.model(), motion.model().joints[0],
                                                          *motion.angleOf("axis1")));
    }
    motion.step(0.02);
    EXPECT_EQ(motion.angleOf("axis1"), 150.0);
    EXPECT_TRUE(motion.settled());
}

TEST(LiveMotion, LimitsArePassedNeitherByTargetsNorByEdits)
{
    RobotModel model = freeArm();
    model.joints[0].mechMin = 20;
    model.joints[0].mechMax = 160;
    Motion motion;
    motion.setModel(model);
    for (double target : {-50.0, 0.0, 19.9, 160.1, 400.0}) {
        motion.setTarget("axis1", target, Speed::Rated);
        for (int i = 0; i < 100; ++i) {
            motion.step(0.02);
            const double angle = *motion.angleOf("axis1");
            ASSERT_GE(angle, 20.0);
            ASSERT_LE(angle, 160.0);
        }
    }
    // A limit drawn in past the servo brings it inside at once.
    motion.setTarget("axis1", 160, Speed::Rated);
    for (int i = 0; i < 50; ++i)
        motion.step(0.02);
    model.joints[0].mechMax = 120;
    motion.setModel(model);
    EXPECT_EQ(motion.angleOf("axis1"), 120.0);
    EXPECT_LE(ticksOf(motion, 0), LiveMotion::ticksFor(model, model.joints[0], 120));
}

TEST(LiveMotion, LimitsAndPulsesAreApproachedSlowly)
{
    RobotModel model = freeArm();
    Motion motion;
    motion.setModel(model);
    motion.setTarget("axis1", 90, Speed::Rated);
    motion.step(0.02);
    // The limit being edited, at the calibration speed.
    motion.setTarget("axis1", 180, Speed::Approach);
    motion.step(1.0);
    EXPECT_NEAR(*motion.angleOf("axis1"), 90 + LiveMotion::APPROACH_DEG_PER_S, 1e-9);

    // A new pulse width moves the output at the same slow speed although the angle stays.
    Motion pulse;
    pulse.setModel(model);
    pulse.setTarget("axis1", 0, Speed::Rated);
    pulse.step(0.02);
    const quint16 before = ticksOf(pulse, 0);
    model.joints[0].minPulseUs = 1000; // 500 µs more at 0°: 102 ticks
    pulse.setModel(model);
    pulse.setTarget("axis1", 0, Speed::Approach);
    const double ticksPerSecond =
        LiveMotion::APPROACH_DEG_PER_S * (2500.0 - 1000.0) / 180.0 / RobotModels::microsecondsPerTick(model);
    pulse.step(1.0);
    EXPECT_NEAR(ticksOf(pulse, 0), before + ticksPerSecond, 1.0);
    for (int i = 0; i < 1000 && !pulse.settled(); ++i)
        pulse.step(0.02);
    EXPECT_EQ(ticksOf(pulse, 0), LiveMotion::ticksFor(model, model.joints[0], 0));
}

TEST(LiveMotion, PulseAngles)
{
    Joint joint = RobotModels::tolvekArmDemo().joints[0];
    EXPECT_EQ(LiveMotion::pulseAngle(joint, false), 0.0);
    EXPECT_EQ(LiveMotion::pulseAngle(joint, true), 180.0);
    joint.inverted = true;
    EXPECT_EQ(LiveMotion::pulseAngle(joint, false), 180.0);
    joint.mechMax = 150;
    EXPECT_EQ(LiveMotion::pulseAngle(joint, false), 150.0);
}

TEST(LiveMotion, APoseThatBreaksARuleIsHeldBack)
{
    const RobotModel model = RobotModels::tolvekArmDemo(); // 40° ≤ |a2 − a3| ≤ 140°, a2 ≤ a3
    struct Case
    {
        double a2, a3;
        QString broken;
    };
    const QList<Case> cases{{60, 120, ""},
                            {60, 90, "axis2-axis3-difference"},
                            {10, 170, "axis2-axis3-difference"},
                            {130, 80, "axis2-not-above-axis3"}};
    for (const Case &c : cases) {
        const auto rule = LiveMotion::brokenRule(model, {{"axis2", c.a2}, {"axis3", c.a3}});
        EXPECT_EQ(rule ? rule->id : QString(), c.broken) << c.a2 << " " << c.a3;
    }
    // A disabled rule, or one about a joint without a position, is not judged.
    RobotModel relaxed = model;
    relaxed.constraints[0].enabled = false;
    EXPECT_FALSE(LiveMotion::brokenRule(relaxed, {{"axis2", 60}, {"axis3", 90}}));
    EXPECT_FALSE(LiveMotion::brokenRule(model, {{"axis2", 60}}));

    const auto spread = LiveMotion::brokenRule(model, {{"axis2", 60}, {"axis3", 90}});
    ASSERT_TRUE(spread);
    EXPECT_EQ(LiveMotion::heldBackText(*spread, model),
              "Not sent to the arm: the pose breaks “Axis-2 / Axis-3 spread” "
              "(40° ≤ |Axis-2 − Axis-3| ≤ 140°).");

    // On the way to a pose that breaks the spread band the arm stops at the last pose that
    // keeps it, and its frames never carry the breaking one.
    Motion motion;
    motion.setModel(model);
    motion.setTarget("axis2", 60, Speed::Rated);
    motion.setTarget("axis3", 120, Speed::Rated);
    motion.step(0.02);
    EXPECT_FALSE(motion.heldBack());
    motion.setTarget("axis3", 90, Speed::Rated);
    for (int i = 0; i < 50; ++i) {
        motion.step(0.02);
        const double a3 = *motion.angleOf("axis3");
        ASSERT_GE(a3 - 60, 40.0);
    }
    ASSERT_TRUE(motion.heldBack());
    EXPECT_EQ(motion.heldBack()->id, "axis2-axis3-difference");
    // A target that keeps the rules moves again.
    motion.setTarget("axis3", 130, Speed::Rated);
    motion.step(0.02);
    EXPECT_FALSE(motion.heldBack());
}

TEST(LiveMotion, ReleaseLeavesEveryChannelWithoutAPulse)
{
    Motion motion;
    motion.setModel(freeArm());
    for (const Joint &joint : motion.model().joints)
        motion.setTarget(joint.id, 45, Speed::Rated);
    motion.step(0.02);
    motion.releaseAll();
    const auto frame = motion.frame();
    ASSERT_EQ(frame.size(), 4);
    for (const auto &[channel, ticks] : frame)
        EXPECT_EQ(ticks, LiveProtocol::FULL_OFF) << channel;
    EXPECT_FALSE(motion.angleOf("axis1"));
    // Nothing to step toward until a new target.
    motion.step(0.02);
    EXPECT_EQ(ticksOf(motion, 0), LiveProtocol::FULL_OFF);
}
