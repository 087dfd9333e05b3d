#include "validator.h"

#include "arduinogenerator.h"
#include "fieldtable.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

using PlanMath::formatFixed;
using RobotModels::Constraint;
using RobotModels::FieldRange;
using RobotModels::Joint;
using RobotModels::RobotModel;

namespace Validator {

namespace {

// A calibration whose two pulse widths lie closer than this, microseconds, hardly moves a servo
// (hobby servos take about 1000–2000 µs for their travel).
constexpr int MIN_PULSE_SPAN_US = 200;
// Tolerance of angle comparisons, degrees.
constexpr double ANGLE_TOLERANCE = 0.000001;
// Window ends closer than this are one moment.
constexpr double SAME_MOMENT = 0.0001;

const QString SEVERITY_ERROR = QStringLiteral("error");
const QString SEVERITY_WARNING = QStringLiteral("warning");
// Where the servos' channels, limits, start angles and calibration are set.
const QString SERVO_SECTION_HINT =
    QStringLiteral("Robot Model → ") + FieldTable::jointField(u"channel")->section.toString();

// The model's servos by their type, "MG996R"; "servo" for a model that names none.
QString servoTypeText(const RobotModel &model)
{
    return model.servoType.isEmpty() ? QStringLiteral("servo") : model.servoType;
}

// One decimal place; the duration messages of checkBlock() use it for seconds as well.
QString angleText(double value)
{
    return formatFixed(value, 1);
}

QString timeText(double value)
{
    return formatFixed(value, 2);
}

// The trailing -1.0 is the issue's time and stands for "no particular moment"; reportWindow()
// overwrites it with the worst moment of a violation. Without block ids the issue marks no block
// on the timeline.
Issue makeIssue(const QString &severity, const QString &code, const QString &title,
                const QString &message, const QString &hint, QList<int> blockIds = {})
{
    return Issue{severity, code, title, message, hint, std::move(blockIds), -1.0};
}

// What the sampling needs of a rule, with its type resolved once.
struct RuleShape
{
    // The default kind makes a rule that shapeOf() does not recognise count as kept in every pose.
    enum Kind { NotEvaluated, Difference, Order } kind = NotEvaluated;
    double minDifference = 0.0;
    double maxDifference = 0.0;
};

RuleShape shapeOf(const Constraint &rule)
{
    if (rule.type == QLatin1String("angleOrder"))
        return {RuleShape::Order};
    // A band whose minimum lies above its maximum is a model error of its own, not a window.
    if (rule.type == QLatin1String("angleDifference") && rule.minDifference && rule.maxDifference &&
        !(*rule.minDifference > *rule.maxDifference))
        return {RuleShape::Difference, *rule.minDifference, *rule.maxDifference};
    return {};
}

double deviationOf(const RuleShape &shape, double a, double b)
{
    // The result is the number of degrees by which a pose misses the rule, 0 when it keeps it.
    // With an allowed difference of 30 to 150, the angles 100 and 80 differ by 20 and miss by 10;
    // 170 and 10 differ by 160 and also miss by 10. An angle that is not a number fails each
    // comparison and so gives 0.
    switch (shape.kind) {
    case RuleShape::Order:
        return a > b ? a - b : 0.0;
    case RuleShape::Difference: {
        const double difference = std::abs(a - b);
        if (difference < shape.minDifference)
            return shape.minDifference - difference;
        if (difference > shape.maxDifference)
            return difference - shape.maxDifference;
        return 0.0;
    }
    case RuleShape::NotEvaluated:
        break;
    }
    return 0.0;
}

// Widens `window` to `to`; a strictly larger deviation at `moment` becomes its worst moment, so
// of equally bad moments the earliest stays.
void extendWindow(ViolationWindow &window, double to, const ViolationWindow &moment)
{
    window.to = to;
    if (moment.worstDeviation > window.worstDeviation) {
        window.worstDeviation = moment.worstDeviation;
        window.worstTime = moment.worstTime;
        window.worstA = moment.worstA;
        window.worstB = moment.worstB;
    }
}

// One sample of a scan at time t: opens a window, extends the open one or closes it.
void scanSample(QList<ViolationWindow> &windows, bool &open, double t, double a, double b,
                double deviation)
{
    // The negated form also closes the window for a deviation that is not a number. The tolerance
    // keeps rounding in the angles from opening a window when a pose sits exactly on its bound.
    if (!(deviation > ANGLE_TOLERANCE)) {
        open = false;
        return;
    }
    // A new window starts as a single instant: its start, its end and its worst moment are the
    // same sample, and later samples widen it.
    const ViolationWindow moment{t, t, t, deviation, a, b};
    if (!open) {
        windows.append(moment);
        open = true;
        return;
    }
    extendWindow(windows.last(), t, moment);
}

// What to do about a gripper block when its gripper has no command to move to (a block whose
// command id is unknown moves to the first command instead): give it one.
QString commandHint(const Joint &gripper)
{
    return QStringLiteral("Give ") + gripper.name +
           QStringLiteral(" a command in Robot Model → Servo channels, then pick it in the block "
                          "inspector.");
}

// The checks of one block, appended to `issues` in their fixed order.
void checkBlock(const PlanMath::Block &block, const RobotModel &model, QList<Issue> &issues)
{
    const Joint *joint = RobotModels::findJoint(&model, block.jointId);
    const QList<int> ids{block.blockId};
    if (!joint) {
        issues.append(makeIssue(
            SEVERITY_ERROR, QStringLiteral("unknown-joint"), QStringLiteral("Unknown axis"),
            QStringLiteral("This block targets \"") + block.jointId +
                QStringLiteral("\", which does not exist on ") + model.name + u'.',
            QStringLiteral("Delete the block or switch back to a robot model that has this axis."),
            ids));
        return;
    }
    const QString &name = joint->name;
    if (joint->role == RobotModels::JointRole::Gripper &&
        !RobotModels::gripperCommand(joint, block.commandId)) {
        issues.append(makeIssue(SEVERITY_ERROR, QStringLiteral("bad-command"),
                                name + QStringLiteral(": unknown command"),
                                QStringLiteral("The gripper command \"") + block.commandId +
                                    QStringLiteral("\" is not defined."),
                                commandHint(*joint),
                                ids));
        return;
    }

    const double target = PlanMath::targetAngleOf(block, joint);
    if (std::isnan(target)) {
        issues.append(makeIssue(
            SEVERITY_ERROR, QStringLiteral("bad-angle"), name + QStringLiteral(": missing angle"),
            QStringLiteral("The target angle is not a number."),
            QStringLiteral("Enter a value between ") + angleText(joint->mechMin) +
                QStringLiteral("° and ") + angleText(joint->mechMax) + QStringLiteral("°."),
            ids));
    } else if (target < joint->nominalMin - ANGLE_TOLERANCE ||
               target > joint->nominalMax + ANGLE_TOLERANCE) {
        issues.append(makeIssue(SEVERITY_ERROR, QStringLiteral("angle-out-of-servo-range"),
                                name + QStringLiteral(": outside servo range"),
                                QStringLiteral("Target ") + angleText(target) +
                                    QStringLiteral("° is outside the ") + servoTypeText(model) +
                                    QStringLiteral(" command range ") +
                                    angleText(joint->nominalMin) + QStringLiteral("°–") +
                                    angleText(joint->nominalMax) + QStringLiteral("°."),
                                QStringLiteral("Clamp the angle into the servo range."), ids));
    } else if (target < joint->mechMin - ANGLE_TOLERANCE ||
               target > joint->mechMax + ANGLE_TOLERANCE) {
        issues.append(makeIssue(
            SEVERITY_ERROR, QStringLiteral("angle-out-of-mech-range"),
            name + QStringLiteral(": outside mechanical limits"),
            QStringLiteral("Target ") + angleText(target) +
                QStringLiteral("° exceeds the mechanical limits of ") + name +
                QStringLiteral(" (") + angleText(joint->mechMin) + QStringLiteral("°–") +
                angleText(joint->mechMax) + QStringLiteral("°)."),
            QStringLiteral("Change the angle, or widen the limits in ") + SERVO_SECTION_HINT + u'.',
            ids));
    }

    if (std::isnan(block.startTime)) {
        issues.append(makeIssue(SEVERITY_ERROR, QStringLiteral("bad-start"),
                                name + QStringLiteral(": missing start time"),
                                QStringLiteral("The start time is not a number."),
                                QStringLiteral("Enter a start time of 0 s or later."), ids));
    } else if (block.startTime < -PlanMath::EPSILON) {
        issues.append(makeIssue(SEVERITY_ERROR, QStringLiteral("negative-start"),
                                name + QStringLiteral(": negative start time"),
                                QStringLiteral("A block cannot start before 0 s."),
                                QStringLiteral("Drag the block back onto the timeline."), ids));
    }

    if (!block.naturalDuration) {
        if (std::isnan(block.duration) || block.duration <= 0.0) {
            issues.append(makeIssue(
                SEVERITY_ERROR, QStringLiteral("bad-duration"),
                name + QStringLiteral(": invalid duration"),
                QStringLiteral("Duration must be greater than zero."),
                QStringLiteral("Set a duration or switch the block to natural speed."), ids));
        } else if (block.duration > model.maxDuration + PlanMath::EPSILON) {
            issues.append(makeIssue(
                SEVERITY_WARNING, QStringLiteral("long-duration"),
                name + QStringLiteral(": very long movement"),
                QStringLiteral("Duration ") + angleText(block.duration) +
                    QStringLiteral(" s exceeds the configured maximum of ") +
                    angleText(model.maxDuration) + QStringLiteral(" s."),
                QStringLiteral("Shorten the movement or raise the limit in the robot model."),
                ids));
        }
    }
}

// ---- The hardware description ----------------------------------------------------------------

// One bus, start-up or motion setting out of its range: "PWM frequency is 0 Hz, outside the range
// 24–400 Hz.", named, written and placed as the field table has it.
void checkSetting(const RobotModel &model, QStringView key, QList<Issue> &issues)
{
    const auto &entry = *FieldTable::entryOf(FieldTable::modelFields(), key);
    const FieldTable::Field &field = entry.field;
    const double value = *FieldTable::numberIn(model, entry);
    if (RobotModels::inRange(value, *field.range))
        return;
    const QString label = field.label.toString();
    issues.append(makeIssue(SEVERITY_ERROR, QStringLiteral("setting-out-of-range"),
                            label + QStringLiteral(" out of range"),
                            label + QStringLiteral(" is ") +
                                FieldTable::valueWithUnit(field, value) +
                                QStringLiteral(", outside the range ") +
                                FieldTable::rangeText(field) + u'.',
                            QStringLiteral("Enter a value within the range in Robot Model → ") +
                                field.section.toString() + u'.'));
}

// A frequency the PCA9685 cannot make from the model's oscillator: setPWMFreq() would clamp the
// prescale, and the chip would run at another rate than every pulse is timed for.
Issue unreachableFrequencyIssue(const RobotModel &model, const QString &section)
{
    const int prescale = RobotModels::driverPrescale(model.oscillatorHz, model.pwmFrequencyHz);
    const FieldRange reachable = RobotModels::pwmFrequencyRange(model.oscillatorHz);
    return makeIssue(
        SEVERITY_ERROR, QStringLiteral("pwm-frequency-unreachable"),
        QStringLiteral("PWM frequency out of the chip's reach"),
        QStringLiteral("From a %1 Hz oscillator the PCA9685 cannot make %2 Hz: it would need a "
                       "prescale of %3, and it takes %4–%5 only. It would run at %6 Hz, and "
                       "every pulse would be off by as much.")
            .arg(model.oscillatorHz)
            .arg(model.pwmFrequencyHz)
            .arg(prescale)
            .arg(RobotModels::PCA9685_PRESCALE_MIN)
            .arg(RobotModels::PCA9685_PRESCALE_MAX)
            .arg(formatFixed(RobotModels::actualPwmFrequencyHz(model), 2)),
        QStringLiteral("Pick a frequency of %1 for this oscillator in Robot Model → %2.")
            .arg(FieldTable::rangeText(*FieldTable::modelField(u"pwmFrequencyHz"), reachable),
                 section));
}

void checkJoint(const RobotModel &model, qsizetype index, QList<Issue> &issues)
{
    const Joint &joint = model.joints.at(index);
    const QString &name = joint.name;

    const FieldTable::Field &channel = *FieldTable::jointField(u"channel");
    if (!RobotModels::inRange(joint.channel, *channel.range)) {
        issues.append(makeIssue(
            SEVERITY_ERROR, QStringLiteral("channel-out-of-range"),
            name + QStringLiteral(": no such channel"),
            QStringLiteral("Channel ") + QString::number(joint.channel) +
                QStringLiteral(" does not exist on the ") +
                BoardProfile::PCA9685.name.toString() + QStringLiteral(", whose channels are ") +
                FieldTable::rangeText(channel) + u'.',
            QStringLiteral("Pick a channel from ") + FieldTable::valueText(channel, channel.range->from) +
                QStringLiteral(" to ") + FieldTable::valueText(channel, channel.range->to) +
                QStringLiteral(" in ") + SERVO_SECTION_HINT + u'.'));
    } else {
        for (qsizetype i = 0; i < index; ++i) {
            const Joint &other = model.joints.at(i);
            if (other.channel != joint.channel)
                continue;
            issues.append(makeIssue(
                SEVERITY_ERROR, QStringLiteral("channel-clash"),
                name + QStringLiteral(": channel already in use"),
                name + QStringLiteral(" and ") + other.name + QStringLiteral(" both use channel ") +
                    QString::number(joint.channel) +
                    QStringLiteral(", so both servos would follow the same pulses."),
                QStringLiteral("Give each servo a channel of its own in ") + SERVO_SECTION_HINT +
                    u'.'));
            break;
        }
    }

    // The sketch maps NOMINAL_MIN–NOMINAL_MAX onto the pulse range; limits outside that range,
    // or in the wrong order, would command pulses the servo was never calibrated for.
    const FieldRange servoRange = RobotModels::commandRange(joint);
    const bool nominalOk = std::isfinite(joint.nominalMin) && std::isfinite(joint.nominalMax) &&
                           servoRange.from <= servoRange.to;
    const bool limitsOk = nominalOk && std::isfinite(joint.mechMin) &&
                          std::isfinite(joint.mechMax) &&
                          joint.mechMin >= servoRange.from - ANGLE_TOLERANCE &&
                          joint.mechMax <= servoRange.to + ANGLE_TOLERANCE &&
                          joint.mechMin <= joint.mechMax + ANGLE_TOLERANCE;
    if (!limitsOk) {
        issues.append(makeIssue(
            SEVERITY_ERROR, QStringLiteral("limits-out-of-range"),
            name + QStringLiteral(": limits outside the servo range"),
            QStringLiteral("The limits ") + angleText(joint.mechMin) + QStringLiteral("°–") +
                angleText(joint.mechMax) +
                QStringLiteral("° must lie within the command range ") +
                angleText(servoRange.from) + QStringLiteral("°–") + angleText(servoRange.to) +
                QStringLiteral("°, the lower one first."),
            QStringLiteral("Set the limits in ") + SERVO_SECTION_HINT + u'.'));
    } else if (!std::isfinite(joint.homeAngle) ||
               joint.homeAngle < joint.mechMin - ANGLE_TOLERANCE ||
               joint.homeAngle > joint.mechMax + ANGLE_TOLERANCE) {
        issues.append(makeIssue(
            SEVERITY_ERROR, QStringLiteral("start-angle-out-of-limits"),
            name + QStringLiteral(": start angle outside the limits"),
            QStringLiteral("Start angle ") + angleText(joint.homeAngle) +
                QStringLiteral("° lies outside the limits ") + angleText(joint.mechMin) +
                QStringLiteral("°–") + angleText(joint.mechMax) + QStringLiteral("°."),
            QStringLiteral("Set the start angle in ") + SERVO_SECTION_HINT + u'.'));
    }

    const FieldTable::Field &minPulse = *FieldTable::jointField(u"minPulseUs");
    const FieldTable::Field &maxPulse = *FieldTable::jointField(u"maxPulseUs");
    if (!RobotModels::inRange(joint.minPulseUs, *minPulse.range) ||
        !RobotModels::inRange(joint.maxPulseUs, *maxPulse.range)) {
        issues.append(makeIssue(
            SEVERITY_ERROR, QStringLiteral("pulse-out-of-range"),
            name + QStringLiteral(": pulse width out of range"),
            QStringLiteral("The pulse widths ") + QString::number(joint.minPulseUs) +
                QStringLiteral("–") + QString::number(joint.maxPulseUs) +
                maxPulse.unit.toString() + QStringLiteral(" must each lie within ") +
                FieldTable::rangeText(maxPulse) + u'.',
            QStringLiteral("Set the pulse widths in ") + SERVO_SECTION_HINT + u'.'));
    } else if (const int span = std::abs(joint.maxPulseUs - joint.minPulseUs); span == 0) {
        // Every angle would get the same pulse: the servo never moves, while the rules are
        // checked against motion that never happens.
        issues.append(makeIssue(
            SEVERITY_ERROR, QStringLiteral("no-pulse-range"),
            name + QStringLiteral(": no pulse range"),
            QStringLiteral("Pulse min and pulse max are both %1 µs, so every angle gets the same "
                           "pulse and the servo never moves.")
                .arg(joint.minPulseUs),
            QStringLiteral("Set the servo's pulse widths for its two ends in ") +
                SERVO_SECTION_HINT + u'.'));
    } else if (span < MIN_PULSE_SPAN_US) {
        issues.append(makeIssue(
            SEVERITY_WARNING, QStringLiteral("narrow-pulse-range"),
            name + QStringLiteral(": narrow pulse range"),
            QStringLiteral("Pulse min %1 µs and pulse max %2 µs are only %3 µs apart, so the "
                           "servo turns only a little over its whole angle range.")
                .arg(joint.minPulseUs)
                .arg(joint.maxPulseUs)
                .arg(span),
            QStringLiteral("Check the servo's pulse widths in ") + SERVO_SECTION_HINT + u'.'));
    }

    // Every servo is an enumerator of the sketch; two with one name, or one named like the
    // count that follows them, would not compile.
    const QString servo = ArduinoGenerator::enumName(joint);
    QString clash;
    if (servo == QLatin1String("SERVO_COUNT"))
        clash = QStringLiteral("the sketch itself");
    for (qsizetype i = 0; clash.isEmpty() && i < index; ++i) {
        if (ArduinoGenerator::enumName(model.joints.at(i)) == servo)
            clash = model.joints.at(i).name;
    }
    if (!clash.isEmpty()) {
        issues.append(makeIssue(
            SEVERITY_ERROR, QStringLiteral("servo-name-clash"),
            name + QStringLiteral(": name clash in the sketch"),
            QStringLiteral("The id \"") + joint.id + QStringLiteral("\" becomes ") + servo +
                QStringLiteral(" in the sketch, a name that ") + clash + QStringLiteral(" uses."),
            QStringLiteral("Give each servo an id of its own.")));
    }

    // The sketch writes every command's angle as a constant, used or not.
    if (joint.commands) {
        for (const RobotModels::GripperCommand &command : *joint.commands) {
            if (std::isfinite(command.angle) && command.angle >= RobotModels::NOMINAL_MIN - ANGLE_TOLERANCE &&
                command.angle <= RobotModels::NOMINAL_MAX + ANGLE_TOLERANCE)
                continue;
            issues.append(makeIssue(
                SEVERITY_ERROR, QStringLiteral("command-out-of-range"),
                name + QStringLiteral(": command outside the servo range"),
                QStringLiteral("The command \"") + command.name + QStringLiteral("\" goes to ") +
                    angleText(command.angle) + QStringLiteral("°, outside the command range ") +
                    angleText(RobotModels::NOMINAL_MIN) + QStringLiteral("°–") +
                    angleText(RobotModels::NOMINAL_MAX) + QStringLiteral("°."),
                QStringLiteral("Correct the command's angle in the robot model.")));
        }
    }
}

// The bounds of a spread rule must be numbers within 0–180°: a bound that is not a number would
// make every pose pass the rule.
void checkRule(const Constraint &rule, QList<Issue> &issues)
{
    if (rule.type != QLatin1String("angleDifference") || !rule.minDifference ||
        !rule.maxDifference)
        return;
    const FieldTable::Field &minBound = *FieldTable::ruleField(u"minDifference");
    const FieldTable::Field &maxBound = *FieldTable::ruleField(u"maxDifference");
    const bool inRange = RobotModels::inRange(*rule.minDifference, *minBound.range) &&
                         RobotModels::inRange(*rule.maxDifference, *maxBound.range);
    if (inRange && rule.enabled && *rule.minDifference > *rule.maxDifference) {
        // Every pose breaks such a rule; it is reported once here and not sampled. A disabled
        // rule checks nothing, so its band may be anything within the range.
        issues.append(makeIssue(
            SEVERITY_ERROR, QStringLiteral("rule-band-impossible"),
            rule.title + QStringLiteral(": minimum above maximum"),
            QStringLiteral("The minimum difference ") + angleText(*rule.minDifference) +
                QStringLiteral("° is above the maximum ") + angleText(*rule.maxDifference) +
                QStringLiteral("°, so no pose can keep this rule."),
            QStringLiteral("Set a minimum at or below the maximum in Robot Model → ") +
                maxBound.section.toString() + u'.'));
        return;
    }
    if (inRange)
        return;
    issues.append(makeIssue(SEVERITY_ERROR, QStringLiteral("rule-out-of-range"),
                            rule.title + QStringLiteral(": band out of range"),
                            QStringLiteral("The allowed difference ") +
                                angleText(*rule.minDifference) + QStringLiteral("°–") +
                                angleText(*rule.maxDifference) +
                                QStringLiteral("° must lie within ") +
                                FieldTable::rangeText(maxBound) + u'.',
                            QStringLiteral("Set the band in Robot Model → ") +
                                maxBound.section.toString() + u'.'));
}

void checkModel(const RobotModel &model, QList<Issue> &issues)
{
    checkSetting(model, u"i2cAddress", issues);
    checkSetting(model, u"pwmFrequencyHz", issues);
    checkSetting(model, u"oscillatorHz", issues);
    const FieldTable::Field &frequency = *FieldTable::modelField(u"pwmFrequencyHz");
    if (RobotModels::inRange(model.pwmFrequencyHz, *frequency.range) &&
        RobotModels::inRange(model.oscillatorHz, *FieldTable::modelField(u"oscillatorHz")->range) &&
        !RobotModels::prescaleFits(model))
        issues.append(unreachableFrequencyIssue(model, frequency.section.toString()));
    checkSetting(model, u"naturalSecondsPer60Deg", issues);
    checkSetting(model, u"startDelayMs", issues);
    checkSetting(model, u"holdRefreshMs", issues);
    if (!(model.minDuration > 0.0 && model.minDuration <= model.maxDuration &&
          std::isfinite(model.maxDuration))) {
        issues.append(makeIssue(
            SEVERITY_ERROR, QStringLiteral("setting-out-of-range"),
            QStringLiteral("Movement durations out of range"),
            QStringLiteral("The shortest movement (") + formatFixed(model.minDuration, 2) +
                QStringLiteral(" s) must be longer than 0 s and no longer than the longest (") +
                formatFixed(model.maxDuration, 2) + QStringLiteral(" s)."),
            QStringLiteral("Reset the hardware to the model's defaults.")));
    }
    for (qsizetype i = 0; i < model.joints.size(); ++i)
        checkJoint(model, i, issues);
    for (const Constraint &rule : model.constraints)
        checkRule(rule, issues);
}

// ---- What the board can count and hold ---------------------------------------------------------

qsizetype rowCount(const PlanMath::Timeline &timeline)
{
    // One segment of the timeline is one row of the sketch's movement table, so this count is what
    // the flash estimate multiplies.
    qsizetype rows = 0;
    for (const PlanMath::JointSegments &entry : timeline.segments)
        rows += entry.segments.size();
    return rows;
}

// The sketch starts and times each row in whole milliseconds of a 32-bit clock that starts at
// power-up, so the hold-off and every row must end before it wraps. A start that is not a
// number is reported with its block.
// The blocks to blame are named in the order of the plan.
void checkClock(const QList<PlanMath::Block> &blocks, const PlanMath::Timeline &timeline,
                const RobotModel &model, QList<Issue> &issues)
{
    const double delayMs = std::max(model.startDelayMs, 0);
    const auto ms = [](double seconds) { return PlanMath::roundTo(seconds * 1000.0, 0); };
    QSet<int> lateIds;
    for (const PlanMath::JointSegments &entry : timeline.segments) {
        for (const PlanMath::Segment &segment : entry.segments) {
            const double endMs = delayMs + ms(segment.start) + ms(segment.duration);
            if (!std::isnan(segment.start) && !std::isnan(endMs) && !(endMs <= BOARD_CLOCK_LIMIT_MS))
                lateIds.insert(segment.blockId);
        }
    }
    QList<int> late;
    for (const PlanMath::Block &block : blocks) {
        if (lateIds.contains(block.blockId) && !late.contains(block.blockId))
            late.append(block.blockId);
    }
    const bool endsLate =
        !std::isnan(timeline.endTime) && delayMs + ms(timeline.endTime) > BOARD_CLOCK_LIMIT_MS;
    if (late.isEmpty() && !endsLate)
        return;
    issues.append(makeIssue(
        SEVERITY_ERROR, QStringLiteral("beyond-board-clock"),
        QStringLiteral("Sequence too long for the board's clock"),
        QStringLiteral("The sequence would end later than the ") + model.controller +
            QStringLiteral("'s 32-bit millisecond clock can count: about %1 days after "
                           "power-up, start delay included.")
                .arg(formatFixed(BoardProfile::MILLIS_MAX / 86400000.0, 1)),
        QStringLiteral("Start the marked blocks earlier or shorten them."), late));
}

void checkFlash(const PlanMath::Timeline &timeline, const RobotModel &model, QList<Issue> &issues)
{
    const qsizetype rows = rowCount(timeline);
    const int rowBytes = moveRowBytes(timeline);
    const qint64 bytes = estimatedFlashBytes(model, rows, rowBytes);
    if (bytes <= BOARD_FLASH_BYTES)
        return;
    issues.append(makeIssue(
        SEVERITY_ERROR, QStringLiteral("sketch-too-large"),
        QStringLiteral("Too many movements for the board's memory"),
        QString::number(rows) + QStringLiteral(" movements need an estimated ") +
            QString::number(bytes) + QStringLiteral(" bytes of flash, more than the ") +
            QString::number(BOARD_FLASH_BYTES) + QStringLiteral(" bytes the ") + model.controller +
            QStringLiteral(" holds. The estimate errs on the safe side."),
        QStringLiteral("Remove movements: about ") +
            QString::number(maxRowsInFlash(model, rowBytes)) +
            QStringLiteral(" fit on this board.")));
}


// The issue takes over the overlap's block ids, so the blocks involved end up in errorBlockIds
// when validate() makes its tally.
Issue overlapIssue(const PlanMath::Overlap &overlap, const RobotModel &model)
{
    // Overlaps only arise on joints of the model, so the lookup cannot miss.
    const Joint *joint = RobotModels::findJoint(&model, overlap.jointId);
    const QString name = joint ? joint->name : overlap.jointId;
    return makeIssue(
        SEVERITY_ERROR, QStringLiteral("same-axis-overlap"),
        name + QStringLiteral(": overlapping blocks"),
        QStringLiteral("Two ") + name +
            QStringLiteral(" blocks run at the same time. One servo can only follow one target "
                           "at a time."),
        QStringLiteral("Move one block later on the timeline, or shorten the first one. Blocks on "
                       "DIFFERENT axes may overlap freely – that is how simultaneous movement is "
                       "expressed."),
        overlap.blockIds);
}

// The bands of allowedRangeText, low band first; none when no angle within jointB's limits
// keeps the rule.
QStringList allowedBands(const Constraint &rule, double angleA, const Joint &jointB)
{
    const double minDifference = rule.minDifference.value_or(0.0);
    const double maxDifference = rule.maxDifference.value_or(0.0);
    QStringList bands;
    const auto addBand = [&bands](double lo, double hi) {
        if (hi >= lo)
            bands.append(angleText(lo) + QStringLiteral("°–") + angleText(hi) + u'°');
    };
    addBand(std::max(angleA - maxDifference, jointB.mechMin),
            std::min(angleA - minDifference, jointB.mechMax));
    addBand(std::max(angleA + minDifference, jointB.mechMin),
            std::min(angleA + maxDifference, jointB.mechMax));
    return bands;
}

Issue reportWindow(const PlanMath::Timeline &timeline, const Constraint &rule, const Joint &jointA,
                   const Joint &jointB, const ViolationWindow &window, bool lastsToEnd)
{
    const QList<int> blockIds =
        PlanMath::responsibleBlockIds(timeline, {rule.jointA, rule.jointB}, window.worstTime);
    const bool startingPose = window.from < SAME_MOMENT && blockIds.isEmpty();

    const QString &nameA = jointA.name;
    const QString &nameB = jointB.name;
    QString message;
    QString hint;
    if (rule.type == QLatin1String("angleDifference")) {
        const double difference = std::abs(window.worstA - window.worstB);
        const double minDifference = rule.minDifference.value_or(0.0);
        const double maxDifference = rule.maxDifference.value_or(0.0);
        message = nameA + QStringLiteral(" = ") + angleText(window.worstA) +
                  QStringLiteral("° and ") + nameB + QStringLiteral(" = ") +
                  angleText(window.worstB) + QStringLiteral("° give a difference of ") +
                  angleText(difference) + QStringLiteral("°, which is ") +
                  (difference < minDifference ? QStringLiteral("below") : QStringLiteral("above")) +
                  QStringLiteral(" the allowed ") + angleText(minDifference) +
                  QStringLiteral("°–") + angleText(maxDifference) + QStringLiteral("° band.");
        const QStringList bands = allowedBands(rule, window.worstA, jointB);
        hint = QStringLiteral("At ") + timeText(window.worstTime) + QStringLiteral(" s, with ") +
               nameA + QStringLiteral(" at ") + angleText(window.worstA) + QStringLiteral("°, ");
        if (bands.isEmpty()) {
            hint += QStringLiteral("no angle of ") + nameB +
                    QStringLiteral(" within its limits (") + angleText(jointB.mechMin) +
                    QStringLiteral("°–") + angleText(jointB.mechMax) +
                    QStringLiteral("°) keeps this rule: move ") + nameA +
                    QStringLiteral(" elsewhere first.");
        } else {
            hint += nameB + QStringLiteral(" must be within ") +
                    bands.join(QStringLiteral(" or ")) + u'.';
        }
    } else {
        message = nameA + QStringLiteral(" = ") + angleText(window.worstA) +
                  QStringLiteral("° is above ") + nameB + QStringLiteral(" = ") +
                  angleText(window.worstB) + QStringLiteral("°, by ") +
                  angleText(window.worstA - window.worstB) + QStringLiteral("°. ") + nameA +
                  QStringLiteral(" must stay at or below ") + nameB + u'.';
        hint = QStringLiteral("At ") + timeText(window.worstTime) +
               QStringLiteral(" s, either raise ") + nameB + QStringLiteral(" to at least ") +
               angleText(window.worstA) + QStringLiteral("° or lower ") + nameA +
               QStringLiteral(" to at most ") + angleText(window.worstB) + QStringLiteral("°.");
    }
    if (startingPose) {
        hint = QStringLiteral("The starting pose already breaks this rule. Adjust the start angles "
                              "in ") +
               SERVO_SECTION_HINT + QStringLiteral(", or add an opening movement.");
    }

    Issue issue =
        makeIssue(SEVERITY_ERROR, QStringLiteral("constraint-") + rule.id,
                  rule.title + QStringLiteral(" violated ") + windowText(window, lastsToEnd),
                  message, hint, blockIds);
    issue.time = window.worstTime;
    return issue;
}

// Keeps the order in which the ids first turn up, which a set would lose.
void appendOnce(QList<int> &list, const QList<int> &ids)
{
    for (int id : ids) {
        if (!list.contains(id))
            list.append(id);
    }
}

// ---- Between the samples: the motion of a rule's two joints solved piece by piece ----------

using Cubic = std::array<double, 4>; // Σ c[i]·u^i

// Evaluates from the highest power inwards, which needs no separate powers of u. For the
// coefficients 1, 2, 0, 1 and u = 2 the steps give 2, 6, and 13, the same as 1 + 4 + 8.
double valueOf(const Cubic &c, double u)
{
    return ((c[3] * u + c[2]) * u + c[1]) * u + c[0];
}

// The same cubic around an origin `shift` later: c'(v) = c(v + shift).
Cubic shiftedBy(const Cubic &c, double shift)
{
    // The new coefficients are the value, the slope and half the second derivative at the shift,
    // while the cubic term stays. For example u² shifted by 1 turns from 0, 0, 1, 0 into 1, 2, 1,
    // 0, which is (v + 1)².
    return {valueOf(c, shift), c[1] + shift * (2.0 * c[2] + 3.0 * c[3] * shift),
            c[2] + 3.0 * c[3] * shift, c[3]};
}

// A joint's angle on one piece of its motion as a cubic of (t − origin).
Cubic angleCurve(const PlanMath::MotionPiece &piece, double origin)
{
    // A resting joint has one angle throughout, so its origin plays no part. A moving one is
    // rebased to the origin asked for; both joints must share it before analyse() may subtract
    // their coefficients.
    if (!piece.moving)
        return {piece.curve[0], 0.0, 0.0, 0.0};
    return shiftedBy(piece.curve, origin - piece.origin);
}

// A stretch of time in which each of the two joints follows one piece of its motion.
struct Stretch
{
    // The two pointers refer to elements of the lists given to stretchesOf(), so those lists must
    // outlive the stretches and stay unchanged meanwhile.
    double begin = 0.0;
    double end = 0.0;
    const PlanMath::MotionPiece *a = nullptr;
    const PlanMath::MotionPiece *b = nullptr;
};

// The common refinement of two joints' pieces, in time order, from −∞ to +∞.
std::vector<Stretch> stretchesOf(const QList<PlanMath::MotionPiece> &piecesA,
                                 const QList<PlanMath::MotionPiece> &piecesB)
{
    // Walks both lists at once and cuts wherever either joint changes its piece. If A's pieces end
    // at 1, 3 and ∞ and B's at 2 and ∞, the stretches end at 1, 2, 3 and ∞.
    std::vector<Stretch> stretches;
    stretches.reserve(size_t(piecesA.size() + piecesB.size()));
    qsizetype i = 0;
    qsizetype j = 0;
    double begin = -std::numeric_limits<double>::infinity();
    while (i < piecesA.size() && j < piecesB.size()) {
        const double end = std::min(piecesA[i].end, piecesB[j].end);
        stretches.push_back({begin, end, &piecesA[i], &piecesB[j]});
        // The end is a copy of one of the two values, so comparing for equality is exact. When
        // both pieces end together both indices advance, which avoids a stretch of no length. Each
        // round advances at least one index, so the reserved size is enough.
        if (piecesA[i].end == end)
            ++i;
        if (piecesB[j].end == end)
            ++j;
        begin = end;
    }
    return stretches;
}

// The values of a − b at which the rule's deviation changes form or crosses `threshold`.
std::vector<double> levelsOf(const RuleShape &shape, double threshold)
{
    // An order rule changes form at 0, where a passes b, and is broken beyond the threshold.
    if (shape.kind == RuleShape::Order)
        return {0.0, threshold};
    std::vector<double> levels{0.0};
    // A spread rule depends on |a − b|, so each level is needed with both signs. For a band of 30
    // to 150 the rule counts as broken below 30 − threshold and above 150 + threshold; the levels
    // 30, 150 and 0 mark where the deviation bends.
    for (double level : {shape.minDifference, shape.maxDifference, shape.minDifference - threshold,
                         shape.maxDifference + threshold}) {
        levels.push_back(level);
        levels.push_back(-level);
    }
    return levels;
}

bool exceeds(const RuleShape &shape, double difference, double threshold)
{
    // Both rule types depend on the difference of the two angles alone, so the difference can
    // stand in for a with b at 0.
    return deviationOf(shape, difference, 0.0) > threshold;
}

// The roots of c'(u) inside (0, length).
void criticalPoints(const Cubic &c, double length, std::vector<double> &out)
{
    // These are the coefficients of the derivative, a·u² + b·u + k. The roots go out unsorted and
    // may be followed by others, so the caller has to sort.
    const double a = 3.0 * c[3];
    const double b = 2.0 * c[2];
    const double k = c[1];
    const auto keep = [&](double u) {
        if (u > 0.0 && u < length)
            out.push_back(u);
    };
    // Without a cubic term the derivative is a straight line with at most one root. If b is 0 as
    // well, the slope is constant and there is no separate turning point.
    if (a == 0.0) {
        if (b != 0.0)
            keep(-k / b);
        return;
    }
    const double discriminant = b * b - 4.0 * a * k;
    if (discriminant < 0.0)
        return;
    // The stable form: no cancellation between -b and the square root.
    const double q = -0.5 * (b + std::copysign(std::sqrt(discriminant), b));
    // With b and k both 0, q is 0 as well, and k / q would not be a number.
    if (q == 0.0) {
        keep(0.0);
        return;
    }
    // The product of the two roots is k / a, so the second follows from the first as k / q. For u²
    // − 5u + 6, q is 3 and the roots are 3 and 6 / 3 = 2.
    keep(q / a);
    keep(k / q);
}

// The u in [lo, hi] where the monotone c(u) − level changes sign, to double precision.
double crossing(const Cubic &c, double level, double lo, double hi)
{
    // Plain bisection. The level must lie between the values at lo and hi; the loop then keeps lo
    // on the side it started on and hi on the other, so the crossing stays between them.
    const bool lowBelow = valueOf(c, lo) < level;
    for (;;) {
        const double mid = lo + (hi - lo) / 2.0;
        // When lo and hi are neighbouring doubles the midpoint falls on one of them. That is the
        // end of the loop, which needs no tolerance or iteration limit.
        if (!(mid > lo && mid < hi))
            return mid;
        if ((valueOf(c, mid) < level) == lowBelow)
            lo = mid;
        else
            hi = mid;
    }
}

// A stretch of time in which the rule is broken, with the instants where its deviation can
// peak: its ends and the turning points of a − b inside.
struct BrokenSpan
{
    double from = 0.0;
    double to = 0.0;
    std::vector<double> candidates; // ascending, absolute
};

// The spans of (x0, x1) in which the deviation exceeds `threshold` while a − b is
// difference(t − x0); `levels` are levelsOf(shape, threshold).
void spansAbove(const Cubic &difference, double x0, double x1, const RuleShape &shape,
                double threshold, const std::vector<double> &levels, std::vector<BrokenSpan> &out)
{
    const double length = x1 - x0;
    std::vector<double> splits{0.0};
    criticalPoints(difference, length, splits);
    splits.push_back(length);
    std::sort(splits.begin(), splits.end());

    // Between consecutive splits a − b is monotone; the rule's test can only change where it
    // crosses a level.
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    std::vector<double> values;
    values.reserve(splits.size());
    for (double u : splits) {
        values.push_back(valueOf(difference, u));
        lowest = std::min(lowest, values.back());
        highest = std::max(highest, values.back());
    }
    const bool crosses = std::any_of(levels.begin(), levels.end(), [&](double level) {
        return level >= lowest && level <= highest;
    });
    if (!crosses && !exceeds(shape, values.front(), threshold))
        return;

    const size_t monotoneCount = splits.size() - 1;
    if (crosses) {
        for (size_t i = 0; i < monotoneCount; ++i) {
            for (double level : levels) {
                if ((values[i] < level) != (values[i + 1] < level))
                    splits.push_back(crossing(difference, level, splits[i], splits[i + 1]));
            }
        }
        std::sort(splits.begin(), splits.end());
    }

    // The instant at offset u. The stretch's own ends are taken as they are: x0 + (x1 − x0) may
    // round to just below x1, and a span ending there would leave out the sample at x1 (the last
    // one of the schedule, when x1 is the end of the sampling).
    const auto at = [&](double u) { return u >= length ? x1 : x0 + u; };
    // Each piece between splits is broken throughout or kept throughout: ask its middle.
    const auto inside = [&](double u) {
        const double t = at(u);
        if (t <= x0)
            return std::nextafter(x0, x1);
        if (t >= x1)
            return std::nextafter(x1, x0);
        return t;
    };
    bool open = false;
    for (size_t i = 0; i + 1 < splits.size(); ++i) {
        const double lo = splits[i];
        const double hi = splits[i + 1];
        if (!(hi > lo))
            continue;
        if (!exceeds(shape, valueOf(difference, lo + (hi - lo) / 2.0), threshold)) {
            open = false;
            continue;
        }
        if (!open) {
            out.push_back({at(lo), at(hi), {inside(lo)}});
            open = true;
        }
        BrokenSpan &span = out.back();
        span.to = at(hi);
        if (span.candidates.back() < inside(hi))
            span.candidates.push_back(inside(hi));
    }
}

// What solving a rule's motion found within the sampled span of time, in time order.
struct RuleAnalysis
{
    // Where the rule is broken.
    std::vector<BrokenSpan> broken;
    // Where a sample may find it broken: the deviation exceeds half the tolerance, or an angle
    // is not a finite number. Every sample elsewhere keeps the rule. `still`: neither joint
    // moves inside, so every sample strictly inside sees the same pose.
    struct Suspect
    {
        double from = 0.0;
        double to = 0.0;
        bool still = false;
    };
    std::vector<Suspect> suspects;
};

RuleAnalysis analyse(const PlanMath::Timeline &timeline, const Constraint &rule,
                     const RuleShape &shape, double first, double last)
{
    RuleAnalysis analysis;
    // With one sample time there is no span to solve. It goes in as a suspect of no length, so
    // sampledWindows() still visits it.
    if (!(first < last)) { // a single sample: nothing between, and it is checked as it is
        analysis.suspects.push_back({first, last, false});
        return analysis;
    }
    const QList<PlanMath::MotionPiece> piecesA = PlanMath::motionPieces(timeline, rule.jointA);
    const QList<PlanMath::MotionPiece> piecesB = PlanMath::motionPieces(timeline, rule.jointB);
    // Suspects are collected at half the tolerance, so a sample whose computed angle differs
    // slightly from the cubic's value is still visited. The verdict on the sample itself uses the
    // full tolerance.
    constexpr double SUSPECT = ANGLE_TOLERANCE / 2;
    const std::vector<double> brokenLevels = levelsOf(shape, ANGLE_TOLERANCE);
    const std::vector<double> suspectLevels = levelsOf(shape, SUSPECT);
    std::vector<BrokenSpan> spans;
    for (const Stretch &stretch : stretchesOf(piecesA, piecesB)) {
        // The first and last stretch reach to infinity, so they are cut to the sampled span before
        // x0 serves as an origin. Stretches wholly outside it come out empty and are skipped.
        const double x0 = std::max(stretch.begin, first);
        const double x1 = std::min(stretch.end, last);
        if (!(x1 > x0))
            continue;
        const bool still = !stretch.a->moving && !stretch.b->moving;
        const Cubic a = angleCurve(*stretch.a, x0);
        const Cubic b = angleCurve(*stretch.b, x0);
        // Both curves start at x0, so subtracting coefficient by coefficient gives the curve of a
        // − b.
        const Cubic difference = {a[0] - b[0], a[1] - b[1], a[2] - b[2], a[3] - b[3]};
        // Angles that are not finite numbers (a per-block error already) are left to the samples.
        if (!std::all_of(difference.begin(), difference.end(),
                         [](double c) { return std::isfinite(c); })) {
            // The whole stretch becomes a suspect, because no roots can be found for such a curve.
            analysis.suspects.push_back({x0, x1, still});
            continue;
        }
        spans.clear();
        spansAbove(difference, x0, x1, shape, SUSPECT, suspectLevels, spans);
        // What does not exceed half the tolerance cannot exceed the full one, so the second solve
        // is saved.
        if (spans.empty())
            continue;
        for (const BrokenSpan &span : spans)
            analysis.suspects.push_back({span.from, span.to, still});
        // Appends straight to the result. The stretches are walked in time order, so the broken
        // spans come out in time order as well.
        spansAbove(difference, x0, x1, shape, ANGLE_TOLERANCE, brokenLevels, analysis.broken);
    }
    return analysis;
}

// The windows of scanViolationWindows at the schedule's times, visiting only the suspect
// stretches: every sample elsewhere keeps the rule, and closes an open window.
QList<ViolationWindow> sampledWindows(const PlanMath::Timeline &timeline, const Constraint &rule,
                                      const RuleShape &shape,
                                      const PlanMath::SampleSchedule &schedule,
                                      const RuleAnalysis &analysis)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    PlanMath::AngleCursor cursorA(timeline, rule.jointA);
    PlanMath::AngleCursor cursorB(timeline, rule.jointB);
    QList<ViolationWindow> windows;
    bool open = false;
    // Carries the time of the last sample visited from one suspect to the next; visit() relies on
    // it to skip repeats and to notice samples left out.
    double lastVisited = -infinity;
    // `adjacent`: no sample lies between the last one visited and t.
    const auto visit = [&](double t, bool adjacent) {
        // Neighbouring suspects may share an end time, so a sample can be offered twice. Dropping
        // it keeps a sample from being counted again and keeps the times given to the cursors
        // ascending.
        if (!(t > lastVisited))
            return;
        // A sample that was left out keeps the rule, so an open window must not reach across it.
        // With samples at 0.1, 0.2 and 0.3 s, going from 0.1 straight to 0.3 finds 0.2 as the next
        // one and closes the window.
        if (open && !adjacent)
            open = schedule.atOrAfter(std::nextafter(lastVisited, infinity)) == t;
        lastVisited = t;
        const double a = cursorA.angleAt(t);
        const double b = cursorB.angleAt(t);
        scanSample(windows, open, t, a, b, deviationOf(shape, a, b));
    };
    for (const RuleAnalysis::Suspect &suspect : analysis.suspects) {
        if (!suspect.still) {
            // The first sample of a suspect may have unvisited ones before it; the rest follow
            // each other directly in the schedule.
            bool adjacent = false;
            for (double t : schedule.between(suspect.from, suspect.to)) {
                visit(t, adjacent);
                adjacent = true;
            }
            continue;
        }
        // The first and the last sample strictly inside stand for all those between them; the
        // ends themselves belong to the neighbouring motion.
        for (double t : schedule.between(suspect.from, suspect.from))
            visit(t, false);
        // The step to the next representable number excludes a sample that lies exactly on the end
        // of the stretch.
        const double firstInside = schedule.atOrAfter(std::nextafter(suspect.from, infinity));
        const double lastInside = schedule.atOrBefore(std::nextafter(suspect.to, -infinity));
        if (firstInside <= lastInside) {
            visit(firstInside, false);
            // Passed as adjacent although samples may lie between: they see the same resting pose,
            // so an open window rightly runs through them. When there is just one sample inside,
            // this second visit is dropped as a repeat.
            visit(lastInside, true);
        }
        // Picks up a sample that lies exactly on the end, if the schedule has one.
        for (double t : schedule.between(suspect.to, suspect.to))
            visit(t, false);
    }
    return windows;
}

// The windows between two consecutive samples that both keep the rule (by `sampled`), from the
// first to the last broken instant of each such gap.
QList<ViolationWindow> windowsBetweenSamples(const PlanMath::Timeline &timeline,
                                             const Constraint &rule, const RuleShape &shape,
                                             const PlanMath::SampleSchedule &schedule,
                                             const RuleAnalysis &analysis,
                                             const QList<ViolationWindow> &sampled)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    PlanMath::AngleCursor cursorA(timeline, rule.jointA);
    PlanMath::AngleCursor cursorB(timeline, rule.jointB);
    // Finds the first window that starts after t; the one before it is the sole candidate to
    // contain t. This needs the sampled windows sorted and free of overlaps.
    const auto brokenAtSample = [&](double t) {
        auto it = std::upper_bound(
            sampled.cbegin(), sampled.cend(), t,
            [](double time, const ViolationWindow &window) { return time < window.from; });
        return it != sampled.cbegin() && t <= (it - 1)->to;
    };

