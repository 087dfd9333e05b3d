// Highlighting of the sketch of a 255-block plan, the most an 8-bit row index addresses: the
// work the code view does once for every new text. Validation and generation run once outside
// the timed loop.

#include "arduinogenerator.h"
#include "planmath.h"
#include "robotmodels.h"
#include "syntaxhighlight.h"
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

// A pick-and-place loop: the base swings, shoulder and elbow rise and fall together, and the
// gripper closes and opens; 255 blocks over about 51 s.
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

// The colours the code view hands in.
SyntaxHighlight::Colors viewColors()
{
    return {"#6E6B85", "#C084FC", "#7C9CF5", "#4FD1C5", "#E9A14B",
            "#A78BFA", "#9FB8E8", "#ECEAF6", "#8E8BA6", "#ECEAF6"};
}

void BM_Highlight255MoveSketch(benchmark::State &state)
{
    const QList<PlanMath::Block> blocks = longPlan();
    const RobotModels::RobotModel model = RobotModels::tolvekArmDemo();
    const Validator::ValidationResult result = Validator::validate(blocks, &model);
    bool isSketch = false;
    const QString sketch = ArduinoGenerator::generate(blocks, &model, result, &isSketch);
    if (!result.ok || !isSketch) {
        state.SkipWithError("the plan does not become a sketch");
        return;
    }
    const SyntaxHighlight::Colors colors = viewColors();
    qsizetype lineCount = 0;
    for (auto _ : state) {
        QStringList lines = SyntaxHighlight::highlightDocument(sketch, colors);
        lineCount = lines.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = double(lineCount);
    state.counters["chars"] = double(sketch.size());
    state.SetBytesProcessed(state.iterations() * sketch.size() * qsizetype(sizeof(QChar)));
}

} // namespace

BENCHMARK(BM_Highlight255MoveSketch)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
