#include "scenarios.h"

#include "arduinogenerator.h"
#include "generatedexample.h"
#include "planfixtures.h"
#include "userrobots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace SketchScenarios {

namespace {

using PlanMath::Block;
using RobotModels::RobotModel;
using PlanFixtures::axisBlock;
using PlanFixtures::examplePlan;
using PlanFixtures::gripperBlock;

// Axis-1 swings back and forth, the way a long pick-and-place loop is built, and every
// twentieth row the gripper closes or opens while the base moves on: `count` rows in all. The
// base and the gripper are free of rules, so every such plan is valid.
QList<Block> swings(int count, bool natural)
{
    QList<Block> blocks;
    double start = 0.0;
    int swing = 0;
    for (int i = 0; i < count; ++i) {
        if (i % 20 == 19) {
            blocks.append(gripperBlock(i + 1, start, (i / 20) % 2 ? "release" : "grip", 0.1));
            continue;
        }
        const double target = swing++ % 2 ? 150.0 : 30.0;
        if (natural) {
            blocks.append(axisBlock(i + 1, "axis1", start, target));
            start = PlanMath::roundTo(start + 0.6, 2); // 120° at top speed takes 0.51 s
        } else {
            blocks.append(axisBlock(i + 1, "axis1", start, target, 0.1));
            start = PlanMath::roundTo(start + 0.1, 2);
        }
    }
    return blocks;
}

RobotModel demo()
{
    return RobotModels::tolvekArmDemo();
}

} // namespace

