#include "robotlibrary.h"

#include "engineparts.h"
#include "records.h"
#include "robotfile.h"
#include "robotops.h"

#include <QSaveFile>

#include <QJSValue>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

using namespace RobotModels;

RobotLibrary::RobotLibrary(ProjectEditor &editor, QObject *parent)
    : QObject(parent), m_editor(editor), m_catalogue(allModels()),
      m_catalogueVariant(Records::toVariant(m_catalogue)),
      m_currentVariant(Records::toVariant(model()))
{
}

RobotLibrary *RobotLibrary::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    return EngineParts::documentPart<RobotLibrary>(qmlEngine);
}

QVariantList RobotLibrary::joints() const
{
    // Taken from the cached map, so reading the property does not convert the joints again.
    return m_currentVariant.value(QStringLiteral("joints")).toList();
}

QVariant RobotLibrary::joint(const QString &jointId) const
{
    const Joint *found = findJoint(&model(), jointId);
    return found ? QVariant(Records::toVariant(*found)) : QVariant();
}

QString RobotLibrary::jointName(const QString &jointId) const
{
    const Joint *found = findJoint(&model(), jointId);
    return found ? found->name : jointId;
}

QString RobotLibrary::jointAccent(const QString &jointId) const
{
    const Joint *found = findJoint(&model(), jointId);
    return found ? found->accent : QStringLiteral("#8B5CF6");
}

int RobotLibrary::jointIndex(const QString &jointId) const
{
    for (qsizetype i = 0; i < model().joints.size(); ++i) {
        if (model().joints.at(i).id == jointId)
            return int(i);
    }
    return -1;
}

QVariant RobotLibrary::gripperCommand(const QString &jointId, const QString &commandId) const
{
    const GripperCommand *command =
        RobotModels::gripperCommand(findJoint(&model(), jointId), commandId);
    return command ? QVariant(Records::toVariant(*command)) : QVariant();
}

QString RobotLibrary::channelInUse(int channel, const QString &exceptJointId) const
{
    for (const Joint &joint : model().joints) {
        if (joint.id != exceptJointId && joint.channel == channel)
            return joint.name;
    }
    return QString();
}

QVariantList RobotLibrary::settingWarnings() const
{
    QVariantList list;
    for (const SettingWarning &warning : RobotModels::settingWarnings(model()))
        list.append(QVariantMap{{QStringLiteral("jointId"), warning.jointId},
                                {QStringLiteral("keys"), warning.keys},
                                {QStringLiteral("text"), warning.text}});
    return list;
}

QString RobotLibrary::settingWarning(const QString &jointId, const QString &key) const
{
    for (const SettingWarning &warning : RobotModels::settingWarnings(model())) {
        if (warning.jointId == jointId && warning.keys.contains(key))
            return warning.text;
    }
    return QString();
}

bool RobotLibrary::pulseReversed(const QString &jointId) const
{
    const Joint *found = findJoint(&model(), jointId);
    return found && RobotModels::pulseReversed(*found);
}

void RobotLibrary::selectModel(const QString &modelId)
{
    if (const RobotStore::Entry *entry = m_store.find(modelId); entry && !entry->factory) {
        if (entry->model.id != model().id)
            commit(ProjectOps::selectRobot(m_editor.project(), entry->model));
        return;
    }
    commit(ProjectOps::selectModel(m_editor.project(), modelId));
}

QVariantList RobotLibrary::robots() const
{
    QVariantList list;
    for (const RobotStore::Entry &entry : m_store.entries()) {
        QVariantMap record = Records::toVariant(entry.model);
        record.insert(QStringLiteral("userRobot"), !entry.factory);
        list.append(record);
    }
    return list;
}

QVariantList RobotLibrary::skippedRobotFiles() const
{
    QVariantList list;
    for (const RobotStore::Skipped &skipped : m_store.skipped())
        list.append(QVariantMap{{QStringLiteral("fileName"), skipped.fileName},
                                {QStringLiteral("problem"), skipped.problem}});
    return list;
}

bool RobotLibrary::isUserRobot(const QString &modelId) const
{
    return m_store.isUserRobot(modelId);
}

