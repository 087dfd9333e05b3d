// Host stand-in for the Arduino core: the few names a generated sketch uses, on a simulated
// clock that board.cpp advances.
#ifndef ARDUINO_H
#define ARDUINO_H

#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "avr/pgmspace.h"

class __FlashStringHelper;
#define F(text) (reinterpret_cast<const __FlashStringHelper *>(PSTR(text)))

// The simulated millisecond clock; it wraps at 2^32 like the board's.
unsigned long millis();
void delay(unsigned long ms);

class HardwareSerial
{
public:
    void begin(unsigned long baud);
    size_t print(const char *text);
    size_t println(const char *text);
    size_t println(const __FlashStringHelper *text);
    // The bytes hostBoardFeedSerial gave, one at a time; -1 when none is left.
    int available();
    int read();
    size_t write(uint8_t byte);
    size_t write(const uint8_t *bytes, size_t count);
};

extern HardwareSerial Serial;

void setup();
void loop();

#endif
