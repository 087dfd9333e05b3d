// The motion preview's pose against the timeline's own curve, and its playback.
#include "clock.h"
#include "motionpreview.h"
#include "movementplan.h"
#include "planfixtures.h"
#include "projectdocument.h"
#include "robotlibrary.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>

class TestMotionPreview : public QObject
{
    Q_OBJECT

private slots:
    void poseFollowsTheTimeline_data()
    {
        QTest::addColumn<bool>("homing");
        QTest::addColumn<double>("time");
        QTest::addColumn<QList<double>>("angles"); // axis1, axis2, axis3, gripper
        QTest::addColumn<QList<bool>>("moved");
        // The example plan: Axis-1 to 60° in 6 s, Axis-2 to 100° and Axis-3 to 160° in 10 s,
        // Axis-1 back to 120° from 7 s, the gripper closing at 10.5 s; eased.
        QTest::newRow("start, homing off") << false << 0.0 << QList<double>{90, 60, 120, 90}
                                           << QList<bool>{true, true, true, false};
        // Smoothstep at 5/6 of Axis-1's move: 90 − 30 · 0.9259.
        QTest::newRow("half way") << false << 5.0 << QList<double>{62.2222, 80, 140, 90}
                                  << QList<bool>{true, true, true, false};
        QTest::newRow("gripper closing") << false << 11.0 << QList<double>{120, 100, 160, 45}
                                         << QList<bool>{true, true, true, true};
        QTest::newRow("past the end") << false << 12.5 << QList<double>{120, 100, 160, 0}
                                      << QList<bool>{true, true, true, true};
        QTest::newRow("start, homing on") << true << 0.0 << QList<double>{90, 60, 120, 90}
                                          << QList<bool>{true, true, true, true};
    }

    void poseFollowsTheTimeline()
    {
        QFETCH(bool, homing);
        QFETCH(double, time);
        QFETCH(QList<double>, angles);
        QFETCH(QList<bool>, moved);
        ProjectDocument document(nullptr);
        MotionPreview preview(document.plan(), document.library());
        document.library()->setModelProperty(QStringLiteral("startupHoming"), homing);
        document.plan()->loadExample();
        QCOMPARE(preview.endTime(), 11.5);
        preview.setTime(time);
        const QStringList joints = {"axis1", "axis2", "axis3", "gripper"};
        const auto &timeline = *document.plan()->validationResult().timeline;
        for (qsizetype i = 0; i < joints.size(); ++i) {
            const double expected = PlanMath::angleAt(timeline, joints[i], time);
            QVERIFY2(std::abs(preview.angleOf(joints[i]) - expected) < 0.05, qPrintable(joints[i]));
            QVERIFY2(std::abs(preview.angleOf(joints[i]) - angles[i]) < 0.05,
                     qPrintable(QStringLiteral("%1: %2").arg(joints[i]).arg(preview.angleOf(joints[i]))));
            QCOMPARE(preview.hasMoved(joints[i]), moved[i]);
        }
    }

    // Inside a rule window the preview names the rule and marks its two joints.
    void ruleWindows()
    {
        ProjectDocument document(nullptr);
        MotionPreview preview(document.plan(), document.library());
        const int id = document.plan()->addBlock(QStringLiteral("axis3"), 0);
        document.plan()->setTargetAngle(id, 20);
        document.plan()->setDuration(id, 2);
        const QVariantList windows = preview.ruleWindows();
        QCOMPARE(windows.size(), 2);
        QCOMPARE(windows.at(0).toMap().value("title").toString(), QStringLiteral("Axis-2 / Axis-3 spread"));
        preview.setTime(1.0);
        QCOMPARE(preview.brokenRule(), QStringLiteral("Axis-2 / Axis-3 spread"));
        QVERIFY(preview.inBrokenRule(QStringLiteral("axis2")) && preview.inBrokenRule(QStringLiteral("axis3")));
        QVERIFY(!preview.inBrokenRule(QStringLiteral("axis1")));
        // The angles inside the window are the curve's, as anywhere else.
        const auto &timeline = *document.plan()->validationResult().timeline;
        QVERIFY(std::abs(preview.angleOf("axis3") - PlanMath::angleAt(timeline, "axis3", 1.0)) < 0.05);
        // Where both rules are broken, both are named.
        preview.setTime(1.5);
        QCOMPARE(preview.brokenRule(), QStringLiteral("Axis-2 / Axis-3 spread · Axis-2 below Axis-3"));
        preview.setTime(0.2);
        QCOMPARE(preview.brokenRule(), QString());
        document.plan()->clear();
        QVERIFY(preview.ruleWindows().isEmpty());
    }

