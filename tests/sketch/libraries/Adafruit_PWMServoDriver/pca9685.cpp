// The board side of our PWM driver stand-in: it drives a PCA9685 over Wire by the register
// protocol of the chip's data sheet, as a driver on the real board does, so the AVR build has
// realistic code size, RAM use and bus traffic, and runs against the emulated chip.
//
// From the data sheet: MODE1 (0x00) holds RESTART (bit 7), AI (auto-increment, bit 5) and SLEEP
// (bit 4); the chip powers up asleep. PRE_SCALE (0xFE) sets the PWM rate as
// round(oscillator / (4096 * rate)) - 1 and takes a value only while SLEEP is set. After SLEEP is
// cleared the oscillator needs 500 us before the PWM registers are used or RESTART is written.
// LEDn_ON_L is at 0x06 + 4 * n, followed by ON_H, OFF_L and OFF_H; bit 4 of ON_H / OFF_H is the
// full-on / full-off bit. The software reset is the byte 0x06 sent to the general call address.
#include "Adafruit_PWMServoDriver.h"

namespace {

const uint8_t REG_MODE1 = 0x00;
const uint8_t REG_LED0_ON_L = 0x06;
const uint8_t REG_PRESCALE = 0xFE;
const uint8_t MODE1_RESTART = 0x80;
const uint8_t MODE1_AUTO_INCREMENT = 0x20;
const uint8_t MODE1_SLEEP = 0x10;
const uint8_t GENERAL_CALL_ADDRESS = 0x00;
const uint8_t SOFTWARE_RESET = 0x06;
const uint8_t PRESCALE_MIN = 3;
const uint8_t PRESCALE_MAX = 255;
const uint32_t DEFAULT_OSCILLATOR_HZ = 25000000UL;

void write8(TwoWire *i2c, uint8_t address, uint8_t reg, uint8_t value)
{
    i2c->beginTransmission(address);
    i2c->write(reg);
    i2c->write(value);
    i2c->endTransmission();
}

uint8_t read8(TwoWire *i2c, uint8_t address, uint8_t reg)
{
    i2c->beginTransmission(address);
    i2c->write(reg);
    i2c->endTransmission();
    i2c->requestFrom(address, (uint8_t)1);
    return i2c->available() ? (uint8_t)i2c->read() : 0;
}

// Loads PRE_SCALE, which the chip only accepts while its oscillator sleeps, and returns the chip
// to the state it was in: awake again after the oscillator's start-up time, with the PWM
// restarted if it was running.
void loadPrescale(TwoWire *i2c, uint8_t address, uint8_t prescale)
{
    const uint8_t mode = read8(i2c, address, REG_MODE1) & (uint8_t)~MODE1_RESTART;
    write8(i2c, address, REG_MODE1, mode | MODE1_SLEEP);
    write8(i2c, address, REG_PRESCALE, prescale);
    if (mode & MODE1_SLEEP)
        return; // it was asleep: it stays so
    write8(i2c, address, REG_MODE1, mode);
    delay(1); // more than the oscillator's 500 us
    // RESTART reads 1 when channels were running as the chip went to sleep; writing 1 restarts
    // them.
    const uint8_t now = read8(i2c, address, REG_MODE1);
    if (now & MODE1_RESTART)
        write8(i2c, address, REG_MODE1, now | MODE1_RESTART);
}

} // namespace

Adafruit_PWMServoDriver::Adafruit_PWMServoDriver()
    : _i2caddr(0x40), _i2c(&Wire), _oscillator_freq(DEFAULT_OSCILLATOR_HZ)
{
}

Adafruit_PWMServoDriver::Adafruit_PWMServoDriver(const uint8_t addr)
    : _i2caddr(addr), _i2c(&Wire), _oscillator_freq(DEFAULT_OSCILLATOR_HZ)
{
}

Adafruit_PWMServoDriver::Adafruit_PWMServoDriver(const uint8_t addr, TwoWire &i2c)
    : _i2caddr(addr), _i2c(&i2c), _oscillator_freq(DEFAULT_OSCILLATOR_HZ)
{
}

bool Adafruit_PWMServoDriver::begin(uint8_t prescale)
{
    _i2c->begin();
    reset();
    if (prescale)
        loadPrescale(_i2c, _i2caddr, prescale < PRESCALE_MIN ? PRESCALE_MIN : prescale);
    // Wake with auto-increment, so that one write reaches all four registers of a channel.
    const uint8_t mode = read8(_i2c, _i2caddr, REG_MODE1) & (uint8_t)~(MODE1_RESTART | MODE1_SLEEP);
    write8(_i2c, _i2caddr, REG_MODE1, mode | MODE1_AUTO_INCREMENT);
    delay(1); // more than the oscillator's 500 us
    return true;
}

// The software reset puts every PCA9685 on the bus into its power-up state: asleep, all outputs
// off, the default PWM rate.
void Adafruit_PWMServoDriver::reset()
{
    _i2c->beginTransmission(GENERAL_CALL_ADDRESS);
    _i2c->write(SOFTWARE_RESET);
    _i2c->endTransmission();
    delay(1);
}

void Adafruit_PWMServoDriver::setOscillatorFrequency(uint32_t freq)
{
    _oscillator_freq = freq;
}

uint32_t Adafruit_PWMServoDriver::getOscillatorFrequency()
{
    return _oscillator_freq;
}

void Adafruit_PWMServoDriver::setPWMFreq(float freq)
{
    // prescale = round(oscillator / (4096 * rate)) - 1, within what the register holds.
    float prescale = (float)_oscillator_freq / (4096.0f * freq) + 0.5f - 1.0f;
    if (prescale < (float)PRESCALE_MIN)
        prescale = PRESCALE_MIN;
    if (prescale > (float)PRESCALE_MAX)
        prescale = PRESCALE_MAX;
    loadPrescale(_i2c, _i2caddr, (uint8_t)prescale);
}

uint8_t Adafruit_PWMServoDriver::setPWM(uint8_t num, uint16_t on, uint16_t off)
{
    // One transaction: the register pointer, then ON_L, ON_H, OFF_L, OFF_H by auto-increment, so
    // the chip takes the new counts together at the stop.
    _i2c->beginTransmission(_i2caddr);
    _i2c->write((uint8_t)(REG_LED0_ON_L + 4 * num));
    _i2c->write((uint8_t)on);
    _i2c->write((uint8_t)(on >> 8));
    _i2c->write((uint8_t)off);
    _i2c->write((uint8_t)(off >> 8));
    return _i2c->endTransmission();
}
