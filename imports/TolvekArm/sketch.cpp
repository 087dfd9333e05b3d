#include "sketch.h"

#include "movementplan.h"
#include "robotlibrary.h"

#include <QDateTime>
#include <QQmlEngine>
#include <QVariantMap>

Sketch::Sketch(MovementPlan *plan, RobotLibrary *library, QObject *parent)
    : QObject(parent), m_plan(plan)
{
    if (m_plan)
        connect(m_plan, &MovementPlan::planChanged, this, &Sketch::markCodeOutdated);
    if (library)
        connect(library, &RobotLibrary::currentModelChanged, this, &Sketch::markCodeOutdated);
}

Sketch *Sketch::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    auto *plan = qmlEngine->singletonInstance<MovementPlan *>(
        qmlTypeId("TolvekArm", 1, 0, "MovementPlan"));
    auto *library = qmlEngine->singletonInstance<RobotLibrary *>(
        qmlTypeId("TolvekArm", 1, 0, "RobotLibrary"));
    return new Sketch(plan, library);
}

void Sketch::regenerateCode()
{
    if (!m_plan)
        return;
    const QVariantMap result = m_plan->generateCode();
    setGeneratedCode(result.value(QStringLiteral("code")).toString());
    setCodeValid(result.value(QStringLiteral("ok")).toBool());
    setCodeUpToDate(true);
    setCodeGeneratedAt(QDateTime::fromMSecsSinceEpoch(m_clock->wallNow())
                           .time()
                           .toString(QStringLiteral("HH:mm:ss")));
}

void Sketch::clearCode()
{
    setGeneratedCode(QString());
    setCodeValid(false);
    setCodeUpToDate(false);
    setCodeGeneratedAt(QString());
}

void Sketch::markCodeOutdated()
{
    setCodeUpToDate(false);
}

void Sketch::setGeneratedCode(const QString &code)
{
    if (m_generatedCode == code)
        return;
    m_generatedCode = code;
    emit generatedCodeChanged();
}

void Sketch::setCodeUpToDate(bool upToDate)
{
    if (m_codeUpToDate == upToDate)
        return;
    m_codeUpToDate = upToDate;
    emit codeUpToDateChanged();
}

void Sketch::setCodeValid(bool valid)
{
    if (m_codeValid == valid)
        return;
    m_codeValid = valid;
    emit codeValidChanged();
}

void Sketch::setCodeGeneratedAt(const QString &time)
{
    if (m_codeGeneratedAt == time)
        return;
    m_codeGeneratedAt = time;
    emit codeGeneratedAtChanged();
}
