#include "commandline.h"
#include "firstframereport.h"
#include "projectdocument.h"
#include "windowgone.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>


Q_IMPORT_QML_PLUGIN(TolvekArmPlugin)

// For the start-up benchmark only (bench/startup.py): with ORVANE_EXIT_AFTER_FIRST_FRAME set, the
// program prints "first frame" and its peak memory as soon as the window has shown its first frame
// (on the thread that showed it, before any work queued behind the frame runs), and quits, even while the window asks
// a question (an offered recovery copy) that would hold a close. With ORVANE_FIRST_FRAME_IMAGE set
// to a file name as well, the window's content as that frame showed it is saved there (PNG), for
// comparing the first frames of two builds; this needs the render loop on the GUI thread
// (QSG_RENDER_LOOP=basic).
static void exitAfterFirstFrame(QQmlApplicationEngine &engine)
{
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window)
        return;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, qApp,
        [window]() {
            // Nothing has run since the frame was shown: the scene is as that frame drew it.
            if (const QString image = qEnvironmentVariable("ORVANE_FIRST_FRAME_IMAGE"); !image.isEmpty())
                window->grabWindow().save(image);
            reportFirstFrame();
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        },
        Qt::ConnectionType(Qt::SingleShotConnection | Qt::DirectConnection));
}

int main(int argc, char *argv[])
{
    // The names come first: the command line keeps its settings and caches where the window does.
    QCoreApplication::setApplicationName(QStringLiteral("Orvane Robot Programmer"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    // --check, --build, --upload …: no window, no display, no GUI object at all.
    if (CommandLine::wanted(argc, argv))
        return CommandLine::run(argc, argv);

    QGuiApplication app(argc, argv);
    // Desktops match the window to its installed entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orvane.RobotProgrammer"));

    // Before any document that imports the controls is loaded. Set by the environment rather than
    // through QQuickStyle, so that the controls' libraries are loaded only with the first
    // document that imports them, after the first frame, and not when the program starts.
    qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral(":/imports"));
    engine.addImportPath(QStringLiteral(":/content"));
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
        []() { QCoreApplication::exit(-1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/content/Orvane/App.qml"), QUrl::TolerantMode));
    if (engine.rootObjects().isEmpty())
        return -1;
    // The window's icon once its first frame is out: reading the image loads the image format
    // plugins, which the first frame does not need.
    if (auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst())) {
        QObject::connect(
            window, &QQuickWindow::frameSwapped, &app,
            [] { QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/content/images/appicon.png"))); },
            Qt::ConnectionType(Qt::SingleShotConnection | Qt::QueuedConnection));
    }

    // The recovery copy goes to the application's data folder; an earlier one is offered back.
    // A project named on the command line (Qt has taken its own options) is opened; a bad file
    // leaves the empty project, and the window says why.
    ProjectDocument *document = ProjectDocument::of(&engine);
    document->startRecovery(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    if (const QStringList arguments = QCoreApplication::arguments(); arguments.size() > 1)
        document->open(arguments.at(1));
    // A window destroyed from outside cannot ask about unsaved changes: they stay in the recovery
    // copy for the next start, and the program ends as a closed window ends it (Live off as the
    // robot says: the servos hold or go limp).
    const WindowGoneWatch windowGone(qobject_cast<QWindow *>(engine.rootObjects().constFirst()),
                                     [document] {
                                         document->keepRecoveryOnExit();
                                         // Not quit(): that asks the windows to close first.
                                         QCoreApplication::exit(0);
                                     });
    if (qEnvironmentVariableIsSet("ORVANE_EXIT_AFTER_FIRST_FRAME"))
        exitAfterFirstFrame(engine);
    return app.exec();
}
