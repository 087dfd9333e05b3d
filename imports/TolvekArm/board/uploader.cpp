#include "uploader.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace Board {

namespace {

int hashesAfter(const QString &output, const QString &bar)
{
    const qsizetype at = output.lastIndexOf(bar);
    if (at < 0)
        return -1;
    int count = 0;
    for (qsizetype i = at + bar.size(); i < output.size() && output.at(i) != u'\n'; ++i) {
        if (output.at(i) == u'#')
            ++count;
        else if (output.at(i) == u'|' && count > 0)
            break;
    }
    return qMin(count, 50);
}

} // namespace

int avrdudeProgress(const QString &output)
{
    const int reading = output.contains(u"Writing |") ? hashesAfter(output, QStringLiteral("Reading |")) : -1;
    if (reading >= 0 && output.lastIndexOf(u"Reading |") > output.lastIndexOf(u"Writing |"))
        return 80 + reading * 20 / 50;
    const int writing = hashesAfter(output, QStringLiteral("Writing |"));
    return writing < 0 ? 0 : writing * 80 / 50;
}

UploadResult classifyAvrdudeFailure(const QString &output, const QString &port, int baud, bool started)
{
    UploadResult result;
    result.details = output.trimmed();
    auto has = [&](const char *text) { return output.contains(QLatin1String(text), Qt::CaseInsensitive); };
    if (has("verification error") || has("verification mismatch") || has("mismatch at")) {
        result.problem = UploadResult::VerificationFailed;
        result.message = QStringLiteral("Verification failed: what the board holds differs from "
                                        "the sketch. Upload again; if it fails again, the board's "
                                        "flash may be worn or the cable unreliable.");
    } else if (has("Permission denied")) {
        result.problem = UploadResult::PermissionDenied;
        result.message = QStringLiteral("Permission denied on %1. Serial ports belong to the "
                                        "“dialout” group: add yourself to it (sudo adduser $USER "
                                        "dialout), then log out and in again.").arg(port);
    } else if (has("Device or resource busy")) {
        result.problem = UploadResult::PortBusy;
        result.message = QStringLiteral("%1 is in use by another program (a serial monitor or "
                                        "another Arduino tool). Close it and upload again.").arg(port);
    } else if (started && (has("Input/output error") || has("No such file") || has("read error")
                           || has("write error") || has("not responding") || has("timeout"))) {
        result.problem = UploadResult::Disconnected;
        result.message = QStringLiteral("The connection to the board on %1 was lost during the "
                                        "upload. Check the cable and upload again; the board runs "
                                        "nothing useful until then.").arg(port);
    } else if (has("No such file") || has("can't open device") || has("cannot open")) {
        result.problem = UploadResult::NoPort;
        result.message = QStringLiteral("There is no board at %1. Plug it in, or choose its port.").arg(port);
    } else if (has("Expected signature") || has("Double check chip")) {
        result.problem = UploadResult::WrongChip;
        result.message = QStringLiteral("The board on %1 is not an Arduino Uno (its chip is not an "
                                        "ATmega328P).").arg(port);
    } else if (has("not in sync") || has("not responding") || has("getsync") || has("timeout")
               || has("protocol expects")) {
        result.problem = UploadResult::NoAnswer;
        result.message = QStringLiteral("The board on %1 does not answer at %2 baud. Check that it "
                                        "is an Arduino Uno and that this is its port.").arg(port).arg(baud);
        if (baud != OLD_BOOTLOADER_BAUD)
            result.message += QStringLiteral(" Boards with an older bootloader answer at 57 600 baud.");
    } else {
        result.problem = UploadResult::Other;
        result.message = QStringLiteral("avrdude could not upload the sketch.");
    }
    return result;
}

Uploader::Uploader(QObject *parent) : QObject(parent) {}

Uploader::~Uploader()
{
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

void Uploader::start(const QString &hexFile, const QString &port, int baud, const QString &avrdude)
{
    cancel();
    m_output.clear();
    m_port = port;
    m_baud = baud;
    m_percent = 0;
    UploadResult failure;
    const QString program = avrdude.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("avrdude"))
                                              : avrdude;
    if (port.isEmpty()) {
        failure.problem = UploadResult::NoPort;
        failure.message = QStringLiteral("No port is chosen. Plug in the board and choose its port.");
    } else if (!QFileInfo::exists(port)) {
        failure.problem = UploadResult::NoPort;
        failure.message = QStringLiteral("There is no board at %1. Plug it in, or choose its port.").arg(port);
    } else if (program.isEmpty() || !QFileInfo(program).isExecutable()) {
        failure.problem = UploadResult::MissingTool;
        failure.message = QStringLiteral("avrdude was not found. Install the Debian package avrdude.");
    }
    if (failure.problem != UploadResult::None) {
        emit finished(failure);
        return;
    }

    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_process, &QProcess::readyRead, this, [this] {
        m_output += QString::fromLocal8Bit(m_process->readAll());
        const int percent = avrdudeProgress(m_output);
        if (percent != m_percent) {
            m_percent = percent;
            emit progress(percent);
        }
    });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        UploadResult result;
        result.problem = UploadResult::MissingTool;
        result.message = QStringLiteral("avrdude could not be started. Install the Debian package avrdude.");
        result.details = m_process->errorString();
        finish(result);
    });
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        m_output += QString::fromLocal8Bit(m_process->readAll());
        if (status == QProcess::NormalExit && code == 0) {
            UploadResult result;
            result.outcome = UploadResult::Uploaded;
            result.details = m_output.trimmed();
            emit progress(100);
            finish(result);
            return;
        }
        finish(classifyAvrdudeFailure(m_output, m_port, m_baud, m_output.contains(u"Writing |")));
    });
    m_process->start(program, {"-c", "arduino", "-p", "atmega328p", "-b", QString::number(baud), "-D",
                               "-U", QStringLiteral("flash:w:") + hexFile + QStringLiteral(":i"),
                               "-P", port});
}

void Uploader::cancel()
{
    if (!m_process)
        return;
    UploadResult result;
    result.outcome = UploadResult::Cancelled;
    result.message = QStringLiteral("The upload was cancelled. The board may hold part of the "
                                    "sketch: upload again before using it.");
    finish(result);
}

void Uploader::finish(const UploadResult &result)
{
    if (QProcess *process = m_process.data()) {
        m_process = nullptr;
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            // Killed, it ends at once.
            process->kill();
            process->waitForFinished(1000);
        }
        process->deleteLater();
    }
    emit finished(result);
}

} // namespace Board
