// The plan's block list under QAbstractItemModelTester, with the exact row and role reports
// that keep a view's delegates alive across edits of their own block, and only them.
#include "blockentry.h"
#include "blocklistmodel.h"
#include "modelmirror.h"
#include "movementplan.h"
#include "projectdocument.h"
#include "robotlibrary.h"
#include "selection.h"

#include "records.h"

#include <QRandomGenerator>

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The module is linked in statically, so without this reference its plugin could be left out and
// the import in init() would fail.
Q_IMPORT_QML_PLUGIN(TolvekArmPlugin)

namespace {

using Reports = QMap<int, QSet<int>>; // row → roles

// The rows and roles that a spy on dataChanged heard, merged.
Reports reports(const QSignalSpy &changed)
{
    Reports merged;
    for (const QList<QVariant> &signal : changed) {
        const int first = signal.at(0).toModelIndex().row();
        const int last = signal.at(1).toModelIndex().row();
        const QList<int> roles = signal.at(2).value<QList<int>>();
        for (int row = first; row <= last; ++row)
            merged[row].unite(QSet<int>(roles.cbegin(), roles.cend()));
    }
    return merged;
}


} // namespace

class TestBlockListModel : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test, so no test sees plan or library edits made by another.
    void init()
    {
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral(":/imports"));
        // The module's types are registered when it is first imported.
        QQmlComponent importer(m_engine.get());
        importer.setData("import QtQml\nimport TolvekArm\nQtObject {}", QUrl());
        std::unique_ptr<QObject> imported(importer.create());
        QVERIFY2(imported, qPrintable(importer.errorString()));
        // These are the instances QML itself would get. The engine owns them, so the raw pointers
        // hold only as long as m_engine lives.
        m_library = m_engine->singletonInstance<RobotLibrary *>(
            qmlTypeId("TolvekArm", 1, 0, "RobotLibrary"));
        m_plan = m_engine->singletonInstance<MovementPlan *>(
            qmlTypeId("TolvekArm", 1, 0, "MovementPlan"));
        QVERIFY(m_library && m_plan);
    }

    // Destroys the singletons along with the engine; m_library and m_plan dangle until the next
    // init() sets them again.
    void cleanup() { m_engine.reset(); }

    void editsUnderTheTester()
    {
        // The tester checks the model at every signal it emits and fails the test on an
        // inconsistency, so it must exist before the first edit.
        QAbstractItemModelTester tester(m_plan->blocks(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_plan->loadExample();
        m_plan->duplicateBlock(3);
        m_plan->setStartTime(1, 4.5);
        m_plan->removeBlock(2);
        m_plan->setProperty(4, QStringLiteral("targetAngle"), 200.0);
        m_plan->clear();
        QCOMPARE(m_plan->blocks()->rowCount(), 0);
    }

    void reportsOnlyTheChangedRoles()
    {
        m_plan->loadExample();
        QSignalSpy changed(m_plan->blocks(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(m_plan->blocks(), &QAbstractItemModel::modelReset);

        m_plan->setStartTime(4, 7.5); // a move on the timeline
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 3);
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int>{BlockListModel::StartTimeRole});

        changed.clear();
        m_plan->setDuration(1, 5); // explicit already: only the duration changes
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int>{BlockListModel::DurationRole});
        QCOMPARE(changed.at(1).at(2).value<QList<int>>(),
                 QList<int>{BlockListModel::EffectiveDurationRole});

        changed.clear();
        m_plan->setStartTime(4, 7.5); // same value: nothing to report
        QCOMPARE(changed.size(), 0);
        QCOMPARE(reset.size(), 0);
    }

    // Each kind of edit reports exactly the rows and roles whose values changed, derived values
    // included; an undo and a redo report the same as the edit.
    void eachEditReportsWhatChanged_data()
    {
        QTest::addColumn<int>("edit");
        QTest::addColumn<Reports>("expected");
        using L = BlockListModel;
        // The example: 1 Axis-1 0 s → 60° in 6 s, 2 Axis-2 → 100°, 3 Axis-3 → 160°,
        // 4 Axis-1 at 7 s → 120° in 3 s, 5 the gripper at 10.5 s.
        QTest::newRow("nudge") << 0 << Reports{{3, {L::StartTimeRole}}, {0, {L::LaneGapRole}}};
        QTest::newRow("move past the other") << 1
            << Reports{{0, {L::StartTimeRole, L::StartAngleRole, L::LaneGapRole}},
                       {3, {L::StartAngleRole, L::LaneGapRole}}};
        QTest::newRow("resize") << 2
            << Reports{{0, {L::DurationRole, L::EffectiveDurationRole}}};
        QTest::newRow("target") << 3
            << Reports{{0, {L::TargetAngleRole, L::ResolvedTargetRole}}, {3, {L::StartAngleRole}}};
        // At natural speed Axis-2 and Axis-3 arrive together, over the power budget.
        QTest::newRow("natural") << 4
            << Reports{{1, {L::NaturalDurationRole, L::EffectiveDurationRole, L::InvalidRole,
                            L::IssuesRole}},
                       {2, {L::InvalidRole, L::IssuesRole}}};
        // A model edit that puts Axis-3's target beyond its mechanical limit.
        QTest::newRow("beyond the limit") << 5 << Reports{{2, {L::InvalidRole, L::IssuesRole}}};
    }

    void eachEditReportsWhatChanged()
    {
        QFETCH(int, edit);
        QFETCH(Reports, expected);
        ProjectDocument *document = ProjectDocument::of(m_engine.get());
        m_plan->loadExample();
        QSignalSpy changed(m_plan->blocks(), &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(m_plan->blocks(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(m_plan->blocks(), &QAbstractItemModel::rowsRemoved);
        switch (edit) {
        case 0: m_plan->setStartTime(4, 7.5); break;
        case 1: m_plan->setStartTime(1, 12); break;
        case 2: m_plan->setDuration(1, 5); break;
        case 3: m_plan->setTargetAngle(1, 70); break;
        case 4: m_plan->setNaturalDuration(2, true); break;
        case 5:
            m_library->setJointProperty(QStringLiteral("axis3"), QStringLiteral("mechMax"), 150);
            break;
        }
        QCOMPARE(reports(changed), expected);
        changed.clear();
        document->undo();
        QCOMPARE(reports(changed), expected);
        changed.clear();
        document->redo();
        QCOMPARE(reports(changed), expected);
        QCOMPARE(inserted.size() + removed.size(), 0);
    }

    // A selection reports the rows whose flag changed, with that role alone; a block entry
    // hears of it without re-reading its other values.
    void selectionIsARole()
    {
        auto *state = m_engine->singletonInstance<Selection *>(
            qmlTypeId("TolvekArm", 1, 0, "Selection"));
        QVERIFY(state);
        m_plan->loadExample();
        BlockEntry entry;
        entry.setModel(m_plan->blocks());
        entry.setBlockId(2);
        QSignalSpy entryChanged(&entry, &BlockEntry::changed);
        QSignalSpy entrySelected(&entry, &BlockEntry::selectedChanged);
        QSignalSpy changed(m_plan->blocks(), &QAbstractItemModel::dataChanged);

        state->selectBlock(2);
        QCOMPARE(reports(changed), (Reports{{1, {BlockListModel::SelectedRole}}}));
        QVERIFY(entry.selected());
        QCOMPARE(entrySelected.size(), 1);
        changed.clear();
        state->addToSelection(4);
        QCOMPARE(reports(changed), (Reports{{3, {BlockListModel::SelectedRole}}}));
        changed.clear();
        state->selectBlock(4);
        QCOMPARE(reports(changed), (Reports{{1, {BlockListModel::SelectedRole}}}));
        QCOMPARE(entryChanged.size(), 0);

        // An edit of another block leaves the entry alone; one of its own notifies it.
        m_plan->setDuration(5, 2);
        QCOMPARE(entryChanged.size(), 0);
        m_plan->setTargetAngle(2, 80);
        QVERIFY(entryChanged.size() > 0);
        QCOMPARE(entry.resolvedTarget(), 80.0);
        m_plan->removeBlock(2);
        QVERIFY(!entry.exists());
        QCOMPARE(entry.record(), QVariant());
    }

    // Random edits, undos and redos: a copy of the model kept only through its reports stays
    // equal to the model, and the derived roles equal the plan's queries.
    void randomEditsKeepTheReportsExact()
    {
        QAbstractItemModelTester tester(m_plan->blocks(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        ProjectDocument *document = ProjectDocument::of(m_engine.get());
        auto *state = m_engine->singletonInstance<Selection *>(
            qmlTypeId("TolvekArm", 1, 0, "Selection"));
        m_plan->loadExample();
        Mirror mirror(m_plan->blocks());
        QRandomGenerator random(20240);
        const QStringList joints{QStringLiteral("axis1"), QStringLiteral("axis2"),
                                 QStringLiteral("axis3"), QStringLiteral("gripper")};
        for (int step = 0; step < 400; ++step) {
            const QVariantList order = m_plan->executionOrder();
            const int id = order.isEmpty() ? -1
                                           : order.at(random.bounded(int(order.size()))).toInt();
            switch (random.bounded(10)) {
            case 0: m_plan->addBlock(joints.at(random.bounded(4)), random.bounded(200) / 10.0); break;
            case 1: m_plan->setStartTime(id, random.bounded(200) / 10.0); break;
            case 2: m_plan->setDuration(id, random.bounded(1, 80) / 10.0); break;
            case 3: m_plan->setTargetAngle(id, random.bounded(200)); break;
            case 4: m_plan->setNaturalDuration(id, random.bounded(2) == 0); break;
            case 5: m_plan->removeBlock(id); break;
            case 6: document->undo(); break;
            case 7: document->redo(); break;
            case 8: m_plan->moveBlocks(m_plan->executionOrder().mid(0, 3), random.bounded(-20, 20) / 10.0); break;
            case 9: state->selectBlock(id); break;
            }
            const QString difference = mirror.difference();
            QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("step %1: %2")
                                                          .arg(step)
                                                          .arg(difference)));
            for (const BlockListModel::Row &row : m_plan->blocks()->rows()) {
                const int blockId = row.block.blockId;
                QCOMPARE(row.derived.startAngle, m_plan->startAngleOf(blockId));
                QCOMPARE(row.derived.resolvedTarget, m_plan->resolvedTarget(blockId));
                QCOMPARE(row.derived.effectiveDuration, m_plan->effectiveDuration(blockId));
                QCOMPARE(row.derived.direction, m_plan->directionOf(blockId));
                QCOMPARE(Records::toVariant(row.derived.issues), m_plan->issuesForBlock(blockId));
                QCOMPARE(row.selected, state->isSelected(blockId));
            }
        }
    }

    // Removing every block and undoing that is one removal and one insertion of the rows.
    void clearAndUndoAreOneChangeEach()
    {
        ProjectDocument *document = ProjectDocument::of(m_engine.get());
        m_plan->loadExample();
        QSignalSpy inserted(m_plan->blocks(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(m_plan->blocks(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(m_plan->blocks(), &QAbstractItemModel::modelReset);
        m_plan->clear();
        document->undo();
        QCOMPARE(removed.size(), 1);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(m_plan->blockCount(), 5);
    }

    void roleNamesAreTheBlockFields()
    {
        const QList<QByteArray> names = m_plan->blocks()->roleNames().values();
        for (const char *field : {"blockId", "jointId", "role", "targetAngle", "commandId",
                                  "startTime", "duration", "naturalDuration", "invalid",
                                  "startAngle", "resolvedTarget", "effectiveDuration", "direction",
                                  "issues", "laneGap", "selected"})
            QVERIFY2(names.contains(field), field);
        QCOMPARE(names.size(), 16);
        QCOMPARE(m_plan->blocks()->get(0), QVariant());
    }

private:
    std::unique_ptr<QQmlEngine> m_engine;
    RobotLibrary *m_library = nullptr;
    MovementPlan *m_plan = nullptr;
};

QTEST_MAIN(TestBlockListModel)
#include "test_blocklistmodel.moc"