    QList<ViolationWindow> windows;
    double windowGap = -infinity; // the sample that opens the gap of windows.last()
    for (const BrokenSpan &span : analysis.broken) {
        // A span reaches into the gap holding its start and the one holding its end; a gap in
        // between has samples inside the span, which the scan found broken.
        std::pair<double, double> gaps[2];
        // Take samples at whole seconds and a span from 1.4 to 3.2. The first gap is 1 to 2 and
        // the second 3 to 4; the gap from 2 to 3 lies between samples that the span covers.
        gaps[0].first = schedule.atOrBefore(span.from);
        gaps[0].second = schedule.atOrAfter(std::nextafter(gaps[0].first, infinity));
        int gapCount = 1;
        // A span that ends at or before the next sample lies in a single gap, as 1.2 to 1.6 does
        // between 1 and 2.
        if (gaps[0].second < span.to) {
            gaps[1].second = schedule.atOrAfter(span.to);
            gaps[1].first = schedule.atOrBefore(std::nextafter(gaps[1].second, -infinity));
            gapCount = 2;
        }
        for (int k = 0; k < gapCount; ++k) {
            const auto [gapBegin, gapEnd] = gaps[k];
            // A gap needs a real sample at both ends. If either end is already in a sampled
            // window, the violation has been reported there and would show up twice.
            if (!std::isfinite(gapBegin) || !std::isfinite(gapEnd) || brokenAtSample(gapBegin) ||
                brokenAtSample(gapEnd))
                continue;
            // From here on only the part of the span inside this gap counts, so the reported times
            // do not pass the samples around it.
            const double from = std::max(span.from, gapBegin);
            const double to = std::min(span.to, gapEnd);
            if (!(to > from))
                continue;

            // The worst moment: the largest deviation of the motion itself, the earliest of
            // equals, among the candidates inside this gap.
            std::optional<ViolationWindow> worst;
            for (double candidate : span.candidates) {
                // Keeps the instant strictly between the two samples, both of which keep the rule.
                // The test below then drops a candidate that belongs to another part of the span.
                const double t = std::clamp(candidate, std::nextafter(gapBegin, gapEnd),
                                            std::nextafter(gapEnd, gapBegin));
                if (t < from || t > to)
                    continue;
                const double angleA = cursorA.angleAt(t);
                const double angleB = cursorB.angleAt(t);
                const double deviation = deviationOf(shape, angleA, angleB);
                // The angles come from the cursors and not from the solved curve, so a span is
                // confirmed by the same reading that the samples use. If no candidate passes, the
                // span is dropped.
                if (deviation > ANGLE_TOLERANCE && (!worst || deviation > worst->worstDeviation))
                    worst = ViolationWindow{from, to, t, deviation, angleA, angleB};
            }
            if (!worst)
                continue;
            // Spans in the same gap form one window: 1.2 to 1.3 and 1.6 to 1.7 between the samples
            // 1 and 2 are reported as 1.2 to 1.7, with the worse of the two worst moments.
            if (windowGap == gapBegin && !windows.isEmpty()) {
                extendWindow(windows.last(), to, *worst);
            } else {
                windows.append(*worst);
                windowGap = gapBegin;
            }
        }
    }
    return windows;
}

} // namespace

