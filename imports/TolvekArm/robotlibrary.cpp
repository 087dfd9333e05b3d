#include "robotlibrary.h"

#include "projectdocument.h"
#include "records.h"

#include <algorithm>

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
    replaceModel(clone(modelById(m_current.id)));
}

void RobotLibrary::setModelProperty(const QString &key, const QVariant &value)
{
    RobotModel copy = clone(m_current);
    Records::setField(copy, key, value);
    replaceModel(std::move(copy));
}

void RobotLibrary::setJointProperty(const QString &jointId, const QString &key,
                                    const QVariant &value)
{
    RobotModel copy = clone(m_current);
    Joint *joint = findJoint(&copy, jointId);
    if (!joint)
        return;
    Records::setField(*joint, key, value);
    // Keep the limits and the start angle consistent, so no impossible combination is shown.
    if (key == QLatin1String("mechMin") && joint->mechMax < joint->mechMin)
        joint->mechMax = joint->mechMin;
    if (key == QLatin1String("mechMax") && joint->mechMin > joint->mechMax)
        joint->mechMin = joint->mechMax;
    joint->homeAngle = std::max(joint->mechMin, std::min(joint->mechMax, joint->homeAngle));
    replaceModel(std::move(copy));
}

void RobotLibrary::setConstraintProperty(const QString &constraintId, const QString &key,
                                         const QVariant &value)
{
    RobotModel copy = clone(m_current);
    for (Constraint &constraint : copy.constraints) {
        if (constraint.id == constraintId) {
            Records::setField(constraint, key, value);
            break;
        }
    }
    // Notifies also when no rule has that id: the notification then carries an unchanged model.
    replaceModel(std::move(copy));
}

void RobotLibrary::replaceModel(RobotModel model)
{
    m_current = std::move(model);
    m_currentVariant = Records::toVariant(m_current);
    emit currentModelChanged();
}
