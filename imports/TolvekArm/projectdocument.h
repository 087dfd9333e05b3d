#pragma once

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
// value, and the replacement of everything from such a snapshot in one step.
class ProjectDocument : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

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
    // Replaces the model, the blocks and the next block id. The block list is reset (rows are
    // not added one by one, so no opening target is chosen anew), then the plan is re-validated
    // once and notifies once (planChanged, revision + 1); currentModelChanged comes once when the
    // model differs. A snapshot equal to the current state still re-validates and notifies once.
    void restore(const ProjectSnapshot &snapshot);

private:
    QPointer<RobotLibrary> m_library;
    QPointer<MovementPlan> m_plan;
};
