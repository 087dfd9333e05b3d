// A timeline lane's rows under QAbstractItemModelTester, through random edits, undos, scrolls,
// zooms, drags and selections: after each step the rows equal a fresh filter of the block list,
// a copy kept only through the lane's reports holds the same values, and an edit of one block
// reports that block's row alone.
#include "blocklistmodel.h"
#include "laneblockmodel.h"
#include "modelmirror.h"
#include "moduleengine.h"
#include "movementplan.h"
#include "projectdocument.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TolvekArmPlugin)

namespace {


// The block ids a model shows, in its order.
QList<int> idsOf(const QAbstractItemModel &model)
{
    QList<int> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.index(row, 0).data(BlockListModel::BlockIdRole).toInt());
    return ids;
}

// The settings of one lane, applied alike to the lane under test and to a fresh one.
struct Lane
{
    QString jointId;
    double pixelsPerSecond = 72;
    double viewX = 0;
    double viewWidth = 1200;
    QVariantList carried;
    double carriedOffset = 0;
    double minWidth = 1;
    QVariantList kept;

    void applyTo(LaneBlockModel &model, MovementPlan *plan) const
    {
        model.setJointId(jointId);
        model.setPixelsPerSecond(pixelsPerSecond);
        model.setViewX(viewX);
        model.setViewWidth(viewWidth);
        model.setCarried(carried);
        model.setCarriedOffset(carriedOffset);
        model.setMinWidth(minWidth);
        model.setKept(kept);
        model.setPlan(plan);
    }
};

} // namespace

