#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class Selection;

// The one drag in progress, from the palette or of timeline blocks: what is dragged, where the
// pointer is in scene coordinates and which blocks it carries. Sources only report the pointer;
// the window carries the drag to its drop target.
class DragState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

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

public:
    // A block drag carries the engine's selection.
    static DragState *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    [[nodiscard]] QString dragNone() const { return QString(); }
    [[nodiscard]] QString dragPalette() const { return QStringLiteral("palette"); }
    [[nodiscard]] QString dragBlock() const { return QStringLiteral("block"); }
    [[nodiscard]] QString dragKind() const { return m_dragKind; }
    [[nodiscard]] QString dragJointId() const { return m_dragJointId; }
    [[nodiscard]] int dragBlockId() const { return m_dragBlockId; }
    [[nodiscard]] double dragX() const { return m_dragX; }
    [[nodiscard]] double dragY() const { return m_dragY; }
    [[nodiscard]] bool dragging() const { return !m_dragKind.isEmpty(); }
    [[nodiscard]] QVariantList dragBlockIds() const;
    [[nodiscard]] double dragTimeOffset() const { return m_dragTimeOffset; }
    void setDragTimeOffset(double seconds);

    // Whether the block drag that runs carries this block.
    Q_INVOKABLE [[nodiscard]] bool isCarried(int blockId) const;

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

signals:
    void dropRequested();
    void gesturesCanceled();
    void dragKindChanged();
    void dragJointIdChanged();
    void dragBlockIdChanged();
    void dragXChanged();
    void dragYChanged();
    void dragBlockIdsChanged();
    void dragTimeOffsetChanged();

private:
    explicit DragState(const Selection *selection, QObject *parent = nullptr);
    void setDragKind(const QString &kind);
    void setDragJointId(const QString &jointId);
    void setDragBlockId(int blockId);
    void setDragBlockIds(const QList<int> &ids);
    void setDragPosition(double x, double y);

    QPointer<const Selection> m_selection;
    QString m_dragKind;
    QString m_dragJointId;
    int m_dragBlockId = -1;
    double m_dragX = 0.0;
    double m_dragY = 0.0;
    QList<int> m_dragBlockIds;
    double m_dragTimeOffset = 0.0;
};
