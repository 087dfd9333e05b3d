#include "validator.h"

#include <algorithm>
#include <cmath>
#include <utility>

using PlanMath::formatFixed;
using RobotModels::Constraint;
using RobotModels::Joint;
using RobotModels::RobotModel;

namespace Validator {

namespace {

// Tolerance of angle comparisons, degrees.
constexpr double ANGLE_TOLERANCE = 0.000001;
// Window ends closer than this are one moment.
constexpr double SAME_MOMENT = 0.0001;

const QString SEVERITY_ERROR = QStringLiteral("error");
const QString SEVERITY_WARNING = QStringLiteral("warning");

QString angleText(double value)
{
    return formatFixed(value, 1);
}

QString timeText(double value)
{
    return formatFixed(value, 2);
}

Issue makeIssue(const QString &severity, const QString &code, const QString &title,
                const QString &message, const QString &hint, QList<int> blockIds = {})
{
    return Issue{severity, code, title, message, hint, std::move(blockIds), -1.0};
}

// What the sampling needs of a rule, with its type resolved once.
struct RuleShape
{
    enum Kind { NotEvaluated, Difference, Order } kind = NotEvaluated;
    double minDifference = 0.0;
    double maxDifference = 0.0;
};

RuleShape shapeOf(const Constraint &rule)
{
    if (rule.type == QLatin1String("angleOrder"))
        return {RuleShape::Order};
    if (rule.type == QLatin1String("angleDifference") && rule.minDifference && rule.maxDifference)
        return {RuleShape::Difference, *rule.minDifference, *rule.maxDifference};
    return {};
}

double deviationOf(const RuleShape &shape, double a, double b)
{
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
    if (joint->role == QLatin1String("gripper") &&
        !RobotModels::gripperCommand(joint, block.commandId)) {
        issues.append(makeIssue(SEVERITY_ERROR, QStringLiteral("bad-command"),
                                name + QStringLiteral(": unknown command"),
                                QStringLiteral("The gripper command \"") + block.commandId +
                                    QStringLiteral("\" is not defined."),
                                QStringLiteral("Pick Grip or Release in the block inspector."),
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
                                    QStringLiteral("° is outside the MG996R command range ") +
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
            QStringLiteral("Change the angle, or widen the limits in Robot Model → Hardware."),
            ids));
    }

    if (block.startTime < -PlanMath::EPSILON) {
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

Issue reportWindow(const PlanMath::Timeline &timeline, const Constraint &rule, const Joint &jointA,
                   const Joint &jointB, const ViolationWindow &window)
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
        hint = QStringLiteral("At ") + timeText(window.worstTime) + QStringLiteral(" s, with ") +
               nameA + QStringLiteral(" at ") + angleText(window.worstA) + QStringLiteral("°, ") +
               nameB + QStringLiteral(" must be within ") +
               allowedRangeText(rule, window.worstA, jointB) + u'.';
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
                              "in Robot Model → Servo channels, or add an opening movement.");
    }

    Issue issue = makeIssue(SEVERITY_ERROR, QStringLiteral("constraint-") + rule.id,
                            rule.title + QStringLiteral(" violated ") + windowText(window), message,
                            hint, blockIds);
    issue.time = window.worstTime;
    return issue;
}

void appendOnce(QList<int> &list, const QList<int> &ids)
{
    for (int id : ids) {
        if (!list.contains(id))
            list.append(id);
    }
}

} // namespace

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
        const double deviation = deviationOf(shape, a, b);
        if (!(deviation > ANGLE_TOLERANCE)) {
            open = false;
            continue;
        }
        if (!open) {
            windows.append(ViolationWindow{t, t, t, deviation, a, b});
            open = true;
            continue;
        }
        ViolationWindow &window = windows.last();
        window.to = t;
        // Strictly greater: of equally bad moments the earliest stays.
        if (deviation > window.worstDeviation) {
            window.worstDeviation = deviation;
            window.worstTime = t;
            window.worstA = a;
            window.worstB = b;
        }
    }
    return windows;
}

QString windowText(const ViolationWindow &window)
{
    if (std::abs(window.from - window.to) < SAME_MOMENT)
        return QStringLiteral("at ") + timeText(window.from) + QStringLiteral(" s");
    return QStringLiteral("from ") + timeText(window.from) + QStringLiteral(" s to ") +
           timeText(window.to) + QStringLiteral(" s");
}

QString allowedRangeText(const Constraint &rule, double angleA, const Joint &jointB)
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
    if (bands.isEmpty())
        return QStringLiteral("no value inside the mechanical limits of ") + jointB.name;
    return bands.join(QStringLiteral(" or "));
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
    for (const PlanMath::Block &block : blocks)
        checkBlock(block, *model, issues);

    const PlanMath::Timeline timeline = PlanMath::build(blocks, *model);
    for (const PlanMath::Overlap &overlap : timeline.overlaps)
        issues.append(overlapIssue(overlap, *model));

    // Every rule sees the same sample times, taken once when the first rule needs them.
    QList<double> times;
    bool sampled = false;
    for (const Constraint &rule : model->constraints) {
        if (!rule.enabled || shapeOf(rule).kind == RuleShape::NotEvaluated)
            continue;
        const Joint *jointA = RobotModels::findJoint(model, rule.jointA);
        const Joint *jointB = RobotModels::findJoint(model, rule.jointB);
        if (!jointA || !jointB)
            continue;
        if (!sampled) {
            times = PlanMath::sampleTimes(timeline, SAMPLE_STEP, HOLD_PADDING);
            sampled = true;
        }
        const QList<ViolationWindow> windows = scanViolationWindows(timeline, rule, times);
        for (const ViolationWindow &window : windows)
            issues.append(reportWindow(timeline, rule, *jointA, *jointB, window));
    }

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

} // namespace Validator
