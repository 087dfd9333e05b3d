// The project operations of the core and their QML faces: the same random operations, driven
// once through ProjectOps on a ProjectEditor of their own and once through the plan, the robot
// library and the document, reach the same states, record the same steps under the same labels,
// and undo and redo to the states they came from. Each step is one validation and one
// notification.
//
// The seed is fixed; ORVANE_OPS_SEED=<number> runs another sequence (a failure names the seed,
// the run and the operation).

#include "movementplan.h"
#include "projectdocument.h"
#include "projecteditor.h"
#include "projectops.h"
#include "robotlibrary.h"

#include <QtTest>

#include <functional>
#include <limits>
#include <random>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr unsigned DEFAULT_SEED = 20240917;
constexpr int RUNS = 25;
constexpr int OPERATIONS_PER_RUN = 40;

unsigned seed()
{
    bool ok = false;
    const unsigned value = qEnvironmentVariable("ORVANE_OPS_SEED").toUInt(&ok);
    return ok ? value : DEFAULT_SEED;
}

class Random
{
public:
    explicit Random(unsigned seed) : m_engine(seed) {}
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_engine); }
    double between(double a, double b) { return std::uniform_real_distribution<double>(a, b)(m_engine); }
    template<typename T> T pick(const QList<T> &list) { return list.at(below(int(list.size()))); }

private:
    std::mt19937 m_engine;
};

// The two sides an operation is driven through.
struct Sides
{
    ProjectEditor &editor;
    ProjectDocument &document;

    void perform(const ProjectOps::Result &result, int gesture = 0)
    {
        if (result.change)
            editor.perform(*result.change, gesture);
    }
    MovementPlan &plan() { return *document.plan(); }
    RobotLibrary &library() { return *document.library(); }
};

struct Operation
{
    QString name;
    std::function<void(Sides &)> run;
};

QVariantList variantIds(const QList<int> &ids)
{
    QVariantList list;
    for (int id : ids)
        list.append(id);
    return list;
}

