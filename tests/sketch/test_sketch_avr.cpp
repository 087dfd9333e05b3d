// Generated sketches built for the Uno's ATmega328P with avr-g++ against Debian's Arduino core,
// Wire and our PWM driver stand-in: no errors, no warnings but those the fixed text cannot avoid,
// and room to spare in the 2 KB of SRAM. Each sketch's size must lie within the validator's flash
// estimate, and the longest tables the estimate accepts must build and fit.

#include "avrbuild.h"
#include "planfixtures.h"
#include "scenarios.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <string>

using SketchScenarios::Scenario;

namespace {

constexpr int UNO_FLASH_BYTES = 32256; // 32 KB less the boot loader
constexpr int UNO_SRAM_BYTES = 2048;
constexpr int SRAM_BUDGET_BYTES = UNO_SRAM_BYTES * 3 / 4; // the rest is the stack's

// Lines whose comparison with a constant of 0 draws -Wtype-limits: the text is fixed, and the
// constant is 0 only for an empty plan (the row count and the sequence length), a start delay of
// 0 or a hold refresh of 0.
QSet<QString> unavoidableWarningLines(const Scenario &scenario)
{
    QSet<QString> lines;
    if (SketchScenarios::validate(scenario).timeline->endTime == 0.0) {
        lines << QStringLiteral("  while (nextRow < MOVE_COUNT) {")
              << QStringLiteral("  if (elapsedMs >= SEQUENCE_DURATION_MS) {");
    }
    if (scenario.model.startDelayMs == 0)
        lines << QStringLiteral("  if (sinceBootMs < START_DELAY_MS) return;");
    if (scenario.model.holdRefreshMs == 0) {
        lines << QStringLiteral("  if (HOLD_REFRESH_MS > 0 && (uint32_t)(now - lastHoldRefreshMs) "
                                ">= HOLD_REFRESH_MS) {");
    }
    return lines;
}

struct AvrSize
{
    int flash = 0; // program memory: .text and .data
    int sram = 0;  // .data, .bss and .noinit
    int text = 0;
};

// avr-size -A: one line per section, "name size address".
AvrSize sizeOf(const QString &elf, QString *output)
{
    AvrSize size;
    if (!SketchScenarios::run(QStringLiteral(AVR_SIZE), {"-A", elf}, output))
        return size;
    int data = 0, bss = 0;
    for (const QString &line : output->split(u'\n')) {
        const QStringList fields = line.simplified().split(u' ');
        if (fields.size() < 2)
            continue;
        if (fields[0] == QLatin1String(".text"))
            size.text = fields[1].toInt();
        else if (fields[0] == QLatin1String(".data"))
            data = fields[1].toInt();
        else if (fields[0] == QLatin1String(".bss") || fields[0] == QLatin1String(".noinit"))
            bss += fields[1].toInt();
    }
    size.flash = size.text + data;
    size.sram = data + bss;
    return size;
}

// The validator's estimate of the sketch's flash.
qint64 estimateOf(const Scenario &scenario)
{
    const PlanMath::Timeline timeline = *SketchScenarios::validate(scenario).timeline;
    qsizetype rows = 0;
    for (const PlanMath::JointSegments &entry : timeline.segments)
        rows += entry.segments.size();
    return Validator::estimatedFlashBytes(scenario.model, rows, Validator::moveRowBytes(timeline));
}

class AvrSketch : public ::testing::TestWithParam<std::string>
{
};

} // namespace

namespace {

// Builds the scenario's sketch of this driver code for the Uno and holds it to the Uno's memory,
// the flash estimate and a build free of warnings.
void buildsWithinTheUnosMemory(const std::string &name, RobotModels::PwmDriverCode driverCode)
{
    ASSERT_EQ(SketchScenarios::avrProblem().toStdString(), "")
        << "the AVR toolchain or Arduino core was missing when the build was configured: "
           "install gcc-avr, avr-libc and arduino-core-avr, then configure again";

    Scenario scenario = SketchScenarios::byName(name);
    scenario.model.pwmDriverCode = driverCode;
    const QString sketch = SketchScenarios::sketchOf(scenario);
    ASSERT_FALSE(sketch.isEmpty()) << "the scenario's plan must be valid";

    const std::string runName =
        driverCode == RobotModels::PwmDriverCode::BuiltIn ? name + "_built_in" : name;
    const QString dir = QStringLiteral(SKETCH_WORK_DIR "/avr/") + QString::fromStdString(runName);
    const SketchScenarios::AvrBuild build = SketchScenarios::buildForUno(sketch, dir, driverCode);
    ASSERT_TRUE(build.ok) << build.failure.toStdString();

    // The sketch is compiled as the IDE does, with warnings.
    const QStringList sketchLines = sketch.split(u'\n');
    const QSet<QString> allowed = unavoidableWarningLines(scenario);
    static const QRegularExpression warning(QStringLiteral(R"(sketch\.cpp:(\d+):\d+: warning: )"));
    for (const QString &line : build.diagnostics.split(u'\n')) {
        const QRegularExpressionMatch match = warning.match(line);
        if (!match.hasMatch())
            continue;
        const QString text = sketchLines.value(match.captured(1).toInt() - 1);
        EXPECT_TRUE(allowed.contains(text) && line.contains(QStringLiteral("[-Wtype-limits]")))
            << line.toStdString() << "\n    " << text.toStdString();
    }

    QString output;
    const AvrSize size = sizeOf(build.elf, &output);
    const int flash = size.flash, sram = size.sram;
    ASSERT_GT(size.text, 0) << output.toStdString();
    const qint64 estimate = estimateOf(scenario);
    std::printf("%-20s flash %6d bytes (%4.1f %%, estimate %6lld)   SRAM %5d bytes (%4.1f %%)\n",
                runName.c_str(), flash, 100.0 * flash / UNO_FLASH_BYTES,
                static_cast<long long>(estimate), sram, 100.0 * sram / UNO_SRAM_BYTES);
    ::testing::Test::RecordProperty("flash_bytes", flash);
    ::testing::Test::RecordProperty("sram_bytes", sram);
    EXPECT_LE(flash, UNO_FLASH_BYTES);
    EXPECT_LE(flash, estimate) << "the flash estimate is not on the safe side";
    EXPECT_LE(sram, SRAM_BUDGET_BYTES) << "more than 75 % of the Uno's SRAM before the stack";
}

} // namespace

