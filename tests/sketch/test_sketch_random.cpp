// Random operations on the robot library's setters and the plan's operations, with hostile
// values (numbers that are not finite or far out of range, values of the wrong kind, texts that
// try to leave their comment, clashing names), and after each one the Code view's generation:
// every sketch it produces is safe, and every refusal names its errors.
//
// Text checks run on every sketch; a bounded number of the distinct sketches (the first ones
// found, with a fixed seed) are compiled on the host, run on the simulated board, and built for
// the Uno with avr-g++.

#include "arduinogenerator.h"
#include "movementplan.h"
#include "projectdocument.h"
#include "robotlibrary.h"
#include "scenarios.h"
#include "sketchtext.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Both reach the setters through number() and time(). exploration() checks after each operation
// that neither has been stored in a block, and textProblems() that neither shows up in the code.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// Every draw comes from one engine started here, so adding, removing or reordering a draw changes
// all the operations after it. The standard fixes the engine's sequence but not how a distribution
// maps it, so a reported run and operation may differ with another standard library.
constexpr unsigned SEED = 20261215;
// Code is generated once per operation, so these two give 60 * 40 = 2400 generations.
constexpr int RUNS = 60;
constexpr int OPERATIONS_PER_RUN = 40;
// Distinct sketches compiled on the host, run on the simulated board, and built for the Uno.
constexpr int HOST_COMPILES = 24;
constexpr int HOST_RUNS = 8;
// Also the lower bound for the number of distinct sketches in the first test: raising it demands
// more variety from the exploration as well as more builds.
constexpr int AVR_BUILDS = 10;
// Simulated milliseconds. A plan with a far start would keep the board busy for weeks of its own
// time, so such a sketch is compiled but not run.
constexpr uint32_t HOST_RUN_LIMIT_MS = 120000;

constexpr int UNO_FLASH_BYTES = 32256;

// Texts that try to close their comment, start code, splice a line or clash as identifiers.
const QStringList HOSTILE_TEXTS = {
    QStringLiteral("Base */ int INJECTED_A; /*"),
    QStringLiteral("line\nINJECTED_B();"),
    QStringLiteral("carriage\rINJECTED_C();"),
    QStringLiteral("ends in a backslash\\"),
    QStringLiteral("*/"),
    QStringLiteral("/*"),
    QStringLiteral(""),
    QStringLiteral("Grip"),
    QStringLiteral("grip"),
    QStringLiteral("count"),
    QStringLiteral("≤ – ° \u2028 INJECTED_D"),
};

class Dice
{
public:
    explicit Dice(unsigned seed) : m_engine(seed) {}

    // Both ends of the distribution are inclusive, hence n - 1. n must be at least 1, as an empty
    // range is undefined; a caller with a possibly empty list has to check first.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_engine); }
    // below(100) gives 0 to 99, so chance(5) is true for 0 to 4, chance(0) never and chance(100)
    // always.
    bool chance(int percent) { return below(100) < percent; }

    // Returns a reference into the list, which must not be empty. A temporary list, as in
    // operate(), works only because the picked element is copied into a QVariant before the full
    // expression ends.
    template <typename T>
    const T &pick(const QList<T> &list)
    {
        return list.at(below(int(list.size())));
    }

    // Many entries sit on or next to a limit that textProblems() checks: 15 and 16 for channels,
    // 99, 100 and 3000 for pulses, 180 and 181 for angles, 24 and 400 for the frequency, 0x7F for
    // the address. When a limit changes, add its new neighbours here.
    double number()
    {
        static const QList<double> numbers = {
            NaN, Inf,  -Inf, -1,   0,    0.5,   2.5,   15,      16,  99,     300,   -50,
            100, 3000, 1e5,  1e9,  4.2e9, 0.17, 1e-9,  180,     181, 45,     64,    0x7F,
            24,  400,  60,   27e6, 31e6, 1000,  -0.0,  10000,   90,  12.25,  0.05,  0.01};
        return pick(numbers);
    }