QList<ViolationWindow> exactViolationWindows(const PlanMath::Timeline &timeline,
                                             const Constraint &rule,
                                             const QList<double> &sampleTimes,
                                             const QList<ViolationWindow> &sampledWindows)
{
    // Returns just the windows between samples, not the sampled ones passed in. Those must come
    // from the same rule, timeline and sample times, since they decide which gaps count as
    // reported. The times must ascend, because the first and last bound the analysis.
    const RuleShape shape = shapeOf(rule);
    if (shape.kind == RuleShape::NotEvaluated || sampleTimes.isEmpty())
        return {};
    const PlanMath::SampleSchedule schedule = PlanMath::SampleSchedule::fromList(sampleTimes);
    const RuleAnalysis analysis =
        analyse(timeline, rule, shape, sampleTimes.constFirst(), sampleTimes.constLast());
    return windowsBetweenSamples(timeline, rule, shape, schedule, analysis, sampledWindows);
}

QList<ViolationWindow> violationWindows(const PlanMath::Timeline &timeline, const Constraint &rule,
                                        const PlanMath::SampleSchedule &schedule)
{
    const RuleShape shape = shapeOf(rule);
    if (shape.kind == RuleShape::NotEvaluated || schedule.isEmpty())
        return {};
    const RuleAnalysis analysis = analyse(timeline, rule, shape, schedule.first(), schedule.last());
    // The sampled windows have to be found first: the search between samples needs them to leave
    // out gaps that touch one.
    const QList<ViolationWindow> sampled =
        sampledWindows(timeline, rule, shape, schedule, analysis);
    const QList<ViolationWindow> between =
        windowsBetweenSamples(timeline, rule, shape, schedule, analysis, sampled);
    if (between.isEmpty())
        return sampled;
    QList<ViolationWindow> all;
    all.reserve(sampled.size() + between.size());
    // Both lists ascend by start time, as the merge requires, and on equal starts the sampled
    // window comes first.
    std::merge(sampled.cbegin(), sampled.cend(), between.cbegin(), between.cend(),
               std::back_inserter(all),
               [](const ViolationWindow &x, const ViolationWindow &y) { return x.from < y.from; });
    return all;
}