class TestLaneBlockModel : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_module = std::make_unique<ModuleEngine>();
        QVERIFY2(m_module->ok(), qPrintable(m_module->errorString()));
        m_plan = m_module->singleton<MovementPlan>("MovementPlan");
        QVERIFY(m_plan);
        m_plan->loadExample();
        for (const BlockListModel::Row &row : m_plan->blocks()->rows()) {
            if (!m_joints.contains(row.block.jointId))
                m_joints.append(row.block.jointId);
        }
        QVERIFY(m_joints.size() >= 2);
    }

    void cleanup()
    {
        m_joints.clear();
        m_module.reset();
    }

    // Random edits and view changes; after each the lane equals a fresh filter of the list.
    void followsRandomEditsLikeAFreshFilter_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 7u, 42u, 2024u, 31337u})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }

    void followsRandomEditsLikeAFreshFilter()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        ProjectDocument *document = ProjectDocument::of(m_module->engine());
        QVERIFY(document);
        for (int i = 0; i < 60; ++i)
            m_plan->addBlock(m_joints.at(random.bounded(int(m_joints.size()))),
                             random.bounded(600) / 10.0);

        Lane lane;
        lane.jointId = m_joints.at(0);
        LaneBlockModel model;
        lane.applyTo(model, m_plan);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Mirror mirror(&model);

        const auto anyId = [&]() {
            const QList<BlockListModel::Row> &rows = m_plan->blocks()->rows();
            return rows.isEmpty() ? -1 : rows.at(random.bounded(int(rows.size()))).block.blockId;
        };
        for (int step = 0; step < 300; ++step) {
            const int id = anyId();
            const int kind = random.bounded(16);
            QString what;
            switch (kind) {
            case 0:
                what = QStringLiteral("start of %1").arg(id);
                m_plan->setStartTime(id, random.bounded(800) / 10.0);
                break;
            case 1:
                what = QStringLiteral("duration of %1").arg(id);
                m_plan->setDuration(id, 0.05 + random.bounded(100) / 10.0);
                break;
            case 2:
                what = QStringLiteral("natural speed of %1").arg(id);
                m_plan->setNaturalDuration(id, random.bounded(2) == 0);
                break;
            case 3:
                what = QStringLiteral("target of %1").arg(id);
                m_plan->setTargetAngle(id, random.bounded(180));
                break;
            case 4:
                what = QStringLiteral("a new block");
                m_plan->addBlock(m_joints.at(random.bounded(int(m_joints.size()))),
                                 random.bounded(800) / 10.0);
                break;
            case 5:
                what = QStringLiteral("removal of %1").arg(id);
                m_plan->removeBlock(id);
                break;
            case 6:
                what = QStringLiteral("a move of two");
                m_plan->moveBlocks({id, anyId()}, random.bounded(-50, 50) / 10.0);
                break;
            case 7:
                what = QStringLiteral("an undo");
                document->undo();
                break;
            case 8:
                what = QStringLiteral("a redo");
                document->redo();
                break;
            case 9:
                what = QStringLiteral("a scroll");
                lane.viewX = random.bounded(6000);
                break;
            case 10:
                what = QStringLiteral("a zoom");
                lane.pixelsPerSecond = QList<double>{0.5, 2, 8, 24, 72, 200}.at(random.bounded(6));
                break;
            case 11:
                what = QStringLiteral("a drag");
                lane.carried = random.bounded(3) == 0 ? QVariantList() : QVariantList{id, anyId()};
                lane.carriedOffset = random.bounded(-100, 100) / 10.0;
                break;
            case 12:
                what = QStringLiteral("a hover");
                lane.kept = {anyId(), random.bounded(2) == 0 ? -1 : anyId()};
                break;
            case 13:
                what = QStringLiteral("a selection");
                m_plan->blocks()->setSelection({id, anyId()});
                break;
            case 14:
                what = QStringLiteral("another joint");
                lane.jointId = m_joints.at(random.bounded(int(m_joints.size())));
                break;
            default:
                what = QStringLiteral("clear or all back");
                if (random.bounded(2) == 0)
                    m_plan->clear();
                else
                    document->undo();
                break;
            }
            lane.applyTo(model, m_plan);
            QCoreApplication::processEvents(); // a refilter deferred by a change under way

            LaneBlockModel fresh;
            lane.applyTo(fresh, m_plan);
            const QString at = QStringLiteral("step %1, %2").arg(step).arg(what);
            QVERIFY2(idsOf(model) == idsOf(fresh), qPrintable(at));
            QVERIFY2(model.narrowCount() == fresh.narrowCount(), qPrintable(at));
            const QString difference = mirror.difference();
            QVERIFY2(difference.isEmpty(), qPrintable(at + QStringLiteral(": ") + difference));
        }
        QCOMPARE(mirror.resets, 0);
    }

    // On a long plan an edit of one block reports its row and no other, and the lane starts
    // over for nothing.
    void anEditReportsItsOwnRowOnly()
    {
        m_plan->clear();
        for (int i = 0; i < 255; ++i)
            m_plan->addBlock(m_joints.at(i % m_joints.size()), (i / m_joints.size()) * 2.0);
        const int block = m_plan->blocks()->rows().at(m_joints.size() * 3).block.blockId;
        Lane lane;
        lane.jointId = m_joints.at(0);
        lane.viewWidth = 100000; // every block of the lane in the window
        LaneBlockModel model;
        lane.applyTo(model, m_plan);
        QCOMPARE(model.rowCount(), (255 + int(m_joints.size()) - 1) / int(m_joints.size()));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        m_plan->setTargetAngle(block, 33); // the next block of the lane starts from here
        m_plan->setDuration(block, 1.25);
        m_plan->setStartTime(block, 6.1); // a nudge that keeps its place on the lane

        QSet<int> rows;
        for (const QList<QVariant> &signal : changed) {
            for (int row = signal.at(0).toModelIndex().row();
                 row <= signal.at(1).toModelIndex().row(); ++row)
                rows.insert(row);
        }
        QCOMPARE(rows, (QSet<int>{2, 3, 4})); // its gap to it, itself, the one after it
        QCOMPARE(inserted.size() + removed.size() + layout.size() + reset.size(), 0);
    }

private:
    std::unique_ptr<ModuleEngine> m_module;
    MovementPlan *m_plan = nullptr;
    QList<QString> m_joints;
};

QTEST_MAIN(TestLaneBlockModel)
#include "test_laneblockmodel.moc"
