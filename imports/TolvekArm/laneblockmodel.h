#pragma once

#include "blocklistmodel.h"
#include "movementplan.h"

#include <QAbstractListModel>
#include <QPointer>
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
//
// It follows the block list's own reports: a changed row is checked alone and either reported
// changed with the same roles, inserted or removed, so that an edit costs the rows it touched
// whatever the plan's length. Only a new window, scale, joint or width floor checks every row.
class LaneBlockModel : public QAbstractListModel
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

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    // The block list's row that a row shows; -1 for a row that does not exist.
    [[nodiscard]] int sourceRow(int row) const;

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

private:
    // What a row of the block list is to the lane.
    enum State : quint8 { Out, Shown, Narrow };

    void connectRows(BlockListModel *rows);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void rowsChanged(int first, int last, const QList<int> &roles);
    void rebuild();
    // Checks the window again when it moved; refilterAll() also when it stayed.
    void refilter();
    void refilterAll();
    // Checks these rows of the block list again (ascending, each once).
    void recheck(const QList<int> &rows);
    // Checks the rows of these block ids again.
    void recheckIds(const QList<int> &ids);
    void queueRefilter();
    void setNarrowCount(int count);
    [[nodiscard]] State stateOf(int sourceRow) const;
    // Whether the row is a block of the lane's joint to be painted rather than shown as an item.
    [[nodiscard]] bool isNarrow(const BlockListModel::Row &row) const;
    // The position in m_shown of the first shown row at or after `sourceRow`.
    [[nodiscard]] int lowerBound(int sourceRow) const;

    QPointer<MovementPlan> m_plan;
    QString m_jointId;
    double m_pixelsPerSecond = 72.0;
    double m_viewX = 0.0;
    double m_viewWidth = 0.0;
    double m_from = 0.0;
    double m_to = 0.0;
    bool m_changed = true;
    // Changes of the block list under way, and whether this model is reporting its own.
    int m_sourceChanging = 0;
    bool m_filtering = false;
    bool m_queued = false;
    QList<quint8> m_state; // per row of the block list
    QList<int> m_shown;    // the block list's rows this model shows, ascending
    QVariantList m_carried;
    QList<int> m_carriedIds;
    double m_carriedOffset = 0.0;
    double m_minWidth = 0.0;
    QVariantList m_kept;
    QList<int> m_keptIds;
    int m_narrowCount = 0;
};
