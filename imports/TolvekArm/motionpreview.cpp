#include "motionpreview.h"

#include "movementplan.h"
#include "projectdocument.h"
#include "robotlibrary.h"

#include <QQmlEngine>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A frame of playback, milliseconds: the display's rate on common screens.
constexpr int FRAME_INTERVAL_MS = 16;

// The sketch never commands past the mechanical limits.
double withinLimits(double angle, double low, double high)
{
    // NaN passes through unchanged, because std::clamp is not specified for it. The limits must be
    // ordered, with low not above high.
    return std::isnan(angle) ? angle : std::clamp(angle, low, high);
}

} // namespace

MotionPreview::MotionPreview(MovementPlan *plan, RobotLibrary *library, QObject *parent)
    : QObject(parent), m_plan(plan), m_library(library)
{
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    m_frameTimer.setInterval(FRAME_INTERVAL_MS);
    connect(&m_frameTimer, &ClockTimer::timeout, this, &MotionPreview::tick);
    if (m_plan)
        connect(m_plan, &MovementPlan::planChanged, this, &MotionPreview::rebuild);
    rebuild();
}

MotionPreview *MotionPreview::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    ProjectDocument *document = ProjectDocument::of(qmlEngine);
    return new MotionPreview(document->plan(), document->library());
}

void MotionPreview::rebuild()
{
    // The cursors point into the timeline they walk: a copy of the validated one, kept here.
    m_timeline = {};
    if (m_plan && m_plan->validationResult().timeline)
        m_timeline = *m_plan->validationResult().timeline;
    m_poses.clear();
    m_angleRanges.clear();
    const RobotModels::RobotModel *model = m_library ? &m_library->model() : nullptr;
    m_homing = model && model->startupHoming;
    if (model) {
        m_poses.reserve(size_t(model->joints.size()));
        for (const RobotModels::Joint &joint : model->joints) {
            double firstStart = std::numeric_limits<double>::infinity();
            // Every movement runs monotonically from its start angle to its target, eased or
            // not, so the ends of the movements bound every angle in between.
            const bool homeKnown = std::isfinite(joint.homeAngle);
            double low = homeKnown ? joint.homeAngle : std::numeric_limits<double>::infinity();
            double high = homeKnown ? joint.homeAngle : -std::numeric_limits<double>::infinity();
            if (const QList<PlanMath::Segment> *segments = m_timeline.segmentsOf(joint.id)) {
                for (const PlanMath::Segment &segment : *segments) {
                    firstStart = std::min(firstStart, segment.start);
                    for (const double angle : {segment.from, segment.to}) {
                        if (std::isfinite(angle)) {
                            low = std::min(low, angle);
                            high = std::max(high, angle);
                        }
                    }
                }
            }
            if (low > high) { // no angle known at all: the whole mechanical range
                low = joint.mechMin;
                high = joint.mechMax;
            }
            low = withinLimits(low, joint.mechMin, joint.mechMax);
            high = withinLimits(high, joint.mechMin, joint.mechMax);
            m_angleRanges.insert(joint.id, QVariantMap{{QStringLiteral("min"), low},
                                                       {QStringLiteral("max"), high}});
            m_poses.push_back({joint.id, joint.mechMin, joint.mechMax, firstStart,
                               PlanMath::AngleCursor(m_timeline, joint.id), joint.homeAngle,
                               m_homing});
        }
    }
    m_windows.clear();
    m_ruleWindowsVariant.clear();
    if (m_plan && model) {
        for (const Validator::RuleWindow &found : m_plan->validationResult().ruleWindows) {
            for (const RobotModels::Constraint &rule : model->constraints) {
                if (rule.id != found.ruleId)
                    continue;
                m_windows.push_back(
                    {found.from, found.to, found.toEnd, rule.title, rule.jointA, rule.jointB});
                m_ruleWindowsVariant.append(QVariantMap{{QStringLiteral("from"), found.from},
                                                        {QStringLiteral("to"), found.to},
                                                        {QStringLiteral("toEnd"), found.toEnd},
                                                        {QStringLiteral("title"), rule.title},
                                                        {QStringLiteral("jointA"), rule.jointA},
                                                        {QStringLiteral("jointB"), rule.jointB}});
            }
        }
    }
    m_inWindow.assign(m_windows.size(), 0);
    m_endTime = std::isfinite(m_timeline.endTime) ? m_timeline.endTime : 0.0;
    // The windows may change while the end does not: views re-read both.
    emit planChanged();
    if (m_time > maxTime()) {
        m_time = maxTime();
        emit timeChanged();
    }
    evaluate(m_time);
}

