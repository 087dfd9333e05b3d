// The serial link to the live firmware: opens the port, finds out whether the board answers as
// live (a ping, then its version), sends poses, release-all and heartbeats, and notices a port
// that went away or a board that fell silent.
#pragma once

#include "liveprotocol.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

#include <utility>

namespace Board {

class LiveLink : public QObject
{
    Q_OBJECT

public:
    // Closed; opening the port and asking the board; the board answers as live; the port or the
    // board went away.
    enum State { Closed, Connecting, Live, Lost };
    Q_ENUM(State)

    // How long the board has to answer as live after the port opened (an Uno restarts when its
    // port opens and spends about a second in its bootloader), milliseconds.
    static constexpr int ANSWER_TIMEOUT_MS = 4000;
    // The pings while waiting for that answer, and the heartbeats while nothing else is sent
    // (well inside the firmware's silence timeout), milliseconds.
    static constexpr int PING_INTERVAL_MS = 200;
    static constexpr int HEARTBEAT_INTERVAL_MS = 150;
    // A board that answers nothing for this long is gone, milliseconds.
    static constexpr int SILENT_BOARD_MS = 1500;

    explicit LiveLink(QObject *parent = nullptr);
    ~LiveLink() override;

    // Opens `port` and asks the board; `answered` or `noAnswer` follows.
    void open(const QString &port);
    // Closes the port, after releasing every servo when `release` (else the board holds or
    // releases as its firmware was built to once it hears nothing more).
    void close(bool release);
    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] QString port() const { return m_portName; }
    // Why the port could not be opened or was lost; "" otherwise.
    [[nodiscard]] QString errorText() const { return m_error; }
    [[nodiscard]] const LiveProtocol::VersionInfo &version() const { return m_version; }

    // Sends a pose (one pair per channel) while live; nothing for an empty or invalid pose.
    void sendPose(const QList<std::pair<int, quint16>> &channelTicks);
    void sendReleaseAll();

signals:
    void stateChanged();
    // The board answered with the live firmware's version.
    void answered();
    // The board gave no live answer in time (another sketch, an old live firmware or no board);
    // the port is closed again. `version` is 0 when nothing answered, else the firmware's.
    void noAnswer(int firmwareVersion);
    // Bytes went out, for tests and the round-trip measurement.
    void frameSent(const QByteArray &frame);

private:
    void setState(State state);
    void readReplies();
    void send(const QByteArray &frame);
    void lose(const QString &why);
    void onTimer();

    QSerialPort m_port;
    QTimer m_timer;
    QElapsedTimer m_sinceOpen;
    QElapsedTimer m_sinceSent;
    QElapsedTimer m_sinceHeard;
    LiveProtocol::ReplyReader m_reader;
    LiveProtocol::VersionInfo m_version;
    QString m_portName;
    QString m_error;
    State m_state = Closed;
    quint8 m_sequence = 0;
    bool m_ponged = false;
};

} // namespace Board
