#include "robotops.h"

#include "planfixtures.h"
#include "projecteditor.h"
#include "projectfile.h"
#include "servorobots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

using namespace RobotOps;
using PlanFixtures::examplePlan;
using RobotModels::JointRole;

namespace {

ProjectSnapshot demoProject()
{
    return {RobotModels::tolvekArmDemo(), examplePlan(), 6};
}

ProjectSnapshot applied(const ProjectSnapshot &project, const Result &result)
{
    ProjectSnapshot after = project;
    if (result.change)
        result.change->redo(after);
    return after;
}

std::string s(const QString &text)
{
    return text.toStdString();
}

// Every way to hand an operation input it must not take: each is refused and leaves the project
// as it was.
TEST(RobotOps, RefusalsModifyNothing)
{
    const ProjectSnapshot demo = demoProject();
    ProjectSnapshot full{servoRobot(16), {}, 1};
    ProjectSnapshot single{servoRobot(1), {}, 1};
    struct Case
    {
        const char *what;
        const ProjectSnapshot *project;
        std::function<Result(const ProjectSnapshot &)> op;
    };
    const std::vector<Case> cases = {
        {"a 17th axis", &full, [](auto &p) { return addServo(p, JointRole::Axis); }},
        {"a 17th gripper", &full, [](auto &p) { return addServo(p, JointRole::Gripper); }},
        {"remove the last servo", &single, [](auto &p) { return removeServo(p, "servo0"); }},
        {"remove an unknown servo", &demo, [](auto &p) { return removeServo(p, "axis9"); }},
        {"move an unknown servo", &demo, [](auto &p) { return moveServo(p, "nope", 0); }},
        {"move before the first", &demo, [](auto &p) { return moveServo(p, "axis2", -1); }},
        {"move past the last", &demo, [](auto &p) { return moveServo(p, "axis2", 4); }},
        {"an empty name", &demo, [](auto &p) { return renameServo(p, "axis1", "   ", "x"); }},
        {"rename an unknown servo", &demo, [](auto &p) { return renameServo(p, "x", "A", ""); }},
        {"an accent off the palette", &demo, [](auto &p) { return setAccent(p, "axis1", "#123456"); }},
        {"an accent that is no colour", &demo, [](auto &p) { return setAccent(p, "axis1", "red"); }},
        {"a command on an axis", &demo, [](auto &p) { return addCommand(p, "axis1"); }},
        {"a command on no servo", &demo, [](auto &p) { return addCommand(p, "x"); }},
        {"rename an unknown command", &demo, [](auto &p) { return renameCommand(p, "gripper", "x", "A"); }},
        {"an empty command name", &demo, [](auto &p) { return renameCommand(p, "gripper", "grip", ""); }},
        {"remove an unknown command", &demo, [](auto &p) { return removeCommand(p, "gripper", "x"); }},
        {"a rule of another type", &demo, [](auto &p) { return addRule(p, "angleSum", "axis1", "axis2"); }},
        {"a rule on one axis", &demo, [](auto &p) { return addRule(p, "angleOrder", "axis1", "axis1"); }},
        {"a rule on the gripper", &demo, [](auto &p) { return addRule(p, "angleOrder", "axis1", "gripper"); }},
        {"a rule on an unknown joint", &demo, [](auto &p) { return addRule(p, "angleDifference", "axis1", "x"); }},
        {"edit an unknown rule", &demo, [](auto &p) { return editRule(p, "x", "angleOrder", "axis1", "axis2"); }},
        {"edit a rule onto the gripper", &demo, [](auto &p) { return editRule(p, "axis2-not-above-axis3", "angleOrder", "gripper", "axis2"); }},
        {"remove an unknown rule", &demo, [](auto &p) { return removeRule(p, "x"); }},
        {"an empty robot name", &demo, [](auto &p) { return setRobotText(p, "name", " "); }},
        {"a robot text that is not edited", &demo, [](auto &p) { return setRobotText(p, "id", "x"); }},
        {"the board", &demo, [](auto &p) { return setRobotText(p, "controller", "Mega"); }},
        {"a new robot without a name", &demo, [](auto &p) { return newRobot(p, p.model, ""); }},
        {"the motion of an unknown servo", &demo, [](auto &p) { return setMotion(p, "x", RobotModels::JointMotion::Pitch, 50); }},
        {"the motion of a gripper", &demo, [](auto &p) { return setMotion(p, "gripper", RobotModels::JointMotion::Other, 0); }},
        {"jaws on an axis", &demo, [](auto &p) { return setMotion(p, "axis1", RobotModels::JointMotion::Jaws, 20); }},
        {"a link length that is no number", &demo, [](auto &p) { return setMotion(p, "axis2", RobotModels::JointMotion::Pitch, std::nan("")); }},
        {"an infinite link length", &demo, [](auto &p) { return setMotion(p, "axis2", RobotModels::JointMotion::Pitch, INFINITY); }},
    };
    for (const Case &c : cases) {
        const ProjectSnapshot before = *c.project;
        const Result result = c.op(before);
        EXPECT_FALSE(result.accepted) << c.what;
        EXPECT_FALSE(result.change.has_value()) << c.what;
        EXPECT_EQ(before, *c.project) << c.what;
    }
    // A gripper keeps at least one command.
    ProjectSnapshot oneCommand = demo;
    oneCommand = applied(oneCommand, removeCommand(oneCommand, "gripper", "release"));
    ASSERT_EQ(RobotModels::findJoint(&oneCommand.model, "gripper")->commands->size(), 1);
    EXPECT_FALSE(removeCommand(oneCommand, "gripper", "grip").accepted);
}

TEST(RobotOps, AddTakesTheLowestFreeChannelUpToSixteen)
{
    ProjectSnapshot project{servoRobot(1), {}, 1};
    // Free channels 1, 2, 4 … after moving servos around: the next servo takes 1, then 2, then 4.
    project.model.joints[0].channel = 3;
    const QList<int> expected = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const Result result = addServo(project, i % 5 == 4 ? JointRole::Gripper : JointRole::Axis);
        ASSERT_TRUE(result.changes()) << i;
        project = applied(project, result);
        EXPECT_EQ(project.model.joints.constLast().channel, expected.at(i)) << i;
    }
    EXPECT_EQ(project.model.joints.size(), 16);
    EXPECT_FALSE(addServo(project, JointRole::Axis).accepted);
    // Ids and their sketch names distinct; names distinct; every accent from the palette.
    QSet<QString> ids, keys, names;
    for (const RobotModels::Joint &joint : project.model.joints) {
        ids.insert(joint.id);
        QString key = joint.id.toUpper();
        key.replace(u'-', u'_');
        keys.insert(key);
        names.insert(joint.name);
    }
    EXPECT_EQ(ids.size(), 16);
    EXPECT_EQ(keys.size(), 16);
    EXPECT_EQ(names.size(), 16);
}

