#include "blockentry.h"

#include "records.h"

BlockEntry::BlockEntry(QObject *parent) : QObject(parent) {}

void BlockEntry::setModel(BlockListModel *model)
{
    if (m_model == model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        const auto relocate = [this]() { locate(true); };
        connect(m_model, &QAbstractItemModel::rowsInserted, this, relocate);
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, relocate);
        connect(m_model, &QAbstractItemModel::rowsMoved, this, relocate);
        connect(m_model, &QAbstractItemModel::layoutChanged, this, relocate);
        // After a reset every value may differ.
        connect(m_model, &QAbstractItemModel::modelReset, this, [this]() {
            locate(false);
            emit changed();
            emit selectedChanged();
        });
        connect(m_model, &QAbstractItemModel::dataChanged, this, &BlockEntry::onDataChanged);
    }
    locate(false);
    emit modelChanged();
    emit changed();
    emit selectedChanged();
}

void BlockEntry::setBlockId(int blockId)
{
    if (m_blockId == blockId)
        return;
    m_blockId = blockId;
    locate(false);
    emit blockIdChanged();
    emit changed();
    emit selectedChanged();
}

const BlockListModel::Row *BlockEntry::row() const
{
    return m_row >= 0 && m_model ? &m_model->rows().at(m_row) : nullptr;
}

void BlockEntry::locate(bool notify)
{
    const int before = m_row;
    m_row = m_model && m_blockId != -1 ? m_model->indexOf(m_blockId) : -1;
    if (notify && (before < 0) != (m_row < 0)) {
        emit changed();
        emit selectedChanged();
    }
}

void BlockEntry::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                               const QList<int> &roles)
{
    if (m_row < 0 || m_row < topLeft.row() || m_row > bottomRight.row())
        return;
    const bool selection = roles.isEmpty() || roles.contains(BlockListModel::SelectedRole);
    if (selection)
        emit selectedChanged();
    if (selection && roles.size() == 1)
        return;
    // A row whose block id changed is no longer this entry's.
    locate(false);
    emit changed();
}

QVariant BlockEntry::record() const
{
    return row() ? m_model->get(m_row) : QVariant();
}

QString BlockEntry::direction() const
{
    return row() ? row()->derived.direction : QStringLiteral("hold");
}

QVariantList BlockEntry::issues() const
{
    return row() ? Records::toVariant(row()->derived.issues) : QVariantList();
}
