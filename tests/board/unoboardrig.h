// The emulated Uno (uno_board) as a test drives it: started with its port and record, the servo
// writes its PCA9685 model recorded, and those the plain emulator records of the same program.
// The including target defines UNO_BOARD, UNO_EMULATOR, AVR_OBJCOPY and BOARD_WORK_DIR.
#pragma once

#include "avrbuild.h"
#include "scenarios.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace UnoBoardRig {

// The app's or a serial monitor's end of the cable: the board's port opened raw at 115 200 baud,
// as they open it (which resets the board), closed with the object.
class Cable
{
public:
    explicit Cable(const QString &port)
    {
        m_fd = ::open(port.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0)
            return;
        termios settings{};
        tcgetattr(m_fd, &settings);
        cfmakeraw(&settings);
        cfsetspeed(&settings, B115200);
        tcsetattr(m_fd, TCSANOW, &settings);
    }
    ~Cable()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Cable(const Cable &) = delete;
    Cable &operator=(const Cable &) = delete;

    [[nodiscard]] bool isOpen() const { return m_fd >= 0; }
    // Writes the bytes; how many went out (-1 on an error).
    ssize_t write(const QByteArray &bytes) { return ::write(m_fd, bytes.constData(), size_t(bytes.size())); }
    // What has come, waiting at most `timeoutMs` for something; empty when nothing came.
    QByteArray read(qint64 timeoutMs)
    {
        pollfd fd{m_fd, POLLIN, 0};
        if (timeoutMs <= 0 || poll(&fd, 1, int(timeoutMs)) <= 0)
            return {};
        char chunk[256];
        const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
        return n > 0 ? QByteArray(chunk, int(n)) : QByteArray();
    }

private:
    int m_fd = -1;
};

using Write = std::tuple<int, int, int>; // channel, on, off

inline QString workDir(const QString &name)
{
    const QString dir = QStringLiteral(BOARD_WORK_DIR "/") + name;
    QDir().mkpath(dir);
    return dir;
}

struct Program
{
    QString elf;
    QString hex;
    QString failure;
};

// Builds a sketch for the Uno and writes the Intel HEX avrdude uploads.
inline Program build(const QString &sketch, const QString &name,
                     RobotModels::PwmDriverCode driverCode =
                         RobotModels::PwmDriverCode::AdafruitLibrary)
{
    Program program;
    const QString dir = workDir(name);
    const SketchScenarios::AvrBuild built = SketchScenarios::buildForUno(sketch, dir, driverCode);
    if (!built.ok) {
        program.failure = built.failure;
        return program;
    }
    program.elf = built.elf;
    program.hex = dir + QStringLiteral("/sketch.hex");
    QString output;
    if (!SketchScenarios::run(QStringLiteral(AVR_OBJCOPY),
                              {"-O", "ihex", "-R", ".eeprom", program.elf, program.hex},
                              &output))
        program.failure = output;
    return program;
}

// uno_board running for one test, its record in a file.
class Board
{
public:
    explicit Board(const QString &name, const QStringList &arguments = {})
        : m_dir(workDir(name)), m_record(m_dir + QStringLiteral("/record.txt"))
    {
        const QString portFile = m_dir + QStringLiteral("/port");
        QFile::remove(portFile);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(UNO_BOARD),
                        QStringList{"--port-file", portFile, "--record", m_record} + arguments);
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000 && m_process.state() != QProcess::NotRunning) {
            QFile file(portFile);
            if (file.open(QIODevice::ReadOnly)) {
                m_port = QString::fromUtf8(file.readAll()).trimmed();
                break;
            }
            QThread::msleep(10);
        }
    }
    ~Board() { stop(); }
    Board(const Board &) = delete;
    Board &operator=(const Board &) = delete;

    [[nodiscard]] const QString &port() const { return m_port; }
    [[nodiscard]] QProcess &process() { return m_process; }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    [[nodiscard]] std::vector<std::string> record() const
    {
        std::vector<std::string> lines;
        QFile file(m_record);
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : file.readAll().split('\n')) {
                if (!line.isEmpty())
                    lines.push_back(line.toStdString());
            }
        }
        return lines;
    }

private:
    QString m_dir;
    QString m_record;
    QString m_port;
    QProcess m_process;
};

// The servo writes of a record ("<us> pwm CH ON OFF", or the uno_emulator's
// "<cycle> <millis> pwm CH ON OFF"), from the last line that starts with `after` on.
inline std::vector<Write> writesOf(const std::vector<std::string> &lines, const std::string &after = "")
{
    std::vector<Write> writes;
    for (const std::string &line : lines) {
        if (!after.empty() && line.find(" " + after) != std::string::npos) {
            writes.clear();
            continue;
        }
        const size_t at = line.find(" pwm ");
        if (at == std::string::npos)
            continue;
        std::istringstream values(line.substr(at + 5));
        int channel = 0, on = 0, off = 0;
        if (values >> channel >> on >> off)
            writes.emplace_back(channel, on, off);
    }
    return writes;
}

// The servo writes the uno_emulator records in the first `ms` of the program's own run.
inline std::vector<Write> referenceWrites(const QString &elf, int ms)
{
    QString output;
    if (!SketchScenarios::run(QStringLiteral(UNO_EMULATOR),
                              {elf, "--run-ms", QString::number(ms)}, &output))
        return {};
    std::vector<std::string> lines;
    for (const QString &line : output.split(u'\n'))
        lines.push_back(line.toStdString());
    return writesOf(lines);
}

inline bool contains(const std::vector<std::string> &lines, const std::string &text)
{
    for (const std::string &line : lines) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace UnoBoardRig
