// The emulated Uno at the end of a serial cable (uno_board), driven as a real board is: the real
// avrdude uploads a generated sketch through its bootloader, a serial monitor opens the port and
// reads the sketch's lines, and the PCA9685 model records what the sketch wrote to the servos.

#include "arduinogenerator.h"
#include "avrbuild.h"
#include "scenarios.h"
#include "unoboardrig.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace UnoBoardRig;

// A sketch of the Arduino core alone: a line at the start, then one every 100 ms.
const QString GREETER = QStringLiteral(R"sketch(
void setup() {
  Serial.begin(115200);
  Serial.println(F("hello from setup"));
}
void loop() {
  static uint32_t count = 0;
  delay(100);
  Serial.print(F("tick "));
  Serial.println(++count);
}
)sketch");

qint64 flashBytes(const QString &hex)
{
    // Each data record: ":" count(2) address(4) type(2) data checksum.
    QFile file(hex);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    qint64 bytes = 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.size() > 9 && line.mid(7, 2) == "00")
            bytes += line.mid(1, 2).toInt(nullptr, 16);
    }
    return bytes;
}

struct Upload
{
    bool ok = false;
    QString output;
    double seconds = 0;
};

Upload upload(const QString &port, const QString &hex, int baud)
{
    Upload result;
    QElapsedTimer timer;
    timer.start();
    result.ok = SketchScenarios::run(QStringLiteral(AVRDUDE),
                                     {"-c", "arduino", "-p", "atmega328p", "-b",
                                      QString::number(baud), "-D", "-U",
                                      QStringLiteral("flash:w:%1:i").arg(hex), "-P", port},
                                     &result.output, nullptr, 120000);
    result.seconds = double(timer.elapsed()) / 1000.0;
    return result;
}

// The other end of the cable, as a serial monitor opens it.
class Monitor
{
public:
    explicit Monitor(const QString &port) : m_cable(port) { m_opened.start(); }

    [[nodiscard]] bool isOpen() const { return m_cable.isOpen(); }
    [[nodiscard]] qint64 sinceOpenMs() const { return m_opened.elapsed(); }

    // The next whole line (without its line end), or nothing within `timeoutMs`.
    std::optional<std::string> readLine(int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            const size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                return line;
            }
            const qint64 left = timeoutMs - timer.elapsed();
            if (left <= 0)
                return std::nullopt;
            m_buffer.append(m_cable.read(left).toStdString());
        }
    }

private:
    UnoBoardRig::Cable m_cable;
    std::string m_buffer;
    QElapsedTimer m_opened;
};

class UnoBoard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_STREQ(BOARD_PROBLEM, "")
            << "run scripts/install-deps.sh (avrdude, simavr, the AVR toolchain) and configure "
               "again";
    }
};

} // namespace

// The whole path of a board on the desk: the upload through optiboot, verified, then the
// sketch's run when a monitor opens the port (which resets the board, as an Uno's auto-reset
// does): its completion line on the port, and the plan's servo writes on the bus, the same as
// the sketch run directly on the emulated chip.
TEST_F(UnoBoard, UploadsTheSketchThroughTheBootloaderAndRunsIt)
{
    const SketchScenarios::Scenario scenario = SketchScenarios::byName("example");
    const Program program = build(SketchScenarios::sketchOf(scenario), QStringLiteral("example"));
    ASSERT_TRUE(program.failure.isEmpty()) << program.failure.toStdString();

    Board board(QStringLiteral("upload"));
    ASSERT_FALSE(board.port().isEmpty()) << "the board gave no port";

    const Upload done = upload(board.port(), program.hex, 115200);
    ASSERT_TRUE(done.ok) << done.output.toStdString();
    EXPECT_TRUE(done.output.contains(QStringLiteral("bytes of flash verified")))
        << done.output.toStdString();
    std::printf("upload of %lld bytes, written and verified: %.2f s\n",
                static_cast<long long>(flashBytes(program.hex)), done.seconds);

    Monitor monitor(board.port());
    ASSERT_TRUE(monitor.isOpen());
    const std::string completion =
        ArduinoGenerator::completionMessage(scenario.model.releaseAfterSequence).toStdString();
    std::optional<std::string> line;
    while ((line = monitor.readLine(40000)) && *line != completion) {
    }
    ASSERT_TRUE(line) << "no completion line within 40 s";
    std::printf("completion line %.1f s after the port opened\n",
                double(monitor.sinceOpenMs()) / 1000.0);

    board.stop();
    const std::vector<std::string> record = board.record();
    const std::vector<Write> seen = writesOf(record, "boot external");
    const std::vector<Write> reference = referenceWrites(program.elf, 3000);
    ASSERT_GE(reference.size(), 20u);
    ASSERT_GE(seen.size(), 20u);
    EXPECT_EQ(std::vector<Write>(seen.begin(), seen.begin() + 20),
              std::vector<Write>(reference.begin(), reference.begin() + 20));
    EXPECT_FALSE(contains(record, " fault ")) << "the PCA9685 saw a fault";
}

