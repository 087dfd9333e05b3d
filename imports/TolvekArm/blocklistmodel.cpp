#include "blocklistmodel.h"

#include <QSet>

#include "records.h"

BlockListModel::BlockListModel(QObject *parent) : QAbstractListModel(parent) {}

int BlockListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row of this list, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant BlockListModel::data(const QModelIndex &index, int role) const
{
    Q_ASSERT(checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid));
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case BlockIdRole:
        return row.block.blockId;
    case JointIdRole:
        return row.block.jointId;
    case RoleRole:
        return row.block.role;
    case TargetAngleRole:
        return row.block.targetAngle;
    case CommandIdRole:
        return row.block.commandId;
    case StartTimeRole:
        return row.block.startTime;
    case DurationRole:
        return row.block.duration;
    case NaturalDurationRole:
        return row.block.naturalDuration;
    case InvalidRole:
        return row.invalid;
    case StartAngleRole:
        return row.derived.startAngle;
    case ResolvedTargetRole:
        return row.derived.resolvedTarget;
    case EffectiveDurationRole:
        return row.derived.effectiveDuration;
    case DirectionRole:
        return row.derived.direction;
    case IssuesRole:
        return Records::toVariant(row.derived.issues);
    case LaneGapRole:
        return row.derived.laneGap;
    case SelectedRole:
        return row.selected;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> BlockListModel::roleNames() const
{
    return {
        {BlockIdRole, "blockId"},
        {JointIdRole, "jointId"},
        {RoleRole, "role"},
        {TargetAngleRole, "targetAngle"},
        {CommandIdRole, "commandId"},
        {StartTimeRole, "startTime"},
        {DurationRole, "duration"},
        {NaturalDurationRole, "naturalDuration"},
        {InvalidRole, "invalid"},
        {StartAngleRole, "startAngle"},
        {ResolvedTargetRole, "resolvedTarget"},
        {EffectiveDurationRole, "effectiveDuration"},
        {DirectionRole, "direction"},
        {IssuesRole, "issues"},
        {LaneGapRole, "laneGap"},
        {SelectedRole, "selected"},
    };
}

QVariant BlockListModel::get(int row) const
{
    // A row out of range gives an invalid QVariant, which QML sees as undefined. Otherwise the
    // result is a detached map that does not follow later changes of the row.
    if (row < 0 || row >= count())
        return QVariant();
    QVariantMap map = Records::toVariant(m_rows.at(row).block);
    map.insert(QStringLiteral("invalid"), m_rows.at(row).invalid);
    return map;
}

int BlockListModel::indexOf(int blockId) const
{
    return m_rowOf.value(blockId, -1);
}

void BlockListModel::insertRow(qsizetype row, const PlanMath::Block &block)
{
    Row added{block, false, {}, m_selection.contains(block.blockId)};
    m_rows.insert(row, added);
}

void BlockListModel::reindex()
{
    m_rowOf.clear();
    m_rowOf.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_rowOf.insert(m_rows.at(i).block.blockId, int(i));
}

void BlockListModel::append(const PlanMath::Block &block)
{
    beginInsertRows(QModelIndex(), count(), count());
    insertRow(m_rows.size(), block);
    m_rowOf.insert(block.blockId, count() - 1);
    endInsertRows();
    emit countChanged();
}

void BlockListModel::removeAt(int row)
{
    if (row < 0 || row >= count())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    reindex();
    endRemoveRows();
    emit countChanged();
}

void BlockListModel::removeAll()
{
    if (m_rows.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, count() - 1);
    m_rows.clear();
    m_rowOf.clear();
    endRemoveRows();
    emit countChanged();
}

void BlockListModel::reset(const QList<PlanMath::Block> &blocks)
{
    const int before = count();
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(blocks.size());
    for (const PlanMath::Block &block : blocks)
        insertRow(m_rows.size(), block);
    reindex();
    endResetModel();
    if (count() != before)
        emit countChanged();
}

