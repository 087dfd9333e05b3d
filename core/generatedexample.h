#pragma once

#include "planmath.h"
#include "robotmodels.h"

#include <QList>

// A short example plan for any robot: each servo in turn, in model order, moves once away from
// its start angle and back, one at a time, at natural speed. An axis goes half of the room its
// limits and the model's enabled rules leave it on its roomier side (with every other servo at
// its start angle), at most 45°; a gripper goes to the command farthest from its start angle and
// back to the one nearest it (where it stays when none lies at its start angle). A servo without
// such room is left out.
//
// With every servo standing at its start angle within its limits, and the start pose keeping
// every enabled rule, the plan validates without errors: no two servos move at once, and each
// one's path lies where its rules hold against the others' poses.
[[nodiscard]] QList<PlanMath::Block> generatedExample(const RobotModels::RobotModel &model);
