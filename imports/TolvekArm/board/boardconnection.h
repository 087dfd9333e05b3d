#pragma once

#include "portlist.h"
#include "portowner.h"
#include "serialmonitor.h"
#include "sketchbuilder.h"
#include "uploader.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class ProjectDocument;

// The serial monitor's lines: `time` ("14:03:07.125") and `text`. At most 5000; the oldest go.
class MonitorLines : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;
    enum Role { TimeRole = Qt::UserRole + 1, TextRole };
    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    void append(const Board::MonitorLine &line);
    void clear();
    // The line at `row` as "time  text", for tests and copying; "" outside.
    Q_INVOKABLE [[nodiscard]] QString lineAt(int row) const;

signals:
    void countChanged();

private:
    QList<Board::MonitorLine> m_lines;
};

// The board at the end of the cable, for the Code view: building the sketch, the ports, the
// upload and the serial monitor. One thing at a time has the port (`portOwner`).
class BoardConnection : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // "idle", "building" or "uploading".
    Q_PROPERTY(QString activity READ activity NOTIFY activityChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY activityChanged)
    // 0 to 1, while building or uploading.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    // The outcome of the last build or upload: its text and kind ("", "ok", "error", "info").
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(QString statusKind READ statusKind NOTIFY statusChanged)
    // The tools' own words on the last failure.
    Q_PROPERTY(QString statusDetails READ statusDetails NOTIFY statusChanged)
    // The sketch line (from 1) of the last compiler error; 0 for none.
    Q_PROPERTY(int errorLine READ errorLine NOTIFY statusChanged)
    // The last upload found no answer at 115 200 baud: a retry at 57 600 is offered.
    Q_PROPERTY(bool canRetrySlow READ canRetrySlow NOTIFY statusChanged)
    // The last upload or build failed because a library is missing: a sketchbook may be chosen.
    Q_PROPERTY(bool libraryMissing READ libraryMissing NOTIFY statusChanged)
    // Flash and SRAM of the last sketch built, against the Uno's room; 0 before a build.
    Q_PROPERTY(int flashBytes READ flashBytes NOTIFY sizesChanged)
    Q_PROPERTY(int sramBytes READ sramBytes NOTIFY sizesChanged)
    Q_PROPERTY(int flashLimit READ flashLimit CONSTANT)
    Q_PROPERTY(int sramLimit READ sramLimit CONSTANT)
    // The serial ports: records { path, description, isUno }, Unos first.
    Q_PROPERTY(QVariantList ports READ ports NOTIFY portsChanged)
    // A view shows the ports: only then are they read, at once and every second after.
    Q_PROPERTY(bool portsWatched READ portsWatched WRITE setPortsWatched NOTIFY portsWatchedChanged)
    // The project's port.
    Q_PROPERTY(QString port READ port WRITE setPort NOTIFY portChanged)
    // The Arduino sketchbook, whose "libraries" folder the build takes libraries from; kept in
    // the settings, ~/Arduino at first.
    Q_PROPERTY(QString sketchbookFolder READ sketchbookFolder WRITE setSketchbookFolder NOTIFY
                   sketchbookFolderChanged)
    // "closed", "open" or "disconnected".
    Q_PROPERTY(QString monitorState READ monitorState NOTIFY monitorChanged)
    Q_PROPERTY(QString monitorPort READ monitorPort NOTIFY monitorChanged)
    // Why the monitor could not open the port; "" once it did.
    Q_PROPERTY(QString monitorError READ monitorError NOTIFY monitorChanged)
    Q_PROPERTY(int monitorBaud READ monitorBaud NOTIFY monitorChanged)
    Q_PROPERTY(MonitorLines *monitorLines READ monitorLines CONSTANT)
    // Who has the port: "", "upload", "monitor" or "live link".
    Q_PROPERTY(QString portOwner READ portOwner NOTIFY portOwnerChanged)

