// Writes the project the install test opens in the installed program: the demo arm with one
// block, and a note that names the test. It is written on one line, so that a save by the
// program (which indents) is seen to have rewritten it.
#include "projectfile.h"
#include "robotmodels.h"

#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fputs("usage: make_project FILE\n", stderr);
        return 2;
    }
    ProjectSnapshot project;
    project.model = RobotModels::tolvekArmDemo();
    PlanMath::Block block;
    block.blockId = 1;
    block.jointId = QStringLiteral("axis1");
    block.role = QStringLiteral("axis");
    block.targetAngle = 120.0;
    block.startTime = 0.5;
    project.blocks.append(block);
    project.nextBlockId = 2;
    ProjectFile::Extras extras;
    extras.note = QStringLiteral("Opened and saved by the install test");

    QByteArray text = ProjectFile::write(project, extras);
    text.replace('\n', ' ');
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.trimmed() + '\n') < 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
