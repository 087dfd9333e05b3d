#pragma once

#include "exampleplan.h"
#include "projecteditor.h"
#include "robotmodels.h"
#include "robotstore.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The robot model's face for QML: the untouched catalogue and the current robot model, the
// working copy the user edits, which is the model of the project a ProjectEditor holds. It is a
// part of the ProjectDocument, which hands it out as the engine's singleton.
// Every edit is a project operation (ProjectOps) that the editor performs and records as one undo
// step; every change of the model ends in the one notification currentModelChanged().
class RobotLibrary : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QVariantList catalogue READ catalogue CONSTANT)
    Q_PROPERTY(QVariantMap currentModel READ currentModel NOTIFY currentModelChanged)
    Q_PROPERTY(QString currentModelId READ currentModelId NOTIFY currentModelChanged)
    Q_PROPERTY(QString currentModelName READ currentModelName NOTIFY currentModelChanged)
    // What "Load example sequence" fills the plan with, for this robot (ExamplePlan::summaryFor).
    Q_PROPERTY(QString exampleSummary READ exampleSummary NOTIFY currentModelChanged)
    Q_PROPERTY(QVariantList joints READ joints NOTIFY currentModelChanged)
    // The current model's shortest and longest move, seconds, for the duration controls.
    Q_PROPERTY(double minDuration READ minDuration NOTIFY currentModelChanged)
    Q_PROPERTY(double maxDuration READ maxDuration NOTIFY currentModelChanged)
    // The hardware ranges of the fields the robot model dialog edits, {key: {from, to}}: the same
    // numbers the setters clamp to and the validator checks.
    Q_PROPERTY(QVariantMap ranges READ ranges CONSTANT)
    // The field table (core/fieldtable.h) for the dialog, by record: for each field's key
    // {key, label, change, unit, section, kind, decimals, hex} and a fixed range's {from, to}.
    Q_PROPERTY(QVariantMap modelFields READ modelFields CONSTANT)
    Q_PROPERTY(QVariantMap jointFields READ jointFields CONSTANT)
    Q_PROPERTY(QVariantMap ruleFields READ ruleFields CONSTANT)
    // The PWM frequencies, hertz, that the PCA9685 can make from the current model's oscillator
    // (RobotModels::pwmFrequencyRange): the dialog's frequency field takes only these. A
    // frequency outside them, set through setModelProperty or a project file, is stored and
    // reported by the validator.
    Q_PROPERTY(double pwmFrequencyFrom READ pwmFrequencyFrom NOTIFY currentModelChanged)
    Q_PROPERTY(double pwmFrequencyTo READ pwmFrequencyTo NOTIFY currentModelChanged)
    // The current model's risky settings, {jointId ("" for the whole model), keys, text}: stored
    // as entered, named in the dialog beside the fields concerned (RobotModels::settingWarnings).
    Q_PROPERTY(QVariantList settingWarnings READ settingWarnings NOTIFY currentModelChanged)
    // The servos' accent colours the editor offers (RobotOps::accentPalette), and how many servos
    // a robot may have.
    Q_PROPERTY(QStringList accentPalette READ accentPalette CONSTANT)
    Q_PROPERTY(int maxServos READ maxServos CONSTANT)
    // The robots to pick from: the factory robots, then the user's own (RobotStore), each as
    // its record with `userRobot` true for the user's.
    Q_PROPERTY(QVariantList robots READ robots NOTIFY robotsChanged)
    // The files of the robots folder that were skipped, {fileName, problem}.
    Q_PROPERTY(QVariantList skippedRobotFiles READ skippedRobotFiles NOTIFY robotsChanged)
    // What the last store edit could not do; "" after one that worked.
    Q_PROPERTY(QString robotStoreProblem READ robotStoreProblem NOTIFY robotsChanged)

