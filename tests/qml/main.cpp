// Qt Quick Test runner: the TolvekArm module and the view modules are linked in, as in the
// application, so tests import them by name (Orvane, Orvane.Common, ...).
#include "clock.h"
#include "motionpreview.h"
#include "projectdocument.h"
#include "servorobots.h"
#include "userrobots.h"
#include "sketch.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QQuickStyle>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(TolvekArmPlugin)

// Files for the tests of project files (import OrvaneTest): a temporary folder per engine,
// removed with it, and the recovery set-up that the launcher does in the application.
class TestFiles : public QObject
{
    Q_OBJECT

public:
    explicit TestFiles(QQmlEngine *engine) : m_engine(engine) {}

    // A path inside the temporary folder.
    Q_INVOKABLE QString path(const QString &name) const { return m_folder.filePath(name); }
    Q_INVOKABLE QString url(const QString &name) const
    {
        return QUrl::fromLocalFile(path(name)).toString();
    }
    Q_INVOKABLE bool write(const QString &file, const QString &text) const
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile output(file);
        return output.open(QIODevice::WriteOnly) && output.write(text.toUtf8()) >= 0;
    }
    Q_INVOKABLE QString read(const QString &file) const
    {
        QFile input(file);
        return input.open(QIODevice::ReadOnly) ? QString::fromUtf8(input.readAll()) : QString();
    }
    Q_INVOKABLE bool exists(const QString &file) const { return QFileInfo::exists(file); }
    Q_INVOKABLE bool remove(const QString &file) const { return QFile::remove(file); }
    Q_INVOKABLE void startRecovery(const QString &folder) const
    {
        ProjectDocument::of(m_engine)->startRecovery(folder);
    }
    Q_INVOKABLE void writeRecovery() const { ProjectDocument::of(m_engine)->writeRecovery(); }
    // Whether a shared library whose file name contains `name` is loaded in this process now.
    Q_INVOKABLE bool libraryLoaded(const QString &name) const
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly | QIODevice::Text)
            && QString::fromUtf8(maps.readAll()).contains(name);
    }
    // How many pixels of `area` (window coordinates) the window shows now in another colour
    // than the area's top-left pixel: what is drawn on a plain background. Called while the
    // window handles frameSwapped, it sees the frame just shown (the scene is not synced again).
    Q_INVOKABLE int inkPixels(QQuickWindow *window, const QRectF &area) const
    {
        const QImage image = window->grabWindow();
        const qreal ratio = window->effectiveDevicePixelRatio();
        const QRect pixels = QRectF(area.topLeft() * ratio, area.size() * ratio).toAlignedRect()
                                 & image.rect();
        if (pixels.isEmpty())
            return 0;
        const QRgb background = image.pixel(pixels.topLeft());
        int ink = 0;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x)
                ink += image.pixel(x, y) != background ? 1 : 0;
        }
        return ink;
    }

private:
    QQmlEngine *m_engine;
    QTemporaryDir m_folder;
};

// The time for the tests that use it (import OrvaneTest): on first use, playback, the recovery
// copy's delay, the run of nudges and the sketch's time stamp run on a manual clock, which
// stands still until a test advances it; timers whose time has come then fire at once.
class TestClock : public QObject
{
    Q_OBJECT

public:
    explicit TestClock(QQmlEngine *engine)
    {
        ProjectDocument::of(engine)->setClock(clock());
        singleton<MotionPreview>(engine, "MotionPreview")->setClock(clock());
        singleton<Sketch>(engine, "Sketch")->setClock(clock());
    }

    // Milliseconds on the steady clock.
    Q_INVOKABLE double now() const { return double(clock().now()); }
    Q_INVOKABLE void advance(double ms) { clock().advance(std::int64_t(ms)); }
    // Sets the wall clock to this local time of day (today), keeping the steady clock.
    Q_INVOKABLE void setTimeOfDay(int hours, int minutes, int seconds)
    {
        const QDateTime at(QDate::currentDate(), QTime(hours, minutes, seconds));
        clock().setWallNow(at.toMSecsSinceEpoch());
    }

private:
    template<typename T>
    static T *singleton(QQmlEngine *engine, const char *name)
    {
        return engine->singletonInstance<T *>(qmlTypeId("TolvekArm", 1, 0, name));
    }

    // Outlives the engine and the singletons that read it.
    static ManualClock &clock()
    {
        static ManualClock clock;
        return clock;
    }
};