public:
    static BoardConnection *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    explicit BoardConnection(ProjectDocument *document, QObject *parent = nullptr);

    [[nodiscard]] QString activity() const { return m_activity; }
    [[nodiscard]] bool busy() const { return m_activity != u"idle"; }
    [[nodiscard]] double progress() const { return m_progress; }
    [[nodiscard]] QString statusText() const { return m_statusText; }
    [[nodiscard]] QString statusKind() const { return m_statusKind; }
    [[nodiscard]] QString statusDetails() const { return m_statusDetails; }
    [[nodiscard]] int errorLine() const { return m_errorLine; }
    [[nodiscard]] bool canRetrySlow() const { return m_canRetrySlow; }
    [[nodiscard]] bool libraryMissing() const { return m_libraryMissing; }
    [[nodiscard]] int flashBytes() const { return m_flash; }
    [[nodiscard]] int sramBytes() const { return m_sram; }
    [[nodiscard]] static int flashLimit() { return Board::UNO_FLASH_BYTES; }
    [[nodiscard]] static int sramLimit() { return Board::UNO_SRAM_BYTES; }
    [[nodiscard]] QVariantList ports() const;
    [[nodiscard]] bool portsWatched() const { return m_portList.watched(); }
    void setPortsWatched(bool watched);
    [[nodiscard]] QString port() const;
    void setPort(const QString &port);
    [[nodiscard]] QString sketchbookFolder() const;
    void setSketchbookFolder(const QString &folder);
    [[nodiscard]] QString monitorState() const;
    [[nodiscard]] QString monitorPort() const { return m_monitor.port(); }
    [[nodiscard]] int monitorBaud() const { return m_monitorBaud; }
    [[nodiscard]] QString monitorError() const { return m_monitor.errorText(); }
    [[nodiscard]] MonitorLines *monitorLines() { return &m_lines; }
    [[nodiscard]] QString portOwner() const { return m_owner.owner(); }

    // The baud rate the sketch opens its serial port at (Serial.begin); 9600 when it says none.
    [[nodiscard]] static int sketchBaud(const QString &sketch);

    // Builds `sketch` in the background.
    Q_INVOKABLE void build(const QString &sketch);
    // Builds `sketch` when needed and uploads it to the port; the monitor opens after it.
    Q_INVOKABLE void upload(const QString &sketch);
    // The upload of `sketch` without the monitor after it (the live firmware, whose port the
    // live link takes).
    void uploadWithoutMonitor(const QString &sketch);
    // The one owner of the port, which the live link claims as the upload and the monitor do.
    [[nodiscard]] Board::PortOwner &owners() { return m_owner; }
    // The last upload again, at 57 600 baud.
    Q_INVOKABLE void retryUploadSlow();
    // Stops the build or the upload.
    Q_INVOKABLE void cancel();
    // Opens the monitor on the port, at the baud rate `sketch` uses (the last built sketch's
    // when "").
    Q_INVOKABLE void openMonitor(const QString &sketch = QString());
    Q_INVOKABLE void closeMonitor();
    Q_INVOKABLE void clearMonitor();
    Q_INVOKABLE void refreshPorts();

signals:
    void activityChanged();
    void progressChanged();
    void statusChanged();
    void sizesChanged();
    void portsChanged();
    void portsWatchedChanged();
    void portChanged();
    void sketchbookFolderChanged();
    void monitorChanged();
    void portOwnerChanged();
    // A build or an upload ended (after the status is set).
    void finished(bool ok);

private:
    void setActivity(const QString &activity);
    void setProgress(double progress);
    void setStatus(const QString &kind, const QString &text, const QString &details = {},
                   int errorLine = 0, bool retrySlow = false, bool libraryMissing = false);
    void startBuild(const QString &sketch);
    void startUpload(int baud);
    void onBuilt(const Board::BuildResult &result);
    void onUploaded(const Board::UploadResult &result);
    [[nodiscard]] Board::Toolchain toolchain() const;

    QPointer<ProjectDocument> m_document;
    Board::SketchBuilder m_builder;
    Board::Uploader m_uploader;
    Board::PortList m_portList;
    Board::SerialMonitor m_monitor;
    Board::PortOwner m_owner;
    MonitorLines m_lines;
    QString m_activity = QStringLiteral("idle");
    double m_progress = 0;
    QString m_statusText;
    QString m_statusKind;
    QString m_statusDetails;
    int m_errorLine = 0;
    bool m_canRetrySlow = false;
    bool m_libraryMissing = false;
    int m_flash = 0;
    int m_sram = 0;
    bool m_uploadAfterBuild = false;
    bool m_monitorAfterUpload = true;
    QString m_hexFile;
    QString m_uploadPort;
    int m_sketchBaud = 9600;
    int m_monitorBaud = 9600;
    QString m_fallbackPort; // the port while no project document is there
};
