#pragma once

#include "clock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class MovementPlan;
class RobotLibrary;

// The sketch generated from the plan and the robot model, kept until it is generated again or
// cleared. Any edit of the plan or change of the model puts it out of date; it is regenerated
// only when asked. The board's build and upload take their sketch from here.
class Sketch : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // The last generated sketch (the rejection text when the plan was rejected); "" before the
    // first generation and after clearCode().
    Q_PROPERTY(QString generatedCode READ generatedCode NOTIFY generatedCodeChanged)
    // No edit of the plan or the model since the last generation.
    Q_PROPERTY(bool codeUpToDate READ codeUpToDate NOTIFY codeUpToDateChanged)
    // The last generation accepted the plan.
    Q_PROPERTY(bool codeValid READ codeValid NOTIFY codeValidChanged)
    // The local time of day of the last generation, "HH:mm:ss".
    Q_PROPERTY(QString codeGeneratedAt READ codeGeneratedAt NOTIFY codeGeneratedAtChanged)

public:
    static Sketch *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    [[nodiscard]] QString generatedCode() const { return m_generatedCode; }
    [[nodiscard]] bool codeUpToDate() const { return m_codeUpToDate; }
    [[nodiscard]] bool codeValid() const { return m_codeValid; }
    [[nodiscard]] QString codeGeneratedAt() const { return m_codeGeneratedAt; }

    // Generates the sketch and stamps it with the local time of day on the clock.
    Q_INVOKABLE void regenerateCode();
    Q_INVOKABLE void clearCode();
    Q_INVOKABLE void markCodeOutdated();
    // The clock of that stamp (the system clock unless a test sets another).
    void setClock(Clock &clock) { m_clock = &clock; }

signals:
    void generatedCodeChanged();
    void codeUpToDateChanged();
    void codeValidChanged();
    void codeGeneratedAtChanged();

private:
    Sketch(MovementPlan *plan, RobotLibrary *library, QObject *parent = nullptr);
    void setGeneratedCode(const QString &code);
    void setCodeUpToDate(bool upToDate);
    void setCodeValid(bool valid);
    void setCodeGeneratedAt(const QString &time);

    QPointer<MovementPlan> m_plan;
    QString m_generatedCode;
    bool m_codeUpToDate = false;
    bool m_codeValid = false;
    QString m_codeGeneratedAt;
    Clock *m_clock = &Clock::system();
};
