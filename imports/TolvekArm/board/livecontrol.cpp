#include "livecontrol.h"

#include "boardconnection.h"
#include "livefirmware.h"
#include "motionpreview.h"
#include "movementplan.h"
#include "projectdocument.h"
#include "robotlibrary.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include <cmath>

using RobotModels::Joint;
using RobotModels::RobotModel;

namespace {

const QString OWNER = QStringLiteral("live link");
// An angle is the plan's when it lies this close: the blocks hold tenths of a degree.
constexpr double SAME_ANGLE = 0.05;

// Whether the live firmware built for `a` is not the one for `b`: its bus, its timing, its
// channels or what it does when the link falls silent differ.
bool firmwareDiffers(const RobotModel &a, const RobotModel &b)
{
    return a.i2cAddress != b.i2cAddress || a.oscillatorHz != b.oscillatorHz
           || a.pwmFrequencyHz != b.pwmFrequencyHz || a.pwmDriverCode != b.pwmDriverCode
           || a.liveSilenceRelease != b.liveSilenceRelease
           || LiveFirmware::channelMask(a) != LiveFirmware::channelMask(b);
}

} // namespace

LiveControl *LiveControl::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    auto *board = qmlEngine->singletonInstance<BoardConnection *>(
        qmlTypeId("TolvekArm", 1, 0, "BoardConnection"));
    auto *preview = qmlEngine->singletonInstance<MotionPreview *>(
        qmlTypeId("TolvekArm", 1, 0, "MotionPreview"));
    return new LiveControl(ProjectDocument::of(qmlEngine), board, preview);
}

LiveControl::LiveControl(ProjectDocument *document, BoardConnection *board, MotionPreview *preview,
                         QObject *parent)
    : QObject(parent), m_document(document), m_board(board), m_preview(preview)
{
    m_lastModel = model();
    m_frames.setInterval(LiveMotion::STEP_MS);
    m_frames.setTimerType(Qt::PreciseTimer);
    connect(&m_frames, &QTimer::timeout, this, &LiveControl::frame);
    connect(&m_link, &Board::LiveLink::answered, this, &LiveControl::onAnswered);
    connect(&m_link, &Board::LiveLink::noAnswer, this, [this](int) {
        if (m_board)
            m_board->owners().release(OWNER);
        const QString port = m_link.port();
        if (!m_link.errorText().isEmpty()) {
            setBanner(m_link.errorText());
        } else {
            m_firmwareOffered = true;
            setBanner(QStringLiteral("The board on %1 does not answer as live. Upload the live "
                                     "firmware to it?").arg(port));
        }
        emit stateChanged();
    });
    connect(&m_link, &Board::LiveLink::stateChanged, this, [this] {
        if (m_link.state() == Board::LiveLink::Lost) {
            m_frames.stop();
            m_lostPort = m_link.port();
            if (m_board)
                m_board->owners().release(OWNER);
            setBanner(m_link.errorText() + QStringLiteral(" Live is off."));
        }
        emit stateChanged();
    });
    if (m_document) {
        connect(m_document->library(), &RobotLibrary::currentModelChanged, this,
                &LiveControl::onModelChanged);
    }
    if (m_preview)
        connect(m_preview, &MotionPreview::timeChanged, this, &LiveControl::followPlayhead);
    if (m_board) {
        connect(m_board, &BoardConnection::finished, this, [this](bool ok) {
            if (!m_uploading)
                return;
            m_uploading = false;
            emit stateChanged();
            if (ok)
                setLive(true);
            else
                setBanner(QStringLiteral("The live firmware was not uploaded: ") + m_board->statusText());
        });
    }
    // Closing the window holds or releases, as the robot's setting says.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { setLive(false); });
}

LiveControl::~LiveControl()
{
    if (m_link.state() == Board::LiveLink::Live)
        m_link.close(model().liveSilenceRelease);
}

const RobotModel &LiveControl::model() const
{
    static const RobotModel none;
    return m_document ? m_document->library()->model() : none;
}

QString LiveControl::state() const
{
    if (m_uploading)
        return QStringLiteral("connecting");
    switch (m_link.state()) {
    case Board::LiveLink::Connecting:
        return QStringLiteral("connecting");
    case Board::LiveLink::Live:
        return QStringLiteral("live");
    case Board::LiveLink::Lost:
        return QStringLiteral("lost");
    case Board::LiveLink::Closed:
        break;
    }
    return QStringLiteral("off");
}

