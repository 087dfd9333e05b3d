// The issue list model under QAbstractItemModelTester: every new list of issues is reached
// through row changes, insertions and removals alone, never a reset, and the row of every issue
// that stays in its place among the others is kept as it was.
#include "issuelistmodel.h"
#include "records.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using Validator::Issue;

namespace {

Issue issue(const QString &code, const QString &message, QList<int> blockIds = {},
            const QString &severity = QStringLiteral("error"))
{
    Issue made;
    made.severity = severity;
    made.code = code;
    made.title = code + QStringLiteral(" title");
    made.message = message;
    made.hint = QStringLiteral("fix ") + message;
    made.blockIds = std::move(blockIds);
    return made;
}

// A copy of the model's rows kept only through its reports, with a token per row that an
// insertion makes new and a change keeps, and whether the row was changed by the last list.
class Mirror : public QObject
{
public:
    explicit Mirror(IssueListModel *model) : m_model(model)
    {
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) {
                    for (int row = first; row <= last; ++row) {
                        issues.insert(row, m_model->issues().at(row));
                        tokens.insert(row, nextToken++);
                        changed.insert(row, true);
                    }
                });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex &, int first, int last) {
                    issues.remove(first, last - first + 1);
                    tokens.remove(first, last - first + 1);
                    changed.remove(first, last - first + 1);
                });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                    QVERIFY(roles.contains(IssueListModel::IssueRole));
                    for (int row = from.row(); row <= to.row(); ++row) {
                        issues[row] = m_model->issues().at(row);
                        changed[row] = true;
                    }
                });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { ++resets; });
        connect(model, &QAbstractItemModel::rowsMoved, this, [this] { ++moves; });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { ++moves; });
    }

    // Marks every row as not changed by the next list.
    void settle() { changed.fill(false); }

    QList<Issue> issues;
    QList<int> tokens;
    QList<bool> changed;
    int resets = 0;
    int moves = 0;

private:
    IssueListModel *m_model;
    int nextToken = 1;
};

// The records the model gives through its role.
QVariantList shown(const IssueListModel &model)
{
    QVariantList records;
    for (int row = 0; row < model.rowCount(); ++row)
        records.append(model.index(row).data(IssueListModel::IssueRole));
    return records;
}

// The length of a longest common subsequence of the two lists.
int longestCommon(const QList<Issue> &a, const QList<Issue> &b)
{
    QList<QList<int>> common(a.size() + 1, QList<int>(b.size() + 1, 0));
    for (qsizetype i = 1; i <= a.size(); ++i) {
        for (qsizetype j = 1; j <= b.size(); ++j)
            common[i][j] = a.at(i - 1) == b.at(j - 1)
                               ? common[i - 1][j - 1] + 1
                               : std::max(common[i - 1][j], common[i][j - 1]);
    }
    return common[a.size()][b.size()];
}

} // namespace

class TestIssueListModel : public QObject
{
    Q_OBJECT

private slots:
    void reportsEachChange_data();
    void reportsEachChange();
    void randomLists();
    void roleAndCount();
};

void TestIssueListModel::reportsEachChange_data()
{
    QTest::addColumn<QList<Issue>>("before");
    QTest::addColumn<QList<Issue>>("after");
    QTest::addColumn<int>("insertions");
    QTest::addColumn<int>("removals");
    QTest::addColumn<int>("changes");
    // The rows of `before` (by position) whose item stays, unchanged, in `after`.
    QTest::addColumn<QList<int>>("keptUnchanged");

    const Issue a = issue("overlap", "A and B");
    const Issue b = issue("overlap", "C and D");
    const Issue c = issue("servo-range", "E too far", {5});
    const Issue d = issue("constraint", "F hits G", {6, 7}, "warning");
    const Issue cMoved = issue("servo-range", "E too far, by more", {5});

    QTest::newRow("unchanged") << QList{a, b} << QList{a, b} << 0 << 0 << 0 << QList{0, 1};
    QTest::newRow("the only issue comes") << QList<Issue>{} << QList{a} << 1 << 0 << 0
                                          << QList<int>{};
    QTest::newRow("the only issue goes") << QList{a} << QList<Issue>{} << 0 << 1 << 0
                                         << QList<int>{};
    QTest::newRow("one comes before others") << QList{b, c} << QList{a, b, c} << 1 << 0 << 0
                                             << QList{0, 1};
    QTest::newRow("one comes between others") << QList{a, c} << QList{a, b, c} << 1 << 0 << 0
                                              << QList{0, 1};
    QTest::newRow("one goes between others") << QList{a, b, c} << QList{a, c} << 0 << 1 << 0
                                             << QList{0, 2};
    QTest::newRow("one changes its message") << QList{a, c, d} << QList{a, cMoved, d} << 0 << 0
                                             << 1 << QList{0, 2};
    QTest::newRow("one goes where another comes") << QList{a, b, d} << QList{a, c, d} << 0 << 0
                                                  << 1 << QList{0, 2};
    QTest::newRow("two runs go") << QList{a, b, c, d} << QList{b, d} << 0 << 2 << 0
                                 << QList{1, 3};
    QTest::newRow("swapped") << QList{a, b} << QList{b, a} << 1 << 1 << 0 << QList{0};
    QTest::newRow("all new") << QList{a, b} << QList{c, d, cMoved} << 1 << 0 << 1
                             << QList<int>{};
    QTest::newRow("an equal issue twice, one goes") << QList{a, a, b} << QList{a, b} << 0 << 1
                                                    << 0 << QList{0, 2};
}

