// The host's side of the live link: the frames it sends, byte for byte, the reader of the
// board's replies (in pieces, behind garbage, broken replies skipped), the firmware's text for a
// robot, and the robot's silence setting in the project file.

#include "arduinogenerator.h"
#include "livefirmware.h"
#include "liveprotocol.h"
#include "projectfile.h"

#include <gtest/gtest.h>

#include <random>

using namespace LiveProtocol;

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int value : values)
        out.append(char(value));
    return out;
}

} // namespace

TEST(LiveProtocol, Crc8IsPolynomial07FromZero)
{
    EXPECT_EQ(crc8("123456789"), 0xF4); // the CRC-8 check value
    EXPECT_EQ(crc8({}), 0x00);
}

TEST(LiveProtocol, FramesAreSyncKindLengthPayloadCrc)
{
    EXPECT_EQ(ping(0x37), bytes({0xA5, 0x01, 0x01, 0x37, 0xFB}));
    EXPECT_EQ(versionRequest(), bytes({0xA5, 0x02, 0x00, 0x2A}));
    EXPECT_EQ(releaseAll(), bytes({0xA5, 0x04, 0x00, 0x54}));
    EXPECT_EQ(heartbeat(), bytes({0xA5, 0x05, 0x00, 0x41}));
    // Channel 0 at 307 ticks (0x0133), channel 2 full-off: ticks little-endian.
    EXPECT_EQ(pose({{0, 307}, {2, FULL_OFF}}),
              bytes({0xA5, 0x03, 0x06, 0x00, 0x33, 0x01, 0x02, 0xFF, 0xFF, 0xED}));
    EXPECT_EQ(frame(HOST_SYNC, KIND_POSE, QByteArray(49, 0)), QByteArray());
}

TEST(LiveProtocol, PoseRefusesWhatTheBoardWouldDrop)
{
    QList<std::pair<int, quint16>> sixteen;
    for (int channel = 0; channel < 16; ++channel)
        sixteen.append({channel, 4095});
    EXPECT_EQ(pose(sixteen).size(), 16 * 3 + FRAME_OVERHEAD);
    const QList<QList<std::pair<int, quint16>>> refused = {
        {},                   // nothing to send
        sixteen + QList<std::pair<int, quint16>>{{0, 0}}, // 17 pairs
        {{-1, 100}},          // no such channel
        {{16, 100}},
        {{0, 4096}},          // past the period, not full-off
        {{0, 0xFFFE}},
    };
    for (const auto &pairs : refused)
        EXPECT_TRUE(pose(pairs).isEmpty()) << pairs.size() << " pairs";
}

TEST(LiveProtocol, ReaderTakesRepliesBytebyByteBehindGarbage)
{
    const QByteArray pong = frame(BOARD_SYNC, KIND_PONG, bytes({0x09}));
    const QByteArray version = frame(BOARD_SYNC, KIND_VERSION_REPLY, bytes({1, 2, 0, 0x0F, 0x80, 0x34, 0x12}));
    const QByteArray ack = frame(BOARD_SYNC, KIND_ACK, bytes({KIND_POSE}));
    const QByteArray beat = frame(BOARD_SYNC, KIND_HEARTBEAT_ACK, {});
    QByteArray badCrc = pong;
    badCrc[4] = char(badCrc[4] ^ 0x40);
    // A reply cut short, whose length swallows the start of the next reply: found again.
    const QByteArray cut = version.left(5);
    const QByteArray stream = QByteArray("Sequence complete\r\n") + pong + badCrc + cut + ack +
                              frame(BOARD_SYNC, 0x99, {}) + // a kind the board never sends
                              frame(BOARD_SYNC, KIND_PONG, bytes({1, 2})) + // a wrong length
                              version + "\x5A" + beat;
    ReplyReader reader;
    QList<Reply> replies;
    for (const char byte : stream) {
        reader.feed(QByteArray(1, byte));
        replies += reader.takeAll();
    }
    const QList<Reply> expected{{KIND_PONG, bytes({0x09})},
                                {KIND_ACK, bytes({KIND_POSE})},
                                {KIND_VERSION_REPLY, bytes({1, 2, 0, 0x0F, 0x80, 0x34, 0x12})},
                                {KIND_HEARTBEAT_ACK, {}}};
    EXPECT_EQ(replies, expected);
    EXPECT_FALSE(reader.take().has_value());
    ASSERT_EQ(versionInfo(replies[2]), (VersionInfo{1, 2, 0x800F, 0x1234}));
    EXPECT_FALSE(versionInfo(replies[0]).has_value());

    reader.feed(pong.left(3));
    reader.clear();
    reader.feed(pong.mid(3));
    EXPECT_FALSE(reader.take().has_value()) << "a reply's tail alone after clear()";
}