    // A break the final pose holds: its window runs to the plan's end line, and the rule stays
    // broken at the playhead after it, where the sketch holds that pose.
    void aBreakThatLastsToTheEnd()
    {
        ProjectDocument document(nullptr);
        MotionPreview preview(document.plan(), document.library());
        const int id = document.plan()->addBlock(QStringLiteral("axis3"), 0);
        document.plan()->setTargetAngle(id, 20);
        document.plan()->setDuration(id, 2);
        const QVariantList windows = preview.ruleWindows();
        QCOMPARE(windows.size(), 2);
        const QVariantMap order = windows.at(1).toMap();
        QCOMPARE(order.value("title").toString(), QStringLiteral("Axis-2 below Axis-3"));
        QCOMPARE(order.value("to").toDouble(), preview.endTime());
        QCOMPARE(order.value("toEnd").toBool(), true);
        QCOMPARE(windows.at(0).toMap().value("toEnd").toBool(), false);
        preview.setTime(preview.maxTime());
        QCOMPARE(preview.brokenRule(), QStringLiteral("Axis-2 below Axis-3"));
        QVERIFY(preview.inBrokenRule(QStringLiteral("axis3")));
    }

    // A plan that asks for more than the limits: the preview shows what the sketch commands.
    void clampsToTheLimitsAsTheSketchDoes()
    {
        ProjectDocument document(nullptr);
        MotionPreview preview(document.plan(), document.library());
        const int id = document.plan()->addBlock(QStringLiteral("axis3"), 0);
        document.plan()->setTargetAngle(id, 170);
        document.plan()->setDuration(id, 1);
        document.library()->setJointProperty(QStringLiteral("axis3"), QStringLiteral("mechMax"), 150);
        preview.setTime(2);
        QCOMPARE(preview.angleOf(QStringLiteral("axis3")), 150.0);
    }

    // The playhead stays in 0 … end + 1 s; playback runs to the end and stops; scrubbing
    // backwards gives the same pose as a fresh evaluation.
    void playheadAndPlayback()
    {
        ProjectDocument document(nullptr);
        MotionPreview preview(document.plan(), document.library());
        document.plan()->loadExample();
        preview.setTime(-3);
        QCOMPARE(preview.time(), 0.0);
        preview.setTime(99);
        QCOMPARE(preview.time(), 12.5);
        ManualClock clock;
        preview.setClock(clock);
        preview.setTime(11.2);
        QSignalSpy playing(&preview, &MotionPreview::playingChanged);
        preview.togglePlaying();
        QVERIFY(preview.playing());
        clock.advance(150);
        QVERIFY(preview.playing());
        QCOMPARE(preview.time(), 11.35);
        clock.advance(1000);
        QVERIFY(!preview.playing());
        QCOMPARE(preview.time(), 11.5);
        QCOMPARE(playing.size(), 2);
        // At the end, play starts again from 0.
        preview.togglePlaying();
        QVERIFY(preview.time() < 1.0);
        preview.setPlaying(false);

        for (double t : {9.0, 3.0, 7.5, 0.5, 10.9}) {
            preview.setTime(t);
            for (const char *joint : {"axis1", "axis2", "axis3", "gripper"})
                QCOMPARE(preview.angleOf(QString::fromLatin1(joint)), preview.angleAt(QString::fromLatin1(joint), t));
        }
        // An edit shortens the plan: the playhead follows into the new range.
        preview.setTime(12.5);
        document.plan()->removeBlock(5);
        QCOMPARE(preview.maxTime(), 11.0);
        QCOMPARE(preview.time(), 11.0);
    }

    // Playback advances the playhead by as much as its clock moved since it started or the
    // playhead was set, and stopped, nothing moves it.
    void playbackRunsOnItsClock()
    {
        ProjectDocument document(nullptr);
        MotionPreview preview(document.plan(), document.library());
        document.plan()->loadExample();
        ManualClock clock;
        preview.setClock(clock);
        preview.setTime(2);
        clock.advance(5000);
        QCOMPARE(preview.time(), 2.0);
        preview.setPlaying(true);
        clock.advance(500);
        QCOMPARE(preview.time(), 2.5);
        clock.advance(16);
        QCOMPARE(preview.time(), 2.516);
        preview.setTime(1);
        clock.advance(250);
        QCOMPARE(preview.time(), 1.25);
        preview.setPlaying(false);
        clock.advance(1000);
        QCOMPARE(preview.time(), 1.25);
        // A clock set while playing takes over from the playhead.
        preview.setPlaying(true);
        ManualClock other(123456);
        preview.setClock(other);
        clock.advance(1000);
        QCOMPARE(preview.time(), 1.25);
        other.advance(750);
        QCOMPARE(preview.time(), 2.0);
        QVERIFY(preview.playing());
    }
};

QTEST_GUILESS_MAIN(TestMotionPreview)
#include "test_motionpreview.moc"
