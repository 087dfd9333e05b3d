// The live firmware compiled with the host compiler against the stand-ins of the Arduino core and
// the PWM driver, fed serial bytes at simulated times: a fuzz of its frame parser against a plain
// reference decoder (random bytes, truncated frames, bad checksums, foreign channels and ticks,
// mixed with valid frames), and its watchdog's timing.

#include "livefirmware.h"
#include "liveprotocol.h"
#include "scenarios.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Event
{
    uint32_t time = 0;
    std::string what; // "pwm 3 0 307", "serial-write 5A 81 01 07 6B"
};

// Bytes delivered at one simulated millisecond.
struct Delivery
{
    uint32_t ms = 0;
    Bytes bytes;
};

// Compiles the firmware for `model` into the work folder `name`; the binary's path, or empty with
// the compiler's output in `failure`.
QString compileFirmware(const RobotModels::RobotModel &model, const QString &name,
                        QString *failure)
{
    const QString dir = QStringLiteral(SKETCH_WORK_DIR "/live_host/") + name;
    const QString source = dir + QStringLiteral("/firmware.cpp");
    const QString binary = dir + QStringLiteral("/live_board");
    if (!SketchScenarios::writeFile(source, LiveFirmware::generate(model))) {
        *failure = QStringLiteral("cannot write ") + source;
        return {};
    }
    // As the Arduino IDE does: Arduino.h in front of the sketch, compiled as C++11.
    QStringList arguments = QStringLiteral(HOST_CXX_FLAGS).split(u' ', Qt::SkipEmptyParts);
    // The address and undefined-behaviour checks catch a write past a buffer of the firmware's,
    // which on the board would go unnoticed into the stack.
    arguments << QStringList{"-std=gnu++11", "-O1", "-Wall", "-Wextra",
                             "-fsanitize=address,undefined", "-fno-sanitize-recover=all",
                             "-fno-omit-frame-pointer", "-include", "Arduino.h",
                             "-I", QStringLiteral(HOST_STANDIN_DIR), "-I",
                             QStringLiteral(PWM_STANDIN_DIR), source,
                             QStringLiteral(HOST_STANDIN_DIR "/livemain.cpp"),
                             QStringLiteral(HOST_BOARD_LIBRARY), "-o", binary};
    if (!SketchScenarios::run(QStringLiteral(HOST_CXX), arguments, failure))
        return {};
    return binary;
}

// Runs the firmware with the deliveries up to `runMs`; its pwm and serial-write events.
std::vector<Event> runFirmware(const QString &binary, const std::vector<Delivery> &deliveries,
                               uint32_t runMs, QString *failure)
{
    const QString script = QFileInfo(binary).absolutePath() + QStringLiteral("/script.txt");
    {
        std::ostringstream text;
        for (const Delivery &delivery : deliveries) {
            text << delivery.ms;
            for (uint8_t byte : delivery.bytes)
                text << ' ' << std::hex << int(byte) << std::dec;
            text << '\n';
        }
        SketchScenarios::writeFile(script, QString::fromStdString(text.str()));
    }
    QProcess process;
    process.setStandardInputFile(script);
    process.start(binary, {QString::number(runMs)});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        *failure = QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    std::vector<Event> events;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() < 2 || words[0] == "init")
            continue;
        if (words[1] != "pwm" && words[1] != "serial-write")
            continue;
        events.push_back({words[0].toUInt(), line.mid(words[0].size() + 1).toStdString()});
    }
    return events;
}

// ---- The reference: the protocol read the plain way, over the whole stream at once ----------

uint8_t referenceCrc(const Bytes &bytes, size_t from, size_t count)
{
    uint8_t crc = 0;
    for (size_t i = from; i < from + count; ++i) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool top = ((crc >> 7) ^ (bytes[i] >> bit)) & 1;
            crc = uint8_t(crc << 1) ^ (top ? 0x07 : 0x00);
        }
    }
    return crc;
}

std::string hexLine(const std::string &head, const Bytes &bytes)
{
    std::string text = head;
    for (uint8_t byte : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", byte);
        text += hex;
    }
    return text;
}