TEST_P(AvrSketch, BuildsForTheUnoWithinItsMemory)
{
    buildsWithinTheUnosMemory(GetParam(), RobotModels::PwmDriverCode::AdafruitLibrary);
}

// With the built-in driver the sketch builds with the Arduino core and Wire alone: no driver
// library on the include path, none in the link.
TEST_P(AvrSketch, BuildsWithTheArduinoCoreAloneWithTheBuiltInDriver)
{
    buildsWithinTheUnosMemory(GetParam(), RobotModels::PwmDriverCode::BuiltIn);
}

// The build of the built-in kind has no driver library within reach: the sketch that includes
// the library does not build that way, and the built-in one includes nothing but Wire.
TEST(AvrSketchBuiltInDriver, NeedsNoLibrary)
{
    ASSERT_EQ(SketchScenarios::avrProblem().toStdString(), "");
    Scenario scenario = SketchScenarios::byName("example");
    const QString withLibrary = SketchScenarios::sketchOf(scenario);
    const SketchScenarios::AvrBuild refused = SketchScenarios::buildForUno(
        withLibrary, QStringLiteral(SKETCH_WORK_DIR "/avr/library_without_library"),
        RobotModels::PwmDriverCode::BuiltIn);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.failure.contains(QStringLiteral("Adafruit_PWMServoDriver.h")))
        << refused.failure.toStdString();

    scenario.model.pwmDriverCode = RobotModels::PwmDriverCode::BuiltIn;
    const QString builtIn = SketchScenarios::sketchOf(scenario);
    QStringList includes;
    for (const QString &line : builtIn.split(u'\n')) {
        if (line.startsWith(QStringLiteral("#include")))
            includes << line.section(u' ', 0, 1);
    }
    EXPECT_EQ(includes, QStringList{QStringLiteral("#include <Wire.h>")});
}

INSTANTIATE_TEST_SUITE_P(Scenarios, AvrSketch, ::testing::ValuesIn(SketchScenarios::names()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             return info.param;
                         });

// The flash limit at its edge, for each row size: the longest table the estimate accepts builds
// and fits the Uno; one row more is refused with "sketch-too-large", and no sketch is made.
TEST(AvrSketchFlashLimit, TheLongestAcceptedTableFitsAndOneRowMoreIsRefused)
{
    ASSERT_EQ(SketchScenarios::avrProblem().toStdString(), "");
    struct Case
    {
        const char *name;
        double apart;    // seconds between the rows' starts
        double duration; // of each row
        int rowBytes;
    };
    const Case cases[] = {
        {"narrow", 0.5, 0.4, 7},
        {"wide_steps", 70.0, 0.4, 9},
        {"wide_steps_and_durations", 140.0, 66.0, 11},
    };
    for (const Case &c : cases) {
        Scenario scenario{std::string("flash_edge_") + c.name, RobotModels::tolvekArmDemo(), {}};
        const qsizetype most = Validator::maxRowsInFlash(scenario.model, c.rowBytes);
        for (qsizetype i = 0; i <= most; ++i)
            scenario.blocks.append(PlanFixtures::gripperBlock(
                int(i + 1), c.apart * double(i), i % 2 ? "release" : "grip", c.duration));
        Scenario over = scenario;
        scenario.blocks.removeLast();

        const Validator::ValidationResult refused = SketchScenarios::validate(over);
        ASSERT_FALSE(refused.ok) << c.name;
        ASSERT_EQ(refused.errorCount, 1) << c.name;
        const auto error = std::find_if(
            refused.issues.cbegin(), refused.issues.cend(),
            [](const Validator::Issue &issue) { return issue.severity == QLatin1String("error"); });
        EXPECT_EQ(error->code.toStdString(), "sketch-too-large") << c.name;
        EXPECT_TRUE(SketchScenarios::sketchOf(over).isEmpty()) << c.name;

        ASSERT_EQ(Validator::moveRowBytes(*SketchScenarios::validate(scenario).timeline),
                  c.rowBytes)
            << c.name;
        const QString sketch = SketchScenarios::sketchOf(scenario);
        ASSERT_FALSE(sketch.isEmpty()) << c.name;
        const SketchScenarios::AvrBuild build = SketchScenarios::buildForUno(
            sketch, QStringLiteral(SKETCH_WORK_DIR "/avr/") + QString::fromStdString(scenario.name));
        ASSERT_TRUE(build.ok) << c.name << ": " << build.failure.toStdString();
        QString output;
        const AvrSize size = sizeOf(build.elf, &output);
        ASSERT_GT(size.text, 0) << output.toStdString();
        const qint64 estimate = estimateOf(scenario);
        std::printf("%-26s %5lld rows of %2d bytes: flash %6d bytes, estimate %6lld\n", c.name,
                    static_cast<long long>(most), c.rowBytes, size.flash,
                    static_cast<long long>(estimate));
        EXPECT_LE(size.flash, UNO_FLASH_BYTES) << c.name;
        EXPECT_LE(size.flash, estimate) << c.name;
    }
}
