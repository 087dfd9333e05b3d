#include "avrbuild.h"

#include "scenarios.h"

#include <QStringList>

namespace SketchScenarios {

namespace {

// Empty parts are dropped: "-Os||-g" gives two arguments and an empty definition gives none.
QStringList listFromDefinition(const char *joined)
{
    return QString::fromUtf8(joined).split(u'|', Qt::SkipEmptyParts);
}

} // namespace

QString avrProblem()
{
    return QStringLiteral(AVR_PROBLEM);
}

AvrBuild buildForUno(const QString &sketch, const QString &dir,
                     RobotModels::PwmDriverCode driverCode)
{
    const bool builtIn = driverCode == RobotModels::PwmDriverCode::BuiltIn;
    AvrBuild build;
    const QString source = dir + QStringLiteral("/sketch.cpp");
    const QString object = dir + QStringLiteral("/sketch.o");
    const QString elf = dir + QStringLiteral("/sketch.elf");
    if (!writeFile(source, sketch)) {
        build.failure = QStringLiteral("cannot write ") + source;
        return build;
    }

    QStringList compile = listFromDefinition(AVR_CXX_FLAGS);
    compile << QStringLiteral("-Wall") << QStringLiteral("-Wextra") << QStringLiteral("-include")
            << QStringLiteral("Arduino.h") << listFromDefinition(builtIn ? AVR_ARDUINO_INCLUDES : AVR_INCLUDES)
            << QStringLiteral("-c") << source << QStringLiteral("-o") << object;
    QString output;
    if (!run(QStringLiteral(AVR_GXX), compile, &output, &build.diagnostics)) {
        build.failure = build.diagnostics;
        return build;
    }
    if (!run(QStringLiteral(AVR_GCC),
             {"-mmcu=atmega328p", "-Os", "-Wl,--gc-sections", "-o", elf, object,
              builtIn ? QStringLiteral(AVR_ARDUINO_LIBRARY) : QStringLiteral(AVR_CORE_LIBRARY),
              "-lm"},
             &output)) {
        build.failure = output;
        return build;
    }
    build.ok = true;
    build.elf = elf;
    return build;
}

} // namespace SketchScenarios
