#include "projectdocument.h"

#include "movementplan.h"
#include "robotlibrary.h"

#include <QQmlEngine>

ProjectDocument::ProjectDocument(QObject *parent)
    : QObject(parent), m_library(new RobotLibrary(this)), m_plan(new MovementPlan(m_library, this))
{
    // The parts belong to the document, also when the engine hands them out as singletons.
    QQmlEngine::setObjectOwnership(m_library, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(m_plan, QQmlEngine::CppOwnership);
}

ProjectDocument::~ProjectDocument()
{
    // The plan listens to the library: it goes first.
    delete m_plan;
    delete m_library;
}

ProjectDocument *ProjectDocument::create(QQmlEngine *, QJSEngine *)
{
    return new ProjectDocument(nullptr);
}

ProjectDocument *ProjectDocument::of(QQmlEngine *qmlEngine)
{
    return qmlEngine->singletonInstance<ProjectDocument *>(
        qmlTypeId("TolvekArm", 1, 0, "ProjectDocument"));
}

RobotLibrary *ProjectDocument::library() const
{
    return m_library.data();
}

MovementPlan *ProjectDocument::plan() const
{
    return m_plan.data();
}

ProjectSnapshot ProjectDocument::snapshot() const
{
    return {RobotModels::clone(m_library->model()), m_plan->snapshotBlocks(), m_plan->nextBlockId()};
}

void ProjectDocument::restore(const ProjectSnapshot &snapshot)
{
    m_plan->replaceBlocks(snapshot.blocks, snapshot.nextBlockId);
    // A model replacement re-validates the plan by itself; an unchanged model does not notify.
    if (snapshot.model != m_library->model())
        m_library->replaceModel(RobotModels::clone(snapshot.model));
    else
        m_plan->touch();
}
