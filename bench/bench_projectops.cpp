// The costs of the project's edits as whole steps: opening the 255-block project file (parse,
// the hardware through the edit operations, every block checked), loading the example (with the
// number of validations and of planChanged it causes) and one undo of a move on the 255-block
// plan (with its re-validation and notification). The source builds against earlier trees too,
// so that projectops_compare.sh can show a before and an after from one run.

#include "movementplan.h"
#include "planfixtures.h"
#include "projectdocument.h"
#include "projectfile.h"
#include "projectloader.h"

#include <benchmark/benchmark.h>

namespace {

ProjectSnapshot bigPlan()
{
    return {RobotModels::tolvekArmDemo(), PlanFixtures::pickAndPlacePlan(), 256};
}

void BM_Load255BlockFile(benchmark::State &state)
{
    const QByteArray text = ProjectFile::write(bigPlan(), ProjectFile::Extras{});
    for (auto _ : state) {
        auto loaded = ProjectLoader::load(text);
        if (!std::holds_alternative<ProjectLoader::Loaded>(loaded))
            state.SkipWithError("the file does not open");
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["per load, ms"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LoadExample(benchmark::State &state)
{
    ProjectDocument document(nullptr);
    MovementPlan &plan = *document.plan();
    int validations = 0;
    int notifications = 0;
    QObject::connect(&plan, &MovementPlan::validationChanged, [&validations] { ++validations; });
    QObject::connect(&plan, &MovementPlan::planChanged, [&notifications] { ++notifications; });
    for (auto _ : state) {
        state.PauseTiming();
        plan.clear();
        validations = notifications = 0;
        state.ResumeTiming();
        plan.loadExample();
    }
    state.counters["validations"] = validations;
    state.counters["planChanged"] = notifications;
}

void BM_UndoMove255Blocks(benchmark::State &state)
{
    ProjectDocument document(nullptr);
    document.restore(bigPlan());
    document.plan()->setStartTime(128, 40.0);
    for (auto _ : state) {
        document.undo();
        state.PauseTiming();
        document.redo();
        state.ResumeTiming();
    }
    state.counters["per undo, ms"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_Load255BlockFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadExample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoMove255Blocks)->Unit(benchmark::kMillisecond);
