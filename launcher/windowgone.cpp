#include "windowgone.h"

#include <QCoreApplication>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define ORVANE_HAS_XCB 1
#endif

WindowGoneWatch::WindowGoneWatch(QWindow *window, std::function<void()> gone)
    : m_window(window), m_gone(std::move(gone))
{
#ifdef ORVANE_HAS_XCB
    if (m_window && QCoreApplication::instance()) {
        m_id = m_window->winId();
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
#endif
}

WindowGoneWatch::~WindowGoneWatch()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool WindowGoneWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
#ifdef ORVANE_HAS_XCB
    if (eventType != "xcb_generic_event_t" || !m_gone)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
        return false;
    const auto *destroyed = static_cast<const xcb_destroy_notify_event_t *>(message);
    // Qt destroys the window itself only once it has closed it: then it is no longer visible.
    if (destroyed->window != m_id || !m_window || !m_window->isVisible())
        return false;
    const std::function<void()> gone = std::move(m_gone);
    m_gone = nullptr;
    gone();
#else
    Q_UNUSED(eventType)
    Q_UNUSED(message)
#endif
    return false;
}
