#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Which module the window shows: "home", "blocks" or "code".
class Navigation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString moduleHome READ moduleHome CONSTANT)
    Q_PROPERTY(QString moduleBlocks READ moduleBlocks CONSTANT)
    Q_PROPERTY(QString moduleCode READ moduleCode CONSTANT)
    Q_PROPERTY(QString currentModule READ currentModule NOTIFY currentModuleChanged)
    Q_PROPERTY(bool blocksSectionActive READ blocksSectionActive NOTIFY currentModuleChanged)

public:
    // Showing the code module brings the engine's sketch up to date in the same call.
    static Navigation *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    [[nodiscard]] QString moduleHome() const { return QStringLiteral("home"); }
    [[nodiscard]] QString moduleBlocks() const { return QStringLiteral("blocks"); }
    [[nodiscard]] QString moduleCode() const { return QStringLiteral("code"); }
    [[nodiscard]] QString currentModule() const { return m_currentModule; }
    // The blocks module or the code module, which belongs to it, is shown.
    [[nodiscard]] bool blocksSectionActive() const;

    // Nothing happens for the module already shown.
    Q_INVOKABLE void showModule(const QString &name);

signals:
    void currentModuleChanged();
    // After currentModuleChanged, once every handler of it has run.
    void moduleShown(const QString &name);

private:
    explicit Navigation(QObject *parent = nullptr);

    QString m_currentModule = QStringLiteral("home");
};
