// The live firmware on the emulated Uno (uno_board): frames sent through the board's port as the
// app sends them, or put on its UART at given emulated times, and the PCA9685 model's record of
// what reached the servos: poses within one frame, release all, the watchdog after 500 ms of
// silence (holding or releasing), and the answers to ping and version. Prints the round trip
// from a frame sent to its register write.

#include "livefirmware.h"
#include "liveprotocol.h"
#include "unoboardrig.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace UnoBoardRig;
using LiveProtocol::Reply;

// One line of the board's record.
struct Line
{
    double us = 0;
    std::string event;
};

std::vector<Line> linesOf(const std::vector<std::string> &record)
{
    std::vector<Line> lines;
    for (const std::string &text : record) {
        const size_t space = text.find(' ');
        if (space != std::string::npos)
            lines.push_back({std::stod(text.substr(0, space)), text.substr(space + 1)});
    }
    return lines;
}

// The bytes handed to the chip's UART since the last opening of the port, with their times.
std::vector<Line> serialIn(const std::vector<Line> &lines)
{
    std::vector<Line> in;
    for (const Line &line : lines) {
        if (line.event == "serial-open")
            in.clear();
        else if (line.event.rfind("serial-in ", 0) == 0)
            in.push_back(line);
    }
    return in;
}

// The servo writes of a record with their times, from `afterUs` on.
std::vector<std::pair<double, Write>> timedWrites(const std::vector<Line> &lines, double afterUs = 0)
{
    std::vector<std::pair<double, Write>> writes;
    for (const Line &line : lines) {
        if (line.us < afterUs || line.event.rfind("pwm ", 0) != 0)
            continue;
        std::istringstream values(line.event.substr(4));
        int channel = 0, on = 0, off = 0;
        if (values >> channel >> on >> off)
            writes.push_back({line.us, Write{channel, on, off}});
    }
    return writes;
}

std::vector<Write> fullOff(const std::vector<int> &channels)
{
    std::vector<Write> writes;
    for (int channel : channels)
        writes.emplace_back(channel, 0, 4096);
    return writes;
}

Program buildFirmware(const RobotModels::RobotModel &model, const QString &name)
{
    return build(LiveFirmware::generate(model), name, model.pwmDriverCode);
}

// The app's end of the cable: the port opened as the app opens it, frames written and replies
// read.
class Link
{
public:
    explicit Link(const QString &port) : m_cable(port) {}

    [[nodiscard]] bool isOpen() const { return m_cable.isOpen(); }
    // Bytes written so far: the index of the next frame's first byte on the board's UART.
    [[nodiscard]] size_t written() const { return m_written; }

    void send(const QByteArray &frame)
    {
        ASSERT_EQ(m_cable.write(frame), frame.size());
        m_written += size_t(frame.size());
    }

    // The next valid reply, or nothing within `timeoutMs`.
    std::optional<Reply> reply(int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            if (std::optional<Reply> reply = m_reader.take())
                return reply;
            const qint64 left = timeoutMs - timer.elapsed();
            if (left <= 0)
                return std::nullopt;
            m_reader.feed(m_cable.read(left));
        }
    }

    // Sends a frame and waits for its reply; the wall-clock milliseconds between them.
    std::optional<Reply> ask(const QByteArray &frame, double *ms = nullptr)
    {
        QElapsedTimer timer;
        timer.start();
        send(frame);
        std::optional<Reply> answer = reply(3000);
        if (ms)
            *ms = double(timer.nsecsElapsed()) / 1e6;
        return answer;
    }

private:
    UnoBoardRig::Cable m_cable;
    size_t m_written = 0;
    LiveProtocol::ReplyReader m_reader;
};

class LiveBoard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_STREQ(BOARD_PROBLEM, "")
            << "run scripts/install-deps.sh (avrdude, simavr, the AVR toolchain) and configure "
               "again";
    }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

