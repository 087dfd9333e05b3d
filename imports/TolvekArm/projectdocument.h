#pragma once

#include "clocktimer.h"
#include "projecteditor.h"
#include "projectfile.h"
#include "projecthistory.h"
#include "projectsnapshot.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <QtQml/qqmlregistration.h>

class QLockFile;
class QQmlEngine;
class QJSEngine;
class MovementPlan;
class RobotLibrary;

// The one owner of what a user edits: the robot model as edited (RobotLibrary) and the plan
// (MovementPlan) are its parts, created and destroyed with it. Their QML APIs stay as they are;
// the document adds what concerns the whole: a snapshot of model + plan + next block id as a
// value, the replacement of everything from such a snapshot in one step, and the undo history.
//
// The project itself is the value a ProjectEditor holds; the parts are faces over it whose edits
// are the editor's operations. Every step (an edit, an undo, a redo) ends in one re-validation
// and one planChanged of the plan (a model change re-validates the plan too). An edit that
// changes nothing records nothing. The edits that carry one gesture id are one step: a drag, a
// slider drag, a run of nudges.
class ProjectDocument : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool canUndo READ canUndo NOTIFY historyChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY historyChanged)
    // "Undo: move Axis-2 block", "Redo: change Gripper pulse max"; "" when there is none.
    Q_PROPERTY(QString undoText READ undoText NOTIFY historyChanged)
    Q_PROPERTY(QString redoText READ redoText NOTIFY historyChanged)
    // Whether the state differs from the last clean point (the saved or opened project), or the
    // note was edited since.
    Q_PROPERTY(bool modified READ modified NOTIFY modifiedChanged)

    // The project's file: its path ("" before the first save) and the name to show.
    Q_PROPERTY(QString filePath READ filePath NOTIFY fileChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY fileChanged)
    // The welcome note on the Home page, part of the project.
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    // The serial port of the project's board ("" for none). A path of at most 255 characters
    // without control characters; anything else is ignored.
    Q_PROPERTY(QString port READ port WRITE setPort NOTIFY portChanged)
    // The message of the last failed open or save: names the file and the first problem.
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
    // Recent projects, newest first: {path, name, missing}.
    Q_PROPERTY(QVariantList recentProjects READ recentProjects NOTIFY recentProjectsChanged)
    // The name of the exported sketch: the project's file name made a valid sketch name.
    Q_PROPERTY(QString sketchName READ sketchName NOTIFY fileChanged)
    // A recovery copy from a session that did not end cleanly is waiting to be restored.
    Q_PROPERTY(bool recoveryAvailable READ recoveryAvailable NOTIFY recoveryAvailableChanged)

