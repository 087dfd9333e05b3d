// The serial ports a board may be on, read again every second so that a board plugged in or out
// shows up without asking.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

namespace Board {

struct PortEntry
{
    QString path;        // "/dev/ttyACM0"
    QString description; // "Arduino Uno (ttyACM0)", "USB serial (ttyUSB0) · FTDI"
    bool isUno = false;  // an Uno or a CH340 clone by its USB ids

    friend bool operator==(const PortEntry &, const PortEntry &) = default;
};

// The board the USB ids name: "Arduino Uno", "Uno clone (CH340)", or "".
[[nodiscard]] QString boardOfUsbIds(quint16 vendor, quint16 product);

class PortList : public QObject
{
    Q_OBJECT

public:
    explicit PortList(QObject *parent = nullptr);

    [[nodiscard]] const QList<PortEntry> &ports() const { return m_ports; }
    // Reads the ports again now; `portsChanged` follows when they differ.
    void refresh();

signals:
    void portsChanged();

private:
    QList<PortEntry> m_ports;
    QTimer m_timer;
};

} // namespace Board
