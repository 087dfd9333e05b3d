#pragma once

#include "clocktimer.h"
#include "planmath.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <vector>

class QQmlEngine;
class QJSEngine;
class MovementPlan;
class RobotLibrary;

// The motion preview: the arm's pose at the playhead's time, from the very curve the validator
// checks and the sketch runs (PlanMath's angle on the validated timeline, clamped to the
// mechanical limits as the sketch clamps it). Playback advances the time as its clock does (the
// system clock; tests set a manual one); with playback stopped nothing runs. Each joint keeps an angle cursor, so a frame of playback costs
// a constant time per joint and allocates nothing.
class MotionPreview : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // The playhead, seconds: from 0 to `maxTime`.
    Q_PROPERTY(double time READ time WRITE setTime NOTIFY timeChanged)
    // The plan's end; playback stops there.
    Q_PROPERTY(double endTime READ endTime NOTIFY planChanged)
    // How far the playhead may go: the plan's end + 1 s.
    Q_PROPERTY(double maxTime READ maxTime NOTIFY planChanged)
    Q_PROPERTY(bool playing READ playing WRITE setPlaying NOTIFY playingChanged)
    // Changes whenever the pose does; views read the angles through angleOf()/hasMoved().
    Q_PROPERTY(int poseRevision READ poseRevision NOTIFY poseChanged)
    // Every window in which the current validation finds a rule broken, for the ruler:
    // [{from, to, toEnd, title, jointA, jointB}], in the order of the rules' issues; a window
    // that lasts to the end (toEnd) runs up to the plan's end.
    Q_PROPERTY(QVariantList ruleWindows READ ruleWindows NOTIFY planChanged)
    // The titles of the rules broken at the playhead, joined by " · "; "" when none is.
    Q_PROPERTY(QString brokenRule READ brokenRule NOTIFY poseChanged)
    // How far each joint turns over the whole plan, its start angle included, within its
    // mechanical limits: { jointId: { min, max } } in degrees. The drawing of the arm is scaled
    // to hold every pose in it, so it fills its view and never rescales during playback.
    Q_PROPERTY(QVariantMap angleRanges READ angleRanges NOTIFY planChanged)

public:
    static MotionPreview *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    MotionPreview(MovementPlan *plan, RobotLibrary *library, QObject *parent = nullptr);

    [[nodiscard]] double time() const { return m_time; }
    void setTime(double seconds);
    [[nodiscard]] double endTime() const { return m_endTime; }
    [[nodiscard]] double maxTime() const { return m_endTime + 1.0; }
    [[nodiscard]] bool playing() const { return m_playing; }
    void setPlaying(bool playing);
    [[nodiscard]] int poseRevision() const { return m_poseRevision; }
    [[nodiscard]] QVariantList ruleWindows() const { return m_ruleWindowsVariant; }
    [[nodiscard]] QString brokenRule() const;
    [[nodiscard]] QVariantMap angleRanges() const { return m_angleRanges; }

    // The joint's angle at the playhead, degrees, as the sketch commands it; 0 for an unknown
    // joint.
    Q_INVOKABLE [[nodiscard]] double angleOf(const QString &jointId) const;
    // Whether the sketch has commanded the joint by now: always with start-up homing, otherwise
    // once its first movement has begun (before that the real servo is wherever it powered up).
    Q_INVOKABLE [[nodiscard]] bool hasMoved(const QString &jointId) const;
    // Whether the joint belongs to the rule broken at the playhead.
    Q_INVOKABLE [[nodiscard]] bool inBrokenRule(const QString &jointId) const;
    // Plays from the playhead; from the start when the playhead is at the end.
    Q_INVOKABLE void togglePlaying();

    // The angle at `time` without moving the playhead (tests, benchmarks).
    [[nodiscard]] double angleAt(const QString &jointId, double time) const;
    // One frame of playback: the pose at `seconds` through the cursors.
    void evaluate(double seconds);
    // The clock playback runs on, and its frames; playing goes on from the playhead.
    void setClock(Clock &clock);

signals:
    void timeChanged();
    void planChanged();
    void playingChanged();
    void poseChanged();

private:
    struct JointPose
    {
        QString jointId;
        double mechMin = 0.0;
        double mechMax = 0.0;
        double firstStart = 0.0; // the first movement's start; infinity for none
        PlanMath::AngleCursor cursor;
        double angle = 0.0;
        bool moved = false;
    };

    struct Window
    {
        double from = 0.0;
        double to = 0.0;
        bool toEnd = false; // the final pose breaks the rule: it stays broken after the end
        QString title;
        QString jointA;
        QString jointB;
    };

    void rebuild();
    void tick();
    [[nodiscard]] const JointPose *poseOf(const QString &jointId) const;

    QPointer<MovementPlan> m_plan;
    QPointer<RobotLibrary> m_library;
    std::vector<JointPose> m_poses;
    PlanMath::Timeline m_timeline; // the cursors point into it
    std::vector<Window> m_windows;
    QVariantList m_ruleWindowsVariant;
    QVariantMap m_angleRanges;
    std::vector<char> m_inWindow; // per window: the playhead is inside it
    bool m_homing = false;
    double m_time = 0.0;
    double m_endTime = 0.0;
    bool m_playing = false;
    int m_poseRevision = 0;
    ClockTimer m_frameTimer;
    double m_playStart = 0.0;          // the playhead when playback (re)started
    std::int64_t m_playStartedAt = 0;  // and the clock's time then, ms
};
