// Builds a generated sketch for the Uno's ATmega328P with avr-g++, as the Arduino IDE does:
// Arduino.h in front of it, the IDE's flags, linked with Debian's Arduino core and Wire (built
// once by CMake), and for a sketch that includes the PWM driver library our stand-in of it.
#pragma once

#include "robotmodels.h"

#include <QString>

namespace SketchScenarios {

// What was missing from the AVR toolchain or the Arduino core when the build was configured;
// empty when nothing was.
[[nodiscard]] QString avrProblem();

struct AvrBuild
{
    bool ok = false;
    QString elf;         // the firmware, when built
    QString diagnostics; // the compiler's messages on the sketch (warnings included)
    QString failure;     // what went wrong, when not built
};

// Writes `sketch` to `dir`/sketch.cpp and builds `dir`/sketch.elf, with -Wall -Wextra. A sketch
// of the built-in driver code is built with nothing but the Arduino core and Wire: the stand-in
// library is neither on its include path nor in its link.
[[nodiscard]] AvrBuild buildForUno(
    const QString &sketch, const QString &dir,
    RobotModels::PwmDriverCode driverCode = RobotModels::PwmDriverCode::AdafruitLibrary);

} // namespace SketchScenarios