public:
    static RobotLibrary *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    [[nodiscard]] QVariantList catalogue() const { return m_catalogueVariant; }
    [[nodiscard]] QVariantMap currentModel() const { return m_currentVariant; }
    [[nodiscard]] QString currentModelId() const { return model().id; }
    [[nodiscard]] QString currentModelName() const { return model().name; }
    [[nodiscard]] QString exampleSummary() const { return ExamplePlan::summaryFor(model()); }
    [[nodiscard]] QVariantList joints() const;
    [[nodiscard]] double minDuration() const { return model().minDuration; }
    [[nodiscard]] double maxDuration() const { return model().maxDuration; }
    [[nodiscard]] QVariantMap ranges() const;
    [[nodiscard]] QVariantMap modelFields() const;
    [[nodiscard]] QVariantMap jointFields() const;
    [[nodiscard]] QVariantMap ruleFields() const;
    [[nodiscard]] double pwmFrequencyFrom() const;
    [[nodiscard]] double pwmFrequencyTo() const;
    [[nodiscard]] QVariantList settingWarnings() const;
    [[nodiscard]] QStringList accentPalette() const;
    [[nodiscard]] int maxServos() const;
    // One bound of a field in `ranges`, typed for the views; 0 for a key it lacks.
    Q_INVOKABLE [[nodiscard]] double rangeFrom(const QString &key) const;
    Q_INVOKABLE [[nodiscard]] double rangeTo(const QString &key) const;

    [[nodiscard]] QVariantList robots() const;
    [[nodiscard]] QVariantList skippedRobotFiles() const;
    [[nodiscard]] QString robotStoreProblem() const { return m_storeProblem; }
    // Whether the robot of this id is one of the user's.
    Q_INVOKABLE [[nodiscard]] bool isUserRobot(const QString &modelId) const;

    // The user's robots. Saving keeps the current robot as a user robot named `name` (over the
    // user robot it is, else under a new id, which the project's robot then takes, as one undo
    // step); renaming, duplicating and deleting change the store only: a project that uses the
    // robot keeps its copy. Export writes any robot to a file, import stores a robot file's
    // robot as a user robot. Each answers whether it worked (else see robotStoreProblem).
    Q_INVOKABLE bool saveCurrentRobot(const QString &name);
    Q_INVOKABLE bool renameRobot(const QString &modelId, const QString &name);
    Q_INVOKABLE bool duplicateRobot(const QString &modelId);
    Q_INVOKABLE bool deleteRobot(const QString &modelId);
    Q_INVOKABLE bool exportRobot(const QString &modelId, const QString &path);
    Q_INVOKABLE bool importRobot(const QString &path);
    // Reads the robots folder again.
    Q_INVOKABLE void reloadRobots();

    // The current model as a record, for the other singletons.
    [[nodiscard]] const RobotModels::RobotModel &model() const { return m_editor.project().model; }

    // Lookups: none changes anything. "Nothing" is undefined in QML.
    Q_INVOKABLE [[nodiscard]] QVariant joint(const QString &jointId) const;
    Q_INVOKABLE [[nodiscard]] QString jointName(const QString &jointId) const;
    Q_INVOKABLE [[nodiscard]] QString jointAccent(const QString &jointId) const;
    Q_INVOKABLE [[nodiscard]] int jointIndex(const QString &jointId) const;
    Q_INVOKABLE [[nodiscard]] QVariant gripperCommand(const QString &jointId,
                                                      const QString &commandId) const;
    Q_INVOKABLE [[nodiscard]] QString channelInUse(int channel, const QString &exceptJointId) const;
    // The text of the risky-setting warning about field `key` of the joint (of the whole model
    // for ""), "" when that field is fine.
    Q_INVOKABLE [[nodiscard]] QString settingWarning(const QString &jointId, const QString &key) const;
    // Whether the joint's pulse calibration is reversed (pulse min above pulse max), so the servo
    // turns the other way; false for an unknown joint.
    Q_INVOKABLE [[nodiscard]] bool pulseReversed(const QString &jointId) const;

    // Selection: a copy of the user robot of that id, else a fresh copy of the catalogue model
    // (the first one for an unknown id);
    // nothing happens when that model is already current.
    Q_INVOKABLE void selectModel(const QString &modelId);
    // The current robot as it is kept: a fresh factory copy of a factory robot, a user robot as
    // its file holds it; every hardware edit is dropped. A robot that neither the catalogue nor
    // the user's robots hold (one a project brought along) is left as it is.
    Q_INVOKABLE void resetHardwareToDefaults();

    // Hardware edits, as the operations of the same names check them (ProjectOps): a number is
    // clamped into its field's range (whole fields rounded half up first), a flag must be a
    // boolean, a text a string; each rule's stored description follows its values and the
    // joints' names. An accepted edit notifies once, also when the value does not change (then
    // it records no step). A refused one changes nothing and emits nothing: a value that is not
    // a finite number or not of the field's kind, a key the setter does not edit, an unknown
    // joint or rule, and a model the plan's blocks would not fit (a gripper command that a
    // block uses is gone), which the project file could not take back.
    Q_INVOKABLE void setModelProperty(const QString &key, const QVariant &value);
    Q_INVOKABLE void setJointProperty(const QString &jointId, const QString &key,
                                      const QVariant &value);
    // A gripper command's angle, clamped into the joint's limits; one edit of the command list.
    // An unknown joint or command, or a value that is not a finite number, changes nothing.
    Q_INVOKABLE void setGripperCommandAngle(const QString &jointId, const QString &commandId,
                                            double angle);
    Q_INVOKABLE void setConstraintProperty(const QString &constraintId, const QString &key,
                                           const QVariant &value);

    // The robot editor's edits, as the operations of RobotOps check them; each accepted one is
    // one undo step and notifies, a refused one changes nothing. The role is "axis" or
    // "gripper", a rule's type "angleDifference" or "angleOrder".
    Q_INVOKABLE void addServo(const QString &role);
    Q_INVOKABLE void removeServo(const QString &jointId);
    Q_INVOKABLE void moveServo(const QString &jointId, int index);
    Q_INVOKABLE void renameServo(const QString &jointId, const QString &name,
                                 const QString &subtitle);
    Q_INVOKABLE void setServoAccent(const QString &jointId, const QString &colour);
    // An axis's motion for the preview: "baseTurn", "pitch" or "other", with its link length in
    // millimetres (RobotOps::setMotion).
    Q_INVOKABLE void setServoMotion(const QString &jointId, const QString &motion,
                                    double linkLengthMm);
    Q_INVOKABLE void addGripperCommand(const QString &jointId);
    Q_INVOKABLE void renameGripperCommand(const QString &jointId, const QString &commandId,
                                          const QString &name);
    Q_INVOKABLE void removeGripperCommand(const QString &jointId, const QString &commandId);
    Q_INVOKABLE void addRule(const QString &type, const QString &jointA, const QString &jointB);
    Q_INVOKABLE void editRule(const QString &ruleId, const QString &type, const QString &jointA,
                              const QString &jointB);
    Q_INVOKABLE void removeRule(const QString &ruleId);
    // "name", "tagline", "description" or "servoType".
    Q_INVOKABLE void setRobotText(const QString &key, const QString &text);
    // The project's robot becomes a copy of the robot `sourceId` of `robots` (factory or user;
    // the current robot when that is its id) named `name`, with an id that no robot of `robots`
    // nor `takenIds` has; false when refused (no such robot, an empty name).
    Q_INVOKABLE bool newRobot(const QString &sourceId, const QString &name,
                              const QStringList &takenIds = {});
    // How many of the plan's blocks move the servo (use the command, when one is given): what
    // removing it takes along.
    Q_INVOKABLE [[nodiscard]] int blocksUsing(const QString &jointId,
                                              const QString &commandId = QString()) const;

signals:
    void currentModelChanged();
    void robotsChanged();

private:
    friend class ProjectDocument;
    // Made only by the document that owns it.
    RobotLibrary(ProjectEditor &editor, QObject *parent);
    // After the editor's model was replaced: the QML record anew, and the notification.
    void modelReplaced();
    // Has the editor perform an accepted change; an accepted edit that changes nothing still
    // notifies.
    void commit(const ProjectOps::Result &result);

    // The store edit's outcome, told to the views.
    bool stored(const RobotStore::Outcome &outcome);

    ProjectEditor &m_editor;
    RobotStore m_store;
    QString m_storeProblem;
    QList<RobotModels::RobotModel> m_catalogue;
    QVariantList m_catalogueVariant;
    QVariantMap m_currentVariant;
};