void TestIssueListModel::reportsEachChange()
{
    QFETCH(QList<Issue>, before);
    QFETCH(QList<Issue>, after);
    QFETCH(int, insertions);
    QFETCH(int, removals);
    QFETCH(int, changes);
    QFETCH(QList<int>, keptUnchanged);

    IssueListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    Mirror mirror(&model);
    model.setIssues(before);
    QCOMPARE(mirror.issues, before);
    const QList<int> tokensBefore = mirror.tokens;
    mirror.settle();
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setIssues(after);

    QCOMPARE(model.issues(), after);
    QCOMPARE(mirror.issues, after);
    QCOMPARE(shown(model), Records::toVariant(after));
    QCOMPARE(int(inserted.size()), insertions);
    QCOMPARE(int(removed.size()), removals);
    QCOMPARE(int(changed.size()), changes);
    QCOMPARE(mirror.resets, 0);
    QCOMPARE(mirror.moves, 0);
    QList<int> kept;
    for (qsizetype row = 0; row < mirror.tokens.size(); ++row) {
        if (!mirror.changed.at(row))
            kept.append(int(tokensBefore.indexOf(mirror.tokens.at(row))));
    }
    QCOMPARE(kept, keptUnchanged);
}

// Random lists of issues, each reached from the last one: the model shows what a model given
// the list at once shows, and keeps, unchanged, as many rows as the two lists have in common in
// the same order.
void TestIssueListModel::randomLists()
{
    QRandomGenerator random(20270103);
    IssueListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    Mirror mirror(&model);
    QList<Issue> reference;
    int serial = 0;
    const QStringList codes = {"overlap", "servo-range", "constraint", "speed"};
    const auto fresh = [&]() {
        const int n = ++serial;
        return issue(codes.at(random.bounded(int(codes.size()))), QString::number(n),
                     {n, n + 1}, random.bounded(3) == 0 ? "warning" : "error");
    };
    for (int round = 0; round < 600; ++round) {
        QList<Issue> next = reference;
        bool duplicates = false;
        switch (random.bounded(6)) {
        case 0: // an error comes and goes with each other edit
            if (!next.isEmpty() && random.bounded(2) == 0)
                next.remove(random.bounded(int(next.size())));
            else
                next.insert(random.bounded(int(next.size()) + 1), fresh());
            break;
        case 1: // a few come anywhere
            for (int n = random.bounded(1, 4); n > 0; --n)
                next.insert(random.bounded(int(next.size()) + 1), fresh());
            break;
        case 2: // a few go
            for (int n = random.bounded(1, 4); n > 0 && !next.isEmpty(); --n)
                next.remove(random.bounded(int(next.size())));
            break;
        case 3: // a few change their text
            for (int n = random.bounded(1, 3); n > 0 && !next.isEmpty(); --n)
                next[random.bounded(int(next.size()))].message += QStringLiteral(" again");
            break;
        case 4: // reordered, as a change of the plan's order reorders them
            std::shuffle(next.begin(), next.end(), random);
            break;
        default: // everything gone, or an issue repeated
            if (random.bounded(4) == 0) {
                next.clear();
            } else if (!next.isEmpty()) {
                next.insert(random.bounded(int(next.size()) + 1),
                            next.at(random.bounded(int(next.size()))));
                duplicates = true;
            }
            break;
        }
        for (const Issue &one : next)
            duplicates = duplicates || next.count(one) > 1;
        for (const Issue &one : reference)
            duplicates = duplicates || reference.count(one) > 1;
        const int common = longestCommon(reference, next);
        mirror.settle();
        model.setIssues(next);
        reference = next;

        QCOMPARE(model.issues(), reference);
        QCOMPARE(mirror.issues, reference);
        IssueListModel built;
        built.setIssues(reference);
        QCOMPARE(shown(model), shown(built));
        const auto keptUnchanged = std::count(mirror.changed.cbegin(), mirror.changed.cend(), false);
        if (duplicates)
            QVERIFY(keptUnchanged <= common);
        else
            QCOMPARE(int(keptUnchanged), common);
    }
    QCOMPARE(mirror.resets, 0);
    QCOMPARE(mirror.moves, 0);
}

void TestIssueListModel::roleAndCount()
{
    IssueListModel model;
    QSignalSpy count(&model, &IssueListModel::countChanged);
    QCOMPARE(model.roleNames().value(IssueListModel::IssueRole), QByteArray("issue"));
    const Issue a = issue("overlap", "A and B", {1, 2});
    model.setIssues({a});
    QCOMPARE(model.count(), 1);
    QCOMPARE(count.size(), 1);
    const QVariantMap record = model.index(0).data(IssueListModel::IssueRole).toMap();
    QCOMPARE(record, Records::toVariant(a));
    QCOMPARE(record.value("title").toString(), QString("overlap title"));
    QVERIFY(!model.index(0).data(Qt::DisplayRole).isValid());
    // A change in place keeps the count, and the same list again reports nothing.
    model.setIssues({issue("overlap", "A and C", {1, 3})});
    QCOMPARE(count.size(), 1);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setIssues(model.issues());
    QCOMPARE(changed.size(), 0);
    model.setIssues({});
    QCOMPARE(model.count(), 0);
    QCOMPARE(count.size(), 2);
}

QTEST_GUILESS_MAIN(TestIssueListModel)
#include "test_issuelistmodel.moc"
