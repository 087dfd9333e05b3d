// The program's command line, run as a script runs it: with no display and no platform named,
// each command's exit code and messages, for good projects and for each way it can go wrong
// (a file that cannot be read, a plan with errors, a sketch too large for the board, missing
// tools, libraries or ports, a wrong command line).

#include "orvanerun.h"

#include "arduinogenerator.h"
#include "planfixtures.h"
#include "scenarios.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <ostream>
#include <string>

namespace {

using RobotModels::PwmDriverCode;
using SketchScenarios::Scenario;

// The projects the cases read, written once per process: ctest runs each case as a process of
// its own, side by side, so each has a folder of its own, removed when it ends.
struct Fixtures
{
    QTemporaryDir folderOfThisRun{[] {
        QDir().mkpath(QStringLiteral(CLI_WORK_DIR));
        return QStringLiteral(CLI_WORK_DIR "/fixtures-XXXXXX");
    }()};
    QString dir = folderOfThisRun.path();
    QString library = dir + QStringLiteral("/library.orvane");
    QString builtIn = dir + QStringLiteral("/built_in.orvane");
    QString invalid = dir + QStringLiteral("/invalid.orvane");
    QString garbage = dir + QStringLiteral("/garbage.orvane");
    QString missing = dir + QStringLiteral("/missing.orvane");
    QString folder = dir + QStringLiteral("/folder.orvane");
    QString standIn = QStringLiteral(SKETCH_TEST_DIR); // its "libraries" holds the driver stand-in
    QString ballast = dir + QStringLiteral("/ballast");
    QString fakePort = dir + QStringLiteral("/ttyFAKE");

    static Scenario invalidScenario()
    {
        Scenario scenario = SketchScenarios::byName("example");
        // Axis-1 moves twice at once.
        PlanMath::Block overlapping = scenario.blocks.first();
        overlapping.blockId = 99;
        overlapping.startTime += 1.0;
        overlapping.targetAngle = 20;
        scenario.blocks.append(overlapping);
        return scenario;
    }

    Fixtures()
    {
        Scenario example = SketchScenarios::byName("example");
        OrvaneRun::writeProject(example, library);
        example.model.pwmDriverCode = PwmDriverCode::BuiltIn;
        OrvaneRun::writeProject(example, builtIn);
        OrvaneRun::writeProject(invalidScenario(), invalid);
        SketchScenarios::writeFile(garbage, QStringLiteral("this is not a project\n"));
        QDir().mkpath(folder);
        SketchScenarios::writeFile(fakePort, QString());
        // The driver library with 40 KB of tables in flash: the Uno cannot hold the sketch.
        const QString from = standIn + QStringLiteral("/libraries/Adafruit_PWMServoDriver");
        const QString to = ballast + QStringLiteral("/libraries/Adafruit_PWMServoDriver");
        QDir().mkpath(to);
        for (const QString &name : QDir(from).entryList(QDir::Files))
            QFile::copy(from + u'/' + name, to + u'/' + name);
        QFile source(to + QStringLiteral("/pca9685.cpp"));
        source.open(QIODevice::Append);
        source.write("\n#include <avr/pgmspace.h>\n"
                     "static const uint8_t ballastA[20000] PROGMEM = {1};\n"
                     "static const uint8_t ballastB[20000] PROGMEM = {2};\n"
                     "static struct Ballast {\n"
                     "  Ballast() {\n"
                     "    volatile uint8_t a = pgm_read_byte(&ballastA[TCNT0]);\n"
                     "    volatile uint8_t b = pgm_read_byte(&ballastB[TCNT0]);\n"
                     "    (void)a; (void)b;\n"
                     "  }\n"
                     "} ballastUser;\n");
    }
};

const Fixtures &fixtures()
{
    static const Fixtures made;
    return made;
}

struct Case
{
    std::string name;
    QStringList arguments; // $LIBRARY, $BUILT_IN, $INVALID, $GARBAGE, $MISSING, $FOLDER,
                           // $STAND_IN, $BALLAST, $FAKE_PORT, $OUT (the case's own folder)
    QStringList environment;
    int exitCode;
    QString out; // a regular expression standard output must match
    QString err; // a text standard error must hold
};

std::ostream &operator<<(std::ostream &stream, const Case &c)
{
    return stream << c.name;
}

QString substituted(QString text, const QString &out)
{
    const Fixtures &f = fixtures();
    for (const auto &[key, value] :
         {std::pair{"$LIBRARY", f.library}, {"$BUILT_IN", f.builtIn}, {"$INVALID", f.invalid},
          {"$GARBAGE", f.garbage}, {"$MISSING", f.missing}, {"$FOLDER", f.folder},
          {"$STAND_IN", f.standIn}, {"$BALLAST", f.ballast}, {"$FAKE_PORT", f.fakePort},
          {"$OUT", out}})
        text.replace(QLatin1String(key), value);
    return text;
}

class CommandLine : public ::testing::TestWithParam<Case>
{
};

const QString ISSUE_LINE = QStringLiteral(R"((error|warning) [\w.-]+: [^\n]+ — [^\n]+)");

TEST_P(CommandLine, ExitsWithItsCodeAndSaysWhy)
{
    const Case &c = GetParam();
    const QString out = OrvaneRun::workDir(QStringLiteral("case_") + QString::fromStdString(c.name));
    QStringList arguments;
    for (const QString &argument : c.arguments)
        arguments.append(substituted(argument, out));
    QStringList environment;
    for (const QString &change : c.environment)
        environment.append(substituted(change, out));
    const OrvaneRun::Result result = OrvaneRun::run(arguments, environment);
    ASSERT_FALSE(result.crashed) << result.err.toStdString();
    EXPECT_EQ(result.exitCode, c.exitCode) << "out:\n" << result.out.toStdString() << "err:\n"
                                           << result.err.toStdString();
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(substituted(c.out, out)),
                                     QRegularExpression::DotMatchesEverythingOption);
    EXPECT_TRUE(pattern.match(result.out).hasMatch()) << "out:\n" << result.out.toStdString();
    EXPECT_TRUE(result.err.contains(substituted(c.err, out))) << "err:\n" << result.err.toStdString();
}

