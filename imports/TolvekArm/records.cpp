#include "records.h"

#include <QJSValue>

#include <cmath>

namespace Records {

using namespace RobotModels;

namespace {

QString text(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toString();
}

double number(const QVariantMap &map, const char *key, double fallback = 0.0)
{
    const QVariant value = map.value(QLatin1String(key));
    if (!value.isValid())
        return fallback;
    bool ok = false;
    const double result = value.toDouble(&ok);
    return ok ? result : qQNaN();
}

int whole(const QVariantMap &map, const char *key, int fallback = 0)
{
    const QVariant value = map.value(QLatin1String(key));
    if (!value.isValid())
        return fallback;
    // Numbers from QML arrive as doubles; whole-number fields keep the integer part.
    const double result = value.toDouble();
    return qIsFinite(result) ? int(qBound(-2.0e9, result, 2.0e9)) : fallback;
}

bool flag(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toBool();
}

QVariantList listOf(const QVariant &value)
{
    if (value.canConvert<QJSValue>())
        return value.value<QJSValue>().toVariant().toList();
    return value.toList();
}

} // namespace

QVariantMap toVariant(const GripperCommand &command)
{
    return {{QStringLiteral("id"), command.id},
            {QStringLiteral("name"), command.name},
            {QStringLiteral("angle"), command.angle}};
}

QVariantMap toVariant(const Joint &joint)
{
    QVariantMap map{
        {QStringLiteral("id"), joint.id},
        {QStringLiteral("name"), joint.name},
        {QStringLiteral("role"), joint.role},
        {QStringLiteral("subtitle"), joint.subtitle},
        {QStringLiteral("channel"), joint.channel},
        {QStringLiteral("nominalMin"), joint.nominalMin},
        {QStringLiteral("nominalMax"), joint.nominalMax},
        {QStringLiteral("mechMin"), joint.mechMin},
        {QStringLiteral("mechMax"), joint.mechMax},
        {QStringLiteral("homeAngle"), joint.homeAngle},
        {QStringLiteral("minPulseUs"), joint.minPulseUs},
        {QStringLiteral("maxPulseUs"), joint.maxPulseUs},
        {QStringLiteral("inverted"), joint.inverted},
        {QStringLiteral("accent"), joint.accent},
        {QStringLiteral("motion"), jointMotionKey(joint.motion)},
        {QStringLiteral("linkLengthMm"), joint.linkLengthMm},
        {QStringLiteral("zeroDirection"), joint.zeroDirection},
        {QStringLiteral("pitchFromGround"), joint.pitchFromGround},
    };
    if (joint.commands) {
        QVariantList commands;
        for (const GripperCommand &command : *joint.commands)
            commands.append(toVariant(command));
        map.insert(QStringLiteral("commands"), commands);
    }
    return map;
}

QVariantMap toVariant(const Constraint &constraint)
{
    QVariantMap map{
        {QStringLiteral("id"), constraint.id},
        {QStringLiteral("type"), constraint.type},
        {QStringLiteral("enabled"), constraint.enabled},
        {QStringLiteral("jointA"), constraint.jointA},
        {QStringLiteral("jointB"), constraint.jointB},
        {QStringLiteral("title"), constraint.title},
        {QStringLiteral("description"), constraint.description},
    };
    if (constraint.minDifference)
        map.insert(QStringLiteral("minDifference"), *constraint.minDifference);
    if (constraint.maxDifference)
        map.insert(QStringLiteral("maxDifference"), *constraint.maxDifference);
    return map;
}

QVariantMap toVariant(const RobotModel &model)
{
    QVariantList joints;
    for (const Joint &joint : model.joints)
        joints.append(toVariant(joint));
    QVariantList constraints;
    for (const Constraint &constraint : model.constraints) {
        QVariantMap map = toVariant(constraint);
        // Shown as its values stand, not as the catalogue first wrote it.
        map.insert(QStringLiteral("description"), RobotModels::ruleDescription(constraint, model));
        constraints.append(map);
    }
    return {
        {QStringLiteral("id"), model.id},
        {QStringLiteral("name"), model.name},
        {QStringLiteral("tagline"), model.tagline},
        {QStringLiteral("description"), model.description},
        {QStringLiteral("controller"), model.controller},
        {QStringLiteral("driver"), model.driver},
        {QStringLiteral("servoType"), model.servoType},
        {QStringLiteral("bus"), model.bus},
        {QStringLiteral("image"), model.image},
        {QStringLiteral("i2cAddress"), model.i2cAddress},
        {QStringLiteral("pwmFrequencyHz"), model.pwmFrequencyHz},
        {QStringLiteral("oscillatorHz"), model.oscillatorHz},
        {QStringLiteral("startupHoming"), model.startupHoming},
        {QStringLiteral("startDelayMs"), model.startDelayMs},
        {QStringLiteral("naturalSecondsPer60Deg"), model.naturalSecondsPer60Deg},
        {QStringLiteral("minDuration"), model.minDuration},
        {QStringLiteral("maxDuration"), model.maxDuration},
        {QStringLiteral("motionProfile"), model.motionProfile},
        {QStringLiteral("holdRefreshMs"), model.holdRefreshMs},
        {QStringLiteral("releaseAfterSequence"), model.releaseAfterSequence},
        {QStringLiteral("pwmDriverCode"), RobotModels::pwmDriverCodeKey(model.pwmDriverCode)},
        {QStringLiteral("liveSilenceRelease"), model.liveSilenceRelease},
        {QStringLiteral("joints"), joints},
        {QStringLiteral("constraints"), constraints},
    };
}

QVariantList toVariant(const QList<RobotModel> &models)
{
    QVariantList list;
    for (const RobotModel &model : models)
        list.append(toVariant(model));
    return list;
}

GripperCommand gripperCommandFromVariant(const QVariantMap &map)
{
    return {text(map, "id"), text(map, "name"), number(map, "angle")};
}

Joint jointFromVariant(const QVariantMap &map)
{
    Joint joint;
    joint.id = text(map, "id");
    joint.name = text(map, "name");
    joint.role = text(map, "role");
    joint.subtitle = text(map, "subtitle");
    joint.channel = whole(map, "channel");
    joint.nominalMin = number(map, "nominalMin", NOMINAL_MIN);
    joint.nominalMax = number(map, "nominalMax", NOMINAL_MAX);
    joint.mechMin = number(map, "mechMin", NOMINAL_MIN);
    joint.mechMax = number(map, "mechMax", NOMINAL_MAX);
    joint.homeAngle = number(map, "homeAngle");
    joint.minPulseUs = whole(map, "minPulseUs");
    joint.maxPulseUs = whole(map, "maxPulseUs");
    joint.inverted = flag(map, "inverted");
    joint.accent = text(map, "accent");
    joint.motion = jointMotionFromKey(text(map, "motion")).value_or(JointMotion::Other);
    joint.linkLengthMm = number(map, "linkLengthMm");
    joint.zeroDirection = number(map, "zeroDirection");
    joint.pitchFromGround = flag(map, "pitchFromGround");
    if (map.contains(QStringLiteral("commands"))) {
        QList<GripperCommand> commands;
        for (const QVariant &command : listOf(map.value(QStringLiteral("commands"))))
            commands.append(gripperCommandFromVariant(command.toMap()));
        joint.commands = commands;
    }
    return joint;
}

Constraint constraintFromVariant(const QVariantMap &map)
{
    Constraint constraint;
    constraint.id = text(map, "id");
    constraint.type = text(map, "type");
    constraint.enabled = flag(map, "enabled");
    constraint.jointA = text(map, "jointA");
    constraint.jointB = text(map, "jointB");
    if (map.contains(QStringLiteral("minDifference")))
        constraint.minDifference = number(map, "minDifference");
    if (map.contains(QStringLiteral("maxDifference")))
        constraint.maxDifference = number(map, "maxDifference");
    constraint.title = text(map, "title");
    constraint.description = text(map, "description");
    return constraint;
}

RobotModel modelFromVariant(const QVariantMap &map)
{
    RobotModel model;
    model.id = text(map, "id");
    model.name = text(map, "name");
    model.tagline = text(map, "tagline");
    model.description = text(map, "description");
    model.controller = text(map, "controller");
    model.driver = text(map, "driver");
    model.servoType = text(map, "servoType");
    model.bus = text(map, "bus");
    model.image = text(map, "image");
    model.i2cAddress = whole(map, "i2cAddress");
    model.pwmFrequencyHz = whole(map, "pwmFrequencyHz");
    model.oscillatorHz = whole(map, "oscillatorHz");
    model.startupHoming = flag(map, "startupHoming");
    model.startDelayMs = whole(map, "startDelayMs");
    model.naturalSecondsPer60Deg = number(map, "naturalSecondsPer60Deg");
    model.minDuration = number(map, "minDuration");
    model.maxDuration = number(map, "maxDuration");
    model.motionProfile = text(map, "motionProfile");
    model.holdRefreshMs = whole(map, "holdRefreshMs");
    model.releaseAfterSequence = flag(map, "releaseAfterSequence");
    model.liveSilenceRelease = flag(map, "liveSilenceRelease");
    model.pwmDriverCode = RobotModels::pwmDriverCodeFromKey(text(map, "pwmDriverCode"))
                              .value_or(RobotModels::PwmDriverCode::AdafruitLibrary);
    for (const QVariant &joint : listOf(map.value(QStringLiteral("joints"))))
        model.joints.append(jointFromVariant(joint.toMap()));
    for (const QVariant &constraint : listOf(map.value(QStringLiteral("constraints"))))
        model.constraints.append(constraintFromVariant(constraint.toMap()));
    return model;
}

QVariantMap toVariant(const PlanMath::Block &block)
{
    return {
        {QStringLiteral("blockId"), block.blockId},
        {QStringLiteral("jointId"), block.jointId},
        {QStringLiteral("role"), block.role},
        {QStringLiteral("targetAngle"), block.targetAngle},
        {QStringLiteral("commandId"), block.commandId},
        {QStringLiteral("startTime"), block.startTime},
        {QStringLiteral("duration"), block.duration},
        {QStringLiteral("naturalDuration"), block.naturalDuration},
    };
}

QVariantList toVariant(const QList<PlanMath::Block> &blocks)
{
    QVariantList list;
    for (const PlanMath::Block &block : blocks)
        list.append(toVariant(block));
    return list;
}

PlanMath::Block blockFromVariant(const QVariantMap &map)
{
    PlanMath::Block block;
    block.blockId = whole(map, "blockId");
    block.jointId = text(map, "jointId");
    block.role = text(map, "role");
    block.targetAngle = number(map, "targetAngle");
    block.commandId = text(map, "commandId");
    block.startTime = number(map, "startTime");
    block.duration = number(map, "duration", 1.0);
    block.naturalDuration = flag(map, "naturalDuration");
    return block;
}

QVariantMap toVariant(const PlanMath::Segment &segment)
{
    return {
        {QStringLiteral("blockId"), segment.blockId},
        {QStringLiteral("jointId"), segment.jointId},
        {QStringLiteral("start"), segment.start},
        {QStringLiteral("end"), segment.end},
        {QStringLiteral("duration"), segment.duration},
        {QStringLiteral("from"), segment.from},
        {QStringLiteral("to"), segment.to},
    };
}

QVariantMap toVariant(const PlanMath::Timeline &timeline)
{
    QVariantMap segments;
    for (const PlanMath::JointSegments &entry : timeline.segments) {
        QVariantList list;
        for (const PlanMath::Segment &segment : entry.segments)
            list.append(toVariant(segment));
        segments.insert(entry.jointId, list);
    }
    QVariantList overlaps;
    for (const PlanMath::Overlap &overlap : timeline.overlaps) {
        overlaps.append(QVariantMap{{QStringLiteral("jointId"), overlap.jointId},
                                    {QStringLiteral("blockIds"), toVariant(overlap.blockIds)}});
    }
    QVariantMap homeAngles;
    for (auto it = timeline.homeAngles.cbegin(); it != timeline.homeAngles.cend(); ++it)
        homeAngles.insert(it.key(), it.value());
    return {
        {QStringLiteral("segments"), segments},
        {QStringLiteral("overlaps"), overlaps},
        {QStringLiteral("endTime"), timeline.endTime},
        {QStringLiteral("homeAngles"), homeAngles},
        {QStringLiteral("motionProfile"), timeline.motionProfile},
    };
}

QVariantMap toVariant(const Validator::Issue &issue)
{
    return {
        {QStringLiteral("severity"), issue.severity},
        {QStringLiteral("code"), issue.code},
        {QStringLiteral("title"), issue.title},
        {QStringLiteral("message"), issue.message},
        {QStringLiteral("hint"), issue.hint},
        {QStringLiteral("blockIds"), toVariant(issue.blockIds)},
        {QStringLiteral("time"), issue.time},
    };
}

QVariantList toVariant(const QList<Validator::Issue> &issues)
{
    QVariantList list;
    for (const Validator::Issue &issue : issues)
        list.append(toVariant(issue));
    return list;
}

QVariantMap toVariant(const Validator::ValidationResult &result)
{
    return {
        {QStringLiteral("ok"), result.ok},
        {QStringLiteral("errorCount"), result.errorCount},
        {QStringLiteral("warningCount"), result.warningCount},
        {QStringLiteral("issues"), toVariant(result.issues)},
        {QStringLiteral("timeline"),
         result.timeline ? QVariant(toVariant(*result.timeline)) : QVariant()},
        {QStringLiteral("endTime"), result.endTime},
        {QStringLiteral("errorBlockIds"), toVariant(result.errorBlockIds)},
        {QStringLiteral("warningBlockIds"), toVariant(result.warningBlockIds)},
    };
}

QVariantList toVariant(const QList<int> &ids)
{
    QVariantList list;
    for (int id : ids)
        list.append(id);
    return list;
}

std::optional<double> finiteNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (std::isfinite(number))
            return number;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> flagValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return std::nullopt;
}

std::optional<QString> textValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return std::nullopt;
}

void setField(RobotModel &model, const QString &key, const QVariant &value)
{
    QVariantMap map = toVariant(model);
    map.insert(key, value);
    model = modelFromVariant(map);
}

void setField(Joint &joint, const QString &key, const QVariant &value)
{
    QVariantMap map = toVariant(joint);
    map.insert(key, value);
    joint = jointFromVariant(map);
}

void setField(Constraint &constraint, const QString &key, const QVariant &value)
{
    QVariantMap map = toVariant(constraint);
    map.insert(key, value);
    constraint = constraintFromVariant(map);
}

} // namespace Records
