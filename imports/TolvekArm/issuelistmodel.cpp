#include "issuelistmodel.h"

#include "increasingrun.h"
#include "records.h"

#include <QHash>

#include <algorithm>

IssueListModel::IssueListModel(QObject *parent) : QAbstractListModel(parent) {}

int IssueListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_issues.size());
}

QVariant IssueListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || role != IssueRole)
        return {};
    return Records::toVariant(m_issues.at(index.row()));
}

QHash<int, QByteArray> IssueListModel::roleNames() const
{
    return {{IssueRole, "issue"}};
}

namespace {

// The pairs (row in `before`, row in `after`) of equal issues that stay: each issue of `after`
// is matched with the first equal issue of `before` not matched yet, and of those matches the
// longest run that keeps the order of both lists stays. Ascending in both rows.
QList<std::pair<qsizetype, qsizetype>> keptIssues(const QList<Validator::Issue> &before,
                                                  const QList<Validator::Issue> &after)
{
    // The rows of `before` by code and message, which nearly always tell issues apart; equality
    // of the whole record decides.
    const auto key = [](const Validator::Issue &issue) {
        return issue.code + QChar(0) + issue.message;
    };
    QHash<QString, QList<qsizetype>> rowsOf;
    rowsOf.reserve(before.size());
    for (qsizetype row = before.size() - 1; row >= 0; --row)
        rowsOf[key(before.at(row))].append(row);
    QList<qsizetype> matchedBefore;
    QList<qsizetype> matchedAfter;
    for (qsizetype row = 0; row < after.size(); ++row) {
        const auto found = rowsOf.find(key(after.at(row)));
        if (found == rowsOf.end())
            continue;
        // The candidates are held last row first: the first equal one is sought from the back.
        QList<qsizetype> &candidates = *found;
        for (qsizetype c = candidates.size() - 1; c >= 0; --c) {
            if (before.at(candidates.at(c)) == after.at(row)) {
                matchedBefore.append(candidates.at(c));
                matchedAfter.append(row);
                candidates.remove(c);
                break;
            }
        }
    }
    QList<std::pair<qsizetype, qsizetype>> kept;
    for (qsizetype i : longestIncreasingRun(matchedBefore))
        kept.append({matchedBefore.at(i), matchedAfter.at(i)});
    return kept;
}

} // namespace

void IssueListModel::setIssues(const QList<Validator::Issue> &issues)
{
    if (issues == m_issues)
        return;
    const qsizetype countBefore = m_issues.size();
    QList<std::pair<qsizetype, qsizetype>> kept = keptIssues(m_issues, issues);
    // Past the last rows, as if both lists ended in one more kept issue.
    kept.append({m_issues.size(), issues.size()});

    // `row`: where the next stretch begins, in this model's rows; the rows before it are final.
    qsizetype row = 0;
    qsizetype before = 0;
    qsizetype after = 0;
    for (const auto &[keptBefore, keptAfter] : kept) {
        const qsizetype gone = keptBefore - before;
        const qsizetype come = keptAfter - after;
        const qsizetype changed = std::min(gone, come);
        if (changed > 0) {
            std::copy(issues.cbegin() + after, issues.cbegin() + after + changed,
                      m_issues.begin() + row);
            emit dataChanged(index(int(row)), index(int(row + changed - 1)), {IssueRole});
        }
        if (gone > changed) {
            beginRemoveRows({}, int(row + changed), int(row + gone - 1));
            m_issues.remove(row + changed, gone - changed);
            endRemoveRows();
        } else if (come > changed) {
            beginInsertRows({}, int(row + changed), int(row + come - 1));
            m_issues.insert(row + changed, come - changed, Validator::Issue());
            std::copy(issues.cbegin() + after + changed, issues.cbegin() + after + come,
                      m_issues.begin() + row + changed);
            endInsertRows();
        }
        row += come + 1;
        before = keptBefore + 1;
        after = keptAfter + 1;
    }
    Q_ASSERT(m_issues == issues);
    if (m_issues.size() != countBefore)
        emit countChanged();
}