std::string reply(uint8_t kind, const Bytes &payload)
{
    Bytes frame{0x5A, kind, uint8_t(payload.size())};
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.push_back(referenceCrc(frame, 1, frame.size() - 1));
    return hexLine("serial-write", frame);
}

std::string versionReply(uint16_t mask, uint16_t settings)
{
    return reply(0x82, {1, uint8_t(LiveFirmware::FIRMWARE_VERSION),
                        uint8_t(LiveFirmware::FIRMWARE_VERSION >> 8), uint8_t(mask),
                        uint8_t(mask >> 8), uint8_t(settings), uint8_t(settings >> 8)});
}

std::vector<std::string> releaseWrites(uint16_t mask)
{
    std::vector<std::string> writes;
    for (int channel = 0; channel < 16; ++channel) {
        if (mask & (1u << channel))
            writes.push_back("pwm " + std::to_string(channel) + " 0 4096");
    }
    return writes;
}

// Whether the stream holds a valid frame at `at`, and its length.
size_t validFrameAt(const Bytes &s, size_t at, uint16_t mask)
{
    if (at + 4 > s.size() || s[at] != 0xA5)
        return 0;
    const uint8_t kind = s[at + 1];
    const size_t length = s[at + 2];
    const size_t total = length + 4;
    if (at + total > s.size() || length > 48)
        return 0;
    const bool lengthOk = (kind == 0x01 && length == 1) ||
                          ((kind == 0x02 || kind == 0x04 || kind == 0x05) && length == 0) ||
                          (kind == 0x03 && length > 0 && length % 3 == 0);
    if (!lengthOk || referenceCrc(s, at + 1, length + 2) != s[at + 3 + length])
        return 0;
    for (size_t i = 0; kind == 0x03 && i < length; i += 3) {
        const int channel = s[at + 3 + i];
        const int tick = s[at + 4 + i] | s[at + 5 + i] << 8;
        if (channel > 15 || !(mask & (1u << channel)) || (tick > 4095 && tick != 0xFFFF))
            return 0;
    }
    return total;
}

// Whether a frame begins at `at` whose header the board accepts but whose bytes the stream cuts
// short: the board is still waiting for the rest when the stream ends.
bool cutShortAt(const Bytes &s, size_t at)
{
    if (s[at] != 0xA5)
        return false;
    if (at + 3 > s.size())
        return true;
    const uint8_t kind = s[at + 1];
    const size_t length = s[at + 2];
    const bool lengthOk = (kind == 0x01 && length == 1) ||
                          ((kind == 0x02 || kind == 0x04 || kind == 0x05) && length == 0) ||
                          (kind == 0x03 && length > 0 && length <= 48 && length % 3 == 0);
    return lengthOk && at + length + 4 > s.size();
}

// The firmware's writes and replies for the whole stream, after its start-up announcement; whether
// a pose is in force at the end (written since the last release). A frame the stream's end cuts
// short ends the run: the board waits for its rest and reads the bytes behind its sync as part
// of it.
std::vector<std::string> referenceRun(const Bytes &s, uint16_t mask, uint16_t settings,
                                      bool *drivingAtEnd)
{
    std::vector<std::string> out{versionReply(mask, settings)};
    bool driving = false;
    for (size_t at = 0; at < s.size();) {
        if (cutShortAt(s, at))
            break;
        const size_t length = validFrameAt(s, at, mask);
        if (!length) {
            ++at;
            continue;
        }
        const uint8_t kind = s[at + 1];
        if (kind == 0x01) {
            out.push_back(reply(0x81, {s[at + 3]}));
        } else if (kind == 0x02) {
            out.push_back(versionReply(mask, settings));
        } else if (kind == 0x03) {
            for (size_t i = at + 3; i < at + length - 1; i += 3) {
                const int tick = s[i + 1] | s[i + 2] << 8;
                out.push_back("pwm " + std::to_string(s[i]) + " 0 " +
                              std::to_string(tick == 0xFFFF ? 4096 : tick));
            }
            out.push_back(reply(0x83, {0x03}));
            driving = true;
        } else if (kind == 0x04) {
            for (const std::string &write : releaseWrites(mask))
                out.push_back(write);
            out.push_back(reply(0x83, {0x04}));
            driving = false;
        } else {
            out.push_back(reply(0x85, {}));
        }
        at += length;
    }
    *drivingAtEnd = driving;
    return out;
}

