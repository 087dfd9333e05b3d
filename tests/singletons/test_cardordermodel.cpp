// The card order model under QAbstractItemModelTester: every new order is reached through row
// moves, insertions and removals alone, never a reset, with as few moves as the order allows.
#include "cardordermodel.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

// A copy of the model's rows kept only through its row reports.
class Mirror : public QObject
{
public:
    explicit Mirror(CardOrderModel *model) : m_model(model)
    {
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) {
                    for (int row = first; row <= last; ++row)
                        ids.insert(row, m_model->ids().at(row));
                });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex &, int first, int last) {
                    ids.remove(first, last - first + 1);
                });
        connect(model, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex &, int first, int last, const QModelIndex &, int to) {
                    QCOMPARE(first, last);
                    ids.move(first, first < to ? to - 1 : to);
                });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { ++resets; });
    }

    QList<int> ids;
    int resets = 0;

private:
    CardOrderModel *m_model;
};

// The ids the model shows, read through its role.
QList<int> shown(const CardOrderModel &model)
{
    QList<int> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.index(row).data(CardOrderModel::BlockIdRole).toInt());
    return ids;
}

// The fewest single-row moves from `before` to `after` over the blocks both hold: those
// outside a longest common subsequence of the two.
int fewestMoves(const QList<int> &before, const QList<int> &after)
{
    QList<int> kept;
    for (int id : before) {
        if (after.contains(id))
            kept.append(id);
    }
    QList<int> keptAfter;
    for (int id : after) {
        if (before.contains(id))
            keptAfter.append(id);
    }
    const qsizetype n = kept.size();
    QList<QList<int>> common(n + 1, QList<int>(n + 1, 0));
    for (qsizetype i = 1; i <= n; ++i) {
        for (qsizetype j = 1; j <= n; ++j)
            common[i][j] = kept.at(i - 1) == keptAfter.at(j - 1)
                               ? common[i - 1][j - 1] + 1
                               : std::max(common[i - 1][j], common[i][j - 1]);
    }
    return int(n) - common[n][n];
}

} // namespace

class TestCardOrderModel : public QObject
{
    Q_OBJECT

private slots:
    void reportsEachChange_data();
    void reportsEachChange();
    void randomOrders();
    void indexOfAndCount();
};

void TestCardOrderModel::reportsEachChange_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<int>("moves");
    QTest::addColumn<int>("insertions");
    QTest::addColumn<int>("removals");

    QTest::newRow("unchanged") << QList<int>{1, 2, 3} << QList<int>{1, 2, 3} << 0 << 0 << 0;
    QTest::newRow("one later") << QList<int>{1, 2, 3, 4} << QList<int>{2, 3, 4, 1} << 1 << 0 << 0;
    QTest::newRow("one earlier") << QList<int>{1, 2, 3, 4} << QList<int>{4, 1, 2, 3} << 1 << 0
                                 << 0;
    QTest::newRow("neighbours swap") << QList<int>{1, 2, 3, 4} << QList<int>{1, 3, 2, 4} << 1
                                     << 0 << 0;
    QTest::newRow("reversed") << QList<int>{1, 2, 3, 4} << QList<int>{4, 3, 2, 1} << 3 << 0 << 0;
    QTest::newRow("from empty") << QList<int>{} << QList<int>{5, 6, 7} << 0 << 1 << 0;
    QTest::newRow("to empty") << QList<int>{5, 6, 7} << QList<int>{} << 0 << 0 << 1;
    QTest::newRow("a run inserted") << QList<int>{1, 2} << QList<int>{1, 7, 8, 9, 2} << 0 << 1
                                    << 0;
    QTest::newRow("two runs removed") << QList<int>{1, 2, 3, 4, 5, 6} << QList<int>{1, 4, 5} << 0
                                      << 0 << 2;
    QTest::newRow("new first, old moved") << QList<int>{1, 2, 3} << QList<int>{9, 3, 1, 2} << 1
                                          << 1 << 0;
    QTest::newRow("every old gone") << QList<int>{1, 2} << QList<int>{3, 4} << 0 << 1 << 1;
}

void TestCardOrderModel::reportsEachChange()
{
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, after);
    QFETCH(int, moves);
    QFETCH(int, insertions);
    QFETCH(int, removals);

    CardOrderModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setOrder(before);
    Mirror mirror(&model);
    mirror.ids = before;
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setOrder(after);

    QCOMPARE(shown(model), after);
    QCOMPARE(mirror.ids, after);
    QCOMPARE(moved.size(), moves);
    QCOMPARE(inserted.size(), insertions);
    QCOMPARE(removed.size(), removals);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(mirror.resets, 0);
}

void TestCardOrderModel::randomOrders()
{
    QRandomGenerator random(20240611);
    CardOrderModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    Mirror mirror(&model);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QList<int> reference; // the order the model must show
    int nextId = 1;
    for (int round = 0; round < 400; ++round) {
        QList<int> order = reference;
        switch (random.bounded(5)) {
        case 0: // a few blocks added anywhere
            for (int n = random.bounded(1, 4); n > 0; --n)
                order.insert(random.bounded(int(order.size()) + 1), nextId++);
            break;
        case 1: // a few removed
            for (int n = random.bounded(1, 4); n > 0 && !order.isEmpty(); --n)
                order.remove(random.bounded(int(order.size())));
            break;
        case 2: // one block moved, as a nudge moves it past its neighbours
            if (!order.isEmpty())
                order.move(random.bounded(int(order.size())), random.bounded(int(order.size())));
            break;
        case 3: // shuffled
            std::shuffle(order.begin(), order.end(), random);
            break;
        default: // all at once: added, removed and moved
            if (!order.isEmpty())
                order.remove(random.bounded(int(order.size())));
            order.insert(random.bounded(int(order.size()) + 1), nextId++);
            if (order.size() > 1)
                order.move(random.bounded(int(order.size())), random.bounded(int(order.size())));
            break;
        }
        const int expectedMoves = fewestMoves(reference, order);
        moved.clear();
        model.setOrder(order);
        reference = order;
        QCOMPARE(shown(model), reference);
        QCOMPARE(mirror.ids, reference);
        QCOMPARE(int(moved.size()), expectedMoves);
    }
    QCOMPARE(mirror.resets, 0);
}

void TestCardOrderModel::indexOfAndCount()
{
    CardOrderModel model;
    QSignalSpy count(&model, &CardOrderModel::countChanged);
    model.setOrder({4, 8, 2});
    QCOMPARE(model.count(), 3);
    QCOMPARE(model.indexOf(8), 1);
    QCOMPARE(model.indexOf(5), -1);
    QCOMPARE(model.roleNames().value(CardOrderModel::BlockIdRole), QByteArray("blockId"));
    model.setOrder({2, 4, 8});
    QCOMPARE(count.size(), 1);
    QCOMPARE(model.indexOf(8), 2);
    model.setOrder({});
    QCOMPARE(model.count(), 0);
    QCOMPARE(count.size(), 2);
}

QTEST_GUILESS_MAIN(TestCardOrderModel)
#include "test_cardordermodel.moc"
