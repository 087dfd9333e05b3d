#pragma once

#include "projectfile.h"
#include "projectsnapshot.h"

#include <QByteArray>
#include <QString>

#include <variant>

// Turns project file text into a project, through the same checks as every other way in: the
// hardware fields go one by one through the project operations that the robot model dialog uses
// (on a project value of its own, so the open project is untouched), and a field the operations
// would clamp, refuse or move is refused with its line; every block is checked against the model
// as the plan's operations check it. The result is a complete snapshot or the first problem.
namespace ProjectLoader {

struct Loaded
{
    ProjectSnapshot project;
    ProjectFile::Extras extras;
};

[[nodiscard]] std::variant<Loaded, ProjectFile::Problem> load(const QByteArray &text);

// The robot of parsed contents (a project's or a robot file's), through the same operations and
// checks: the robot the contents describe, or the catalogue model a file of version 1 names,
// with every field the file sets; or the first problem.
[[nodiscard]] std::variant<RobotModels::RobotModel, ProjectFile::Problem>
loadModel(const ProjectFile::Contents &contents);

} // namespace ProjectLoader