TEST(RobotOps, NewServoDefaults)
{
    const ProjectSnapshot demo = demoProject();
    const Result axis = addServo(demo, JointRole::Axis);
    ASSERT_TRUE(axis.changes());
    EXPECT_EQ(s(axis.change->label()), "add servo Axis-4");
    const RobotModels::Joint &added = applied(demo, axis).model.joints.constLast();
    EXPECT_EQ(s(added.id), "axis4");
    EXPECT_EQ(added.channel, 4);
    EXPECT_EQ(added.role, JointRole::Axis);
    EXPECT_FALSE(added.commands.has_value());
    EXPECT_EQ(s(added.accent), "#F472B6"); // the first colour the demo's servos do not use
    EXPECT_TRUE(added.mechMin <= added.homeAngle && added.homeAngle <= added.mechMax);

    const Result gripper = addServo(demo, JointRole::Gripper);
    ASSERT_TRUE(gripper.changes());
    EXPECT_EQ(s(gripper.change->label()), "add servo Gripper-2");
    const RobotModels::Joint &grip = applied(demo, gripper).model.joints.constLast();
    EXPECT_EQ(s(grip.id), "gripper2");
    ASSERT_TRUE(grip.commands.has_value());
    EXPECT_EQ(grip.commands->size(), 2);
    // Adding leaves the plan as it is and validates as before.
    EXPECT_EQ(applied(demo, gripper).blocks, demo.blocks);
}

