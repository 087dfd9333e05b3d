// The generated example on many random robots: 1 to 16 servos, random limits, start angles,
// speeds, gripper commands and rules that the start pose keeps. Every example validates without
// errors, moves each servo that has room once away and back within its limits, one servo at a
// time, and its sketch builds and runs on the simulated board, driving only the robot's channels.

#include "generatedexample.h"
#include "scenarios.h"
#include "servorobots.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

constexpr unsigned SEED = 20260321;
constexpr int ROBOTS = 400;
// Sketches compiled and run on the simulated board, spread over the robots.
constexpr int HOST_RUNS = 6;

class Dice
{
public:
    explicit Dice(unsigned seed) : m_engine(seed) {}
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_engine); }
    bool chance(int percent) { return below(100) < percent; }
    // A value from `from` to `to` in tenths.
    double tenths(double from, double to)
    {
        return std::round(std::uniform_real_distribution<double>(from, to)(m_engine) * 10.0) / 10.0;
    }

private:
    std::mt19937 m_engine;
};

RobotModels::RobotModel randomRobot(Dice &dice)
{
    using namespace RobotModels;
    RobotModel model = servoRobot(1 + dice.below(16));
    model.naturalSecondsPer60Deg = dice.tenths(0.1, 3.0);
    model.minDuration = dice.tenths(0.1, 1.0);
    model.maxDuration = model.minDuration + dice.tenths(0.5, 20.0);
    model.motionProfile = dice.chance(50) ? QStringLiteral("linear") : QStringLiteral("easeInOut");
    model.startupHoming = dice.chance(50);
    for (Joint &joint : model.joints) {
        const bool gripper = dice.chance(20);
        joint.role = gripper ? RobotModels::JointRole::Gripper : RobotModels::JointRole::Axis;
        joint.mechMin = dice.tenths(0, 170);
        // Some servos get no room at all.
        joint.mechMax = dice.chance(5) ? joint.mechMin : dice.tenths(joint.mechMin, 180);
        joint.homeAngle = dice.tenths(joint.mechMin, joint.mechMax);
        joint.commands.reset();
        if (gripper) {
            QList<GripperCommand> commands;
            const int count = 1 + dice.below(3);
            for (int i = 0; i < count; ++i) {
                // Now and then a command beyond the limits, which the example must not use.
                const double angle = dice.chance(15) ? dice.tenths(0, 180)
                                                     : dice.tenths(joint.mechMin, joint.mechMax);
                commands.append({QStringLiteral("cmd%1").arg(i), QStringLiteral("Cmd %1").arg(i),
                                 angle});
            }
            joint.commands = commands;
        }
    }
    // Rules between random pairs of servos that the start pose keeps.
    const int rules = model.joints.size() < 2 ? 0 : dice.below(6);
    for (int i = 0; i < rules; ++i) {
        const Joint &a = model.joints.at(dice.below(int(model.joints.size())));
        const Joint &b = model.joints.at(dice.below(int(model.joints.size())));
        if (a.id == b.id)
            continue;
        Constraint rule;
        rule.id = QStringLiteral("rule%1").arg(i);
        rule.enabled = dice.chance(85);
        rule.title = rule.id;
        if (dice.chance(50)) {
            rule.type = QStringLiteral("angleOrder");
            rule.jointA = a.homeAngle <= b.homeAngle ? a.id : b.id;
            rule.jointB = a.homeAngle <= b.homeAngle ? b.id : a.id;
        } else {
            rule.type = QStringLiteral("angleDifference");
            rule.jointA = a.id;
            rule.jointB = b.id;
            const double spread = std::abs(a.homeAngle - b.homeAngle);
            // Tight bands now and then: the start pose right on a bound.
            rule.minDifference = std::max(0.0, spread - (dice.chance(20) ? 0.0 : dice.tenths(0, 60)));
            rule.maxDifference = std::min(180.0, spread + (dice.chance(20) ? 0.0 : dice.tenths(0, 60)));
        }
        model.constraints.append(rule);
    }
    RobotModels::refreshRuleDescriptions(model);
    return model;
}

QString describe(const RobotModels::RobotModel &model)
{
    QString text = model.name + QStringLiteral(":");
    for (const RobotModels::Joint &joint : model.joints)
        text += QStringLiteral(" %1[%2 %3–%4 @%5]")
                    .arg(joint.id, RobotModels::jointRoleKey(joint.role))
                    .arg(joint.mechMin)
                    .arg(joint.mechMax)
                    .arg(joint.homeAngle);
    for (const RobotModels::Constraint &rule : model.constraints)
        text += QStringLiteral(" {%1%2}").arg(rule.enabled ? "" : "off: ", rule.description);
    return text;
}

} // namespace

