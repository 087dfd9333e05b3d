// A project whose robot exists nowhere but in the project file: --check and --export-sketch on
// a machine that has never seen that robot (a data folder with no robots of the user's) read the
// robot the project carries, and leave the user's robots as they were.

#include "orvanerun.h"

#include "generatedexample.h"
#include "scenarios.h"
#include "servorobots.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

using SketchScenarios::Scenario;

Scenario sixServoScenario()
{
    Scenario scenario;
    scenario.name = "six_servos";
    scenario.model = servoRobot(6);
    scenario.blocks = generatedExample(scenario.model);
    return scenario;
}

// A data folder of its own, empty: no robot of the user's is known there.
QString freshDataHome(const QString &dir)
{
    const QString data = dir + QStringLiteral("/fresh-data");
    QDir(data).removeRecursively();
    QDir().mkpath(data);
    return data;
}

// Whatever the runs left in the data folder: no robot file may appear there.
QStringList robotFilesIn(const QString &data)
{
    QStringList found;
    QDirIterator it(data, {QStringLiteral("*.json")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

TEST(CommandLineCustomRobot, ChecksTheRobotTheProjectCarries)
{
    const Scenario scenario = sixServoScenario();
    const Validator::ValidationResult validated = SketchScenarios::validate(scenario);
    ASSERT_TRUE(validated.ok);
    ASSERT_FALSE(scenario.blocks.isEmpty());
    QString expected;
    for (const Validator::Issue &issue : validated.issues)
        expected += issue.severity + u' ' + issue.code + QStringLiteral(": ") + issue.title
                    + QStringLiteral(" — ") + issue.message + u'\n';

    const QString dir = OrvaneRun::workDir(QStringLiteral("custom_check"));
    const QString project = OrvaneRun::writeProject(scenario, dir + QStringLiteral("/six.orvane"));
    ASSERT_FALSE(project.isEmpty());
    const QString data = freshDataHome(dir);
    const OrvaneRun::Result result =
        OrvaneRun::run({"--check", project}, {QStringLiteral("XDG_DATA_HOME=") + data});
    EXPECT_FALSE(result.crashed);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out.toStdString(), expected.toStdString());
    EXPECT_EQ(robotFilesIn(data), QStringList());

    // A plan that names a servo of the robot twice at once is refused by the same check.
    Scenario overlapping = scenario;
    PlanMath::Block again = overlapping.blocks.first();
    again.blockId = 999;
    overlapping.blocks.append(again);
    const QString invalid = OrvaneRun::writeProject(overlapping, dir + QStringLiteral("/bad.orvane"));
    const OrvaneRun::Result refused =
        OrvaneRun::run({"--check", invalid}, {QStringLiteral("XDG_DATA_HOME=") + data});
    EXPECT_EQ(refused.exitCode, 1) << refused.out.toStdString();
}

TEST(CommandLineCustomRobot, ExportsTheSketchOfTheRobotTheProjectCarries)
{
    const Scenario scenario = sixServoScenario();
    const QString expected = SketchScenarios::sketchOf(scenario);
    ASSERT_FALSE(expected.isEmpty());
    ASSERT_TRUE(expected.contains(QStringLiteral("6-servo test robot")));

    const QString dir = OrvaneRun::workDir(QStringLiteral("custom_export"));
    const QString project = OrvaneRun::writeProject(scenario, dir + QStringLiteral("/six.orvane"));
    ASSERT_FALSE(project.isEmpty());
    const QString data = freshDataHome(dir);
    const OrvaneRun::Result result = OrvaneRun::run(
        {"--export-sketch", project, dir + QStringLiteral("/out")},
        {QStringLiteral("XDG_DATA_HOME=") + data});
    EXPECT_FALSE(result.crashed);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    QFile written(dir + QStringLiteral("/out/six/six.ino"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << result.out.toStdString();
    EXPECT_EQ(QString::fromUtf8(written.readAll()).toStdString(), expected.toStdString());
    EXPECT_EQ(robotFilesIn(data), QStringList());
}

} // namespace
