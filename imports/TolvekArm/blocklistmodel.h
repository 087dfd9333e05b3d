#pragma once

#include "planmath.h"
#include "validator.h"

#include <QAbstractListModel>
#include <QList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The plan's block list: one row per block, one role per field, in creation order. Edits only
// append or remove rows, never reorder them, and every change is reported precisely, so that a
// view's delegate survives the edits of its own block; only a whole replacement of the plan
// resets the model.
//
// Beside the stored fields each row carries what the last validation derived for its block (the
// segment's start angle, target and length, the direction, the block's own issues, the gap to
// the next start on its lane) and whether it is part of the selection. These are written by the
// plan after each validation and by the selection, and reported like the fields: only the rows
// and roles whose values changed.
class BlockListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The block list belongs to MovementPlan.")

    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Whether the selection change being reported changes more than WIDE_SELECTION_CHANGE rows
    // (all selected, many deselected): a view shows such a change at once rather than animating
    // hundreds of items. False outside the reports.
    Q_PROPERTY(bool wideSelectionChange READ wideSelectionChange NOTIFY wideSelectionChangeChanged)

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
        StartAngleRole,
        ResolvedTargetRole,
        EffectiveDurationRole,
        DirectionRole,
        IssuesRole,
        LaneGapRole,
        SelectedRole,
    };
    Q_ENUM(Role)

    // What the last validation derived for a block.
    struct Derived
    {
        double startAngle = 0.0;        // where its segment starts
        double resolvedTarget = 0.0;    // where it sends the servo
        double effectiveDuration = 0.0; // how long its segment lasts
        QString direction = QStringLiteral("hold"); // "up", "down" or "hold"
        QList<Validator::Issue> issues;             // the issues that name it, in their order
        // Seconds from its start to the next later start on its lane; infinite for the last.
        double laneGap = qInf();
    };

    struct Row
    {
        PlanMath::Block block;
        bool invalid = false; // named by an error of the last validation; view state only
        Derived derived;
        bool selected = false; // part of the selection; view state only
    };

    static constexpr int WIDE_SELECTION_CHANGE = 8;

    explicit BlockListModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return int(m_rows.size()); }
    [[nodiscard]] bool wideSelectionChange() const { return m_wideSelectionChange; }
    // The record at `row` with all nine fields; undefined for a row that does not exist.
    Q_INVOKABLE [[nodiscard]] QVariant get(int row) const;

    [[nodiscard]] const QList<Row> &rows() const { return m_rows; }
    [[nodiscard]] int indexOf(int blockId) const;

    void append(const PlanMath::Block &block);
    void removeAt(int row);
    void removeAll();
    // Replaces every row in one model reset; the rows are valid until the next validation.
    void reset(const QList<PlanMath::Block> &blocks);
    // Replaces the `count` rows from `first` with `blocks`: a row whose block id stays is changed
    // in place (only changed roles reported), the others are removed and the new ones inserted,
    // each run of rows reported once.
    void replaceRange(int first, int count, const QList<PlanMath::Block> &blocks);
    // Replaces the block of `row`, reporting only the roles whose value changed.
    void setBlock(int row, const PlanMath::Block &block);
    void setInvalid(int row, bool invalid);
    // Writes what a validation derived, reporting only the roles whose value changed.
    void setDerived(int row, const Derived &derived);
    // Marks the rows of exactly these block ids as selected, reporting the rows that changed.
    void setSelection(const QList<int> &blockIds);

    // The role of a Block field name ("targetAngle" …); 0 for a name that is not a field.
    [[nodiscard]] static int roleOf(const QString &field);

signals:
    void countChanged();
    void wideSelectionChangeChanged();

private:
    void insertRow(qsizetype row, const PlanMath::Block &block);
    void reindex();

    QList<Row> m_rows;
    QHash<int, int> m_rowOf; // block id → row
    QList<int> m_selection;
    bool m_wideSelectionChange = false;
};
