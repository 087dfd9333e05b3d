#include "serialmonitor.h"

#include <QFileInfo>

namespace Board {

SerialMonitor::SerialMonitor(QObject *parent) : QObject(parent)
{
    connect(&m_port, &QSerialPort::readyRead, this, &SerialMonitor::readLines);
    auto unplugged = [this] {
        // What arrived stays; the port is closed.
        readLines();
        m_port.close();
        m_presence.stop();
        setState(Disconnected);
    };
    connect(&m_port, &QSerialPort::errorOccurred, this, [this, unplugged](QSerialPort::SerialPortError error) {
        if (error == QSerialPort::ResourceError && m_state == Open)
            unplugged();
    });
    m_presence.setInterval(500);
    connect(&m_presence, &QTimer::timeout, this, [this, unplugged] {
        if (m_state == Open && !QFileInfo::exists(m_portName))
            unplugged();
    });
}

bool SerialMonitor::open(const QString &port, int baud)
{
    close();
    m_portName = port;
    m_error.clear();
    m_pending.clear();
    m_port.setPortName(port);
    m_port.setBaudRate(baud);
    if (!m_port.open(QIODevice::ReadOnly)) {
        switch (m_port.error()) {
        case QSerialPort::DeviceNotFoundError:
            m_error = QStringLiteral("There is no board at %1.").arg(port);
            break;
        case QSerialPort::PermissionError:
            m_error = QStringLiteral("%1 is in use by another program, or you may not open it (serial "
                                     "ports belong to the “dialout” group).").arg(port);
            break;
        default:
            m_error = QStringLiteral("%1 cannot be opened: %2").arg(port, m_port.errorString());
        }
        setState(Closed);
        return false;
    }
    m_presence.start();
    setState(Open);
    return true;
}

void SerialMonitor::close()
{
    if (m_port.isOpen())
        m_port.close();
    m_presence.stop();
    setState(Closed);
}

void SerialMonitor::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged();
}

void SerialMonitor::readLines()
{
    m_pending += m_port.readAll();
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        emit lineReceived({QTime::currentTime(), QString::fromUtf8(line)});
    }
    // A board that never ends its line still shows it, in pieces.
    if (m_pending.size() > 4096) {
        emit lineReceived({QTime::currentTime(), QString::fromUtf8(m_pending)});
        m_pending.clear();
    }
}

} // namespace Board
