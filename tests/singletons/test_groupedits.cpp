// Edits of several blocks at once (move, remove, duplicate, paste), the selection that drives
// them, and the drawn geometry of the timeline's blocks. Each group edit must be one validation,
// one notification and one undo step that gives the state before back exactly.
#include "moduleengine.h"
#include "movementplan.h"
#include "projectdocument.h"
#include "robotlibrary.h"
#include "selection.h"
#include "timelineviewport.h"

#include <QGuiApplication>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cmath>

Q_IMPORT_QML_PLUGIN(TolvekArmPlugin)

namespace {

QVariantList ids(std::initializer_list<int> list)
{
    QVariantList answer;
    for (int id : list)
        answer.append(id);
    return answer;
}

// A block with an explicit duration.
int addBlock(MovementPlan &plan, const QString &joint, double start, double duration)
{
    const int id = plan.addBlock(joint, start);
    plan.setDuration(id, duration);
    return id;
}

double startOf(const MovementPlan &plan, int id)
{
    return plan.block(id).toMap().value(QStringLiteral("startTime")).toDouble();
}

// One group edit, checked the way every group edit must behave: exactly one planChanged, one
// new undo step, and undo + redo travel between the two states exactly.
template <typename Edit>
void expectOneStep(ProjectDocument &document, Edit edit)
{
    MovementPlan &plan = *document.plan();
    const ProjectSnapshot before = document.snapshot();
    const qsizetype steps = document.history().count();
    QSignalSpy changed(&plan, &MovementPlan::planChanged);
    edit();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(document.history().count(), steps + 1);
    const ProjectSnapshot after = document.snapshot();
    document.undo();
    QCOMPARE(document.snapshot(), before);
    document.redo();
    QCOMPARE(document.snapshot(), after);
}

} // namespace

class TestGroupEdits : public QObject
{
    Q_OBJECT

private slots:
    void moveShiftsEveryBlockByOneOffset_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<QList<double>>("starts"); // blocks 1, 2 and 3 afterwards

