// The plan's block list under QAbstractItemModelTester, with the exact row and role reports
// that keep a view's delegates alive across edits of their own block.
#include "blocklistmodel.h"
#include "movementplan.h"
#include "robotlibrary.h"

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
        // Created after loadExample(), so the signals of loading are not counted.
        QSignalSpy changed(m_plan->blocks(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(m_plan->blocks(), &QAbstractItemModel::modelReset);

        m_plan->setStartTime(4, 7.5); // a move on the timeline
        QCOMPARE(changed.size(), 1);
        // Rows count from 0 and the example's ids from 1, so block 4 is at row 3.
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 3);
        // Argument 2 is the role list; comparing it whole also fails on a surplus role.
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int>{BlockListModel::StartTimeRole});

        changed.clear();
        m_plan->setDuration(1, 5); // explicit already: only the duration changes
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int>{BlockListModel::DurationRole});

        changed.clear();
        m_plan->setStartTime(4, 7.5); // same value: nothing to report
        QCOMPARE(changed.size(), 0);

        // A block that becomes invalid is reported through its flag alone.
        m_library->setJointProperty(QStringLiteral("axis3"), QStringLiteral("mechMax"), 150);
        // No plan edit happens here: the new limit in the library alone must reach block 3, the
        // axis3 block at row 2.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 2);
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int>{BlockListModel::InvalidRole});
        // Covers all edits above, since a reset would make a view rebuild its delegates.
        QCOMPARE(reset.size(), 0);
    }

    void roleNamesAreTheBlockFields()
    {
        const QList<QByteArray> names = m_plan->blocks()->roleNames().values();
        for (const char *field : {"blockId", "jointId", "role", "targetAngle", "commandId",
                                  "startTime", "duration", "naturalDuration", "invalid"})
            QVERIFY2(names.contains(field), field);
        // With the nine distinct names found above, this count rules out any further role.
        QCOMPARE(names.size(), 9);
        // Nothing was loaded in this test, so row 0 does not exist and gives an invalid QVariant.
        QCOMPARE(m_plan->blocks()->get(0), QVariant());
    }

private:
    std::unique_ptr<QQmlEngine> m_engine;
    RobotLibrary *m_library = nullptr;
    MovementPlan *m_plan = nullptr;
};

QTEST_MAIN(TestBlockListModel)
#include "test_blocklistmodel.moc"
