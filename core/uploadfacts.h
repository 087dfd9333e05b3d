#pragma once

#include "boardprofile.h"
#include "robotmodels.h"

#include <QList>
#include <QString>

// What a person needs to know before uploading the generated sketch: the board to choose, the
// library to install (none for a sketch with the built-in driver), the serial monitor's speed and what the sketch prints, where the PWM
// driver sits on the I2C bus, how it is wired and where the servos take their power. Derived
// from the robot model and from the generator's own constants, so the list cannot drift from
// the sketch.
namespace UploadFacts {

struct Fact
{
    QString key;    // stable id: "board", "library", "serial", "address", "wiring", "power"
    QString label;  // the row's short heading, e.g. "Board"
    QString value;  // the fact itself, e.g. "Arduino Uno"
    QString detail; // one sentence of explanation; may be empty
    // The fact in a few words for the closed card's single line, e.g. "I2C 0x40"; empty for a
    // fact too long for it (the wiring).
    QString brief;

    friend bool operator==(const Fact &, const Fact &) = default;
};

// The I2C pins of the board a model names, as the board profile knows them.
using I2cPins = BoardProfile::I2cPins;
using BoardProfile::i2cPins;

// The board's short name: the controller's name without a leading "Arduino ", e.g. "Uno".
[[nodiscard]] QString boardShortName(const QString &controller);

// Which of the PCA9685's address pads A0–A5 to bridge for `address` (its base address needs
// none).
[[nodiscard]] QString addressPadsText(int address);

// The facts, in the order the card shows them.
[[nodiscard]] QList<Fact> facts(const RobotModels::RobotModel &model);

} // namespace UploadFacts