const QString SIZES = QStringLiteral(R"(Flash: \d+ of 32256 bytes \(\d+%\)\nSRAM: \d+ of 2048 bytes \(\d+%\)\n)");

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        Case{"help", {"--help"}, {}, 0, R"(Usage: .*--check <FILE>.*--export-sketch.*--build.*--upload.*Exit codes.*)", ""},
        Case{"version", {"--version"}, {}, 0, "Orvane Robot Programmer 1\\.0\\.0\n", ""},
        Case{"check_valid", {"--check", "$LIBRARY"}, {}, 0, "(warning [^\n]+\n)*", ""},
        Case{"check_invalid", {"--check", "$INVALID"}, {}, 1,
             "(" + ISSUE_LINE + "\n)*error [^\n]+ — [^\n]+\n(" + ISSUE_LINE + "\n)*", ""},
        Case{"check_missing", {"--check", "$MISSING"}, {}, 2, "",
             "orvane: “missing.orvane” could not be opened: "},
        Case{"check_folder", {"--check", "$FOLDER"}, {}, 2, "", "could not be opened"},
        Case{"check_not_a_project", {"--check", "$GARBAGE"}, {}, 2, "",
             "“garbage.orvane” could not be opened: line 1"},
        Case{"export_valid", {"--export-sketch", "$LIBRARY", "$OUT"}, {}, 0,
             "$OUT/library/library.ino\n", ""},
        Case{"export_invalid", {"--export-sketch", "$INVALID", "$OUT"}, {}, 1, "",
             "orvane: The plan has errors: no sketch is made of it."},
        Case{"export_unreadable", {"--export-sketch", "$MISSING", "$OUT"}, {}, 2, "",
             "could not be opened"},
        Case{"export_without_folder", {"--export-sketch", "$LIBRARY"}, {}, 2, "",
             "--export-sketch needs the folder to write to."},
        Case{"export_into_a_file", {"--export-sketch", "$LIBRARY", "$FAKE_PORT"}, {}, 3, "",
             "could not be saved"},
        Case{"build_built_in", {"--build", "$BUILT_IN", "--output", "$OUT"}, {}, 0,
             SIZES + "$OUT/built_in.hex\n$OUT/built_in.elf\n", "Building built_in"},
        Case{"build_library", {"--build", "$LIBRARY", "--output", "$OUT", "--sketchbook", "$STAND_IN"},
             {}, 0, SIZES + "$OUT/library.hex\n$OUT/library.elf\n", ""},
        Case{"build_invalid", {"--build", "$INVALID", "--output", "$OUT"}, {}, 1, "",
             "The plan has errors"},
        Case{"build_too_large", {"--build", "$LIBRARY", "--output", "$OUT", "--sketchbook", "$BALLAST"},
             {}, 3, "", "The sketch does not fit on the Uno"},
        Case{"build_no_sketchbook", {"--build", "$LIBRARY", "--sketchbook", "$OUT/nowhere"}, {}, 3, "",
             "The sketchbook folder $OUT/nowhere does not exist. The sketch needs the library "
             "“Adafruit PWM Servo Driver Library”"},
        Case{"build_missing_compiler", {"--build", "$BUILT_IN", "--output", "$OUT"},
             {"ORVANE_AVR_TOOLS=$OUT"}, 3, "",
             "orvane: avr-gcc was not found. Install the Debian package gcc-avr"},
        Case{"upload_invalid", {"--upload", "$INVALID", "--port", "$FAKE_PORT"}, {}, 1, "",
             "The plan has errors"},
        Case{"upload_unreadable", {"--upload", "$GARBAGE", "--port", "$FAKE_PORT"}, {}, 2, "",
             "could not be opened"},
        Case{"upload_no_such_port", {"--upload", "$BUILT_IN", "--port", "$OUT/ttyNONE"}, {}, 4,
             SIZES, "orvane: There is no board at $OUT/ttyNONE. Plug it in, or choose its port."},
        Case{"upload_no_port_chosen", {"--upload", "$BUILT_IN"}, {}, 4, SIZES,
             "orvane: No port is chosen."},
        Case{"upload_missing_avrdude", {"--upload", "$BUILT_IN", "--port", "$FAKE_PORT"},
             {"ORVANE_AVRDUDE=$OUT/avrdude"}, 4, SIZES,
             "orvane: avrdude was not found. Install the Debian package avrdude."},
        Case{"upload_missing_compiler", {"--upload", "$BUILT_IN", "--port", "$FAKE_PORT"},
             {"ORVANE_AVR_TOOLS=$OUT"}, 3, "", "avr-gcc was not found"},
        Case{"monitor_no_such_port", {"--monitor", "--port", "$OUT/ttyNONE"}, {}, 4, "", "orvane: "},
        Case{"two_actions", {"--check", "$LIBRARY", "--build", "$LIBRARY"}, {}, 2, "",
             "--check and --build cannot be combined."},
        Case{"no_action", {"--port", "$FAKE_PORT"}, {}, 2, "", "--port goes with --upload or --monitor."},
        Case{"output_without_build", {"--check", "$LIBRARY", "--output", "$OUT"}, {}, 2, "",
             "--output goes with --build."},
        Case{"wrong_baud", {"--upload", "$BUILT_IN", "--port", "$FAKE_PORT", "--baud", "9600"}, {}, 2,
             "", "--baud is 115200 or 57600, not 9600."},
        Case{"monitor_without_port", {"--monitor"}, {}, 2, "", "--monitor alone needs --port."},
        Case{"unknown_option", {"--check", "$LIBRARY", "--frobnicate"}, {}, 2, "",
             "Unknown option 'frobnicate'."},
        Case{"stray_argument", {"--check", "$LIBRARY", "extra"}, {}, 2, "",
             "Unexpected argument extra."}),
    [](const ::testing::TestParamInfo<Case> &info) { return info.param.name; });

