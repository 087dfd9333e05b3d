#pragma once

#include "planmath.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class MovementPlan;
class ProjectDocument;

// The one selection of blocks, its primary block, the keyboard's edits of the selected blocks
// and the application's block clipboard. Blocks that leave the plan leave the selection.
class Selection : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // The primary block: the one the inspector edits, the last one clicked.
    Q_PROPERTY(int selectedBlockId READ selectedBlockId NOTIFY selectedBlockIdChanged)
    // Every selected block, the primary one included, in the order they were selected.
    Q_PROPERTY(QVariantList selectedBlockIds READ selectedBlockIds NOTIFY selectionChanged)
    Q_PROPERTY(int selectionCount READ selectionCount NOTIFY selectionChanged)
    // Blocks have been copied and can be pasted.
    Q_PROPERTY(bool canPaste READ canPaste NOTIFY blockClipboardChanged)

public:
    // After an undo or redo the selection follows the blocks the step changed.
    static Selection *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    [[nodiscard]] int selectedBlockId() const { return m_selectedBlockId; }
    [[nodiscard]] QVariantList selectedBlockIds() const;
    [[nodiscard]] const QList<int> &ids() const { return m_selection; }
    [[nodiscard]] int selectionCount() const { return int(m_selection.size()); }
    [[nodiscard]] bool canPaste() const { return !m_copiedBlocks.isEmpty(); }

    // Selects only this block (-1 clears); it becomes the primary one.
    Q_INVOKABLE void selectBlock(int blockId);
    Q_INVOKABLE void clearSelection();
    // Adds the block to the selection as its primary block, or takes it out when it is selected
    // already (the primary one then passes to the block selected before it).
    Q_INVOKABLE void toggleBlockSelection(int blockId);
    // Adds the block to the selection as its primary block.
    Q_INVOKABLE void addToSelection(int blockId);
    // Selects exactly these blocks (existing ones, each once); `primary` when it is among them,
    // else the last one.
    Q_INVOKABLE void selectBlocks(const QVariantList &blockIds, int primary = -1);
    // Every block of the plan; the primary block stays, or the first block in execution order.
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE [[nodiscard]] bool isSelected(int blockId) const;

    // The keyboard's edits of the selection, each one undo step.
    Q_INVOKABLE void removeSelection();
    // The copies become the selection; the copy of the primary block is the primary one.
    Q_INVOKABLE void duplicateSelection();
    // Moves the selection by `seconds`, none before 0 s.
    Q_INVOKABLE void nudgeSelection(double seconds);
    // Copies the selected blocks into the application's block clipboard (not the system
    // clipboard, which holds text) and answers how many.
    Q_INVOKABLE int copySelection();
    // Pastes the copied blocks after the end of the plan and selects them; answers how many.
    Q_INVOKABLE int paste();

signals:
    void selectedBlockIdChanged();
    void selectionChanged();
    void blockClipboardChanged();

private:
    Selection(MovementPlan *plan, ProjectDocument *document, QObject *parent = nullptr);
    void onPlanChanged();
    void onStepApplied(int blockId, const QList<int> &changedBlockIds);
    void setSelectedBlockId(int blockId);
    void setSelection(const QList<int> &ids, int primary);

    QPointer<MovementPlan> m_plan;
    QPointer<ProjectDocument> m_document; // for the undo steps of nudges
    int m_selectedBlockId = -1;
    QList<int> m_selection;
    QList<PlanMath::Block> m_copiedBlocks;
};
