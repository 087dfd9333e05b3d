#include "navigation.h"

#include "sketch.h"

#include <QQmlEngine>

Navigation::Navigation(QObject *parent) : QObject(parent) {}

Navigation *Navigation::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    auto *navigation = new Navigation;
    auto *sketch = qmlEngine->singletonInstance<Sketch *>(qmlTypeId("TolvekArm", 1, 0, "Sketch"));
    connect(navigation, &Navigation::moduleShown, sketch, [navigation, sketch](const QString &name) {
        if (name == navigation->moduleCode() && !sketch->codeUpToDate())
            sketch->regenerateCode();
    });
    return navigation;
}

bool Navigation::blocksSectionActive() const
{
    return m_currentModule == moduleBlocks() || m_currentModule == moduleCode();
}

void Navigation::showModule(const QString &name)
{
    if (name == m_currentModule)
        return;
    m_currentModule = name;
    emit currentModuleChanged();
    emit moduleShown(name);
}