    // One draw in ten each gives a text, a bool, a null value and a list; the other six give a
    // number. Keys are drawn independently of values, so a numeric setting also meets the wrong
    // kinds.
    QVariant value()
    {
        switch (below(10)) {
        case 0:
            return pick(HOSTILE_TEXTS);
        case 1:
            return chance(50);
        case 2:
            return QVariant();
        case 3:
            return QVariantList{number()};
        default:
            return number();
        }
    }

    double time()
    {
        // A far start every now and then: validating weeks of plan samples a long grid.
        static const QList<double> times = {0, 0, 0.5, 1, 1, 2.25, 3, 4.5, 6, NaN, Inf, -1, 7.125};
        // 5e6 s is 5,000,000,000 ms, beyond the 4,294,967,295 that 32 bits hold. 4294960 s starts
        // 7.295 s below that limit, so whether the sequence still fits depends on how long its
        // moves last.
        if (chance(3))
            return chance(50) ? 5e6 : 4294960.0;
        // 0 and 1 are listed twice, so they come up twice as often and more blocks share a start
        // time.
        return pick(times);
    }

    // Zero to three well-formed commands. Ids and names come from the same short list, so
    // duplicates, empty texts and pairs that differ only in case turn up; about three ids in ten
    // are numbers instead.
    QVariantList commands()
    {
        QVariantList list;
        const int count = below(4);
        for (int i = 0; i < count; ++i) {
            list.append(QVariantMap{{QStringLiteral("id"), chance(70) ? pick(HOSTILE_TEXTS)
                                                                      : QVariant(number())},
                                    {QStringLiteral("name"), pick(HOSTILE_TEXTS)},
                                    {QStringLiteral("angle"), number()}});
        }
        return list;
    }

private:
    std::mt19937 m_engine;
};

const QList<QString> MODEL_KEYS = {
    "i2cAddress",    "pwmFrequencyHz", "oscillatorHz",  "startDelayMs", "holdRefreshMs",
    "naturalSecondsPer60Deg", "motionProfile", "startupHoming", "releaseAfterSequence",
    "minDuration",   "maxDuration",    "name",          "controller",   "driver",
    "servoType",     "id",             "joints",        "flux"};
const QList<QString> JOINT_KEYS = {
    "channel", "mechMin", "mechMax", "homeAngle", "minPulseUs", "maxPulseUs", "inverted",
    "name",    "subtitle", "accent", "id",        "role",       "nominalMax", "commands"};
const QList<QString> RULE_KEYS = {"enabled", "minDifference", "maxDifference", "title",
                                  "description", "type", "jointA", "id"};
const QList<QString> JOINTS = {"axis1", "axis2", "axis3", "gripper", "wrist"};
const QList<QString> RULES = {"axis2-axis3-difference", "axis2-not-above-axis3", "no-such-rule"};
const QList<QString> BLOCK_KEYS = {"targetAngle", "startTime", "duration", "naturalDuration",
                                   "jointId", "commandId", "blockId", "invalid", "role"};

