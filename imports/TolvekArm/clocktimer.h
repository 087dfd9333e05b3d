#pragma once

#include "clock.h"

#include <QObject>
#include <QTimer>

#include <cstdint>

// A timer on a Clock. On the system clock it is a QTimer; on a manual clock it fires when the
// clock is advanced to or past its time, and never by itself, so that a test decides when.
// The clock must outlive the time the timer runs on it.
class ClockTimer : public QObject
{
    Q_OBJECT

public:
    explicit ClockTimer(QObject *parent = nullptr);
    ~ClockTimer() override;

    // Keeps running (from now on the new clock) when it was.
    void setClock(Clock &clock);
    [[nodiscard]] Clock &clock() const { return *m_clock; }
    void setInterval(int ms);
    void setSingleShot(bool singleShot);
    void setTimerType(Qt::TimerType type) { m_timer.setTimerType(type); }

    // (Re)starts: fires `interval` ms from now.
    void start();
    void stop();
    [[nodiscard]] bool isActive() const { return m_active; }

signals:
    void timeout();

private:
    void fire();
    void onAdvanced();

    Clock *m_clock = &Clock::system();
    Clock::Listening m_listening;
    QTimer m_timer;
    int m_interval = 0;
    bool m_singleShot = false;
    bool m_active = false;
    std::int64_t m_due = 0;
};
