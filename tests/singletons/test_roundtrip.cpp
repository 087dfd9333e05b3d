// Random operations through the QML-facing API (the plan, the robot library and the document),
// with hostile values, and for every state they reach: the saved file opens again to the same
// state and the same sketch, and an edit that stores the value a field already holds records no
// undo step and leaves the project as saved.
//
// The seed is fixed; ORVANE_ROUNDTRIP_SEED=<number> runs another sequence (a failure names the
// seed, the run and the operation that led to it).

#include "movementplan.h"
#include "projectdocument.h"
#include "projectloader.h"
#include "records.h"
#include "robotlibrary.h"
#include "servorobots.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <limits>
#include <random>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr unsigned DEFAULT_SEED = 20240611;
constexpr int RUNS = 30;
constexpr int OPERATIONS_PER_RUN = 30;

unsigned seed()
{
    bool ok = false;
    const unsigned value = qEnvironmentVariable("ORVANE_ROUNDTRIP_SEED").toUInt(&ok);
    return ok ? value : DEFAULT_SEED;
}

class Random
{
public:
    explicit Random(unsigned seed) : m_engine(seed) {}

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_engine); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T>
    T pick(const QList<T> &list) { return list.at(below(int(list.size()))); }

    double number()
    {
        static const QList<double> numbers = {NaN,  Inf,   -Inf, -1,    0,     0.001, 0.005, 0.05,
                                              0.5,  1,     2.5,  6,     15,    61,    90,    100,
                                              180,  181,   400,  1000,  3000,  5e6,   27e6,  -0.0,
                                              12.25, 0.17, 1e-9, 0x50,  59.999, 0.015};
        return pick(numbers);
    }

    QVariant value()
    {
        static const QStringList texts = {QStringLiteral(""), QStringLiteral("linear"),
                                          QStringLiteral("easeInOut"), QStringLiteral("grip"),
                                          QStringLiteral("release"), QStringLiteral("axis2"),
                                          QStringLiteral("gripper"), QStringLiteral("axis"),
                                          QStringLiteral("built-in"), QStringLiteral("wrist"),
                                          QStringLiteral("line\n\"two\" \\ \u2028 °")};
        switch (below(8)) {
        case 0:
            return pick(texts);
        case 1:
            return chance(50);
        case 2:
            return QVariant();
        default:
            return number();
        }
    }

private:
    std::mt19937 m_engine;
};

const QStringList MODEL_KEYS = {
    "id",          "name",          "tagline",      "description",   "controller",
    "driver",      "servoType",     "bus",          "image",         "i2cAddress",
    "pwmFrequencyHz", "oscillatorHz", "naturalSecondsPer60Deg", "startupHoming",
    "startDelayMs", "holdRefreshMs", "motionProfile", "releaseAfterSequence",
    "pwmDriverCode", "minDuration",  "maxDuration",  "joints"};
const QStringList JOINT_KEYS = {"name",     "subtitle",   "accent",   "channel",  "mechMin",
                                "mechMax",  "homeAngle",  "minPulseUs", "maxPulseUs",
                                "inverted", "id",         "role"};
const QStringList RULE_KEYS = {"title", "description", "enabled", "minDifference",
                               "maxDifference", "type", "id"};
const QStringList BLOCK_KEYS = {"targetAngle", "startTime", "duration", "naturalDuration",
                                "jointId",     "commandId", "role",     "blockId"};
const QStringList JOINTS = {"axis1", "axis2", "axis3", "gripper"};
const QStringList RULES = {"axis2-axis3-difference", "axis2-not-above-axis3"};

QString describe(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("undefined");
    if (value.typeId() == QMetaType::QString)
        return u'"' + value.toString() + u'"';
    return value.toString();
}

