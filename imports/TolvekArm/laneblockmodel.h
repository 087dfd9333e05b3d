#pragma once

#include "blocklistmodel.h"
#include "movementplan.h"

#include <QPointer>
#include <QSortFilterProxyModel>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>


// The rows of the plan's block list that one timeline lane shows: the blocks of its joint whose
// drawn extent may touch a window of the lane: the view (`viewX`, `viewWidth`, lane px) and a
// margin. A lane of a long
// plan thus creates items only for the blocks that can be seen, and scrolling creates the
// blocks that come into the window and drops those that leave it. The blocks carried by a drag
// are taken where the drag shows them.
//
// Blocks drawn narrower than `minWidth` px (a zoomed-out long plan) are no rows either: the lane
// paints them (narrowSlots()), so that thousands of them need no item each. The blocks carried
// by a drag and those in `kept` (the hovered and the primary block) stay rows at any width, so
// that a block under the pointer takes presses, tips and drags as always.
class LaneBlockModel : public QSortFilterProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MovementPlan *plan READ plan WRITE setPlan NOTIFY planChanged)
    Q_PROPERTY(QString jointId READ jointId WRITE setJointId NOTIFY jointIdChanged)
    Q_PROPERTY(double pixelsPerSecond READ pixelsPerSecond WRITE setPixelsPerSecond NOTIFY
                   pixelsPerSecondChanged)
    Q_PROPERTY(double viewX READ viewX WRITE setViewX NOTIFY viewXChanged)
    Q_PROPERTY(double viewWidth READ viewWidth WRITE setViewWidth NOTIFY viewWidthChanged)
    Q_PROPERTY(QVariantList carried READ carried WRITE setCarried NOTIFY carriedChanged)
    Q_PROPERTY(double carriedOffset READ carriedOffset WRITE setCarriedOffset NOTIFY
                   carriedOffsetChanged)
    Q_PROPERTY(double minWidth READ minWidth WRITE setMinWidth NOTIFY minWidthChanged)
    Q_PROPERTY(QVariantList kept READ kept WRITE setKept NOTIFY keptChanged)
    // How many blocks of the lane the last filtering left to be painted.
    Q_PROPERTY(int narrowCount READ narrowCount NOTIFY narrowCountChanged)

public:
    explicit LaneBlockModel(QObject *parent = nullptr);

    [[nodiscard]] MovementPlan *plan() const { return m_plan; }
    void setPlan(MovementPlan *plan);
    [[nodiscard]] QString jointId() const { return m_jointId; }
    void setJointId(const QString &jointId);
    [[nodiscard]] double pixelsPerSecond() const { return m_pixelsPerSecond; }
    void setPixelsPerSecond(double pixelsPerSecond);
    [[nodiscard]] double viewX() const { return m_viewX; }
    void setViewX(double x);
    [[nodiscard]] double viewWidth() const { return m_viewWidth; }
    void setViewWidth(double width);
    [[nodiscard]] QVariantList carried() const { return m_carried; }
    void setCarried(const QVariantList &carried);
    [[nodiscard]] double carriedOffset() const { return m_carriedOffset; }
    void setCarriedOffset(double seconds);
    [[nodiscard]] double minWidth() const { return m_minWidth; }
    void setMinWidth(double width);
    [[nodiscard]] QVariantList kept() const { return m_kept; }
    void setKept(const QVariantList &kept);
    [[nodiscard]] int narrowCount() const { return m_narrowCount; }

    // The painted blocks whose drawn extent touches lane x `left` to `right`: three numbers
    // each, the left edge and the drawn width in lane px and a state (1 selected, 2 invalid,
    // 3 both), in the plan's list order.
    Q_INVOKABLE QVariantList narrowSlots(double left, double right) const;

signals:
    void planChanged();
    void jointIdChanged();
    void pixelsPerSecondChanged();
    void viewXChanged();
    void viewWidthChanged();
    void carriedChanged();
    void carriedOffsetChanged();
    void minWidthChanged();
    void keptChanged();
    void narrowCountChanged();
    // The painted blocks may look different: they were filtered again or changed.
    void narrowChanged();

protected:
    [[nodiscard]] bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    // Filters again when the window moved; refilterAll() also when it stayed.
    void refilter();
    void refilterAll();
    // Whether the row is a block of the lane's joint to be painted rather than shown as an item.
    [[nodiscard]] bool isNarrow(const BlockListModel::Row &row) const;

    QPointer<MovementPlan> m_plan;
    QString m_jointId;
    double m_pixelsPerSecond = 72.0;
    double m_viewX = 0.0;
    double m_viewWidth = 0.0;
    double m_from = 0.0;
    double m_to = 0.0;
    bool m_changed = true;
    int m_sourceChanging = 0;
    bool m_filtering = false;
    bool m_queued = false;
    QVariantList m_carried;
    QList<int> m_carriedIds;
    double m_carriedOffset = 0.0;
    double m_minWidth = 0.0;
    QVariantList m_kept;
    QList<int> m_keptIds;
    int m_narrowCount = 0;
    mutable int m_narrowSeen = 0;
};