namespace {

// ---- The servo's speed -------------------------------------------------------------------

// The warning for a block whose explicit duration is shorter than its travel takes at the
// servo's rated speed. Natural speed, and blocks that the other checks reject (unknown joint or
// command, a duration or travel that is not a positive number), get none.
void checkSpeed(const PlanMath::Block &block, const RobotModel &model,
                const PlanMath::Timeline &timeline, QList<Issue> &issues)
{
    if (block.naturalDuration || !(block.duration > 0.0))
        return;
    const Joint *joint = RobotModels::findJoint(&model, block.jointId);
    if (!joint || (joint->role == RobotModels::JointRole::Gripper &&
                   !RobotModels::gripperCommand(joint, block.commandId)))
        return;
    const QList<PlanMath::Segment> *segments = timeline.segmentsOf(joint->id);
    if (!segments)
        return;
    const auto segment =
        std::find_if(segments->cbegin(), segments->cend(),
                     [&](const PlanMath::Segment &s) { return s.blockId == block.blockId; });
    if (segment == segments->cend())
        return;
    const double travel = std::abs(segment->to - segment->from);
    if (!std::isfinite(travel))
        return;
    const double natural = PlanMath::naturalDuration(model, segment->from, segment->to);
    if (!(segment->duration < natural - PlanMath::EPSILON))
        return;
    // Durations are set in hundredths: the least one that is long enough.
    double needed = PlanMath::roundTo(natural, 2);
    if (needed < natural)
        needed = PlanMath::roundTo(needed + 0.01, 2);
    const QString neededText = formatFixed(needed, 2);
    issues.append(makeIssue(SEVERITY_WARNING, QStringLiteral("too-fast"),
                            joint->name + QStringLiteral(": faster than the servo"),
                            QStringLiteral("Moving ") + angleText(travel) +
                                QStringLiteral("° in ") + formatFixed(segment->duration, 2) +
                                QStringLiteral(" s needs at least ") + neededText +
                                QStringLiteral(" s at the servo's rated speed."),
                            QStringLiteral("Lengthen the block to at least ") + neededText +
                                QStringLiteral(" s, or switch it to natural speed."),
                            {block.blockId}));
}

} // namespace

