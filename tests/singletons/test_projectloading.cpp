// Opening project files through the loader: the order of keys does not matter, what the loader
// accepts stays openable after ordinary edits (ids near the top of the counter, starts far out
// on the timeline), refusals read as sentences, and hostile files of the largest size open or
// are refused within a second.
#include "movementplan.h"
#include "projectdocument.h"
#include "projectloader.h"
#include "records.h"
#include "robotlibrary.h"
#include "servorobots.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

QString problemOf(const QByteArray &text)
{
    const auto loaded = ProjectLoader::load(text);
    const ProjectFile::Problem *problem = std::get_if<ProjectFile::Problem>(&loaded);
    return problem ? problem->message() : QString();
}

QByteArray replaced(QByteArray text, const QByteArray &from, const QByteArray &to)
{
    const qsizetype at = text.indexOf(from);
    if (at < 0)
        qWarning("not found: %s", from.constData());
    return text.replace(at, from.size(), to);
}

// JSON text with the members of every object in a random order.
QByteArray shuffledText(const QJsonValue &value, QRandomGenerator &random)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        QStringList keys = object.keys();
        for (qsizetype i = keys.size() - 1; i > 0; --i)
            keys.swapItemsAt(i, random.bounded(int(i) + 1));
        QByteArray text = "{";
        for (const QString &key : keys) {
            if (text.size() > 1)
                text += ",\n";
            text += QJsonDocument(QJsonArray{key}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
            text += ": " + shuffledText(object.value(key), random);
        }
        return text + "}";
    }
    if (value.isArray()) {
        QByteArray text = "[";
        for (const QJsonValue &item : value.toArray()) {
            if (text.size() > 1)
                text += ",\n";
            text += shuffledText(item, random);
        }
        return text + "]";
    }
    if (value.isDouble())
        return QByteArray::number(value.toDouble(), 'g', 17);
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

// A project whose fields depend on each other: limits moved past the defaults in both
// directions, start angles at the new limits, every field of every kind.
ProjectSnapshot demandingProject()
{
    ProjectDocument document(nullptr);
    RobotLibrary &library = *document.library();
    library.setJointProperty(QStringLiteral("gripper"), QStringLiteral("mechMax"), 175);
    library.setJointProperty(QStringLiteral("gripper"), QStringLiteral("homeAngle"), 172);
    library.setJointProperty(QStringLiteral("axis1"), QStringLiteral("mechMax"), 178);
    library.setJointProperty(QStringLiteral("axis1"), QStringLiteral("mechMin"), 150);
    library.setJointProperty(QStringLiteral("axis1"), QStringLiteral("homeAngle"), 177);
    library.setJointProperty(QStringLiteral("axis2"), QStringLiteral("mechMin"), 2);
    library.setJointProperty(QStringLiteral("axis2"), QStringLiteral("mechMax"), 20);
    library.setJointProperty(QStringLiteral("axis2"), QStringLiteral("homeAngle"), 3);
    library.setJointProperty(QStringLiteral("axis3"), QStringLiteral("maxPulseUs"), 2600);
    library.setConstraintProperty(QStringLiteral("axis2-axis3-difference"),
                                  QStringLiteral("minDifference"), 35);
    library.setModelProperty(QStringLiteral("pwmFrequencyHz"), 60);
    document.plan()->addBlock(QStringLiteral("gripper"), 1);
    document.plan()->addBlock(QStringLiteral("axis1"), 0);
    return document.snapshot();
}

} // namespace

