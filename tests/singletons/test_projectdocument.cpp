// The project document: the one owner of the edited model and the plan, its snapshots and the
// replacement of everything from one in a single step.
#include "movementplan.h"
#include "projectdocument.h"
#include "robotlibrary.h"
#include "validator.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TolvekArmPlugin)

namespace {

// Every edit a user can make, picked at random: plan operations and hardware edits.
void randomEdit(RobotLibrary &library, MovementPlan &plan, QRandomGenerator &random)
{
    const QStringList joints = {QStringLiteral("axis1"), QStringLiteral("axis2"),
                                QStringLiteral("axis3"), QStringLiteral("gripper")};
    const QString joint = joints.at(random.bounded(4));
    const QVariantList order = plan.executionOrder();
    const int someBlock = order.isEmpty() ? -1 : order.at(random.bounded(int(order.size()))).toInt();
    switch (random.bounded(11)) {
    case 0:
    case 1:
        plan.addBlock(joint, random.bounded(40) * 0.25);
        break;
    case 2:
        plan.duplicateBlock(someBlock);
        break;
    case 3:
        plan.removeBlock(someBlock);
        break;
    case 4:
        plan.setTargetAngle(someBlock, random.bounded(181));
        break;
    case 5:
        plan.setDuration(someBlock, 0.1 + random.bounded(30) * 0.1);
        break;
    case 6:
        plan.setStartTime(someBlock, random.bounded(60) * 0.1);
        break;
    case 7:
        plan.setGripperCommand(someBlock, random.bounded(2) ? QStringLiteral("grip")
                                                            : QStringLiteral("release"));
        break;
    case 8:
        library.setJointProperty(joint, QStringLiteral("mechMax"), 120 + random.bounded(60));
        break;
    case 9:
        library.setModelProperty(QStringLiteral("motionProfile"),
                                 random.bounded(2) ? QStringLiteral("linear")
                                                   : QStringLiteral("easeInOut"));
        break;
    default:
        library.setConstraintProperty(QStringLiteral("axis2-axis3-difference"), QStringLiteral("minDifference"),
                                      30 + random.bounded(30));
        break;
    }
}

} // namespace