// Visits each sample given, one after the other, and lets scanSample() open, widen and close the
// windows. violationWindows() reaches its sampled windows through the suspects instead. A rule
// that is not evaluated has deviation 0 everywhere and yields an empty list.
QList<ViolationWindow> scanViolationWindows(const PlanMath::Timeline &timeline,
                                            const Constraint &rule,
                                            const QList<double> &sampleTimes)
{
    // The sample times ascend, so each joint's cursor answers in constant time.
    PlanMath::AngleCursor cursorA(timeline, rule.jointA);
    PlanMath::AngleCursor cursorB(timeline, rule.jointB);
    const RuleShape shape = shapeOf(rule); // the type is compared once, not per sample
    QList<ViolationWindow> windows;
    bool open = false;
    for (double t : sampleTimes) {
        const double a = cursorA.angleAt(t);
        const double b = cursorB.angleAt(t);
        scanSample(windows, open, t, a, b, deviationOf(shape, a, b));
    }
    return windows;
}

QString windowText(const ViolationWindow &window, bool lastsToEnd)
{
    if (lastsToEnd)
        return QStringLiteral("from ") + timeText(window.from) +
               QStringLiteral(" s to the end (the final pose holds it)");
    if (std::abs(window.from - window.to) < SAME_MOMENT)
        return QStringLiteral("at ") + timeText(window.from) + QStringLiteral(" s");
    return QStringLiteral("from ") + timeText(window.from) + QStringLiteral(" s to ") +
           timeText(window.to) + QStringLiteral(" s");
}

