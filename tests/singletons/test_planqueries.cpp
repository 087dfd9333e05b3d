// The plan's block queries and block order against the validated timeline: what the inspector,
// the cards and the block list show must be what the timeline (and so the sketch) runs.
#include "movementplan.h"
#include "planmath.h"
#include "projectdocument.h"
#include "robotlibrary.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>

// Builds movement plans through the plan's own editing calls and checks that each per-block query
// returns what the validated timeline holds for that block. One test uses two hand-made plans, the
// other 300 random ones, and both hand the finished plan to one comparison helper that walks the
// timeline's segments. Every test gets a new document, and the helper reads the plan that the test
// left in the shared member.
class TestPlanQueries : public QObject
{
    Q_OBJECT

private slots:
    // A fresh document for every test: its parts are the library and the plan the views use.
    void init()
    {
        // Qt Test calls this before each test function. The library and plan pointers must be
        // fetched again each time, because they point into the document just replaced.
        m_document = std::make_unique<ProjectDocument>(nullptr);
        m_library = m_document->library();
        m_plan = m_document->plan();
    }

    void cleanup() { m_document.reset(); }

    // Two faults the queries once had: three blocks of one joint whose starts lie within a
    // microsecond, and a minimum duration longer than a natural move.
    void knownDisagreements()
    {
        // The starts run against the order of creation: c at 1.0, b 0.6 µs later, a 1.2 µs later.
        // A comparison with a 1 µs tolerance would call c equal to b and b equal to a, yet put c
        // before a, so the order could depend on how the blocks are sorted.
        const QString joint = QStringLiteral("axis1");
        const int a = m_plan->addBlock(joint, 1);
        const int b = m_plan->addBlock(joint, 1);
        const int c = m_plan->addBlock(joint, 1);
        m_plan->setProperty(c, QStringLiteral("startTime"), 1.0);
        m_plan->setProperty(b, QStringLiteral("startTime"), 1.0 + 0.6e-6);
        m_plan->setProperty(a, QStringLiteral("startTime"), 1.0 + 1.2e-6);
        m_plan->setTargetAngle(a, 30);
        m_plan->setTargetAngle(b, 60);
        m_plan->setTargetAngle(c, 150);
        compareWithTimeline(QStringLiteral("near-equal chain"));

        m_plan->clear();
        // The minimum applies to both kinds of block: one asks for 0.5 s and the other takes its
        // natural time, and each must come out at 2.0 s.
        m_library->setModelProperty(QStringLiteral("minDuration"), 2.0);
        const int slow = m_plan->addBlock(joint, 0);
        m_plan->setNaturalDuration(slow, false);
        m_plan->setProperty(slow, QStringLiteral("duration"), 0.5);
        const int natural = m_plan->addBlock(joint, 5);
        QCOMPARE(m_plan->effectiveDuration(slow), 2.0);
        QCOMPARE(m_plan->effectiveDuration(natural), 2.0);
        compareWithTimeline(QStringLiteral("minimum duration"));
    }

