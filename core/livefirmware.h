#pragma once

#include "robotmodels.h"

#include <QString>

// The live firmware: a small program for the Uno that drives the robot's PCA9685 from frames the
// app sends on the serial port (LiveProtocol), so the real servos follow the app while the user
// calibrates, scrubs and teaches. The protocol is described where the firmware is generated, in
// livefirmware.cpp.
namespace LiveFirmware {

// The version the firmware reports in its version reply; raised with every change to its code.
inline constexpr int FIRMWARE_VERSION = 1;

// The serial port's speed, baud: the sketch's, so one port setting serves both.
inline constexpr int SERIAL_BAUD = 115200;

// The PCA9685 channels the robot has servos on: bit n for channel n (channels outside 0–15 are
// left out). The firmware reports it in its version reply and drives no other channel.
[[nodiscard]] quint16 channelMask(const RobotModels::RobotModel &model);

// A check value of everything the firmware is built from besides its code: the PCA9685's bus
// address, oscillator and frequency, the driver code, the channels and what the firmware does
// when the link falls silent. The firmware reports it in its version reply, so the app finds a
// board whose firmware was built for other settings of the same robot (another frequency, say,
// under which the same ticks are other angles). CRC-16/CCITT-FALSE over the settings' text.
[[nodiscard]] quint16 settingsDigest(const RobotModels::RobotModel &model);

// The complete firmware (.ino text, ending in one line feed) for this robot: its PCA9685 bus
// address, oscillator and frequency, the same driver code as the robot's sketch (the library or
// the built-in driver), its channels and what it does after 500 ms without a valid frame.
[[nodiscard]] QString generate(const RobotModels::RobotModel &model);

} // namespace LiveFirmware