QString allowedRangeText(const Constraint &rule, double angleA, const Joint &jointB)
{
    const QStringList bands = allowedBands(rule, angleA, jointB);
    if (bands.isEmpty())
        return QStringLiteral("no value inside the mechanical limits of ") + jointB.name;
    return bands.join(QStringLiteral(" or "));
}

// Measured with avr-g++ -Os against Debian's Arduino core: the demo's sketch takes about 8.9 KB
// besides its rows with our stand-in of the PWM driver library, which is smaller than the real
// one; each servo and gripper command adds a few dozen bytes, each row exactly its size.
// The fixed part allows 2 KB more for the real library, and every figure is rounded up.
namespace {
constexpr qint64 FLASH_FIXED_BYTES = 11200;
constexpr qint64 FLASH_PER_SERVO_BYTES = 64;
constexpr qint64 FLASH_PER_COMMAND_BYTES = 48;
constexpr int WIDE_ROW_FIELD_EXTRA_BYTES = 2; // a 4-byte start step or duration instead of 2

qint64 fixedFlashBytes(const RobotModel &model)
{
    qint64 commands = 0;
    for (const Joint &joint : model.joints)
        commands += joint.commands ? joint.commands->size() : 0;
    return FLASH_FIXED_BYTES + FLASH_PER_SERVO_BYTES * model.joints.size() +
           FLASH_PER_COMMAND_BYTES * commands;
}

// Whole milliseconds as the sketch writes them: rounded half up.
double wholeMs(double seconds)
{
    return PlanMath::roundTo(seconds * 1000.0, 0);
}
} // namespace