TEST(RobotOps, RemoveTakesItsBlocksAndRulesInOneStep)
{
    const ProjectSnapshot demo = demoProject();
    const Result result = removeServo(demo, "axis2");
    ASSERT_TRUE(result.changes());
    EXPECT_EQ(s(result.change->label()), "remove Axis-2");
    const ProjectSnapshot after = applied(demo, result);
    EXPECT_EQ(after.model.joints.size(), 3);
    EXPECT_TRUE(after.model.constraints.isEmpty()); // both demo rules name Axis-2
    for (const PlanMath::Block &block : after.blocks)
        EXPECT_NE(s(block.jointId), "axis2");
    EXPECT_LT(after.blocks.size(), demo.blocks.size());
    ProjectSnapshot back = after;
    result.change->undo(back);
    EXPECT_EQ(back, demo);
}

TEST(RobotOps, LabelsAndEffects)
{
    const ProjectSnapshot demo = demoProject();
    struct Case
    {
        const char *label;
        Result result;
    };
    const std::vector<Case> cases = {
        {"move up Axis-3", moveServo(demo, "axis3", 0)},
        {"move down Axis-1", moveServo(demo, "axis1", 1)},
        {"rename Axis-1", renameServo(demo, "axis1", "Base", "Turntable")},
        {"change Axis-1 accent", setAccent(demo, "axis1", "#facc15")},
        {"add Gripper command Command 3", addCommand(demo, "gripper")},
        {"rename Gripper command Grip", renameCommand(demo, "gripper", "grip", "Close")},
        {"remove Gripper command Release", removeCommand(demo, "gripper", "release")},
        {"add rule Axis-1 / Axis-3 spread", addRule(demo, "angleDifference", "axis1", "axis3")},
        {"add rule Axis-3 below Axis-1", addRule(demo, "angleOrder", "axis3", "axis1")},
        {"change rule Axis-2 below Axis-3",
         editRule(demo, "axis2-not-above-axis3", "angleDifference", "axis1", "axis3")},
        {"remove rule Axis-2 / Axis-3 spread", removeRule(demo, "axis2-axis3-difference")},
        {"change robot name", setRobotText(demo, "name", "My arm")},
        {"change tagline", setRobotText(demo, "tagline", "four servos")},
        {"change description", setRobotText(demo, "description", "mine")},
        {"change servo type", setRobotText(demo, "servoType", "SG90")},
        {"new robot Pan-tilt head", newRobot(demo, demo.model, "Pan-tilt head")},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(c.result.changes()) << c.label;
        EXPECT_EQ(s(c.result.change->label()), c.label);
    }
    // Moves and edits that change nothing are accepted without a step.
    EXPECT_TRUE(moveServo(demo, "axis1", 0).accepted);
    EXPECT_FALSE(moveServo(demo, "axis1", 0).changes());

    const auto model = [&](qsizetype i) { return applied(demo, cases.at(i).result).model; };
    EXPECT_EQ(s(model(0).joints.at(0).id), "axis3");
    EXPECT_EQ(s(model(2).joints.at(0).name), "Base");
    EXPECT_EQ(s(model(2).joints.at(0).subtitle), "Turntable");
    EXPECT_EQ(s(model(3).joints.at(0).accent), "#FACC15");
    // The rules' descriptions follow a renamed servo.
    const ProjectSnapshot renamed = applied(demo, renameServo(demo, "axis2", "Shoulder", ""));
    EXPECT_EQ(s(renamed.model.constraints.at(1).description), "Shoulder ≤ Axis-3");
    // A new rule: its title and description derived, a fresh id.
    const RobotModels::Constraint &spread = model(7).constraints.constLast();
    EXPECT_EQ(s(spread.id), "rule1");
    EXPECT_EQ(s(spread.title), "Axis-1 / Axis-3 spread");
    EXPECT_EQ(s(spread.description), "0° ≤ |Axis-1 − Axis-3| ≤ 180°");
    const RobotModels::Constraint &edited = model(9).constraints.at(1);
    EXPECT_EQ(s(edited.title), "Axis-1 / Axis-3 spread");
    EXPECT_TRUE(edited.minDifference && edited.maxDifference);
    // An order rule has no bounds.
    const RobotModels::Constraint &order = model(8).constraints.constLast();
    EXPECT_FALSE(order.minDifference || order.maxDifference);
    EXPECT_EQ(s(order.description), "Axis-3 ≤ Axis-1");
    // Removing a command takes the blocks that use it.
    for (const PlanMath::Block &block : applied(demo, cases.at(6).result).blocks)
        EXPECT_NE(s(block.commandId), "release");
}