// One random operation on the library or the plan.
void operate(Dice &dice, RobotLibrary &library, MovementPlan &plan)
{
    const QList<PlanMath::Block> blocks = plan.snapshotBlocks();
    // An empty plan must not reach below() and at(), which need at least one entry. Otherwise, one
    // time in twenty, 9999 replaces a listed id so that the operations also meet an id that was
    // not taken from the plan.
    const int someBlock =
        blocks.isEmpty() || dice.chance(5) ? 9999 : blocks.at(dice.below(int(blocks.size()))).blockId;
    // The number of case labels is the weight. Adding a block has 3 chances in 16 and removing one
    // has 1 in 32, so plans tend to grow during a run.
    switch (dice.below(16)) {
    case 0:
        // Both chances hold 40 % of the time, and then a profile word is written to whichever key
        // was drawn. value() cannot produce these words, so without this branch the motion profile
        // would never be given a usable name.
        library.setModelProperty(dice.pick(MODEL_KEYS), dice.chance(80) && dice.chance(50)
                                                            ? QVariant(dice.pick(QList<QString>{
                                                                  "linear", "easeInOut", "x"}))
                                                            : dice.value());
        break;
    case 1:
    case 2:
        library.setJointProperty(dice.pick(JOINTS), dice.pick(JOINT_KEYS), dice.value());
        break;
    case 3:
        // The joint operation above can also hit "commands", but value() offers at best a list
        // holding one number. This case supplies lists of maps, so command names get as far as the
        // generated code.
        library.setJointProperty(QStringLiteral("gripper"), QStringLiteral("commands"),
                                 dice.commands());
        break;
    case 4:
        library.setConstraintProperty(dice.pick(RULES), dice.pick(RULE_KEYS), dice.value());
        break;
    case 5:
    case 6:
    case 7:
        plan.addBlock(dice.pick(JOINTS), dice.time());
        break;
    case 8:
        plan.setTargetAngle(someBlock, dice.number());
        break;
    case 9:
        plan.setDuration(someBlock, dice.number());
        break;
    case 10:
        plan.setStartTime(someBlock, dice.time());
        break;
    case 11:
        plan.setNaturalDuration(someBlock, dice.chance(50));
        break;
    case 12:
        // The ids made by commands() come from the same texts, so some of these choices match a
        // command set earlier and others match nothing.
        plan.setGripperCommand(someBlock, dice.pick(HOSTILE_TEXTS));
        break;
    case 13:
        plan.setProperty(someBlock, dice.pick(BLOCK_KEYS),
                         dice.chance(30) ? QVariant(dice.time()) : dice.value());
        break;
    case 14:
        if (dice.chance(50))
            plan.duplicateBlock(someBlock);
        else
            plan.removeBlock(someBlock);
        break;
    default:
        // Kept rare: a reset comes up in 1/16 * 20 % = 1.25 % of operations, about once in two
        // runs, and a clear in 0.5 %. More of them would wipe out the combinations a run has built
        // up.
        if (dice.chance(20))
            library.resetHardwareToDefaults();
        else if (dice.chance(10))
            plan.clear();
        break;
    }
}

// The value of `static const <type> NAME = <value>;` in the code, as written.
QString constantOf(const QString &code, const char *name)
{
    // The word boundary keeps NAME from matching the tail of a longer identifier, since an
    // underscore counts as a word character. The first match wins, and a suffix stays: "= 250UL;"
    // gives "250UL". A missing constant gives empty text.
    const QRegularExpression pattern(QStringLiteral(R"(\b%1\s*=\s*([^;]+);)").arg(name));
    return pattern.match(code).captured(1).trimmed();
}