// Random replies between noise that holds no sync byte, fed in random pieces: every reply comes
// out, in order, and nothing else.
TEST(LiveProtocol, ReaderFindsEveryReplyInRandomTraffic)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        QByteArray stream;
        QList<Reply> sent;
        for (int i = 0; i < 200; ++i) {
            for (int n = below(6); n > 0; --n) {
                const int noise = below(255);
                stream.append(char(noise >= BOARD_SYNC ? noise + 1 : noise));
            }
            Reply reply;
            switch (below(4)) {
            case 0: reply = {KIND_PONG, bytes({below(256)})}; break;
            case 1: reply = {KIND_VERSION_REPLY, bytes({1, below(256), 0, below(256), below(256), below(256), below(256)})}; break;
            case 2: reply = {KIND_ACK, bytes({KIND_POSE + below(2)})}; break;
            default: reply = {KIND_HEARTBEAT_ACK, {}}; break;
            }
            sent.append(reply);
            stream.append(frame(BOARD_SYNC, reply.kind, reply.payload));
        }
        ReplyReader reader;
        QList<Reply> read;
        for (qsizetype at = 0; at < stream.size();) {
            const qsizetype piece = 1 + below(30);
            reader.feed(stream.mid(at, piece));
            at += piece;
            read += reader.takeAll();
        }
        EXPECT_EQ(read, sent) << "seed " << seed;
    }
}

TEST(LiveFirmware, CarriesTheRobotsPwmSettingsAndDriverCode)
{
    RobotModels::RobotModel model = RobotModels::tolvekArmDemo();
    model.i2cAddress = 0x41;
    model.oscillatorHz = 26500000;
    model.joints[3].channel = 12;
    EXPECT_EQ(LiveFirmware::channelMask(model), 0x1007);

    const QString library = LiveFirmware::generate(model);
    EXPECT_TRUE(library.endsWith(u"}\n"));
    EXPECT_TRUE(library.contains(ArduinoGenerator::buildDriverIncludes(model.pwmDriverCode)));
    EXPECT_TRUE(library.contains(ArduinoGenerator::buildPwmConfig(&model)));
    EXPECT_TRUE(library.contains(u"PWM_DRIVER_I2C_ADDRESS  = 0x41;"));
    EXPECT_TRUE(library.contains(u"PWM_DRIVER_OSCILLATOR_HZ = 26500000UL;"));
    EXPECT_TRUE(library.contains(ArduinoGenerator::buildDriverSetup(model.pwmDriverCode)));
    EXPECT_TRUE(library.contains(u"CHANNEL_MASK       = 0x1007;"));
    EXPECT_TRUE(library.contains(u"RELEASE_ON_SILENCE = false;"));
    EXPECT_FALSE(library.contains(u"class Pca9685Driver"));

    model.pwmDriverCode = RobotModels::PwmDriverCode::BuiltIn;
    model.liveSilenceRelease = true;
    const QString builtIn = LiveFirmware::generate(model);
    EXPECT_TRUE(builtIn.contains(ArduinoGenerator::buildDriverSection(&model)));
    EXPECT_TRUE(builtIn.contains(ArduinoGenerator::buildDriverSetup(model.pwmDriverCode)));
    EXPECT_FALSE(builtIn.contains(ArduinoGenerator::DRIVER_LIBRARY_HEADER));
    EXPECT_TRUE(builtIn.contains(u"RELEASE_ON_SILENCE = true;"));

    // A robot name cannot end the header comment.
    model.name = QStringLiteral("Arm */ int x; /*");
    EXPECT_FALSE(LiveFirmware::generate(model).contains(u"*/ int x;"));
}