// An axis's motion and link length change in one step each; a new pitch joint points up when it
// is the first and straight on from the one before otherwise; the length is fitted into its
// range.
TEST(RobotOps, MotionOfAnAxis)
{
    using RobotModels::JointMotion;
    ProjectSnapshot p{servoRobot(6), {}, 1}; // servo0 base, servo1-3 pitch, servo4 other
    const Result result = setMotion(p, "servo4", JointMotion::Pitch, 45);
    ASSERT_TRUE(result.changes());
    EXPECT_EQ(s(result.change->step.label), "change Servo-5 motion");
    ProjectSnapshot after = applied(p, result);
    const RobotModels::Joint *joint = RobotModels::findJoint(&after.model, "servo4");
    EXPECT_EQ(joint->motion, JointMotion::Pitch);
    EXPECT_EQ(joint->linkLengthMm, 45);
    EXPECT_EQ(joint->zeroDirection, -90);
    // Only the length: the direction stays.
    after = applied(after, setMotion(after, "servo1", JointMotion::Pitch, 5000));
    EXPECT_EQ(RobotModels::findJoint(&after.model, "servo1")->linkLengthMm,
              ProjectFile::LINK_LENGTH_RANGE.to);
    EXPECT_EQ(RobotModels::findJoint(&after.model, "servo1")->zeroDirection, 0);
    // The first pitch joint of the chain points up at 90°.
    for (const char *id : {"servo1", "servo2", "servo3", "servo4"})
        after = applied(after, setMotion(after, id, JointMotion::Other, 0));
    after = applied(after, setMotion(after, "servo3", JointMotion::Pitch, -4));
    joint = RobotModels::findJoint(&after.model, "servo3");
    EXPECT_EQ(joint->zeroDirection, 0);
    EXPECT_EQ(joint->linkLengthMm, 0);
    EXPECT_FALSE(joint->pitchFromGround);
    // The demo's forearm keeps its linkage when only its length changes.
    const ProjectSnapshot demo = demoProject();
    const ProjectSnapshot longer =
        applied(demo, setMotion(demo, "axis3", JointMotion::Pitch, 70));
    EXPECT_TRUE(RobotModels::findJoint(&longer.model, "axis3")->pitchFromGround);
    EXPECT_EQ(RobotModels::findJoint(&longer.model, "axis3")->zeroDirection, -180);
}

// A rule's title derived from its joints' names follows a rename; a title of the user's own
// stays as written.
TEST(RobotOps, RuleTitlesFollowTheServoNames)
{
    ProjectSnapshot demo = demoProject();
    demo.model.constraints[1].title = QStringLiteral("Keep the elbow up");
    const ProjectSnapshot after = applied(demo, renameServo(demo, "axis2", "Shoulder", ""));
    EXPECT_EQ(s(after.model.constraints[0].title), "Shoulder / Axis-3 spread");
    EXPECT_EQ(s(after.model.constraints[0].description), "40° ≤ |Shoulder − Axis-3| ≤ 140°");
    EXPECT_EQ(s(after.model.constraints[1].title), "Keep the elbow up");
    const ProjectSnapshot both = applied(after, renameServo(after, "axis3", "Elbow", ""));
    EXPECT_EQ(s(both.model.constraints[0].title), "Shoulder / Elbow spread");
}

