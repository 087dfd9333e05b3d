#include "robotlibrary.h"

#include "projectdocument.h"
#include "records.h"

#include <QJSValue>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

using namespace RobotModels;

RobotLibrary::RobotLibrary(QObject *parent)
    : QObject(parent), m_catalogue(allModels()), m_catalogueVariant(Records::toVariant(m_catalogue)),
      m_current(tolvekArmDemo()), m_currentVariant(Records::toVariant(m_current))
{
}

RobotLibrary *RobotLibrary::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    return ProjectDocument::of(qmlEngine)->library();
}

QVariantList RobotLibrary::joints() const
{
    return m_currentVariant.value(QStringLiteral("joints")).toList();
}

QVariant RobotLibrary::joint(const QString &jointId) const
{
    const Joint *found = findJoint(&m_current, jointId);
    return found ? QVariant(Records::toVariant(*found)) : QVariant();
}

QString RobotLibrary::jointName(const QString &jointId) const
{
    const Joint *found = findJoint(&m_current, jointId);
    return found ? found->name : jointId;
}

QString RobotLibrary::jointAccent(const QString &jointId) const
{
    const Joint *found = findJoint(&m_current, jointId);
    return found ? found->accent : QStringLiteral("#8B5CF6");
}

int RobotLibrary::jointIndex(const QString &jointId) const
{
    for (qsizetype i = 0; i < m_current.joints.size(); ++i) {
        if (m_current.joints.at(i).id == jointId)
            return int(i);
    }
    return -1;
}

QVariant RobotLibrary::gripperCommand(const QString &jointId, const QString &commandId) const
{
    const GripperCommand *command =
        RobotModels::gripperCommand(findJoint(&m_current, jointId), commandId);
    return command ? QVariant(Records::toVariant(*command)) : QVariant();
}

QString RobotLibrary::channelInUse(int channel, const QString &exceptJointId) const
{
    for (const Joint &joint : m_current.joints) {
        if (joint.id != exceptJointId && joint.channel == channel)
            return joint.name;
    }
    return QString();
}

QVariantList RobotLibrary::settingWarnings() const
{
    QVariantList list;
    for (const SettingWarning &warning : RobotModels::settingWarnings(m_current))
        list.append(QVariantMap{{QStringLiteral("jointId"), warning.jointId},
                                {QStringLiteral("keys"), warning.keys},
                                {QStringLiteral("text"), warning.text}});
    return list;
}

QString RobotLibrary::settingWarning(const QString &jointId, const QString &key) const
{
    for (const SettingWarning &warning : RobotModels::settingWarnings(m_current)) {
        if (warning.jointId == jointId && warning.keys.contains(key))
            return warning.text;
    }
    return QString();
}

bool RobotLibrary::pulseReversed(const QString &jointId) const
{
    const Joint *found = findJoint(&m_current, jointId);
    return found && RobotModels::pulseReversed(*found);
}

void RobotLibrary::selectModel(const QString &modelId)
{
    if (m_current.id == modelId)
        return;
    replaceModel(clone(modelById(modelId)));
}

void RobotLibrary::resetHardwareToDefaults()
{
    const ProjectDocument::StepScope step(qobject_cast<ProjectDocument *>(parent()),
                                          QStringLiteral("reset hardware"));
    commitEdit(clone(modelById(m_current.id)));
}

