// The generated example on the demo arm and on the robots of the view tests.

#include "generatedexample.h"
#include "servorobots.h"
#include "validator.h"

#include <gtest/gtest.h>

namespace {

struct Move
{
    QString jointId;
    double target;
};

QList<Move> movesOf(const RobotModels::RobotModel &model)
{
    QList<Move> moves;
    for (const PlanMath::Block &block : generatedExample(model))
        moves.append({block.jointId,
                      PlanMath::targetAngleOf(block, RobotModels::findJoint(&model, block.jointId))});
    return moves;
}

} // namespace

TEST(GeneratedExample, TheDemoArmKeepsItsRulesAndGripsAndReleases)
{
    const RobotModels::RobotModel model = RobotModels::tolvekArmDemo();
    // The base has room both ways (0–180° from 90°) and turns up by the most, 45°. With Axis-3
    // at 120°, Axis-2 may go from 0° to 80° (at most Axis-3, at least 40° below it): half its
    // larger side, down 30°; with Axis-2 at 60°, Axis-3 may go from 100° to 180°: up 30°.
    const QList<Move> moves = movesOf(model);
    const QList<std::pair<QString, double>> expected = {
        {"axis1", 135}, {"axis1", 90}, {"axis2", 30}, {"axis2", 60}, {"axis3", 150},
        {"axis3", 120}, {"gripper", 0}, {"gripper", 90}};
    ASSERT_EQ(moves.size(), expected.size());
    for (qsizetype i = 0; i < moves.size(); ++i) {
        EXPECT_EQ(moves[i].jointId, expected[i].first) << i;
        EXPECT_DOUBLE_EQ(moves[i].target, expected[i].second) << i;
    }
    const Validator::ValidationResult result = Validator::validate(generatedExample(model), &model);
    EXPECT_EQ(result.errorCount, 0);
    EXPECT_EQ(result.warningCount, 0);
}

TEST(GeneratedExample, EveryServoOfTheTestRobotsMovesOnceAndBack)
{
    for (int count : {1, 2, 8, 16}) {
        const RobotModels::RobotModel model = servoRobot(count);
        const QList<PlanMath::Block> blocks = generatedExample(model);
        EXPECT_EQ(blocks.size(), 2 * count) << count;
        const Validator::ValidationResult result = Validator::validate(blocks, &model);
        EXPECT_EQ(result.errorCount, 0) << count;
        for (qsizetype i = 0; i + 1 < blocks.size(); i += 2) {
            EXPECT_EQ(blocks[i].jointId, model.joints[i / 2].id);
            EXPECT_EQ(blocks[i + 1].jointId, model.joints[i / 2].id);
            EXPECT_GE(blocks[i + 1].startTime, blocks[i].startTime + blocks[i].duration);
        }
    }
}

TEST(GeneratedExample, AServoWithoutRoomIsLeftOut)
{
    RobotModels::RobotModel model = servoRobot(2);
    model.joints[0].mechMin = model.joints[0].mechMax = model.joints[0].homeAngle;
    // The gripper's only command is where it stands.
    model.joints[1].commands = QList<RobotModels::GripperCommand>{{"hold", "Hold", 90.0}};
    EXPECT_TRUE(generatedExample(model).isEmpty());
    // A start angle outside the limits leaves the servo out as well.
    model = servoRobot(1);
    model.joints[0].homeAngle = 175;
    EXPECT_TRUE(generatedExample(model).isEmpty());
}