// What can be told from the text alone; empty when the sketch is safe.
QString textProblems(const QString &sketch)
{
    QStringList problems;
    const QString code = SketchText::codeWithoutComments(sketch);
    // A gripper command's name shapes its helper's identifier; anywhere else the word would
    // have left its comment.
    static const QRegularExpression injected(QStringLiteral(R"((?<![A-Za-z0-9_])INJECTED)"));
    if (injected.match(code).hasMatch())
        problems << QStringLiteral("a model text left its comment");
    const QStringList lines = sketch.split(u'\n');
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.endsWith(u'\\'))
            problems << QStringLiteral("a line ends in a backslash: ") + line;
    }
    static const QRegularExpression notANumber(QStringLiteral(R"(\b(nan|inf)\b)"),
                                               QRegularExpression::CaseInsensitiveOption);
    if (notANumber.match(code).hasMatch())
        problems << QStringLiteral("a number that is not finite");

    const auto within = [&](const char *name, qint64 low, qint64 high) {
        QString text = constantOf(code, name);
        text.remove(QStringLiteral("UL"));
        bool ok = false;
        const qint64 value = text.startsWith(QStringLiteral("0x")) ? text.mid(2).toLongLong(&ok, 16)
                                                                  : text.toLongLong(&ok);
        if (!ok || value < low || value > high)
            problems << QStringLiteral("%1 = %2").arg(QLatin1String(name), text);
    };
    within("PWM_DRIVER_I2C_ADDRESS", 0x40, 0x7F);
    within("PWM_DRIVER_FREQUENCY_HZ", 24, 400);
    within("PWM_DRIVER_OSCILLATOR_HZ", 23000000, 31000000);
    within("PWM_DRIVER_PRESCALE", RobotModels::PCA9685_PRESCALE_MIN,
           RobotModels::PCA9685_PRESCALE_MAX);
    within("START_DELAY_MS", 0, 60000);
    within("HOLD_REFRESH_MS", 0, 10000);
    within("SEQUENCE_DURATION_MS", 0, 4294967295LL);

    // SERVO_CONFIG: one row per servo, channel first; channels 0-15 and distinct, pulses
    // 100-3000 us, limits inside 0-180 with the start angle between them.
    static const QRegularExpression row(QStringLiteral(
        R"(^\s*\{\s*(-?\d+),\s*(-?\d+),\s*(-?\d+),\s*(-?[\d.]+)f,\s*(-?[\d.]+)f,\s*(-?[\d.]+)f,\s*(true|false)\s*\},?\s*$)"));
    const qsizetype configStart = code.indexOf(QStringLiteral("SERVO_CONFIG[SERVO_COUNT] = {"));
    const qsizetype configEnd = code.indexOf(QStringLiteral("};"), configStart);
    QSet<int> channels;
    int rows = 0;
    for (const QString &line : code.mid(configStart, configEnd - configStart).split(u'\n')) {
        const QRegularExpressionMatch match = row.match(line);
        if (!match.hasMatch())
            continue;
        ++rows;
        const int channel = match.captured(1).toInt();
        const int minPulse = match.captured(2).toInt();
        const int maxPulse = match.captured(3).toInt();
        const double low = match.captured(4).toDouble();
        const double high = match.captured(5).toDouble();
        const double start = match.captured(6).toDouble();
        if (channel < 0 || channel > 15 || channels.contains(channel))
            problems << QStringLiteral("channel %1").arg(channel);
        channels.insert(channel);
        if (minPulse < 100 || minPulse > 3000 || maxPulse < 100 || maxPulse > 3000)
            problems << QStringLiteral("pulses %1-%2").arg(minPulse).arg(maxPulse);
        if (low < 0 || high > 180 || low > high || start < low || start > high)
            problems << QStringLiteral("limits %1-%2, start %3").arg(low).arg(high).arg(start);
    }
    if (rows == 0)
        problems << QStringLiteral("no servo rows");
    return problems.join(QStringLiteral("; "));
}

struct Found
{
    QString sketch;
    QString origin; // the run and operation that produced it
};

struct Exploration
{
    std::vector<Found> sketches; // distinct, in the order found
    int generations = 0;
    int refusals = 0;
};

// Runs the random operations once; every check that needs no compiler happens here.
const Exploration &exploration()
{
    // A function-local static runs the lambda on the first call, and all three tests share its
    // result. Failed expectations in it are therefore reported under whichever test calls first,
    // which changes when tests are filtered.
    static const Exploration result = [] {
        Exploration found;
        QSet<QByteArray> seen;
        Dice dice(SEED);
        ProjectDocument document(nullptr);
        RobotLibrary *library = document.library();
        MovementPlan &plan = *document.plan();
        for (int run = 0; run < RUNS; ++run) {
            // Hardware and plan start fresh in each run, but the dice do not. To reproduce a
            // failure in run 12, the runs before it have to be replayed too.
            library->resetHardwareToDefaults();
            plan.clear();
            for (int op = 0; op < OPERATIONS_PER_RUN; ++op) {
                operate(dice, *library, plan);
                const std::string where = "run " + std::to_string(run) + ", operation " +
                                          std::to_string(op);

                // No block ever holds a number that is not finite.
                for (const PlanMath::Block &block : plan.snapshotBlocks()) {
                    EXPECT_TRUE(std::isfinite(block.targetAngle) && std::isfinite(block.startTime) &&
                                std::isfinite(block.duration))
                        << where << ": block " << block.blockId;
                }

                const QVariantMap result = plan.generateCode();
                ++found.generations;
                const QString code = result.value(QStringLiteral("code")).toString();
                const bool ok = result.value(QStringLiteral("ok")).toBool();
                // The generator and the plan must agree: code for an invalid plan, or a refusal of
                // a valid one, is a failure in itself.
                EXPECT_EQ(ok, plan.valid()) << where;
                if (!ok) {
                    ++found.refusals;
                    // A refusal lists its errors, each of them in the notice.
                    bool listed = false;
                    for (const QVariant &issue : result.value(QStringLiteral("issues")).toList()) {
                        const QVariantMap map = issue.toMap();
                        if (map.value(QStringLiteral("severity")) != QLatin1String("error"))
                            continue;
                        listed = true;
                        // A title can carry a hostile text, so it is passed through the
                        // generator's own comment conversion before the search; the raw title
                        // might not appear literally.
                        EXPECT_TRUE(code.contains(
                            ArduinoGenerator::commentText(map.value(QStringLiteral("title")).toString())))
                            << where;
                    }
                    EXPECT_TRUE(listed) << where << ": a refusal without an error";
                    // A refusal's text must be nothing but comments, so stripping them leaves only
                    // white space.
                    EXPECT_EQ(SketchText::codeWithoutComments(code).trimmed(), QString()) << where;
                    continue;
                }
                const QString problems = textProblems(code);
                EXPECT_TRUE(problems.isEmpty()) << where << ": " << problems.toStdString();
                // Many operations leave the sketch unchanged. Comparing hashes drops the repeats,
                // so that the limited compilations go to different sketches, without searching all
                // the stored texts.
                const QByteArray hash =
                    QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha1);
                if (!seen.contains(hash)) {
                    seen.insert(hash);
                    found.sketches.push_back({code, QString::fromStdString(where)});
                }
            }
        }
        return found;
    }();
    return result;
}

