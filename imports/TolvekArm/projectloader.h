#pragma once

#include "projectfile.h"
#include "projectsnapshot.h"

#include <QByteArray>
#include <QString>

#include <variant>

// Turns project file text into a project, through the same checks as every other way in: the
// hardware fields go one by one through RobotLibrary's setters (on a scratch document, so the
// open project is untouched), and a field the setters would clamp, refuse or move is refused
// with its line; every block is checked against the model as the plan's operations would check
// it. The result is a complete snapshot or the first problem.
namespace ProjectLoader {

struct Loaded
{
    ProjectSnapshot project;
    ProjectFile::Extras extras;
};

[[nodiscard]] std::variant<Loaded, ProjectFile::Problem> load(const QByteArray &text);

// Whether every block fits the model as a file's blocks must (its joint, role and command exist;
// target, start and duration within their ranges): a model edit that would leave a block
// outside is refused, so that every project the program writes reopens.
[[nodiscard]] bool blocksFit(const QList<PlanMath::Block> &blocks,
                             const RobotModels::RobotModel &model);

} // namespace ProjectLoader