int moveRowBytes(qint64 longestStepMs, qint64 longestDurationMs)
{
    return NARROW_ROW_BYTES +
           (longestStepMs > NARROW_ROW_FIELD_MAX_MS ? WIDE_ROW_FIELD_EXTRA_BYTES : 0) +
           (longestDurationMs > NARROW_ROW_FIELD_MAX_MS ? WIDE_ROW_FIELD_EXTRA_BYTES : 0);
}

int moveRowBytes(const PlanMath::Timeline &timeline)
{
    std::vector<double> starts;
    double longestDuration = 0.0;
    for (const PlanMath::JointSegments &entry : timeline.segments) {
        for (const PlanMath::Segment &segment : entry.segments) {
            starts.push_back(wholeMs(segment.start));
            longestDuration = std::max(longestDuration, wholeMs(segment.duration));
        }
    }
    std::sort(starts.begin(), starts.end());
    double longestStep = 0.0, previous = 0.0;
    for (const double start : starts) {
        longestStep = std::max(longestStep, start - previous);
        previous = start;
    }
    // Anything past 64 bits (or not a number) is wide as well: the clock check reports it.
    const auto ms = [](double value) {
        return value >= 0.0 && value <= 9e18 ? qint64(value) : NARROW_ROW_FIELD_MAX_MS + 1;
    };
    return moveRowBytes(ms(longestStep), ms(longestDuration));
}

