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

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace UnoBoardRig {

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
