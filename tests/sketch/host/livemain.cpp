// Runs a firmware that reads the serial port on the simulated board: setup() at millis() 0, then
// loop() once per simulated millisecond up to <runMs>, with the bytes standard input gives
// arriving at their times; then prints the record.
//
//   live_board <runMs> < script
//
// The script: one line per delivery, "<ms> <hex byte> <hex byte>...", in ascending order of ms;
// the bytes are there before loop() runs at that millisecond.

#include "hostboard.h"

#include <Arduino.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <runMs> < script\n", argv[0]);
        return 2;
    }
    const uint32_t runMs = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
    std::map<uint32_t, std::vector<uint8_t>> deliveries;
    char text[1 << 16];
    while (std::fgets(text, sizeof text, stdin)) {
        std::istringstream line(text);
        uint32_t ms = 0;
        if (!(line >> ms))
            continue;
        std::vector<uint8_t> &bytes = deliveries[ms];
        unsigned value = 0;
        while (line >> std::hex >> value)
            bytes.push_back(static_cast<uint8_t>(value));
    }

    hostBoardStart(0);
    setup();
    for (uint32_t t = 0; t <= runMs; ++t) {
        hostBoardSetClock(t);
        const auto due = deliveries.find(t);
        if (due != deliveries.end())
            hostBoardFeedSerial(due->second.data(), due->second.size());
        loop();
    }
    hostBoardPrintRecord();
    return 0;
}