qint64 estimatedFlashBytes(const RobotModel &model, qsizetype rows, int rowBytes)
{
    return fixedFlashBytes(model) + qint64(rowBytes) * qint64(rows);
}

qsizetype maxRowsInFlash(const RobotModel &model, int rowBytes)
{
    return qsizetype(
        std::max<qint64>(0, (BOARD_FLASH_BYTES - fixedFlashBytes(model)) / std::max(rowBytes, 1)));
}

ValidationResult validate(const QList<PlanMath::Block> &blocks, const RobotModel *model)
{
    ValidationResult result;
    if (!model) {
        result.ok = false;
        result.errorCount = 1;
        result.issues.append(makeIssue(
            SEVERITY_ERROR, QStringLiteral("no-model"), QStringLiteral("No robot selected"),
            QStringLiteral("Pick a robot model in the sidebar."), QString()));
        return result;
    }

    QList<Issue> &issues = result.issues;
    checkModel(*model, issues);
    const PlanMath::Timeline timeline = PlanMath::build(blocks, *model);
    for (const PlanMath::Block &block : blocks) {
        checkBlock(block, *model, issues);
        checkSpeed(block, *model, timeline, issues);
    }

    for (const PlanMath::Overlap &overlap : timeline.overlaps)
        issues.append(overlapIssue(overlap, *model));

    // Every rule sees the same sample times, found near where each rule needs them.
    std::optional<PlanMath::SampleSchedule> schedule;
    for (const Constraint &rule : model->constraints) {
        if (!rule.enabled || shapeOf(rule).kind == RuleShape::NotEvaluated)
            continue;
        const Joint *jointA = RobotModels::findJoint(model, rule.jointA);
        const Joint *jointB = RobotModels::findJoint(model, rule.jointB);
        if (!jointA || !jointB)
            continue;
        if (!schedule)
            schedule.emplace(timeline, SAMPLE_STEP, HOLD_PADDING);
        const QList<ViolationWindow> windows = violationWindows(timeline, rule, *schedule);
        for (const ViolationWindow &window : windows) {
            // Past the plan's end the sampling only looks at the final pose, which the sketch
            // holds: a break that reaches the last sample lasts to the end, and is drawn up to
            // the plan's end.
            const bool lastsToEnd = window.to >= schedule->last() - SAME_MOMENT;
            issues.append(reportWindow(timeline, rule, *jointA, *jointB, window, lastsToEnd));
            const double to = lastsToEnd && std::isfinite(timeline.endTime)
                                  ? std::max(window.from, std::min(window.to, timeline.endTime))
                                  : window.to;
            result.ruleWindows.append({rule.id, window.from, to, lastsToEnd});
        }
    }

    checkClock(blocks, timeline, *model, issues);
    checkFlash(timeline, *model, issues);

    for (const Issue &issue : issues) {
        if (issue.severity == SEVERITY_ERROR) {
            ++result.errorCount;
            appendOnce(result.errorBlockIds, issue.blockIds);
        } else {
            ++result.warningCount;
            appendOnce(result.warningBlockIds, issue.blockIds);
        }
    }
    result.ok = result.errorCount == 0;
    result.endTime = timeline.endTime;
    result.timeline = timeline;
    return result;
}

bool concernsModel(const QString &code)
{
    static const QStringList modelCodes = {
        QStringLiteral("setting-out-of-range"),
        QStringLiteral("channel-out-of-range"),
        QStringLiteral("channel-clash"),
        QStringLiteral("limits-out-of-range"),
        QStringLiteral("start-angle-out-of-limits"),
        QStringLiteral("pulse-out-of-range"),
        QStringLiteral("servo-name-clash"),
        QStringLiteral("command-out-of-range"),
        QStringLiteral("rule-out-of-range"),
        QStringLiteral("pwm-frequency-unreachable"),
        QStringLiteral("no-pulse-range"),
        QStringLiteral("narrow-pulse-range"),
        QStringLiteral("rule-band-impossible"),
    };
    return modelCodes.contains(code);
}

} // namespace Validator
