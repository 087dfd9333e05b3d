#pragma once

#include "planmath.h"
#include "robotmodels.h"
#include "validator.h"

#include <QList>

#include <limits>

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

// The largest next block id a project holds: the top of int's range stays free, so taking an id
// never overflows. The plan hands out ids only below it, so every project the program writes
// reopens.
inline constexpr int MAX_NEXT_BLOCK_ID = std::numeric_limits<int>::max() - 1;

// The latest start a block may have, in seconds, two decimals: later, the board's millisecond
// clock could not count to it. The reader refuses later starts and no edit makes one (a start
// that is not finite is later than any), so every project the program writes reopens.
inline constexpr double MAX_START_TIME = 4294967.27;
static_assert(MAX_START_TIME * 1000.0 <= Validator::BOARD_CLOCK_LIMIT_MS &&
              MAX_START_TIME * 1000.0 + 10.0 > Validator::BOARD_CLOCK_LIMIT_MS);
