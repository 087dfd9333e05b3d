// Host stand-in for the Wire (I2C) library: only what the sketch and the PWM driver call.
#ifndef WIRE_H
#define WIRE_H

#include <Arduino.h>

class TwoWire
{
public:
    void begin();
};

extern TwoWire Wire;

#endif
