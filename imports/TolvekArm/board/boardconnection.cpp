#include "boardconnection.h"

#include "projectdocument.h"

#include <QDir>
#include <QFileInfo>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSettings>

namespace {

const QString UPLOAD = QStringLiteral("upload");
const QString MONITOR = QStringLiteral("monitor");
constexpr int MAX_LINES = 5000;

} // namespace

int MonitorLines::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant MonitorLines::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const Board::MonitorLine &line = m_lines.at(index.row());
    if (role == TimeRole)
        return line.time.toString(QStringLiteral("HH:mm:ss.zzz"));
    if (role == TextRole || role == Qt::DisplayRole)
        return line.text;
    return {};
}

QHash<int, QByteArray> MonitorLines::roleNames() const
{
    return {{TimeRole, "time"}, {TextRole, "text"}};
}

void MonitorLines::append(const Board::MonitorLine &line)
{
    if (m_lines.size() >= MAX_LINES) {
        beginRemoveRows({}, 0, 0);
        m_lines.removeFirst();
        endRemoveRows();
    }
    beginInsertRows({}, int(m_lines.size()), int(m_lines.size()));
    m_lines.append(line);
    endInsertRows();
    emit countChanged();
}

void MonitorLines::clear()
{
    beginResetModel();
    m_lines.clear();
    endResetModel();
    emit countChanged();
}

QString MonitorLines::lineAt(int row) const
{
    if (row < 0 || row >= m_lines.size())
        return {};
    return data(index(row), TimeRole).toString() + QStringLiteral("  ") + m_lines.at(row).text;
}

BoardConnection *BoardConnection::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    auto *document = qmlEngine->singletonInstance<ProjectDocument *>(
        qmlTypeId("TolvekArm", 1, 0, "ProjectDocument"));
    return new BoardConnection(document);
}

BoardConnection::BoardConnection(ProjectDocument *document, QObject *parent)
    : QObject(parent), m_document(document)
{
    connect(&m_builder, &Board::SketchBuilder::progress, this, [this](int done, int total, const QString &) {
        // An upload after the build gives the build the first fifth of the bar.
        const double part = total > 0 ? double(done) / total : 0;
        setProgress(m_uploadAfterBuild ? 0.2 * part : part);
    });
    connect(&m_builder, &Board::SketchBuilder::finished, this, &BoardConnection::onBuilt);
    connect(&m_uploader, &Board::Uploader::progress, this,
            [this](int percent) { setProgress(0.2 + 0.8 * percent / 100.0); });
    connect(&m_uploader, &Board::Uploader::finished, this, &BoardConnection::onUploaded);
    connect(&m_portList, &Board::PortList::portsChanged, this, &BoardConnection::portsChanged);
    connect(&m_monitor, &Board::SerialMonitor::lineReceived, this,
            [this](const Board::MonitorLine &line) { m_lines.append(line); });
    connect(&m_monitor, &Board::SerialMonitor::stateChanged, this, [this] {
        if (m_monitor.state() != Board::SerialMonitor::Open)
            m_owner.release(MONITOR);
        emit monitorChanged();
    });
    connect(&m_owner, &Board::PortOwner::ownerChanged, this, &BoardConnection::portOwnerChanged);
    if (m_document)
        connect(m_document, &ProjectDocument::portChanged, this, &BoardConnection::portChanged);
}

QVariantList BoardConnection::ports() const
{
    QVariantList list;
    for (const Board::PortEntry &entry : m_portList.ports())
        list.append(QVariantMap{{"path", entry.path}, {"description", entry.description},
                                {"isUno", entry.isUno}});
    return list;
}

void BoardConnection::setPortsWatched(bool watched)
{
    if (watched == portsWatched())
        return;
    m_portList.setWatched(watched);
    emit portsWatchedChanged();
}

QString BoardConnection::port() const
{
    return m_document ? m_document->port() : m_fallbackPort;
}

void BoardConnection::setPort(const QString &port)
{
    if (m_document) {
        m_document->setPort(port);
    } else if (port != m_fallbackPort) {
        m_fallbackPort = port;
        emit portChanged();
    }
}

QString BoardConnection::sketchbookFolder() const
{
    return Board::sketchbookFolder();
}

void BoardConnection::setSketchbookFolder(const QString &folder)
{
    const QString path = folder.startsWith(u"file:") ? QUrl(folder).toLocalFile() : folder;
    if (path.isEmpty() || path == sketchbookFolder() || QDir::isRelativePath(path))
        return;
    QSettings().setValue(Board::SKETCHBOOK_SETTING.toString(), QDir::cleanPath(path));
    emit sketchbookFolderChanged();
}

QString BoardConnection::monitorState() const
{
    switch (m_monitor.state()) {
    case Board::SerialMonitor::Open:
        return QStringLiteral("open");
    case Board::SerialMonitor::Disconnected:
        return QStringLiteral("disconnected");
    case Board::SerialMonitor::Closed:
        break;
    }
    return QStringLiteral("closed");
}

int BoardConnection::sketchBaud(const QString &sketch)
{
    static const QRegularExpression begin(QStringLiteral(R"(Serial\s*\.\s*begin\s*\(\s*(\d+))"));
    const QRegularExpressionMatch match = begin.match(sketch);
    const int baud = match.hasMatch() ? match.captured(1).toInt() : 0;
    return baud > 0 ? baud : 9600;
}

Board::Toolchain BoardConnection::toolchain() const
{
    return Board::userToolchain();
}

void BoardConnection::setActivity(const QString &activity)
{
    if (activity == m_activity)
        return;
    m_activity = activity;
    emit activityChanged();
}

