// The yardstick of the start-up benchmark (bench/startup.py): a bare Qt Quick window of the
// application's size, started the way the launcher starts, that prints "first frame" and its peak
// memory once it has shown its first frame (as the launcher prints them: at once, on the thread
// that showed it), and quits.
#include "firstframereport.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>


int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(QByteArrayLiteral("import QtQuick\n"
                                      "Window { width: 1480; height: 920; visible: true; color: \"#101418\" }\n"),
                    QUrl(QStringLiteral("bare.qml")));
    auto *window = engine.rootObjects().isEmpty()
        ? nullptr
        : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window)
        return -1;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app,
        []() {
            reportFirstFrame();
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    return app.exec();
}