QString LiveControl::stateText() const
{
    if (m_uploading)
        return QStringLiteral("Uploading the live firmware…");
    switch (m_link.state()) {
    case Board::LiveLink::Connecting:
        return QStringLiteral("Connecting to %1…").arg(m_link.port());
    case Board::LiveLink::Live:
        return QStringLiteral("Live on %1").arg(m_link.port());
    case Board::LiveLink::Lost:
        return QStringLiteral("Lost %1").arg(m_lostPort);
    case Board::LiveLink::Closed:
        break;
    }
    return QStringLiteral("Live off");
}

void LiveControl::setBanner(const QString &text)
{
    if (text == m_banner)
        return;
    m_banner = text;
    emit bannerChanged();
}

void LiveControl::toggle()
{
    setLive(m_link.state() != Board::LiveLink::Live && m_link.state() != Board::LiveLink::Connecting);
}

void LiveControl::setLive(bool on)
{
    const Board::LiveLink::State now = m_link.state();
    if (!on) {
        m_frames.stop();
        if (now == Board::LiveLink::Live || now == Board::LiveLink::Connecting)
            m_link.close(model().liveSilenceRelease);
        else if (now == Board::LiveLink::Lost)
            m_link.close(false); // the lost state is acknowledged
        if (m_board)
            m_board->owners().release(OWNER);
        return;
    }
    if (now == Board::LiveLink::Live || now == Board::LiveLink::Connecting || m_uploading || !m_board)
        return;
    m_firmwareOffered = false;
    setBanner(QString());
    const QString port = m_board->port();
    if (port.isEmpty()) {
        setBanner(QStringLiteral("No port is chosen. Plug in the board and choose its port."));
        emit stateChanged();
        return;
    }
    // The monitor gives the port up, as it does for an upload; an upload keeps it.
    if (m_board->portOwner() == u"monitor")
        m_board->closeMonitor();
    if (m_board->busy() || !m_board->owners().claim(OWNER)) {
        setBanner(QStringLiteral("The port is in use by the %1.")
                      .arg(m_board->busy() ? QStringLiteral("upload") : m_board->portOwner()));
        emit stateChanged();
        return;
    }
    m_link.open(port);
}

void LiveControl::onAnswered()
{
    const LiveProtocol::VersionInfo &version = m_link.version();
    if (version.protocolVersion != LiveProtocol::PROTOCOL_VERSION
        || version.firmwareVersion != LiveFirmware::FIRMWARE_VERSION
        || version.channelMask != LiveFirmware::channelMask(model())) {
        m_link.close(false);
        if (m_board)
            m_board->owners().release(OWNER);
        m_firmwareOffered = true;
        setBanner(QStringLiteral("The board on %1 runs the live firmware of another robot or "
                                 "version. Upload the live firmware for this robot?")
                      .arg(m_link.port()));
        emit stateChanged();
        return;
    }
    m_lastModel = model();
    m_motion.setModel(m_lastModel);
    m_motion.releaseAll();
    m_lastSent.clear();
    followPlayhead();
    m_sinceFrame.start();
    frame();
    m_frames.start();
}

void LiveControl::stop()
{
    if (m_preview)
        m_preview->setPlaying(false);
    if (!live())
        return;
    m_motion.releaseAll();
    m_link.sendReleaseAll();
    m_lastSent = m_motion.frame();
    setBanner(QString());
}

void LiveControl::uploadFirmware()
{
    if (!m_board || m_board->busy() || m_uploading)
        return;
    setLive(false);
    m_firmwareOffered = false;
    setBanner(QString());
    m_uploading = true;
    emit stateChanged();
    m_board->uploadWithoutMonitor(LiveFirmware::generate(model()));
}

double LiveControl::jogAngle(const QString &jointId) const
{
    if (m_jog.contains(jointId))
        return m_jog.value(jointId);
    if (m_preview)
        return m_preview->angleOf(jointId);
    return 0.0;
}

void LiveControl::jog(const QString &jointId, double angle)
{
    const Joint *joint = RobotModels::findJoint(&model(), jointId);
    if (!joint || !std::isfinite(angle))
        return;
    angle = PlanMath::roundTo(std::clamp(angle, std::min(joint->mechMin, joint->mechMax),
                                         std::max(joint->mechMin, joint->mechMax)), 1);
    m_jog.insert(jointId, angle);
    ++m_jogRevision;
    emit jogChanged();
    if (live())
        m_motion.setTarget(jointId, angle, LiveMotion::Speed::Rated);
}

void LiveControl::followPlayhead()
{
    if (!live() || !m_preview)
        return;
    for (const Joint &joint : model().joints) {
        const double angle = m_preview->angleAt(joint.id, m_preview->time());
        m_jog.insert(joint.id, angle);
        m_motion.setTarget(joint.id, angle, LiveMotion::Speed::Rated);
    }
    ++m_jogRevision;
    emit jogChanged();
}

