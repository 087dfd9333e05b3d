#pragma once

#include "planmath.h"
#include "robotmodels.h"

#include <QList>

// The example plan a robot comes with, for "load example".
namespace ExamplePlan {

// The example's blocks for the model, with ids from 1, each fitted as the plan's setters fit it:
// for the demo arm, a base turn, shoulder and elbow moves, a base turn back that starts while the
// others still travel, and a grip. Any other robot gets the generated example, which moves each
// servo once within its limits and back.
[[nodiscard]] QList<PlanMath::Block> blocksFor(const RobotModels::RobotModel &model);

// What the example for the model holds, for the button that loads it: "Fill the empty plan with
// the example: five blocks that move all four servos" for the demo arm.
[[nodiscard]] QString summaryFor(const RobotModels::RobotModel &model);

} // namespace ExamplePlan