    // Random plans on odd models: every query of every block equals its timeline segment, and the
    // block list's order keeps each joint's blocks in the timeline's order.
    void randomPlansAgreeWithTheTimeline()
    {
        // The fixed seed makes every run build the same plans, so a failing round number can be
        // reproduced.
        QRandomGenerator random(20261215);
        const QStringList joints = {QStringLiteral("axis1"), QStringLiteral("axis2"),
                                    QStringLiteral("axis3"), QStringLiteral("gripper")};
        // Several starts differ by less than a microsecond. The two around 2 lie 0.99 µs on either
        // side of it, so each is within 1 µs of 2 but they are 1.98 µs apart.
        const double starts[] = {0, 0.5, 1, 1 + 0.3e-6, 1 + 0.6e-6, 1 + 0.9e-6, 1 + 1.2e-6,
                                 1.5,  2,  2 + 0.99e-6, 2 - 0.99e-6, 3.25, 7};
        const double minDurations[] = {0.05, 0.05, 0.3, 1.0, 2.5};
        const double speeds[] = {0.17, 0.01, 1.0, 5.0};
        // 0.01 lies below every minimum in the table above and 2.75 above them all, so requested
        // durations fall on both sides of the limit.
        const double durations[] = {0.01, 0.2, 0.35, 1.0, 2.75};
        for (int round = 0; round < 300; ++round) {
            // The document lives for all 300 rounds, so blocks and model settings from the
            // previous round have to be cleared here.
            m_plan->clear();
            m_library->resetHardwareToDefaults();
            m_library->setModelProperty(QStringLiteral("minDuration"),
                                        minDurations[random.bounded(5)]);
            m_library->setModelProperty(QStringLiteral("naturalSecondsPer60Deg"),
                                        speeds[random.bounded(4)]);
            m_library->setModelProperty(QStringLiteral("motionProfile"),
                                        random.bounded(2) ? QStringLiteral("linear")
                                                          : QStringLiteral("easeInOut"));
            const int count = 1 + int(random.bounded(12));
            for (int i = 0; i < count; ++i) {
                const QString joint = joints.at(random.bounded(4));
                const int id = m_plan->addBlock(joint, 0);
                m_plan->setProperty(id, QStringLiteral("startTime"), starts[random.bounded(13)]);
                if (joint == QLatin1String("gripper")) {
                    m_plan->setGripperCommand(id, random.bounded(2) ? QStringLiteral("grip")
                                                                    : QStringLiteral("release"));
                } else {
                    // The upper bound is exclusive, which gives whole degrees from 0 to 180.
                    m_plan->setTargetAngle(id, random.bounded(181));
                }
                if (random.bounded(2)) {
                    m_plan->setNaturalDuration(id, false);
                    m_plan->setProperty(id, QStringLiteral("duration"),
                                        durations[random.bounded(5)]);
                }
            }
            compareWithTimeline(QStringLiteral("round %1").arg(round));
            // A failed QVERIFY returns only from the helper, so without this check the loop would
            // carry on with further rounds.
            if (QTest::currentTestFailed())
                return;
        }
    }

private:
    // Walks the timeline joint by joint, checking each segment against the queries for its block
    // id, then the joint's order. The label names the plan in failure messages.
    void compareWithTimeline(const QString &label)
    {
        const auto &timeline = m_plan->validationResult().timeline;
        QVERIFY(timeline.has_value());
        for (const PlanMath::JointSegments &entry : timeline->segments) {
            for (const PlanMath::Segment &segment : entry.segments) {
                const int id = segment.blockId;
                const QString where = label + QStringLiteral(", block %1").arg(id);
                // These comparisons are exact on purpose: a query has to give the identical
                // double, not a close one.
                QVERIFY2(m_plan->startAngleOf(id) == segment.from, qPrintable(where));
                QVERIFY2(m_plan->resolvedTarget(id) == segment.to, qPrintable(where));
                QVERIFY2(m_plan->effectiveDuration(id) == segment.duration,
                         qPrintable(where + QStringLiteral(": %1 against %2")
                                                .arg(m_plan->effectiveDuration(id))
                                                .arg(segment.duration)));
                // A change under 0.05° counts as holding: 90 to 90.04 is "hold", 90 to 60 is
                // "down".
                const double delta = segment.to - segment.from;
                const QString direction = std::abs(delta) < 0.05 ? QStringLiteral("hold")
                                          : delta > 0            ? QStringLiteral("up")
                                                                 : QStringLiteral("down");
                QVERIFY2(m_plan->directionOf(id) == direction, qPrintable(where));
            }
            // The block list shows each joint's blocks in the order the joint runs them.
            QList<int> listed;
            // The execution order mixes all joints, so it is filtered to this one before
            // comparing.
            for (const QVariant &id : m_plan->executionOrder()) {
                const QVariant block = m_plan->block(id.toInt());
                if (block.toMap().value(QStringLiteral("jointId")).toString() == entry.jointId)
                    listed.append(id.toInt());
            }
            QList<int> run;
            for (const PlanMath::Segment &segment : entry.segments)
                run.append(segment.blockId);
            // List equality also catches a block that is missing or listed twice.
            QVERIFY2(listed == run, qPrintable(label + QStringLiteral(", order of ") + entry.jointId));
        }
    }

    // Owns the library and plan; the two raw pointers below are valid only while it lives.
    std::unique_ptr<ProjectDocument> m_document;
    RobotLibrary *m_library = nullptr;
    MovementPlan *m_plan = nullptr;
};

QTEST_GUILESS_MAIN(TestPlanQueries)
#include "test_planqueries.moc"
