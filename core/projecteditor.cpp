#include "projecteditor.h"

#include <limits>
#include <utility>

ProjectEditor::ProjectEditor(ProjectSnapshot project) : m_project(std::move(project)) {}

void ProjectEditor::setListener(Listener listener)
{
    m_listener = std::move(listener);
}

void ProjectEditor::setClock(Clock &clock)
{
    m_clock = &clock;
    if (m_gesture.run)
        m_gesture = {}; // a run's time was on the other clock
}

void ProjectEditor::perform(const ProjectOps::Change &change, int gesture)
{
    ProjectSnapshot before = m_project;
    change.redo(m_project);
    const std::int64_t now = m_clock->now();
    const bool continues =
        gesture != 0 && gesture == m_gesture.id && m_history.index() == m_gesture.index &&
        !m_history.canRedo() &&
        (!m_gesture.run || (now - m_gesture.lastAt < RUN_WINDOW_MS && !m_history.isClean()));
    if (continues) {
        m_gesture.lastAt = now;
        // The gesture's one step now leads from the state before it to this one.
        m_history.replaceLast(ProjectHistory::difference(m_gesture.base, m_project, m_gesture.label));
        if (m_history.index() != m_gesture.index)
            m_gesture = {}; // back where it began: its step is gone, and the gesture ends
    } else {
        m_history.push(change.step);
        m_gesture = {};
        if (gesture != 0)
            m_gesture = {gesture, gesture == m_runGesture, std::move(before), m_history.index(),
                         now, change.step.label};
    }
    if (m_listener)
        m_listener(change.step, true);
}

int ProjectEditor::newGesture()
{
    if (m_nextGesture == std::numeric_limits<int>::max())
        m_nextGesture = 1;
    return m_nextGesture++;
}

int ProjectEditor::runGesture(const QString &key)
{
    if (key != m_runKey || m_runGesture == 0) {
        m_runKey = key;
        m_runGesture = newGesture();
    }
    return m_runGesture;
}

void ProjectEditor::endGesture(int gesture)
{
    if (gesture != 0 && m_gesture.id == gesture)
        m_gesture = {};
}

bool ProjectEditor::gestureOpen() const
{
    return m_gesture.id != 0 && !m_gesture.run && m_history.index() == m_gesture.index;
}

bool ProjectEditor::undo()
{
    if (gestureOpen() || !m_history.canUndo())
        return false;
    m_gesture = {};
    const ProjectHistory::Step &step = m_history.undo();
    ProjectHistory::apply(m_project, step, false);
    if (m_listener)
        m_listener(step, false);
    return true;
}

bool ProjectEditor::redo()
{
    if (gestureOpen() || !m_history.canRedo())
        return false;
    m_gesture = {};
    const ProjectHistory::Step &step = m_history.redo();
    ProjectHistory::apply(m_project, step, true);
    if (m_listener)
        m_listener(step, true);
    return true;
}

void ProjectEditor::restore(ProjectSnapshot project)
{
    m_project = std::move(project);
    m_history.clear();
    m_gesture = {};
}

void ProjectEditor::clearHistory()
{
    m_history.clear();
    m_gesture = {};
}