namespace {

// A number for a field with a range: fitted into it (rounded first for a whole field), or
// nothing for a value that is not a finite number, which the setter refuses.
std::optional<double> fitted(const QVariant &value, const FieldRange &range)
{
    const std::optional<double> number = Records::finiteNumber(value);
    return number ? fitToRange(*number, range) : std::nullopt;
}

bool isOneOf(const QString &key, std::initializer_list<const char *> keys)
{
    return std::any_of(keys.begin(), keys.end(),
                       [&key](const char *candidate) { return key == QLatin1String(candidate); });
}

// A gripper's command list: at least one command, each with a text id (unique in the list), a
// text name and a finite angle, which is clamped into the servo's command range.
std::optional<QList<GripperCommand>> commandList(const QVariant &value, const Joint &joint)
{
    QVariantList entries = value.toList();
    if (value.canConvert<QJSValue>())
        entries = value.value<QJSValue>().toVariant().toList();
    if (entries.isEmpty())
        return std::nullopt;
    const FieldRange range = commandRange(joint);
    QList<GripperCommand> commands;
    QSet<QString> ids; // linear in the list's length, also for a hostile file's
    for (const QVariant &entry : entries) {
        const QVariantMap map = entry.toMap();
        const std::optional<QString> id = Records::textValue(map.value(QStringLiteral("id")));
        const std::optional<QString> name = Records::textValue(map.value(QStringLiteral("name")));
        const std::optional<double> angle = fitted(map.value(QStringLiteral("angle")), range);
        if (!id || !name || !angle)
            return std::nullopt;
        if (ids.contains(*id))
            return std::nullopt;
        ids.insert(*id);
        commands.append(GripperCommand{*id, *name, *angle});
    }
    return commands;
}

} // namespace

double RobotLibrary::pwmFrequencyFrom() const
{
    return RobotModels::pwmFrequencyRange(m_current.oscillatorHz).from;
}

double RobotLibrary::pwmFrequencyTo() const
{
    return RobotModels::pwmFrequencyRange(m_current.oscillatorHz).to;
}

QVariantMap RobotLibrary::ranges() const
{
    const auto entry = [](const FieldRange &range) {
        return QVariantMap{{QStringLiteral("from"), range.from}, {QStringLiteral("to"), range.to}};
    };
    QVariantMap map;
    for (const char *key : {"i2cAddress", "pwmFrequencyHz", "oscillatorHz",
                            "naturalSecondsPer60Deg", "startDelayMs", "holdRefreshMs"})
        map.insert(QLatin1String(key), entry(*modelFieldRange(QLatin1String(key))));
    map.insert(QStringLiteral("channel"), entry(CHANNEL_RANGE));
    map.insert(QStringLiteral("minPulseUs"), entry(PULSE_RANGE));
    map.insert(QStringLiteral("maxPulseUs"), entry(PULSE_RANGE));
    map.insert(QStringLiteral("minDifference"), entry(DIFFERENCE_RANGE));
    map.insert(QStringLiteral("maxDifference"), entry(DIFFERENCE_RANGE));
    return map;
}

double RobotLibrary::rangeFrom(const QString &key) const
{
    return ranges().value(key).toMap().value(QStringLiteral("from")).toDouble();
}

double RobotLibrary::rangeTo(const QString &key) const
{
    return ranges().value(key).toMap().value(QStringLiteral("to")).toDouble();
}

void RobotLibrary::setGripperCommandAngle(const QString &jointId, const QString &commandId,
                                          double angle)
{
    const Joint *joint = findJoint(&m_current, jointId);
    if (!joint || !joint->commands || !std::isfinite(angle))
        return;
    QVariantList commands;
    bool found = false;
    for (const GripperCommand &command : *joint->commands) {
        QVariantMap entry = Records::toVariant(command);
        if (command.id == commandId) {
            entry.insert(QStringLiteral("angle"),
                         std::clamp(angle, joint->mechMin, joint->mechMax));
            found = true;
        }
        commands.append(entry);
    }
    if (found)
        setJointProperty(jointId, QStringLiteral("commands"), commands);
}

