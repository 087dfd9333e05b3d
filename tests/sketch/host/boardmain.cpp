// Runs a generated sketch on the simulated board: setup(), then loop() once per simulated
// millisecond, and prints the record.
//
//   board <clockStartMs> <runMs>

#include "hostboard.h"

#include <Arduino.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <clockStartMs> <runMs>\n", argv[0]);
        return 2;
    }
    const uint32_t clockStart = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
    const uint32_t runMs = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));

    hostBoardStart(clockStart);
    setup();
    for (uint32_t t = 0; t <= runMs; ++t) {
        hostBoardSetClock(clockStart + t); // wraps like the board's counter
        loop();
    }
    hostBoardPrintRecord();
    return 0;
}
