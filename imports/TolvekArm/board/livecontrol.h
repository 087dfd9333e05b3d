#pragma once

#include "livelink.h"
#include "livemotion.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class BoardConnection;
class MotionPreview;
class ProjectDocument;

// Live: the real servos follow the app. While live, the pose at the playhead drives the arm
// (scrubbing and playback), an edit of a servo's start angle, limits, pulse widths or reversed
// setting moves that servo to the value being edited, and the "Move to" sliders jog it. Every
// pose goes through LiveMotion: the sketch's ticks, the rated speed (slow while calibrating),
// the mechanical limits, no pose that breaks a rule. The link holds the board's port (as the
// upload and the monitor do, one at a time).
class LiveControl : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // "off", "connecting", "live" or "lost".
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool live READ live NOTIFY stateChanged)
    // What the switch says: "Live off", "Connecting to ⟨port⟩…", "Live on ⟨port⟩",
    // "Lost ⟨port⟩".
    Q_PROPERTY(QString stateText READ stateText NOTIFY stateChanged)
    // The board did not answer as live: the live firmware may be uploaded (uploadFirmware()).
    Q_PROPERTY(bool firmwareOffered READ firmwareOffered NOTIFY stateChanged)
    // Why Live is off or what it holds back: a lost port, no answer, a pose that breaks a rule.
    Q_PROPERTY(QString banner READ banner NOTIFY bannerChanged)
    // The live firmware's version on the board, 0 before it answered.
    Q_PROPERTY(int firmwareVersion READ firmwareVersion NOTIFY stateChanged)
    // Changes whenever a jog angle does; views read them through jogAngle().
    Q_PROPERTY(int jogRevision READ jogRevision NOTIFY jogChanged)

public:
    static LiveControl *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    LiveControl(ProjectDocument *document, BoardConnection *board, MotionPreview *preview,
                QObject *parent = nullptr);
    ~LiveControl() override;

    [[nodiscard]] QString state() const;
    [[nodiscard]] bool live() const { return m_link.state() == Board::LiveLink::Live; }
    [[nodiscard]] QString stateText() const;
    [[nodiscard]] bool firmwareOffered() const { return m_firmwareOffered; }
    [[nodiscard]] QString banner() const { return m_banner; }
    [[nodiscard]] int firmwareVersion() const { return m_link.version().firmwareVersion; }
    [[nodiscard]] int jogRevision() const { return m_jogRevision; }

    // Turns Live on (on the project's port) or off; off holds or releases the servos as the
    // robot's setting says.
    Q_INVOKABLE void setLive(bool on);
    Q_INVOKABLE void toggle();
    // Stop: every servo released at once; Live stays on.
    Q_INVOKABLE void stop();
    // Builds and uploads the live firmware for the current robot, then turns Live on.
    Q_INVOKABLE void uploadFirmware();
    // The joint's jog angle ("Move to"), degrees; the pose at the playhead until it is jogged.
    Q_INVOKABLE [[nodiscard]] double jogAngle(const QString &jointId) const;
    // Jogs the joint to `angle` within its limits, at the rated speed.
    Q_INVOKABLE void jog(const QString &jointId, double angle);
    // Adds, at the playhead, one block per servo whose jog angle differs from the plan's pose
    // there (where a block of it starting there goes): that angle as its target, natural speed
    // (a gripper: the command nearest to it); one undo step. Returns the blocks' ids.
    Q_INVOKABLE QVariantList recordPose();

    // The servos' motion, for tests.
    [[nodiscard]] const LiveMotion::Motion &motion() const { return m_motion; }

signals:
    void stateChanged();
    void bannerChanged();
    void jogChanged();

private:
    void setBanner(const QString &text);
    void followPlayhead();
    void onModelChanged();
    void onAnswered();
    void frame();
    [[nodiscard]] const RobotModels::RobotModel &model() const;

    QPointer<ProjectDocument> m_document;
    QPointer<BoardConnection> m_board;
    QPointer<MotionPreview> m_preview;
    Board::LiveLink m_link;
    LiveMotion::Motion m_motion;
    QTimer m_frames;
    QElapsedTimer m_sinceFrame;
    QHash<QString, double> m_jog;
    QList<std::pair<int, quint16>> m_lastSent;
    RobotModels::RobotModel m_lastModel;
    QString m_banner;
    QString m_lostPort;
    bool m_firmwareOffered = false;
    bool m_uploading = false;
    int m_jogRevision = 0;
};
