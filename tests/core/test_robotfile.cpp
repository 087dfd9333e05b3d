// Robot files and projects of file version 2, which embed their robot: a robot file is read as
// strictly as a project (every refusal with its line), a version-2 project opens with exactly the
// robot it was saved with, whatever the catalogue holds, and a version-1 file opens as it always
// did. The robot store lists the factory robots, then the user's, and skips a broken file.
#include "arduinogenerator.h"
#include "projectfile.h"
#include "projectloader.h"
#include "projectops.h"
#include "robotfile.h"
#include "robotstore.h"
#include "servorobots.h"
#include "validator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using RobotModels::RobotModel;

namespace {

std::string s(const QString &text)
{
    return text.toStdString();
}

QByteArray fixture(const char *name)
{
    QFile file(QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../fixtures/")) +
               QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The robot of a robot file, or the problem's message.
std::variant<RobotModel, QString> readRobot(const QByteArray &text)
{
    auto read = RobotFile::read(text);
    if (const auto *problem = std::get_if<ProjectFile::Problem>(&read))
        return problem->message();
    return std::get<RobotModel>(read);
}

int lineOf(const QByteArray &text, const QByteArray &needle)
{
    const qsizetype at = text.indexOf(needle);
    EXPECT_GE(at, 0) << needle.toStdString();
    return int(text.left(at).count('\n')) + 1;
}

QByteArray replaced(QByteArray text, const QByteArray &from, const QByteArray &to)
{
    const qsizetype at = text.indexOf(from);
    EXPECT_GE(at, 0) << from.toStdString();
    return text.replace(at, from.size(), to);
}

// A robot of `count` servos with random motion data, settings and calibration, within the
// ranges the setters take.
RobotModel randomRobot(std::mt19937 &engine, int count)
{
    const auto below = [&engine](int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine); };
    RobotModel model = servoRobot(count);
    model.name = QStringLiteral("Random \"arm\" %1 °\n").arg(below(1000));
    model.pwmFrequencyHz = 40 + below(20);
    model.startDelayMs = below(5000);
    model.motionProfile = below(2) ? QStringLiteral("linear") : QStringLiteral("easeInOut");
    model.pwmDriverCode = below(2) ? RobotModels::PwmDriverCode::BuiltIn
                                   : RobotModels::PwmDriverCode::AdafruitLibrary;
    const RobotModels::JointMotion motions[] = {
        RobotModels::JointMotion::Other, RobotModels::JointMotion::BaseTurn,
        RobotModels::JointMotion::Pitch, RobotModels::JointMotion::Jaws};
    for (RobotModels::Joint &joint : model.joints) {
        joint.channel = below(16);
        joint.nominalMin = below(30);
        joint.nominalMax = 150 + below(31);
        joint.mechMin = joint.nominalMin + below(20) / 2.0;
        joint.mechMax = joint.nominalMax - below(20) / 4.0;
        joint.homeAngle = joint.mechMin + below(int(joint.mechMax - joint.mechMin));
        joint.minPulseUs = 400 + below(300);
        joint.maxPulseUs = 2200 + below(500);
        joint.inverted = below(2);
        joint.motion = motions[below(4)];
        joint.linkLengthMm = below(4000) / 8.0;
        joint.zeroDirection = below(721) - 360;
        joint.pitchFromGround = below(2);
        if (joint.commands) {
            for (RobotModels::GripperCommand &command : *joint.commands)
                command.angle = joint.mechMin + below(int(joint.mechMax - joint.mechMin));
        }
    }
    if (count >= 3) {
        RobotModels::Constraint spread;
        spread.id = QStringLiteral("spread");
        spread.type = QStringLiteral("angleDifference");
        spread.jointA = model.joints.at(0).id;
        spread.jointB = model.joints.at(count - 2).id; // not adjacent from four servos on
        spread.minDifference = below(40);
        spread.maxDifference = 100 + below(80);
        spread.title = QStringLiteral("Keep apart");
        spread.enabled = below(2);
        model.constraints.append(spread);
        RobotModels::Constraint order;
        order.id = QStringLiteral("order");
        order.type = QStringLiteral("angleOrder");
        order.jointA = model.joints.at(1).id;
        order.jointB = model.joints.at(0).id;
        order.title = QStringLiteral("Below");
        model.constraints.append(order);
    }
    RobotModels::refreshRuleDescriptions(model);
    return model;
}

} // namespace

// Robots of 1 to 16 servos, each joint's motion data among the fields: a robot file and a
// project of version 2 read back as the same robot and write the same text again.
TEST(RobotFile, RandomRobotsOf1To16ServosRoundTrip)
{
    std::mt19937 engine(20240611);
    for (int run = 0; run < 64; ++run) {
        const int count = 1 + run % 16;
        const RobotModel model = randomRobot(engine, count);
        const QByteArray text = RobotFile::write(model);
        const auto read = readRobot(text);
        ASSERT_TRUE(std::holds_alternative<RobotModel>(read))
            << count << " servos: " << s(std::get<QString>(read)) << "\n" << text.toStdString();
        EXPECT_EQ(std::get<RobotModel>(read), model) << count;
        EXPECT_EQ(RobotFile::write(std::get<RobotModel>(read)), text) << count;

        ProjectSnapshot project{model, {}, 1};
        const ProjectOps::Result example = ProjectOps::loadExample(project);
        if (example.change)
            example.change->redo(project);
        const ProjectFile::Extras extras{QStringLiteral("note"), 80, false, QString()};
        const QByteArray projectText = ProjectFile::write(project, extras);
        const auto loaded = ProjectLoader::load(projectText);
        const auto *problem = std::get_if<ProjectFile::Problem>(&loaded);
        ASSERT_FALSE(problem) << count << ": " << s(problem->message());
        const ProjectLoader::Loaded &opened = std::get<ProjectLoader::Loaded>(loaded);
        EXPECT_EQ(opened.project, project) << count;
        EXPECT_EQ(ProjectFile::write(opened.project, opened.extras), projectText) << count;
    }
}

// A project of version 2 opens as saved on a machine that has never seen its robot, and a robot
// whose id is a factory robot's but that differs from it opens as it was saved.
TEST(RobotFile, AProjectOpensWithTheRobotItEmbeds)
{
    RobotModel changed = RobotModels::tolvekArmDemo(); // the factory id, another robot
    changed.joints.removeAt(1);
    changed.constraints.clear();
    changed.joints[0].motion = RobotModels::JointMotion::Other;
    changed.joints[0].linkLengthMm = 12.5;
    for (const RobotModel &model : {servoRobot(6), changed}) {
        const ProjectSnapshot project{model, {}, 1};
        const auto loaded = ProjectLoader::load(ProjectFile::write(project, {}));
        ASSERT_TRUE(std::holds_alternative<ProjectLoader::Loaded>(loaded))
            << s(std::get<ProjectFile::Problem>(loaded).message());
        EXPECT_EQ(std::get<ProjectLoader::Loaded>(loaded).project.model, model);
    }
}

// A file saved in version 1 opens with exactly the result it always had: the robot as edited,
// the plan, the settings, a clean validation and the same sketch, byte for byte.
TEST(RobotFile, AVersion1FileOpensAsBefore)
{
    const QByteArray text = fixture("version1-demo.orvane");
    ASSERT_TRUE(text.contains("\"version\": 1,"));
    const auto loaded = ProjectLoader::load(text);
    ASSERT_TRUE(std::holds_alternative<ProjectLoader::Loaded>(loaded))
        << s(std::get<ProjectFile::Problem>(loaded).message());
    const ProjectLoader::Loaded &opened = std::get<ProjectLoader::Loaded>(loaded);

    // The same edits, made in this build.
    ProjectSnapshot expected{RobotModels::tolvekArmDemo(), {}, 1};
    const auto take = [&expected](const ProjectOps::Result &result) {
        ASSERT_TRUE(result.change);
        result.change->redo(expected);
    };
    take(ProjectOps::loadExample(expected));
    take(ProjectOps::setModelProperty(expected, QStringLiteral("pwmFrequencyHz"), 60));
    take(ProjectOps::setModelProperty(expected, QStringLiteral("motionProfile"), QStringLiteral("linear")));
    take(ProjectOps::setModelProperty(expected, QStringLiteral("startDelayMs"), 1500));
    take(ProjectOps::setJointProperty(expected, QStringLiteral("axis2"), QStringLiteral("channel"), 7));
    take(ProjectOps::setJointProperty(expected, QStringLiteral("axis3"), QStringLiteral("mechMax"), 165.5));
    take(ProjectOps::setJointProperty(expected, QStringLiteral("axis1"), QStringLiteral("name"),
                                      QStringLiteral("Turntable")));
    take(ProjectOps::setConstraintProperty(expected, QStringLiteral("axis2-not-above-axis3"),
                                           QStringLiteral("enabled"), false));
    EXPECT_EQ(opened.project, expected);
    EXPECT_EQ(opened.extras.note, QStringLiteral("Saved by the version-1 build"));
    EXPECT_EQ(opened.extras.pixelsPerSecond, 96.0);
    EXPECT_FALSE(opened.extras.snapEnabled);
    EXPECT_EQ(opened.extras.port, QStringLiteral("/dev/ttyACM0"));

    const Validator::ValidationResult result =
        Validator::validate(opened.project.blocks, &opened.project.model);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.issues.isEmpty());
    bool isSketch = false;
    const QString sketch = ArduinoGenerator::generate(opened.project.blocks, &opened.project.model,
                                                      result, &isSketch);
    EXPECT_TRUE(isSketch);
    EXPECT_EQ(sketch.toUtf8(), fixture("version1-demo.ino"));

