#pragma once

#include "clock.h"
#include "projecthistory.h"
#include "projectops.h"
#include "projectsnapshot.h"

#include <QString>

#include <cstdint>
#include <functional>

// The project as a user edits it: its plain value, the changes the operations return applied to
// it, and the history of those changes.
//
// A gesture (a block drag, a slider drag, a run of nudges) is one undo step: the changes that
// carry the same gesture id are kept as one step, from the state before the gesture's first
// change to the state after its last, labelled by its first. The gesture goes on until it is
// ended, another change is recorded, or a step is undone or redone; a run (runGesture) also ends
// RUN_WINDOW_MS after its last change and when the project is saved in between. While a gesture
// that is not a run has the last step, undo and redo wait for it to end.
class ProjectEditor
{
public:
    static constexpr std::int64_t RUN_WINDOW_MS = 1000;

    // Called after a step was applied to the project: forward when it was done or redone,
    // backward when it was undone. The step holds only what this change did, also inside a
    // gesture.
    using Listener = std::function<void(const ProjectHistory::Step &step, bool forward)>;

    explicit ProjectEditor(ProjectSnapshot project);

    [[nodiscard]] const ProjectSnapshot &project() const { return m_project; }
    [[nodiscard]] const ProjectHistory::History &history() const { return m_history; }
    void setListener(Listener listener);

    // The clock of the runs (the system clock unless a test sets another).
    void setClock(Clock &clock);
    [[nodiscard]] Clock &clock() const { return *m_clock; }

    // Applies the change to the project and records it (as part of `gesture` when that is
    // not 0), then tells the listener.
    void perform(const ProjectOps::Change &change, int gesture = 0);

    // A fresh gesture id, never 0.
    [[nodiscard]] int newGesture();
    // The gesture of a run of edits with this key (the presses of a run of nudges on one
    // selection): the same id while the key stays the same.
    [[nodiscard]] int runGesture(const QString &key);
    // The gesture's later changes become steps of their own.
    void endGesture(int gesture);
    // Whether the last step belongs to a gesture that has not ended.
    [[nodiscard]] bool gestureOpen() const;

    // Each applies its step and tells the listener; false (nothing happens) while a gesture is
    // open or when there is no step.
    bool undo();
    bool redo();

    // Replaces the project and starts a new, clean history; the listener is not called.
    void restore(ProjectSnapshot project);
    void setClean() { m_history.setClean(); }
    void markUnsaved() { m_history.markUnsaved(); }
    void clearHistory();

private:
    struct GestureState
    {
        int id = 0;
        bool run = false;
        ProjectSnapshot base;   // the state before its first change
        qsizetype index = -1;   // the history position right after its step
        std::int64_t lastAt = 0;
        QString label;
    };

    ProjectSnapshot m_project;
    ProjectHistory::History m_history;
    Listener m_listener;
    Clock *m_clock = &Clock::system();
    GestureState m_gesture;
    int m_nextGesture = 1;
    QString m_runKey;
    int m_runGesture = 0;
};
