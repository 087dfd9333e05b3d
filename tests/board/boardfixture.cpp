// The emulated Uno for the window's own tests (import OrvaneBoardTest): uno_board started at
// the port path that ORVANE_EXTRA_PORTS lists, the servo writes its PCA9685 model recorded, and
// what the same sketch writes when it runs directly on the emulated chip.

#include "arduinogenerator.h"
#include "avrbuild.h"
#include "livemotion.h"
#include "projectdocument.h"
#include "robotlibrary.h"
#include "planexpectation.h"
#include "scenarios.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQmlEngine>
#include <QStringList>
#include <QThread>

namespace {

// "CHANNEL ON OFF" of every servo write (or what follows another `event`) in uno_board's or
// uno_emulator's lines, from the last line that holds `after` on.
QStringList writesOf(const QString &text, const QString &after = {},
                     QStringView event = u" pwm ")
{
    QStringList writes;
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        if (!after.isEmpty() && line.contains(u' ' + after)) {
            writes.clear();
            continue;
        }
        const qsizetype at = line.indexOf(event);
        if (at >= 0)
            writes.append(line.mid(at + event.size()).trimmed());
    }
    return writes;
}

class BoardFixture : public QObject
{
    Q_OBJECT

public:
    explicit BoardFixture(QQmlEngine *engine) : m_engine(engine) {}

    ~BoardFixture() override { stop(); }

    // The port the board is reached at (a link to its pseudo-terminal).
    Q_INVOKABLE [[nodiscard]] QString port() const { return QStringLiteral(BOARD_GUI_PORT); }

    // Starts the board with only its bootloader in the flash; "" when it started, else why not.
    Q_INVOKABLE QString start()
    {
        if (QStringLiteral(BOARD_PROBLEM) != QString())
            return QStringLiteral("run scripts/install-deps.sh and configure again: ")
                   + QStringLiteral(BOARD_PROBLEM);
        stop();
        QDir().mkpath(QStringLiteral(BOARD_GUI_WORK));
        const QString portFile = QStringLiteral(BOARD_GUI_WORK "/port");
        QFile::remove(portFile);
        QFile::remove(record());
        m_board.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_board.start(QStringLiteral(UNO_BOARD),
                      {"--port-file", portFile, "--record", record(), "--link", port()});
        QElapsedTimer waited;
        waited.start();
        m_started.start();
        while (waited.elapsed() < 10000 && m_board.state() != QProcess::NotRunning) {
            if (QFile::exists(portFile) && QFile::exists(port())) {
                m_portSeenUs = m_started.nsecsElapsed() / 1000;
                return {};
            }
            QThread::msleep(10);
        }
        return QStringLiteral("the board gave no port: ") + m_board.errorString();
    }

    Q_INVOKABLE void stop()
    {
        if (m_board.state() == QProcess::NotRunning)
            return;
        m_board.terminate();
        if (!m_board.waitForFinished(5000))
            m_board.kill();
        m_board.waitForFinished(5000);
    }

    // The servo writes the board's PCA9685 received since it was last reset.
    Q_INVOKABLE [[nodiscard]] QStringList boardWrites() const
    {
        QFile file(record());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return writesOf(QString::fromUtf8(file.readAll()), QStringLiteral("boot external"));
    }

