#include "filelocations.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

namespace {

QString settingsKey(const QString &kind)
{
    return QStringLiteral("fileLocations/") + kind;
}

} // namespace

FileLocations::FileLocations(QObject *parent) : QObject(parent) {}

FileLocations *FileLocations::create(QQmlEngine *, QJSEngine *)
{
    return new FileLocations;
}

bool FileLocations::isKind(const QString &kind)
{
    return kind == QLatin1String("projects") || kind == QLatin1String("sketches") ||
           kind == QLatin1String("robots");
}

QString FileLocations::homeFolder()
{
    return QDir::homePath();
}

QString FileLocations::localPath(const QString &path)
{
    if (path.isEmpty())
        return QString();
    QString local = path;
    if (path.contains(QStringLiteral("://")) || path.startsWith(QLatin1String("file:"))) {
        const QUrl url(path);
        if (!url.isLocalFile())
            return QString();
        local = url.toLocalFile();
    }
    return QDir::cleanPath(QFileInfo(local).absoluteFilePath());
}

QString FileLocations::urlOf(const QString &path)
{
    const QString local = localPath(path);
    return local.isEmpty() ? QString() : QUrl::fromLocalFile(local).toString();
}

bool FileLocations::isFolder(const QString &path)
{
    const QString local = localPath(path);
    return !local.isEmpty() && QFileInfo(local).isDir();
}

bool FileLocations::exists(const QString &path)
{
    const QString local = localPath(path);
    return !local.isEmpty() && QFileInfo::exists(local);
}

QString FileLocations::folderOf(const QString &path)
{
    const QString local = localPath(path);
    return local.isEmpty() ? QString() : QFileInfo(local).absolutePath();
}

bool FileLocations::sameFile(const QString &a, const QString &b)
{
    const QString first = localPath(a);
    const QString second = localPath(b);
    if (first.isEmpty() || second.isEmpty())
        return false;
    if (first == second)
        return true;
    const QString canonicalFirst = QFileInfo(first).canonicalFilePath();
    return !canonicalFirst.isEmpty() && canonicalFirst == QFileInfo(second).canonicalFilePath();
}

QString FileLocations::lastFolder(const QString &kind) const
{
    if (!isKind(kind))
        return QString();
    const QString folder = QSettings().value(settingsKey(kind)).toString();
    return isFolder(folder) ? localPath(folder) : QString();
}

void FileLocations::rememberFolder(const QString &kind, const QString &folder)
{
    if (!isKind(kind) || !isFolder(folder))
        return;
    QSettings().setValue(settingsKey(kind), localPath(folder));
}

QString FileLocations::startFolder(const QString &kind, const QString &fallbackPath) const
{
    const QString last = lastFolder(kind);
    if (!last.isEmpty())
        return last;
    const QString fallback = folderOf(fallbackPath);
    if (!fallback.isEmpty() && isFolder(fallback))
        return fallback;
    return homeFolder();
}
