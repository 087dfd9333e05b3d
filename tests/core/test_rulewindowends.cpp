// Where the validator's rule windows end: a break that lasts to the end is reported as held by
// the final pose, and no window loses a sample at its end.

#include "validator.h"

#include "planfixtures.h"

#include <gtest/gtest.h>

#include <random>

using PlanFixtures::axisBlock;
using RobotModels::RobotModel;

namespace {

// What the plain scan of every sample time finds, with the windows between samples merged in:
// the reference the validator's faster visit must reproduce exactly.
QList<Validator::ViolationWindow> plainScan(const PlanMath::Timeline &timeline,
                                            const RobotModels::Constraint &rule)
{
    const QList<double> times =
        PlanMath::sampleTimes(timeline, Validator::SAMPLE_STEP, Validator::HOLD_PADDING);
    const QList<Validator::ViolationWindow> sampled =
        Validator::scanViolationWindows(timeline, rule, times);
    QList<Validator::ViolationWindow> all =
        sampled + Validator::exactViolationWindows(timeline, rule, times, sampled);
    std::stable_sort(all.begin(), all.end(),
                     [](const auto &x, const auto &y) { return x.from < y.from; });
    return all;
}

std::string describe(const QList<Validator::ViolationWindow> &windows)
{
    std::string text;
    for (const Validator::ViolationWindow &w : windows)
        text += " [" + std::to_string(w.from) + ", " + std::to_string(w.to) + "]";
    return text;
}

} // namespace

TEST(RuleWindowEnds, ABreakThatLastsToTheEndIsHeldByTheFinalPose)
{
    // Axis-2 ends at 120°, level with Axis-3: the spread stays broken after the last movement.
    const RobotModel model = RobotModels::tolvekArmDemo();
    const QList<PlanMath::Block> plan{axisBlock(1, "axis2", 0.46, 120),
                                      axisBlock(2, "axis1", 2.93, 170)};
    const Validator::ValidationResult result = Validator::validate(plan, &model);
    ASSERT_EQ(result.issues.size(), 1);
    EXPECT_EQ(result.issues.first().title,
              "Axis-2 / Axis-3 spread violated from 0.56 s to the end (the final pose holds it)");
    // Its band on the ruler stops at the plan's end, 3.27 s, not at the sampling's 3.52 s.
    ASSERT_EQ(result.ruleWindows.size(), 1);
    EXPECT_NEAR(result.ruleWindows.first().from, 0.56, 1e-9);
    EXPECT_EQ(result.ruleWindows.first().to, result.endTime);
    EXPECT_EQ(result.endTime, 3.27);
    EXPECT_TRUE(result.ruleWindows.first().toEnd);

    // The window itself keeps its last sample: the scan of every sample time ends it at 3.52 s.
    const QList<Validator::ViolationWindow> expected =
        plainScan(*result.timeline, model.constraints.first());
    ASSERT_EQ(expected.size(), 1);
    EXPECT_EQ(expected.first().to, 3.52);
    const PlanMath::SampleSchedule schedule(*result.timeline, Validator::SAMPLE_STEP,
                                            Validator::HOLD_PADDING);
    const QList<Validator::ViolationWindow> found =
        Validator::violationWindows(*result.timeline, model.constraints.first(), schedule);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().to, 3.52);
}

TEST(RuleWindowEnds, ABreakThatEndsBeforeTheEndKeepsItsTimes)
{
    // Axis-3 passes through Axis-2's spread on its way down, and the final pose keeps both rules.
    const RobotModel model = RobotModels::tolvekArmDemo();
    const Validator::ValidationResult result = Validator::validate(
        {axisBlock(1, "axis2", 0, 20, 2.0), axisBlock(2, "axis3", 0, 70, 2.0)}, &model);
    for (const Validator::Issue &issue : result.issues)
        EXPECT_FALSE(issue.title.contains("to the end")) << issue.title.toStdString();
    for (const Validator::RuleWindow &window : result.ruleWindows)
        EXPECT_FALSE(window.toEnd);

    Validator::ViolationWindow window{1.0, 2.5, 2.0, 5.0, 0.0, 0.0};
    EXPECT_EQ(Validator::windowText(window), "from 1.00 s to 2.50 s");
    EXPECT_EQ(Validator::windowText(window, true),
              "from 1.00 s to the end (the final pose holds it)");
}

TEST(RuleWindowEnds, WindowEndsMatchAPlainScanOfTheSampleTimes)
{
    // Plans as the workspace makes them: starts on the 0.01 s grid, natural speed or durations
    // in hundredths, whole-degree targets. The windows the validator reports, their ends above
    // all, must be exactly those of the plain scan.
    std::mt19937 random(23);
    const auto integer = [&random](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    const QString joints[] = {QStringLiteral("axis1"), QStringLiteral("axis2"),
                              QStringLiteral("axis3")};
    int windows = 0;
    int toEnd = 0;
    for (int plan = 0; plan < 6000; ++plan) {
        RobotModel model = RobotModels::tolvekArmDemo();
        if (plan % 4 == 3)
            model.motionProfile = QStringLiteral("linear");
        QList<PlanMath::Block> blocks;
        const int count = integer(1, 4);
        for (int id = 1; id <= count; ++id) {
            std::optional<double> duration;
            if (integer(0, 2) == 0)
                duration = integer(5, 300) / 100.0;
            blocks.append(axisBlock(id, joints[integer(0, 2)], integer(0, 500) / 100.0,
                                    integer(0, 180), duration));
        }
        const Validator::ValidationResult result = Validator::validate(blocks, &model);
        const PlanMath::Timeline &timeline = *result.timeline;
        const PlanMath::SampleSchedule schedule(timeline, Validator::SAMPLE_STEP,
                                                Validator::HOLD_PADDING);
        for (const RobotModels::Constraint &rule : model.constraints) {
            const QList<Validator::ViolationWindow> expected = plainScan(timeline, rule);
            const QList<Validator::ViolationWindow> found =
                Validator::violationWindows(timeline, rule, schedule);
            ASSERT_EQ(found.size(), expected.size()) << "plan " << plan << describe(found);
            for (qsizetype i = 0; i < found.size(); ++i) {
                ASSERT_EQ(found[i].from, expected[i].from) << "plan " << plan;
                ASSERT_EQ(found[i].to, expected[i].to)
                    << "plan " << plan << ": found" << describe(found) << ", the scan gives"
                    << describe(expected);
                ASSERT_EQ(found[i].worstTime, expected[i].worstTime) << "plan " << plan;
            }
            windows += int(found.size());
            toEnd += int(std::count_if(found.cbegin(), found.cend(),
                                       [&](const auto &w) { return w.to == schedule.last(); }));
        }
    }
    EXPECT_GT(windows, 1000);
    EXPECT_GT(toEnd, 500);
}
