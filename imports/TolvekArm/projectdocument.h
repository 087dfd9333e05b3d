#pragma once

#include "projecthistory.h"
#include "projectsnapshot.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class MovementPlan;
class RobotLibrary;

// The one owner of what a user edits: the robot model as edited (RobotLibrary) and the plan
// (MovementPlan) are its parts, created and destroyed with it. Their QML APIs stay as they are;
// the document adds what concerns the whole: a snapshot of model + plan + next block id as a
// value, the replacement of everything from such a snapshot in one step, and the undo history.
//
// Every edit ends in one planChanged of the plan (a model change re-validates the plan too);
// the document records the difference to the state before as one undo step, labelled by what
// changed. An edit that changes nothing records nothing. Several edits become one step between
// beginStep() and the matching endStep(): a drag gesture, loading the example.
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
    // Whether the state differs from the last clean point (the saved or opened project).
    Q_PROPERTY(bool modified READ modified NOTIFY historyChanged)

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
    [[nodiscard]] const ProjectHistory::History &history() const { return m_history; }

    // Each goes through the plan's one re-validation and notification, then reports the block
    // the step touched. Nothing happens while a step is open or when there is nothing to do.
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    // Opens (or nests) a step: the edits until the matching endStep() become one step, labelled
    // `label` or, when that is empty, by what changed. endStep() without an open step does nothing.
    Q_INVOKABLE void beginStep(const QString &label = QString());
    Q_INVOKABLE void endStep();
    // The current state becomes the clean point (saved), or the history starts anew.
    Q_INVOKABLE void markClean();
    Q_INVOKABLE void clearHistory();

    // Opens a step for its lifetime; does nothing without a document.
    class StepScope
    {
    public:
        StepScope(ProjectDocument *document, const QString &label);
        ~StepScope();
        StepScope(const StepScope &) = delete;
        StepScope &operator=(const StepScope &) = delete;

    private:
        QPointer<ProjectDocument> m_document;
    };

signals:
    void historyChanged();
    // After an undo or redo: the block the step was about (-1 for none), whether or not it exists.
    void stepApplied(int blockId);

private:
    void onPlanChanged();
    void record(const QString &label);
    void apply(const ProjectHistory::Step &step, bool forward);

    QPointer<RobotLibrary> m_library;
    QPointer<MovementPlan> m_plan;
    ProjectHistory::History m_history;
    ProjectSnapshot m_recorded; // the state after the last recorded step
    int m_openSteps = 0;
    QString m_openLabel;
    bool m_applying = false;
};