TEST(GeneratedExample, ValidatesAndMovesEachServoOnceAndBackOnRandomRobots)
{
    Dice dice(SEED);
    int moved = 0, runs = 0;
    for (int index = 0; index < ROBOTS; ++index) {
        const RobotModels::RobotModel model = randomRobot(dice);
        const QList<PlanMath::Block> blocks = generatedExample(model);
        QString plan;
        for (const PlanMath::Block &block : blocks)
            plan += QStringLiteral(" %1→%2@%3+%4").arg(block.jointId).arg(block.targetAngle)
                        .arg(block.startTime).arg(block.duration);
        SCOPED_TRACE((describe(model) + QStringLiteral("\nplan:") + plan).toStdString());
        const SketchScenarios::Scenario scenario{"generated", model, blocks};
        const Validator::ValidationResult result = SketchScenarios::validate(scenario);
        for (const Validator::Issue &issue : result.issues) {
            EXPECT_NE(issue.severity, QStringLiteral("error"))
                << issue.code.toStdString() << ": " << issue.message.toStdString();
        }
        ASSERT_TRUE(result.timeline);

        // Each servo in model order, away and back, one movement after the other.
        double previousEnd = 0.0;
        int row = 0;
        for (const RobotModels::Joint &joint : model.joints) {
            QList<const PlanMath::Block *> own;
            for (const PlanMath::Block &block : blocks) {
                if (block.jointId == joint.id)
                    own.append(&block);
            }
            const bool gripper = joint.role == RobotModels::JointRole::Gripper;
            EXPECT_LE(own.size(), 2);
            if (!gripper && joint.mechMax - joint.mechMin >= 1.0 && model.constraints.isEmpty()) {
                EXPECT_EQ(own.size(), 2) << joint.id.toStdString();
            }
            for (const PlanMath::Block *block : own) {
                ASSERT_EQ(blocks.at(row).blockId, block->blockId) << "servos in model order";
                ++row;
                const double target = PlanMath::targetAngleOf(*block, &joint);
                EXPECT_GE(target, joint.mechMin);
                EXPECT_LE(target, joint.mechMax);
                EXPECT_GE(block->startTime, previousEnd) << "one servo at a time";
                previousEnd = block->startTime +
                              block->duration;
            }
            if (!gripper && own.size() == 2) {
                EXPECT_NE(own[0]->targetAngle, joint.homeAngle);
                EXPECT_EQ(own[1]->targetAngle, joint.homeAngle);
                ++moved;
            }
        }
        EXPECT_EQ(row, blocks.size());

        if (runs < HOST_RUNS && index % (ROBOTS / HOST_RUNS) == 0) {
            ++runs;
            const QString sketch = SketchScenarios::sketchOf(scenario);
            ASSERT_FALSE(sketch.isEmpty());
            const QString dir = QStringLiteral(SKETCH_WORK_DIR "/generated/%1").arg(index);
            const QString source = dir + QStringLiteral("/sketch.cpp");
            const QString binary = dir + QStringLiteral("/board");
            ASSERT_TRUE(SketchScenarios::writeFile(source, sketch));
            QStringList arguments = QStringLiteral(HOST_CXX_FLAGS).split(u' ', Qt::SkipEmptyParts);
            arguments << QStringList{"-std=gnu++11", "-O0", "-include", "Arduino.h", "-I",
                                     QStringLiteral(HOST_STANDIN_DIR), "-I",
                                     QStringLiteral(PWM_STANDIN_DIR), source,
                                     QStringLiteral(HOST_BOARD_LIBRARY), "-o", binary};
            QString output;
            ASSERT_TRUE(SketchScenarios::run(QStringLiteral(HOST_CXX), arguments, &output))
                << output.toStdString();
            const qint64 runMs = model.startDelayMs + qint64(result.endTime * 1000.0) + 1000;
            ASSERT_TRUE(SketchScenarios::run(binary, {QStringLiteral("0"), QString::number(runMs)},
                                             &output))
                << output.toStdString();
            int pwm = 0;
            for (const QString &line : output.split(u'\n', Qt::SkipEmptyParts)) {
                const QStringList words = line.split(u' ');
                if (words.value(1) != QLatin1String("pwm"))
                    continue;
                ++pwm;
                const int channel = words.value(2).toInt();
                EXPECT_TRUE(channel >= 0 && channel < model.joints.size()) << line.toStdString();
            }
            EXPECT_GT(pwm, 0);
        }
    }
    // The random robots must leave most servos room to move, or the test checks little.
    EXPECT_GT(moved, ROBOTS * 2);
    EXPECT_EQ(runs, HOST_RUNS);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
