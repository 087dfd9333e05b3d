#include "projecthistory.h"

#include "planfixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace ProjectHistory;
using PlanFixtures::axisBlock;
using PlanFixtures::examplePlan;
using PlanFixtures::gripperBlock;

namespace {

ProjectSnapshot exampleState()
{
    return {RobotModels::tolvekArmDemo(), examplePlan(), 6};
}

std::string s(const QString &text)
{
    return text.toStdString();
}

// One to four random edits of the blocks (added, removed, moved, a gripper block put first) or
// of a servo's channel.
void editRandomly(ProjectSnapshot &b, std::mt19937 &random)
{
    // random() % 4 gives 0 to 3 and the loop still runs at 0, so a 3 means four edits.
    for (int edits = int(random() % 4); edits >= 0; --edits) {
        // An edit may change nothing: removing or moving on an empty plan is skipped, and a new
        // start time or channel may equal the old one. The callers therefore have to expect a pair
        // of states without a step.
        switch (random() % 5) {
        case 0:
            b.blocks.append(axisBlock(b.nextBlockId++, "axis1", random() % 20, 30));
            break;
        case 1:
            // The guard also keeps the modulo below from dividing by zero.
            if (!b.blocks.isEmpty())
                b.blocks.removeAt(qsizetype(random() % b.blocks.size()));
            break;
        case 2:
            if (!b.blocks.isEmpty())
                b.blocks[qsizetype(random() % b.blocks.size())].startTime = random() % 9;
            break;
        case 3:
            b.model.joints[random() % 4].channel = int(random() % 16);
            break;
        default:
            b.blocks.insert(0, gripperBlock(b.nextBlockId++, 1, "grip"));
            break;
        }
    }
}

} // namespace

TEST(Describe, NamesWhatAnEditChanged)
{
    struct Case
    {
        const char *label;
        std::function<void(ProjectSnapshot &)> edit;
    };
    const Case cases[] = {
        {"add Axis-2 block", [](ProjectSnapshot &p) { p.blocks.append(axisBlock(6, "axis2", 12, 90)); }},
        {"remove Axis-3 block", [](ProjectSnapshot &p) { p.blocks.removeAt(2); }},
        {"move Axis-1 block", [](ProjectSnapshot &p) { p.blocks[3].startTime = 8; }},
        {"change Axis-2 block target", [](ProjectSnapshot &p) { p.blocks[1].targetAngle = 95; }},
        {"change Gripper block command",
         [](ProjectSnapshot &p) {
             p.blocks[4].commandId = "release";
             p.blocks[4].targetAngle = 90;
         }},
        {"change Axis-1 block duration", [](ProjectSnapshot &p) { p.blocks[0].duration = 4; }},
        {"set Axis-1 block to natural speed", [](ProjectSnapshot &p) { p.blocks[0].naturalDuration = true; }},
        {"edit Axis-1 block",
         [](ProjectSnapshot &p) {
             p.blocks[0].startTime = 1;
             p.blocks[0].duration = 2;
         }},
        {"clear plan", [](ProjectSnapshot &p) { p.blocks.clear(); }},
        {"remove 2 blocks", [](ProjectSnapshot &p) { p.blocks.remove(1, 2); }},
        {"change Gripper pulse max", [](ProjectSnapshot &p) { p.model.joints[3].maxPulseUs = 2400; }},
        {"change Axis-2 channel, limit min",
         [](ProjectSnapshot &p) {
             p.model.joints[1].channel = 7;
             p.model.joints[1].mechMin = 10;
         }},
        {"change PWM frequency", [](ProjectSnapshot &p) { p.model.pwmFrequencyHz = 60; }},
        {"change PWM driver code",
         [](ProjectSnapshot &p) { p.model.pwmDriverCode = RobotModels::PwmDriverCode::BuiltIn; }},
        {"change Axis-2 / Axis-3 spread minimum difference",
         [](ProjectSnapshot &p) { p.model.constraints[0].minDifference = 50; }},
        {"turn off Axis-2 below Axis-3", [](ProjectSnapshot &p) { p.model.constraints[1].enabled = false; }},
        {"change hardware",
         [](ProjectSnapshot &p) {
             p.model.pwmFrequencyHz = 60;
             p.model.joints[0].channel = 9;
         }},
        {"edit project",
         [](ProjectSnapshot &p) {
             p.model.pwmFrequencyHz = 60;
             p.blocks.clear();
         }},
    };
    for (const Case &c : cases) {
        ProjectSnapshot after = exampleState();
        c.edit(after);
        EXPECT_EQ(s(describe(exampleState(), after)), c.label);
        const std::optional<Step> step = difference(exampleState(), after);
        ASSERT_TRUE(step.has_value()) << c.label;
        EXPECT_EQ(s(step->label), c.label);
    }
    EXPECT_FALSE(difference(exampleState(), exampleState()).has_value());
    EXPECT_EQ(s(difference(exampleState(), ProjectSnapshot{}, "load example")->label), "load example");
}

