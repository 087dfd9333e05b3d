#pragma once

#include "robotmodels.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// How the real servos follow the app while it is live: the sketch's angle → ticks, each servo
// stepping toward its target at the robot's rated speed (or slowly while a limit or a pulse
// width is being calibrated), never past its mechanical limits, and no pose that breaks one of
// the robot's rules. Plain values: the live link sends what `frame()` gives every STEP_MS.
namespace LiveMotion {

// The live link's frame period, milliseconds: the sketch's servo update interval.
inline constexpr int STEP_MS = 20;
// The fixed, slow speed at which a servo approaches a limit or a pulse width being calibrated,
// degrees per second (and its equivalent in ticks for a pulse width), so that the user finds
// the real end stops without slamming into them.
inline constexpr double APPROACH_DEG_PER_S = 15.0;

// The tick count the sketch's angleToTicks() writes for `angle` on this joint, computed as the
// board computes it: clamped into the mechanical limits, mirrored when the joint is reversed,
// mapped onto the joint's pulse widths and timed by the tick of the prescale the chip loads, in
// single precision, 4095 at most.
[[nodiscard]] quint16 ticksFor(const RobotModels::RobotModel &model,
                               const RobotModels::Joint &joint, double angle);

// The robot's rated speed, degrees per second: 60° in naturalSecondsPer60Deg.
[[nodiscard]] double ratedSpeed(const RobotModels::RobotModel &model);

// The angle that puts the joint's minimum (`maximum` false) or maximum pulse width on its
// output, within its mechanical limits: a reversed joint takes its minimum pulse at the top of
// its command range.
[[nodiscard]] double pulseAngle(const RobotModels::Joint &joint, bool maximum);

// The first enabled rule of the model that `pose` (angles by joint id) breaks, judged as the
// validator judges a moment of the plan; nullopt when the pose keeps them all. Rules about a
// joint the pose lacks are not judged.
[[nodiscard]] std::optional<RobotModels::Constraint>
brokenRule(const RobotModels::RobotModel &model, const QHash<QString, double> &pose);

// The banner's text for a pose held back because it breaks `rule`:
// "Not sent to the arm: the pose breaks “Elbow spread” (40° ≤ |Axis-2 − Axis-3| ≤ 140°)."
[[nodiscard]] QString heldBackText(const RobotModels::Constraint &rule,
                                   const RobotModels::RobotModel &model);

enum class Speed { Rated, Approach };

// The servos' commanded positions while live. A servo has no position until it is first given
// a target (it is wherever it powered up) and after a release; its first target is sent as it
// is, and every later one is reached step by step.
class Motion
{
public:
    // The model the angles are mapped and limited with; positions are kept, brought into the
    // new limits at once.
    void setModel(const RobotModels::RobotModel &model);
    [[nodiscard]] const RobotModels::RobotModel &model() const { return m_model; }

    // Where the joint goes next, and how fast; an unknown joint or an angle that is not a
    // number changes nothing. The angle is limited to the joint's mechanical limits.
    void setTarget(const QString &jointId, double angle, Speed speed);
    // Every servo without a pulse: no position, no target.
    void releaseAll();

    // Advances every servo toward its target by `seconds` of its speed. When the pose this
    // would give breaks a rule, nothing moves and the rule is kept (`heldBack`) until a step
    // succeeds.
    void step(double seconds);

    // The commanded angle of the joint; nullopt without a position.
    [[nodiscard]] std::optional<double> angleOf(const QString &jointId) const;
    // Whether every servo with a target has reached it (on angle and on ticks).
    [[nodiscard]] bool settled() const;
    // The rule that held the last step back; nullopt when it moved.
    [[nodiscard]] const std::optional<RobotModels::Constraint> &heldBack() const { return m_heldBack; }
    // One (channel, ticks) per joint, in the model's order; LiveProtocol's FULL_OFF for a servo
    // without a position.
    [[nodiscard]] QList<std::pair<int, quint16>> frame() const;

private:
    struct Servo
    {
        QString jointId;
        std::optional<double> angle;
        std::optional<double> target;
        std::optional<double> ticks; // what goes out, slewed while approaching
        Speed speed = Speed::Rated;
    };

    [[nodiscard]] Servo *servoOf(const QString &jointId);
    [[nodiscard]] const RobotModels::Joint *jointOf(const Servo &servo) const;
    void limit(Servo &servo, bool ticksToo = true) const;

    RobotModels::RobotModel m_model;
    RobotModels::RobotModel m_previous;
    QList<Servo> m_servos;
    std::optional<RobotModels::Constraint> m_heldBack;
};

} // namespace LiveMotion