QList<Scenario> all()
{
    QList<Scenario> scenarios;
    scenarios.append({"example", demo(), examplePlan()});
    scenarios.append({"empty", demo(), {}});
    {
        Scenario s{"empty_homing", demo(), {}};
        s.model.startupHoming = true;
        scenarios.append(s);
    }
    {
        Scenario s{"example_linear", demo(), examplePlan()};
        s.model.motionProfile = QStringLiteral("linear");
        scenarios.append(s);
    }
    {
        Scenario s{"example_homing", demo(), examplePlan()};
        s.model.startupHoming = true;
        scenarios.append(s);
    }
    {
        Scenario s{"example_release", demo(), examplePlan()};
        s.model.releaseAfterSequence = true;
        scenarios.append(s);
    }
    {
        Scenario s{"example_release_homing", demo(), examplePlan()};
        s.model.startupHoming = true;
        s.model.releaseAfterSequence = true;
        scenarios.append(s);
    }
    {
        // Own calibration per servo: a mirrored base with narrow limits, a gripper whose pulse
        // range runs backwards, another frame rate and crystal, no hold refresh.
        Scenario s{"inverted_calibrated", demo(), {}};
        s.model.pwmFrequencyHz = 60;
        s.model.oscillatorHz = 25000000;
        s.model.holdRefreshMs = 0;
        s.model.startDelayMs = 250;
        s.model.joints[0].inverted = true;
        s.model.joints[0].mechMin = 20;
        s.model.joints[0].mechMax = 160;
        s.model.joints[0].minPulseUs = 600;
        s.model.joints[0].maxPulseUs = 2400;
        s.model.joints[3].minPulseUs = 2400;
        s.model.joints[3].maxPulseUs = 700;
        s.model.joints[2].channel = 7;
        s.blocks = {
            axisBlock(1, "axis1", 0, 20, 1.5),     axisBlock(2, "axis1", 2, 160),
            gripperBlock(3, 0.5, "grip", 0.8),     gripperBlock(4, 2, "release", 0.4),
            axisBlock(5, "axis3", 0.2, 150, 1.25),
        };
        scenarios.append(s);
    }
    {
        // At 400 Hz the top of a 500-2500 us range is a whole period: 4096 ticks.
        Scenario s{"fast_400hz", demo(), {}};
        s.model.pwmFrequencyHz = 400;
        s.model.startDelayMs = 0;
        s.model.holdRefreshMs = 300;
        s.blocks = {axisBlock(1, "axis1", 0, 180, 0.5), axisBlock(2, "axis1", 1, 0, 0.5)};
        scenarios.append(s);
    }
    {
        Scenario s{"clock_wrap", demo(), examplePlan()};
        s.clockStartMs = 0xFFFFFFFFu - 6000u; // millis() wraps 7 s into the sequence
        scenarios.append(s);
    }
    {
        // Start times whose milliseconds lie just below a whole number in binary (2.01 s is
        // 2009.9999... ms): the table must round them, not cut them. The short, wide moves make
        // a millisecond show in the ticks.
        Scenario s{"odd_times", demo(), {}};
        s.blocks = {
            axisBlock(1, "axis1", 2.01, 150, 0.05),
            gripperBlock(2, 4.06, "grip", 0.05),
            axisBlock(3, "axis1", 8.11, 40),
            gripperBlock(4, 8.03, "release", 0.29),
        };
        scenarios.append(s);
    }
    {
        // More than 65.535 s between two starts, and a move longer than that: times past 16 bits.
        Scenario s{"long_gaps", demo(), {}};
        s.blocks = {
            axisBlock(1, "axis1", 0, 150, 0.5),
            gripperBlock(2, 70, "grip", 0.3),
            axisBlock(3, "axis1", 71, 30, 66),
            gripperBlock(4, 134, "release", 0.3),
        };
        scenarios.append(s);
    }
    scenarios.append({"rows_255", demo(), swings(255, false)});
    scenarios.append({"rows_300", demo(), swings(300, true)});
    // The longest table the validator lets through on the demo arm: its estimate of the flash is
    // on the safe side, so the sketch must fit.
    scenarios.append(
        {"rows_flash_limit", demo(), swings(int(Validator::maxRowsInFlash(demo())), false)});
    // Robots of other shapes with the example their "Load example sequence" gives: the arm and
    // the pan-tilt head the robot editor builds, 16 servos with a rule between axes far apart,
    // one servo alone, a gripper alone, and two grippers.
    const auto example = [&scenarios](const char *name, const RobotModel &model) {
        scenarios.append({name, model, generatedExample(model)});
    };
    example("arm6_example", UserRobots::sixServoArm());
    example("pantilt_example", UserRobots::panTiltHead());
    example("servos16_example", UserRobots::sixteenServos());
    example("one_servo_example", servoRobot(1));
    {
        RobotModel grippers = servoRobot(2);
        grippers.joints.removeFirst(); // the gripper alone, on channel 1
        example("gripper_only_example", grippers);
        RobotModel two = demo();
        RobotModels::Joint second = two.joints.constLast();
        second.id = QStringLiteral("gripper2");
        second.name = QStringLiteral("Gripper-2");
        second.channel = 7;
        second.homeAngle = 30;
        (*second.commands)[0].angle = 15;
        two.joints.append(second);
        example("two_grippers_example", two);
    }
    return scenarios;
}

std::vector<std::string> names()
{
    std::vector<std::string> result;
    for (const Scenario &scenario : all())
        result.push_back(scenario.name);
    return result;
}

Scenario byName(const std::string &name)
{
    for (const Scenario &scenario : all()) {
        if (scenario.name == name)
            return scenario;
    }
    return {};
}

Validator::ValidationResult validate(const Scenario &scenario)
{
    return Validator::validate(scenario.blocks, &scenario.model);
}

QString sketchOf(const Scenario &scenario)
{
    const Validator::ValidationResult result = validate(scenario);
    if (!result.ok)
        return {};
    return ArduinoGenerator::generate(scenario.blocks, &scenario.model, result);
}

bool run(const QString &program, const QStringList &arguments, QString *output, QString *errors,
         int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(errors ? QProcess::SeparateChannels : QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        if (output)
            *output = QStringLiteral("cannot start %1: %2").arg(program, process.errorString());
        return false;
    }
    const bool finished = process.waitForFinished(timeoutMs);
    if (!finished)
        process.kill();
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    if (errors)
        *errors = QString::fromUtf8(process.readAllStandardError());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool writeFile(const QString &path, const QString &text)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = text.toUtf8();
    return file.write(bytes) == bytes.size();
}

} // namespace SketchScenarios