// A step keeps only the rows that differ, and applying it either way gives either state back.
TEST(Difference, KeepsTheMiddleAndAppliesBothWays)
{
    const ProjectSnapshot before = exampleState();
    ProjectSnapshot after = before;
    after.blocks[2].targetAngle = 150;
    // The two states differ in row 2, so the optional holds a step and may be dereferenced.
    const Step step = *difference(before, after);
    EXPECT_EQ(step.firstRow, 2);
    EXPECT_EQ(step.rowsBefore, QList<PlanMath::Block>({before.blocks[2]}));
    EXPECT_EQ(step.rowsAfter, QList<PlanMath::Block>({after.blocks[2]}));
    // The model is the same on both sides, so the step does not store it. The touched block has id
    // 3 because ids in the example plan are the row plus one.
    EXPECT_FALSE(step.modelBefore.has_value());
    EXPECT_EQ(step.touchedBlockId, 3);
    EXPECT_EQ(applied(before, step, true), after);
    EXPECT_EQ(applied(after, step, false), before);

    // Random pairs of states: what the step leads to and comes from is exact.
    std::mt19937 random(5);
    for (int round = 0; round < 300; ++round) {
        ProjectSnapshot a = exampleState();
        ProjectSnapshot b = a;
        editRandomly(b, random);
        const std::optional<Step> step = difference(a, b);
        // A step exists exactly when the states differ; equal states must not leave an empty entry
        // to undo.
        ASSERT_EQ(step.has_value(), !(a == b));
        if (step) {
            EXPECT_EQ(applied(a, *step, true), b) << round;
            EXPECT_EQ(applied(b, *step, false), a) << round;
        }
    }
}

TEST(History, LimitRedoBranchAndCleanPoint)
{
    const auto stepNamed = [](const char *label) {
        Step step;
        step.label = QString::fromLatin1(label);
        return step;
    };
    // A limit of three lets the fourth step kept at once push out the oldest one.
    History history(3);
    EXPECT_TRUE(history.isClean());
    history.push(stepNamed("a"));
    history.push(stepNamed("b"));
    history.setClean();
    history.push(stepNamed("c"));
    EXPECT_FALSE(history.isClean());
    // undo() moves back and returns the step to be reversed, while redoStep() and undoStep() only
    // look at a step without moving.
    EXPECT_EQ(s(history.undo().label), "c");
    EXPECT_TRUE(history.isClean());
    EXPECT_EQ(s(history.redoStep()->label), "c");

    // A new step drops the redo branch.
    history.push(stepNamed("d"));
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.count(), 3);
    EXPECT_EQ(s(history.undoStep()->label), "d");

    // Past the limit the oldest step goes; the clean point moves with the steps.
    history.push(stepNamed("e"));
    // The list was a, b, d; adding e drops a and leaves b, d, e. The clean point was after two
    // steps and is now after one, so two undos from index 3 reach it.
    EXPECT_EQ(history.count(), 3);
    EXPECT_EQ(history.index(), 3);
    history.undo();
    history.undo();
    EXPECT_TRUE(history.isClean()); // after "b" again
    EXPECT_EQ(s(history.undo().label), "b");
    EXPECT_FALSE(history.canUndo()); // "a" fell off

    // A clean point in a dropped redo branch cannot come back.
    history.clear();
    // The clean point is set after x. Pushing y from index 0 discards x, so the saved state can no
    // longer be reached by undo or redo.
    history.push(stepNamed("x"));
    history.setClean();
    history.undo();
    history.push(stepNamed("y"));
    history.undo();
    EXPECT_FALSE(history.isClean());

    EXPECT_EQ(History().limit(), STEP_LIMIT);
    EXPECT_GE(STEP_LIMIT, 500);
}

// The blocks a step changed or brought, on random pairs of states, against a plain reading over
// the whole plans: the blocks of the state reached that have no equal block (same id, same
// values) in the state left, in row order.
TEST(Difference, ChangedBlocksOfRandomSteps)
{
    // Compares whole blocks, so a block that kept its id but changed a value counts as changed.
    const auto reference = [](const ProjectSnapshot &left, const ProjectSnapshot &reached) {
        QList<int> ids;
        for (const PlanMath::Block &block : reached.blocks) {
            if (!left.blocks.contains(block))
                ids.append(block.blockId);
        }
        return ids;
    };
    // A group edit with untouched rows between the edited ones: only the edited ones count.
    const ProjectSnapshot before = exampleState();
    ProjectSnapshot after = before;
    after.blocks[0].startTime += 1;
    after.blocks[3].startTime += 1;
    const Step move = *difference(before, after);
    // The step stores the unbroken run of rows 0 to 3, including the untouched rows 1 and 2.
    // changedBlockIds() has to leave out their ids, 2 and 3.
    EXPECT_EQ(move.rowsAfter.size(), 4);
    EXPECT_EQ(changedBlockIds(move, true), QList<int>({1, 4}));
    EXPECT_EQ(changedBlockIds(move, false), QList<int>({1, 4}));
    ProjectSnapshot removed = before;
    // The higher row goes first, so that row 1 is still the block with id 2 when its turn comes.
    // Forwards the step brings no block; backwards it brings 2 and 4 in row order.
    removed.blocks.removeAt(3);
    removed.blocks.removeAt(1);
    const Step removal = *difference(before, removed);
    EXPECT_EQ(changedBlockIds(removal, true), QList<int>());
    EXPECT_EQ(changedBlockIds(removal, false), QList<int>({2, 4}));

    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        const ProjectSnapshot a = exampleState();
        ProjectSnapshot b = a;
        editRandomly(b, random);
        const std::optional<Step> step = difference(a, b);
        if (!step)
            continue;
        EXPECT_EQ(changedBlockIds(*step, true), reference(a, b)) << round;
        // Going backwards the two states swap roles: b is left and a is reached.
        EXPECT_EQ(changedBlockIds(*step, false), reference(b, a)) << round;
    }
}
