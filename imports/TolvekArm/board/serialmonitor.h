// Reads the board's lines from its serial port, each with the time it arrived. A board that
// goes away leaves the monitor disconnected, with the lines kept.
#pragma once

#include <QList>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTime>
#include <QTimer>

namespace Board {

struct MonitorLine
{
    QTime time;
    QString text;
};

class SerialMonitor : public QObject
{
    Q_OBJECT

public:
    enum State { Closed, Open, Disconnected };
    Q_ENUM(State)

    explicit SerialMonitor(QObject *parent = nullptr);

    // Opens `port` at `baud`; false, with `errorText`, when it cannot be opened.
    bool open(const QString &port, int baud);
    void close();
    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] QString port() const { return m_portName; }
    [[nodiscard]] QString errorText() const { return m_error; }

signals:
    void lineReceived(const Board::MonitorLine &line);
    void stateChanged();

private:
    void setState(State state);
    void readLines();

    QSerialPort m_port;
    QTimer m_presence; // notices a port that went away without an error on it
    QString m_portName;
    QString m_error;
    QByteArray m_pending;
    State m_state = Closed;
};

} // namespace Board
