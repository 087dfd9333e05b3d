// Robots shaped by the editor's operations, with hostile servo and command names (duplicates,
// names that are C keywords, non-ASCII, comment and string breakers): their sketches compile on
// the host and run on the simulated board.

#include "robotops.h"
#include "scenarios.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

ProjectSnapshot applied(const ProjectSnapshot &project, const ProjectOps::Result &result)
{
    EXPECT_TRUE(result.accepted);
    ProjectSnapshot after = project;
    if (result.change)
        result.change->redo(after);
    return after;
}

TEST(SketchOfEditedRobots, HostileNamesGiveValidUniqueIdentifiers)
{
    using namespace RobotOps;
    ProjectSnapshot p{RobotModels::tolvekArmDemo(), {}, 1};
    p = applied(p, addServo(p, RobotModels::JointRole::Gripper));
    p = applied(p, addServo(p, RobotModels::JointRole::Axis));
    const QStringList servoNames = {"int", "Axis-1", "*/ #define x", "Äxis \"π\"", "\\"};
    for (qsizetype i = 0; i < servoNames.size() && i < p.model.joints.size(); ++i)
        p = applied(p, renameServo(p, p.model.joints.at(i).id, servoNames.at(i), "// */"));
    const QStringList commandNames = {"Grip", "grip", "Grip", "int", "ÖFFNEN", "return", "9 lives",
                                      "Grip 2", "a b", "_"};
    for (const QString &gripper : {QStringLiteral("gripper"), QStringLiteral("gripper2")}) {
        while (RobotModels::findJoint(&p.model, gripper)->commands->size() < commandNames.size())
            p = applied(p, addCommand(p, gripper));
        const QList<RobotModels::GripperCommand> commands =
            *RobotModels::findJoint(&p.model, gripper)->commands;
        for (qsizetype i = 0; i < commands.size(); ++i)
            p = applied(p, renameCommand(p, gripper, commands.at(i).id, commandNames.at(i)));
    }
    p = applied(p, setRobotText(p, "name", "robot */ \"x\""));
    // A block on every servo.
    for (const RobotModels::Joint &joint : p.model.joints)
        p = applied(p, ProjectOps::addBlock(p, joint.id, 0.0));

    SketchScenarios::Scenario scenario{"hostile", p.model, p.blocks};
    const QString sketch = SketchScenarios::sketchOf(scenario);
    ASSERT_FALSE(sketch.isEmpty());
    // Every gripper function and constant is defined once.
    QSet<QString> defined;
    static const QRegularExpression definition(
        QStringLiteral("^(?:void (gripper\\w*)\\(\\)|static const float (GRIPPER_\\w+) =)"),
        QRegularExpression::MultilineOption);
    for (auto it = definition.globalMatch(sketch); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
        EXPECT_FALSE(defined.contains(name)) << name.toStdString();
        defined.insert(name);
    }
    EXPECT_GE(defined.size(), 2 * commandNames.size());

    const QString dir = QStringLiteral(SKETCH_WORK_DIR "/robotedits");
    const QString source = dir + QStringLiteral("/sketch.cpp");
    const QString binary = dir + QStringLiteral("/board");
    ASSERT_TRUE(SketchScenarios::writeFile(source, sketch));
    QStringList arguments = QStringLiteral(HOST_CXX_FLAGS).split(u' ', Qt::SkipEmptyParts);
    arguments << QStringList{"-std=gnu++11", "-O0", "-include",
                             "Arduino.h", "-I", QStringLiteral(HOST_STANDIN_DIR), "-I",
                             QStringLiteral(PWM_STANDIN_DIR), source,
                             QStringLiteral(HOST_BOARD_LIBRARY), "-o", binary};
    QString output;
    ASSERT_TRUE(SketchScenarios::run(QStringLiteral(HOST_CXX), arguments, &output))
        << output.toStdString();
    ASSERT_TRUE(SketchScenarios::run(binary, {QStringLiteral("0"), QStringLiteral("6000")}, &output))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral(" pwm "))) << output.toStdString();
}

} // namespace