// --check lists exactly the issues the validator finds, in its order and words.
TEST(CommandLineCheck, ListsTheValidatorsIssues)
{
    const Validator::ValidationResult validated = SketchScenarios::validate(Fixtures::invalidScenario());
    ASSERT_GT(validated.errorCount, 0);
    QString expected;
    for (const Validator::Issue &issue : validated.issues)
        expected += issue.severity + u' ' + issue.code + QStringLiteral(": ") + issue.title
                    + QStringLiteral(" — ") + issue.message + u'\n';
    const OrvaneRun::Result result = OrvaneRun::run({"--check", fixtures().invalid});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out.toStdString(), expected.toStdString());
}

// The exported sketch is the generator's sketch of the project, for both driver kinds.
TEST(CommandLineExport, WritesTheGeneratedSketch)
{
    Scenario example = SketchScenarios::byName("example");
    for (const PwmDriverCode driverCode : {PwmDriverCode::AdafruitLibrary, PwmDriverCode::BuiltIn}) {
        example.model.pwmDriverCode = driverCode;
        const QString dir = OrvaneRun::workDir(QStringLiteral("export_kinds"));
        const QString project = OrvaneRun::writeProject(example, dir + QStringLiteral("/9 arm.orvane"));
        const OrvaneRun::Result result = OrvaneRun::run({"--export-sketch", project, dir + "/out"});
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        QFile written(dir + QStringLiteral("/out/sketch_9_arm/sketch_9_arm.ino"));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << result.out.toStdString();
        EXPECT_EQ(QString::fromUtf8(written.readAll()).toStdString(),
                  SketchScenarios::sketchOf(example).toStdString());
    }
}

// A project file with no option still opens the window; the window needs a platform, so this
// run names one.
TEST(CommandLineWindow, AProjectFileAloneOpensTheWindow)
{
    const OrvaneRun::Result result = OrvaneRun::run(
        {fixtures().library}, {"QT_QPA_PLATFORM=offscreen", "ORVANE_EXIT_AFTER_FIRST_FRAME=1"});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The frame, then the peak memory up to it (for the start-up benchmark), and nothing else.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\Afirst frame\npeak memory [1-9][0-9]* kB\n\\z"))
                    .match(result.out)
                    .hasMatch())
        << result.out.toStdString();
}

} // namespace