bool RobotLibrary::stored(const RobotStore::Outcome &outcome)
{
    m_storeProblem = outcome.problem;
    emit robotsChanged();
    return outcome.ok();
}

bool RobotLibrary::saveCurrentRobot(const QString &name)
{
    const RobotStore::Outcome outcome = m_store.save(model(), name);
    if (outcome.ok()) {
        if (const RobotStore::Entry *entry = m_store.find(outcome.id))
            commit(ProjectOps::selectRobot(m_editor.project(), entry->model));
    }
    return stored(outcome);
}

bool RobotLibrary::renameRobot(const QString &modelId, const QString &name)
{
    return stored(m_store.rename(modelId, name));
}

bool RobotLibrary::duplicateRobot(const QString &modelId)
{
    return stored(m_store.duplicate(modelId));
}

bool RobotLibrary::deleteRobot(const QString &modelId)
{
    return stored(m_store.remove(modelId));
}

bool RobotLibrary::exportRobot(const QString &modelId, const QString &path)
{
    // The current robot as the project holds it when it is the one exported.
    if (modelId == model().id) {
        const QByteArray text = RobotFile::write(model());
        QSaveFile file(path);
        const bool ok = file.open(QIODevice::WriteOnly) && file.write(text) == text.size() &&
                        file.commit();
        return stored({ok ? modelId : QString(),
                       ok ? QString() : QStringLiteral("the file cannot be written")});
    }
    return stored(m_store.exportTo(modelId, path));
}

bool RobotLibrary::importRobot(const QString &path)
{
    return stored(m_store.importFrom(path));
}

void RobotLibrary::reloadRobots()
{
    m_store.reload();
    stored({QStringLiteral("-"), {}});
}

void RobotLibrary::resetHardwareToDefaults()
{
    // A factory robot goes back to the catalogue, a user robot to its file; a robot that only the
    // project carries has nothing to go back to.
    if (const RobotStore::Entry *entry = m_store.find(model().id))
        commit(ProjectOps::resetHardware(m_editor.project(), entry->model));
}

double RobotLibrary::pwmFrequencyFrom() const
{
    return RobotModels::pwmFrequencyRange(model().oscillatorHz).from;
}

double RobotLibrary::pwmFrequencyTo() const
{
    return RobotModels::pwmFrequencyRange(model().oscillatorHz).to;
}

QVariantMap RobotLibrary::ranges() const
{
    return Records::fieldRanges();
}

QVariantMap RobotLibrary::modelFields() const
{
    return Records::fieldTable().value(QStringLiteral("model")).toMap();
}

QVariantMap RobotLibrary::jointFields() const
{
    return Records::fieldTable().value(QStringLiteral("joint")).toMap();
}

QVariantMap RobotLibrary::ruleFields() const
{
    return Records::fieldTable().value(QStringLiteral("rule")).toMap();
}

double RobotLibrary::rangeFrom(const QString &key) const
{
    // A key without a range yields an invalid variant, then an empty map, then 0.
    return ranges().value(key).toMap().value(QStringLiteral("from")).toDouble();
}

double RobotLibrary::rangeTo(const QString &key) const
{
    return ranges().value(key).toMap().value(QStringLiteral("to")).toDouble();
}

void RobotLibrary::setGripperCommandAngle(const QString &jointId, const QString &commandId,
                                          double angle)
{
    commit(ProjectOps::setGripperCommandAngle(m_editor.project(), jointId, commandId, angle));
}

void RobotLibrary::setModelProperty(const QString &key, const QVariant &value)
{
    commit(ProjectOps::setModelProperty(m_editor.project(), key, value));
}

void RobotLibrary::setJointProperty(const QString &jointId, const QString &key,
                                    const QVariant &value)
{
    // A list from QML arrives as a script value.
    const QVariant plain =
        value.canConvert<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
    commit(ProjectOps::setJointProperty(m_editor.project(), jointId, key, plain));
}

void RobotLibrary::setConstraintProperty(const QString &constraintId, const QString &key,
                                         const QVariant &value)
{
    commit(ProjectOps::setConstraintProperty(m_editor.project(), constraintId, key, value));
}

