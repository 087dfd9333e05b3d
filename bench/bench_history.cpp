// Undo and redo on the 255-block plan, each with the plan's whole re-validation and
// notification, and the memory the history holds after 500 steps on that plan.

#include "movementplan.h"
#include "planfixtures.h"
#include "projectdocument.h"
#include "robotlibrary.h"


#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

ProjectSnapshot bigPlan()
{
    return {RobotModels::tolvekArmDemo(), PlanFixtures::pickAndPlacePlan(), 256};
}

// One step: a block moved, as a drag leaves it. Then undo and redo alternate.
void BM_UndoRedoMove255Blocks(benchmark::State &state)
{
    ProjectDocument document(nullptr);
    document.restore(bigPlan());
    document.plan()->setStartTime(128, 40.0);
    for (auto _ : state) {
        document.undo();
        document.redo();
    }
    state.counters["per undo or redo, ms"] = benchmark::Counter(
        double(state.iterations()) * 2, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The heaviest step: the whole plan cleared and brought back.
void BM_UndoRedoClear255Blocks(benchmark::State &state)
{
    ProjectDocument document(nullptr);
    document.restore(bigPlan());
    document.plan()->clear();
    for (auto _ : state) {
        document.undo();
        document.redo();
    }
}

// 500 single-block edits (moves, targets, durations) and 500 hardware edits on the 255-block
// plan: the history's own estimate and the heap growth measured by the allocator.
void BM_HistoryMemory500Steps(benchmark::State &state)
{
    for (auto _ : state) {
        ProjectDocument document(nullptr);
        document.restore(bigPlan());
        const size_t heapBefore = mallinfo2().uordblks;
        MovementPlan &plan = *document.plan();
        const bool hardware = state.range(0) == 1;
        const bool clears = state.range(0) == 2;
        for (int i = 0; i < 500; ++i) {
            const int id = 1 + (i * 37) % 255;
            if (clears) {
                // Every other step clears the plan, every other brings it back (a restore of
                // the rows through the history's undo would not add a step).
                if (i % 2 == 0)
                    plan.clear();
                else
                    plan.loadExample();
            } else if (hardware) {
                document.library()->setJointProperty(QStringLiteral("axis1"),
                                                     QStringLiteral("maxPulseUs"), 2000 + i);
            } else if (i % 3 == 0) {
                plan.setStartTime(id, 0.01 * i);
            } else if (i % 3 == 1) {
                plan.setTargetAngle(id, 20 + i % 100);
            } else {
                plan.setDuration(id, 0.3 + 0.001 * i);
            }
        }
        const size_t heapAfter = mallinfo2().uordblks;
        state.counters["steps"] = double(document.history().count());
        state.counters["estimate KiB"] = double(document.history().memoryBytes()) / 1024.0;
        state.counters["heap growth KiB"] = (double(heapAfter) - double(heapBefore)) / 1024.0;
    }
}

} // namespace

BENCHMARK(BM_UndoRedoMove255Blocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRedoClear255Blocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryMemory500Steps)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);
