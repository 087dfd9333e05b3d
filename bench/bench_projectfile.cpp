// Save and open of the 255-block project, as the document does them: the text written with
// QSaveFile, and the file read back through the setters' checks and restored.

#include "movementplan.h"
#include "planfixtures.h"
#include "projectdocument.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

ProjectSnapshot bigProject()
{
    return {RobotModels::tolvekArmDemo(), PlanFixtures::pickAndPlacePlan(), 256};
}

void BM_Save255Blocks(benchmark::State &state)
{
    QTemporaryDir folder;
    ProjectDocument document(nullptr);
    document.restore(bigProject());
    const QString path = folder.filePath(QStringLiteral("big.orvane"));
    for (auto _ : state) {
        if (!document.saveAs(path))
            state.SkipWithError("save failed");
    }
    state.counters["file KiB"] = double(document.fileText().size()) / 1024.0;
}

void BM_Open255Blocks(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("big.orvane"));
    ProjectDocument source(nullptr);
    source.restore(bigProject());
    if (!source.saveAs(path)) {
        state.SkipWithError("save failed");
        return;
    }
    ProjectDocument document(nullptr);
    for (auto _ : state) {
        if (!document.open(path))
            state.SkipWithError("open failed");
    }
}

} // namespace

BENCHMARK(BM_Save255Blocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open255Blocks)->Unit(benchmark::kMillisecond);
