// Runs the program's command line as a script would: with no display at all (DISPLAY,
// WAYLAND_DISPLAY and QT_QPA_PLATFORM unset) and with settings and caches of its own, and writes
// project files of the sketch scenarios for it to read. The including target defines ORVANE
// (the program) and CLI_WORK_DIR.
#pragma once

#include "projectfile.h"
#include "scenarios.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace OrvaneRun {

struct Result
{
    int exitCode = -1;
    bool crashed = false;
    QString out;
    QString err;
    qint64 milliseconds = 0;
};

inline QString workDir(const QString &name)
{
    const QString dir = QStringLiteral(CLI_WORK_DIR "/") + name;
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}

// The environment of a run: the test's own, without a display, with `changes` ("NAME=value", or
// "NAME" to unset) applied. Settings and the build cache are shared by the runs of one test
// binary, so the Arduino core is built once.
inline QProcessEnvironment environment(const QStringList &changes = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    const QString home = QStringLiteral(CLI_WORK_DIR "/home");
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    for (const QString &change : changes) {
        const qsizetype at = change.indexOf(u'=');
        if (at < 0)
            env.remove(change);
        else
            env.insert(change.left(at), change.mid(at + 1));
    }
    return env;
}

inline Result run(const QStringList &arguments, const QStringList &environmentChanges = {},
                  int timeoutMs = 240000)
{
    Result result;
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.setProcessEnvironment(environment(environmentChanges));
    process.start(QStringLiteral(ORVANE), arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.crashed = true;
    }
    result.crashed = result.crashed || process.exitStatus() != QProcess::NormalExit;
    result.milliseconds = timer.elapsed();
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Writes the scenario's model and plan as a project file (with `port` as its port).
inline QString writeProject(const SketchScenarios::Scenario &scenario, const QString &path,
                            const QString &port = {})
{
    ProjectFile::Extras extras;
    extras.port = port;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(ProjectFile::write({scenario.model, scenario.blocks, 1000}, extras));
    return path;
}

} // namespace OrvaneRun
