#include "fieldtable.h"

#include "planmath.h"

#include <cmath>

namespace FieldTable {

using namespace RobotModels;

namespace {

constexpr QStringView DRIVER_SECTION = u"PWM driver";
constexpr QStringView STARTUP_SECTION = u"Startup and motion";
constexpr QStringView SERVO_SECTION = u"Servo channels";
constexpr QStringView RULE_SECTION = u"Mechanical constraints";

// clang-format off
constexpr FieldOf<RobotModel> MODEL_FIELDS[] = {
    {{.key = u"i2cAddress", .label = u"I2C address", .change = u"I2C address", .unit = u"",
      .section = DRIVER_SECTION, .kind = Kind::Whole, .range = I2C_ADDRESS_RANGE, .hex = true},
     &RobotModel::i2cAddress},
    {{.key = u"pwmFrequencyHz", .label = u"PWM frequency", .change = u"PWM frequency",
      .unit = u" Hz", .section = DRIVER_SECTION, .kind = Kind::Whole,
      .range = PWM_FREQUENCY_RANGE},
     &RobotModel::pwmFrequencyHz},
    {{.key = u"oscillatorHz", .label = u"Oscillator", .change = u"oscillator", .unit = u" Hz",
      .section = DRIVER_SECTION, .kind = Kind::Whole, .range = OSCILLATOR_RANGE},
     &RobotModel::oscillatorHz},
    {{.key = u"naturalSecondsPer60Deg", .label = u"Natural speed", .change = u"natural speed",
      .unit = u" s/60°", .section = DRIVER_SECTION, .kind = Kind::Number,
      .range = NATURAL_SPEED_RANGE, .decimals = 2},
     &RobotModel::naturalSecondsPer60Deg},
    {{.key = u"pwmDriverCode", .label = u"PWM driver code", .change = u"PWM driver code",
      .section = DRIVER_SECTION, .kind = Kind::Choice},
     {}},
    {{.key = u"startupHoming", .label = u"Drive servos to their start angles on power-up (homing)",
      .change = u"homing", .section = STARTUP_SECTION, .kind = Kind::Flag},
     &RobotModel::startupHoming},
    {{.key = u"startDelayMs", .label = u"Start delay", .change = u"start delay", .unit = u" ms",
      .section = STARTUP_SECTION, .kind = Kind::Whole, .range = START_DELAY_RANGE},
     &RobotModel::startDelayMs},
    {{.key = u"holdRefreshMs", .label = u"Hold refresh", .change = u"hold refresh",
      .unit = u" ms", .section = STARTUP_SECTION, .kind = Kind::Whole,
      .range = HOLD_REFRESH_RANGE},
     &RobotModel::holdRefreshMs},
    {{.key = u"motionProfile", .label = u"Motion profile", .change = u"motion profile",
      .section = STARTUP_SECTION, .kind = Kind::Choice},
     &RobotModel::motionProfile},
    {{.key = u"releaseAfterSequence", .label = u"Cut PWM when the sequence ends (servos go limp)",
      .change = u"PWM cut at the end", .section = STARTUP_SECTION, .kind = Kind::Flag},
     &RobotModel::releaseAfterSequence},
    // How the live link's firmware meets a silent link: it releases the servos or holds them.
    {{.key = u"liveSilenceRelease", .label = u"Release the servos when the live link falls silent",
      .kind = Kind::Flag},
     &RobotModel::liveSilenceRelease},
    {{.key = u"minDuration", .label = u"Shortest move", .change = u"shortest move", .unit = u" s",
      .kind = Kind::Number, .range = DURATION_RANGE, .decimals = 2, .pairedBound = true},
     &RobotModel::minDuration},
    {{.key = u"maxDuration", .label = u"Longest move", .change = u"longest move", .unit = u" s",
      .kind = Kind::Number, .range = DURATION_RANGE, .decimals = 2, .pairedBound = true},
     &RobotModel::maxDuration},
    // Texts the catalogue writes and the QML API may set; the undo steps do not name them.
    {{.key = u"name", .label = u"Name"}, &RobotModel::name},
    {{.key = u"tagline", .label = u"Tagline"}, &RobotModel::tagline},
    {{.key = u"description", .label = u"Description"}, &RobotModel::description},
    {{.key = u"controller", .label = u"Controller"}, &RobotModel::controller},
    {{.key = u"driver", .label = u"Driver"}, &RobotModel::driver},
    {{.key = u"servoType", .label = u"Servos"}, &RobotModel::servoType},
    {{.key = u"bus", .label = u"Bus"}, &RobotModel::bus},
    {{.key = u"image", .label = u"Image"}, &RobotModel::image},
};

constexpr FieldOf<Joint> JOINT_FIELDS[] = {
    {{.key = u"channel", .label = u"PCA9685 ch.", .change = u"channel", .unit = u"",
      .section = SERVO_SECTION, .kind = Kind::Whole, .range = CHANNEL_RANGE},
     &Joint::channel},
    // Within the joint's command range; the start angle within its limits.
    {{.key = u"mechMin", .label = u"Limit min", .change = u"limit min", .unit = u"°",
      .section = SERVO_SECTION, .kind = Kind::Number, .decimals = 1},
     &Joint::mechMin},
    {{.key = u"mechMax", .label = u"Limit max", .change = u"limit max", .unit = u"°",
      .section = SERVO_SECTION, .kind = Kind::Number, .decimals = 1},
     &Joint::mechMax},
    {{.key = u"homeAngle", .label = u"Start angle", .change = u"start angle", .unit = u"°",
      .section = SERVO_SECTION, .kind = Kind::Number, .decimals = 1},
     &Joint::homeAngle},
    {{.key = u"minPulseUs", .label = u"Pulse min", .change = u"pulse min", .unit = u" µs",
      .section = SERVO_SECTION, .kind = Kind::Whole, .range = PULSE_RANGE},
     &Joint::minPulseUs},
    {{.key = u"maxPulseUs", .label = u"Pulse max", .change = u"pulse max", .unit = u" µs",
      .section = SERVO_SECTION, .kind = Kind::Whole, .range = PULSE_RANGE},
     &Joint::maxPulseUs},
    {{.key = u"inverted", .label = u"Mirrored", .change = u"mirroring", .section = SERVO_SECTION,
      .kind = Kind::Flag},
     &Joint::inverted},
    {{.key = u"name", .label = u"Name", .change = u"name"}, &Joint::name},
    {{.key = u"commands", .label = u"Commands", .change = u"commands", .kind = Kind::List}, {}},
    {{.key = u"subtitle", .label = u"Subtitle"}, &Joint::subtitle},
    {{.key = u"accent", .label = u"Accent"}, &Joint::accent},
};

constexpr FieldOf<Constraint> RULE_FIELDS[] = {
    // An undo step names it by its new state: "turn … on", "… off".
    {{.key = u"enabled", .label = u"On", .section = RULE_SECTION, .kind = Kind::Flag},
     &Constraint::enabled},
    {{.key = u"minDifference", .label = u"Minimum difference", .change = u"minimum difference",
      .unit = u"°", .section = RULE_SECTION, .kind = Kind::Number, .range = DIFFERENCE_RANGE,
      .decimals = 1},
     &Constraint::minDifference},
    {{.key = u"maxDifference", .label = u"Maximum difference", .change = u"maximum difference",
      .unit = u"°", .section = RULE_SECTION, .kind = Kind::Number, .range = DIFFERENCE_RANGE,
      .decimals = 1},
     &Constraint::maxDifference},
    {{.key = u"title", .label = u"Title", .change = u"title"}, &Constraint::title},
    {{.key = u"description", .label = u"Description"}, &Constraint::description},
};
// clang-format on

template <typename Record>
const Field *find(std::span<const FieldOf<Record>> fields, QStringView key)
{
    const FieldOf<Record> *entry = entryOf(fields, key);
    return entry ? &entry->field : nullptr;
}

} // namespace

std::span<const FieldOf<RobotModel>> modelFields()
{
    return MODEL_FIELDS;
}

std::span<const FieldOf<Joint>> jointFields()
{
    return JOINT_FIELDS;
}

std::span<const FieldOf<Constraint>> ruleFields()
{
    return RULE_FIELDS;
}

const Field *modelField(QStringView key)
{
    return find(modelFields(), key);
}

const Field *jointField(QStringView key)
{
    return find(jointFields(), key);
}

const Field *ruleField(QStringView key)
{
    return find(ruleFields(), key);
}

QString valueText(const Field &field, double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("not a number");
    if (field.hex)
        return PlanMath::formatHex(value);
    if (field.kind == Kind::Whole)
        return QString::number(PlanMath::roundToInteger(value));
    return PlanMath::formatFixed(value, field.decimals);
}

QString valueWithUnit(const Field &field, double value)
{
    if (!std::isfinite(value))
        return valueText(field, value);
    return valueText(field, value) + field.unit.toString();
}

QString rangeText(const Field &field, const FieldRange &range)
{
    // A unit written close to its number ("°") follows each bound, a spaced one the range.
    const QString unit = field.unit.toString();
    const bool onEach = !unit.isEmpty() && !unit.startsWith(u' ');
    return valueText(field, range.from) + (onEach ? unit : QString()) + u'–' +
           valueText(field, range.to) + unit;
}

QString rangeText(const Field &field)
{
    return field.range ? rangeText(field, *field.range) : QString();
}

} // namespace FieldTable
