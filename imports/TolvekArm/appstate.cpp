#include "appstate.h"

#include "movementplan.h"
#include "projectdocument.h"
#include "robotlibrary.h"

#include <QPointer>
#include <QQmlEngine>
#include <QTime>

#include <algorithm>
#include <cmath>

AppState::AppState(MovementPlan *plan, RobotLibrary *library, QObject *parent)
    : QObject(parent), m_plan(plan)
{
    if (m_plan)
        connect(m_plan, &MovementPlan::planChanged, this, &AppState::onPlanChanged);
    if (library)
        connect(library, &RobotLibrary::currentModelChanged, this, &AppState::markCodeOutdated);
}

AppState *AppState::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    auto *plan = qmlEngine->singletonInstance<MovementPlan *>(
        qmlTypeId("TolvekArm", 1, 0, "MovementPlan"));
    auto *library = qmlEngine->singletonInstance<RobotLibrary *>(
        qmlTypeId("TolvekArm", 1, 0, "RobotLibrary"));
    auto *state = new AppState(plan, library);
    ProjectDocument *document = ProjectDocument::of(qmlEngine);
    // The timeline's zoom and snap are saved with the project and come back when it opens.
    document->setViewStateProvider([state = QPointer<AppState>(state)] {
        return state ? ProjectDocument::ViewState{state->pixelsPerSecond(), state->snapEnabled()}
                     : ProjectDocument::ViewState{72.0, true};
    });
    connect(document, &ProjectDocument::viewStateLoaded, state,
            [state](double pixelsPerSecond, bool snapEnabled) {
                state->setPixelsPerSecond(std::clamp(pixelsPerSecond, state->minPixelsPerSecond(),
                                                     state->maxPixelsPerSecond()));
                state->setSnapEnabled(snapEnabled);
            });
    // After an undo or redo the selection moves to the block the step touched, if it is there.
    connect(document, &ProjectDocument::stepApplied, state,
            [state, plan](int blockId) {
                if (plan && plan->indexOf(blockId) >= 0)
                    state->selectBlock(blockId);
            });
    return state;
}

bool AppState::blocksSectionActive() const
{
    return m_currentModule == moduleBlocks() || m_currentModule == moduleCode();
}

void AppState::showModule(const QString &name)
{
    if (name == m_currentModule)
        return;
    m_currentModule = name;
    emit currentModuleChanged();
    if (name == moduleCode() && !m_codeUpToDate)
        regenerateCode();
}

void AppState::selectBlock(int blockId)
{
    setSelectedBlockId(blockId);
}

void AppState::clearSelection()
{
    setSelectedBlockId(-1);
}

void AppState::setSelectedBlockId(int blockId)
{
    if (m_selectedBlockId == blockId)
        return;
    m_selectedBlockId = blockId;
    emit selectedBlockIdChanged();
}

void AppState::setPixelsPerSecond(double value)
{
    if (m_pixelsPerSecond == value)
        return;
    m_pixelsPerSecond = value;
    emit pixelsPerSecondChanged();
}

void AppState::setSnapEnabled(bool enabled)
{
    if (m_snapEnabled == enabled)
        return;
    m_snapEnabled = enabled;
    emit snapEnabledChanged();
}

double AppState::snap(double seconds) const
{
    if (!m_snapEnabled)
        return std::max(0.0, seconds);
    // Halves go up, toward +infinity, as JavaScript's Math.round does.
    return std::max(0.0, std::floor(seconds / snapSeconds() + 0.5) * snapSeconds());
}

void AppState::beginPaletteDrag(const QString &jointId, double sceneX, double sceneY)
{
    setDragJointId(jointId);
    setDragBlockId(-1);
    setDragPosition(sceneX, sceneY);
    setDragKind(dragPalette());
}

void AppState::beginBlockDrag(int blockId, const QString &jointId, double sceneX, double sceneY)
{
    setDragJointId(jointId);
    setDragBlockId(blockId);
    setDragPosition(sceneX, sceneY);
    setDragKind(dragBlock());
}

void AppState::updateDrag(double sceneX, double sceneY)
{
    setDragPosition(sceneX, sceneY);
}

void AppState::finishDrag()
{
    if (m_dragKind.isEmpty())
        return;
    // Drop handlers run synchronously here and still read the drag fields.
    emit dropRequested();
    cancelDrag();
}

void AppState::cancelDrag()
{
    setDragKind(dragNone());
    setDragJointId(QString());
    setDragBlockId(-1);
}

void AppState::setDragKind(const QString &kind)
{
    if (m_dragKind == kind)
        return;
    m_dragKind = kind;
    emit dragKindChanged();
}

void AppState::setDragJointId(const QString &jointId)
{
    if (m_dragJointId == jointId)
        return;
    m_dragJointId = jointId;
    emit dragJointIdChanged();
}

void AppState::setDragBlockId(int blockId)
{
    if (m_dragBlockId == blockId)
        return;
    m_dragBlockId = blockId;
    emit dragBlockIdChanged();
}

void AppState::setDragPosition(double x, double y)
{
    if (m_dragX != x) {
        m_dragX = x;
        emit dragXChanged();
    }
    if (m_dragY != y) {
        m_dragY = y;
        emit dragYChanged();
    }
}

void AppState::regenerateCode()
{
    if (!m_plan)
        return;
    const QVariantMap result = m_plan->generateCode();
    setGeneratedCode(result.value(QStringLiteral("code")).toString());
    setCodeValid(result.value(QStringLiteral("ok")).toBool());
    setCodeUpToDate(true);
    setCodeGeneratedAt(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

void AppState::clearCode()
{
    setGeneratedCode(QString());
    setCodeValid(false);
    setCodeUpToDate(false);
    setCodeGeneratedAt(QString());
}

void AppState::markCodeOutdated()
{
    setCodeUpToDate(false);
}

void AppState::onPlanChanged()
{
    markCodeOutdated();
    if (m_selectedBlockId != -1 && m_plan && m_plan->indexOf(m_selectedBlockId) == -1)
        clearSelection();
}

void AppState::setGeneratedCode(const QString &code)
{
    if (m_generatedCode == code)
        return;
    m_generatedCode = code;
    emit generatedCodeChanged();
}

void AppState::setCodeUpToDate(bool upToDate)
{
    if (m_codeUpToDate == upToDate)
        return;
    m_codeUpToDate = upToDate;
    emit codeUpToDateChanged();
}

void AppState::setCodeValid(bool valid)
{
    if (m_codeValid == valid)
        return;
    m_codeValid = valid;
    emit codeValidChanged();
}

void AppState::setCodeGeneratedAt(const QString &time)
{
    if (m_codeGeneratedAt == time)
        return;
    m_codeGeneratedAt = time;
    emit codeGeneratedAtChanged();
}