// Through the port, as the app talks to the board: the firmware announces itself after the
// reset the opening causes, answers ping and version, writes each pose before it acknowledges
// it, releases every channel in the next frame, and (holding) writes nothing in the silence
// after. The round trip from a pose sent to its last register write is printed.
TEST_F(LiveBoard, FollowsPosesThroughThePort)
{
    const RobotModels::RobotModel model = RobotModels::tolvekArmDemo(); // holds on silence
    ASSERT_FALSE(model.liveSilenceRelease);
    const Program program = buildFirmware(model, QStringLiteral("live_port"));
    ASSERT_TRUE(program.failure.isEmpty()) << program.failure.toStdString();

    Board board(QStringLiteral("live_port"), {"--hex", program.hex, "--record-serial"});
    ASSERT_FALSE(board.port().isEmpty());
    Link link(board.port());
    ASSERT_TRUE(link.isOpen());

    // The opening resets the board; past the bootloader the firmware says who it is.
    const std::optional<Reply> hello = link.reply(5000);
    ASSERT_TRUE(hello.has_value()) << "no version announcement after the reset";
    const std::optional<LiveProtocol::VersionInfo> version = LiveProtocol::versionInfo(*hello);
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(version->protocolVersion, LiveProtocol::PROTOCOL_VERSION);
    EXPECT_EQ(version->firmwareVersion, LiveFirmware::FIRMWARE_VERSION);
    EXPECT_EQ(version->channelMask, LiveFirmware::channelMask(model));
    EXPECT_EQ(version->channelMask, 0x000F);
    EXPECT_EQ(version->settingsDigest, LiveFirmware::settingsDigest(model));

    EXPECT_EQ(link.ask(LiveProtocol::ping(0x37)), (Reply{LiveProtocol::KIND_PONG, "\x37"}));
    EXPECT_EQ(link.ask(LiveProtocol::versionRequest()), hello);
    EXPECT_EQ(link.ask(LiveProtocol::heartbeat()), (Reply{LiveProtocol::KIND_HEARTBEAT_ACK, {}}));
    // A pose for a channel the robot has no servo on is dropped, unanswered.
    link.send(LiveProtocol::pose({{0, 300}, {7, 300}}));
    EXPECT_FALSE(link.reply(300).has_value());

    struct Sent
    {
        size_t firstByte = 0;
        size_t lastByte = 0;
        std::vector<Write> writes;
        double wallMs = 0;
    };
    std::vector<Sent> poses;
    std::mt19937 random(5);
    for (int i = 0; i < 12; ++i) {
        QList<std::pair<int, quint16>> pairs;
        Sent sent;
        for (int channel = 0; channel < 4; ++channel) {
            const quint16 tick = i == 5 && channel == 2
                ? LiveProtocol::FULL_OFF
                : quint16(std::uniform_int_distribution<int>(102, 512)(random));
            pairs.append({channel, tick});
            sent.writes.emplace_back(channel, 0, tick == LiveProtocol::FULL_OFF ? 4096 : tick);
        }
        const QByteArray frame = LiveProtocol::pose(pairs);
        sent.firstByte = link.written();
        sent.lastByte = sent.firstByte + size_t(frame.size()) - 1;
        EXPECT_EQ(link.ask(frame, &sent.wallMs),
                  (Reply{LiveProtocol::KIND_ACK, QByteArray(1, char(LiveProtocol::KIND_POSE))}));
        poses.push_back(sent);
    }
    EXPECT_EQ(link.ask(LiveProtocol::releaseAll()),
              (Reply{LiveProtocol::KIND_ACK, QByteArray(1, char(LiveProtocol::KIND_RELEASE_ALL))}));
    const size_t releaseLast = link.written() - 1;
    QThread::msleep(800); // silence: holding, the firmware writes nothing more

    board.stop();
    const std::vector<Line> lines = linesOf(board.record());
    const std::vector<Line> in = serialIn(lines);
    ASSERT_GT(in.size(), releaseLast) << "the board's UART got fewer bytes than were sent";

    // Nothing was written before the first pose came: not the dropped one, nor at the start.
    const double firstPoseUs = in[poses.front().firstByte].us;
    for (const auto &[us, write] : timedWrites(lines))
        EXPECT_GE(us, firstPoseUs) << "a write before the first pose";

    std::vector<double> toWriteMs, wallMs;
    for (const Sent &sent : poses) {
        const double from = in[sent.firstByte].us;
        const double arrived = in[sent.lastByte].us;
        std::vector<std::pair<double, Write>> after = timedWrites(lines, arrived);
        ASSERT_GE(after.size(), sent.writes.size());
        std::vector<Write> writes;
        for (size_t i = 0; i < sent.writes.size(); ++i)
            writes.push_back(after[i].second);
        EXPECT_EQ(writes, sent.writes);
        // Within one 20 ms frame of the frame's arrival.
        const double lastWriteUs = after[sent.writes.size() - 1].first;
        EXPECT_LT(lastWriteUs - arrived, 20000.0);
        toWriteMs.push_back((lastWriteUs - from) / 1000.0);
        wallMs.push_back(sent.wallMs);
    }
    std::vector<std::pair<double, Write>> released = timedWrites(lines, in[releaseLast].us);
    std::vector<Write> releaseWrites;
    for (const auto &[us, write] : released) {
        releaseWrites.push_back(write);
        EXPECT_LT(us - in[releaseLast].us, 20000.0) << "release all not within the next frame";
    }
    EXPECT_EQ(releaseWrites, fullOff({0, 1, 2, 3}));

    std::printf("[ live round trip ] 4-servo pose, %zu samples on the emulated Uno at 115200 "
                "baud: frame's first byte on the UART to its last register write %.2f ms "
                "median (%.2f-%.2f); frame written on the port to its ack read back %.2f ms "
                "median (wall clock)\n",
                toWriteMs.size(), median(toWriteMs),
                *std::min_element(toWriteMs.begin(), toWriteMs.end()),
                *std::max_element(toWriteMs.begin(), toWriteMs.end()), median(wallMs));
}