void BoardConnection::setProgress(double progress)
{
    if (qFuzzyCompare(progress + 1, m_progress + 1))
        return;
    m_progress = progress;
    emit progressChanged();
}

void BoardConnection::setStatus(const QString &kind, const QString &text, const QString &details,
                                int errorLine, bool retrySlow, bool libraryMissing)
{
    m_statusKind = kind;
    m_statusText = text;
    m_statusDetails = details;
    m_errorLine = errorLine;
    m_canRetrySlow = retrySlow;
    m_libraryMissing = libraryMissing;
    emit statusChanged();
}

void BoardConnection::build(const QString &sketch)
{
    if (busy())
        return;
    m_uploadAfterBuild = false;
    startBuild(sketch);
}

void BoardConnection::upload(const QString &sketch)
{
    if (busy())
        return;
    m_monitorAfterUpload = true;
    m_uploadAfterBuild = true;
    m_uploadPort = port();
    startBuild(sketch);
}

void BoardConnection::uploadWithoutMonitor(const QString &sketch)
{
    if (busy())
        return;
    upload(sketch);
    m_monitorAfterUpload = false;
}

void BoardConnection::startBuild(const QString &sketch)
{
    if (sketch.trimmed().isEmpty()) {
        setStatus(QStringLiteral("error"), QStringLiteral("There is no sketch to build: convert the timeline first."));
        emit finished(false);
        return;
    }
    m_sketchBaud = sketchBaud(sketch);
    setStatus(QString(), QStringLiteral("Building…"));
    setProgress(0);
    setActivity(QStringLiteral("building"));
    m_builder.start(sketch, toolchain());
}

void BoardConnection::onBuilt(const Board::BuildResult &result)
{
    if (result.outcome != Board::BuildResult::Built) {
        m_uploadAfterBuild = false;
        setActivity(QStringLiteral("idle"));
        setProgress(0);
        const bool cancelled = result.outcome == Board::BuildResult::Cancelled;
        setStatus(cancelled ? QStringLiteral("info") : QStringLiteral("error"), result.message,
                  result.details, result.errorLine, false,
                  result.message.contains(QStringLiteral("Library Manager")));
        emit finished(false);
        return;
    }
    m_flash = result.flashBytes;
    m_sram = result.sramBytes;
    m_hexFile = result.hexFile;
    emit sizesChanged();
    if (m_uploadAfterBuild) {
        m_uploadAfterBuild = false;
        startUpload(Board::UNO_BAUD);
        return;
    }
    setActivity(QStringLiteral("idle"));
    setProgress(1);
    setStatus(QStringLiteral("ok"), result.fromCache ? QStringLiteral("Built (unchanged since the last build).")
                                                     : QStringLiteral("Built."));
    emit finished(true);
}

void BoardConnection::startUpload(int baud)
{
    // The monitor gives the port up before the upload takes it.
    if (m_owner.owner() == MONITOR)
        closeMonitor();
    if (!m_owner.claim(UPLOAD)) {
        setActivity(QStringLiteral("idle"));
        setStatus(QStringLiteral("error"), QStringLiteral("The port is in use by the ") + m_owner.owner()
                                               + QStringLiteral("."));
        emit finished(false);
        return;
    }
    setActivity(QStringLiteral("uploading"));
    setProgress(0.2);
    setStatus(QString(), QStringLiteral("Uploading to ") + m_uploadPort + QStringLiteral("…"));
    m_uploader.start(m_hexFile, m_uploadPort, baud, qEnvironmentVariable("ORVANE_AVRDUDE"));
}

void BoardConnection::onUploaded(const Board::UploadResult &result)
{
    m_owner.release(UPLOAD);
    setActivity(QStringLiteral("idle"));
    if (result.outcome == Board::UploadResult::Uploaded) {
        setProgress(1);
        setStatus(QStringLiteral("ok"), QStringLiteral("Uploaded to ") + m_uploadPort + QStringLiteral("."),
                  result.details);
        emit finished(true);
        if (m_monitorAfterUpload)
            openMonitor();
        return;
    }
    setProgress(0);
    setStatus(result.outcome == Board::UploadResult::Cancelled ? QStringLiteral("info")
                                                               : QStringLiteral("error"),
              result.message, result.details, 0, result.problem == Board::UploadResult::NoAnswer);
    emit finished(false);
}

void BoardConnection::retryUploadSlow()
{
    if (busy() || m_hexFile.isEmpty() || !QFileInfo::exists(m_hexFile))
        return;
    startUpload(Board::OLD_BOOTLOADER_BAUD);
}

void BoardConnection::cancel()
{
    m_uploadAfterBuild = false;
    if (m_builder.running())
        m_builder.cancel();
    else if (m_uploader.running())
        m_uploader.cancel();
}

void BoardConnection::openMonitor(const QString &sketch)
{
    if (!sketch.isEmpty())
        m_sketchBaud = sketchBaud(sketch);
    const QString path = m_activity == u"idle" ? port() : QString();
    if (path.isEmpty()) {
        if (!busy())
            setStatus(QStringLiteral("error"), QStringLiteral("No port is chosen. Plug in the board and choose its port."));
        return;
    }
    if (!m_owner.claim(MONITOR))
        return;
    m_monitorBaud = m_sketchBaud;
    // A failure shows in the monitor's panel.
    if (!m_monitor.open(path, m_monitorBaud))
        m_owner.release(MONITOR);
    emit monitorChanged();
}

void BoardConnection::closeMonitor()
{
    m_monitor.close();
    m_owner.release(MONITOR);
}

void BoardConnection::clearMonitor()
{
    m_lines.clear();
}

void BoardConnection::refreshPorts()
{
    m_portList.refresh();
}