void RobotLibrary::setModelProperty(const QString &key, const QVariant &value)
{
    RobotModel copy = clone(m_current);
    if (const std::optional<FieldRange> range = modelFieldRange(key)) {
        const std::optional<double> number = fitted(value, *range);
        if (!number)
            return;
        Records::setField(copy, key, *number);
    } else if (key == QLatin1String("motionProfile")) {
        const std::optional<QString> profile = Records::textValue(value);
        if (profile != QLatin1String("easeInOut") && profile != QLatin1String("linear"))
            return;
        copy.motionProfile = *profile;
    } else if (key == QLatin1String("pwmDriverCode")) {
        const std::optional<QString> text = Records::textValue(value);
        const std::optional<RobotModels::PwmDriverCode> code =
            text ? RobotModels::pwmDriverCodeFromKey(*text) : std::nullopt;
        if (!code)
            return;
        copy.pwmDriverCode = *code;
    } else if (isOneOf(key, {"startupHoming", "releaseAfterSequence", "liveSilenceRelease"})) {
        if (!Records::flagValue(value))
            return;
        Records::setField(copy, key, value);
    } else if (isOneOf(key, {"minDuration", "maxDuration"})) {
        // Not edited in the dialog: a positive number that keeps the shortest movement at or
        // below the longest, clamped into DURATION_RANGE.
        const std::optional<double> seconds = Records::finiteNumber(value);
        if (!seconds || *seconds <= 0.0)
            return;
        double &bound = key == QLatin1String("minDuration") ? copy.minDuration : copy.maxDuration;
        bound = *seconds;
        if (copy.minDuration > copy.maxDuration)
            return;
        bound = *fitToRange(bound, DURATION_RANGE);
    } else if (isOneOf(key, {"name", "tagline", "description", "controller", "driver",
                             "servoType", "bus", "image"})) {
        if (!Records::textValue(value))
            return;
        Records::setField(copy, key, value);
    } else {
        return; // the catalogue id names the model; the joints and rules are edited one by one
    }
    commitEdit(std::move(copy));
}

void RobotLibrary::setJointProperty(const QString &jointId, const QString &key,
                                    const QVariant &value)
{
    RobotModel copy = clone(m_current);
    Joint *joint = findJoint(&copy, jointId);
    if (!joint)
        return;
    if (const std::optional<FieldRange> range = jointFieldRange(*joint, key)) {
        const std::optional<double> number = fitted(value, *range);
        if (!number)
            return;
        Records::setField(*joint, key, *number);
    } else if (key == QLatin1String("inverted")) {
        if (!Records::flagValue(value))
            return;
        joint->inverted = value.toBool();
    } else if (isOneOf(key, {"name", "subtitle", "accent"})) {
        if (!Records::textValue(value))
            return;
        Records::setField(*joint, key, value);
    } else if (key == QLatin1String("commands") && joint->role == QLatin1String("gripper")) {
        const std::optional<QList<GripperCommand>> commands = commandList(value, *joint);
        if (!commands)
            return;
        joint->commands = *commands;
    } else {
        return; // the id, the role and the command range are not edited here
    }
    // Keep the limits and the start angle consistent, so no impossible combination is shown.
    if (key == QLatin1String("mechMin") && joint->mechMax < joint->mechMin)
        joint->mechMax = joint->mechMin;
    if (key == QLatin1String("mechMax") && joint->mechMin > joint->mechMax)
        joint->mechMin = joint->mechMax;
    joint->homeAngle = std::max(joint->mechMin, std::min(joint->mechMax, joint->homeAngle));
    commitEdit(std::move(copy));
}

void RobotLibrary::setConstraintProperty(const QString &constraintId, const QString &key,
                                         const QVariant &value)
{
    RobotModel copy = clone(m_current);
    const auto rule = std::find_if(copy.constraints.begin(), copy.constraints.end(),
                                   [&](const Constraint &c) { return c.id == constraintId; });
    if (rule == copy.constraints.end())
        return;
    if (const std::optional<FieldRange> range = constraintFieldRange(*rule, key)) {
        const std::optional<double> number = fitted(value, *range);
        if (!number)
            return;
        Records::setField(*rule, key, *number);
    } else if (key == QLatin1String("enabled")) {
        if (!Records::flagValue(value))
            return;
        rule->enabled = value.toBool();
    } else if (isOneOf(key, {"title", "description"})) {
        if (!Records::textValue(value))
            return;
        Records::setField(*rule, key, value);
    } else {
        return; // the id, the type and the joints are not edited here
    }
    commitEdit(std::move(copy));
}

void RobotLibrary::setPlanCheck(std::function<bool(const RobotModel &)> check)
{
    m_planCheck = std::move(check);
}

void RobotLibrary::commitEdit(RobotModel model)
{
    refreshRuleDescriptions(model);
    if (m_planCheck && !m_planCheck(model))
        return;
    replaceModel(std::move(model));
}

void RobotLibrary::replaceModel(RobotModel model)
{
    m_current = std::move(model);
    m_currentVariant = Records::toVariant(m_current);
    emit currentModelChanged();
}
