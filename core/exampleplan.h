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

} // namespace ExamplePlan
