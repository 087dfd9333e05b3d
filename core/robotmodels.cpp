#include "robotmodels.h"

#include "fieldtable.h"
#include "planmath.h"

#include <algorithm>
#include <cmath>

namespace RobotModels {

namespace {

Joint makeJoint(const QString &id, const QString &name, JointRole role, const QString &subtitle,
                int channel, double mechMin, double mechMax, double homeAngle, bool inverted,
                const QString &accent)
{
    Joint joint;
    joint.id = id;
    joint.name = name;
    joint.role = role;
    joint.subtitle = subtitle;
    joint.channel = channel;
    joint.nominalMin = NOMINAL_MIN;
    joint.nominalMax = NOMINAL_MAX;
    joint.mechMin = mechMin;
    joint.mechMax = mechMax;
    joint.homeAngle = homeAngle;
    joint.minPulseUs = 500;
    joint.maxPulseUs = 2500;
    joint.inverted = inverted;
    joint.accent = accent;
    return joint;
}

} // namespace

QString jointRoleKey(JointRole role)
{
    return role == JointRole::Gripper ? QStringLiteral("gripper") : QStringLiteral("axis");
}

std::optional<JointRole> jointRoleFromKey(const QString &key)
{
    for (JointRole role : {JointRole::Axis, JointRole::Gripper}) {
        if (key == jointRoleKey(role))
            return role;
    }
    return std::nullopt;
}

QString pwmDriverCodeKey(PwmDriverCode code)
{
    return code == PwmDriverCode::BuiltIn ? QStringLiteral("built-in")
                                          : QStringLiteral("adafruit-library");
}

std::optional<PwmDriverCode> pwmDriverCodeFromKey(const QString &key)
{
    for (PwmDriverCode code : {PwmDriverCode::AdafruitLibrary, PwmDriverCode::BuiltIn}) {
        if (key == pwmDriverCodeKey(code))
            return code;
    }
    return std::nullopt;
}

QString jointMotionKey(JointMotion motion)
{
    switch (motion) {
    case JointMotion::BaseTurn:
        return QStringLiteral("baseTurn");
    case JointMotion::Pitch:
        return QStringLiteral("pitch");
    case JointMotion::Jaws:
        return QStringLiteral("jaws");
    case JointMotion::Other:
        break;
    }
    return QStringLiteral("other");
}

std::optional<JointMotion> jointMotionFromKey(const QString &key)
{
    for (JointMotion motion :
         {JointMotion::Other, JointMotion::BaseTurn, JointMotion::Pitch, JointMotion::Jaws}) {
        if (key == jointMotionKey(motion))
            return motion;
    }
    return std::nullopt;
}

RobotModel tolvekArmDemo()
{
    RobotModel model;
    model.id = QStringLiteral("tolvek-arm-demo");
    model.name = QStringLiteral("Tolvek-Arm Demo");
    model.tagline = QStringLiteral("3-axis arm + servo gripper");
    model.servoType = QStringLiteral("MG996R");
    const QString driver = BoardProfile::PCA9685.name.toString();
    model.description = QStringLiteral(
        "Demonstration arm driven by four %1 servos on a %2 PWM expander. Axis-1 rotates the "
        "base, Axis-2 and Axis-3 form the shoulder/elbow pair, and a servo gripper handles the payload.")
        .arg(model.servoType, driver);
    model.controller = BoardProfile::UNO.name.toString();
    model.driver = QStringLiteral("%1 (%2-channel I2C PWM expander)")
                       .arg(driver)
                       .arg(BoardProfile::PCA9685.channels);
    model.bus = QStringLiteral("I2C (Wire)");
    model.image = QString();
    model.i2cAddress = BoardProfile::PCA9685.baseAddress;
    model.pwmFrequencyHz = 50;
    // 25 MHz is the datasheet value, but most boards measure 26-27 MHz.
    model.oscillatorHz = 27000000;
    model.startupHoming = false;
    model.startDelayMs = 1000;
    model.naturalSecondsPer60Deg = 0.17;
    model.minDuration = 0.05;
    model.maxDuration = 60.0;
    model.motionProfile = QStringLiteral("easeInOut");
    model.holdRefreshMs = 1000;
    model.releaseAfterSequence = false;
    model.pwmDriverCode = PwmDriverCode::AdafruitLibrary;

    model.joints = {
        makeJoint(QStringLiteral("axis1"), QStringLiteral("Axis-1"), JointRole::Axis,
                  QStringLiteral("Base rotation"), 0, 0, 180, 90, false, QStringLiteral("#A78BFA")),
        makeJoint(QStringLiteral("axis2"), QStringLiteral("Axis-2"), JointRole::Axis,
                  QStringLiteral("Shoulder"), 1, 0, 180, 60, false, QStringLiteral("#7C9CF5")),
        makeJoint(QStringLiteral("axis3"), QStringLiteral("Axis-3"), JointRole::Axis,
                  QStringLiteral("Elbow"), 2, 0, 180, 120, true, QStringLiteral("#4FD1C5")),
        makeJoint(QStringLiteral("gripper"), QStringLiteral("Gripper"), JointRole::Gripper,
                  QStringLiteral("Servo gripper"), 3, 0, 90, 90, false, QStringLiteral("#E9A14B")),
    };
    // How the arm is built, for the preview: the shoulder stands 32 mm above the foot on the
    // turning base; the upper arm (62 mm) rises at Axis-2's angle (0° forward, 90° up); the
    // forearm (58 mm) is driven through a parallel linkage from a mirrored servo, so Axis-3 sets
    // its direction against the ground, 180° pointing forward and 90° straight down; the jaws
    // are 24 mm long.
    model.joints[0].motion = JointMotion::BaseTurn;
    model.joints[0].linkLengthMm = 32.0;
    model.joints[1].motion = JointMotion::Pitch;
    model.joints[1].linkLengthMm = 62.0;
    model.joints[2].motion = JointMotion::Pitch;
    model.joints[2].linkLengthMm = 58.0;
    model.joints[2].zeroDirection = -180.0;
    model.joints[2].pitchFromGround = true;
    model.joints[3].motion = JointMotion::Jaws;
    model.joints[3].linkLengthMm = 24.0;
    model.joints[3].commands = QList<GripperCommand>{
        {QStringLiteral("grip"), QStringLiteral("Grip"), 0.0},
        {QStringLiteral("release"), QStringLiteral("Release"), 90.0},
    };

    Constraint spread;
    spread.id = QStringLiteral("axis2-axis3-difference");
    spread.type = QStringLiteral("angleDifference");
    spread.enabled = true;
    spread.jointA = QStringLiteral("axis2");
    spread.jointB = QStringLiteral("axis3");
    spread.minDifference = 40.0;
    spread.maxDifference = 140.0;
    spread.title = QStringLiteral("Axis-2 / Axis-3 spread");
    spread.description = QStringLiteral("40° ≤ |Axis-2 − Axis-3| ≤ 140°");

    Constraint order;
    order.id = QStringLiteral("axis2-not-above-axis3");
    order.type = QStringLiteral("angleOrder");
    order.enabled = true;
    order.jointA = QStringLiteral("axis2");
    order.jointB = QStringLiteral("axis3");
    order.title = QStringLiteral("Axis-2 below Axis-3");
    order.description = QStringLiteral("Axis-2 ≤ Axis-3");

    model.constraints = {spread, order};
    return model;
}

// Must hold at least one model, because modelById() falls back on the first.
QList<RobotModel> allModels()
{
    return {tolvekArmDemo()};
}

// An unknown id gives the first model instead of an error. A caller that must know whether the id
// exists has to compare it with the id of the result.
RobotModel modelById(const QString &id)
{
    const QList<RobotModel> models = allModels();
    for (const RobotModel &model : models) {
        if (model.id == id)
            return model;
    }
    return models.first();
}

QString ruleDescription(const Constraint &rule, const RobotModel &model)
{
    const auto nameOf = [&model](const QString &jointId) {
        const Joint *joint = findJoint(&model, jointId);
        return joint ? joint->name : jointId;
    };
    // Whole numbers without decimals, others in their shortest form.
    const auto degrees = [](double value) { return QString::number(value) + u'°'; };
    // Both bounds are needed for this sentence; with one unset the rule keeps its stored
    // description.
    if (rule.type == QLatin1String("angleDifference") && rule.minDifference && rule.maxDifference)
        return degrees(*rule.minDifference) + QStringLiteral(" ≤ |") + nameOf(rule.jointA) +
               QStringLiteral(" − ") + nameOf(rule.jointB) + QStringLiteral("| ≤ ") +
               degrees(*rule.maxDifference);
    if (rule.type == QLatin1String("angleOrder"))
        return nameOf(rule.jointA) + QStringLiteral(" ≤ ") + nameOf(rule.jointB);
    return rule.description;
}

void refreshRuleDescriptions(RobotModel &model)
{
    for (Constraint &rule : model.constraints)
        rule.description = ruleDescription(rule, model);
}

// No value means that no limit is known for this servo type, not that every frequency suits it.
// The type must match exactly, including case.
std::optional<int> maxAnalogPwmFrequencyHz(const QString &servoType)
{
    // From the servo datasheets: analog servos expect a frame of about 20 ms; driven much faster,
    // their amplifier never rests and the motor overheats.
    static const QList<std::pair<QString, int>> analogServos = {
        {QStringLiteral("MG996R"), 60},
    };
    for (const auto &[type, hertz] : analogServos) {
        if (type == servoType)
            return hertz;
    }
    return std::nullopt;
}

QList<SettingWarning> settingWarnings(const RobotModel &model)
{
    QList<SettingWarning> warnings;
    // The limit itself is still accepted: an MG996R draws no warning at 60 Hz but does at 61.
    if (const std::optional<int> limit = maxAnalogPwmFrequencyHz(model.servoType);
        limit && model.pwmFrequencyHz > *limit) {
        warnings.append({QString(), {QStringLiteral("pwmFrequencyHz")},
                         QStringLiteral("%1 servos accept at most %2 Hz; higher frequencies can "
                                        "overheat them.")
                             .arg(model.servoType)
                             .arg(*limit)});
    }
    for (const Joint &joint : model.joints) {
        QStringList outside;
        // Each pulse is paired with its field name, so the warning names just the fields that are
        // outside.
        for (const auto &[key, pulse] : {std::pair{QStringLiteral("minPulseUs"), joint.minPulseUs},
                                         std::pair{QStringLiteral("maxPulseUs"), joint.maxPulseUs}}) {
            if (pulse < SAFE_PULSE_MIN_US || pulse > SAFE_PULSE_MAX_US)
                outside.append(key);
        }
        if (outside.isEmpty())
            continue;
        // A reversed pair is allowed, so the two are sorted for the text: 2600 and 400 read as
        // "400–2600".
        const int shortest = std::min(joint.minPulseUs, joint.maxPulseUs);
        const int longest = std::max(joint.minPulseUs, joint.maxPulseUs);
        warnings.append({joint.id, outside,
                         QStringLiteral("Pulses of %1–%2 µs go beyond the %3–%4 µs most servos "
                                        "accept; the servo can stall against its end stops.")
                             .arg(shortest)
                             .arg(longest)
                             .arg(SAFE_PULSE_MIN_US)
                             .arg(SAFE_PULSE_MAX_US)});
    }
    return warnings;
}

// Equal widths do not count as reversed.
bool pulseReversed(const Joint &joint)
{
    return joint.minPulseUs > joint.maxPulseUs;
}

RobotModel clone(const RobotModel &model)
{
    // Every member is a value type, so a copy is already deep; QList's implicit sharing
    // detaches on the first write, so neither side ever sees the other's changes.
    return model;
}

const Joint *findJoint(const RobotModel *model, const QString &jointId)
{
    if (!model)
        return nullptr;
    for (const Joint &joint : model->joints) {
        if (joint.id == jointId)
            return &joint;
    }
    return nullptr;
}

// Looping over the non-const list detaches it from other copies of the model, so writing through
// the result changes this model alone. Do not copy the model between getting the pointer and
// writing: the copy would share the joint and change with it.
Joint *findJoint(RobotModel *model, const QString &jointId)
{
    if (!model)
        return nullptr;
    for (Joint &joint : model->joints) {
        if (joint.id == jointId)
            return &joint;
    }
    return nullptr;
}

// An unknown command id gives the joint's first command, so on the demo gripper it means Grip.
// Null comes back only for no joint or a joint without commands, so a result does not prove that
// the id exists.
const GripperCommand *gripperCommand(const Joint *joint, const QString &commandId)
{
    if (!joint || !joint->commands || joint->commands->isEmpty())
        return nullptr;
    for (const GripperCommand &command : *joint->commands) {
        if (command.id == commandId)
            return &command;
    }
    return &joint->commands->first();
}

int driverPrescale(int oscillatorHz, int frequencyHz)
{
    if (oscillatorHz <= 0 || frequencyHz <= 0)
        return 0;
    // The library's own expression, operation by operation in float: the board has no double.
    // volatile keeps the compiler from evaluating any step in a wider type.
    volatile float oscillator = float(oscillatorHz);
    volatile float period = float(BoardProfile::PCA9685.ticksPerPeriod) * float(frequencyHz);
    volatile float quotient = oscillator / period;
    volatile float rounded = quotient + 0.5f;
    const float prescale = rounded - 1.0f;
    return int(prescale);
}

bool prescaleFits(const RobotModel &model)
{
    const int prescale = driverPrescale(model.oscillatorHz, model.pwmFrequencyHz);
    return prescale >= PCA9685_PRESCALE_MIN && prescale <= PCA9685_PRESCALE_MAX;
}

int loadedPrescale(const RobotModel &model)
{
    return std::clamp(driverPrescale(model.oscillatorHz, model.pwmFrequencyHz),
                      PCA9685_PRESCALE_MIN, PCA9685_PRESCALE_MAX);
}

double actualPwmFrequencyHz(const RobotModel &model)
{
    return double(model.oscillatorHz) /
           (double(BoardProfile::PCA9685.ticksPerPeriod) * (loadedPrescale(model) + 1));
}

double microsecondsPerTick(const RobotModel &model)
{
    return 1e6 * (loadedPrescale(model) + 1) / double(model.oscillatorHz);
}

FieldRange pwmFrequencyRange(int oscillatorHz)
{
    if (oscillatorHz <= 0)
        return PWM_FREQUENCY_RANGE;
    // The prescale falls as the frequency rises, so each end is the first that fits from its side.
    const auto fits = [oscillatorHz](int hertz) {
        const int prescale = driverPrescale(oscillatorHz, hertz);
        return prescale >= PCA9685_PRESCALE_MIN && prescale <= PCA9685_PRESCALE_MAX;
    };
    int from = int(PWM_FREQUENCY_RANGE.from);
    int to = int(PWM_FREQUENCY_RANGE.to);
    while (from <= to && !fits(from))
        ++from;
    while (to >= from && !fits(to))
        --to;
    if (from > to)
        return PWM_FREQUENCY_RANGE;
    return {double(from), double(to), true};
}

std::optional<FieldRange> modelFieldRange(const QString &key)
{
    const FieldTable::Field *field = FieldTable::modelField(key);
    if (!field || field->pairedBound)
        return std::nullopt;
    return field->range;
}

// The narrower of the joint's nominal range and the general one; fractions are allowed.
FieldRange commandRange(const Joint &joint)
{
    return {std::max(joint.nominalMin, NOMINAL_MIN), std::min(joint.nominalMax, NOMINAL_MAX), false};
}

std::optional<FieldRange> jointFieldRange(const Joint &joint, const QString &key)
{
    if (const FieldTable::Field *field = FieldTable::jointField(key); field && field->range)
        return field->range;
    if (key == QLatin1String("mechMin") || key == QLatin1String("mechMax"))
        return commandRange(joint);
    if (key == QLatin1String("homeAngle"))
        return FieldRange{joint.mechMin, joint.mechMax, false};
    return std::nullopt;
}

std::optional<FieldRange> constraintFieldRange(const Constraint &rule, const QString &key)
{
    if (rule.type != QLatin1String("angleDifference"))
        return std::nullopt;
    const FieldTable::Field *field = FieldTable::ruleField(key);
    return field ? field->range : std::nullopt;
}

std::optional<double> fitToRange(double value, const FieldRange &range)
{
    if (!std::isfinite(value))
        return std::nullopt;
    if (range.whole)
        value = PlanMath::roundTo(value, 0);
    // The upper bound wins over the lower one, as with the dialog's fields.
    return std::min(range.to, std::max(range.from, value));
}

// Both bounds belong to the range. Whole numbers are not asked for: 2.5 passes in a range marked
// whole. When from is above to, nothing passes, whereas fitToRange() still returns the upper
// bound.
bool inRange(double value, const FieldRange &range)
{
    return std::isfinite(value) && value >= range.from && value <= range.to;
}

} // namespace RobotModels
