#include "portlist.h"

#include <QFileInfo>
#include <QSerialPortInfo>

namespace Board {

QString boardOfUsbIds(quint16 vendor, quint16 product)
{
    if ((vendor == 0x2341 && (product == 0x0043 || product == 0x0001))
        || (vendor == 0x2A03 && product == 0x0043))
        return QStringLiteral("Arduino Uno");
    if (vendor == 0x1A86 && product == 0x7523)
        return QStringLiteral("Uno clone (CH340)");
    return {};
}

PortList::PortList(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &PortList::refresh);
}

void PortList::setWatched(bool watched)
{
    if (watched == this->watched())
        return;
    if (watched) {
        m_timer.start();
        refresh();
    } else {
        m_timer.stop();
    }
}

void PortList::refresh()
{
    QList<PortEntry> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        // The PC's own legacy ports are never a board.
        if (!info.hasVendorIdentifier() && info.portName().startsWith(u"ttyS"))
            continue;
        PortEntry entry;
        entry.path = info.systemLocation();
        const QString board = info.hasVendorIdentifier() && info.hasProductIdentifier()
                                  ? boardOfUsbIds(info.vendorIdentifier(), info.productIdentifier())
                                  : QString();
        entry.isUno = !board.isEmpty();
        QString description = entry.isUno ? board : info.description();
        if (description.isEmpty())
            description = QStringLiteral("Serial port");
        entry.description = description + QStringLiteral(" (") + info.portName() + u')';
        if (!entry.isUno && !info.manufacturer().isEmpty())
            entry.description += QStringLiteral(" · ") + info.manufacturer();
        ports.append(entry);
    }
    // Ports of emulated boards (pseudo-terminals), which the system does not list.
    for (const QString &path : qEnvironmentVariable("ORVANE_EXTRA_PORTS").split(u':', Qt::SkipEmptyParts)) {
        if (QFileInfo::exists(path))
            ports.append({path, QStringLiteral("Emulated board (") + path + u')', true});
    }
    std::stable_sort(ports.begin(), ports.end(),
                     [](const PortEntry &a, const PortEntry &b) { return a.isUno && !b.isUno; });
    if (ports != m_ports) {
        m_ports = ports;
        emit portsChanged();
    }
}

} // namespace Board