    // Saved again, it is a file of version 2 that opens as the same project.
    const QByteArray again = ProjectFile::write(opened.project, opened.extras);
    EXPECT_TRUE(again.contains("\"version\": 2,"));
    const auto reopened = ProjectLoader::load(again);
    ASSERT_TRUE(std::holds_alternative<ProjectLoader::Loaded>(reopened));
    EXPECT_EQ(std::get<ProjectLoader::Loaded>(reopened).project, expected);
}

// Hostile robot files: each is refused with the line of its first problem, and the message
// names it.
TEST(RobotFile, HostileFilesAreRefusedWithTheirLine)
{
    const QByteArray good = RobotFile::write(servoRobot(3));
    ASSERT_TRUE(std::holds_alternative<RobotModel>(readRobot(good)));
    const int joints = lineOf(good, "\"joints\": [");
    const int firstJoint = lineOf(good, "\"id\": \"servo0\"");
    struct Case
    {
        const char *name;
        QByteArray text;
        QString message;
    };
    QByteArray seventeen = RobotFile::write(servoRobot(16));
    {
        // A 17th servo: the first joint once more, under an id of its own.
        const qsizetype from = seventeen.indexOf("\n      {", seventeen.indexOf("\"joints\": ["));
        const qsizetype to = seventeen.indexOf("\n      }", from) + 8;
        seventeen.insert(to, ',' + seventeen.mid(from, to - from).replace("\"servo0\"", "\"servo99\""));
    }
    const Case cases[] = {
        {"a project, not a robot", ProjectFile::write({servoRobot(3), {}, 1}, {}),
         QStringLiteral("line 2: this is not an Orvane robot")},
        {"newer", replaced(good, "\"version\": 1,", "\"version\": 7,"),
         QStringLiteral("the robot was saved by a newer Orvane Robot Programmer (file version 7; "
                        "this one opens up to version 1)")},
        {"a path for an id", replaced(good, "\"modelId\": \"servos-3\"", "\"modelId\": \"../x\""),
         QStringLiteral("line %1: the robot id \"../x\" is not an id: use 1 to 64 letters, digits, "
                        "\"-\" and \"_\", starting with a letter or digit")
             .arg(lineOf(good, "\"modelId\""))},
        {"an empty id", replaced(good, "\"modelId\": \"servos-3\"", "\"modelId\": \"\""),
         QStringLiteral("line %1: the robot id \"\" is not an id: use 1 to 64 letters, digits, "
                        "\"-\" and \"_\", starting with a letter or digit")
             .arg(lineOf(good, "\"modelId\""))},
        {"a joint id with a slash", replaced(good, "\"id\": \"servo0\"", "\"id\": \"a/b\""),
         QStringLiteral("line %1: the joint id \"a/b\" is not an id: use 1 to 64 letters, digits, "
                        "\"-\" and \"_\", starting with a letter or digit")
             .arg(firstJoint)},
        {"a joint id twice", replaced(good, "\"id\": \"servo1\"", "\"id\": \"servo0\""),
         QStringLiteral("line %1: the joint \"servo0\" appears twice")
             .arg(lineOf(good, "\"id\": \"servo1\"") - 1)},
        {"no servos", replaced(good, "\"joints\": [", "\"joints\": [], \"x\": ["),
         QStringLiteral("line %1: a robot has 1 to 16 servos, this one 0").arg(joints)},
        {"17 servos", seventeen,
         QStringLiteral("line %1: a robot has 1 to 16 servos, this one 17")
             .arg(lineOf(seventeen, "\"joints\": ["))},
        {"an unknown role", replaced(good, "\"role\": \"axis\"", "\"role\": \"wheel\""),
         QStringLiteral("line %1: role \"wheel\" of the joint \"servo0\" is neither \"axis\" nor "
                        "\"gripper\"")
             .arg(lineOf(good, "\"role\""))},
        {"an unknown motion", replaced(good, "\"motion\": \"baseTurn\"", "\"motion\": \"fly\""),
         QStringLiteral("line %1: motion \"fly\" of the joint \"servo0\" is none of \"other\", "
                        "\"baseTurn\", \"pitch\" and \"jaws\"")
             .arg(lineOf(good, "\"motion\""))},
        {"a link of a kilometre", replaced(good, "\"linkLengthMm\": 30,", "\"linkLengthMm\": 1e6,"),
         QStringLiteral("line %1: linkLengthMm 1e+06 for the joint \"servo0\" is outside 0–1000")
             .arg(lineOf(good, "\"linkLengthMm\""))},
        {"a command range past 180°", replaced(good, "\"nominalMax\": 180,", "\"nominalMax\": 270,"),
         QStringLiteral("line %1: nominalMax 270 for the joint \"servo0\" is outside 0–180")
             .arg(lineOf(good, "\"nominalMax\""))},
        {"channel 16", replaced(good, "\"channel\": 0,", "\"channel\": 16,"),
         QStringLiteral("line %1: channel 16 for Servo-1 is outside 0–15")
             .arg(lineOf(good, "\"channel\": 0,"))},
        {"a pulse of 9 ms", replaced(good, "\"maxPulseUs\": 2500,", "\"maxPulseUs\": 9000,"),
         QStringLiteral("line %1: maxPulseUs 9000 for Servo-1 is outside 100–3000")
             .arg(lineOf(good, "\"maxPulseUs\""))},
        {"a field missing", replaced(good, "\"inverted\": false,", ""),
         QStringLiteral("line %1: inverted is missing for the joint \"servo0\"").arg(firstJoint - 1)},
        {"a gripper without commands", replaced(good, "\"commands\": [", "\"x\": ["),
         QStringLiteral("line %1: commands is missing for the joint \"grip2\"")
             .arg(lineOf(good, "\"id\": \"grip2\"") - 1)},
        {"a frequency the chip cannot make", replaced(good, "\"pwmFrequencyHz\": 50,", "\"pwmFrequencyHz\": 4000,"),
         QStringLiteral("line %1: pwmFrequencyHz 4000 for 3-servo test robot is outside 24–400")
             .arg(lineOf(good, "\"pwmFrequencyHz\""))},
        {"a text for a number", replaced(good, "\"homeAngle\": 90,", "\"homeAngle\": \"90\","),
         QStringLiteral("line %1: expected a number for homeAngle").arg(lineOf(good, "\"homeAngle\""))},
    };
    for (const Case &c : cases) {
        const auto read = readRobot(c.text);
        ASSERT_TRUE(std::holds_alternative<QString>(read)) << c.name;
        EXPECT_EQ(s(std::get<QString>(read)), s(c.message)) << c.name;
    }
}

