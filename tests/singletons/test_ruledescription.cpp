// A rule's stored description follows the rule at once: the edit of a rule (or of a joint's name)
// rewrites it in the same step, so that a later, unrelated edit carries no rule change with it,
// and an edit that changes nothing records no step.

#include "movementplan.h"
#include "projectdocument.h"
#include "robotlibrary.h"

#include <QtTest>

namespace {

const QString SPREAD = QStringLiteral("axis2-axis3-difference");
const QString ORDER = QStringLiteral("axis2-not-above-axis3");

const RobotModels::Constraint &rule(const RobotLibrary &library, const QString &id)
{
    for (const RobotModels::Constraint &candidate : library.model().constraints) {
        if (candidate.id == id)
            return candidate;
    }
    qFatal("no rule %s", qPrintable(id));
}

} // namespace

class TestRuleDescription : public QObject
{
    Q_OBJECT

private slots:
    void followsEachEditAtOnce_data()
    {
        QTest::addColumn<QString>("owner"); // a rule id, or a joint id for a joint field
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("ruleId");
        QTest::addColumn<QString>("description");
        QTest::newRow("minimum") << SPREAD << "minDifference" << QVariant(50.0) << SPREAD
                                 << QStringLiteral("50° ≤ |Axis-2 − Axis-3| ≤ 140°");
        QTest::newRow("maximum") << SPREAD << "maxDifference" << QVariant(120.5) << SPREAD
                                 << QStringLiteral("40° ≤ |Axis-2 − Axis-3| ≤ 120.5°");
        QTest::newRow("joint name in a spread") << "axis3" << "name" << QVariant(QStringLiteral("Elbow"))
                                                << SPREAD
                                                << QStringLiteral("40° ≤ |Axis-2 − Elbow| ≤ 140°");
        QTest::newRow("joint name in an order") << "axis2" << "name" << QVariant(QStringLiteral("Shoulder"))
                                                << ORDER << QStringLiteral("Shoulder ≤ Axis-3");
    }

    void followsEachEditAtOnce()
    {
        QFETCH(QString, owner);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, ruleId);
        QFETCH(QString, description);
        ProjectDocument document(nullptr);
        RobotLibrary &library = *document.library();
        const auto edit = [&] {
            if (library.jointIndex(owner) >= 0)
                library.setJointProperty(owner, key, value);
            else
                library.setConstraintProperty(owner, key, value);
        };
        edit();
        QCOMPARE(rule(library, ruleId).description, description);
        QCOMPARE(document.history().count(), 1);
        // The step of the edit holds the new description, so undo and redo carry it.
        const ProjectHistory::Step *step = document.history().undoStep();
        QVERIFY(step && step->modelAfter);
        for (const RobotModels::Constraint &after : step->modelAfter->constraints) {
            if (after.id == ruleId)
                QCOMPARE(after.description, description);
        }

        // A later, unrelated edit changes no rule.
        library.setModelProperty(QStringLiteral("pwmFrequencyHz"), 60);
        QCOMPARE(document.history().count(), 2);
        const ProjectHistory::Step *later = document.history().undoStep();
        QVERIFY(later && later->modelBefore && later->modelAfter);
        QCOMPARE(later->modelAfter->constraints, later->modelBefore->constraints);
        QCOMPARE(document.undoText(), QStringLiteral("Undo: change PWM frequency"));

        // The same value again records nothing and leaves the project as saved.
        document.markClean();
        library.setModelProperty(QStringLiteral("pwmFrequencyHz"), 60);
        edit();
        QCOMPARE(document.history().count(), 2);
        QVERIFY(!document.modified());
    }

    void typedDescriptionGivesWayToTheValues()
    {
        // A rule that the program describes keeps no text of its own: the description a caller
        // writes is replaced by the rule's values in the same edit.
        ProjectDocument document(nullptr);
        RobotLibrary &library = *document.library();
        library.setConstraintProperty(SPREAD, QStringLiteral("description"), QStringLiteral("mine"));
        QCOMPARE(rule(library, SPREAD).description, QStringLiteral("40° ≤ |Axis-2 − Axis-3| ≤ 140°"));
        QCOMPARE(document.history().count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRuleDescription)
#include "test_ruledescription.moc"
