#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>

// Calls `gone` once when the window is destroyed from outside the program: on X11 another
// client may destroy it (xdotool windowclose, a misbehaving window manager), and Qt goes on
// as if it were still there, a program without a window. A close asked for by the window
// manager, or one of the program's own, is not this.
class WindowGoneWatch : public QAbstractNativeEventFilter
{
public:
    WindowGoneWatch(QWindow *window, std::function<void()> gone);
    ~WindowGoneWatch() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QPointer<QWindow> m_window;
    WId m_id = 0;
    std::function<void()> m_gone;
};