// One random operation with its arguments drawn now, so that both sides get the same.
Operation randomOperation(Random &random, const ProjectSnapshot &project)
{
    const QList<QString> joints{QStringLiteral("axis1"), QStringLiteral("axis2"),
                                QStringLiteral("axis3"), QStringLiteral("gripper"),
                                QStringLiteral("nope")};
    QList<int> ids{-1, 999};
    for (const PlanMath::Block &block : project.blocks)
        ids << block.blockId << block.blockId;
    const int id = random.pick(ids);
    const QList<int> group{random.pick(ids), random.pick(ids), random.pick(ids)};
    const double time = random.below(12) == 0 ? NaN : random.between(-2, 30);
    const double angle = random.between(-20, 200);
    const QString joint = random.pick(joints);
    const QString text = QString::number(random.below(1000));

    switch (random.below(24)) {
    case 0:
    case 1:
    case 2:
        return {QStringLiteral("addBlock(%1, %2)").arg(joint).arg(time), [=](Sides &s) {
                    s.perform(ProjectOps::addBlock(s.editor.project(), joint, time));
                    s.plan().addBlock(joint, time);
                }};
    case 3:
        return {QStringLiteral("duplicateBlock(%1)").arg(id), [=](Sides &s) {
                    s.perform(ProjectOps::duplicateBlock(s.editor.project(), id));
                    s.plan().duplicateBlock(id);
                }};
    case 4:
        return {QStringLiteral("duplicateBlocks"), [=](Sides &s) {
                    s.perform(ProjectOps::duplicateBlocks(s.editor.project(), group));
                    s.plan().duplicateBlocks(variantIds(group));
                }};
    case 5:
    case 6:
        return {QStringLiteral("moveBlocks(%1)").arg(time), [=](Sides &s) {
                    s.perform(ProjectOps::moveBlocks(s.editor.project(), group, time - 10));
                    s.plan().moveBlocks(variantIds(group), time - 10);
                }};
    case 7:
        return {QStringLiteral("removeBlock(%1)").arg(id), [=](Sides &s) {
                    s.perform(ProjectOps::removeBlocks(s.editor.project(), {id}));
                    s.plan().removeBlock(id);
                }};
    case 8:
        return {QStringLiteral("removeBlocks"), [=](Sides &s) {
                    s.perform(ProjectOps::removeBlocks(s.editor.project(), group));
                    s.plan().removeBlocks(variantIds(group));
                }};
    case 9:
        return {QStringLiteral("setTargetAngle(%1, %2)").arg(id).arg(angle), [=](Sides &s) {
                    s.perform(ProjectOps::setTargetAngle(s.editor.project(), id, angle));
                    s.plan().setTargetAngle(id, angle);
                }};
    case 10:
        return {QStringLiteral("setDuration(%1, %2)").arg(id).arg(time), [=](Sides &s) {
                    s.perform(ProjectOps::setDuration(s.editor.project(), id, time));
                    s.plan().setDuration(id, time);
                }};
    case 11: {
        const bool natural = random.below(2) == 0;
        return {QStringLiteral("setNaturalDuration(%1, %2)").arg(id).arg(natural), [=](Sides &s) {
                    s.perform(ProjectOps::setNaturalDuration(s.editor.project(), id, natural));
                    s.plan().setNaturalDuration(id, natural);
                }};
    }
    case 12:
        return {QStringLiteral("setStartTime(%1, %2)").arg(id).arg(time), [=](Sides &s) {
                    s.perform(ProjectOps::setStartTime(s.editor.project(), id, time));
                    s.plan().setStartTime(id, time);
                }};
    case 13: {
        const QString command = random.pick(QList<QString>{"grip", "release", "other"});
        return {QStringLiteral("setGripperCommand(%1, %2)").arg(id).arg(command), [=](Sides &s) {
                    s.perform(ProjectOps::setGripperCommand(s.editor.project(), id, command));
                    s.plan().setGripperCommand(id, command);
                }};
    }
    case 14: {
        const QString key = random.pick(QList<QString>{"targetAngle", "startTime", "duration",
                                                      "naturalDuration", "jointId", "commandId"});
        const QVariant value = key == QLatin1String("naturalDuration") ? QVariant(random.below(2) == 0)
                               : key == QLatin1String("jointId")       ? QVariant(joint)
                               : key == QLatin1String("commandId")     ? QVariant(QStringLiteral("grip"))
                                                                       : QVariant(angle);
        return {QStringLiteral("setProperty(%1, %2)").arg(id).arg(key), [=](Sides &s) {
                    s.perform(ProjectOps::setProperty(s.editor.project(), id, key, value));
                    s.plan().setProperty(id, key, value);
                }};
    }
    case 15: {
        // A gesture: three start times, one step.
        const double base = random.between(0, 20);
        return {QStringLiteral("gesture on %1").arg(id), [=](Sides &s) {
                    const int a = s.editor.newGesture();
                    const int b = s.document.newGesture();
                    for (int i = 1; i <= 3; ++i) {
                        s.perform(ProjectOps::setStartTime(s.editor.project(), id, base + i), a);
                        s.plan().setStartTime(id, base + i, b);
                    }
                    s.editor.endGesture(a);
                    s.document.endGesture(b);
                }};
    }
    case 16: {
        QList<PlanMath::Block> copied;
        for (const PlanMath::Block &block : project.blocks) {
            if (group.contains(block.blockId))
                copied.append(block);
        }
        return {QStringLiteral("paste %1 blocks").arg(copied.size()), [=](Sides &s) {
                    s.perform(ProjectOps::pasteBlocks(s.editor.project(), copied));
                    s.plan().pasteBlocks(copied);
                }};
    }
    case 17:
        return {QStringLiteral("loadExample"), [](Sides &s) {
                    s.perform(ProjectOps::loadExample(s.editor.project()));
                    s.plan().loadExample();
                }};
    case 18:
        return {QStringLiteral("clear"), [](Sides &s) {
                    s.perform(ProjectOps::clear(s.editor.project()));
                    s.plan().clear();
                }};
    case 19: {
        const QString key = random.pick(QList<QString>{"pwmFrequencyHz", "startDelayMs", "minDuration",
                                                      "maxDuration", "naturalSecondsPer60Deg", "name"});
        const QVariant value = key == QLatin1String("name") ? QVariant(text)
                                                            : QVariant(random.between(-1, 400));
        return {QStringLiteral("setModelProperty(%1)").arg(key), [=](Sides &s) {
                    s.perform(ProjectOps::setModelProperty(s.editor.project(), key, value));
                    s.library().setModelProperty(key, value);
                }};
    }
    case 20: {
        const QString key = random.pick(QList<QString>{"mechMin", "mechMax", "homeAngle",
                                                      "minPulseUs", "channel", "name"});
        const QVariant value = key == QLatin1String("name") ? QVariant(text)
                                                            : QVariant(random.between(-10, 3000));
        return {QStringLiteral("setJointProperty(%1, %2)").arg(joint, key), [=](Sides &s) {
                    s.perform(ProjectOps::setJointProperty(s.editor.project(), joint, key, value));
                    s.library().setJointProperty(joint, key, value);
                }};
    }
    case 21: {
        const QString key = random.pick(QList<QString>{"minDifference", "maxDifference", "enabled", "title"});
        const QString ruleId = random.pick(QList<QString>{"axis2-axis3-difference", "axis2-not-above-axis3"});
        const QVariant value = key == QLatin1String("enabled") ? QVariant(random.below(2) == 0)
                               : key == QLatin1String("title") ? QVariant(text)
                                                               : QVariant(random.between(-5, 200));
        return {QStringLiteral("setConstraintProperty(%1, %2)").arg(ruleId, key), [=](Sides &s) {
                    s.perform(ProjectOps::setConstraintProperty(s.editor.project(), ruleId, key, value));
                    s.library().setConstraintProperty(ruleId, key, value);
                }};
    }
    case 22:
        return {QStringLiteral("undo"), [](Sides &s) {
                    s.editor.undo();
                    s.document.undo();
                }};
    default:
        return {QStringLiteral("redo"), [](Sides &s) {
                    s.editor.redo();
                    s.document.redo();
                }};
    }
}

} // namespace

