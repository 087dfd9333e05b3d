#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "clock.h"
#include "planmath.h"

class QQmlEngine;
class QJSEngine;
class MovementPlan;
class ProjectDocument;
class RobotLibrary;

// The state of the view, as distinct from the document: the module shown, the one selection,
// the timeline's zoom and snapping, the one drag in progress and the cache of the generated
// sketch. Views change it only through the operations below (and the two timeline-view
// properties marked writable).
class AppState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // Navigation
    Q_PROPERTY(QString moduleHome READ moduleHome CONSTANT)
    Q_PROPERTY(QString moduleBlocks READ moduleBlocks CONSTANT)
    Q_PROPERTY(QString moduleCode READ moduleCode CONSTANT)
    Q_PROPERTY(QString currentModule READ currentModule NOTIFY currentModuleChanged)
    Q_PROPERTY(bool blocksSectionActive READ blocksSectionActive NOTIFY currentModuleChanged)
    // Selection
    // The primary block: the one the inspector edits, the last one clicked.
    Q_PROPERTY(int selectedBlockId READ selectedBlockId NOTIFY selectedBlockIdChanged)
    // Every selected block, the primary one included, in the order they were selected.
    Q_PROPERTY(QVariantList selectedBlockIds READ selectedBlockIds NOTIFY selectionChanged)
    Q_PROPERTY(int selectionCount READ selectionCount NOTIFY selectionChanged)
    // Blocks have been copied and can be pasted.
    Q_PROPERTY(bool canPaste READ canPaste NOTIFY blockClipboardChanged)
    // The drawn geometry's constants, px: the shortest drawn block, its resize grip, and the
    // width below which a block is a compact marker without a grip.
    Q_PROPERTY(double blockFloor READ blockFloor CONSTANT)
    Q_PROPERTY(double gripWidth READ gripWidth CONSTANT)
    Q_PROPERTY(double compactWidth READ compactWidth CONSTANT)
    // Timeline view
    Q_PROPERTY(double pixelsPerSecond READ pixelsPerSecond WRITE setPixelsPerSecond NOTIFY
                   pixelsPerSecondChanged)
    Q_PROPERTY(double minPixelsPerSecond READ minPixelsPerSecond CONSTANT)
    Q_PROPERTY(double maxPixelsPerSecond READ maxPixelsPerSecond CONSTANT)
    Q_PROPERTY(double minimumSpan READ minimumSpan CONSTANT)
    Q_PROPERTY(double snapSeconds READ snapSeconds CONSTANT)
    Q_PROPERTY(bool snapEnabled READ snapEnabled WRITE setSnapEnabled NOTIFY snapEnabledChanged)
    // Drag and drop
    Q_PROPERTY(QString dragNone READ dragNone CONSTANT)
    Q_PROPERTY(QString dragPalette READ dragPalette CONSTANT)
    Q_PROPERTY(QString dragBlock READ dragBlock CONSTANT)
    Q_PROPERTY(QString dragKind READ dragKind NOTIFY dragKindChanged)
    Q_PROPERTY(QString dragJointId READ dragJointId NOTIFY dragJointIdChanged)
    Q_PROPERTY(int dragBlockId READ dragBlockId NOTIFY dragBlockIdChanged)
    Q_PROPERTY(double dragX READ dragX NOTIFY dragXChanged)
    Q_PROPERTY(double dragY READ dragY NOTIFY dragYChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY dragKindChanged)
    // The blocks a block drag carries: the selection when the dragged block is part of it,
    // else the dragged block alone; empty for a palette drag and when idle.
    Q_PROPERTY(QVariantList dragBlockIds READ dragBlockIds NOTIFY dragBlockIdsChanged)
    // How far, in seconds, the carried blocks stand from their plan positions while they are
    // moved; written by the block that is dragged, 0 outside a block drag.
    Q_PROPERTY(double dragTimeOffset READ dragTimeOffset WRITE setDragTimeOffset NOTIFY
                   dragTimeOffsetChanged)
    // Generated-code cache
    Q_PROPERTY(QString generatedCode READ generatedCode NOTIFY generatedCodeChanged)
    Q_PROPERTY(bool codeUpToDate READ codeUpToDate NOTIFY codeUpToDateChanged)
    Q_PROPERTY(bool codeValid READ codeValid NOTIFY codeValidChanged)
    Q_PROPERTY(QString codeGeneratedAt READ codeGeneratedAt NOTIFY codeGeneratedAtChanged)

