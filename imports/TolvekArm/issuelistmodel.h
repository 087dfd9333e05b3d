#pragma once

#include "validator.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The plan's issues, one row per issue in the validator's order with the single role `issue`
// (the Issue record), for the validation panel. A new list is applied against the rows held:
// the issues that both lists hold in the same relative order keep their rows; between two kept
// issues, an issue that stands where another left is reported changed in that row, and the rest
// are removed or inserted in runs. A view thus keeps the delegate of every issue that stays,
// and an issue that comes where another went reuses its row: a new list never resets the model.
class IssueListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The plan's issues are MovementPlan.issueList.")

    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { IssueRole = Qt::UserRole + 1 };

    explicit IssueListModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return int(m_issues.size()); }
    [[nodiscard]] const QList<Validator::Issue> &issues() const { return m_issues; }

    // Makes the rows `issues`, reported as changes, removals and insertions.
    void setIssues(const QList<Validator::Issue> &issues);

signals:
    void countChanged();

private:
    QList<Validator::Issue> m_issues;
};