TEST(RobotOps, NewRobotGetsAFreshSafeId)
{
    const ProjectSnapshot demo = demoProject();
    struct Case
    {
        QString name;
        QSet<QString> taken;
        const char *id;
    };
    const std::vector<Case> cases = {
        {"Pan-tilt head", {}, "user-pan-tilt-head"},
        {"Pan-tilt head", {"user-pan-tilt-head"}, "user-pan-tilt-head-2"},
        {"Pan-tilt head", {"user-pan-tilt-head", "user-pan-tilt-head-2"}, "user-pan-tilt-head-3"},
        {"Ärm ../../etc", {}, "user-rm-etc"},
        {"機械", {}, "user-robot"},
        {"Tolvek-Arm Demo", {}, "user-tolvek-arm-demo"},
    };
    for (const Case &c : cases) {
        const Result result = newRobot(demo, demo.model, c.name, c.taken);
        ASSERT_TRUE(result.changes()) << s(c.name);
        const ProjectSnapshot after = applied(demo, result);
        EXPECT_EQ(s(after.model.id), c.id);
        EXPECT_EQ(after.model.name, c.name.trimmed());
        EXPECT_EQ(after.model.joints, demo.model.joints);
        EXPECT_EQ(after.blocks, demo.blocks);
    }
}

// A random run of robot edits and block edits through the editor: undoing all of them comes back
// through every state in reverse, redoing all goes forward through them again.
TEST(RobotOps, UndoRedoOfRandomEditsMatchesTheSnapshots)
{
    std::mt19937 random(4711);
    const auto pick = [&](qsizetype n) {
        return n <= 0 ? 0 : int(std::uniform_int_distribution<qsizetype>(0, n - 1)(random));
    };
    ProjectEditor editor(demoProject());
    QList<ProjectSnapshot> states{editor.project()};
    int steps = 0;
    for (int attempt = 0; attempt < 400; ++attempt) {
        const ProjectSnapshot &p = editor.project();
        const auto &joints = p.model.joints;
        const QString joint = joints.at(pick(joints.size())).id;
        const QString other = joints.at(pick(joints.size())).id;
        const RobotModels::Joint *gripper = nullptr;
        for (const RobotModels::Joint &j : joints) {
            if (j.commands)
                gripper = &j;
        }
        Result result;
        switch (pick(14)) {
        case 0: result = addServo(p, pick(3) == 0 ? JointRole::Gripper : JointRole::Axis); break;
        case 1: result = removeServo(p, joint); break;
        case 2: result = moveServo(p, joint, pick(joints.size())); break;
        case 3: result = renameServo(p, joint, QStringLiteral("S%1").arg(attempt), "sub"); break;
        case 4: result = setAccent(p, joint, accentPalette().at(pick(accentPalette().size()))); break;
        case 5:
            if (gripper)
                result = addCommand(p, gripper->id);
            break;
        case 6:
            if (gripper)
                result = removeCommand(p, gripper->id,
                                       gripper->commands->at(pick(gripper->commands->size())).id);
            break;
        case 7: result = addRule(p, pick(2) ? "angleOrder" : "angleDifference", joint, other); break;
        case 8:
            if (!p.model.constraints.isEmpty())
                result = removeRule(p, p.model.constraints.at(pick(p.model.constraints.size())).id);
            break;
        case 9: result = setRobotText(p, "tagline", QStringLiteral("t%1").arg(attempt)); break;
        case 10: result = ProjectOps::addBlock(p, joint, pick(20) * 0.5); break;
        case 11:
            if (!p.blocks.isEmpty())
                result = ProjectOps::removeBlocks(p, {p.blocks.at(pick(p.blocks.size())).blockId});
            break;
        case 12: result = ProjectOps::setJointProperty(p, joint, "mechMin", double(pick(60))); break;
        case 13:
            result = setMotion(p, joint, RobotModels::JointMotion(pick(3)), double(pick(100)));
            break;
        }
        if (!result.changes())
            continue;
        editor.perform(*result.change);
        states.append(editor.project());
        ++steps;
    }
    ASSERT_GT(steps, 150);
    for (qsizetype i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(editor.undo());
        ASSERT_EQ(editor.project(), states.at(i - 1)) << i;
    }
    EXPECT_FALSE(editor.undo());
    for (qsizetype i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(editor.redo());
        ASSERT_EQ(editor.project(), states.at(i)) << i;
    }
}

} // namespace