// A steady clock with sub-millisecond steps, for the benchmarks run by this runner (import
// OrvaneTest): JavaScript's Date.now() counts whole milliseconds, too coarse for an edit's work.
class BenchTimer : public QObject
{
    Q_OBJECT

public:
    BenchTimer() { m_timer.start(); }

    // Milliseconds since the timer was made, to the nanosecond the platform's clock gives.
    Q_INVOKABLE double nowMs() const { return double(m_timer.nsecsElapsed()) / 1e6; }

private:
    QElapsedTimer m_timer;
};

// Robots for the tests of the views (import OrvaneTest): the project becomes an empty plan on a
// robot of any number of servos, or on the demo arm again, as opening a project makes it.
class TestRobots : public QObject
{
    Q_OBJECT

public:
    explicit TestRobots(QQmlEngine *engine) : m_engine(engine) {}

    // An empty plan on a robot of `count` servos (servoRobot in the fixtures).
    Q_INVOKABLE void useServos(int count) const { use(servoRobot(count)); }
    // An empty plan on the demo arm.
    Q_INVOKABLE void useDemo() const { use(RobotModels::tolvekArmDemo()); }
    // An empty plan on one of the robots of userrobots.h: "arm6", "pantilt", "servos16".
    Q_INVOKABLE void useRobot(const QString &name) const { use(UserRobots::byName(name)); }
    // How the project differs from that robot (its id aside) with its example plan: the first
    // line of the project file that differs, both ways; empty when they are the same.
    Q_INVOKABLE QString differenceFrom(const QString &name) const
    {
        const ProjectSnapshot project = ProjectDocument::of(m_engine)->snapshot();
        const QList<QByteArray> want =
            UserRobots::exampleText(UserRobots::byName(name), project.model.id).split('\n');
        const QList<QByteArray> have = ProjectFile::write(project, {}).split('\n');
        for (qsizetype i = 0; i < std::max(want.size(), have.size()); ++i) {
            const QByteArray a = want.value(i);
            const QByteArray b = have.value(i);
            if (a != b)
                return QStringLiteral("line %1: want %2, have %3")
                    .arg(i + 1)
                    .arg(QString::fromUtf8(a), QString::fromUtf8(b));
        }
        return {};
    }
    // Where screenshots go: $ORVANE_SHOT_DIR, else /tmp/orvane-shots.
    Q_INVOKABLE QString shotFolder() const
    {
        const QString folder = qEnvironmentVariable("ORVANE_SHOT_DIR", QStringLiteral("/tmp/orvane-shots"));
        QDir().mkpath(folder);
        return folder;
    }

private:
    void use(const RobotModels::RobotModel &model) const
    {
        ProjectSnapshot snapshot;
        snapshot.model = model;
        ProjectDocument::of(m_engine)->restore(snapshot);
    }

    QQmlEngine *m_engine;
};

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        // Recent projects and other settings go to a test location, never the user's own, and
        // each run of a test file has settings of its own, in a folder removed when it ends:
        // ctest runs the files side by side, and other checkouts may run the same file at once.
        QStandardPaths::setTestModeEnabled(true);
        static QTemporaryDir settingsFolder;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
        const QStringList arguments = QCoreApplication::arguments();
        const qsizetype input = arguments.indexOf(QStringLiteral("-input"));
        if (input >= 0 && input + 1 < arguments.size()) {
            QCoreApplication::setApplicationName(
                QStringLiteral("tst_qml-") + QFileInfo(arguments.at(input + 1)).completeBaseName());
        }
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        qmlRegisterSingletonType<TestFiles>(
            "OrvaneTest", 1, 0, "TestFiles",
            [](QQmlEngine *engine, QJSEngine *) { return new TestFiles(engine); });
        qmlRegisterSingletonType<TestClock>(
            "OrvaneTest", 1, 0, "TestClock",
            [](QQmlEngine *engine, QJSEngine *) { return new TestClock(engine); });
        qmlRegisterSingletonType<BenchTimer>(
            "OrvaneTest", 1, 0, "BenchTimer",
            [](QQmlEngine *, QJSEngine *) { return new BenchTimer; });
        qmlRegisterSingletonType<TestRobots>(
            "OrvaneTest", 1, 0, "TestRobots",
            [](QQmlEngine *engine, QJSEngine *) { return new TestRobots(engine); });
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(":/imports"));
        engine->addImportPath(QStringLiteral(":/content"));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(tst_qml, Setup)

#include "main.moc"