void MotionPreview::evaluate(double seconds)
{
    for (JointPose &pose : m_poses) {
        pose.angle = withinLimits(pose.cursor.angleAt(seconds), pose.mechMin, pose.mechMax);
        // The sketch commands a servo once the first row of its movements has started.
        pose.moved = m_homing || seconds >= pose.firstStart;
    }
    for (size_t i = 0; i < m_windows.size(); ++i)
        m_inWindow[i] = seconds >= m_windows[i].from - PlanMath::EPSILON &&
                        (m_windows[i].toEnd || seconds <= m_windows[i].to + PlanMath::EPSILON);
    ++m_poseRevision;
    emit poseChanged();
}

QString MotionPreview::brokenRule() const
{
    QStringList titles;
    for (size_t i = 0; i < m_windows.size(); ++i) {
        if (m_inWindow[i] && !titles.contains(m_windows[i].title))
            titles.append(m_windows[i].title);
    }
    return titles.join(QStringLiteral(" · "));
}

bool MotionPreview::inBrokenRule(const QString &jointId) const
{
    for (size_t i = 0; i < m_windows.size(); ++i) {
        if (m_inWindow[i] && (m_windows[i].jointA == jointId || m_windows[i].jointB == jointId))
            return true;
    }
    return false;
}

void MotionPreview::setTime(double seconds)
{
    if (std::isnan(seconds))
        return;
    seconds = std::clamp(seconds, 0.0, maxTime());
    if (seconds == m_time)
        return;
    m_time = seconds;
    if (m_playing) {
        m_playStart = seconds;
        m_playStartedAt = m_frameTimer.clock().now();
    }
    emit timeChanged();
    evaluate(m_time);
}

void MotionPreview::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    if (playing) {
        m_playStart = m_time;
        m_playStartedAt = m_frameTimer.clock().now();
        m_frameTimer.start();
    } else {
        m_frameTimer.stop();
    }
    emit playingChanged();
}

void MotionPreview::setClock(Clock &clock)
{
    m_frameTimer.setClock(clock);
    m_playStart = m_time;
    m_playStartedAt = clock.now();
}

void MotionPreview::togglePlaying()
{
    // The rewind comes before setPlaying(), which takes its starting point from m_time.
    if (!m_playing && m_time >= m_endTime)
        setTime(0.0);
    setPlaying(!m_playing);
}

void MotionPreview::tick()
{
    const double now =
        m_playStart + double(m_frameTimer.clock().now() - m_playStartedAt) / 1000.0;
    m_time = std::min(now, m_endTime);
    emit timeChanged();
    evaluate(m_time);
    if (now >= m_endTime)
        setPlaying(false);
}

const MotionPreview::JointPose *MotionPreview::poseOf(const QString &jointId) const
{
    for (const JointPose &pose : m_poses) {
        if (pose.jointId == jointId)
            return &pose;
    }
    return nullptr;
}

double MotionPreview::angleOf(const QString &jointId) const
{
    const JointPose *pose = poseOf(jointId);
    return pose ? pose->angle : 0.0;
}

bool MotionPreview::hasMoved(const QString &jointId) const
{
    const JointPose *pose = poseOf(jointId);
    return pose && pose->moved;
}

double MotionPreview::angleAt(const QString &jointId, double time) const
{
    const JointPose *pose = poseOf(jointId);
    if (!pose)
        return 0.0;
    // Looks the angle up in the timeline and not through the joint's cursor, which leaves
    // playback's cursor where it is.
    return withinLimits(PlanMath::angleAt(m_timeline, jointId, time), pose->mechMin, pose->mechMax);
}
