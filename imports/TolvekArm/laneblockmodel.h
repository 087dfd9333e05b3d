#pragma once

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

signals:
    void planChanged();
    void jointIdChanged();
    void pixelsPerSecondChanged();
    void viewXChanged();
    void viewWidthChanged();
    void carriedChanged();
    void carriedOffsetChanged();

protected:
    [[nodiscard]] bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    // Filters again when the window moved; refilterAll() also when it stayed.
    void refilter();
    void refilterAll();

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
};
