#pragma once

#include "projectfile.h"
#include "robotmodels.h"

#include <QByteArray>

#include <variant>

// A robot file: one robot as JSON, as a project embeds it (ProjectFile::writeRobot), for the
// user's own robots and for sharing one. It is read as strictly as a project: every refusal
// names its line, ids are unique and safe, and every field goes through the robot dialog's
// setters (ProjectLoader::loadModel).
namespace RobotFile {

[[nodiscard]] QByteArray write(const RobotModels::RobotModel &model);
[[nodiscard]] std::variant<RobotModels::RobotModel, ProjectFile::Problem>
read(const QByteArray &text);

} // namespace RobotFile
