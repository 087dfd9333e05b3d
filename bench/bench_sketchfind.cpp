// Find and highlighting in the code view over the sketch of a 255-block plan (about 1 000
// lines): the search itself, a new query coloured through the text document, and a step to the
// next match. A text document needs a GUI application, so this has a main of its own.

#include "arduinogenerator.h"
#include "planfixtures.h"
#include "robotmodels.h"
#include "sketchdocument.h"
#include "textfind.h"
#include "validator.h"

#include <QFont>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

QString largeSketch()
{
    const QList<PlanMath::Block> blocks = PlanFixtures::pickAndPlacePlan();
    const RobotModels::RobotModel model = RobotModels::tolvekArmDemo();
    return ArduinoGenerator::generate(blocks, &model, Validator::validate(blocks, &model));
}

QVariantMap viewColors()
{
    return {{"comment", "#6E6B85"}, {"keyword", "#C084FC"}, {"type", "#7C9CF5"},
            {"number", "#4FD1C5"},  {"string", "#E9A14B"},  {"preprocessor", "#A78BFA"},
            {"constant", "#9FB8E8"}, {"func", "#ECEAF6"},   {"punctuation", "#8E8BA6"},
            {"text", "#ECEAF6"}};
}

// The view's two documents, laid out as the text edit does, with the sketch in them.
struct ViewDocuments
{
    QTextDocument text;
    QTextDocument numbers;
    SketchDocument sketch;

    explicit ViewDocuments(const QString &content)
    {
        text.setDefaultFont(QFont(QStringLiteral("monospace"), 9));
        sketch.setColors(viewColors());
        sketch.setTextDocuments(&text, &numbers);
        sketch.replaceText(content, 0);
        layOut();
    }

    // What the text edit waits for before it draws.
    void layOut() { benchmark::DoNotOptimize(text.size()); }
};

void BM_FindAllInLargeSketch(benchmark::State &state)
{
    const QString sketch = largeSketch();
    qsizetype count = 0;
    for (auto _ : state) {
        const QList<TextFind::Match> matches = TextFind::findAll(sketch, u"servo_axis1");
        count = matches.size();
        benchmark::DoNotOptimize(matches);
    }
    state.counters["lines"] = double(sketch.count(u'\n') + 1);
    state.counters["matches"] = double(count);
}

// A new query: matches found and every line coloured again, then laid out.
void BM_NewQueryInLargeSketch(benchmark::State &state)
{
    ViewDocuments view(largeSketch());
    const QString queries[] = {QStringLiteral("servo_axis1"), QStringLiteral("servo_axis2")};
    int i = 0;
    for (auto _ : state) {
        view.sketch.setFindText(queries[i++ % 2]);
        view.layOut();
    }
    state.counters["matches"] = view.sketch.matchCount();
}

// Return in the find bar: two lines coloured again.
void BM_NextMatchInLargeSketch(benchmark::State &state)
{
    ViewDocuments view(largeSketch());
    view.sketch.setFindText(QStringLiteral("servo_axis1"));
    view.layOut();
    for (auto _ : state) {
        view.sketch.findNext();
        view.layOut();
    }
    state.counters["matches"] = view.sketch.matchCount();
}

// Regenerate: the text replaced, coloured and laid out, with the top line kept.
void BM_ReplaceLargeSketch(benchmark::State &state)
{
    const QString first = largeSketch();
    const QString second = QString(first).replace(QStringLiteral("1000UL"), QStringLiteral("500UL"));
    ViewDocuments view(first);
    int i = 0;
    for (auto _ : state) {
        view.sketch.replaceText(i++ % 2 ? first : second, 400);
        view.layOut();
    }
    state.counters["lines"] = view.sketch.lineCount();
}

} // namespace

BENCHMARK(BM_NewQueryInLargeSketch)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_NextMatchInLargeSketch)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReplaceLargeSketch)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FindAllInLargeSketch)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