class TestProjectLoading : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("OrvaneTests"));
        QCoreApplication::setApplicationName(QStringLiteral("test_projectloading"));
    }

    // The same file with its keys in any order opens to the same project.
    void theOrderOfKeysDoesNotMatter()
    {
        const ProjectSnapshot made = demandingProject();
        const QByteArray text = ProjectFile::write(made, {});
        const QJsonValue tree = QJsonDocument::fromJson(text).object();

        // The case a user met: the gripper's start angle before its upper limit.
        QByteArray homeFirst = text;
        const qsizetype gripper = homeFirst.indexOf("\"id\": \"gripper\"");
        const qsizetype mechMax = homeFirst.indexOf("\"mechMax\": 175,", gripper);
        homeFirst.remove(mechMax, qsizetype(qstrlen("\"mechMax\": 175,")));
        homeFirst = replaced(homeFirst, "\"homeAngle\": 172,", "\"homeAngle\": 172, \"mechMax\": 175,");
        QVERIFY(homeFirst.indexOf("\"homeAngle\": 172") < homeFirst.indexOf("\"mechMax\": 175"));
        QCOMPARE(problemOf(homeFirst), QString());

        QRandomGenerator random(20240611);
        for (int round = 0; round < 60; ++round) {
            const QByteArray shuffled = shuffledText(tree, random);
            const auto loaded = ProjectLoader::load(shuffled);
            const ProjectFile::Problem *problem = std::get_if<ProjectFile::Problem>(&loaded);
            QVERIFY2(!problem, qPrintable(problem ? problem->message() + u'\n' + QString::fromUtf8(shuffled) : QString()));
            const ProjectSnapshot &opened = std::get<ProjectLoader::Loaded>(loaded).project;
            QCOMPARE(ProjectFile::write(opened, {}), text);
            // Every field the file holds, and every value derived from them.
            QCOMPARE(Records::toVariant(opened.model), Records::toVariant(made.model));
            QCOMPARE(opened.blocks, made.blocks);
        }

        // What no order can make valid is still refused, whatever the order.
        const QByteArray wrongWayRound = replaced(
            replaced(text, "\"mechMin\": 150,", "\"mechMin\": 170,"), "\"mechMax\": 178,", "\"mechMax\": 160,");
        const QJsonValue wrongTree = QJsonDocument::fromJson(wrongWayRound).object();
        for (int round = 0; round < 20; ++round)
            QVERIFY(!problemOf(shuffledText(wrongTree, random)).isEmpty());
        QVERIFY(!problemOf(replaced(text, "\"homeAngle\": 172,", "\"homeAngle\": 176,")).isEmpty());
    }

    // Refusals of a joint's commands say what is wrong in a sentence.
    void commandRefusalsReadAsSentences()
    {
        const QByteArray text = ProjectFile::write(demandingProject(), {});
        const QByteArray commands =
            "\"commands\": [{\"id\": \"open\", \"name\": \"Open\", \"angle\": 10}],\n";
        const qsizetype axis1 = text.indexOf("\"id\": \"axis1\",");
        QByteArray axisWithCommands = text;
        axisWithCommands.insert(axis1, commands);
        QCOMPARE(problemOf(axisWithCommands),
                 QStringLiteral("line %1: Axis-1 has commands, but only a gripper has them")
                     .arg(axisWithCommands.left(axis1).count('\n') + 1));

        const QByteArray twice = replaced(text, "\"id\": \"release\"", "\"id\": \"grip\"");
        const QString message = problemOf(twice);
        QVERIFY2(message.endsWith(QStringLiteral(": the commands of Gripper do not fit: it needs at "
                                                 "least one, each with an id of its own and an "
                                                 "angle within 0–180")),
                 qPrintable(message));
    }

    // A project of its own robot names only that robot's joints: a block or a rule that names
    // another joint, or a joint taken out of the robot's list while its block stays, is refused
    // with its line.
    void aJointTheRobotLacksIsRefusedWithItsLine_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QByteArray>("lineOf");
        QTest::addColumn<int>("above"); // the line refused is this many lines above `lineOf`
        QTest::addColumn<QString>("message");
        QTest::newRow("a block on an unknown joint")
            << QByteArray("\"jointId\": \"servo1\"") << QByteArray("\"jointId\": \"axis2\"")
            << QByteArray("\"blockId\": 1,") << 1
            << QStringLiteral("block 1 moves \"axis2\", a joint 3-servo test robot does not have");
        QTest::newRow("a rule on an unknown joint")
            << QByteArray("\"jointB\": \"servo1\"") << QByteArray("\"jointB\": \"axis3\"")
            << QByteArray("\"jointB\"") << 0
            << QStringLiteral("jointB of the rule \"far\" names no joint of the robot: \"axis3\"");
    }

    void aJointTheRobotLacksIsRefusedWithItsLine()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QByteArray, lineOf);
        QFETCH(int, above);
        QFETCH(QString, message);
        ProjectSnapshot project{servoRobot(3), {}, 1};
        RobotModels::Constraint rule;
        rule.id = QStringLiteral("far");
        rule.type = QStringLiteral("angleOrder");
        rule.jointA = QStringLiteral("servo0");
        rule.jointB = QStringLiteral("servo1");
        project.model.constraints.append(rule);
        RobotModels::refreshRuleDescriptions(project.model);
        PlanMath::Block block;
        block.blockId = 1;
        block.jointId = QStringLiteral("servo1");
        block.role = QStringLiteral("axis");
        block.targetAngle = 40;
        block.duration = 1;
        project.blocks.append(block);
        project.nextBlockId = 2;
        const QByteArray text = ProjectFile::write(project, {});
        QVERIFY2(problemOf(text).isEmpty(), qPrintable(problemOf(text)));
        QVERIFY(text.contains(from));
        QByteArray bad = text;
        const qsizetype at = bad.lastIndexOf(from);
        bad.replace(at, from.size(), to);
        const qsizetype lineAt = bad.indexOf(lineOf);
        const int line = int(bad.left(lineAt).count('\n')) + 1;
        QCOMPARE(problemOf(bad), QStringLiteral("line %1: %2").arg(line - above).arg(message));
    }

    // A counter at the top of its range gives no more ids instead of overflowing, and every
    // file written after an edit opens again.
    void idsNearTheTopStayOpenable_data()
    {
        QTest::addColumn<int>("nextBlockId");
        QTest::addColumn<int>("added");
        QTest::newRow("one id left") << MAX_NEXT_BLOCK_ID - 1 << 1;
        QTest::newRow("no id left") << MAX_NEXT_BLOCK_ID << 0;
        QTest::newRow("far below") << 1000 << 3;
    }

    void idsNearTheTopStayOpenable()
    {
        QFETCH(int, nextBlockId);
        QFETCH(int, added);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("top.orvane"));
        ProjectDocument document(nullptr);
        document.restore({RobotModels::tolvekArmDemo(), {}, nextBlockId});
        QVERIFY(document.saveAs(path));
        QVERIFY2(document.open(path), qPrintable(document.lastError()));

        MovementPlan &plan = *document.plan();
        QList<int> ids;
        for (int i = 0; i < 3; ++i) {
            const int id = plan.addBlock(QStringLiteral("axis1"), 2.0 * i);
            if (id > 0)
                ids.append(id);
        }
        QCOMPARE(ids.size(), added);
        QVERIFY(plan.nextBlockId() <= MAX_NEXT_BLOCK_ID);
        for (int id : ids)
            QVERIFY(id >= nextBlockId && id < plan.nextBlockId());
        // The other ways to a new block give none when there is no id for every copy.
        const int count = plan.blockCount();
        if (added < 3) {
            QCOMPARE(plan.duplicateBlock(ids.value(0, -1)), -1);
            QVERIFY(plan.pasteBlocks(plan.snapshotBlocks()).isEmpty());
            QCOMPARE(plan.blockCount(), count);
        }
        QVERIFY(document.save());
        ProjectDocument other(nullptr);
        QVERIFY2(other.open(path), qPrintable(other.lastError()));
        QCOMPARE(other.snapshot(), document.snapshot());
    }

    // No block starts past the board's clock: the loader refuses such a start (1e308 among
    // them), the setters clamp to the last one, and the edits that would start a block later
    // change nothing. The file saved after each edit opens again.
    void startsStayOnTheBoardsClock_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("duplicate") << QStringLiteral("duplicate");
        QTest::newRow("move") << QStringLiteral("move");
        QTest::newRow("paste") << QStringLiteral("paste");
        QTest::newRow("duplicate one") << QStringLiteral("duplicate one");
        QTest::newRow("set start") << QStringLiteral("set start");
        QTest::newRow("add") << QStringLiteral("add");
    }

    void startsStayOnTheBoardsClock()
    {
        QFETCH(QString, edit);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("far.orvane"));
        ProjectDocument source(nullptr);
        source.plan()->addBlock(QStringLiteral("axis1"), 0);
        source.plan()->addBlock(QStringLiteral("axis2"), 0);
        source.plan()->setDuration(1, 2);
        source.plan()->setDuration(2, 2);
        const QByteArray text = source.fileText();
        const int line = int(text.left(text.indexOf("\"blockId\": 1")).count('\n'));
        for (const char *start : {"1e308", "4294967.28"}) {
            QCOMPARE(problemOf(replaced(text, "\"startTime\": 0,", QByteArray("\"startTime\": ") + start + ',')),
                     QStringLiteral("line %1: block 1: startTime %2 is past the board's clock, which "
                                    "counts to 4294967.27 s")
                         .arg(line)
                         .arg(QString::number(QByteArray(start).toDouble())));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(replaced(text, "\"startTime\": 0,", "\"startTime\": 4294967,"));
        file.close();

        ProjectDocument document(nullptr);
        QVERIFY2(document.open(path), qPrintable(document.lastError()));
        MovementPlan &plan = *document.plan();
        const QVariantList both{1, 2};
        const ProjectSnapshot before = document.snapshot();
        if (edit == QLatin1String("duplicate")) {
            QVERIFY(plan.duplicateBlocks(both).isEmpty());
        } else if (edit == QLatin1String("move")) {
            plan.moveBlocks(both, 1e308);
            plan.moveBlocks(both, 0.28);
            QCOMPARE(document.snapshot(), before);
            plan.moveBlocks(both, 0.27); // to the last start there is
        } else if (edit == QLatin1String("paste")) {
            // A paste goes after the end of the plan, which is past the last start.
            QVERIFY(plan.pasteBlocks(plan.snapshotBlocks()).isEmpty());
            QVERIFY(plan.pasteBlocks(QList<PlanMath::Block>{plan.snapshotBlocks().at(1)}).isEmpty());
        } else if (edit == QLatin1String("duplicate one")) {
            QCOMPARE(plan.duplicateBlocks({2}).size(), 1);
            QCOMPARE(plan.duplicateBlock(1), -1);
        } else if (edit == QLatin1String("set start")) {
            plan.setStartTime(2, 1e300);
        } else {
            plan.addBlock(QStringLiteral("gripper"), 1e300);
        }
        if (edit != QLatin1String("duplicate one") && edit != QLatin1String("paste") &&
            edit != QLatin1String("duplicate"))
            QVERIFY(document.snapshot() != before);
        for (const PlanMath::Block &block : plan.snapshotBlocks())
            QVERIFY2(block.startTime >= 0 && block.startTime <= MAX_START_TIME, qPrintable(edit));
        QVERIFY(document.save());
        ProjectDocument other(nullptr);
        QVERIFY2(other.open(path), qPrintable(other.lastError()));
        QCOMPARE(other.snapshot(), document.snapshot());
    }

    // Hostile files of the largest size the reader takes: the loader opens or refuses each
    // within a second (the duplicate-key check and every other check is linear), and the
    // document opens what the loader accepts.
    void hostileFilesOfEightMegabytes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("opens");
        const QByteArray good = ProjectFile::write({RobotModels::tolvekArmDemo(), {}, 1}, {});
        const qsizetype room = ProjectFile::MAX_FILE_BYTES - good.size() - 1024;
        const auto filled = [room](const QByteArray &head, const QByteArray &tail, auto item) {
            QByteArray text = head;
            for (int i = 0; text.size() < room; ++i) {
                if (i > 0)
                    text += ',';
                text += item(i);
            }
            return text + tail;
        };

        // A root member with an object of many keys.
        QTest::newRow("many keys") << replaced(good, "\"version\": 2,",
                                               filled("\"version\": 2, \"x\": {", "},", [](int i) {
                                                   return "\"k" + QByteArray::number(i) + "\":1";
                                               }))
                                   << true;
        // The gripper with many commands.
        QTest::newRow("many commands")
            << replaced(good, "\"commands\": [",
                        filled("\"commands\": [", ",", [](int i) {
                            return "{\"id\":\"c" + QByteArray::number(i) +
                                   "\",\"name\":\"C\",\"angle\":90}";
                        }))
            << true;
        // Half commands, half gripper blocks that name the last command.
        const qsizetype half = room / 2;
        QByteArray commands = "\"commands\": [";
        int last = 0;
        for (; commands.size() < half; ++last)
            commands += "{\"id\":\"c" + QByteArray::number(last) + "\",\"name\":\"C\",\"angle\":90},";
        QByteArray blocks = "\"blocks\": [";
        int id = 1;
        for (; commands.size() + blocks.size() < room; ++id) {
            if (id > 1)
                blocks += ',';
            blocks += "{\"blockId\":" + QByteArray::number(id) +
                      ",\"jointId\":\"gripper\",\"role\":\"gripper\",\"targetAngle\":90,"
                      "\"commandId\":\"c" + QByteArray::number(last - 1) +
                      "\",\"startTime\":0,\"duration\":1,\"naturalDuration\":true}";
        }
        QTest::newRow("commands and blocks")
            << replaced(replaced(replaced(good, "\"commands\": [", commands), "\"blocks\": []", blocks + "]"),
                        "\"nextBlockId\": 1", "\"nextBlockId\": " + QByteArray::number(id))
            << true;
        // A long note; a long list of joints the robot does not have.
        QTest::newRow("long note") << replaced(good, "\"note\": \"\"",
                                               "\"note\": \"" + QByteArray(room, 'n') + "\"")
                                   << true;
        QTest::newRow("many joints") << replaced(good, "\"joints\": [",
                                                 filled("\"joints\": [", ",", [](int i) {
                                                     return "{\"id\":\"j" + QByteArray::number(i) +
                                                            "\",\"channel\":1}";
                                                 }))
                                     << false;
        // The same key many times is refused at the second.
        QTest::newRow("one key again and again")
            << replaced(good, "\"version\": 2,", filled("\"version\": 2, \"x\": {", "},", [](int) {
                            return QByteArray("\"k\":1");
                        }))
            << false;
    }

    void hostileFilesOfEightMegabytes()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, opens);
        QVERIFY(text.size() <= ProjectFile::MAX_FILE_BYTES);
        QVERIFY(text.size() > ProjectFile::MAX_FILE_BYTES - 1024 * 1024);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("hostile.orvane"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();

        QElapsedTimer timer;
        timer.start();
        const auto loaded = ProjectLoader::load(text);
        const qint64 elapsed = timer.elapsed();
        const ProjectFile::Problem *problem = std::get_if<ProjectFile::Problem>(&loaded);
        qInfo("%s: %.1f MB, %s in %lld ms", QTest::currentDataTag(), double(text.size()) / 1048576.0,
              problem ? "refused" : "loaded", elapsed);
        QVERIFY2(!problem == opens, qPrintable(problem ? problem->message() : QString()));
        // Well under a second on a quiet machine (the line above prints it); the bound is ten
        // times that, so that a loaded machine or a sanitizer build does not fail it, while a
        // check that grows with the square of the file still does (that took minutes).
        QVERIFY2(elapsed < 10000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));

        // The validation of many gripper blocks is the plan's own, not the reader's.
        if (QTest::currentDataTag() != QLatin1String("commands and blocks")) {
            ProjectDocument document(nullptr);
            QVERIFY2(document.open(path) == opens, qPrintable(document.lastError()));
        }
    }
};

QTEST_GUILESS_MAIN(TestProjectLoading)

#include "test_projectloading.moc"
