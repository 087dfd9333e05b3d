// Our stand-in for the PCA9685 servo driver library the sketch includes, declared from the calls
// the sketch makes. The host simulation records these calls (host/board.cpp); the AVR build
// drives a real PCA9685 over Wire with them (pca9685.cpp). Both compile against this one header,
// so the simulated sketch is the sketch that is built for the board.
#ifndef ADAFRUIT_PWMSERVODRIVER_H
#define ADAFRUIT_PWMSERVODRIVER_H

#include <Arduino.h>
#include <Wire.h>

class Adafruit_PWMServoDriver
{
public:
    Adafruit_PWMServoDriver();
    explicit Adafruit_PWMServoDriver(const uint8_t addr);
    Adafruit_PWMServoDriver(const uint8_t addr, TwoWire &i2c);

    // Resets the chip and wakes it with auto-increment on; a prescale of 0 keeps the chip's
    // default rate.
    bool begin(uint8_t prescale = 0);
    // Puts the chip into its power-up state (asleep, every output off).
    void reset();
    // The crystal frequency the PWM frequency is derived from.
    void setOscillatorFrequency(uint32_t freq);
    uint32_t getOscillatorFrequency();
    void setPWMFreq(float freq);
    // Output `num` goes high at tick `on` and low at tick `off` of the 4096-tick period; an `off`
    // of 4096 sets the full-off bit.
    uint8_t setPWM(uint8_t num, uint16_t on, uint16_t off);

private:
    uint8_t _i2caddr;
    TwoWire *_i2c;
    uint32_t _oscillator_freq;
};

#endif