class TestProjectDocument : public QObject
{
    Q_OBJECT

private slots:
    // The engine's RobotLibrary and MovementPlan are the parts of its one document.
    void theSingletonsAreTheDocumentsParts()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral(":/imports"));
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport TolvekArm\n"
                          "QtObject { property int count: MovementPlan.blockCount;"
                          " property string model: RobotLibrary.currentModelName }",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *document = engine.singletonInstance<ProjectDocument *>(
            qmlTypeId("TolvekArm", 1, 0, "ProjectDocument"));
        QVERIFY(document);
        QCOMPARE(engine.singletonInstance<RobotLibrary *>(
                     qmlTypeId("TolvekArm", 1, 0, "RobotLibrary")),
                 document->library());
        QCOMPARE(engine.singletonInstance<MovementPlan *>(
                     qmlTypeId("TolvekArm", 1, 0, "MovementPlan")),
                 document->plan());
        document->plan()->loadExample();
        QCOMPARE(object->property("count").toInt(), 5);
    }

    // Snapshot, change everything, restore: exactly the model, the plan and nextBlockId come
    // back, with one re-validation and one notification.
    void restoreGivesBackEverythingInOneStep()
    {
        ProjectDocument document(nullptr);
        RobotLibrary &library = *document.library();
        MovementPlan &plan = *document.plan();
        plan.loadExample();
        // A target that a new block would not get, and a block whose command does not match its
        // stored target: both must come back as they are, not as addBlock would make them.
        plan.setTargetAngle(1, 12.3);
        plan.setProperty(5, QStringLiteral("targetAngle"), 77.0);
        library.setJointProperty(QStringLiteral("axis3"), QStringLiteral("mechMax"), 150);
        const ProjectSnapshot saved = document.snapshot();
        const Validator::ValidationResult savedValidation = plan.validationResult();
        QVERIFY(!savedValidation.ok); // axis3's limit makes block 3 an error

        plan.removeBlock(2);
        plan.addBlock(QStringLiteral("axis2"), 4);
        plan.setStartTime(4, 1.5);
        library.setModelProperty(QStringLiteral("motionProfile"), QStringLiteral("linear"));
        library.setJointProperty(QStringLiteral("axis3"), QStringLiteral("mechMax"), 180);
        library.setConstraintProperty(QStringLiteral("axis2-axis3-difference"), QStringLiteral("enabled"), false);
        QVERIFY(document.snapshot() != saved);

        QSignalSpy planChanged(&plan, &MovementPlan::planChanged);
        QSignalSpy modelChanged(&library, &RobotLibrary::currentModelChanged);
        QSignalSpy validationChanged(&plan, &MovementPlan::validationChanged);
        QSignalSpy reset(plan.blocks(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(plan.blocks(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(plan.blocks(), &QAbstractItemModel::rowsRemoved);
        const int revision = plan.revision();

        document.restore(saved);

        QCOMPARE(document.snapshot(), saved);
        QCOMPARE(planChanged.size(), 1);
        QCOMPARE(modelChanged.size(), 1);
        QCOMPARE(validationChanged.size(), 1);
        QCOMPARE(plan.revision(), revision + 1);
        QCOMPARE(reset.size(), 1);
        QCOMPARE(inserted.size() + removed.size(), 0);
        QCOMPARE(plan.validationResult().issues, savedValidation.issues);
        QCOMPARE(plan.validationResult().errorBlockIds, savedValidation.errorBlockIds);
        QCOMPARE(plan.blocks()->get(2).toMap().value(QStringLiteral("invalid")).toBool(), true);
        QCOMPARE(plan.resolvedTarget(1), 12.3);
        QCOMPARE(plan.block(5).toMap().value(QStringLiteral("targetAngle")).toDouble(), 77.0);
        // The next new block takes the saved next id.
        QCOMPARE(plan.addBlock(QStringLiteral("axis1"), 20), saved.nextBlockId);
    }

    // With the model unchanged only the plan notifies, still exactly once.
    void restoreWithTheSameModelNotifiesThePlanOnly()
    {
        ProjectDocument document(nullptr);
        MovementPlan &plan = *document.plan();
        const ProjectSnapshot empty = document.snapshot();
        plan.loadExample();
        QSignalSpy planChanged(&plan, &MovementPlan::planChanged);
        QSignalSpy modelChanged(document.library(), &RobotLibrary::currentModelChanged);
        QSignalSpy countChanged(&plan, &MovementPlan::blockCountChanged);
        QSignalSpy nextIdChanged(&plan, &MovementPlan::nextBlockIdChanged);
        document.restore(empty);
        QCOMPARE(document.snapshot(), empty);
        QCOMPARE(planChanged.size(), 1);
        QCOMPARE(modelChanged.size(), 0);
        QCOMPARE(countChanged.size(), 1);
        QCOMPARE(nextIdChanged.size(), 1);
        QCOMPARE(plan.blockCount(), 0);
        QVERIFY(plan.valid());

        planChanged.clear();
        document.restore(document.snapshot()); // nothing differs: one re-validation all the same
        QCOMPARE(planChanged.size(), 1);
    }

    // Random edits with snapshots taken along the way; restoring any of them, in any order,
    // gives that state back exactly and validates as a fresh validation of it would.
    void randomEditsAndRestores()
    {
        ProjectDocument document(nullptr);
        RobotLibrary &library = *document.library();
        MovementPlan &plan = *document.plan();
        QRandomGenerator random(4242);
        QList<ProjectSnapshot> taken{document.snapshot()};
        for (int step = 0; step < 400; ++step) {
            randomEdit(library, plan, random);
            if (random.bounded(5) == 0)
                taken.append(document.snapshot());
            if (random.bounded(12) == 0) {
                const ProjectSnapshot &target = taken.at(random.bounded(int(taken.size())));
                QSignalSpy planChanged(&plan, &MovementPlan::planChanged);
                document.restore(target);
                QVERIFY2(document.snapshot() == target, qPrintable(QString::number(step)));
                QCOMPARE(planChanged.size(), 1);
                const Validator::ValidationResult fresh =
                    Validator::validate(target.blocks, &target.model);
                QCOMPARE(plan.validationResult().issues, fresh.issues);
                QCOMPARE(plan.validationResult().timeline, fresh.timeline);
            }
        }
    }

    // Hundreds of real operations, hardware edits included; undo all the way gives the first
    // state back exactly, redo all the way the last, and every state in between on the way.
    void randomUndoRedoAgainstSnapshots()
    {
        ProjectDocument document(nullptr);
        RobotLibrary &library = *document.library();
        MovementPlan &plan = *document.plan();
        QRandomGenerator random(1215);
        QList<ProjectSnapshot> states{document.snapshot()};
        for (int step = 0; step < 450; ++step) {
            const qsizetype before = document.history().count();
            randomEdit(library, plan, random);
            const ProjectSnapshot now = document.snapshot();
            // One step per edit that changed something, none for an edit that changed nothing.
            QCOMPARE(document.history().count(), before + (now == states.constLast() ? 0 : 1));
            if (now != states.constLast())
                states.append(now);
        }
        QVERIFY(states.size() > 300);
        QSignalSpy planChanged(&plan, &MovementPlan::planChanged);
        for (qsizetype i = states.size() - 2; i >= 0; --i) {
            planChanged.clear();
            document.undo();
            QVERIFY2(document.snapshot() == states.at(i), qPrintable(QString::number(i)));
            QCOMPARE(planChanged.size(), 1);
        }
        QVERIFY(!document.canUndo());
        for (qsizetype i = 1; i < states.size(); ++i) {
            document.redo();
            QVERIFY2(document.snapshot() == states.at(i), qPrintable(QString::number(i)));
        }
        QVERIFY(!document.canRedo());
        const Validator::ValidationResult fresh =
            Validator::validate(states.constLast().blocks, &states.constLast().model);
        QCOMPARE(plan.validationResult().issues, fresh.issues);

        // Mixed: undo a few, edit, and the redo branch is gone; undo then walks the new line.
        for (int i = 0; i < 5; ++i)
            document.undo();
        const ProjectSnapshot branchPoint = document.snapshot();
        QCOMPARE(branchPoint, states.at(states.size() - 6));
        plan.addBlock(QStringLiteral("axis2"), 50);
        QVERIFY(!document.canRedo());
        QCOMPARE(document.undoText(), QStringLiteral("Undo: add Axis-2 block"));
        document.undo();
        QCOMPARE(document.snapshot(), branchPoint);
        document.undo();
        QCOMPARE(document.snapshot(), states.at(states.size() - 7));
    }

    void stepsAreLabelledAndGrouped()
    {
        ProjectDocument document(nullptr);
        RobotLibrary &library = *document.library();
        MovementPlan &plan = *document.plan();
        plan.loadExample();
        QCOMPARE(document.history().count(), 1);
        QCOMPARE(document.undoText(), QStringLiteral("Undo: load example"));

        // A drag: many start times, one step, labelled by what changed.
        const int gesture = document.newGesture();
        for (int i = 1; i <= 20; ++i)
            plan.setStartTime(2, 0.1 * i, gesture);
        document.undo(); // ignored while the gesture is open
        document.endGesture(gesture);
        QCOMPARE(document.history().count(), 2);
        QCOMPARE(document.undoText(), QStringLiteral("Undo: move Axis-2 block"));

        library.setJointProperty(QStringLiteral("gripper"), QStringLiteral("maxPulseUs"), 2400);
        QCOMPARE(document.undoText(), QStringLiteral("Undo: change Gripper pulse max"));
        library.setJointProperty(QStringLiteral("gripper"), QStringLiteral("maxPulseUs"), 2400);
        QCOMPARE(document.history().count(), 3); // the same value again adds no step

        document.undo();
        QCOMPARE(document.redoText(), QStringLiteral("Redo: change Gripper pulse max"));
        QCOMPARE(document.undoText(), QStringLiteral("Undo: move Axis-2 block"));
        QVERIFY(document.canRedo());

        // Undoing a removal brings the same block back, with its id, in its row.
        QSignalSpy applied(&document, &ProjectDocument::stepApplied);
        plan.removeBlock(3);
        QCOMPARE(document.undoText(), QStringLiteral("Undo: remove Axis-3 block"));
        document.undo();
        QCOMPARE(plan.indexOf(3), 2);
        QCOMPARE(applied.size(), 1);
        QCOMPARE(applied.at(0).at(0).toInt(), 3);
    }

    void cleanPointFollowsUndo()
    {
        ProjectDocument document(nullptr);
        MovementPlan &plan = *document.plan();
        QSignalSpy historyChanged(&document, &ProjectDocument::historyChanged);
        QVERIFY(!document.modified());
        const int id = plan.addBlock(QStringLiteral("axis1"), 0);
        QVERIFY(document.modified());
        document.markClean();
        QVERIFY(!document.modified());
        plan.setTargetAngle(id, 20);
        QVERIFY(document.modified());
        document.undo();
        QVERIFY(!document.modified());
        document.undo();
        QVERIFY(document.modified());
        document.redo();
        QVERIFY(!document.modified());
        // The saved state in a dropped redo branch is gone for good.
        document.undo();
        plan.addBlock(QStringLiteral("axis2"), 0);
        document.undo();
        QVERIFY(document.modified());
        QVERIFY(historyChanged.size() > 0);

        document.restore(document.snapshot());
        QVERIFY(!document.canUndo() && !document.modified());
    }
};

QTEST_MAIN(TestProjectDocument)
#include "test_projectdocument.moc"