// One random operation; returns what it did, for the failure message.
QString operate(Random &random, ProjectDocument &document)
{
    MovementPlan &plan = *document.plan();
    RobotLibrary &library = *document.library();
    const QList<PlanMath::Block> blocks = plan.snapshotBlocks();
    const int block = blocks.isEmpty() ? 1 : blocks.at(random.below(int(blocks.size()))).blockId;
    switch (random.below(20)) {
    case 0:
    case 1: {
        const QString key = random.pick(MODEL_KEYS);
        const QVariant value = random.value();
        library.setModelProperty(key, value);
        return QStringLiteral("setModelProperty(%1, %2)").arg(key, describe(value));
    }
    case 2:
    case 3: {
        const QString joint = random.pick(JOINTS);
        const QString key = random.pick(JOINT_KEYS);
        const QVariant value = random.value();
        library.setJointProperty(joint, key, value);
        return QStringLiteral("setJointProperty(%1, %2, %3)").arg(joint, key, describe(value));
    }
    case 4: {
        QVariantList commands;
        const int count = random.below(3);
        for (int i = 0; i < count; ++i)
            commands.append(QVariantMap{{QStringLiteral("id"), random.pick(QStringList{"grip", "release", "pinch"})},
                                        {QStringLiteral("name"), QStringLiteral("C%1").arg(i)},
                                        {QStringLiteral("angle"), random.number()}});
        library.setJointProperty(QStringLiteral("gripper"), QStringLiteral("commands"), commands);
        return QStringLiteral("set %1 gripper commands").arg(count);
    }
    case 5: {
        const double angle = random.number();
        library.setGripperCommandAngle(QStringLiteral("gripper"), QStringLiteral("grip"), angle);
        return QStringLiteral("setGripperCommandAngle(grip, %1)").arg(angle);
    }
    case 6: {
        const QString rule = random.pick(RULES);
        const QString key = random.pick(RULE_KEYS);
        const QVariant value = random.value();
        library.setConstraintProperty(rule, key, value);
        return QStringLiteral("setConstraintProperty(%1, %2, %3)").arg(rule, key, describe(value));
    }
    case 7:
    case 8: {
        const QString joint = random.pick(JOINTS);
        const double start = random.number();
        plan.addBlock(joint, start);
        return QStringLiteral("addBlock(%1, %2)").arg(joint).arg(start);
    }
    case 9:
    case 10: {
        const QString key = random.pick(BLOCK_KEYS);
        const QVariant value = random.value();
        plan.setProperty(block, key, value);
        return QStringLiteral("setProperty(%1, %2, %3)").arg(block).arg(key, describe(value));
    }
    case 11: {
        const double value = random.number();
        plan.setDuration(block, value);
        return QStringLiteral("setDuration(%1, %2)").arg(block).arg(value);
    }
    case 12: {
        const bool natural = random.chance(50);
        plan.setNaturalDuration(block, natural);
        return QStringLiteral("setNaturalDuration(%1, %2)").arg(block).arg(natural);
    }
    case 13: {
        const double value = random.number();
        plan.setTargetAngle(block, value);
        plan.setStartTime(block, random.number());
        return QStringLiteral("setTargetAngle(%1, %2) and a start").arg(block).arg(value);
    }
    case 14: {
        const QString command = random.pick(QStringList{"grip", "release", "pinch", ""});
        plan.setGripperCommand(block, command);
        return QStringLiteral("setGripperCommand(%1, %2)").arg(block).arg(command);
    }
    case 15:
        if (random.chance(50)) {
            plan.duplicateBlock(block);
            return QStringLiteral("duplicateBlock(%1)").arg(block);
        }
        plan.removeBlock(block);
        return QStringLiteral("removeBlock(%1)").arg(block);
    case 16:
        document.undo();
        return QStringLiteral("undo");
    case 17:
        document.redo();
        return QStringLiteral("redo");
    case 18: {
        const QString text = random.value().toString();
        if (random.chance(50))
            document.setNote(text);
        else
            document.setPort(text);
        return QStringLiteral("note or port %1").arg(text);
    }
    default:
        if (random.chance(30)) {
            library.resetHardwareToDefaults();
            return QStringLiteral("resetHardwareToDefaults");
        }
        if (random.chance(30)) {
            plan.clear();
            return QStringLiteral("clear");
        }
        plan.loadExample();
        return QStringLiteral("loadExample");
    }
}

