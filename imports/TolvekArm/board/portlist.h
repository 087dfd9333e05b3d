// The serial ports a board may be on. While a view shows them, they are read again every second so
// that a board plugged in or out shows up without asking; otherwise not at all (a scan opens some
// hundred files under /sys).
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
    // Turned on, the ports are read at once and then every second; turned off, the list is kept as
    // it was last read.
    [[nodiscard]] bool watched() const { return m_timer.isActive(); }
    void setWatched(bool watched);

signals:
    void portsChanged();

private:
    QList<PortEntry> m_ports;
    QTimer m_timer;
};

} // namespace Board
