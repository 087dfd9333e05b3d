// The board's own work in one tick, on the emulated Uno (simavr's ATmega328P at 16 MHz): the
// longest time from the top of the plan's evaluation to its last I2C write, against the sketch's
// 20 ms tick, for long plans. Each benchmark builds the plan's sketch for the Uno and runs it on
// the emulator once (the long ones in two parts: their first seconds, and their last, when nearly
// every row has started); the reported time is that longest tick in emulated time, with the I2C
// transactions at the 100 kHz bus clock the board sets (simavr's bus is about ten times faster).
// The tick right after the jump of the clock is left out: it catches up with every row the
// emulation skipped, which a board whose clock runs never does; its time is the jump_tick_ms
// counter. Counters:
//   tick_ms          the longest tick, bus at its clock
//   as_emulated_ms   the same tick with simavr's fast bus
//   budget_ms        the sketch's tick, 20 ms
//   at_s             the sequence time of that tick
//   writes           servo writes in that tick
//   ticks            ticks emulated
//   jump_tick_ms     the tick after the jump (0 without one), bus at its clock

#include "unorun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

void BM_UnoTick(benchmark::State &state, const std::string &name)
{
    const SketchScenarios::Scenario scenario = SketchScenarios::byName(name);
    const SketchScenarios::Expectation plan(scenario);
    const UnoRun::Run run =
        UnoRun::buildAndRun(scenario, SketchScenarios::sketchOf(scenario),
                            QStringLiteral(BENCH_WORK_DIR "/") + QString::fromStdString(name),
                            UnoRun::coverageOf(plan));
    std::vector<UnoRun::TickTime> ticks = UnoRun::tickTimes(run.events);
    double jumpTickUs = 0;
    for (const UnoRun::TickTime &tick : ticks) {
        if (tick.afterJump)
            jumpTickUs = std::max(jumpTickUs, tick.atBusClockUs);
    }
    std::erase_if(ticks, [](const UnoRun::TickTime &tick) { return tick.afterJump; });
    if (!run.ok || ticks.empty()) {
        state.SkipWithError(run.ok ? "no tick was emulated" : run.failure.toUtf8().constData());
        return;
    }
    const UnoRun::TickTime longest = *std::max_element(
        ticks.begin(), ticks.end(),
        [](const auto &a, const auto &b) { return a.atBusClockUs < b.atBusClockUs; });

    for (auto _ : state)
        state.SetIterationTime(longest.atBusClockUs / 1e6);
    state.counters["tick_ms"] = longest.atBusClockUs / 1000.0;
    state.counters["as_emulated_ms"] = longest.emulatedUs / 1000.0;
    state.counters["budget_ms"] = double(SketchScenarios::TICK_MS);
    state.counters["at_s"] = longest.sequenceMs / 1000.0;
    state.counters["writes"] = longest.writes;
    state.counters["ticks"] = double(ticks.size());
    state.counters["jump_tick_ms"] = jumpTickUs / 1000.0;
}

} // namespace

BENCHMARK_CAPTURE(BM_UnoTick, rows_255, std::string("rows_255"))
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_UnoTick, rows_300, std::string("rows_300"))
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// The longest table the validator lets into the Uno's flash.
BENCHMARK_CAPTURE(BM_UnoTick, rows_flash_limit, std::string("rows_flash_limit"))
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
