// Builds a generated sketch for the Uno's ATmega328P with avr-g++, as the Arduino IDE does:
// Arduino.h in front of it, the IDE's flags, linked with Debian's Arduino core, Wire and our PWM
// driver stand-in (built once by CMake).
#pragma once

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

// Writes `sketch` to `dir`/sketch.cpp and builds `dir`/sketch.elf, with -Wall -Wextra.
[[nodiscard]] AvrBuild buildForUno(const QString &sketch, const QString &dir);

} // namespace SketchScenarios
