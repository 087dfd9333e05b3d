#include "exampleplan.h"

#include "generatedexample.h"
#include "projectops.h"

namespace ExamplePlan {

namespace {

// One block of an example: a joint, its start, its target (or command) and its duration.
struct Entry
{
    const char *jointId;
    double startTime;
    double targetAngle;
    const char *commandId; // a gripper's; nullptr for an axis
    double duration;
};

} // namespace

namespace {

bool isDemo(const RobotModels::RobotModel &model)
{
    return model.id == QLatin1String("tolvek-arm-demo");
}

} // namespace

QString summaryFor(const RobotModels::RobotModel &model)
{
    if (isDemo(model))
        return QStringLiteral("Fill the empty plan with the example: five blocks that move all "
                              "four servos");
    return QStringLiteral("Fill the empty plan with an example that moves each servo once and "
                          "back, one at a time");
}

QList<PlanMath::Block> blocksFor(const RobotModels::RobotModel &model)
{
    if (!isDemo(model))
        return generatedExample(model);
    static constexpr Entry demo[] = {
        {"axis1", 0, 60, nullptr, 6},
        {"axis2", 0, 100, nullptr, 10},
        {"axis3", 0, 160, nullptr, 10},
        // Starts while Axis-2 and Axis-3 are still travelling.
        {"axis1", 7, 120, nullptr, 3},
        {"gripper", 10.5, 0, "grip", 1},
    };
    QList<PlanMath::Block> blocks;
    for (const Entry &entry : demo) {
        const QString jointId = QLatin1String(entry.jointId);
        const RobotModels::Joint *joint = RobotModels::findJoint(&model, jointId);
        if (!joint)
            continue;
        PlanMath::Block block;
        block.blockId = int(blocks.size()) + 1;
        block.jointId = jointId;
        block.role = RobotModels::jointRoleKey(joint->role);
        block.startTime = entry.startTime;
        if (const RobotModels::GripperCommand *command =
                entry.commandId
                    ? RobotModels::gripperCommand(joint, QLatin1String(entry.commandId))
                    : nullptr) {
            block.commandId = command->id;
            block.targetAngle = command->angle;
        } else {
            block.targetAngle = ProjectOps::fittedTarget(*joint, entry.targetAngle);
        }
        block.duration = ProjectOps::fittedDuration(model, entry.duration);
        block.naturalDuration = false;
        blocks.append(block);
    }
    return blocks;
}

} // namespace ExamplePlan