// ---- Random traffic -------------------------------------------------------------------------

class Traffic
{
public:
    Traffic(uint32_t seed, uint16_t mask) : m_random(seed), m_mask(mask)
    {
        for (int channel = 0; channel < 16; ++channel) {
            if (mask & (1u << channel))
                m_channels.push_back(channel);
        }
    }

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    uint16_t tick()
    {
        switch (below(5)) {
        case 0: return 0;
        case 1: return 4095;
        case 2: return LiveProtocol::FULL_OFF;
        default: return uint16_t(below(4096));
        }
    }

    Bytes validFrame()
    {
        switch (below(5)) {
        case 0: return toBytes(LiveProtocol::ping(uint8_t(below(256))));
        case 1: return toBytes(LiveProtocol::versionRequest());
        case 2: return toBytes(LiveProtocol::releaseAll());
        case 3: return toBytes(LiveProtocol::heartbeat());
        default: {
            QList<std::pair<int, quint16>> pairs;
            const int count = 1 + below(16);
            for (int i = 0; i < count; ++i)
                pairs.append({m_channels[size_t(below(int(m_channels.size())))], tick()});
            return toBytes(LiveProtocol::pose(pairs));
        }
        }
    }

    // A frame built with a correct CRC over content the firmware must refuse.
    Bytes refusedFrame()
    {
        Bytes payload;
        uint8_t kind = 0x03;
        switch (below(4)) {
        case 0: { // a channel the robot has no servo on, or past 15
            int channel = below(256);
            while (channel < 16 && (m_mask & (1u << channel)))
                channel = below(256);
            payload = {uint8_t(m_channels[0]), 0x10, 0x01, uint8_t(channel), 0x20, 0x01};
            break;
        }
        case 1: { // a tick past 4095 that is not full-off
            const int tick = 4096 + below(0xFFFF - 4096);
            payload = {uint8_t(m_channels[0]), uint8_t(tick), uint8_t(tick >> 8)};
            break;
        }
        case 2: // a length its kind does not have
            kind = uint8_t(1 + below(5));
            payload.resize(size_t(kind == 0x03 ? 1 + 3 * below(16) : 2 + below(10)));
            for (uint8_t &byte : payload)
                byte = uint8_t(below(256));
            break;
        default: // an unknown kind
            kind = uint8_t(6 + below(250));
            payload.resize(size_t(below(8)));
            break;
        }
        Bytes frame{0xA5, kind, uint8_t(payload.size())};
        frame.insert(frame.end(), payload.begin(), payload.end());
        frame.push_back(referenceCrc(frame, 1, frame.size() - 1));
        return frame;
    }

    Bytes segment()
    {
        switch (below(8)) {
        case 0:
        case 1:
        case 2: return validFrame();
        case 3: { // a valid frame with one byte changed
            Bytes frame = validFrame();
            frame[size_t(below(int(frame.size())))] ^= uint8_t(1 + below(255));
            return frame;
        }
        case 4: { // a frame cut short
            Bytes frame = validFrame();
            frame.resize(size_t(1 + below(int(frame.size()) - 1)));
            return frame;
        }
        case 5: return refusedFrame();
        case 6: { // a header that announces more than a frame may carry
            Bytes frame{0xA5, uint8_t(1 + below(5)), uint8_t(49 + below(207))};
            for (int i = below(10); i > 0; --i)
                frame.push_back(uint8_t(below(256)));
            return frame;
        }
        default: { // noise, with more sync bytes than chance gives
            Bytes noise(size_t(1 + below(20)));
            for (uint8_t &byte : noise)
                byte = below(4) == 0 ? 0xA5 : uint8_t(below(256));
            return noise;
        }
        }
    }

private:
    static Bytes toBytes(const QByteArray &bytes) { return Bytes(bytes.begin(), bytes.end()); }

