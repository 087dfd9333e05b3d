#include "clocktimer.h"

ClockTimer::ClockTimer(QObject *parent) : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &ClockTimer::fire);
}

ClockTimer::~ClockTimer() = default;

void ClockTimer::setClock(Clock &clock)
{
    if (&clock == m_clock)
        return;
    const bool active = m_active;
    stop();
    m_listening.reset();
    m_clock = &clock;
    if (!m_clock->runsByItself())
        m_listening = m_clock->listen([this] { onAdvanced(); });
    if (active)
        start();
}

void ClockTimer::setInterval(int ms)
{
    m_interval = ms;
    m_timer.setInterval(ms);
}

void ClockTimer::setSingleShot(bool singleShot)
{
    m_singleShot = singleShot;
    m_timer.setSingleShot(singleShot);
}

void ClockTimer::start()
{
    m_active = true;
    m_due = m_clock->now() + m_interval;
    if (m_clock->runsByItself())
        m_timer.start();
}

void ClockTimer::stop()
{
    m_active = false;
    m_timer.stop();
}

void ClockTimer::fire()
{
    if (m_singleShot)
        m_active = false;
    else
        m_due = m_clock->now() + m_interval;
    emit timeout();
}

void ClockTimer::onAdvanced()
{
    // Once per advance, however far: a frame timer draws the newest frame, not every one missed.
    if (m_active && m_clock->now() >= m_due)
        fire();
}
