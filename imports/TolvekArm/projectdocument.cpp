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
    m_recorded = snapshot();
    connect(m_plan, &MovementPlan::planChanged, this, &ProjectDocument::onPlanChanged);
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
    m_applying = true;
    m_plan->replaceBlocks(snapshot.blocks, snapshot.nextBlockId);
    // A model replacement re-validates the plan by itself; an unchanged model does not notify.
    if (snapshot.model != m_library->model())
        m_library->replaceModel(RobotModels::clone(snapshot.model));
    else
        m_plan->touch();
    m_applying = false;
    m_openSteps = 0;
    m_recorded = this->snapshot();
    m_history.clear();
    emit historyChanged();
}

bool ProjectDocument::canUndo() const
{
    return m_history.canUndo();
}

bool ProjectDocument::canRedo() const
{
    return m_history.canRedo();
}

QString ProjectDocument::undoText() const
{
    const ProjectHistory::Step *step = m_history.undoStep();
    return step ? QStringLiteral("Undo: ") + step->label : QString();
}

QString ProjectDocument::redoText() const
{
    const ProjectHistory::Step *step = m_history.redoStep();
    return step ? QStringLiteral("Redo: ") + step->label : QString();
}

bool ProjectDocument::modified() const
{
    return !m_history.isClean();
}

void ProjectDocument::undo()
{
    if (m_openSteps > 0 || !m_history.canUndo())
        return;
    apply(m_history.undo(), false);
}

void ProjectDocument::redo()
{
    if (m_openSteps > 0 || !m_history.canRedo())
        return;
    apply(m_history.redo(), true);
}

void ProjectDocument::beginStep(const QString &label)
{
    if (m_openSteps++ == 0)
        m_openLabel = label;
}

void ProjectDocument::endStep()
{
    if (m_openSteps == 0)
        return;
    if (--m_openSteps == 0)
        record(m_openLabel);
}

void ProjectDocument::markClean()
{
    m_history.setClean();
    emit historyChanged();
}

void ProjectDocument::clearHistory()
{
    m_history.clear();
    emit historyChanged();
}

void ProjectDocument::onPlanChanged()
{
    if (!m_applying && m_openSteps == 0)
        record(QString());
}

void ProjectDocument::record(const QString &label)
{
    ProjectSnapshot now = snapshot();
    std::optional<ProjectHistory::Step> step = ProjectHistory::difference(m_recorded, now, label);
    m_recorded = std::move(now);
    if (!step)
        return;
    m_history.push(std::move(*step));
    emit historyChanged();
}

void ProjectDocument::apply(const ProjectHistory::Step &step, bool forward)
{
    m_applying = true;
    const QList<PlanMath::Block> &from = forward ? step.rowsBefore : step.rowsAfter;
    const QList<PlanMath::Block> &to = forward ? step.rowsAfter : step.rowsBefore;
    m_plan->replaceRows(int(step.firstRow), from.size(), to,
                        forward ? step.nextBlockIdAfter : step.nextBlockIdBefore);
    if (step.modelAfter)
        m_library->replaceModel(forward ? *step.modelAfter : *step.modelBefore);
    else
        m_plan->touch();
    m_applying = false;
    m_recorded = snapshot();
    emit historyChanged();
    emit stepApplied(step.touchedBlockId);
}

ProjectDocument::StepScope::StepScope(ProjectDocument *document, const QString &label)
    : m_document(document)
{
    if (m_document)
        m_document->beginStep(label);
}

ProjectDocument::StepScope::~StepScope()
{
    if (m_document)
        m_document->endStep();
}
