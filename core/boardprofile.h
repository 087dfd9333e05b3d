#pragma once

#include <QString>
#include <QStringView>

// The hardware every sketch runs on, once: the board (an Arduino Uno), the sketch's tick and the
// PWM driver on its I2C bus (a PCA9685). The validator checks a plan against these facts, the
// generator's guard holds the sketch to them, the field ranges follow the driver's, the upload
// card and the build tell and check them.
namespace BoardProfile {

struct Board
{
    QStringView name;  // as the catalogue and the upload card name it
    QStringView chip;  // the microcontroller, as avrdude and avr-gcc name it
    int flashBytes;    // program memory, less the boot loader
    int sramBytes;     // data memory
    long clockHz;      // the crystal
    QStringView sdaPin; // the I2C pins, as printed on the board
    QStringView sclPin;
};

// 32 KB of flash less the 512-byte boot loader, 2 KB of SRAM, 16 MHz; the I2C bus on A4 and A5.
inline constexpr Board UNO{u"Arduino Uno", u"atmega328p", 32256, 2048, 16000000L, u"A4", u"A5"};

// The sketch's tick, milliseconds: it writes the servos at most once per tick (50 Hz), and the
// validator samples the plan at the same step.
inline constexpr int TICK_MS = 20;

// The last value of millis(), a 32-bit count of milliseconds from power-up.
inline constexpr double MILLIS_MAX = 4294967295.0;
// The last millisecond by which the hold-off and every movement must end: the clock's last value
// less one tick, so that the sketch's last write still comes before the clock wraps.
inline constexpr double CLOCK_LIMIT_MS = MILLIS_MAX - TICK_MS;

// The PWM driver the sketch talks to over I2C.
struct PwmDriver
{
    QStringView name;
    int channels;       // outputs, numbered from 0
    int baseAddress;    // the I2C address with no address pad bridged
    int addressPads;    // pads A0, A1 … each adding 1, 2, 4 … to the address
    int prescaleMin;    // the PRE_SCALE register takes whole numbers in this range only
    int prescaleMax;
    int ticksPerPeriod; // the counter's steps per PWM period
};

inline constexpr PwmDriver PCA9685{u"PCA9685", 16, 0x40, 6, 3, 255, 4096};

// The driver's highest I2C address: every pad bridged.
[[nodiscard]] constexpr int highestAddress(const PwmDriver &driver)
{
    return driver.baseAddress + (1 << driver.addressPads) - 1;
}

// The I2C pins of a board, as printed on it.
struct I2cPins
{
    QString sda;
    QString scl;

    friend bool operator==(const I2cPins &, const I2cPins &) = default;
};

// The I2C pins of the board a model's controller names: the Uno's for an Uno or a Nano, "20"/"21"
// for a Mega, "2"/"3" for a Leonardo or a Micro (the name is matched without regard to case),
// else the generic "SDA"/"SCL".
[[nodiscard]] I2cPins i2cPins(const QString &controller);

} // namespace BoardProfile
