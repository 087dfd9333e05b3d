// Generated sketches built for the Uno's ATmega328P with avr-g++ against Debian's Arduino core,
// Wire and our PWM driver stand-in: no errors, no warnings but those the fixed text cannot avoid,
// and room to spare in the 2 KB of SRAM.

#include "avrbuild.h"
#include "scenarios.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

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
        lines << QStringLiteral("  for (uint8_t i = 0; i < MOVE_COUNT; i++) {")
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

class AvrSketch : public ::testing::TestWithParam<std::string>
{
};

} // namespace

TEST_P(AvrSketch, BuildsForTheUnoWithinItsMemory)
{
    ASSERT_EQ(SketchScenarios::avrProblem().toStdString(), "")
        << "the AVR toolchain or Arduino core was missing when the build was configured: "
           "install gcc-avr, avr-libc and arduino-core-avr, then configure again";

    const Scenario scenario = SketchScenarios::byName(GetParam());
    const QString sketch = SketchScenarios::sketchOf(scenario);
    ASSERT_FALSE(sketch.isEmpty()) << "the scenario's plan must be valid";

    const QString dir =
        QStringLiteral(SKETCH_WORK_DIR "/avr/") + QString::fromStdString(GetParam());
    const SketchScenarios::AvrBuild build = SketchScenarios::buildForUno(sketch, dir);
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

    // avr-size -A: one line per section, "name size address".
    QString output;
    ASSERT_TRUE(SketchScenarios::run(QStringLiteral(AVR_SIZE), {"-A", build.elf}, &output))
        << output.toStdString();
    int text = 0, data = 0, bss = 0;
    for (const QString &line : output.split(u'\n')) {
        const QStringList fields = line.simplified().split(u' ');
        if (fields.size() < 2)
            continue;
        if (fields[0] == QLatin1String(".text"))
            text = fields[1].toInt();
        else if (fields[0] == QLatin1String(".data"))
            data = fields[1].toInt();
        else if (fields[0] == QLatin1String(".bss") || fields[0] == QLatin1String(".noinit"))
            bss += fields[1].toInt();
    }
    const int flash = text + data;
    const int sram = data + bss;
    std::printf("%-20s flash %6d bytes (%4.1f %%)   SRAM %5d bytes (%4.1f %%)\n",
                GetParam().c_str(), flash, 100.0 * flash / UNO_FLASH_BYTES, sram,
                100.0 * sram / UNO_SRAM_BYTES);
    RecordProperty("flash_bytes", flash);
    RecordProperty("sram_bytes", sram);
    EXPECT_GT(text, 0);
    EXPECT_LE(flash, UNO_FLASH_BYTES);
    EXPECT_LE(sram, SRAM_BUDGET_BYTES) << "more than 75 % of the Uno's SRAM before the stack";
}

INSTANTIATE_TEST_SUITE_P(Scenarios, AvrSketch, ::testing::ValuesIn(SketchScenarios::names()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             return info.param;
                         });
