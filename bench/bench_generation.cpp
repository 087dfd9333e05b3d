// Sketch generation for the example plan and for a plan of 255 blocks, the most an 8-bit row
// index addresses. Validation runs once outside the timed loop, as the plan document has always
// validated before it generates.

#include "arduinogenerator.h"
#include "planmath.h"
#include "robotmodels.h"
#include "validator.h"

#include <benchmark/benchmark.h>

namespace {

PlanMath::Block block(int id, const char *joint, double start, double target, double duration)
{
    PlanMath::Block made;
    made.blockId = id;
    made.jointId = QString::fromLatin1(joint);
    made.role = QStringLiteral("axis");
    made.targetAngle = target;
    made.startTime = start;
    made.duration = duration;
    made.naturalDuration = false;
    return made;
}

PlanMath::Block grip(int id, double start, const char *command)
{
    PlanMath::Block made = block(id, "gripper", start, 0, 0.3);
    made.role = QStringLiteral("gripper");
    made.commandId = QString::fromLatin1(command);
    return made;
}

QList<PlanMath::Block> examplePlan()
{
    return {block(1, "axis1", 0, 60, 6), block(2, "axis2", 0, 100, 10),
            block(3, "axis3", 0, 160, 10), block(4, "axis1", 7, 120, 3), grip(5, 10.5, "grip")};
}

// A long pick-and-place loop: the base swings, shoulder and elbow rise and fall together (their
// spread stays 60°), and the gripper closes and opens: 255 blocks over about 51 s.
QList<PlanMath::Block> longPlan()
{
    QList<PlanMath::Block> blocks;
    int id = 1;
    for (int cycle = 0; id <= 255; ++cycle) {
        const double t = cycle * 0.8;
        const bool up = cycle % 2;
        blocks.append(block(id++, "axis1", t, up ? 150 : 30, 0.6));
        if (id <= 255)
            blocks.append(block(id++, "axis2", t, up ? 80 : 40, 0.6));
        if (id <= 255)
            blocks.append(block(id++, "axis3", t, up ? 140 : 100, 0.6));
        if (id <= 255)
            blocks.append(grip(id++, t + 0.4, up ? "release" : "grip"));
    }
    return blocks;
}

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
    generateSketch(state, examplePlan());
}

void BM_Generate255Blocks(benchmark::State &state)
{
    generateSketch(state, longPlan());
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
