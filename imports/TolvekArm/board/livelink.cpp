#include "livelink.h"

#include "livefirmware.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <termios.h>
#endif

namespace Board {

LiveLink::LiveLink(QObject *parent) : QObject(parent)
{
    connect(&m_port, &QSerialPort::readyRead, this, &LiveLink::readReplies);
    connect(&m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        if (error == QSerialPort::ResourceError && (m_state == Connecting || m_state == Live))
            lose(QStringLiteral("The board at %1 is gone.").arg(m_portName));
    });
    // Every frame period: the pings while connecting, the heartbeat while live, the checks that
    // the port and the board are still there.
    m_timer.setInterval(PING_INTERVAL_MS / 4);
    connect(&m_timer, &QTimer::timeout, this, &LiveLink::onTimer);
}

LiveLink::~LiveLink()
{
    m_timer.stop();
    if (m_port.isOpen())
        m_port.close();
}

void LiveLink::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged();
}

void LiveLink::open(const QString &port)
{
    if (m_port.isOpen())
        m_port.close();
    m_portName = port;
    m_error.clear();
    m_reader.clear();
    m_version = {};
    m_ponged = false;
    m_port.setPortName(port);
    m_port.setBaudRate(LiveFirmware::SERIAL_BAUD);
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_error = m_port.error() == QSerialPort::DeviceNotFoundError
                      ? QStringLiteral("There is no board at %1.").arg(port)
                      : QStringLiteral("%1 cannot be opened: %2").arg(port, m_port.errorString());
        setState(Closed);
        emit noAnswer(0);
        return;
    }
    m_sinceOpen.start();
    m_sinceSent.start();
    m_sinceHeard.start();
    m_timer.start();
    setState(Connecting);
    send(LiveProtocol::ping(++m_sequence));
}

void LiveLink::close(bool release)
{
    m_timer.stop();
    if (m_port.isOpen()) {
        if (release && m_state == Live) {
            m_port.write(LiveProtocol::releaseAll());
            m_port.waitForBytesWritten(200);
#ifdef Q_OS_UNIX
            // Until the frame has left the port: closing restores the port's earlier settings,
            // which would change the rate under bytes still waiting in the driver.
            ::tcdrain(m_port.handle());
#endif
        }
        m_port.close();
    }
    setState(Closed);
}

void LiveLink::sendPose(const QList<std::pair<int, quint16>> &channelTicks)
{
    if (m_state != Live)
        return;
    const QByteArray frame = LiveProtocol::pose(channelTicks);
    if (!frame.isEmpty())
        send(frame);
}

void LiveLink::sendReleaseAll()
{
    if (m_state == Live)
        send(LiveProtocol::releaseAll());
}

void LiveLink::send(const QByteArray &frame)
{
    m_port.write(frame);
    m_sinceSent.start();
    emit frameSent(frame);
}

void LiveLink::lose(const QString &why)
{
    m_error = why;
    m_timer.stop();
    if (m_port.isOpen())
        m_port.close();
    setState(Lost);
}

void LiveLink::readReplies()
{
    m_reader.feed(m_port.readAll());
    while (const std::optional<LiveProtocol::Reply> reply = m_reader.take()) {
        m_sinceHeard.start();
        if (m_state != Connecting)
            continue;
        if (reply->kind == LiveProtocol::KIND_PONG && !m_ponged) {
            m_ponged = true;
            send(LiveProtocol::versionRequest());
        } else if (const std::optional<LiveProtocol::VersionInfo> info = LiveProtocol::versionInfo(*reply)) {
            m_version = *info;
            setState(Live);
            emit answered();
        }
    }
}

void LiveLink::onTimer()
{
    if (m_state == Connecting) {
        if (m_sinceOpen.elapsed() > ANSWER_TIMEOUT_MS) {
            m_timer.stop();
            m_port.close();
            setState(Closed);
            emit noAnswer(0);
            return;
        }
        // Until the board answers (it starts its program after its bootloader), ping again;
        // after the pong, ask for the version again.
        if (m_sinceSent.elapsed() >= PING_INTERVAL_MS)
            send(m_ponged ? LiveProtocol::versionRequest() : LiveProtocol::ping(++m_sequence));
        return;
    }
    if (m_state != Live)
        return;
    // A port that went away without an error on it (a link to a terminal that was removed).
    if (!QFileInfo::exists(m_portName)) {
        lose(QStringLiteral("The board at %1 is gone.").arg(m_portName));
        return;
    }
    if (m_sinceHeard.elapsed() > SILENT_BOARD_MS) {
        lose(QStringLiteral("The board at %1 stopped answering.").arg(m_portName));
        return;
    }
    if (m_sinceSent.elapsed() >= HEARTBEAT_INTERVAL_MS)
        send(LiveProtocol::heartbeat());
}

} // namespace Board
