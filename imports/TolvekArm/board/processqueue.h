// Runs a list of commands as background processes, a few at a time, and reports each one's end.
// The event loop of a QCoreApplication is all it needs: nothing here waits.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;

namespace Board {

struct Command
{
    QString program; // an absolute path
    QStringList arguments;
    QString label; // what the progress shows while it runs
};

class ProcessQueue : public QObject
{
    Q_OBJECT

public:
    explicit ProcessQueue(QObject *parent = nullptr);
    ~ProcessQueue() override;

    // Starts `commands`, at most `parallel` at once. Ends with `allDone` after every command
    // succeeded, or with `failed` at the first that did not (the others are stopped then).
    void start(const QList<Command> &commands, int parallel);
    // Stops every running process; reports nothing more.
    void stop();
    [[nodiscard]] bool running() const { return !m_running.isEmpty() || m_next < m_commands.size(); }

signals:
    void commandDone(const QString &label, const QString &output);
    void allDone();
    // `output` holds what the process printed (both channels); `notStarted` when it could not
    // be started at all.
    void failed(const Command &command, const QString &output, bool notStarted);

private:
    void startMore();

    QList<Command> m_commands;
    qsizetype m_next = 0;
    int m_parallel = 1;
    QList<QProcess *> m_running;
};

} // namespace Board