void LiveControl::onModelChanged()
{
    const RobotModel before = m_lastModel;
    m_lastModel = model();
    if (!live())
        return;
    if (firmwareDiffers(before, m_lastModel)) {
        setLive(false);
        m_firmwareOffered = true;
        setBanner(QStringLiteral("The robot's bus or channel settings changed. Upload the live "
                                 "firmware again to go on live?"));
        emit stateChanged();
        return;
    }
    m_motion.setModel(m_lastModel);
    // The servo goes to the value being edited: its start angle at the rated speed, a limit or
    // a pulse width slowly.
    for (const Joint &joint : m_lastModel.joints) {
        const Joint *old = RobotModels::findJoint(&before, joint.id);
        if (!old)
            continue;
        std::optional<double> target;
        LiveMotion::Speed speed = LiveMotion::Speed::Approach;
        if (joint.homeAngle != old->homeAngle) {
            target = joint.homeAngle;
            speed = LiveMotion::Speed::Rated;
        } else if (joint.mechMin != old->mechMin) {
            target = joint.mechMin;
        } else if (joint.mechMax != old->mechMax) {
            target = joint.mechMax;
        } else if (joint.minPulseUs != old->minPulseUs) {
            target = LiveMotion::pulseAngle(joint, false);
        } else if (joint.maxPulseUs != old->maxPulseUs) {
            target = LiveMotion::pulseAngle(joint, true);
        } else if (joint.inverted != old->inverted) {
            target = jogAngle(joint.id);
        }
        if (!target)
            continue;
        m_motion.setTarget(joint.id, *target, speed);
        m_jog.insert(joint.id, PlanMath::roundTo(*target, 1));
        ++m_jogRevision;
        emit jogChanged();
    }
}

void LiveControl::frame()
{
    const double seconds = m_sinceFrame.isValid() ? m_sinceFrame.restart() / 1000.0 : 0.0;
    m_motion.step(seconds);
    if (const auto &rule = m_motion.heldBack())
        setBanner(LiveMotion::heldBackText(*rule, model()));
    else if (m_banner.startsWith(u"Not sent to the arm"))
        setBanner(QString());
    QList<std::pair<int, quint16>> pairs = m_motion.frame();
    if (pairs == m_lastSent)
        return;
    m_lastSent = pairs;
    m_link.sendPose(pairs);
}

QVariantList LiveControl::recordPose()
{
    QVariantList ids;
    if (!m_document || !m_preview)
        return ids;
    MovementPlan *plan = m_document->plan();
    const double time = PlanMath::roundTo(m_preview->time(), 2);
    // The plan's pose there: where each servo is, or goes to when one of its blocks starts
    // right there (a pose recorded before).
    QHash<QString, double> planned;
    for (const Joint &joint : model().joints)
        planned.insert(joint.id, m_preview->angleAt(joint.id, m_preview->time()));
    for (const PlanMath::Block &block : plan->snapshotBlocks()) {
        if (std::abs(block.startTime - time) < PlanMath::EPSILON && planned.contains(block.jointId))
            planned.insert(block.jointId, plan->resolvedTarget(block.blockId));
    }
    // What each servo records: its jog angle, or for a gripper the command nearest to it (a
    // gripper goes to its commands only).
    struct Change
    {
        QString jointId;
        double angle = 0.0;
        QString commandId;
    };
    QList<Change> changes;
    for (const Joint &joint : model().joints) {
        if (!m_jog.contains(joint.id))
            continue;
        Change change{joint.id, m_jog.value(joint.id), QString()};
        if (joint.role == RobotModels::JointRole::Gripper) {
            const RobotModels::GripperCommand *nearest = nullptr;
            for (const RobotModels::GripperCommand &command : joint.commands.value_or(QList<RobotModels::GripperCommand>{})) {
                if (!nearest || std::abs(command.angle - change.angle) < std::abs(nearest->angle - change.angle))
                    nearest = &command;
            }
            if (!nearest)
                continue;
            change.angle = nearest->angle;
            change.commandId = nearest->id;
        }
        if (std::abs(change.angle - planned.value(joint.id)) >= SAME_ANGLE)
            changes.append(change);
    }
    if (changes.isEmpty())
        return ids;
    // One gesture: the whole recording is one undo step.
    const int gesture = m_document->newGesture();
    for (const Change &change : std::as_const(changes)) {
        const int id = plan->addBlock(change.jointId, time, gesture);
        if (id < 0)
            continue;
        if (!change.commandId.isEmpty())
            plan->setGripperCommand(id, change.commandId, gesture);
        else
            plan->setTargetAngle(id, change.angle, gesture);
        plan->setNaturalDuration(id, true, gesture);
        ids.append(id);
    }
    m_document->endGesture(gesture);
    return ids;
}