void RobotLibrary::commit(const ProjectOps::Result &result)
{
    if (!result.accepted)
        return;
    if (result.change)
        m_editor.perform(*result.change);
    else
        emit currentModelChanged();
}

void RobotLibrary::modelReplaced()
{
    m_currentVariant = Records::toVariant(model());
    emit currentModelChanged();
}

QStringList RobotLibrary::accentPalette() const
{
    return RobotOps::accentPalette();
}

int RobotLibrary::maxServos() const
{
    return RobotOps::MAX_SERVOS;
}

void RobotLibrary::addServo(const QString &role)
{
    const std::optional<JointRole> parsed = jointRoleFromKey(role);
    if (parsed)
        commit(RobotOps::addServo(m_editor.project(), *parsed));
}

void RobotLibrary::removeServo(const QString &jointId)
{
    commit(RobotOps::removeServo(m_editor.project(), jointId));
}

void RobotLibrary::moveServo(const QString &jointId, int index)
{
    commit(RobotOps::moveServo(m_editor.project(), jointId, index));
}

void RobotLibrary::renameServo(const QString &jointId, const QString &name, const QString &subtitle)
{
    commit(RobotOps::renameServo(m_editor.project(), jointId, name, subtitle));
}

void RobotLibrary::setServoAccent(const QString &jointId, const QString &colour)
{
    commit(RobotOps::setAccent(m_editor.project(), jointId, colour));
}

void RobotLibrary::setServoMotion(const QString &jointId, const QString &motion,
                                  double linkLengthMm)
{
    const std::optional<RobotModels::JointMotion> kind = RobotModels::jointMotionFromKey(motion);
    if (!kind)
        return;
    commit(RobotOps::setMotion(m_editor.project(), jointId, *kind, linkLengthMm));
}

void RobotLibrary::addGripperCommand(const QString &jointId)
{
    commit(RobotOps::addCommand(m_editor.project(), jointId));
}

void RobotLibrary::renameGripperCommand(const QString &jointId, const QString &commandId,
                                        const QString &name)
{
    commit(RobotOps::renameCommand(m_editor.project(), jointId, commandId, name));
}

void RobotLibrary::removeGripperCommand(const QString &jointId, const QString &commandId)
{
    commit(RobotOps::removeCommand(m_editor.project(), jointId, commandId));
}

void RobotLibrary::addRule(const QString &type, const QString &jointA, const QString &jointB)
{
    commit(RobotOps::addRule(m_editor.project(), type, jointA, jointB));
}

void RobotLibrary::editRule(const QString &ruleId, const QString &type, const QString &jointA,
                            const QString &jointB)
{
    commit(RobotOps::editRule(m_editor.project(), ruleId, type, jointA, jointB));
}

void RobotLibrary::removeRule(const QString &ruleId)
{
    commit(RobotOps::removeRule(m_editor.project(), ruleId));
}

void RobotLibrary::setRobotText(const QString &key, const QString &text)
{
    commit(RobotOps::setRobotText(m_editor.project(), key, text));
}

bool RobotLibrary::newRobot(const QString &sourceId, const QString &name,
                            const QStringList &takenIds)
{
    const RobotStore::Entry *entry = m_store.find(sourceId);
    if (sourceId != model().id && !entry)
        return false;
    QSet<QString> taken(takenIds.cbegin(), takenIds.cend());
    for (const RobotStore::Entry &known : m_store.entries())
        taken.insert(known.model.id);
    const ProjectOps::Result result = RobotOps::newRobot(
        m_editor.project(), sourceId == model().id ? model() : entry->model, name, taken);
    commit(result);
    return result.accepted;
}

int RobotLibrary::blocksUsing(const QString &jointId, const QString &commandId) const
{
    const QList<PlanMath::Block> &blocks = m_editor.project().blocks;
    return int(std::count_if(blocks.cbegin(), blocks.cend(), [&](const PlanMath::Block &block) {
        return block.jointId == jointId && (commandId.isEmpty() || block.commandId == commandId);
    }));
}