public:
    static AppState *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    AppState(MovementPlan *plan, RobotLibrary *library, QObject *parent = nullptr);

    [[nodiscard]] QString moduleHome() const { return QStringLiteral("home"); }
    [[nodiscard]] QString moduleBlocks() const { return QStringLiteral("blocks"); }
    [[nodiscard]] QString moduleCode() const { return QStringLiteral("code"); }
    [[nodiscard]] QString currentModule() const { return m_currentModule; }
    [[nodiscard]] bool blocksSectionActive() const;
    [[nodiscard]] int selectedBlockId() const { return m_selectedBlockId; }
    [[nodiscard]] QVariantList selectedBlockIds() const;
    [[nodiscard]] int selectionCount() const { return int(m_selection.size()); }
    [[nodiscard]] double blockFloor() const { return BLOCK_FLOOR; }
    [[nodiscard]] double gripWidth() const { return GRIP; }
    [[nodiscard]] double compactWidth() const { return COMPACT; }
    [[nodiscard]] bool canPaste() const { return !m_copiedBlocks.isEmpty(); }
    [[nodiscard]] QVariantList dragBlockIds() const;
    [[nodiscard]] double dragTimeOffset() const { return m_dragTimeOffset; }
    void setDragTimeOffset(double seconds);
    [[nodiscard]] double pixelsPerSecond() const { return m_pixelsPerSecond; }
    void setPixelsPerSecond(double value);
    // The lowest zoom puts the longest plan a board can run (its millisecond clock, about 49.7
    // days) into FIT_WIDTH px of lanes, so that Fit fits any plan the validator accepts.
    [[nodiscard]] double minPixelsPerSecond() const;
    [[nodiscard]] double maxPixelsPerSecond() const { return 260.0; }
    [[nodiscard]] double minimumSpan() const { return 20.0; }
    [[nodiscard]] double snapSeconds() const { return 0.1; }
    [[nodiscard]] bool snapEnabled() const { return m_snapEnabled; }
    void setSnapEnabled(bool enabled);
    [[nodiscard]] QString dragNone() const { return QString(); }
    [[nodiscard]] QString dragPalette() const { return QStringLiteral("palette"); }
    [[nodiscard]] QString dragBlock() const { return QStringLiteral("block"); }
    [[nodiscard]] QString dragKind() const { return m_dragKind; }
    [[nodiscard]] QString dragJointId() const { return m_dragJointId; }
    [[nodiscard]] int dragBlockId() const { return m_dragBlockId; }
    [[nodiscard]] double dragX() const { return m_dragX; }
    [[nodiscard]] double dragY() const { return m_dragY; }
    [[nodiscard]] bool dragging() const { return !m_dragKind.isEmpty(); }
    [[nodiscard]] QString generatedCode() const { return m_generatedCode; }
    [[nodiscard]] bool codeUpToDate() const { return m_codeUpToDate; }
    [[nodiscard]] bool codeValid() const { return m_codeValid; }
    [[nodiscard]] QString codeGeneratedAt() const { return m_codeGeneratedAt; }

    // Navigation: nothing happens for the module already shown; opening "code" with an
    // outdated cache regenerates in the same call.
    Q_INVOKABLE void showModule(const QString &name);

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
    // Whether the block drag that runs carries this block.
    Q_INVOKABLE [[nodiscard]] bool isCarried(int blockId) const;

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

    // The drawn geometry of the timeline's blocks, at `pixelsPerSecond`. A block is drawn as
    // long as it lasts, but at least BLOCK_FLOOR px wide so that it stays grabbable; the floor
    // shrinks so that it never covers the start of the next block on its lane.
    Q_INVOKABLE [[nodiscard]] double blockWidth(int blockId, double pixelsPerSecond) const;
    // The same width from a block's effective duration and the gap to the next later start on
    // its lane (the `laneGap` of its row), both in seconds.
    Q_INVOKABLE [[nodiscard]] static double drawnWidth(double seconds, double laneGapSeconds,
                                                       double pixelsPerSecond);
    // What the pointer at lane x (px) is over on the lane of `jointId`: {blockId, grip}. The
    // resize grip (the right GRIP px of a block at least COMPACT px wide) goes to the block whose
    // drawn end is nearest; elsewhere the block with the latest start under the pointer wins.
    // blockId -1 over empty lane space.
    Q_INVOKABLE [[nodiscard]] QVariant laneHit(const QString &jointId, double x,
                                                  double pixelsPerSecond) const;
    // The blocks on the given lanes whose drawn extent touches the span from x1 to x2 (px), in
    // execution order.
    Q_INVOKABLE [[nodiscard]] QVariantList blocksInBand(double x1, double x2,
                                                        const QStringList &jointIds,
                                                        double pixelsPerSecond) const;
    static constexpr double BLOCK_FLOOR = 26.0;
    static constexpr double GRIP = 8.0;
    static constexpr double COMPACT = 16.0;
    static constexpr double FIT_WIDTH = 200.0;

    // max(0, seconds) on the snapping grid (halves up) while snapping is on.
    Q_INVOKABLE [[nodiscard]] double snap(double seconds) const;

    // The drag protocol. The begin operations write the kind last, so whatever reacts to it
    // already sees the joint, block and position of the new drag.
    Q_INVOKABLE void beginPaletteDrag(const QString &jointId, double sceneX, double sceneY);
    Q_INVOKABLE void beginBlockDrag(int blockId, const QString &jointId, double sceneX,
                                    double sceneY);
    Q_INVOKABLE void updateDrag(double sceneX, double sceneY);
    // Emits dropRequested() and clears the drag only after every handler has returned.
    Q_INVOKABLE void finishDrag();
    Q_INVOKABLE void cancelDrag();
    // Escape: every pointer gesture in progress stops and leaves the plan as it was before it
    // (gesturesCanceled), and the drag ends without a drop.
    Q_INVOKABLE void cancelGestures();

    // Generates the sketch and stamps it with the local time of day on the clock, "HH:mm:ss".
    Q_INVOKABLE void regenerateCode();
    Q_INVOKABLE void clearCode();
    Q_INVOKABLE void markCodeOutdated();
    // The clock of that stamp (the system clock unless a test sets another).
    void setClock(Clock &clock) { m_clock = &clock; }

