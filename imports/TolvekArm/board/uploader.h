// Uploads a built sketch to an Uno through its bootloader with avrdude, in a background process,
// and tells avrdude's output apart into plain outcomes.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <QProcess>

namespace Board {

inline constexpr int UNO_BAUD = 115200;
// Older Uno and Nano bootloaders answer at this rate.
inline constexpr int OLD_BOOTLOADER_BAUD = 57600;

struct UploadResult
{
    enum Outcome { Uploaded, Failed, Cancelled };
    enum Problem { None, NoPort, PermissionDenied, PortBusy, NoAnswer, Disconnected,
                   VerificationFailed, WrongChip, MissingTool, Other };
    Outcome outcome = Failed;
    Problem problem = None;
    QString message;
    QString details; // avrdude's own words
};

// What avrdude's output (both channels) says went wrong; `started` when the writing had begun.
[[nodiscard]] UploadResult classifyAvrdudeFailure(const QString &output, const QString &port,
                                                  int baud, bool started);
// The percentage avrdude's output shows so far: writing takes 0 to 80, verifying 80 to 100.
[[nodiscard]] int avrdudeProgress(const QString &output);

class Uploader : public QObject
{
    Q_OBJECT

public:
    explicit Uploader(QObject *parent = nullptr);
    ~Uploader() override;

    // `avrdude` is the program to run ("" for avrdude on the PATH).
    void start(const QString &hexFile, const QString &port, int baud, const QString &avrdude = {});
    void cancel();
    [[nodiscard]] bool running() const { return m_process != nullptr; }

signals:
    void progress(int percent);
    void finished(const Board::UploadResult &result);

private:
    void finish(const UploadResult &result);

    QPointer<QProcess> m_process;
    QString m_output;
    QString m_port;
    int m_baud = UNO_BAUD;
    int m_percent = 0;
};

} // namespace Board
