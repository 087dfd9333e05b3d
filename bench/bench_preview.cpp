// One frame of the motion preview's playback on the 255-block plan: every joint's angle at the
// next frame's time through its cursor.

#include "motionpreview.h"
#include "movementplan.h"
#include "planfixtures.h"
#include "projectdocument.h"


#include <benchmark/benchmark.h>

namespace {

void BM_PreviewFrame255Blocks(benchmark::State &state)
{
    ProjectDocument document(nullptr);
    document.restore({RobotModels::tolvekArmDemo(), PlanFixtures::pickAndPlacePlan(), 256});
    MotionPreview preview(document.plan(), document.library());
    const double end = preview.endTime();
    double t = 0.0;
    for (auto _ : state) {
        preview.evaluate(t);
        t += 1.0 / 60.0;
        if (t > end)
            t = 0.0; // the cursors restart: the rare worst case is measured too
    }
}

} // namespace

BENCHMARK(BM_PreviewFrame255Blocks)->Unit(benchmark::kMicrosecond);