// The version reply's settings value changes with every setting the firmware is built from, so a
// board flashed for another frequency, bus, driver, channel or silence setting is not taken as
// live; edits the firmware does not carry leave it alone. The firmware states the same value.
TEST(LiveFirmware, SettingsDigestFollowsWhatTheFirmwareIsBuiltFrom)
{
    using RobotModels::RobotModel;
    const RobotModel demo = RobotModels::tolvekArmDemo();
    const quint16 base = LiveFirmware::settingsDigest(demo);
    const struct
    {
        const char *name;
        bool changesFirmware;
        void (*edit)(RobotModel &);
    } cases[] = {
        {"bus address", true, [](RobotModel &m) { m.i2cAddress = 0x41; }},
        {"oscillator", true, [](RobotModel &m) { m.oscillatorHz = 26000000; }},
        {"frequency", true, [](RobotModel &m) { m.pwmFrequencyHz = 60; }},
        {"driver code", true, [](RobotModel &m) { m.pwmDriverCode = RobotModels::PwmDriverCode::BuiltIn; }},
        {"a channel", true, [](RobotModel &m) { m.joints[1].channel = 9; }},
        {"silence", true, [](RobotModel &m) { m.liveSilenceRelease = true; }},
        {"a servo's name", false, [](RobotModel &m) { m.joints[0].name = QStringLiteral("Base"); }},
        {"a limit", false, [](RobotModel &m) { m.joints[0].mechMax = 170; }},
        {"a pulse width", false, [](RobotModel &m) { m.joints[2].minPulseUs = 600; }},
        {"the motion profile", false, [](RobotModel &m) { m.motionProfile = QStringLiteral("linear"); }},
    };
    for (const auto &c : cases) {
        RobotModel model = demo;
        c.edit(model);
        const quint16 digest = LiveFirmware::settingsDigest(model);
        EXPECT_EQ(digest != base, c.changesFirmware) << c.name;
        EXPECT_TRUE(LiveFirmware::generate(model).contains(
            QStringLiteral("SETTINGS_DIGEST    = 0x%1;")
                .arg(QString::number(digest, 16).toUpper().rightJustified(4, u'0'))))
            << c.name;
    }
}

TEST(LiveFirmware, SilenceSettingIsKeptInTheProjectFile)
{
    ProjectSnapshot project{RobotModels::tolvekArmDemo(), {}, 1};
    EXPECT_FALSE(project.model.liveSilenceRelease) << "holding is the default";
    EXPECT_TRUE(ProjectFile::write(project, {}).contains("\"liveSilenceRelease\": false"));
    project.model.liveSilenceRelease = true;
    const QByteArray text = ProjectFile::write(project, {});
    ASSERT_TRUE(text.contains("\"liveSilenceRelease\": true"));
    auto result = ProjectFile::parse(text);
    ASSERT_TRUE(std::holds_alternative<ProjectFile::Contents>(result));
    bool found = false;
    for (const ProjectFile::FieldEdit &edit : std::get<ProjectFile::Contents>(result).modelFields) {
        if (edit.key == QLatin1String("liveSilenceRelease")) {
            found = true;
            EXPECT_EQ(edit.value, QVariant(true));
        }
    }
    EXPECT_TRUE(found);
}
