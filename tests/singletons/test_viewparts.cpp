// The parts of the view state, each alone and where they meet: the sketch going out of date,
// showing the code module, the blocks a drag carries, the lane geometry as the plan is now, and
// one fresh set of parts per engine.
#include "dragstate.h"
#include "moduleengine.h"
#include "movementplan.h"
#include "navigation.h"
#include "projectdocument.h"
#include "robotlibrary.h"
#include "selection.h"
#include "sketch.h"
#include "timelineviewport.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QIdentityProxyModel>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TolvekArmPlugin)

namespace {

QVariantList ids(std::initializer_list<int> list)
{
    QVariantList answer;
    for (int id : list)
        answer.append(id);
    return answer;
}

} // namespace

class TestViewParts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Settings and data of the tests stay out of the user's folders.
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("OrvaneTests"));
        QCoreApplication::setApplicationName(QStringLiteral("test_viewparts"));
        QVERIFY(m_dir.isValid());
    }

    void eachEngineHasItsOwnParts()
    {
        ModuleEngine first;
        ModuleEngine second;
        QVERIFY2(first.ok() && second.ok(), qPrintable(first.errorString()));
        auto *selection = first.singleton<Selection>("Selection");
        QVERIFY(selection);
        QCOMPARE(first.singleton<Selection>("Selection"), selection);
        QVERIFY(second.singleton<Selection>("Selection") != selection);
        first.plan().loadExample();
        selection->selectBlock(2);
        QCOMPARE(second.singleton<Selection>("Selection")->selectedBlockId(), -1);
        QVERIFY(second.singleton<Sketch>("Sketch") != first.singleton<Sketch>("Sketch"));
    }

    // Every kind of edit puts the sketch out of date, once, and leaves its text as it was;
    // generating brings it up to date without touching the plan.
    void theSketchGoesOutOfDateOnEveryEdit_data()
    {
        QTest::addColumn<int>("edit");
        QTest::newRow("a block added") << 0;
        QTest::newRow("a target changed") << 1;
        QTest::newRow("a block removed") << 2;
        QTest::newRow("an undo") << 3;
        QTest::newRow("a model setting") << 4;
        QTest::newRow("the plan cleared") << 5;
    }

    void theSketchGoesOutOfDateOnEveryEdit()
    {
        QFETCH(int, edit);
        ModuleEngine module;
        QVERIFY2(module.ok(), qPrintable(module.errorString()));
        MovementPlan &plan = module.plan();
        auto *sketch = module.singleton<Sketch>("Sketch");
        plan.loadExample();
        QVERIFY(!sketch->codeUpToDate());
        QCOMPARE(sketch->generatedCode(), QString());

        const int revision = plan.revision();
        sketch->regenerateCode();
        QCOMPARE(plan.revision(), revision);
        QVERIFY(sketch->codeUpToDate());
        QVERIFY(sketch->codeValid());
        const QString code = sketch->generatedCode();
        QVERIFY(code.contains(QStringLiteral("void loop()")));

        QSignalSpy upToDate(sketch, &Sketch::codeUpToDateChanged);
        QSignalSpy text(sketch, &Sketch::generatedCodeChanged);
        switch (edit) {
        case 0: plan.addBlock(QStringLiteral("axis1"), 30); break;
        case 1: plan.setTargetAngle(2, 50); break;
        case 2: plan.removeBlock(3); break;
        case 3: module.document().undo(); break;
        case 4:
            module.singleton<RobotLibrary>("RobotLibrary")
                ->setModelProperty(QStringLiteral("startDelayMs"), 1500);
            break;
        case 5: plan.clear(); break;
        }
        QVERIFY(!sketch->codeUpToDate());
        QCOMPARE(upToDate.size(), 1);
        QCOMPARE(text.size(), 0);
        QCOMPARE(sketch->generatedCode(), code);

        sketch->regenerateCode();
        QVERIFY(sketch->codeUpToDate());
        QCOMPARE(upToDate.size(), 2);
    }

    void theSketchIsStampedOnItsClock()
    {
        ModuleEngine module;
        QVERIFY2(module.ok(), qPrintable(module.errorString()));
        auto *sketch = module.singleton<Sketch>("Sketch");
        const QDateTime at(QDate(2025, 6, 1), QTime(14, 3, 9));
        ManualClock clock(0, at.toMSecsSinceEpoch());
        sketch->setClock(clock);
        sketch->regenerateCode(); // an empty plan has a sketch too
        QVERIFY(sketch->codeValid());
        QCOMPARE(sketch->codeGeneratedAt(), QStringLiteral("14:03:09"));
        clock.setWallNow(at.addSecs(61).toMSecsSinceEpoch());
        sketch->regenerateCode();
        QCOMPARE(sketch->codeGeneratedAt(), QStringLiteral("14:04:10"));
        sketch->clearCode();
        QCOMPARE(sketch->generatedCode(), QString());
        QCOMPARE(sketch->codeGeneratedAt(), QString());
        QVERIFY(!sketch->codeValid());
        QVERIFY(!sketch->codeUpToDate());
    }

    // Showing the code module brings an outdated sketch up to date in the same call, after
    // whatever reacts to the module change has run; nothing else regenerates it.
    void showingTheCodeRegeneratesAnOutdatedSketch()
    {
        ModuleEngine module;
        QVERIFY2(module.ok(), qPrintable(module.errorString()));
        auto *navigation = module.singleton<Navigation>("Navigation");
        auto *sketch = module.singleton<Sketch>("Sketch");
        module.plan().loadExample();
        QList<bool> seen;
        connect(navigation, &Navigation::currentModuleChanged, sketch,
                [&seen, sketch] { seen.append(sketch->codeUpToDate()); });

        navigation->showModule(navigation->moduleBlocks());
        QVERIFY(navigation->blocksSectionActive());
        QVERIFY(!sketch->codeUpToDate());
        navigation->showModule(navigation->moduleCode());
        QVERIFY(sketch->codeUpToDate());
        QCOMPARE(seen, (QList<bool>{false, false}));

        // An up-to-date sketch is kept as it is.
        QSignalSpy text(sketch, &Sketch::generatedCodeChanged);
        QSignalSpy stamp(sketch, &Sketch::codeGeneratedAtChanged);
        QSignalSpy upToDate(sketch, &Sketch::codeUpToDateChanged);
        navigation->showModule(navigation->moduleHome());
        QVERIFY(!navigation->blocksSectionActive());
        navigation->showModule(navigation->moduleCode());
        QCOMPARE(text.size() + stamp.size() + upToDate.size(), 0);
        // The module already shown: nothing happens, even to an outdated sketch.
        QSignalSpy changed(navigation, &Navigation::currentModuleChanged);
        module.plan().addBlock(QStringLiteral("axis1"), 40);
        navigation->showModule(navigation->moduleCode());
        QCOMPARE(changed.size(), 0);
        QVERIFY(!sketch->codeUpToDate());
    }

    // A block drag carries the selection when the dragged block is part of it, else that block
    // alone; a palette drag carries none.
    void aDragCarriesTheSelectionItStartsIn()
    {
        ModuleEngine module;
        QVERIFY2(module.ok(), qPrintable(module.errorString()));
        module.plan().loadExample();
        auto *drag = module.singleton<DragState>("DragState");
        auto *selection = module.singleton<Selection>("Selection");
        selection->selectBlocks(ids({4, 2, 5}), 2);

        drag->beginBlockDrag(2, QStringLiteral("axis2"), 10, 20);
        QCOMPARE(drag->dragBlockIds(), ids({4, 2, 5}));
        QVERIFY(drag->isCarried(5));
        QVERIFY(!drag->isCarried(1));
        drag->cancelDrag();
        QCOMPARE(drag->dragBlockIds(), QVariantList());
        QVERIFY(!drag->isCarried(5));

        drag->beginBlockDrag(1, QStringLiteral("axis1"), 10, 20);
        QCOMPARE(drag->dragBlockIds(), ids({1}));
        QVERIFY(!drag->isCarried(4));
        // The selection as it was when the drag began.
        selection->selectAll();
        QCOMPARE(drag->dragBlockIds(), ids({1}));

        drag->beginPaletteDrag(QStringLiteral("gripper"), 5, 6);
        QCOMPARE(drag->dragBlockIds(), QVariantList());
        QVERIFY(!drag->isCarried(1));
        QCOMPARE(drag->dragKind(), drag->dragPalette());
        QCOMPARE(drag->dragBlockId(), -1);
    }

    // Whoever hears of an edit before the viewport does (a view's proxy made before it) already
    // gets the lane as it is now, from the first report of the edit on.
    void laneHitsFollowTheRowsForEveryListener()
    {
        ModuleEngine module;
        QVERIFY2(module.ok(), qPrintable(module.errorString()));
        MovementPlan &plan = module.plan();
        QIdentityProxyModel proxy;
        proxy.setSourceModel(plan.blocks());
        TimelineViewport *viewport = nullptr;
        QList<int> hits;
        const auto ask = [&] {
            hits.append(viewport->laneHit(QStringLiteral("axis1"), 110, 100)
                            .toMap()
                            .value(QStringLiteral("blockId"))
                            .toInt());
        };
        connect(&proxy, &QAbstractItemModel::rowsInserted, &proxy, ask);
        connect(&proxy, &QAbstractItemModel::rowsRemoved, &proxy, ask);
        connect(&proxy, &QAbstractItemModel::dataChanged, &proxy, ask);
        viewport = module.singleton<TimelineViewport>("TimelineViewport");
        QCOMPARE(viewport->laneHit(QStringLiteral("axis1"), 110, 100).toMap().value("blockId"), -1);

        // From 100 px, at least the 26 px floor wide.
        const int id = plan.addBlock(QStringLiteral("axis1"), 1);
        QVERIFY(!hits.isEmpty());
        QCOMPARE(hits, QList<int>(hits.size(), id));
        QCOMPARE(viewport->laneHit(QStringLiteral("axis1"), 110, 100).toMap().value("blockId"), id);
        hits.clear();
        plan.setStartTime(id, 2); // now from 200 px
        QVERIFY(!hits.isEmpty());
        QCOMPARE(hits, QList<int>(hits.size(), -1));
        plan.setDuration(id, 2);
        QCOMPARE(viewport->blockWidth(id, 100), 200.0);
        plan.setStartTime(id, 1);
        hits.clear();
        plan.removeBlock(id);
        QVERIFY(!hits.isEmpty());
        QCOMPARE(hits, QList<int>(hits.size(), -1));
        QCOMPARE(viewport->blockWidth(id, 100), 0.0);
    }

    // The zoom and snap of an opened project come back, the zoom within its range.
    void theViewportComesBackWithTheProject()
    {
        ModuleEngine module;
        QVERIFY2(module.ok(), qPrintable(module.errorString()));
        auto *viewport = module.singleton<TimelineViewport>("TimelineViewport");
        ProjectDocument &document = module.document();
        viewport->setSnapEnabled(false);
        QSignalSpy zoom(viewport, &TimelineViewport::pixelsPerSecondChanged);
        emit document.viewStateLoaded(9000, true);
        QCOMPARE(viewport->pixelsPerSecond(), viewport->maxPixelsPerSecond());
        QVERIFY(viewport->snapEnabled());
        emit document.viewStateLoaded(0, true);
        QCOMPARE(viewport->pixelsPerSecond(), viewport->minPixelsPerSecond());
        QCOMPARE(zoom.size(), 2);
    }

    // A project opened before anything showed the timeline (from Home, from the command line)
    // still brings its zoom and snap to the timeline when it first appears.
    void aProjectOpenedBeforeTheTimelineKeepsItsZoom()
    {
        const QString path = m_dir.filePath(QStringLiteral("zoomed.orvane"));
        {
            ModuleEngine module;
            QVERIFY2(module.ok(), qPrintable(module.errorString()));
            auto *viewport = module.singleton<TimelineViewport>("TimelineViewport");
            viewport->setPixelsPerSecond(130);
            viewport->setSnapEnabled(false);
            module.plan().loadExample();
            QVERIFY(module.document().saveAs(path));
        }
        ModuleEngine module;
        QVERIFY2(module.ok(), qPrintable(module.errorString()));
        QVERIFY(module.document().open(path));
        auto *viewport = module.singleton<TimelineViewport>("TimelineViewport");
        QCOMPARE(viewport->pixelsPerSecond(), 130.0);
        QVERIFY(!viewport->snapEnabled());
    }

    void snapRoundsHalvesUpAndNeverBeforeZero_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("snapped");
        QTest::newRow("on the grid") << true << 1.2 << 1.2;
        QTest::newRow("a half goes up") << true << 0.25 << 0.3;
        QTest::newRow("below a half goes down") << true << 0.249 << 0.2;
        QTest::newRow("a negative half goes up") << true << -0.05 << 0.0;
        QTest::newRow("before zero") << true << -3.0 << 0.0;
        QTest::newRow("off keeps the value") << false << 0.2345 << 0.2345;
        QTest::newRow("off, before zero") << false << -0.2 << 0.0;
    }

    void snapRoundsHalvesUpAndNeverBeforeZero()
    {
        QFETCH(bool, enabled);
        QFETCH(double, seconds);
        QFETCH(double, snapped);
        ModuleEngine module;
        QVERIFY2(module.ok(), qPrintable(module.errorString()));
        auto *viewport = module.singleton<TimelineViewport>("TimelineViewport");
        viewport->setSnapEnabled(enabled);
        QVERIFY(qAbs(viewport->snap(seconds) - snapped) < 1e-9);
    }

    // After an undo or redo the selection is what the step changed.
    void theSelectionFollowsUndoAndRedo()
    {
        ModuleEngine module;
        QVERIFY2(module.ok(), qPrintable(module.errorString()));
        MovementPlan &plan = module.plan();
        ProjectDocument &document = module.document();
        auto *selection = module.singleton<Selection>("Selection");
        plan.loadExample();
        selection->selectBlocks(ids({1, 4}), 4);
        selection->removeSelection();
        QCOMPARE(selection->selectionCount(), 0);
        selection->selectBlock(2);
        document.undo();
        QCOMPARE(selection->selectedBlockIds(), ids({1, 4}));
        plan.setTargetAngle(3, 100);
        selection->clearSelection();
        document.undo();
        QCOMPARE(selection->selectedBlockIds(), ids({3}));
        QCOMPARE(selection->selectedBlockId(), 3);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestViewParts)
#include "test_viewparts.moc"
