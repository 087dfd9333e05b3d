#include "livemotion.h"

#include "liveprotocol.h"
#include "planmath.h"
#include "validator.h"

#include <algorithm>
#include <cmath>

using RobotModels::Constraint;
using RobotModels::Joint;
using RobotModels::RobotModel;

namespace LiveMotion {

namespace {

// The sketch holds each limit with one decimal, as a float literal.
float sketchLimit(double angle)
{
    return float(PlanMath::roundTo(angle, 1));
}

// The joint's ticks per degree of travel at the chip's real tick (its magnitude).
double ticksPerDegree(const RobotModel &model, const Joint &joint)
{
    const double span = RobotModels::NOMINAL_MAX - RobotModels::NOMINAL_MIN;
    return std::abs(double(joint.maxPulseUs) - double(joint.minPulseUs)) / span
           / RobotModels::microsecondsPerTick(model);
}

double toward(double from, double to, double most)
{
    if (std::abs(to - from) <= most)
        return to;
    return to > from ? from + most : from - most;
}

} // namespace

quint16 ticksFor(const RobotModel &model, const Joint &joint, double angle)
{
    // The sketch's angleToTicks(), operation by operation.
    float angleDeg = float(angle);
    const float minAngle = sketchLimit(joint.mechMin);
    const float maxAngle = sketchLimit(joint.mechMax);
    if (angleDeg < minAngle)
        angleDeg = minAngle;
    if (angleDeg > maxAngle)
        angleDeg = maxAngle;
    const float nominalMin = float(RobotModels::NOMINAL_MIN);
    const float nominalMax = float(RobotModels::NOMINAL_MAX);
    const float shaftAngle = joint.inverted ? (nominalMax - (angleDeg - nominalMin)) : angleDeg;
    const float span = nominalMax - nominalMin;
    const float ratio = (shaftAngle - nominalMin) / span;
    const float minPulse = float(quint16(joint.minPulseUs));
    const float maxPulse = float(quint16(joint.maxPulseUs));
    const float pulseUs = minPulse + (maxPulse - minPulse) * ratio;
    const float usPerTick = (float(quint8(RobotModels::loadedPrescale(model))) + 1.0f) * 1000000.0f
                            / float(quint32(model.oscillatorHz));
    const float ticks = (pulseUs / usPerTick) + 0.5f;
    if (!(ticks >= 0.0f))
        return 0; // a number the board's conversion would not make; never above the period
    return ticks < 4095.0f ? quint16(ticks) : quint16(4095);
}

double ratedSpeed(const RobotModel &model)
{
    return model.naturalSecondsPer60Deg > 0 ? 60.0 / model.naturalSecondsPer60Deg : 0.0;
}

double pulseAngle(const Joint &joint, bool maximum)
{
    const bool top = maximum != joint.inverted;
    const double angle = top ? RobotModels::NOMINAL_MAX : RobotModels::NOMINAL_MIN;
    return std::clamp(angle, std::min(joint.mechMin, joint.mechMax),
                      std::max(joint.mechMin, joint.mechMax));
}

std::optional<Constraint> brokenRule(const RobotModel &model, const QHash<QString, double> &pose)
{
    // The pose as a plan that holds it: every joint at its angle, no movement, judged at one
    // sample time by the validator's own scan.
    PlanMath::Timeline timeline;
    for (auto it = pose.cbegin(); it != pose.cend(); ++it)
        timeline.homeAngles.insert(it.key(), it.value());
    for (const Constraint &rule : model.constraints) {
        if (!rule.enabled || !pose.contains(rule.jointA) || !pose.contains(rule.jointB))
            continue;
        if (!Validator::scanViolationWindows(timeline, rule, {0.0}).isEmpty())
            return rule;
    }
    return std::nullopt;
}

QString heldBackText(const Constraint &rule, const RobotModel &model)
{
    return QStringLiteral("Not sent to the arm: the pose breaks “%1” (%2).")
        .arg(rule.title, RobotModels::ruleDescription(rule, model));
}

void Motion::setModel(const RobotModel &model)
{
    m_previous = m_model;
    m_model = model;
    QList<Servo> servos;
    for (const Joint &joint : model.joints) {
        Servo servo;
        servo.jointId = joint.id;
        bool recalibrated = false;
        for (const Servo &old : std::as_const(m_servos)) {
            if (old.jointId != joint.id)
                continue;
            servo = old;
            const Joint *before = RobotModels::findJoint(&m_previous, joint.id);
            recalibrated = before && (before->minPulseUs != joint.minPulseUs
                                      || before->maxPulseUs != joint.maxPulseUs
                                      || before->inverted != joint.inverted);
        }
        // A new calibration moves the output from the old pulse to the new one slowly (the
        // next steps); new limits bring it inside them at once.
        limit(servo, !recalibrated);
        servos.append(servo);
    }
    m_servos = servos;
}

void Motion::setTarget(const QString &jointId, double angle, Speed speed)
{
    Servo *servo = servoOf(jointId);
    if (!servo || !std::isfinite(angle))
        return;
    servo->target = angle;
    servo->speed = speed;
    limit(*servo, false);
}

void Motion::releaseAll()
{
    for (Servo &servo : m_servos) {
        servo.angle.reset();
        servo.target.reset();
        servo.ticks.reset();
    }
    m_heldBack.reset();
}

void Motion::step(double seconds)
{
    seconds = std::max(0.0, seconds);
    QList<Servo> next = m_servos;
    QHash<QString, double> pose;
    for (Servo &servo : next) {
        const Joint *joint = jointOf(servo);
        if (!joint || !servo.target)
            continue;
        const double speed = servo.speed == Speed::Rated ? ratedSpeed(m_model) : APPROACH_DEG_PER_S;
        servo.angle = servo.angle ? toward(*servo.angle, *servo.target, speed * seconds)
                                  : *servo.target;
        const double wanted = ticksFor(m_model, *joint, *servo.angle);
        // While calibrating, the output itself moves slowly too: a new pulse width changes the
        // ticks of an unchanged angle.
        if (servo.speed == Speed::Approach && servo.ticks)
            servo.ticks = toward(*servo.ticks, wanted,
                                 std::max(1.0, APPROACH_DEG_PER_S * ticksPerDegree(m_model, *joint)
                                                   * seconds));
        else
            servo.ticks = wanted;
        limit(servo, servo.speed == Speed::Rated);
    }
    for (const Servo &servo : std::as_const(next)) {
        if (servo.angle)
            pose.insert(servo.jointId, *servo.angle);
    }
    m_heldBack = brokenRule(m_model, pose);
    if (!m_heldBack)
        m_servos = next;
}

std::optional<double> Motion::angleOf(const QString &jointId) const
{
    for (const Servo &servo : m_servos) {
        if (servo.jointId == jointId)
            return servo.angle;
    }
    return std::nullopt;
}

bool Motion::settled() const
{
    for (const Servo &servo : m_servos) {
        const Joint *joint = jointOf(servo);
        if (!joint || !servo.target)
            continue;
        if (!servo.angle || *servo.angle != *servo.target || !servo.ticks
            || *servo.ticks != ticksFor(m_model, *joint, *servo.angle))
            return false;
    }
    return true;
}

QList<std::pair<int, quint16>> Motion::frame() const
{
    QList<std::pair<int, quint16>> pairs;
    for (const Servo &servo : m_servos) {
        const Joint *joint = jointOf(servo);
        if (!joint)
            continue;
        const quint16 ticks = servo.ticks ? quint16(std::lround(*servo.ticks)) : LiveProtocol::FULL_OFF;
        pairs.append({joint->channel, ticks});
    }
    return pairs;
}

Motion::Servo *Motion::servoOf(const QString &jointId)
{
    for (Servo &servo : m_servos) {
        if (servo.jointId == jointId)
            return &servo;
    }
    return nullptr;
}

const Joint *Motion::jointOf(const Servo &servo) const
{
    return RobotModels::findJoint(&m_model, servo.jointId);
}

void Motion::limit(Servo &servo, bool ticksToo) const
{
    // Nothing outside the mechanical limits: not the target, not the angle, not the ticks (but
    // while they move from an old pulse width to a new one).
    const Joint *joint = jointOf(servo);
    if (!joint)
        return;
    const double low = std::min(joint->mechMin, joint->mechMax);
    const double high = std::max(joint->mechMin, joint->mechMax);
    if (servo.target)
        servo.target = std::clamp(*servo.target, low, high);
    if (servo.angle)
        servo.angle = std::clamp(*servo.angle, low, high);
    if (servo.ticks && ticksToo) {
        const double a = ticksFor(m_model, *joint, low);
        const double b = ticksFor(m_model, *joint, high);
        servo.ticks = std::clamp(*servo.ticks, std::min(a, b), std::max(a, b));
    }
}

} // namespace LiveMotion
