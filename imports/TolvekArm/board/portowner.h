// Who has the board's serial port: the upload, the serial monitor or (later) the live control.
// One at a time; a claim while another holds the port is refused.
#pragma once

#include <QObject>
#include <QString>

namespace Board {

class PortOwner : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Takes the port for `who`; false while someone else has it.
    bool claim(const QString &who);
    // Gives the port back when `who` has it.
    void release(const QString &who);
    [[nodiscard]] QString owner() const { return m_owner; }

signals:
    void ownerChanged();

private:
    QString m_owner;
};

} // namespace Board
