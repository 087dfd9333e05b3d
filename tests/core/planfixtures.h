#pragma once

// Small plans for the domain tests.

#include "planmath.h"

#include <QList>
#include <QString>

#include <optional>

namespace PlanFixtures {

// An axis block; without a duration it runs at natural speed.
inline PlanMath::Block axisBlock(int id, const QString &joint, double start, double target,
                                 std::optional<double> duration = std::nullopt)
{
    PlanMath::Block block;
    block.blockId = id;
    block.jointId = joint;
    block.role = QStringLiteral("axis");
    block.targetAngle = target;
    block.startTime = start;
    block.duration = duration.value_or(1.0);
    block.naturalDuration = !duration.has_value();
    return block;
}

// A block of the demo gripper with a command; without a duration it runs at natural speed.
inline PlanMath::Block gripperBlock(int id, double start, const QString &command,
                                    std::optional<double> duration = std::nullopt)
{
    PlanMath::Block block = axisBlock(id, QStringLiteral("gripper"), start, 0.0, duration);
    block.role = QStringLiteral("gripper");
    block.commandId = command;
    return block;
}

// The demonstration plan: simultaneous starts, movements overlapping in time across joints and
// a gripper action; valid on the demo arm, ending at 11.5 s.
inline QList<PlanMath::Block> examplePlan()
{
    return {axisBlock(1, QStringLiteral("axis1"), 0, 60, 6.0),
            axisBlock(2, QStringLiteral("axis2"), 0, 100, 10.0),
            axisBlock(3, QStringLiteral("axis3"), 0, 160, 10.0),
            axisBlock(4, QStringLiteral("axis1"), 7, 120, 3.0),
            gripperBlock(5, 10.5, QStringLiteral("grip"), 1.0)};
}

} // namespace PlanFixtures