    // Every servo write the board's PCA9685 received since its last reset, as
    // [board microseconds, channel, on, off].
    Q_INVOKABLE [[nodiscard]] QVariantList timedWrites() const
    {
        QVariantList writes;
        QFile file(record());
        if (!file.open(QIODevice::ReadOnly))
            return writes;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() >= 2 && words.at(1) == "boot")
                writes.clear();
            if (words.size() == 5 && words.at(1) == "pwm")
                writes.append(QVariant(QVariantList{words.at(0).toLongLong(), words.at(2).toInt(),
                                                    words.at(3).toInt(), words.at(4).toInt()}));
        }
        return writes;
    }

    // The board's clock now, microseconds since its power-up (it runs with the wall clock): the
    // time since it was started, less the time it took to make its terminal.
    Q_INVOKABLE [[nodiscard]] double boardMicros() const
    {
        QFile file(record());
        qint64 portLineUs = 0;
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray first = file.readLine();
            portLineUs = first.split(' ').value(0).toLongLong();
        }
        return double(m_started.nsecsElapsed() / 1000 - m_portSeenUs + portLineUs);
    }

    // The ticks the live arm gets for `angle` on the joint, on the current robot.
    Q_INVOKABLE [[nodiscard]] int ticksFor(const QString &jointId, double angle) const
    {
        const RobotModels::RobotModel &model = ProjectDocument::of(m_engine)->library()->model();
        const RobotModels::Joint *joint = RobotModels::findJoint(&model, jointId);
        return joint ? LiveMotion::ticksFor(model, *joint, angle) : -1;
    }

    // Whether the board's PCA9685 saw a fault.
    Q_INVOKABLE [[nodiscard]] bool boardFault() const
    {
        QFile file(record());
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(" fault ");
    }

    // The servo writes of `sketch` built on its own (with the stand-in library, or with the
    // Arduino core alone) and run on the emulated chip for `ms`; empty when it cannot be.
    Q_INVOKABLE [[nodiscard]] QStringList directWrites(const QString &sketch, bool builtIn,
                                                       int ms) const
    {
        const QString dir = QStringLiteral(BOARD_GUI_WORK "/direct")
                            + (builtIn ? QStringLiteral("_built_in") : QString());
        const SketchScenarios::AvrBuild built = SketchScenarios::buildForUno(
            sketch, dir,
            builtIn ? RobotModels::PwmDriverCode::BuiltIn
                    : RobotModels::PwmDriverCode::AdafruitLibrary);
        if (!built.ok) {
            qWarning("the sketch does not build on its own: %s", qPrintable(built.failure));
            return {};
        }
        QString output;
        if (!SketchScenarios::run(QStringLiteral(UNO_EMULATOR),
                                  {built.elf, "--run-ms", QString::number(ms)}, &output))
            return {};
        return writesOf(output);
    }

    // What the board's PCA9685 received against the plan of the scenario `name` with the
    // library or the built-in driver code: `sketch` (what the app uploaded) is that plan's
    // sketch, the chip runs at the robot's prescale, and each servo's first write is its tick
    // count at the moment the plan first commands it. One line per difference; none when all
    // agree.
    Q_INVOKABLE [[nodiscard]] QStringList planFindings(const QString &name, const QString &sketch,
                                                       bool builtIn) const
    {
        SketchScenarios::Scenario scenario = SketchScenarios::byName(name.toStdString());
        scenario.model.pwmDriverCode = builtIn ? RobotModels::PwmDriverCode::BuiltIn
                                               : RobotModels::PwmDriverCode::AdafruitLibrary;
        if (SketchScenarios::sketchOf(scenario) != sketch)
            return {QStringLiteral("the uploaded sketch is not the plan's")};
        QFile file(record());
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("no record")};
        const QString text = QString::fromUtf8(file.readAll());
        QStringList findings;
        QString prescale;
        for (const QString &line : writesOf(text, QStringLiteral("boot external"), u" prescale "))
            prescale = line;
        const QString wanted = QString::number(RobotModels::loadedPrescale(scenario.model));
        if (prescale != wanted)
            findings << QStringLiteral("prescale %1, the robot's is %2").arg(prescale, wanted);

        const SketchScenarios::Expectation plan(scenario);
        QList<int> written;
        for (const QString &write : writesOf(text, QStringLiteral("boot external"))) {
            const QStringList values = write.split(u' ', Qt::SkipEmptyParts);
            const int channel = values.value(0).toInt();
            if (values.size() != 3 || written.contains(channel))
                continue;
            written << channel;
            const int joint = plan.jointOfChannel(channel);
            const std::optional<qint64> from = joint >= 0 ? plan.commandedFrom(joint) : std::nullopt;
            if (!from) {
                findings << QStringLiteral("a write on channel %1, which the plan never commands")
                                .arg(channel);
                continue;
            }
            const QString expected =
                QStringLiteral("%1 0 %2").arg(channel).arg(plan.expected(joint, *from));
            if (write != expected)
                findings << QStringLiteral("first write %1, the plan's %2").arg(write, expected);
        }
        for (qsizetype j = 0; j < scenario.model.joints.size(); ++j) {
            const int channel = scenario.model.joints[j].channel;
            if (plan.commandedFrom(int(j)) && !written.contains(channel))
                findings << QStringLiteral("no write on channel %1").arg(channel);
        }
        return findings;
    }

    // The line a sketch sends when its sequence is complete.
    Q_INVOKABLE [[nodiscard]] static QString completionLine(bool releaseAfterSequence)
    {
        return ArduinoGenerator::completionMessage(releaseAfterSequence);
    }

private:
    [[nodiscard]] static QString record() { return QStringLiteral(BOARD_GUI_WORK "/record.txt"); }

    QQmlEngine *m_engine = nullptr;
    QProcess m_board;
    QElapsedTimer m_started;
    qint64 m_portSeenUs = 0;
};

void registerBoardFixture()
{
    qmlRegisterSingletonType<BoardFixture>(
        "OrvaneBoardTest", 1, 0, "BoardFixture",
        [](QQmlEngine *engine, QJSEngine *) -> QObject * { return new BoardFixture(engine); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerBoardFixture)

#include "boardfixture.moc"
