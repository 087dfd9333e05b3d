#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The plan's block ids in execution order, one row per block with the single role `blockId`,
// for the list of cards. A new order is applied as the fewest row moves that give it (every
// block outside a longest run that keeps its relative order moves once), with the blocks that
// left removed and the new ones inserted in runs, so that a view keeps each block's delegate
// for as long as the block exists: a reorder never resets the model.
class CardOrderModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The plan's card order is MovementPlan.cardOrder.")

    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { BlockIdRole = Qt::UserRole + 1 };

    explicit CardOrderModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return int(m_ids.size()); }
    [[nodiscard]] const QList<int> &ids() const { return m_ids; }
    // The row of the block's card; -1 for an id no row has.
    Q_INVOKABLE [[nodiscard]] int indexOf(int blockId) const;

    // Makes the rows `order` (ids, each once), reported as removals, moves and insertions.
    void setOrder(const QList<int> &order);

signals:
    void countChanged();

private:
    void removeLeft(const QList<int> &order);
    QList<int> m_ids;
};
