#include "cardordermodel.h"

#include "increasingrun.h"

#include <QSet>

#include <algorithm>

CardOrderModel::CardOrderModel(QObject *parent) : QAbstractListModel(parent) {}

int CardOrderModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

QVariant CardOrderModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || role != BlockIdRole)
        return {};
    return m_ids.at(index.row());
}

QHash<int, QByteArray> CardOrderModel::roleNames() const
{
    return {{BlockIdRole, "blockId"}};
}

int CardOrderModel::indexOf(int blockId) const
{
    return int(m_ids.indexOf(blockId));
}

void CardOrderModel::removeLeft(const QList<int> &order)
{
    const QSet<int> wanted(order.cbegin(), order.cend());
    // From the end, one report per run of neighbouring rows.
    for (qsizetype last = m_ids.size() - 1; last >= 0; --last) {
        if (wanted.contains(m_ids.at(last)))
            continue;
        qsizetype first = last;
        while (first > 0 && !wanted.contains(m_ids.at(first - 1)))
            --first;
        beginRemoveRows({}, int(first), int(last));
        m_ids.remove(first, last - first + 1);
        endRemoveRows();
        last = first;
    }
}

void CardOrderModel::setOrder(const QList<int> &order)
{
    if (order == m_ids)
        return;
    const qsizetype countBefore = m_ids.size();
    if (m_ids.isEmpty()) {
        // No card to keep: one insertion of them all.
        beginInsertRows({}, 0, int(order.size()) - 1);
        m_ids = order;
        endInsertRows();
        emit countChanged();
        return;
    }
    removeLeft(order);

    // The blocks that stay where they are: a longest run of the kept blocks whose rows already
    // follow the new order. Every other kept block moves once, right behind the block that
    // precedes it in the new order; the new blocks are inserted there, a run at a time.
    QHash<int, qsizetype> rowOf;
    rowOf.reserve(m_ids.size());
    for (qsizetype row = 0; row < m_ids.size(); ++row)
        rowOf.insert(m_ids.at(row), row);
    QList<qsizetype> keptRows;
    QList<int> keptIds;
    for (int id : order) {
        const auto row = rowOf.constFind(id);
        if (row != rowOf.cend()) {
            keptRows.append(*row);
            keptIds.append(id);
        }
    }
    QSet<int> staying;
    for (qsizetype i : longestIncreasingRun(keptRows))
        staying.insert(keptIds.at(i));

    for (qsizetype i = 0; i < order.size(); ++i) {
        const int id = order.at(i);
        if (staying.contains(id))
            continue;
        const int behind = i == 0 ? 0 : int(m_ids.indexOf(order.at(i - 1))) + 1;
        if (!rowOf.contains(id)) {
            qsizetype end = i + 1;
            while (end < order.size() && !rowOf.contains(order.at(end)))
                ++end;
            beginInsertRows({}, behind, behind + int(end - i) - 1);
            m_ids.insert(behind, end - i, 0);
            std::copy(order.cbegin() + i, order.cbegin() + end, m_ids.begin() + behind);
            endInsertRows();
            i = end - 1;
            continue;
        }
        const int from = int(m_ids.indexOf(id));
        if (from == behind)
            continue;
        beginMoveRows({}, from, from, {}, behind);
        m_ids.move(from, from < behind ? behind - 1 : behind);
        endMoveRows();
    }
    Q_ASSERT(m_ids == order);
    if (m_ids.size() != countBefore)
        emit countChanged();
}
