// A scenario's AVR build run on the emulated Uno (uno_emulator), and its record held against the
// plan the validator checked. Used by the emulated-Uno tests and the tick-time benchmark.
#pragma once

#include "planexpectation.h"
#include "scenarios.h"

#include <QString>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace UnoRun {

// One line of the emulator's record: "<cycle> <millis> <kind> <values...>".
struct Event
{
    uint64_t cycle = 0;
    uint32_t millis = 0; // the board's own millis()
    std::string kind;
    std::vector<std::string> values;
    std::string text; // everything after the kind, as printed

    [[nodiscard]] long long number(size_t i) const;
    [[nodiscard]] std::string describe() const;
};

// How much of a plan the emulated board runs, on its own clock from the moment the core starts:
// `runMs` in all, skipping each span [from, to) of a jump. Short plans run whole; a long one runs
// its first seconds and then its last.
struct Coverage
{
    uint32_t runMs = 0;
    std::vector<std::pair<uint32_t, uint32_t>> jumps; // (from, to), ms since the start
};
[[nodiscard]] Coverage coverageOf(const SketchScenarios::Expectation &plan);

struct Run
{
    bool ok = false;
    std::vector<Event> events;
    QString failure; // when the build or the emulator failed
};

// Builds `sketch` for the Uno in `dir` and runs it on the emulator for the scenario's board: its
// PCA9685 address, its clock at power-up, the coverage given.
[[nodiscard]] Run buildAndRun(const SketchScenarios::Scenario &scenario, const QString &sketch,
                              const QString &dir, const Coverage &coverage);

// What the record shows the board doing other than the plan: each finding one line of text, at
// most `limit` of them (and a last line that counts the rest). Empty when the board ran the plan.
[[nodiscard]] std::vector<std::string> findings(const SketchScenarios::Scenario &scenario,
                                                const SketchScenarios::Expectation &plan,
                                                const std::vector<Event> &events,
                                                size_t limit = 20);

// The board's own work in one tick, from the top of the plan's evaluation to its last I2C write
// (or to its end, when it writes nothing).
struct TickTime
{
    uint32_t sequenceMs = 0;    // the sequence clock the board evaluated
    double emulatedUs = 0;      // as emulated: simavr's I2C bus is about ten times too fast
    double atBusClockUs = 0;    // with every transaction at the bus clock the board set
    int writes = 0;             // servo writes in the tick
    // The first tick after a jump of the clock: it catches up with every row the emulation
    // skipped, which a board whose clock runs never has to.
    bool afterJump = false;
};
[[nodiscard]] std::vector<TickTime> tickTimes(const std::vector<Event> &events);

} // namespace UnoRun
