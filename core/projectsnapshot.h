#pragma once

#include "planmath.h"
#include "robotmodels.h"

#include <QList>

// Everything a user edits as one document, as a value: the robot model as edited, the plan's
// blocks in creation order and the id the next new block gets. Undo steps and project files are
// made of these; derived data (validation, generated code) is not part of it.
struct ProjectSnapshot
{
    RobotModels::RobotModel model;
    QList<PlanMath::Block> blocks;
    int nextBlockId = 1;

    friend bool operator==(const ProjectSnapshot &, const ProjectSnapshot &) = default;
};