signals:
    void dropRequested();
    void gesturesCanceled();
    void currentModuleChanged();
    void selectedBlockIdChanged();
    void selectionChanged();
    void blockClipboardChanged();
    void dragBlockIdsChanged();
    void dragTimeOffsetChanged();
    void pixelsPerSecondChanged();
    void snapEnabledChanged();
    void dragKindChanged();
    void dragJointIdChanged();
    void dragBlockIdChanged();
    void dragXChanged();
    void dragYChanged();
    void generatedCodeChanged();
    void codeUpToDateChanged();
    void codeValidChanged();
    void codeGeneratedAtChanged();

private:
    void onPlanChanged();
    void setSelectedBlockId(int blockId);
    void setSelection(const QList<int> &ids, int primary);
    // Start, drawn width and effective duration of every block on a lane, at a scale.
    struct LaneSlot
    {
        int blockId = -1;
        double left = 0.0;
        double width = 0.0;
    };
    [[nodiscard]] QList<LaneSlot> laneSlots(const QString &jointId, double pixelsPerSecond) const;
    // The slots of each lane, worked out once per plan revision and scale: every block of a lane
    // asks for its width.
    struct Lane
    {
        QList<LaneSlot> placed;
        QHash<int, double> widths;
    };
    [[nodiscard]] const Lane &lane(const QString &jointId, double pixelsPerSecond) const;
    mutable QHash<QString, Lane> m_lanes;
    // The lanes are placed again after any change of the block list's rows.
    mutable bool m_lanesStale = true;
    mutable double m_lanesScale = 0.0;
    void setDragKind(const QString &kind);
    void setDragJointId(const QString &jointId);
    void setDragBlockId(int blockId);
    void setDragBlockIds(const QList<int> &ids);
    void setDragPosition(double x, double y);
    void setGeneratedCode(const QString &code);
    void setCodeUpToDate(bool upToDate);
    void setCodeValid(bool valid);
    void setCodeGeneratedAt(const QString &time);

    QPointer<MovementPlan> m_plan;
    QPointer<ProjectDocument> m_document; // for the undo steps of nudges
    QString m_currentModule = QStringLiteral("home");
    int m_selectedBlockId = -1;
    QList<int> m_selection;
    QList<PlanMath::Block> m_copiedBlocks;
    QList<int> m_dragBlockIds;
    double m_dragTimeOffset = 0.0;
    double m_pixelsPerSecond = 72.0;
    bool m_snapEnabled = true;
    QString m_dragKind;
    QString m_dragJointId;
    int m_dragBlockId = -1;
    double m_dragX = 0.0;
    double m_dragY = 0.0;
    QString m_generatedCode;
    bool m_codeUpToDate = false;
    bool m_codeValid = false;
    QString m_codeGeneratedAt;
    Clock *m_clock = &Clock::system();
};