    std::mt19937 m_random;
    uint16_t m_mask;
    std::vector<int> m_channels;
};

// The demo robot; `channels`, when given, moves its servos to these outputs in joint order.
RobotModels::RobotModel model(bool release, const std::vector<int> &channels = {})
{
    RobotModels::RobotModel robot = RobotModels::tolvekArmDemo();
    robot.liveSilenceRelease = release;
    qsizetype i = 0;
    for (int channel : channels)
        robot.joints[i++].channel = channel;
    return robot;
}

} // namespace

struct FuzzCase
{
    const char *name;
    bool release;
    // Held by value: the parameters outlive the expression that lists them.
    std::vector<int> channels;
};

void PrintTo(const FuzzCase &param, std::ostream *out)
{
    *out << param.name;
}

class LiveParserFuzz : public ::testing::TestWithParam<FuzzCase>
{
};

TEST_P(LiveParserFuzz, WritesOnlyWhatValidFramesAsk)
{
    const FuzzCase &param = GetParam();
    const RobotModels::RobotModel robot = model(param.release, param.channels);
    const uint16_t mask = LiveFirmware::channelMask(robot);
    QString failure;
    const QString binary = compileFirmware(robot, QString::fromLatin1(param.name), &failure);
    ASSERT_FALSE(binary.isEmpty()) << failure.toStdString();

    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Traffic traffic(seed * 7919 + mask, mask);
        Bytes stream;
        while (stream.size() < 2500) {
            const Bytes segment = traffic.segment();
            stream.insert(stream.end(), segment.begin(), segment.end());
        }
        // In pieces of 1 to 40 bytes, one piece per millisecond from 1 ms: the whole stream
        // comes within well under 500 ms, so the watchdog can only act at its end.
        std::vector<Delivery> deliveries;
        for (size_t at = 0; at < stream.size();) {
            const size_t piece = std::min(stream.size() - at, size_t(1 + traffic.below(40)));
            deliveries.push_back({uint32_t(deliveries.size() + 1),
                                  Bytes(stream.begin() + long(at), stream.begin() + long(at + piece))});
            at += piece;
        }
        const uint32_t lastMs = deliveries.back().ms;
        ASSERT_LT(lastMs, 400u);
        const std::vector<Event> events = runFirmware(binary, deliveries, lastMs + 700, &failure);
        ASSERT_FALSE(events.empty()) << failure.toStdString();

        bool drivingAtEnd = false;
        std::vector<std::string> expected = referenceRun(stream, mask, LiveFirmware::settingsDigest(robot),
                                                          &drivingAtEnd);
        const size_t framed = expected.size();
        // The traffic carries valid poses and replies, also behind broken frames.
        EXPECT_GT(std::count_if(expected.begin(), expected.end(),
                                [](const std::string &e) { return e.rfind("pwm", 0) == 0; }),
                  100);
        if (param.release && drivingAtEnd) {
            for (const std::string &write : releaseWrites(mask))
                expected.push_back(write);
        }
        std::vector<std::string> actual;
        for (const Event &event : events)
            actual.push_back(event.what);
        ASSERT_EQ(actual, expected);
        // The frames' effects come while the bytes come; the release only after 500 ms of
        // silence.
        for (size_t i = 0; i < events.size(); ++i) {
            if (i < framed)
                EXPECT_LE(events[i].time, lastMs) << events[i].what;
            else
                EXPECT_GE(events[i].time, 500u + 1) << events[i].what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Robots, LiveParserFuzz,
    ::testing::Values(FuzzCase{"hold_demo", false, {}},
                      FuzzCase{"release_demo", true, {}},
                      FuzzCase{"release_scattered", true, {15, 3, 9, 0}}),
    [](const ::testing::TestParamInfo<FuzzCase> &info) { return std::string(info.param.name); });

namespace {

Bytes bytesOf(const QByteArray &frame)
{
    return Bytes(frame.begin(), frame.end());
}

struct WatchdogCase
{
    const char *name;
    bool release;
    std::vector<Delivery> deliveries;
    std::vector<std::string> expected; // "<ms> pwm ..." after start-up, replies left out
};

void PrintTo(const WatchdogCase &param, std::ostream *out)
{
    *out << param.name;
}

} // namespace

class LiveWatchdog : public ::testing::TestWithParam<WatchdogCase>
{
};

// The pose from the demo's channels 0-3 at 307 ticks.
const Bytes POSE = bytesOf(LiveProtocol::pose({{0, 307}, {1, 307}, {2, 307}, {3, 307}}));
const Bytes HEARTBEAT = bytesOf(LiveProtocol::heartbeat());
const Bytes RELEASE = bytesOf(LiveProtocol::releaseAll());
const std::vector<std::string> POSE_WRITES_AT_10 = {"10 pwm 0 0 307", "10 pwm 1 0 307",
                                                    "10 pwm 2 0 307", "10 pwm 3 0 307"};

std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_P(LiveWatchdog, HoldsOrReleasesAfterSilence)
{
    const WatchdogCase &param = GetParam();
    const RobotModels::RobotModel robot = model(param.release);
    ASSERT_EQ(LiveFirmware::channelMask(robot), 0x000F) << "the demo drives channels 0-3";
    QString failure;
    const QString binary =
        compileFirmware(robot, QStringLiteral("watchdog_") + QString::fromLatin1(param.name),
                        &failure);
    ASSERT_FALSE(binary.isEmpty()) << failure.toStdString();
    const std::vector<Event> events = runFirmware(binary, param.deliveries, 2500, &failure);
    ASSERT_FALSE(events.empty()) << failure.toStdString();
    std::vector<std::string> writes;
    for (const Event &event : events) {
        if (event.what.rfind("pwm", 0) == 0)
            writes.push_back(std::to_string(event.time) + ' ' + event.what);
    }
    EXPECT_EQ(writes, param.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LiveWatchdog,
    ::testing::Values(
        // Nothing is driven before the first pose, silence or not.
        WatchdogCase{"silent_from_start", true, {{10, HEARTBEAT}}, {}},
        // Holding: the pose stays, nothing more is written.
        WatchdogCase{"hold", false, {{10, POSE}}, POSE_WRITES_AT_10},
        // Releasing: 500 ms after the last valid frame, full-off on every channel, once.
        WatchdogCase{"release", true, {{10, POSE}},
                     plus(POSE_WRITES_AT_10, {"510 pwm 0 0 4096", "510 pwm 1 0 4096",
                                              "510 pwm 2 0 4096", "510 pwm 3 0 4096"})},
        // A heartbeat is a valid frame: it keeps the pose.
        WatchdogCase{"heartbeats", true, {{10, POSE}, {400, HEARTBEAT}, {899, HEARTBEAT}},
                     plus(POSE_WRITES_AT_10, {"1399 pwm 0 0 4096", "1399 pwm 1 0 4096",
                                              "1399 pwm 2 0 4096", "1399 pwm 3 0 4096"})},
        // Broken frames are not: the silence counts from the last valid one.
        WatchdogCase{"garbage_is_silence", true,
                     {{10, POSE}, {300, {0xA5, 0x05, 0x00, 0x00}}, {400, {0x00, 0x5A, 0xA5}}},
                     plus(POSE_WRITES_AT_10, {"510 pwm 0 0 4096", "510 pwm 1 0 4096",
                                              "510 pwm 2 0 4096", "510 pwm 3 0 4096"})},
        // After a release there is nothing to release.
        WatchdogCase{"released_already", true, {{10, POSE}, {20, RELEASE}},
                     plus(POSE_WRITES_AT_10, {"20 pwm 0 0 4096", "20 pwm 1 0 4096",
                                              "20 pwm 2 0 4096", "20 pwm 3 0 4096"})}),
    [](const ::testing::TestParamInfo<WatchdogCase> &info) { return std::string(info.param.name); });
