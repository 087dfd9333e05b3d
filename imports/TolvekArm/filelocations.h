#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// What the file panels ask of the file system: where a panel starts, the folder last used for
// each kind of file (kept in the settings), and whether a path is a folder or is there at all.
// Paths may be given as file URLs; folders are handed back as plain absolute paths.
class FileLocations : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString homeFolder READ homeFolder CONSTANT)

public:
    static FileLocations *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    explicit FileLocations(QObject *parent = nullptr);

    // The kinds of files whose folder is remembered: "projects", "sketches" and "robots" (robot
    // files exported and imported).
    [[nodiscard]] static bool isKind(const QString &kind);

    [[nodiscard]] static QString homeFolder();
    // The plain absolute path of `path` or of a file URL; "" for any other URL.
    Q_INVOKABLE [[nodiscard]] static QString localPath(const QString &path);
    Q_INVOKABLE [[nodiscard]] static QString urlOf(const QString &path);
    Q_INVOKABLE [[nodiscard]] static bool isFolder(const QString &path);
    Q_INVOKABLE [[nodiscard]] static bool exists(const QString &path);
    // The folder that holds `path`: "" for "".
    Q_INVOKABLE [[nodiscard]] static QString folderOf(const QString &path);
    // Whether two paths name the same file (through links too, once the file is there).
    Q_INVOKABLE [[nodiscard]] static bool sameFile(const QString &a, const QString &b);

    // The folder last used for `kind`, while it is still a folder; "" otherwise, and for an
    // unknown kind.
    Q_INVOKABLE [[nodiscard]] QString lastFolder(const QString &kind) const;
    // Remembers `folder` for `kind`; an unknown kind or a path that is no folder is ignored.
    Q_INVOKABLE void rememberFolder(const QString &kind, const QString &folder);
    // Where a panel for `kind` starts: the last folder used, else the folder of `fallbackPath`
    // while it is one, else the home folder.
    Q_INVOKABLE [[nodiscard]] QString startFolder(const QString &kind,
                                                  const QString &fallbackPath) const;
};