        // The plan: axis1 at 1 s, axis2 at 2.5 s, gripper at 4 s; blocks 1 and 2 move.
        QTest::newRow("right") << 1.25 << QList<double>{2.25, 3.75, 4};
        QTest::newRow("left") << -0.5 << QList<double>{0.5, 2, 4};
        QTest::newRow("left past 0 s stops the earliest at 0") << -3.0 << QList<double>{0, 1.5, 4};
        QTest::newRow("rounded to two decimals") << 0.123456 << QList<double>{1.12, 2.62, 4};
    }

    void moveShiftsEveryBlockByOneOffset()
    {
        QFETCH(double, offset);
        QFETCH(QList<double>, starts);
        ProjectDocument document(nullptr);
        MovementPlan &plan = *document.plan();
        addBlock(plan, QStringLiteral("axis1"), 1, 1);
        addBlock(plan, QStringLiteral("axis2"), 2.5, 1);
        addBlock(plan, QStringLiteral("gripper"), 4, 1);
        // Unknown and repeated ids are skipped.
        expectOneStep(document, [&] { plan.moveBlocks(ids({1, 2, 99, 1}), offset); });
        for (int id = 1; id <= 3; ++id)
            QCOMPARE(startOf(plan, id), starts.at(id - 1));
        QCOMPARE(document.undoText(), QStringLiteral("Undo: move 2 blocks"));
    }

    void aMoveThatChangesNothingRecordsNothing()
    {
        ProjectDocument document(nullptr);
        MovementPlan &plan = *document.plan();
        addBlock(plan, QStringLiteral("axis1"), 0, 1);
        addBlock(plan, QStringLiteral("axis2"), 3, 1);
        const int revision = plan.revision();
        const qsizetype steps = document.history().count();
        plan.moveBlocks(ids({1, 2}), -2); // block 1 already stands at 0 s
        plan.moveBlocks(ids({1, 2}), 0.001); // rounds back to the same starts
        plan.moveBlocks(ids({77}), 1);
        plan.moveBlocks(ids({1}), std::nan(""));
        QCOMPARE(plan.revision(), revision);
        QCOMPARE(document.history().count(), steps);
        QCOMPARE(plan.clampedOffset(ids({1, 2}), -2), 0.0);
        QCOMPARE(plan.clampedOffset(ids({2}), -5), -3.0);
    }

    // Against a simple reference: every start moves by max(offset, -earliest), rounded.
    void randomMovesMatchTheReference()
    {
        QRandomGenerator random(20240611);
        const QStringList joints = {QStringLiteral("axis1"), QStringLiteral("axis2"),
                                    QStringLiteral("axis3"), QStringLiteral("gripper")};
        for (int round = 0; round < 40; ++round) {
            ProjectDocument document(nullptr);
            MovementPlan &plan = *document.plan();
            const int count = 2 + random.bounded(8);
            for (int i = 0; i < count; ++i)
                addBlock(plan, joints.at(random.bounded(4)), random.bounded(200) * 0.037,
                         0.1 + random.bounded(20) * 0.1);
            QVariantList chosen;
            double earliest = 1e9;
            for (int id = 1; id <= count; ++id) {
                if (random.bounded(2)) {
                    chosen.append(id);
                    earliest = std::min(earliest, startOf(plan, id));
                }
            }
            const double offset = (random.bounded(400) - 200) * 0.013;
            const QList<PlanMath::Block> before = plan.snapshotBlocks();
            plan.moveBlocks(chosen, offset);
            const double applied = std::max(offset, -earliest);
            for (const PlanMath::Block &block : before) {
                const double expected = chosen.contains(block.blockId)
                                            ? PlanMath::roundTo(std::max(0.0, block.startTime + applied), 2)
                                            : block.startTime;
                QCOMPARE(startOf(plan, block.blockId), expected);
            }
            if (document.canUndo() && plan.snapshotBlocks() != before) {
                document.undo();
                QCOMPARE(plan.snapshotBlocks(), before);
            }
        }
    }

    void removeTakesAllInOneStep()
    {
        ProjectDocument document(nullptr);
        MovementPlan &plan = *document.plan();
        plan.loadExample();
        expectOneStep(document, [&] { plan.removeBlocks(ids({4, 1, 3})); });
        QCOMPARE(plan.blockCount(), 2);
        QCOMPARE(plan.indexOf(2), 0);
        QCOMPARE(plan.indexOf(5), 1);
        QCOMPARE(document.undoText(), QStringLiteral("Undo: remove 3 blocks"));
        // One block keeps the single removal's label.
        plan.removeBlocks(ids({5}));
        QCOMPARE(document.undoText(), QStringLiteral("Undo: remove Gripper block"));
    }

    void duplicateKeepsRelativeTimingAfterTheGroup()
    {
        ProjectDocument document(nullptr);
        MovementPlan &plan = *document.plan();
        plan.loadExample(); // 1: axis1 0–6, 2: axis2 0–10, 4: axis1 7–10, 5: gripper 10.5–11.5
        QVariantList copies;
        expectOneStep(document, [&] { copies = plan.duplicateBlocks(ids({4, 1})); });
        // The group runs from 0 s to 10 s: the copies start 10 s later, in the order asked.
        QCOMPARE(copies, ids({7, 6}));
        QCOMPARE(startOf(plan, 7), 17.0);
        QCOMPARE(startOf(plan, 6), 10.0);
        QCOMPARE(plan.block(6).toMap().value(QStringLiteral("targetAngle")).toDouble(), 60.0);
        QCOMPARE(document.undoText(), QStringLiteral("Undo: duplicate 2 blocks"));
        // One block is the single duplicate: right after its own end.
        const QVariantList single = plan.duplicateBlocks(ids({5}));
        QCOMPARE(startOf(plan, single.at(0).toInt()), 11.5);
    }

    void pasteGoesAfterTheEndOfThePlan()
    {
        ProjectDocument document(nullptr);
        MovementPlan &plan = *document.plan();
        RobotLibrary &library = *document.library();
        plan.loadExample(); // ends at 11.5 s
        const QVariantList records = {
            QVariantMap{{"jointId", "axis3"}, {"targetAngle", 250.0}, {"commandId", ""},
                        {"startTime", 2.0}, {"duration", 0.01}, {"naturalDuration", false}},
            QVariantMap{{"jointId", "elbow9"}, {"targetAngle", 10.0}, {"commandId", ""},
                        {"startTime", 1.0}, {"duration", 1.0}, {"naturalDuration", false}},
            QVariantMap{{"jointId", "gripper"}, {"targetAngle", 33.0}, {"commandId", "release"},
                        {"startTime", 3.5}, {"duration", 1.0}, {"naturalDuration", true}},
            QVariantMap{{"jointId", "axis1"}, {"startTime", "soon"}},
            QVariant(5),
        };
        QVariantList pasted;
        expectOneStep(document, [&] { pasted = plan.pasteBlocks(records); });
        QCOMPARE(pasted.size(), 2);
        const QVariantMap elbow = plan.block(pasted.at(0).toInt()).toMap();
        const QVariantMap grip = plan.block(pasted.at(1).toInt()).toMap();
        // The earliest pasted block starts where the plan ended; the rest keep their distance.
        QCOMPARE(elbow.value("startTime").toDouble(), 11.5);
        QCOMPARE(grip.value("startTime").toDouble(), 13.0);
        QCOMPARE(elbow.value("targetAngle").toDouble(), 180.0); // the servo command range
        QCOMPARE(elbow.value("duration").toDouble(), 0.05);     // the shortest move
        QCOMPARE(grip.value("commandId").toString(), QStringLiteral("release"));
        QCOMPARE(grip.value("targetAngle").toDouble(),
                 library.gripperCommand("gripper", "release").toMap().value("angle").toDouble());
        QCOMPARE(grip.value("naturalDuration").toBool(), true);
        QCOMPARE(document.undoText(), QStringLiteral("Undo: paste 2 blocks"));

        // Nothing pastable: nothing happens.
        const int revision = plan.revision();
        QVERIFY(plan.pasteBlocks(QVariantList{records.at(1)}).isEmpty());
        QCOMPARE(plan.revision(), revision);
    }

    void selectionFollowsThePlan()
    {
        ModuleEngine module;
        QVERIFY2(module.ok(), qPrintable(module.errorString()));
        ProjectDocument &document = module.document();
        MovementPlan &plan = module.plan();
        Selection &state = *module.singleton<Selection>("Selection");
        plan.loadExample();
        QSignalSpy changed(&state, &Selection::selectionChanged);
        state.selectBlock(2);
        state.addToSelection(4);
        state.toggleBlockSelection(1);
        QCOMPARE(state.selectedBlockIds(), ids({2, 4, 1}));
        QCOMPARE(state.selectedBlockId(), 1);
        // Taking the primary block out passes the role to the block selected before it.
        state.toggleBlockSelection(1);
        QCOMPARE(state.selectedBlockIds(), ids({2, 4}));
        QCOMPARE(state.selectedBlockId(), 4);
        state.toggleBlockSelection(2);
        QCOMPARE(state.selectedBlockId(), 4);
        QCOMPARE(changed.size(), 5);

        state.selectBlocks(ids({3, 99, 5, 3}), 3);
        QCOMPARE(state.selectedBlockIds(), ids({3, 5}));
        QCOMPARE(state.selectedBlockId(), 3);
        // Removed blocks leave the selection; the primary one passes to the last one left.
        plan.removeBlock(3);
        QCOMPARE(state.selectedBlockIds(), ids({5}));
        QCOMPARE(state.selectedBlockId(), 5);
        state.selectAll();
        QCOMPARE(state.selectedBlockIds(), ids({1, 2, 4, 5}));
        QCOMPARE(state.selectedBlockId(), 5);
        state.removeSelection();
        QCOMPARE(plan.blockCount(), 0);
        QCOMPARE(state.selectionCount(), 0);
        QCOMPARE(state.selectedBlockId(), -1);
        document.undo();
        QCOMPARE(plan.blockCount(), 4);
    }

    void copyAndPasteThroughTheSelection()
    {
        ModuleEngine module;
        QVERIFY2(module.ok(), qPrintable(module.errorString()));
        MovementPlan &plan = module.plan();
        Selection &state = *module.singleton<Selection>("Selection");
        plan.loadExample();
        QVERIFY(!state.canPaste());
        state.selectBlocks(ids({2, 4}), 2);
        QCOMPARE(state.copySelection(), 2);
        QVERIFY(state.canPaste());
        plan.clear(); // the clipboard keeps its copies
        QCOMPARE(state.paste(), 2);
        // 2 (axis2, 0–10) and 4 (axis1, 7–10): pasted on an empty plan from 0 s.
        const QVariantList pasted = state.selectedBlockIds();
        QCOMPARE(pasted.size(), 2);
        QCOMPARE(startOf(plan, pasted.at(0).toInt()), 0.0);
        QCOMPARE(startOf(plan, pasted.at(1).toInt()), 7.0);
        QCOMPARE(state.paste(), 2); // again: after the first paste's end, 10 s
        QCOMPARE(startOf(plan, state.selectedBlockIds().at(0).toInt()), 10.0);
    }

    void duplicateSelectionKeepsThePrimaryRole()
    {
        ModuleEngine module;
        QVERIFY2(module.ok(), qPrintable(module.errorString()));
        MovementPlan &plan = module.plan();
        Selection &state = *module.singleton<Selection>("Selection");
        plan.loadExample();
        state.selectBlocks(ids({4, 1}), 1);
        state.duplicateSelection();
        QCOMPARE(state.selectedBlockIds(), ids({7, 6}));
        QCOMPARE(state.selectedBlockId(), 6); // the copy of block 1
        state.nudgeSelection(-100);
        QCOMPARE(startOf(plan, 6), 0.0);
        QCOMPARE(startOf(plan, 7), 7.0);
    }

    // The floor of a short block never covers the next start on its lane, and a block is never
    // drawn shorter than it lasts.
    void blockWidthsNeverCoverTheNextStart()
    {
        QRandomGenerator random(77);
        for (int round = 0; round < 30; ++round) {
            ModuleEngine module;
            QVERIFY2(module.ok(), qPrintable(module.errorString()));
            MovementPlan &plan = module.plan();
            TimelineViewport &state = *module.singleton<TimelineViewport>("TimelineViewport");
            for (int i = 0; i < 8; ++i)
                addBlock(plan, QStringLiteral("axis1"), random.bounded(60) * 0.05,
                         0.05 + random.bounded(4) * 0.05);
            const double pps = 16 + random.bounded(245);
            const QList<PlanMath::Block> blocks = plan.snapshotBlocks();
            for (const PlanMath::Block &block : blocks) {
                const double width = state.blockWidth(block.blockId, pps);
                const double scaled = plan.effectiveDuration(block.blockId) * pps;
                QVERIFY(width >= scaled - 1e-9);
                QVERIFY(width <= std::max(scaled, TimelineViewport::BLOCK_FLOOR) + 1e-9);
                for (const PlanMath::Block &other : blocks) {
                    if (other.startTime > block.startTime + 1e-9 && width > scaled + 1e-9)
                        QVERIFY(block.startTime * pps + width <= other.startTime * pps + 1e-9);
                }
            }
        }
    }

    void laneHitGivesTheGripToTheNearestEnd_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("blockId");
        QTest::addColumn<bool>("grip");
        // At 100 px/s: block 1 from 0 to 300 px, block 2 (on top of it) from 250 to 310 px,
        // block 3 (0.05 s, floor shrunk to the 10 px gap) from 400 to 410 px, block 4 from 410 px
        // (floor 26 px).
        QTest::newRow("inside block 1") << 100.0 << 1 << false;
        QTest::newRow("where both lie, the later start") << 260.0 << 2 << false;
        QTest::newRow("block 1's end is nearer") << 299.0 << 1 << true;
        QTest::newRow("block 2's end is nearer") << 306.0 << 2 << true;
        QTest::newRow("a compact block has no grip") << 409.0 << 3 << false;
        QTest::newRow("the next block's own start") << 410.0 << 4 << false;
        QTest::newRow("the floor's grip") << 433.0 << 4 << true;
        QTest::newRow("empty lane space") << 350.0 << -1 << false;
    }

    void laneHitGivesTheGripToTheNearestEnd()
    {
        QFETCH(double, x);
        QFETCH(int, blockId);
        QFETCH(bool, grip);
        ModuleEngine module;
        QVERIFY2(module.ok(), qPrintable(module.errorString()));
        MovementPlan &plan = module.plan();
        TimelineViewport &state = *module.singleton<TimelineViewport>("TimelineViewport");
        addBlock(plan, QStringLiteral("axis1"), 0, 3);
        addBlock(plan, QStringLiteral("axis1"), 2.5, 0.6);
        addBlock(plan, QStringLiteral("axis1"), 4, 0.05);
        addBlock(plan, QStringLiteral("axis1"), 4.1, 0.05);
        QCOMPARE(state.blockWidth(3, 100), 10.0);
        QCOMPARE(state.blockWidth(4, 100), 26.0);
        const QVariantMap hit = state.laneHit(QStringLiteral("axis1"), x, 100).toMap();
        QCOMPARE(hit.value("blockId").toInt(), blockId);
        QCOMPARE(hit.value("grip").toBool(), grip);
        QCOMPARE(state.laneHit(QStringLiteral("axis2"), x, 100).toMap().value("blockId").toInt(), -1);
    }

    void bandSelectsWhatItTouches()
    {
        ModuleEngine module;
        QVERIFY2(module.ok(), qPrintable(module.errorString()));
        MovementPlan &plan = module.plan();
        TimelineViewport &state = *module.singleton<TimelineViewport>("TimelineViewport");
        plan.loadExample();
        // At 10 px/s: 1 axis1 0–60, 2 axis2 0–100, 3 axis3 0–100, 4 axis1 70–100, 5 gripper 105–115.
        QCOMPARE(state.blocksInBand(65, 68, {"axis1", "axis2"}, 10), ids({2}));
        QCOMPARE(state.blocksInBand(100, 60, {"axis1", "gripper"}, 10), ids({1, 4}));
        QCOMPARE(state.blocksInBand(0, 200, {"gripper", "axis3"}, 10), ids({3, 5}));
        QCOMPARE(state.blocksInBand(0, 200, {}, 10), QVariantList());
    }
};

QTEST_MAIN(TestGroupEdits)
#include "test_groupedits.moc"
