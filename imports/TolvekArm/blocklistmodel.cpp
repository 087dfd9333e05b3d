/*
 * Keeps the blocks as a flat list of rows, each a block with an invalid flag, and offers them to
 * Qt views under named roles. Changes to the set of rows are wrapped in the begin and end calls
 * that Qt's model contract demands, while changed values go out as dataChanged with just the roles
 * that differ. countChanged follows once the rows are in place. Most operations take row numbers,
 * so a caller that has a block id turns it into a row with indexOf first.
 */
#include "blocklistmodel.h"

#include "records.h"

BlockListModel::BlockListModel(QObject *parent) : QAbstractListModel(parent) {}

int BlockListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row of this list, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant BlockListModel::data(const QModelIndex &index, int role) const
{
    // The assertion vanishes from release builds, so callers must pass an index that belongs to an
    // existing row.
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
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> BlockListModel::roleNames() const
{
    // roleOf builds its reverse lookup from this table, so a name changed here changes there too.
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
    // A linear search that answers with the first match, or -1 when no row has the id.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).block.blockId == blockId)
            return int(i);
    }
    return -1;
}

void BlockListModel::append(const PlanMath::Block &block)
{
    beginInsertRows(QModelIndex(), count(), count());
    // A new row starts out as not invalid; setInvalid marks it afterwards.
    m_rows.append(Row{block, false});
    endInsertRows();
    emit countChanged();
}

void BlockListModel::removeAt(int row)
{
    if (row < 0 || row >= count())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    emit countChanged();
}

void BlockListModel::removeAll()
{
    // An empty list has to return early, because the range from 0 to -1 is not one that
    // beginRemoveRows accepts.
    if (m_rows.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, count() - 1);
    m_rows.clear();
    endRemoveRows();
    emit countChanged();
}

void BlockListModel::reset(const QList<PlanMath::Block> &blocks)
{
    const int before = count();
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(blocks.size());
    // Rebuilding the rows puts every invalid flag back to false, even for blocks that were there
    // before.
    for (const PlanMath::Block &block : blocks)
        m_rows.append({block, false});
    endResetModel();
    if (count() != before)
        emit countChanged();
}

void BlockListModel::replaceRange(int first, int count, const QList<PlanMath::Block> &blocks)
{
    // With equal sizes the rows are updated in place: views keep their delegates, the invalid
    // flags survive and only changed roles are reported. Otherwise the old rows go and the new
    // ones start with the flag false.
    if (count == blocks.size()) {
        for (int i = 0; i < count; ++i)
            setBlock(first + i, blocks.at(i));
        return;
    }
    // The parameter hides the method of the same name, hence this->. Replacing 2 rows of 5 from
    // row 1 with 3 blocks removes rows 1 and 2, inserts rows 1 to 3 and announces the new count of
    // 6 once. The range itself is not checked here.
    const int before = this->count();
    if (count > 0) {
        beginRemoveRows(QModelIndex(), first, first + count - 1);
        m_rows.remove(first, count);
        endRemoveRows();
    }
    if (!blocks.isEmpty()) {
        beginInsertRows(QModelIndex(), first, first + int(blocks.size()) - 1);
        for (qsizetype i = 0; i < blocks.size(); ++i)
            m_rows.insert(first + i, {blocks.at(i), false});
        endInsertRows();
    }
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
    // A reference into the row, so the comparisons have to come before the assignment that
    // overwrites it.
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
    // Stored before the signal, so handlers read the new values, and one signal covers all changed
    // roles. The invalid flag is left alone.
    current = block;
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