void BlockListModel::replaceRange(int first, int count, const QList<PlanMath::Block> &blocks)
{
    // Rows that stay (by id) are changed in place, so their delegates survive; the others go and
    // the new ones come in runs, each reported once.
    const int before = this->count();
    QSet<int> kept;
    for (const PlanMath::Block &block : blocks)
        kept.insert(block.blockId);
    int end = first + count;
    const auto removeRun = [this, &end](int from, int to) {
        beginRemoveRows(QModelIndex(), from, to - 1);
        m_rows.remove(from, to - from);
        reindex();
        endRemoveRows();
        end -= to - from;
    };
    for (int row = first; row < end;) {
        int run = row;
        while (run < end && !kept.contains(m_rows.at(run).block.blockId))
            ++run;
        if (run > row)
            removeRun(row, run);
        else
            ++row;
    }
    int row = first;
    const auto matches = [this, &row, &end](const PlanMath::Block &block) {
        return row < end && m_rows.at(row).block.blockId == block.blockId;
    };
    for (qsizetype j = 0; j < blocks.size();) {
        if (matches(blocks.at(j))) {
            setBlock(row++, blocks.at(j++));
            continue;
        }
        qsizetype k = j;
        while (k < blocks.size() && !matches(blocks.at(k)))
            ++k;
        beginInsertRows(QModelIndex(), row, row + int(k - j) - 1);
        for (qsizetype i = j; i < k; ++i)
            insertRow(row + (i - j), blocks.at(i));
        reindex();
        endInsertRows();
        row += int(k - j);
        end += int(k - j);
        j = k;
    }
    if (row < end) // rows whose order the new ones do not keep
        removeRun(row, end);
    if (this->count() != before)
        emit countChanged();
}

namespace {

// Equal for the purpose of change reports: NaN equals NaN, so an unchanged NaN is not reported.
bool same(double a, double b)
{
    return a == b || (qIsNaN(a) && qIsNaN(b));
}

} // namespace

void BlockListModel::setBlock(int row, const PlanMath::Block &block)
{
    if (row < 0 || row >= count())
        return;
    PlanMath::Block &current = m_rows[row].block;
    QList<int> roles;
    if (current.blockId != block.blockId)
        roles.append(BlockIdRole);
    if (current.jointId != block.jointId)
        roles.append(JointIdRole);
    if (current.role != block.role)
        roles.append(RoleRole);
    if (!same(current.targetAngle, block.targetAngle))
        roles.append(TargetAngleRole);
    if (current.commandId != block.commandId)
        roles.append(CommandIdRole);
    if (!same(current.startTime, block.startTime))
        roles.append(StartTimeRole);
    if (!same(current.duration, block.duration))
        roles.append(DurationRole);
    if (current.naturalDuration != block.naturalDuration)
        roles.append(NaturalDurationRole);
    const bool idChanged = current.blockId != block.blockId;
    current = block;
    if (idChanged) {
        reindex();
        m_rows[row].selected = m_selection.contains(block.blockId);
    }
    if (!roles.isEmpty())
        emit dataChanged(index(row), index(row), roles);
}

void BlockListModel::setInvalid(int row, bool invalid)
{
    // An unchanged flag is not reported, so the flags can be set again for all rows without waking
    // the views.
    if (row < 0 || row >= count() || m_rows.at(row).invalid == invalid)
        return;
    m_rows[row].invalid = invalid;
    emit dataChanged(index(row), index(row), {InvalidRole});
}

void BlockListModel::setDerived(int row, const Derived &derived)
{
    if (row < 0 || row >= count())
        return;
    Derived &current = m_rows[row].derived;
    QList<int> roles;
    if (!same(current.startAngle, derived.startAngle))
        roles.append(StartAngleRole);
    if (!same(current.resolvedTarget, derived.resolvedTarget))
        roles.append(ResolvedTargetRole);
    if (!same(current.effectiveDuration, derived.effectiveDuration))
        roles.append(EffectiveDurationRole);
    if (current.direction != derived.direction)
        roles.append(DirectionRole);
    if (current.issues != derived.issues)
        roles.append(IssuesRole);
    if (!same(current.laneGap, derived.laneGap))
        roles.append(LaneGapRole);
    if (roles.isEmpty())
        return;
    current = derived;
    emit dataChanged(index(row), index(row), roles);
}

void BlockListModel::setSelection(const QList<int> &blockIds)
{
    m_selection = blockIds;
    QList<int> changed;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).selected != blockIds.contains(m_rows.at(i).block.blockId))
            changed.append(int(i));
    }
    const bool wide = changed.size() > WIDE_SELECTION_CHANGE;
    if (wide) {
        m_wideSelectionChange = true;
        emit wideSelectionChangeChanged();
    }
    for (int row : changed) {
        m_rows[row].selected = !m_rows.at(row).selected;
        emit dataChanged(index(row), index(row), {SelectedRole});
    }
    if (wide) {
        m_wideSelectionChange = false;
        emit wideSelectionChangeChanged();
    }
}

int BlockListModel::roleOf(const QString &field)
{
    // The table is built on the first call and kept. A temporary model supplies the names because
    // roleNames is not static.
    static const QHash<QString, int> roles = [] {
        QHash<QString, int> byName;
        const QHash<int, QByteArray> names = BlockListModel().roleNames();
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            byName.insert(QString::fromLatin1(it.value()), it.key());
        return byName;
    }();
    // A field name that is not in the table gives 0.
    return roles.value(field, 0);
}
