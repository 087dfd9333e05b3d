#pragma once

#include "blocklistmodel.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// One row of a block list, followed by its block id: the row's fields and derived values as
// properties. It notifies only when its own row changes (or appears or goes), so a card or an
// inspector of one block re-evaluates for the edits of that block alone.
class BlockEntry : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(BlockListModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(int blockId READ blockId WRITE setBlockId NOTIFY blockIdChanged)
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    // The record of the row, as BlockListModel::get gives it; undefined when there is none.
    Q_PROPERTY(QVariant record READ record NOTIFY changed)
    Q_PROPERTY(QString jointId READ jointId NOTIFY changed)
    Q_PROPERTY(QString role READ role NOTIFY changed)
    Q_PROPERTY(QString commandId READ commandId NOTIFY changed)
    Q_PROPERTY(double startTime READ startTime NOTIFY changed)
    Q_PROPERTY(bool naturalDuration READ naturalDuration NOTIFY changed)
    Q_PROPERTY(bool invalid READ invalid NOTIFY changed)
    Q_PROPERTY(double startAngle READ startAngle NOTIFY changed)
    Q_PROPERTY(double resolvedTarget READ resolvedTarget NOTIFY changed)
    Q_PROPERTY(double effectiveDuration READ effectiveDuration NOTIFY changed)
    Q_PROPERTY(QString direction READ direction NOTIFY changed)
    Q_PROPERTY(QVariantList issues READ issues NOTIFY changed)
    // Part of the selection; notified on its own, so that a selection does not re-read the rest.
    Q_PROPERTY(bool selected READ selected NOTIFY selectedChanged)

public:
    explicit BlockEntry(QObject *parent = nullptr);

    [[nodiscard]] BlockListModel *model() const { return m_model; }
    void setModel(BlockListModel *model);
    [[nodiscard]] int blockId() const { return m_blockId; }
    void setBlockId(int blockId);

    [[nodiscard]] bool exists() const { return m_row >= 0; }
    [[nodiscard]] QVariant record() const;
    [[nodiscard]] QString jointId() const { return row() ? row()->block.jointId : QString(); }
    [[nodiscard]] QString role() const { return row() ? row()->block.role : QString(); }
    [[nodiscard]] QString commandId() const { return row() ? row()->block.commandId : QString(); }
    [[nodiscard]] double startTime() const { return row() ? row()->block.startTime : 0.0; }
    [[nodiscard]] bool naturalDuration() const { return row() && row()->block.naturalDuration; }
    [[nodiscard]] bool invalid() const { return row() && row()->invalid; }
    [[nodiscard]] double startAngle() const { return row() ? row()->derived.startAngle : 0.0; }
    [[nodiscard]] double resolvedTarget() const
    {
        return row() ? row()->derived.resolvedTarget : 0.0;
    }
    [[nodiscard]] double effectiveDuration() const
    {
        return row() ? row()->derived.effectiveDuration : 0.0;
    }
    [[nodiscard]] QString direction() const;
    [[nodiscard]] QVariantList issues() const;
    [[nodiscard]] bool selected() const { return row() && row()->selected; }

signals:
    void modelChanged();
    void blockIdChanged();
    void changed();
    void selectedChanged();

private:
    [[nodiscard]] const BlockListModel::Row *row() const;
    // Finds the row again after rows came or went; notifies when it appeared or went.
    void locate(bool notify);
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                       const QList<int> &roles);

    QPointer<BlockListModel> m_model;
    int m_blockId = -1;
    int m_row = -1;
};
