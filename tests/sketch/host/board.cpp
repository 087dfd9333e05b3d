// The simulated board: a clock, a serial port, an I2C bus and a PCA9685 that record every call
// a generated sketch makes, one event per line: "<millis> <event> <values...>". A main()
// (boardmain.cpp, livemain.cpp) runs the sketch on it through hostboard.h.

#include "hostboard.h"

#include <Adafruit_PWMServoDriver.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace {

uint32_t clockMs = 0;
bool started = false; // calls from static initialisation happen before the clock is set

// Built on first use: the sketch's driver object records its construction during static
// initialisation, possibly before a plain global here would exist.
std::vector<std::string> &events()
{
    static std::vector<std::string> recorded;
    return recorded;
}

void record(const std::string &event)
{
    events().push_back((started ? std::to_string(clockMs) : std::string("init")) + ' ' + event);
}

std::deque<uint8_t> &serialInput()
{
    static std::deque<uint8_t> bytes;
    return bytes;
}

} // namespace

void hostBoardStart(uint32_t clockStartMs)
{
    clockMs = clockStartMs;
    started = true;
}

void hostBoardSetClock(uint32_t ms)
{
    clockMs = ms;
}

void hostBoardFeedSerial(const uint8_t *bytes, size_t count)
{
    serialInput().insert(serialInput().end(), bytes, bytes + count);
}

void hostBoardPrintRecord()
{
    for (const std::string &event : events())
        std::puts(event.c_str());
}

HardwareSerial Serial;
TwoWire Wire;

unsigned long millis()
{
    return clockMs;
}

// A sketch that blocks is a fault: record it, and let time pass as the board would.
void delay(unsigned long ms)
{
    record("delay " + std::to_string(ms));
    clockMs += static_cast<uint32_t>(ms);
}

void HardwareSerial::begin(unsigned long baud)
{
    record("serial-begin " + std::to_string(baud));
}

size_t HardwareSerial::print(const char *text)
{
    record(std::string("print ") + text);
    return strlen(text);
}

size_t HardwareSerial::println(const char *text)
{
    record(std::string("println ") + text);
    return strlen(text) + 2;
}

size_t HardwareSerial::println(const __FlashStringHelper *text)
{
    return println(reinterpret_cast<const char *>(text));
}

int HardwareSerial::available()
{
    return int(serialInput().size());
}

int HardwareSerial::read()
{
    if (serialInput().empty())
        return -1;
    const uint8_t byte = serialInput().front();
    serialInput().pop_front();
    return byte;
}

size_t HardwareSerial::write(uint8_t byte)
{
    return write(&byte, 1);
}

// One event per call: "serial-write" and the bytes in hexadecimal.
size_t HardwareSerial::write(const uint8_t *bytes, size_t count)
{
    std::string text = "serial-write";
    for (size_t i = 0; i < count; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", bytes[i]);
        text += hex;
    }
    record(text);
    return count;
}

void TwoWire::begin()
{
    record("wire-begin");
}

Adafruit_PWMServoDriver::Adafruit_PWMServoDriver()
    : _i2caddr(0x40), _i2c(&Wire), _oscillator_freq(25000000UL)
{
    record("pwm-address 64");
}

Adafruit_PWMServoDriver::Adafruit_PWMServoDriver(const uint8_t addr)
    : _i2caddr(addr), _i2c(&Wire), _oscillator_freq(25000000UL)
{
    record("pwm-address " + std::to_string(addr));
}

Adafruit_PWMServoDriver::Adafruit_PWMServoDriver(const uint8_t addr, TwoWire &i2c)
    : _i2caddr(addr), _i2c(&i2c), _oscillator_freq(25000000UL)
{
    record("pwm-address " + std::to_string(addr));
}

bool Adafruit_PWMServoDriver::begin(uint8_t prescale)
{
    record("pwm-begin " + std::to_string(prescale));
    return true;
}

void Adafruit_PWMServoDriver::setOscillatorFrequency(uint32_t freq)
{
    _oscillator_freq = freq;
    record("pwm-oscillator " + std::to_string(freq));
}

uint32_t Adafruit_PWMServoDriver::getOscillatorFrequency()
{
    return _oscillator_freq;
}

void Adafruit_PWMServoDriver::setPWMFreq(float freq)
{
    char text[64];
    std::snprintf(text, sizeof text, "pwm-frequency %.3f", static_cast<double>(freq));
    record(text);
}

uint8_t Adafruit_PWMServoDriver::setPWM(uint8_t num, uint16_t on, uint16_t off)
{
    record("pwm " + std::to_string(num) + ' ' + std::to_string(on) + ' ' + std::to_string(off));
    return 0;
}