// A rule between two joints of the file, and of the right kind, or the file is refused.
TEST(RobotFile, RulesNameJointsOfTheRobot)
{
    RobotModel model = RobotModels::tolvekArmDemo();
    const QByteArray good = RobotFile::write(model);
    ASSERT_TRUE(std::holds_alternative<RobotModel>(readRobot(good)));
    const QByteArray unknown = replaced(good, "\"jointB\": \"axis3\"", "\"jointB\": \"wrist\"");
    EXPECT_EQ(s(std::get<QString>(readRobot(unknown))),
              s(QStringLiteral("line %1: jointB of the rule \"axis2-axis3-difference\" names no "
                               "joint of the robot: \"wrist\"")
                    .arg(lineOf(good, "\"jointB\": \"axis3\""))));
    const QByteArray twice =
        replaced(good, "\"id\": \"axis2-not-above-axis3\"", "\"id\": \"axis2-axis3-difference\"");
    EXPECT_EQ(s(std::get<QString>(readRobot(twice))),
              s(QStringLiteral("line %1: the rule \"axis2-axis3-difference\" appears twice")
                    .arg(lineOf(good, "\"id\": \"axis2-not-above-axis3\"") - 1)));
    const QByteArray stale = replaced(good, "\"title\": \"", "\"title\": \"Changed ");
    EXPECT_TRUE(std::holds_alternative<RobotModel>(readRobot(stale))); // a title is free text
}