// An upload at 57 600 baud to an Uno's 115 200-baud optiboot: the bootloader reads garbage and
// avrdude gets no answer it understands, as on a real board.
TEST_F(UnoBoard, AWrongUploadBaudIsNotInSync)
{
    const Program program = build(GREETER, QStringLiteral("greeter_baud"));
    ASSERT_TRUE(program.failure.isEmpty()) << program.failure.toStdString();
    Board board(QStringLiteral("wrong_baud"));
    ASSERT_FALSE(board.port().isEmpty());

    const Upload done = upload(board.port(), program.hex, 57600);
    EXPECT_FALSE(done.ok);
    EXPECT_TRUE(done.output.contains(QStringLiteral("not in sync"))) << done.output.toStdString();
    EXPECT_FALSE(done.output.contains(QStringLiteral("verified"))) << done.output.toStdString();
}

// Each opening of the port resets the board: the sketch starts over after the bootloader's
// wait, and nothing the board sent while the port was closed is waiting in it. The board is
// reached through its symbolic link.
TEST_F(UnoBoard, OpeningThePortResetsTheBoard)
{
    const Program program = build(GREETER, QStringLiteral("greeter_reset"));
    ASSERT_TRUE(program.failure.isEmpty()) << program.failure.toStdString();
    const QString link = workDir(QStringLiteral("reset")) + QStringLiteral("/ttyUNO");
    Board board(QStringLiteral("reset"), {"--hex", program.hex, "--link", link});
    ASSERT_FALSE(board.port().isEmpty());
    ASSERT_EQ(QFile::symLinkTarget(link), board.port());

    for (int opening = 0; opening < 2; ++opening) {
        {
        Monitor monitor(link);
        ASSERT_TRUE(monitor.isOpen());
        const std::optional<std::string> first = monitor.readLine(10000);
        ASSERT_TRUE(first) << "opening " << opening << ": no line";
        EXPECT_EQ(*first, "hello from setup") << "opening " << opening;
        std::printf("opening %d: the sketch's first line %.2f s after the port opened\n", opening,
                    double(monitor.sinceOpenMs()) / 1000.0);
        const std::optional<std::string> next = monitor.readLine(2000);
        EXPECT_EQ(next.value_or("nothing"), "tick 1");
        QThread::msleep(300); // lines the monitor leaves unread
        }
        QThread::msleep(300); // the board goes on ticking while the port is closed
    }
    board.stop();
    const std::vector<std::string> record = board.record();
    EXPECT_TRUE(contains(record, "serial-close"));
    EXPECT_FALSE(QFile::exists(link)) << "the link outlives the board";
}

// A program given at the start runs at power-up, with no upload and no port opened; --seconds
// ends the board by itself.
TEST_F(UnoBoard, APreloadedProgramRunsAtPowerUp)
{
    const SketchScenarios::Scenario scenario = SketchScenarios::byName("example");
    const Program program =
        build(SketchScenarios::sketchOf(scenario), QStringLiteral("example_preloaded"));
    ASSERT_TRUE(program.failure.isEmpty()) << program.failure.toStdString();

    Board board(QStringLiteral("preloaded"), {"--hex", program.hex, "--seconds", "4"});
    ASSERT_FALSE(board.port().isEmpty());
    ASSERT_TRUE(board.process().waitForFinished(20000)) << "--seconds 4 did not end the board";
    EXPECT_EQ(board.process().exitCode(), 0);

    const std::vector<std::string> record = board.record();
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(record.front().substr(record.front().find(' ') + 1),
              "port " + board.port().toStdString());
    EXPECT_EQ(record.back().substr(record.back().find(' ') + 1), "end");
    const std::vector<Write> seen = writesOf(record);
    const std::vector<Write> reference = referenceWrites(program.elf, 3000);
    ASSERT_GE(reference.size(), 10u);
    ASSERT_GE(seen.size(), 10u);
    EXPECT_EQ(std::vector<Write>(seen.begin(), seen.begin() + 10),
              std::vector<Write>(reference.begin(), reference.begin() + 10));
}

// With the flash empty but for the bootloader, the board runs into it again and again and
// answers on the port only to the bootloader's protocol: an upload works from there.
TEST_F(UnoBoard, AnEmptyBoardTakesAnUpload)
{
    const Program program = build(GREETER, QStringLiteral("greeter_empty"));
    ASSERT_TRUE(program.failure.isEmpty()) << program.failure.toStdString();
    Board board(QStringLiteral("empty"));
    ASSERT_FALSE(board.port().isEmpty());
    QThread::msleep(500); // long enough to run off the end of the empty flash
    const Upload done = upload(board.port(), program.hex, 115200);
    ASSERT_TRUE(done.ok) << done.output.toStdString();

    Monitor monitor(board.port());
    EXPECT_EQ(monitor.readLine(10000).value_or("nothing"), "hello from setup");
    board.stop();
    EXPECT_FALSE(contains(board.record(), " crashed"));
}