namespace {

struct SilenceCase
{
    const char *name;
    bool release;
    RobotModels::PwmDriverCode driverCode;
};

void PrintTo(const SilenceCase &param, std::ostream *out)
{
    *out << param.name;
}

std::string hexBytes(const QByteArray &frame)
{
    std::string text;
    for (const char byte : frame) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(byte));
        text += hex;
    }
    return text;
}

} // namespace

class LiveBoardSilence : public ::testing::TestWithParam<SilenceCase>
{
};

// Frames put on the UART at set emulated times: a pose, heartbeats until 400 ms, a broken
// frame, then silence. Releasing, full-off comes on every channel 500 ms after the last valid
// frame, not before; holding, nothing is written after the pose.
TEST_P(LiveBoardSilence, HoldsOrReleasesAfter500Ms)
{
    ASSERT_STREQ(BOARD_PROBLEM, "");
    const SilenceCase &param = GetParam();
    RobotModels::RobotModel model = RobotModels::tolvekArmDemo();
    model.liveSilenceRelease = param.release;
    model.pwmDriverCode = param.driverCode;
    model.joints[3].channel = 12; // a channel far from the others
    const QString name = QStringLiteral("live_silence_") + QString::fromLatin1(param.name);
    const Program program = buildFirmware(model, name);
    ASSERT_TRUE(program.failure.isEmpty()) << program.failure.toStdString();

    const QByteArray pose = LiveProtocol::pose({{0, 200}, {1, 300}, {2, 400}, {12, 500}});
    QByteArray broken = LiveProtocol::heartbeat();
    broken[3] = char(broken[3] ^ 0x01);
    const QString script = workDir(name) + QStringLiteral("/inject.txt");
    ASSERT_TRUE(SketchScenarios::writeFile(
        script, QString::fromStdString("200000" + hexBytes(pose) + "\n300000" +
                                       hexBytes(LiveProtocol::heartbeat()) + "\n400000" +
                                       hexBytes(LiveProtocol::heartbeat()) + "\n600000" +
                                       hexBytes(broken) + "\n")));

    Board board(name, {"--hex", program.hex, "--inject", script, "--record-serial", "--seconds",
                       "1.6"});
    ASSERT_FALSE(board.port().isEmpty());
    ASSERT_TRUE(board.process().waitForFinished(20000));
    const std::vector<Line> lines = linesOf(board.record());
    const std::vector<Line> in = serialIn(lines);
    const size_t lastValidByte = size_t(pose.size() + 2 * LiveProtocol::heartbeat().size()) - 1;
    ASSERT_GT(in.size(), lastValidByte);
    const double lastValidUs = in[lastValidByte].us;

    const std::vector<std::pair<double, Write>> writes = timedWrites(lines);
    std::vector<Write> seen;
    for (const auto &[us, write] : writes)
        seen.push_back(write);
    std::vector<Write> expected{{0, 0, 200}, {1, 0, 300}, {2, 0, 400}, {12, 0, 500}};
    if (param.release) {
        for (const Write &write : fullOff({0, 1, 2, 12}))
            expected.push_back(write);
    }
    ASSERT_EQ(seen, expected);
    for (size_t i = 4; i < writes.size(); ++i) {
        const double silentMs = (writes[i].first - lastValidUs) / 1000.0;
        // millis() advances in steps of about 1 ms (1.024 ms, with a skip now and then).
        EXPECT_GE(silentMs, 498.0);
        EXPECT_LT(silentMs, 520.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, LiveBoardSilence,
    ::testing::Values(SilenceCase{"hold_library", false, RobotModels::PwmDriverCode::AdafruitLibrary},
                      SilenceCase{"release_library", true,
                                  RobotModels::PwmDriverCode::AdafruitLibrary},
                      SilenceCase{"hold_built_in", false, RobotModels::PwmDriverCode::BuiltIn},
                      SilenceCase{"release_built_in", true, RobotModels::PwmDriverCode::BuiltIn}),
    [](const ::testing::TestParamInfo<SilenceCase> &info) { return std::string(info.param.name); });
