#pragma once

#include <QObject>
#include <QQmlEngine>

// The parts of the engine's ProjectDocument (its RobotLibrary, its MovementPlan), found without
// knowing the document's class: the parts are its children, and a part does not include its owner.
namespace EngineParts {

template<typename Part>
[[nodiscard]] Part *documentPart(QQmlEngine *engine)
{
    QObject *document =
        engine->singletonInstance<QObject *>(qmlTypeId("TolvekArm", 1, 0, "ProjectDocument"));
    return document ? document->findChild<Part *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace EngineParts
