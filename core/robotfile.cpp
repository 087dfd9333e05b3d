#include "robotfile.h"

#include "projectloader.h"

namespace RobotFile {

QByteArray write(const RobotModels::RobotModel &model)
{
    return ProjectFile::writeRobot(model);
}

std::variant<RobotModels::RobotModel, ProjectFile::Problem> read(const QByteArray &text)
{
    auto parsed = ProjectFile::parseRobot(text);
    if (const ProjectFile::Problem *problem = std::get_if<ProjectFile::Problem>(&parsed))
        return *problem;
    return ProjectLoader::loadModel(std::get<ProjectFile::Contents>(parsed));
}

} // namespace RobotFile
