// The command line end to end on the emulated Uno: `orvane --upload … --monitor` builds the
// project's sketch, uploads it through the bootloader with the real avrdude and prints the
// board's lines up to the completion line; the PCA9685 model sees the plan's writes. For both
// kinds of PWM driver code, with no display.

#include "arduinogenerator.h"
#include "orvanerun.h"
#include "planexpectation.h"
#include "scenarios.h"
#include "unoboardrig.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <cstdio>
#include <map>
#include <string>

namespace {

using RobotModels::PwmDriverCode;
using namespace UnoBoardRig;

// Whether `off` is within one tick of what the plan gives the joint at some moment from `fromMs`
// to `toMs` of the sequence clock (the float arithmetic of the sketch may round the other way).
bool planGives(const SketchScenarios::Expectation &plan, int joint, int off, qint64 fromMs,
               qint64 toMs)
{
    for (qint64 ms = fromMs; ms <= toMs; ++ms) {
        if (std::abs(off - plan.expected(joint, ms)) <= 1)
            return true;
    }
    return false;
}

class CommandLineUpload : public ::testing::TestWithParam<PwmDriverCode>
{
};

TEST_P(CommandLineUpload, RunsThePlanOnTheBoard)
{
    ASSERT_STREQ(BOARD_PROBLEM, "") << "run scripts/install-deps.sh and configure again";
    const PwmDriverCode driverCode = GetParam();
    const QString name = driverCode == PwmDriverCode::BuiltIn ? QStringLiteral("cli_built_in")
                                                              : QStringLiteral("cli_library");
    SketchScenarios::Scenario scenario = SketchScenarios::byName("example");
    scenario.model.pwmDriverCode = driverCode;
    const QString dir = OrvaneRun::workDir(name);
    const QString project = OrvaneRun::writeProject(scenario, dir + QStringLiteral("/arm.orvane"));
    // The library kind takes the driver stand-in from a sketchbook; the built-in needs none.
    const QString sketchbook = driverCode == PwmDriverCode::BuiltIn ? dir + QStringLiteral("/nowhere")
                                                                   : QStringLiteral(SKETCH_TEST_DIR);

    const OrvaneRun::Result built = OrvaneRun::run(
        {"--build", project, "--output", dir, "--sketchbook", sketchbook});
    ASSERT_EQ(built.exitCode, 0) << built.err.toStdString();
    ASSERT_TRUE(QFileInfo::exists(dir + QStringLiteral("/arm.elf")));

    Board board(name);
    ASSERT_FALSE(board.port().isEmpty()) << "the board gave no port";
    const OrvaneRun::Result uploaded = OrvaneRun::run(
        {"--upload", project, "--port", board.port(), "--monitor", "--sketchbook", sketchbook});
    ASSERT_FALSE(uploaded.crashed) << uploaded.err.toStdString();
    EXPECT_EQ(uploaded.exitCode, 0) << uploaded.out.toStdString() << uploaded.err.toStdString();
    EXPECT_TRUE(uploaded.out.contains(
        QStringLiteral("Uploaded to %1, written and verified.\n").arg(board.port())))
        << uploaded.out.toStdString();
    const QString completion = ArduinoGenerator::completionMessage(scenario.model.releaseAfterSequence);
    EXPECT_TRUE(uploaded.out.endsWith(QStringLiteral("  ") + completion + u'\n')) << uploaded.out.toStdString();
    std::printf("orvane --upload --monitor, from the cache to the completion line: %.1f s\n",
                double(uploaded.milliseconds) / 1000.0);

    board.stop();
    const std::vector<std::string> record = board.record();
    EXPECT_FALSE(contains(record, " fault ")) << "the PCA9685 saw a fault";
    // The chip was set up for the model's PWM rate before the first servo write.
    std::string prescale;
    for (const std::string &line : record) {
        if (line.find(" boot external") != std::string::npos)
            prescale.clear();
        else if (const size_t at = line.find(" prescale "); at != std::string::npos && prescale.empty())
            prescale = line.substr(at + 10);
    }
    EXPECT_EQ(prescale, std::to_string(RobotModels::loadedPrescale(scenario.model)));
    // The run the monitor's opening started: the plan's writes, the first of each servo at the
    // sequence's start, every one a value the plan gives that servo.
    const std::vector<Write> seen = writesOf(record, "boot external");
    ASSERT_GE(seen.size(), 20u);
    const SketchScenarios::Expectation plan(scenario);
    const qint64 end = qint64(plan.m_sequenceMs);
    std::map<int, int> writesPerChannel;
    for (const auto &[channel, on, off] : seen) {
        const int joint = plan.jointOfChannel(channel);
        ASSERT_GE(joint, 0) << "a write to channel " << channel << ", which has no servo";
        EXPECT_EQ(on, 0);
        if (off == SketchScenarios::FULL_OFF) {
            EXPECT_TRUE(scenario.model.releaseAfterSequence);
            continue;
        }
        const std::optional<qint64> from = plan.commandedFrom(joint);
        ASSERT_TRUE(from);
        if (writesPerChannel[channel]++ == 0)
            EXPECT_TRUE(planGives(plan, joint, off, *from, *from + 40))
                << "servo " << joint << " starts at " << off;
        else
            EXPECT_TRUE(planGives(plan, joint, off, *from, end))
                << "servo " << joint << " written " << off;
    }
    // The very writes the sketch makes when it runs straight on the emulated chip.
    const std::vector<Write> reference = referenceWrites(dir + QStringLiteral("/arm.elf"), 3000);
    ASSERT_GE(reference.size(), 20u);
    EXPECT_EQ(std::vector<Write>(seen.begin(), seen.begin() + 20),
              std::vector<Write>(reference.begin(), reference.begin() + 20));
}

INSTANTIATE_TEST_SUITE_P(DriverCodes, CommandLineUpload,
                         ::testing::Values(PwmDriverCode::AdafruitLibrary, PwmDriverCode::BuiltIn),
                         [](const ::testing::TestParamInfo<PwmDriverCode> &info) {
                             return info.param == PwmDriverCode::BuiltIn ? "BuiltIn" : "Library";
                         });

} // namespace
