#pragma once

#include "planmath.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class MovementPlan;
class Navigation;
class RobotLibrary;

// What the Code module shows beside the sketch, derived from the plan and the robot model: the
// "Before you upload" facts, the plan's issues with the blocks they are about, and whether the
// facts card is open (remembered across runs).
class CodeView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // UploadFacts::facts of the current model: records { key, label, value, detail }.
    Q_PROPERTY(QVariantList uploadFacts READ uploadFacts NOTIFY uploadFactsChanged)
    // The facts' values in one line, for the closed card: "Arduino Uno · … · 0x40".
    Q_PROPERTY(QString uploadSummary READ uploadSummary NOTIFY uploadFactsChanged)
    // The closed card's warning about the servos' power, shown after the summary.
    Q_PROPERTY(QString uploadCaution READ uploadCaution NOTIFY uploadFactsChanged)
    // The "Before you upload" card is open; kept in the settings. Open at first.
    Q_PROPERTY(bool uploadCardExpanded READ uploadCardExpanded WRITE setUploadCardExpanded
                   NOTIFY uploadCardExpandedChanged)
    // MovementPlan.issues, in order, each with two more fields: `blockLabel` (the blocks the
    // issue names, "⟨joint name⟩ · ⟨start⟩ s" each, joined by ", "; "" when it names none) and
    // `firstBlockId` (-1 when it names none).
    // Kept up to date while the Code module is shown; the edits made elsewhere bring it up to
    // date when the module is shown again, before it draws.
    Q_PROPERTY(QVariantList issueRows READ issueRows NOTIFY issueRowsChanged)

public:
    static CodeView *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    [[nodiscard]] QVariantList uploadFacts() const { return m_uploadFacts; }
    [[nodiscard]] QString uploadSummary() const { return m_uploadSummary; }
    [[nodiscard]] QString uploadCaution() const { return m_uploadCaution; }
    [[nodiscard]] bool uploadCardExpanded() const { return m_uploadCardExpanded; }
    void setUploadCardExpanded(bool expanded);
    [[nodiscard]] QVariantList issueRows() const { return m_issueRows; }

    // Whether the next run starts with the card open, as the settings hold it now.
    Q_INVOKABLE [[nodiscard]] bool savedUploadCardExpanded() const;

    // "⟨joint name⟩ · ⟨start time, two decimals⟩ s" of a block of the plan, e.g.
    // "Axis-2 · 3.20 s"; "" for a block that is not there.
    Q_INVOKABLE [[nodiscard]] QString blockLabel(int blockId) const;

signals:
    void uploadFactsChanged();
    void uploadCardExpandedChanged();
    void issueRowsChanged();

private:
    CodeView(MovementPlan *plan, RobotLibrary *library, Navigation *navigation,
             QObject *parent = nullptr);
    [[nodiscard]] QString labelOf(const PlanMath::Block &block) const;
    void updateUploadFacts();
    void updateIssueRows();
    // Whether the Code module, the only view of the issue rows, is shown.
    [[nodiscard]] bool issueRowsShown() const;

    QPointer<MovementPlan> m_plan;
    QPointer<RobotLibrary> m_library;
    QPointer<Navigation> m_navigation;
    QVariantList m_uploadFacts;
    QString m_uploadSummary;
    QString m_uploadCaution;
    QVariantList m_issueRows;
    bool m_issueRowsStale = false; // the plan or model changed while the rows were not shown
    bool m_uploadCardExpanded = true;
};