QString workDir(const char *kind, size_t index)
{
    return QStringLiteral(SKETCH_WORK_DIR "/random/%1/%2").arg(QLatin1String(kind)).arg(index);
}

QStringList listFromDefinition(const char *joined)
{
    // Entries are separated by a bar, so a path or flag containing a space stays in one piece.
    return QString::fromUtf8(joined).split(u'|', Qt::SkipEmptyParts);
}

} // namespace

TEST(RandomOperations, EverySketchIsSafeAndEveryRefusalNamesItsErrors)
{
    const Exploration &found = exploration();
    std::printf("%d generations, %d refused, %zu distinct sketches\n", found.generations,
                found.refusals, found.sketches.size());
    // The operations must reach both outcomes, or the test checks little.
    EXPECT_GT(found.refusals, found.generations / 10);
    EXPECT_GT(found.sketches.size(), size_t(AVR_BUILDS));
}

TEST(RandomOperations, SketchesBuildAndDriveOnlyChannels0To15OnTheHost)
{
    const Exploration &found = exploration();
    int runs = 0;
    for (size_t i = 0; i < found.sketches.size() && i < size_t(HOST_COMPILES); ++i) {
        const Found &sketch = found.sketches[i];
        const QString dir = workDir("host", i);
        const QString source = dir + QStringLiteral("/sketch.cpp");
        const QString binary = dir + QStringLiteral("/board");
        ASSERT_TRUE(SketchScenarios::writeFile(source, sketch.sketch));
        QStringList arguments = QStringLiteral(HOST_CXX_FLAGS).split(u' ', Qt::SkipEmptyParts);
        // -Werror=comment turns a comment opener inside a comment, or a // comment continued by a
        // backslash, into a build failure. It backs up the text checks with the compiler's own
        // reading.
        arguments << QStringList{"-std=gnu++11", "-O0", "-Werror=comment", "-include",
                                 "Arduino.h", "-I", QStringLiteral(HOST_STANDIN_DIR), "-I",
                                 QStringLiteral(PWM_STANDIN_DIR), source,
                                 QStringLiteral(HOST_BOARD_LIBRARY), "-o", binary};
        QString output;
        ASSERT_TRUE(SketchScenarios::run(QStringLiteral(HOST_CXX), arguments, &output))
            << sketch.origin.toStdString() << "\n" << output.toStdString();

        const QString code = SketchText::codeWithoutComments(sketch.sketch);
        // Hold-off plus sequence plus one second, so the run goes past the end: 250 + 3500 + 1000
        // = 4750 ms. The sum is 64 bits wide because the sequence alone can take up all 32.
        const qint64 runMs = constantOf(code, "START_DELAY_MS").remove("UL").toLongLong() +
                             constantOf(code, "SEQUENCE_DURATION_MS").remove("UL").toLongLong() +
                             1000;
        // Goes on to the next sketch rather than leaving the loop, so later ones are still
        // compiled once the runs are used up.
        if (runs >= HOST_RUNS || runMs > HOST_RUN_LIMIT_MS)
            continue;
        ++runs;
        ASSERT_TRUE(SketchScenarios::run(binary, {QStringLiteral("0"), QString::number(runMs)},
                                         &output))
            << sketch.origin.toStdString() << "\n" << output.toStdString();
        for (const QString &line : output.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList words = line.split(u' ');
            // A record line reads like "1020 pwm 3 0 307": time, kind, channel, on and off ticks.
            // Lines of other kinds name no channel.
            if (words.value(1) != QLatin1String("pwm"))
                continue;
            const int channel = words.value(2).toInt();
            EXPECT_TRUE(channel >= 0 && channel <= 15)
                << sketch.origin.toStdString() << ": " << line.toStdString();
        }
    }
    // Without this, the channel check would pass unseen if every sketch were too long to run.
    EXPECT_GT(runs, 0);
}

