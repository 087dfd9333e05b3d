#include "processqueue.h"

#include <QProcess>

namespace Board {

ProcessQueue::ProcessQueue(QObject *parent) : QObject(parent) {}

ProcessQueue::~ProcessQueue()
{
    stop();
    // The killed processes end at once: reaped here, they leave no warning behind.
    for (QProcess *process : findChildren<QProcess *>(Qt::FindDirectChildrenOnly)) {
        if (process->state() != QProcess::NotRunning)
            process->waitForFinished(1000);
    }
}

void ProcessQueue::start(const QList<Command> &commands, int parallel)
{
    stop();
    m_commands = commands;
    m_next = 0;
    m_parallel = qMax(1, parallel);
    if (m_commands.isEmpty()) {
        emit allDone();
        return;
    }
    startMore();
}

void ProcessQueue::stop()
{
    m_next = m_commands.size();
    const QList<QProcess *> running = std::exchange(m_running, {});
    for (QProcess *process : running) {
        process->disconnect(this);
        process->kill();
        // The process is reaped by QProcess once it has ended; nothing here waits for that.
        connect(process, &QProcess::finished, process, &QObject::deleteLater);
        connect(process, &QProcess::errorOccurred, process, &QObject::deleteLater);
    }
}

void ProcessQueue::startMore()
{
    while (m_running.size() < m_parallel && m_next < m_commands.size()) {
        const Command command = m_commands.at(m_next++);
        auto *process = new QProcess(this);
        process->setProcessChannelMode(QProcess::MergedChannels);
        m_running.append(process);
        connect(process, &QProcess::errorOccurred, this, [this, process, command](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart || !m_running.contains(process))
                return;
            m_running.removeOne(process);
            process->deleteLater();
            stop();
            emit failed(command, process->errorString(), true);
        });
        connect(process, &QProcess::finished, this, [this, process, command](int code, QProcess::ExitStatus status) {
            if (!m_running.contains(process))
                return;
            m_running.removeOne(process);
            process->deleteLater();
            const QString output = QString::fromLocal8Bit(process->readAll());
            if (status != QProcess::NormalExit || code != 0) {
                stop();
                emit failed(command, output, false);
                return;
            }
            emit commandDone(command.label, output);
            if (m_running.isEmpty() && m_next >= m_commands.size())
                emit allDone();
            else
                startMore();
        });
        process->start(command.program, command.arguments);
    }
}

} // namespace Board