// Every field the API edits, with the value it holds now, as an edit that stores it again.
QList<std::pair<QString, std::function<void()>>> sameValueEdits(ProjectDocument &document)
{
    QList<std::pair<QString, std::function<void()>>> edits;
    RobotLibrary *library = document.library();
    MovementPlan *plan = document.plan();
    const QVariantMap model = library->currentModel();
    for (const QString &key : MODEL_KEYS) {
        if (key != QLatin1String("id") && key != QLatin1String("joints"))
            edits.append({QStringLiteral("model ") + key, [library, key, value = model.value(key)] { library->setModelProperty(key, value); }});
    }
    for (const QVariant &joint : model.value(QStringLiteral("joints")).toList()) {
        const QVariantMap fields = joint.toMap();
        const QString id = fields.value(QStringLiteral("id")).toString();
        for (const QString &key : JOINT_KEYS)
            edits.append({id + u' ' + key, [library, id, key, value = fields.value(key)] { library->setJointProperty(id, key, value); }});
        if (fields.contains(QStringLiteral("commands")))
            edits.append({id + QStringLiteral(" commands"), [library, id, value = fields.value(QStringLiteral("commands"))] {
                library->setJointProperty(id, QStringLiteral("commands"), value);
            }});
    }
    for (const QVariant &rule : model.value(QStringLiteral("constraints")).toList()) {
        const QVariantMap fields = rule.toMap();
        const QString id = fields.value(QStringLiteral("id")).toString();
        for (const QString &key : RULE_KEYS)
            edits.append({id + u' ' + key, [library, id, key, value = fields.value(key)] { library->setConstraintProperty(id, key, value); }});
    }
    for (const PlanMath::Block &block : plan->snapshotBlocks()) {
        const QVariantMap fields = Records::toVariant(block);
        for (const QString &key : BLOCK_KEYS)
            edits.append({QStringLiteral("block %1 ").arg(block.blockId) + key, [plan, id = block.blockId, key, value = fields.value(key)] { plan->setProperty(id, key, value); }});
        // The operations round and clamp; a value they would store as it is, is stored again.
        const RobotModels::RobotModel &robot = library->model();
        if (block.targetAngle == PlanMath::roundTo(block.targetAngle, 1) && block.commandId.isEmpty())
            edits.append({QStringLiteral("setTargetAngle %1").arg(block.blockId), [plan, block] { plan->setTargetAngle(block.blockId, block.targetAngle); }});
        if (block.startTime == PlanMath::roundTo(block.startTime, 2))
            edits.append({QStringLiteral("setStartTime %1").arg(block.blockId), [plan, block] { plan->setStartTime(block.blockId, block.startTime); }});
        if (block.naturalDuration)
            edits.append({QStringLiteral("setNaturalDuration %1").arg(block.blockId), [plan, block] { plan->setNaturalDuration(block.blockId, true); }});
        else if (block.duration == PlanMath::roundTo(block.duration, 2) &&
                 block.duration >= robot.minDuration && block.duration <= robot.maxDuration)
            edits.append({QStringLiteral("setDuration %1").arg(block.blockId), [plan, block] { plan->setDuration(block.blockId, block.duration); }});
        if (!block.commandId.isEmpty())
            edits.append({QStringLiteral("setGripperCommand %1").arg(block.blockId), [plan, block] { plan->setGripperCommand(block.blockId, block.commandId); }});
    }
    edits.append({QStringLiteral("note"), [&document] { document.setNote(document.note()); }});
    edits.append({QStringLiteral("port"), [&document] { document.setPort(document.port()); }});
    return edits;
}

QString sketchOf(ProjectDocument &document)
{
    return document.plan()->generateCode().value(QStringLiteral("code")).toString();
}

} // namespace

class RoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void everyReachableStateReopensAndSameValueEditsRecordNothing()
    {
        const unsigned base = seed();
        qInfo("seed %u (ORVANE_ROUNDTRIP_SEED changes it)", base);
        ProjectDocument reopened(nullptr);
        for (int run = 0; run < RUNS; ++run) {
            Random random(base + unsigned(run));
            ProjectDocument document(nullptr);
            QString done;
            // Every other run on a robot of 1 to 16 servos, each moving its own way.
            if (run % 2 == 1) {
                RobotModels::RobotModel robot = servoRobot(1 + random.below(16));
                for (RobotModels::Joint &joint : robot.joints) {
                    joint.motion = RobotModels::JointMotion(random.below(4));
                    joint.linkLengthMm = random.below(8000) / 8.0;
                    joint.zeroDirection = random.below(721) - 360;
                    joint.pitchFromGround = random.chance(50);
                }
                document.restore({robot, {}, 1});
                done += QStringLiteral("\n  a robot of %1 servos").arg(robot.joints.size());
            }
            for (int step = 0; step < OPERATIONS_PER_RUN; ++step) {
                done += QStringLiteral("\n  ") + operate(random, document);
                const QByteArray text = document.fileText();
                const auto loaded = ProjectLoader::load(text);
                const auto *problem = std::get_if<ProjectFile::Problem>(&loaded);
                QVERIFY2(!problem, qPrintable(QStringLiteral("seed %1 run %2: the file does not reopen: %3 after%4")
                                                  .arg(base).arg(run)
                                                  .arg(problem ? problem->message() : QString(), done)));
                const ProjectLoader::Loaded &project = std::get<ProjectLoader::Loaded>(loaded);
                QVERIFY2(project.project == document.snapshot(),
                         qPrintable(QStringLiteral("seed %1 run %2: another state reopens after%3")
                                        .arg(base).arg(run).arg(done)));
                QCOMPARE(project.extras.note, document.note());
                QCOMPARE(project.extras.port, document.port());
                reopened.restore(project.project);
                QVERIFY2(sketchOf(reopened) == sketchOf(document),
                         qPrintable(QStringLiteral("seed %1 run %2: another sketch after%3")
                                        .arg(base).arg(run).arg(done)));
                QCOMPARE(ProjectFile::write(reopened.snapshot(), project.extras), text);

                // Storing a value a field already holds is no edit, also right after a save.
                if (random.chance(25)) {
                    document.markClean();
                    const ProjectSnapshot before = document.snapshot();
                    const qsizetype steps = document.history().count();
                    const QString undoText = document.undoText();
                    const QList<std::pair<QString, std::function<void()>>> edits = sameValueEdits(document);
                    for (qsizetype i = 0; i < edits.size(); ++i) {
                        edits.at(i).second();
                        QVERIFY2(document.snapshot() == before && document.history().count() == steps &&
                                     document.undoText() == undoText && !document.modified(),
                                 qPrintable(QStringLiteral("seed %1 run %2: same-value edit %3 changed the project after%4")
                                                .arg(base).arg(run).arg(edits.at(i).first, done)));
                    }
                }
            }
        }
    }

    // The faults the random operations found, one by one.
    void hostileValuesAreFittedWhereTheyEnter()
    {
        ProjectDocument document(nullptr);
        MovementPlan &plan = *document.plan();
        RobotLibrary &library = *document.library();
        plan.loadExample();
        const auto reopens = [&document] {
            return std::holds_alternative<ProjectLoader::Loaded>(ProjectLoader::load(document.fileText()));
        };
        plan.setProperty(1, QStringLiteral("duration"), 0.001);
        QCOMPARE(plan.block(1).toMap().value("duration").toDouble(), RobotModels::DURATION_RANGE.from);
        plan.setProperty(1, QStringLiteral("role"), QStringLiteral("gripper"));
        plan.setProperty(1, QStringLiteral("commandId"), QStringLiteral("grip"));
        plan.setProperty(5, QStringLiteral("commandId"), QStringLiteral("crush"));
        plan.setProperty(5, QStringLiteral("jointId"), QStringLiteral("axis1"));
        plan.setProperty(2, QStringLiteral("jointId"), QStringLiteral("wrist"));
        library.setModelProperty(QStringLiteral("id"), QStringLiteral("other-arm"));
        QCOMPARE(plan.block(1).toMap().value("role").toString(), QStringLiteral("axis"));
        QCOMPARE(plan.block(1).toMap().value("commandId").toString(), QString());
        QCOMPARE(plan.block(5).toMap().value("commandId").toString(), QStringLiteral("grip"));
        QCOMPARE(plan.block(5).toMap().value("jointId").toString(), QStringLiteral("gripper"));
        QCOMPARE(plan.block(2).toMap().value("jointId").toString(), QStringLiteral("axis2"));
        QCOMPARE(library.currentModelId(), QStringLiteral("tolvek-arm-demo"));
        // An axis block may move to another axis.
        plan.setProperty(2, QStringLiteral("jointId"), QStringLiteral("axis3"));
        QCOMPARE(plan.block(2).toMap().value("jointId").toString(), QStringLiteral("axis3"));
        // A command list without the command a block uses would leave it unknown.
        library.setJointProperty(QStringLiteral("gripper"), QStringLiteral("commands"),
                                 QVariantList{QVariantMap{{"id", "pinch"}, {"name", "Pinch"}, {"angle", 10.0}}});
        QCOMPARE(RobotModels::findJoint(&library.model(), QStringLiteral("gripper"))->commands->size(), 2);
        QVERIFY(reopens());
    }

    void everyEditedFieldIsSavedAndOpenedAgain()
    {
        ProjectDocument document(nullptr);
        MovementPlan &plan = *document.plan();
        RobotLibrary &library = *document.library();
        plan.loadExample();
        library.setModelProperty(QStringLiteral("minDuration"), 2.0);
        library.setModelProperty(QStringLiteral("maxDuration"), 5.0);
        library.setModelProperty(QStringLiteral("name"), QStringLiteral("Bench arm"));
        library.setModelProperty(QStringLiteral("servoType"), QStringLiteral("DS3218"));
        library.setJointProperty(QStringLiteral("axis2"), QStringLiteral("name"), QStringLiteral("Shoulder"));
        library.setConstraintProperty(QStringLiteral("axis2-axis3-difference"), QStringLiteral("title"),
                                      QStringLiteral("Keep apart"));
        const auto loaded = ProjectLoader::load(document.fileText());
        QVERIFY(std::holds_alternative<ProjectLoader::Loaded>(loaded));
        const ProjectSnapshot project = std::get<ProjectLoader::Loaded>(loaded).project;
        QCOMPARE(project, document.snapshot());
        QCOMPARE(project.model.minDuration, 2.0);
        QCOMPARE(project.model.name, QStringLiteral("Bench arm"));
        QCOMPARE(project.model.constraints.at(0).title, QStringLiteral("Keep apart"));
        QCOMPARE(project.model.constraints.at(0).description, QStringLiteral("40° ≤ |Shoulder − Axis-3| ≤ 140°"));
        ProjectDocument reopened(nullptr);
        reopened.restore(project);
        QCOMPARE(sketchOf(reopened), sketchOf(document));

        // A file of the first version, without these keys, opens with the catalogue's values.
        QByteArray old = ProjectFile::write({RobotModels::tolvekArmDemo(), {}, 1}, {});
        for (const char *key : {"name", "tagline", "description", "controller", "driver", "servoType",
                                "bus", "image", "minDuration", "maxDuration", "subtitle", "accent", "title"}) {
            // The model's and the joints' and rules' own lines (a command's name is deeper in).
            for (const QByteArray indent : {QByteArray(4, ' '), QByteArray(8, ' ')}) {
                const QByteArray pattern = '\n' + indent + '"' + key + "\": ";
                for (qsizetype at = old.indexOf(pattern); at >= 0; at = old.indexOf(pattern))
                    old.remove(at, old.indexOf('\n', at + 1) - at);
            }
        }
        // Such files were of version 1; a key that ended its object leaves no comma before the end.
        old.replace("\"version\": 2,", "\"version\": 1,");
        old = QString::fromUtf8(old).replace(QRegularExpression(QStringLiteral(",(\\n *[}\\]])")), QStringLiteral("\\1")).toUtf8();
        QVERIFY(!old.contains("\"minDuration\""));
        const auto first = ProjectLoader::load(old);
        if (const auto *problem = std::get_if<ProjectFile::Problem>(&first))
            QFAIL(qPrintable(problem->message()));
        QCOMPARE(std::get<ProjectLoader::Loaded>(first).project.model, RobotModels::tolvekArmDemo());
    }

    void aRuleEditRewritesItsDescriptionAndNoLaterEditCarriesIt()
    {
        ProjectDocument document(nullptr);
        RobotLibrary &library = *document.library();
        library.setConstraintProperty(QStringLiteral("axis2-axis3-difference"), QStringLiteral("minDifference"), 30.0);
        QCOMPARE(library.model().constraints.at(0).description, QStringLiteral("30° ≤ |Axis-2 − Axis-3| ≤ 140°"));
        document.markClean();
        const qsizetype steps = document.history().count();
        library.setModelProperty(QStringLiteral("pwmFrequencyHz"), 50);
        QCOMPARE(document.history().count(), steps);
        QVERIFY(!document.modified());
        document.undo();
        QCOMPARE(*library.model().constraints.at(0).minDifference, 40.0);
        QCOMPARE(library.model().constraints.at(0).description, QStringLiteral("40° ≤ |Axis-2 − Axis-3| ≤ 140°"));
    }
};

QTEST_GUILESS_MAIN(RoundTrip)
#include "test_roundtrip.moc"
