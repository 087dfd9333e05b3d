// Sketch generation for the example plan and for a plan of 255 blocks, the most an 8-bit row
// index addresses. Validation runs once outside the timed loop, as the plan document has always
// validated before it generates.

#include "arduinogenerator.h"
#include "planfixtures.h"
#include "planmath.h"
#include "robotmodels.h"
#include "validator.h"

#include <benchmark/benchmark.h>

namespace {

void generateSketch(benchmark::State &state, const QList<PlanMath::Block> &blocks)
{
    const RobotModels::RobotModel model = RobotModels::tolvekArmDemo();
    const Validator::ValidationResult result = Validator::validate(blocks, &model);
    if (!result.ok) {
        state.SkipWithError("the plan does not validate");
        return;
    }
    for (auto _ : state) {
        QString sketch = ArduinoGenerator::generate(blocks, &model, result);
        benchmark::DoNotOptimize(sketch);
    }
    state.counters["blocks"] = double(blocks.size());
}

void BM_GenerateExample(benchmark::State &state)
{
    generateSketch(state, PlanFixtures::examplePlan());
}

void BM_Generate255Blocks(benchmark::State &state)
{
    generateSketch(state, PlanFixtures::pickAndPlacePlan());
}

} // namespace

BENCHMARK(BM_GenerateExample)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Generate255Blocks)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
