// The board side of our PWM driver stand-in: PCA9685 register writes over Wire, from the chip's
// data sheet. It gives the AVR build realistic code size and RAM use.
#include "Adafruit_PWMServoDriver.h"

namespace {

const uint8_t REG_MODE1 = 0x00;
const uint8_t REG_LED0_ON_L = 0x06;
const uint8_t REG_PRESCALE = 0xFE;
const uint8_t MODE1_RESTART = 0x80;
const uint8_t MODE1_AUTO_INCREMENT = 0x20;
const uint8_t MODE1_SLEEP = 0x10;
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
    write8(_i2c, _i2caddr, REG_MODE1, MODE1_RESTART);
    delay(10);
    if (prescale) {
        write8(_i2c, _i2caddr, REG_MODE1, MODE1_SLEEP);
        write8(_i2c, _i2caddr, REG_PRESCALE, prescale);
        write8(_i2c, _i2caddr, REG_MODE1, 0);
        delay(5);
    }
    write8(_i2c, _i2caddr, REG_MODE1, MODE1_RESTART | MODE1_AUTO_INCREMENT);
    return true;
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
    // Data sheet: prescale = round(osc / (4096 * rate)) - 1, held in 3..255.
    float prescale = ((float)_oscillator_freq / (freq * 4096.0f)) + 0.5f - 1.0f;
    if (prescale < 3.0f)
        prescale = 3.0f;
    if (prescale > 255.0f)
        prescale = 255.0f;

    const uint8_t oldMode = read8(_i2c, _i2caddr, REG_MODE1);
    write8(_i2c, _i2caddr, REG_MODE1, (uint8_t)((oldMode & ~MODE1_RESTART) | MODE1_SLEEP));
    write8(_i2c, _i2caddr, REG_PRESCALE, (uint8_t)prescale);
    write8(_i2c, _i2caddr, REG_MODE1, oldMode);
    delay(5);
    write8(_i2c, _i2caddr, REG_MODE1, (uint8_t)(oldMode | MODE1_RESTART | MODE1_AUTO_INCREMENT));
}

uint8_t Adafruit_PWMServoDriver::setPWM(uint8_t num, uint16_t on, uint16_t off)
{
    _i2c->beginTransmission(_i2caddr);
    _i2c->write((uint8_t)(REG_LED0_ON_L + 4 * num));
    _i2c->write((uint8_t)on);
    _i2c->write((uint8_t)(on >> 8));
    _i2c->write((uint8_t)off);
    _i2c->write((uint8_t)(off >> 8));
    return _i2c->endTransmission();
}