class TestProjectOps : public QObject
{
    Q_OBJECT

private slots:
    void randomOperationsMatchTheirFaces()
    {
        const unsigned base = seed();
        qInfo("seed %u (ORVANE_OPS_SEED changes it)", base);
        for (int run = 0; run < RUNS; ++run) {
            Random random(base + unsigned(run));
            ProjectDocument document(nullptr);
            ProjectEditor editor(document.snapshot());
            Sides sides{editor, document};
            // The state at each position of the history, for undo and redo.
            QList<ProjectSnapshot> states{editor.project()};
            for (int i = 0; i < OPERATIONS_PER_RUN; ++i) {
                const Operation operation = randomOperation(random, editor.project());
                const QString where = QStringLiteral("seed %1 run %2 operation %3 (%4)")
                                          .arg(base + unsigned(run))
                                          .arg(run)
                                          .arg(i)
                                          .arg(operation.name);
                QSignalSpy changed(document.plan(), &MovementPlan::planChanged);
                QSignalSpy validated(document.plan(), &MovementPlan::validationChanged);
                const qsizetype countBefore = editor.history().count();
                const qsizetype indexBefore = editor.history().index();
                operation.run(sides);
                QVERIFY2(document.snapshot() == editor.project(), qPrintable(where));
                QVERIFY2(document.history().index() == editor.history().index(), qPrintable(where));
                QVERIFY2(document.history().count() == editor.history().count(), qPrintable(where));
                QVERIFY2(document.undoText() == (editor.history().undoStep()
                                                     ? QStringLiteral("Undo: ") + editor.history().undoStep()->label
                                                     : QString()),
                         qPrintable(where));
                // The block list shows the project's blocks, in its order.
                QVERIFY2(document.plan()->blocks()->count() == editor.project().blocks.size(), qPrintable(where));
                for (qsizetype row = 0; row < editor.project().blocks.size(); ++row)
                    QVERIFY2(document.plan()->blocks()->rows().at(row).block == editor.project().blocks.at(row),
                             qPrintable(where));
                // One validation and one notification per step (a gesture: per edit).
                if (editor.history().count() != countBefore || editor.history().index() != indexBefore) {
                    const int edits = operation.name.startsWith(QLatin1String("gesture")) ? 3 : 1;
                    QVERIFY2(changed.size() >= 1 && changed.size() <= edits, qPrintable(where));
                    QVERIFY2(validated.size() == changed.size(), qPrintable(where));
                }
                if (qEnvironmentVariableIsSet("ORVANE_OPS_TRACE"))
                    qInfo("%s -> index %lld count %lld", qPrintable(where),
                          qlonglong(editor.history().index()), qlonglong(editor.history().count()));
                states.resize(editor.history().count() + 1);
                states[editor.history().index()] = editor.project();
            }
            // Undo all the way back through the states met, then redo to the end.
            while (document.canUndo()) {
                document.undo();
                QVERIFY(editor.undo());
                QVERIFY2(document.snapshot() == states.at(document.history().index()),
                         qPrintable(QStringLiteral("seed %1 run %2: undo to %3")
                                        .arg(base + unsigned(run))
                                        .arg(run)
                                        .arg(document.history().index())));
                QCOMPARE(editor.project(), document.snapshot());
            }
            while (document.canRedo()) {
                document.redo();
                QVERIFY(editor.redo());
                QVERIFY2(document.snapshot() == states.at(document.history().index()),
                         qPrintable(QStringLiteral("seed %1 run %2: redo to %3")
                                        .arg(base + unsigned(run))
                                        .arg(run)
                                        .arg(document.history().index())));
                QCOMPARE(editor.project(), document.snapshot());
            }
        }
    }

