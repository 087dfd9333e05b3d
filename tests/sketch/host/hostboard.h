// What a main() of the simulated board (board.cpp) uses to run a sketch on it.
#ifndef HOSTBOARD_H
#define HOSTBOARD_H

#include <stddef.h>
#include <stdint.h>

// Sets millis() before setup(); events from then on carry the time, earlier ones "init".
void hostBoardStart(uint32_t clockStartMs);
// millis() from now on.
void hostBoardSetClock(uint32_t ms);
// Bytes that arrive on the serial port, for Serial.available() and Serial.read().
void hostBoardFeedSerial(const uint8_t *bytes, size_t count);
// The record so far on standard output, one event per line.
void hostBoardPrintRecord();

#endif