TEST(RandomOperations, SketchesBuildForTheUno)
{
    ASSERT_STREQ(AVR_PROBLEM, "") << "the AVR toolchain or Arduino core was missing when the "
                                     "build was configured";
    const Exploration &found = exploration();
    // Spread the builds over everything found, not only the first few runs.
    const size_t step = std::max<size_t>(1, found.sketches.size() / AVR_BUILDS);
    // With 95 sketches the step is 9, so those at 0, 9, 18 and so on up to 81 are built. The
    // second counter caps the builds at ten and numbers their folders.
    for (size_t i = 0, built = 0; i < found.sketches.size() && built < size_t(AVR_BUILDS);
         i += step, ++built) {
        const Found &sketch = found.sketches[i];
        const QString dir = workDir("avr", built);
        const QString source = dir + QStringLiteral("/sketch.cpp");
        const QString object = dir + QStringLiteral("/sketch.o");
        const QString elf = dir + QStringLiteral("/sketch.elf");
        ASSERT_TRUE(SketchScenarios::writeFile(source, sketch.sketch));
        QStringList compile = listFromDefinition(AVR_CXX_FLAGS);
        compile << QStringLiteral("-Werror=comment") << QStringLiteral("-include")
                << QStringLiteral("Arduino.h") << listFromDefinition(AVR_INCLUDES)
                << QStringLiteral("-c") << source << QStringLiteral("-o") << object;
        QString output;
        ASSERT_TRUE(SketchScenarios::run(QStringLiteral(AVR_GXX), compile, &output))
            << sketch.origin.toStdString() << "\n" << output.toStdString();
        // The core library follows the object file because the linker takes from an archive only
        // what is already needed at that point. --gc-sections then drops unreferenced sections, so
        // the size counts what would really be uploaded.
        ASSERT_TRUE(SketchScenarios::run(QStringLiteral(AVR_GCC),
                                         {"-mmcu=atmega328p", "-Os", "-Wl,--gc-sections", "-o",
                                          elf, object, QStringLiteral(AVR_CORE_LIBRARY), "-lm"},
                                         &output))
            << sketch.origin.toStdString() << "\n" << output.toStdString();
        ASSERT_TRUE(SketchScenarios::run(QStringLiteral(AVR_SIZE), {"-A", elf}, &output));
        // .data counts towards flash as well, because its initial values are stored there and
        // copied to SRAM at start-up. .bss is only zeroed and takes no flash.
        int flash = 0;
        for (const QString &line : output.split(u'\n')) {
            const QStringList fields = line.simplified().split(u' ');
            if (fields.size() >= 2 && (fields[0] == QLatin1String(".text") ||
                                       fields[0] == QLatin1String(".data")))
                flash += fields[1].toInt();
        }
        // Catches size output in which neither section was recognised; a total of 0 would
        // otherwise pass the limit below.
        EXPECT_GT(flash, 0);
        EXPECT_LE(flash, UNO_FLASH_BYTES) << sketch.origin.toStdString();
    }
}

int main(int argc, char **argv)
{
    // Created before the tests and alive until they have all returned, so the Qt objects and child
    // processes they use run under an application object.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