    void loadExampleIsOneValidationAndOneNotification()
    {
        ProjectDocument document(nullptr);
        MovementPlan &plan = *document.plan();
        QSignalSpy changed(&plan, &MovementPlan::planChanged);
        QSignalSpy validated(&plan, &MovementPlan::validationChanged);
        QSignalSpy history(&document, &ProjectDocument::historyChanged);
        plan.loadExample();
        QCOMPARE(plan.blockCount(), 5);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(validated.size(), 1);
        QCOMPARE(history.size(), 1);
        QCOMPARE(document.undoText(), QStringLiteral("Undo: load example"));

        changed.clear();
        validated.clear();
        document.undo();
        QCOMPARE(plan.blockCount(), 0);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(validated.size(), 1);
    }

    void refusedOperationsModifyNothing()
    {
        const ProjectSnapshot project{RobotModels::tolvekArmDemo(), {}, 1};
        const ProjectOps::Result added = ProjectOps::addBlock(project, QStringLiteral("axis2"), 1);
        QVERIFY(added.change);
        QCOMPARE(added.change->label(), QStringLiteral("add Axis-2 block"));
        ProjectSnapshot after = project;
        added.change->redo(after);
        QCOMPARE(after.blocks.size(), 1);
        added.change->undo(after);
        QCOMPARE(after, project);

        QVERIFY(!ProjectOps::addBlock(project, QStringLiteral("nope"), 1).accepted);
        QVERIFY(!ProjectOps::setStartTime(after, 1, NaN).accepted);
        QVERIFY(!ProjectOps::setModelProperty(project, QStringLiteral("id"), QStringLiteral("x")).accepted);
        const ProjectOps::Result same =
            ProjectOps::setModelProperty(project, QStringLiteral("pwmFrequencyHz"), 50);
        QVERIFY(same.accepted);
        QVERIFY(!same.change);
    }
};

QTEST_GUILESS_MAIN(TestProjectOps)
#include "test_projectops.moc"
