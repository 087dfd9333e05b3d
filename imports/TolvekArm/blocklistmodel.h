#pragma once

#include "planmath.h"

#include <QAbstractListModel>
#include <QList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The plan's block list: one row per block, one role per field, in creation order. Edits only
// append or remove rows, never reorder them, and every change is reported precisely, so that a
// view's delegate survives the edits of its own block; only a whole replacement of the plan
// resets the model.
class BlockListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The block list belongs to MovementPlan.")

    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        BlockIdRole = Qt::UserRole + 1,
        JointIdRole,
        RoleRole,
        TargetAngleRole,
        CommandIdRole,
        StartTimeRole,
        DurationRole,
        NaturalDurationRole,
        InvalidRole,
    };
    Q_ENUM(Role)

    struct Row
    {
        PlanMath::Block block;
        bool invalid = false; // named by an error of the last validation; view state only
    };

    explicit BlockListModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return int(m_rows.size()); }
    // The record at `row` with all nine fields; undefined for a row that does not exist.
    Q_INVOKABLE [[nodiscard]] QVariant get(int row) const;

    [[nodiscard]] const QList<Row> &rows() const { return m_rows; }
    [[nodiscard]] int indexOf(int blockId) const;

    void append(const PlanMath::Block &block);
    void removeAt(int row);
    void removeAll();
    // Replaces every row in one model reset; the rows are valid until the next validation.
    void reset(const QList<PlanMath::Block> &blocks);
    // Replaces the `count` rows from `first` with `blocks`: row by row (only changed roles
    // reported) when the numbers match, else as a removal and an insertion.
    void replaceRange(int first, int count, const QList<PlanMath::Block> &blocks);
    // Replaces the block of `row`, reporting only the roles whose value changed.
    void setBlock(int row, const PlanMath::Block &block);
    void setInvalid(int row, bool invalid);

    // The role of a Block field name ("targetAngle" …); 0 for a name that is not a field.
    [[nodiscard]] static int roleOf(const QString &field);

signals:
    void countChanged();

private:
    QList<Row> m_rows;
};