// The store: the factory robots, then the user's by name; a user robot is saved, renamed,
// duplicated, exported, imported and deleted; a broken file is skipped and named.
TEST(RobotStore, ListsFactoryThenUserRobotsAndSkipsBrokenFiles)
{
    QTemporaryDir folder;
    RobotStore store(folder.path() + QStringLiteral("/robots"));
    const qsizetype factories = RobotModels::allModels().size();
    ASSERT_EQ(store.entries().size(), factories);
    EXPECT_TRUE(store.skipped().isEmpty()); // no folder yet

    // Saving the demo makes a user robot with an id of its own; the demo stays.
    const RobotStore::Outcome saved = store.save(RobotModels::tolvekArmDemo(), QStringLiteral("  My arm "));
    ASSERT_TRUE(saved.ok()) << s(saved.problem);
    EXPECT_EQ(saved.id, QStringLiteral("my-arm"));
    const RobotStore::Outcome pan = store.save(servoRobot(2), QStringLiteral("Pan-tilt head"));
    ASSERT_TRUE(pan.ok());
    EXPECT_EQ(pan.id, QStringLiteral("servos-2")); // its own id was free
    ASSERT_EQ(store.entries().size(), factories + 2);
    EXPECT_TRUE(store.entries().at(0).factory);
    EXPECT_EQ(store.entries().at(factories).model.name, QStringLiteral("My arm"));
    EXPECT_EQ(store.entries().at(factories + 1).model.name, QStringLiteral("Pan-tilt head"));
    EXPECT_EQ(store.find(QStringLiteral("tolvek-arm-demo"))->model, RobotModels::tolvekArmDemo());

    // Saving again over a user robot keeps its id; a factory robot is never written over.
    RobotModel edited = store.find(saved.id)->model;
    edited.servoType = QStringLiteral("SG90");
    EXPECT_EQ(store.save(edited).id, saved.id);
    EXPECT_EQ(store.find(saved.id)->model.servoType, QStringLiteral("SG90"));
    EXPECT_FALSE(store.rename(QStringLiteral("tolvek-arm-demo"), QStringLiteral("X")).ok());
    EXPECT_FALSE(store.remove(QStringLiteral("tolvek-arm-demo")).ok());

    // Renamed: the list follows the name.
    ASSERT_TRUE(store.rename(saved.id, QStringLiteral("Zed arm")).ok());
    EXPECT_FALSE(store.rename(saved.id, QStringLiteral("   ")).ok());
    EXPECT_EQ(store.entries().at(factories).model.name, QStringLiteral("Pan-tilt head"));
    EXPECT_EQ(store.entries().at(factories + 1).model.name, QStringLiteral("Zed arm"));

    // Duplicated: a copy of its own.
    const RobotStore::Outcome copy = store.duplicate(QStringLiteral("tolvek-arm-demo"));
    ASSERT_TRUE(copy.ok());
    EXPECT_EQ(store.find(copy.id)->model.name, QStringLiteral("Tolvek-Arm Demo copy"));
    EXPECT_FALSE(store.find(copy.id)->factory);

    // Exported and imported again: the same robot under a new id, the old one being taken.
    const QString shared = folder.filePath(QStringLiteral("shared.json"));
    ASSERT_TRUE(store.exportTo(pan.id, shared).ok());
    const RobotStore::Outcome imported = store.importFrom(shared);
    ASSERT_TRUE(imported.ok()) << s(imported.problem);
    EXPECT_EQ(imported.id, QStringLiteral("pan-tilt-head"));
    RobotModel expected = store.find(pan.id)->model;
    expected.id = imported.id;
    EXPECT_EQ(store.find(imported.id)->model, expected);

    // Broken files are skipped and named; the others stay listed.
    const qsizetype listed = store.entries().size();
    const auto put = [&store](const char *name, const QByteArray &text) {
        QFile file(QDir(store.folder()).filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    put("broken.json", "{\"format\": \"orvane-robot\",\n \"version\": 1,\n \"robot\": [");
    put("factory.json", RobotFile::write(RobotModels::tolvekArmDemo()));
    put("twice.json", RobotFile::write(store.find(pan.id)->model));
    put("notes.txt", "not a robot, not listed");
    store.reload();
    EXPECT_EQ(store.entries().size(), listed);
    ASSERT_EQ(store.skipped().size(), 3);
    EXPECT_EQ(store.skipped().at(0).fileName, QStringLiteral("broken.json"));
    EXPECT_EQ(s(store.skipped().at(0).problem), "line 3: the file ends too early");
    EXPECT_EQ(s(store.skipped().at(1).problem), "the id \"tolvek-arm-demo\" is a factory robot's");
    EXPECT_EQ(s(store.skipped().at(2).problem), "the id \"servos-2\" is already servos-2.json's");

    // Deleted: its file is gone, the rest stays.
    ASSERT_TRUE(QFile::remove(QDir(store.folder()).filePath(QStringLiteral("twice.json"))));
    ASSERT_TRUE(store.remove(pan.id).ok());
    EXPECT_FALSE(store.find(pan.id));
    EXPECT_FALSE(QFileInfo::exists(QDir(store.folder()).filePath(QStringLiteral("servos-2.json"))));
    EXPECT_TRUE(store.find(imported.id));
}

// The JSON reader's own refusals name the robot file, not a project; a project's keep their
// wording.
TEST(RobotFile, ShapeRefusalsNameTheRobotFile)
{
    const QByteArray good = RobotFile::write(servoRobot(2));
    const int lastLine = int(good.count('\n'));
    struct Case
    {
        const char *name;
        QByteArray text;
        QString robotMessage;
        QString projectMessage;
    };
    const Case cases[] = {
        {"nested too deeply", QByteArray(200, '[') + QByteArray(200, ']'),
         QStringLiteral("line 1: the robot file is nested too deeply"),
         QStringLiteral("line 1: the project is nested too deeply")},
        {"text after the end", good + "{}",
         QStringLiteral("line %1: unexpected text after the end of the robot file").arg(lastLine + 1),
         QStringLiteral("line %1: unexpected text after the end of the project").arg(lastLine + 1)},
    };
    for (const Case &c : cases) {
        const auto read = readRobot(c.text);
        ASSERT_TRUE(std::holds_alternative<QString>(read)) << c.name;
        EXPECT_EQ(s(std::get<QString>(read)), s(c.robotMessage)) << c.name;
        const auto project = ProjectFile::parse(c.text);
        ASSERT_TRUE(std::holds_alternative<ProjectFile::Problem>(project)) << c.name;
        EXPECT_EQ(s(std::get<ProjectFile::Problem>(project).message()), s(c.projectMessage))
            << c.name;
    }
}
