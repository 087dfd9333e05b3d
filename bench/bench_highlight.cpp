// Highlighting of the sketch of a 255-block plan, the most an 8-bit row index addresses: the
// work the code view does once for every new text. Validation and generation run once outside
// the timed loop.

#include "arduinogenerator.h"
#include "planfixtures.h"
#include "planmath.h"
#include "robotmodels.h"
#include "syntaxhighlight.h"
#include "validator.h"

#include <benchmark/benchmark.h>

namespace {

// The colours the code view hands in.
SyntaxHighlight::Colors viewColors()
{
    return {"#6E6B85", "#C084FC", "#7C9CF5", "#4FD1C5", "#E9A14B",
            "#A78BFA", "#9FB8E8", "#ECEAF6", "#8E8BA6", "#ECEAF6"};
}

void BM_Highlight255MoveSketch(benchmark::State &state)
{
    const QList<PlanMath::Block> blocks = PlanFixtures::pickAndPlacePlan();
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