public:
    static ProjectDocument *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    // For the engine-less callers (tests, benchmarks): a document of its own. No default
    // constructor, so the engine always goes through create().
    explicit ProjectDocument(QObject *parent);
    ~ProjectDocument() override;
    // The engine's document, made on first use.
    [[nodiscard]] static ProjectDocument *of(QQmlEngine *qmlEngine);

    [[nodiscard]] RobotLibrary *library() const;
    [[nodiscard]] MovementPlan *plan() const;

    [[nodiscard]] ProjectSnapshot snapshot() const;
    // Replaces the model, the blocks and the next block id, and starts a new history from there
    // (clean). The block list is reset (rows are not added one by one, so no opening target is
    // chosen anew), then the plan is re-validated once and notifies once (planChanged, revision
    // + 1); currentModelChanged comes once when the model differs.
    void restore(const ProjectSnapshot &snapshot);

    [[nodiscard]] bool canUndo() const;
    [[nodiscard]] bool canRedo() const;
    [[nodiscard]] QString undoText() const;
    [[nodiscard]] QString redoText() const;
    [[nodiscard]] bool modified() const;
    [[nodiscard]] const ProjectHistory::History &history() const { return m_editor.history(); }
    [[nodiscard]] const ProjectEditor &editor() const { return m_editor; }

    // Each goes through the plan's one re-validation and notification, then reports the block
    // the step touched. Nothing happens while a gesture is open (ProjectEditor::gestureOpen) or
    // when there is nothing to do.
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    // A fresh gesture id for the edits of one gesture (a drag, a slider drag), which become one
    // step, and the end of that gesture (the release).
    Q_INVOKABLE [[nodiscard]] int newGesture();
    Q_INVOKABLE void endGesture(int gesture);
    // The gesture of a run of edits with this key: it goes on while each edit follows the
    // previous one within RUN_WINDOW_MS and nothing was recorded, undone or saved in between: the
    // presses of a run of nudges on one selection are one step.
    [[nodiscard]] int runGesture(const QString &runKey);
    static constexpr qint64 RUN_WINDOW_MS = ProjectEditor::RUN_WINDOW_MS;
    // The current state becomes the clean point (saved), or the history starts anew.
    Q_INVOKABLE void markClean();
    Q_INVOKABLE void clearHistory();

    // Project files. Each returns whether it succeeded; on failure lastError says why and the
    // open project stays exactly as it was. Paths may be given as file URLs.
    [[nodiscard]] QString filePath() const { return m_filePath; }
    [[nodiscard]] QString fileName() const;
    [[nodiscard]] QString note() const { return m_note; }
    void setNote(const QString &note);
    [[nodiscard]] QString port() const { return m_port; }
    void setPort(const QString &port);
    [[nodiscard]] QString lastError() const { return m_lastError; }
    [[nodiscard]] QVariantList recentProjects() const;
    [[nodiscard]] bool recoveryAvailable() const { return m_recoveryAvailable; }

    // An empty plan on the demo arm, the default note, no file, a new history.
    Q_INVOKABLE void newProject();
    Q_INVOKABLE bool open(const QString &path);
    // Opens as open() does, with the same checks and messages, but leaves the recent projects
    // alone: for the command line, which looks at a project without working on it.
    bool read(const QString &path);
    // Save to the project's file; false (nothing written) when it has none yet.
    Q_INVOKABLE bool save();
    Q_INVOKABLE bool saveAs(const QString &path);
    Q_INVOKABLE void removeRecent(const QString &path);
    // The project as file text, as save() writes it.
    [[nodiscard]] QByteArray fileText() const;

    // Sketch export: the sketch folder NAME/NAME.ino the Arduino tools expect, inside `folder`.
    [[nodiscard]] QString sketchName() const;
    [[nodiscard]] static QString sketchNameFor(const QString &fileName);
    Q_INVOKABLE [[nodiscard]] QString sketchPath(const QString &folder) const;
    Q_INVOKABLE [[nodiscard]] bool sketchExists(const QString &folder) const;
    // Writes the current sketch; refused (false, lastError) while the plan has errors, since the
    // rejection notice is not a sketch. Overwrites an existing one: the view asks first.
    Q_INVOKABLE bool exportSketch(const QString &folder);

    // The recovery copy, written a few seconds after each change into `folder`; started by the
    // application at start-up (tests and tools leave it off). A clean exit removes it.
    //
    // Each running program owns its copy through a lock file beside it (QLockFile: process id
    // and host), so that several windows can run at once. Only a copy whose owner is gone (a
    // crash, a kill) is offered, the newest first, and the program that offers it holds its
    // lock until the user has answered: no other window offers, restores or deletes it.
    void startRecovery(const QString &folder);
    // How long after the last change the copy is written, milliseconds.
    static constexpr int RECOVERY_DELAY_MS = 3000;
    // Restores the offered copy as unsaved work and removes it. A copy that cannot be opened is
    // kept, under a name that is not offered again, and lastError says why and where it is.
    Q_INVOKABLE bool restoreRecovery();
    // Removes the offered copy.
    Q_INVOKABLE void discardRecovery();
    // For an exit that cannot ask about unsaved changes (the window was taken away): the
    // recovery copy is brought up to date and stays, and the next start offers it.
    void keepRecoveryOnExit();
    // Writes this program's own copy now, if there are unsaved changes (the timer's job).
    void writeRecovery();
    // This program's own copy; the offered one is offeredRecoveryPath().
    [[nodiscard]] QString recoveryPath() const;
    [[nodiscard]] QString offeredRecoveryPath() const { return m_offeredCopy; }

    // The clock of the run window and of the recovery copy's delay (the system clock unless a
    // test sets another).
    void setClock(Clock &clock);
    [[nodiscard]] Clock &clock() const { return m_recoveryTimer.clock(); }
    // Whether the recovery copy is due to be written (a change since the last copy).
    [[nodiscard]] bool recoveryPending() const { return m_recoveryTimer.isActive(); }

    // The timeline's zoom and snap live in the view state; the document asks for them when it
    // saves and hands them back when it opens.
    using ViewState = std::pair<double, bool>;
    void setViewStateProvider(std::function<ViewState()> provider);
    // The view state of the project opened last, for a view made after it opened; nothing
    // before the first open.
    [[nodiscard]] std::optional<ViewState> openedViewState() const { return m_openedViewState; }

    [[nodiscard]] static QString defaultNote();

signals:
    void historyChanged();
    void modifiedChanged();
    void fileChanged();
    void noteChanged();
    void portChanged();
    void lastErrorChanged();
    void recentProjectsChanged();
    void recoveryAvailableChanged();
    // A project was opened: the view takes its zoom and snap.
    void viewStateLoaded(double pixelsPerSecond, bool snapEnabled);
    // After an undo or redo: the block the step was about (-1 for none), whether or not it
    // exists, and the blocks the step changed or brought back (ProjectHistory::changedBlockIds).
    void stepApplied(int blockId, const QList<int> &changedBlockIds);

private:
    // Brings the parts up to a step the editor applied, then notifies once.
    void onStepApplied(const ProjectHistory::Step &step, bool forward);
    void setLastError(const QString &message);
    void setFilePath(const QString &path);
    void addRecent(const QString &path);
    void updateModified();
    // Replaces the project with a loaded one and starts a clean history.
    void adopt(const ProjectSnapshot &project, const ProjectFile::Extras &extras);
    [[nodiscard]] ProjectFile::Extras extras() const;
    bool writeFile(const QString &path, const QByteArray &text, QString *error) const;
    // Removes this program's copy; lets go of the offered one (its files stay).
    void removeRecoveryCopy();
    void releaseOfferedCopy();

    ProjectEditor m_editor;
    QPointer<RobotLibrary> m_library;
    QPointer<MovementPlan> m_plan;

    QString m_filePath;
    QString m_note = defaultNote();
    QString m_savedNote = m_note; // the note at the last clean point
    QString m_port;
    QString m_savedPort;
    bool m_modified = false;
    QString m_lastError;
    bool m_recoveryAvailable = false;
    bool m_keepRecovery = false;
    QString m_recoveryFolder;
    QString m_recoveryName; // this program's copy: NAME.orvane, its lock NAME.lock
    std::unique_ptr<QLockFile> m_recoveryLock;
    QString m_offeredCopy; // a copy whose owner is gone, offered to the user
    std::unique_ptr<QLockFile> m_offeredLock;
    ClockTimer m_recoveryTimer;
    std::function<ViewState()> m_viewState;
    std::optional<ViewState> m_openedViewState;
};
