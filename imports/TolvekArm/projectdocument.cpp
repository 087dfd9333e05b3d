#include "projectdocument.h"

#include "movementplan.h"
#include "projectloader.h"
#include "robotlibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QQmlEngine>
#include <QSaveFile>
#include <QSettings>
#include <QUrl>

#include <utility>

namespace {

constexpr qsizetype RECENT_LIMIT = 10;
const QString RECENT_KEY = QStringLiteral("recentProjects");

// A path as QML hands it over: a file URL or a plain path.
QString localPath(const QString &path)
{
    if (path.startsWith(QLatin1String("file:")))
        return QUrl(path).toLocalFile();
    return path;
}

QString quotedName(const QString &path)
{
    return QStringLiteral("“%1”").arg(QFileInfo(path).fileName());
}

} // namespace

ProjectDocument::ProjectDocument(QObject *parent)
    : QObject(parent), m_editor({RobotModels::tolvekArmDemo(), {}, 1}),
      m_library(new RobotLibrary(m_editor, this)),
      m_plan(new MovementPlan(m_editor, m_library, this))
{
    // The parts belong to the document, also when the engine hands them out as singletons.
    QQmlEngine::setObjectOwnership(m_library, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(m_plan, QQmlEngine::CppOwnership);
    m_editor.setListener([this](const ProjectHistory::Step &step, bool forward) {
        onStepApplied(step, forward);
    });
    connect(this, &ProjectDocument::historyChanged, this, &ProjectDocument::updateModified);
    m_recoveryTimer.setSingleShot(true);
    m_recoveryTimer.setInterval(RECOVERY_DELAY_MS);
    connect(&m_recoveryTimer, &ClockTimer::timeout, this, &ProjectDocument::writeRecovery);
}

ProjectDocument::~ProjectDocument()
{
    // A clean exit leaves no recovery copy behind; a copy of an earlier session that the user has
    // not answered for yet stays for the next start.
    if (!m_keepRecovery)
        removeRecoveryCopy();
    m_offeredLock.reset();
    // The plan listens to the library: it goes first.
    delete m_plan;
    delete m_library;
}

ProjectDocument *ProjectDocument::create(QQmlEngine *, QJSEngine *)
{
    return new ProjectDocument(nullptr);
}

ProjectDocument *ProjectDocument::of(QQmlEngine *qmlEngine)
{
    return qmlEngine->singletonInstance<ProjectDocument *>(
        qmlTypeId("TolvekArm", 1, 0, "ProjectDocument"));
}

RobotLibrary *ProjectDocument::library() const
{
    return m_library.data();
}

MovementPlan *ProjectDocument::plan() const
{
    return m_plan.data();
}

ProjectSnapshot ProjectDocument::snapshot() const
{
    return m_editor.project();
}

void ProjectDocument::restore(const ProjectSnapshot &snapshot)
{
    const bool modelChanged = snapshot.model != m_editor.project().model;
    m_editor.restore(snapshot);
    m_plan->resetBlocks();
    // A model replacement re-validates the plan by itself.
    if (modelChanged)
        m_library->modelReplaced();
    else
        m_plan->touch();
    emit historyChanged();
}

void ProjectDocument::onStepApplied(const ProjectHistory::Step &step, bool forward)
{
    m_plan->applyStep(step, forward);
    // A model replacement re-validates the plan by itself.
    if (step.modelAfter)
        m_library->modelReplaced();
    else
        m_plan->touch();
    emit historyChanged();
}

bool ProjectDocument::canUndo() const
{
    return m_editor.history().canUndo();
}

bool ProjectDocument::canRedo() const
{
    return m_editor.history().canRedo();
}

QString ProjectDocument::undoText() const
{
    const ProjectHistory::Step *step = m_editor.history().undoStep();
    return step ? QStringLiteral("Undo: ") + step->label : QString();
}

QString ProjectDocument::redoText() const
{
    const ProjectHistory::Step *step = m_editor.history().redoStep();
    return step ? QStringLiteral("Redo: ") + step->label : QString();
}

bool ProjectDocument::modified() const
{
    return m_modified;
}

void ProjectDocument::updateModified()
{
    const bool modified = !m_editor.history().isClean() || m_note != m_savedNote || m_port != m_savedPort;
    if (!m_recoveryFolder.isEmpty() && modified)
        m_recoveryTimer.start();
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit modifiedChanged();
}

void ProjectDocument::undo()
{
    if (!m_editor.undo())
        return;
    const ProjectHistory::Step &step = *m_editor.history().redoStep();
    emit stepApplied(step.touchedBlockId, ProjectHistory::changedBlockIds(step, false));
}

void ProjectDocument::redo()
{
    if (!m_editor.redo())
        return;
    const ProjectHistory::Step &step = *m_editor.history().undoStep();
    emit stepApplied(step.touchedBlockId, ProjectHistory::changedBlockIds(step, true));
}

int ProjectDocument::newGesture()
{
    return m_editor.newGesture();
}

void ProjectDocument::endGesture(int gesture)
{
    m_editor.endGesture(gesture);
}

int ProjectDocument::runGesture(const QString &runKey)
{
    return m_editor.runGesture(runKey);
}

void ProjectDocument::setClock(Clock &clock)
{
    m_recoveryTimer.setClock(clock);
    m_editor.setClock(clock);
}

void ProjectDocument::markClean()
{
    m_editor.setClean();
    m_savedNote = m_note;
    m_savedPort = m_port;
    emit historyChanged();
}

void ProjectDocument::clearHistory()
{
    m_editor.clearHistory();
    emit historyChanged();
}

QString ProjectDocument::defaultNote()
{
    return QStringLiteral(
        "Build a movement sequence for the Tolvek-Arm Demo.\n"
        "\n"
        "1.  Open Blocks and drag Axis-1, Axis-2, Axis-3 or Gripper onto the timeline.\n"
        "2.  Select a block to set its absolute target angle and duration.\n"
        "3.  Open Code to generate and copy the Arduino sketch.\n"
        "\n"
        "Every edit is checked against the arm's limits and joint rules as you go.\n"
        "Hardware settings live under Robot in the rail; this note is yours to rewrite.");
}

QString ProjectDocument::fileName() const
{
    return m_filePath.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(m_filePath).fileName();
}

void ProjectDocument::setNote(const QString &note)
{
    // Note edits make no undo step, so the modified flag is updated directly rather than through
    // historyChanged.
    if (note == m_note)
        return;
    m_note = note;
    emit noteChanged();
    updateModified();
}

void ProjectDocument::setPort(const QString &port)
{
    if (port == m_port || !ProjectFile::isAcceptablePort(port))
        return;
    m_port = port;
    emit portChanged();
    updateModified();
}

void ProjectDocument::setLastError(const QString &message)
{
    // Notifies even for an unchanged text, so the same failure twice in a row is reported twice.
    // An empty text clears the error.
    m_lastError = message;
    emit lastErrorChanged();
}

void ProjectDocument::setFilePath(const QString &path)
{
    if (path == m_filePath)
        return;
    m_filePath = path;
    emit fileChanged();
}

void ProjectDocument::setViewStateProvider(std::function<ViewState()> provider)
{
    m_viewState = std::move(provider);
}

ProjectFile::Extras ProjectDocument::extras() const
{
    ProjectFile::Extras extras;
    extras.note = m_note;
    extras.port = m_port;
    if (m_viewState)
        std::tie(extras.pixelsPerSecond, extras.snapEnabled) = m_viewState();
    return extras;
}

QByteArray ProjectDocument::fileText() const
{
    return ProjectFile::write(snapshot(), extras());
}

void ProjectDocument::adopt(const ProjectSnapshot &project, const ProjectFile::Extras &extras)
{
    restore(project);
    m_note = extras.note;
    emit noteChanged();
    // Through the same check as the setter.
    m_port.clear();
    setPort(extras.port);
    emit portChanged();
    m_openedViewState = ViewState{extras.pixelsPerSecond, extras.snapEnabled};
    emit viewStateLoaded(extras.pixelsPerSecond, extras.snapEnabled);
    markClean();
}

void ProjectDocument::newProject()
{
    adopt({RobotModels::tolvekArmDemo(), {}, 1}, {defaultNote(), 72.0, true, QString()});
    setFilePath(QString());
}

bool ProjectDocument::open(const QString &path)
{
    if (!read(path))
        return false;
    addRecent(m_filePath);
    return true;
}

bool ProjectDocument::read(const QString &path)
{
    const QString file = localPath(path);
    QFile input(file);
    if (QFileInfo(file).size() > ProjectFile::MAX_FILE_BYTES) {
        setLastError(QStringLiteral("%1 could not be opened: the file is too large for a project.")
                         .arg(quotedName(file)));
        return false;
    }
    if (!input.open(QIODevice::ReadOnly)) {
        setLastError(QStringLiteral("%1 could not be opened: %2.")
                         .arg(quotedName(file), input.errorString()));
        return false;
    }
    const auto loaded = ProjectLoader::load(input.read(ProjectFile::MAX_FILE_BYTES + 1));
    if (const ProjectFile::Problem *problem = std::get_if<ProjectFile::Problem>(&loaded)) {
        setLastError(QStringLiteral("%1 could not be opened: %2.")
                         .arg(quotedName(file), problem->message()));
        return false;
    }
    const ProjectLoader::Loaded &project = std::get<ProjectLoader::Loaded>(loaded);
    adopt(project.project, project.extras);
    setFilePath(QFileInfo(file).absoluteFilePath());
    setLastError(QString());
    return true;
}

bool ProjectDocument::writeFile(const QString &path, const QByteArray &text, QString *error) const
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(). If a step
    // fails, the chain stops before that and the earlier file keeps its content. It does not
    // create missing folders.
    QSaveFile output(path);
    if (!output.open(QIODevice::WriteOnly) || output.write(text) != text.size() || !output.commit()) {
        *error = output.errorString();
        return false;
    }
    return true;
}

bool ProjectDocument::save()
{
    // Returns false without setting an error: with no file yet, the caller has to get a path and
    // use saveAs().
    if (m_filePath.isEmpty())
        return false;
    return saveAs(m_filePath);
}

bool ProjectDocument::saveAs(const QString &path)
{
    const QString file = QFileInfo(localPath(path)).absoluteFilePath();
    QString error;
    if (!writeFile(file, fileText(), &error)) {
        setLastError(QStringLiteral("%1 could not be saved: %2. Any earlier file of that name is "
                                    "unchanged; the project is still unsaved.")
                         .arg(quotedName(file), error));
        return false;
    }
    setFilePath(file);
    markClean();
    addRecent(file);
    setLastError(QString());
    removeRecoveryCopy();
    return true;
}

QString ProjectDocument::sketchNameFor(const QString &fileName)
{
    // Letters, digits and "_", not starting with a digit, at most 63 characters.
    QString name = QFileInfo(fileName).completeBaseName();
    // "arm v2.orvane" has the base name "arm v2" and becomes "arm_v2". isLetterOrNumber() accepts
    // letters of any script, hence the extra ASCII test, which turns "é" into "_".
    for (QChar &c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80))
            c = u'_';
    }
    // "3axis" becomes "sketch_3axis". The prefix goes on before the cut to 63, so the limit covers
    // it.
    if (name.isEmpty() || name.at(0).isDigit())
        name.prepend(QStringLiteral("sketch_"));
    return name.left(63);
}

QString ProjectDocument::sketchName() const
{
    return sketchNameFor(fileName());
}

QString ProjectDocument::sketchPath(const QString &folder) const
{
    const QString name = sketchName();
    // Arduino expects a sketch in a folder of its own name: "arm" goes to arm/arm.ino inside the
    // chosen folder.
    return QDir(localPath(folder)).filePath(name + u'/' + name + QStringLiteral(".ino"));
}

bool ProjectDocument::sketchExists(const QString &folder) const
{
    return QFileInfo::exists(sketchPath(folder));
}

bool ProjectDocument::exportSketch(const QString &folder)
{
    const QVariantMap result = m_plan->generateCode();
    const QString path = sketchPath(folder);
    // For a plan with errors `code` holds the rejection notice instead of a sketch, so nothing is
    // written.
    if (!result.value(QStringLiteral("ok")).toBool()) {
        setLastError(QStringLiteral("The sketch was not saved: the plan has errors."));
        return false;
    }
    QString error;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        error = QStringLiteral("the folder could not be made");
    } else if (writeFile(path, result.value(QStringLiteral("code")).toString().toUtf8(), &error)) {
        setLastError(QString());
        return true;
    }
    setLastError(QStringLiteral("%1 could not be saved: %2.").arg(quotedName(path), error));
    return false;
}

QVariantList ProjectDocument::recentProjects() const
{
    QVariantList list;
    for (const QString &path : QSettings().value(RECENT_KEY).toStringList()) {
        // Files that no longer exist stay in the list and are only marked, so the view can show
        // them or offer their removal.
        list.append(QVariantMap{{QStringLiteral("path"), path},
                                {QStringLiteral("name"), QFileInfo(path).fileName()},
                                {QStringLiteral("missing"), !QFileInfo::exists(path)}});
    }
    return list;
}

void ProjectDocument::addRecent(const QString &path)
{
    QSettings settings;
    QStringList paths = settings.value(RECENT_KEY).toStringList();
    // Removing the path first moves a reopened project to the front instead of listing it twice. A
    // new path on a full list makes 11 entries, and the oldest drops out.
    paths.removeAll(path);
    paths.prepend(path);
    while (paths.size() > RECENT_LIMIT)
        paths.removeLast();
    settings.setValue(RECENT_KEY, paths);
    emit recentProjectsChanged();
}

void ProjectDocument::removeRecent(const QString &path)
{
    QSettings settings;
    QStringList paths = settings.value(RECENT_KEY).toStringList();
    if (paths.removeAll(localPath(path)) == 0)
        return;
    settings.setValue(RECENT_KEY, paths);
    emit recentProjectsChanged();
}

// The recovery folder holds one copy per program that has unsaved work: NAME.orvane, beside it
// NAME.orvane.path (the file the work belongs to) and NAME.lock, held by the owner while it runs.
namespace {

const QString COPY_SUFFIX = QStringLiteral(".orvane");
const QString PATH_SUFFIX = QStringLiteral(".path");
// A copy that could not be restored is kept under this prefix, and not offered again.
const QString KEPT_PREFIX = QStringLiteral("unrestored-");

QString lockPathOf(const QString &copy)
{
    return copy.left(copy.size() - COPY_SUFFIX.size()) + QStringLiteral(".lock");
}

// A lock that belongs to whoever holds it, however long: only a lock whose owner is gone is
// stale (age alone never is).
std::unique_ptr<QLockFile> lockOf(const QString &path)
{
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);
    return lock;
}

void removeCopyFiles(const QString &copy)
{
    QFile::remove(copy);
    QFile::remove(copy + PATH_SUFFIX);
}

} // namespace

QString ProjectDocument::recoveryPath() const
{
    return m_recoveryFolder.isEmpty() ? QString()
                                      : m_recoveryFolder + u'/' + m_recoveryName + COPY_SUFFIX;
}

void ProjectDocument::startRecovery(const QString &folder)
{
    removeRecoveryCopy();
    releaseOfferedCopy();
    m_recoveryLock.reset();
    m_recoveryFolder = QDir(folder).absolutePath();
    QDir().mkpath(m_recoveryFolder);

    // This program's own name, by its process id. A copy left under the same id by a program
    // that is gone is not this one's: the next free name is taken.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    for (int n = 1;; ++n) {
        m_recoveryName = QStringLiteral("session-") + pid +
                         (n > 1 ? QStringLiteral("-%1").arg(n) : QString());
        const QString copy = recoveryPath();
        if (QFileInfo::exists(copy))
            continue;
        m_recoveryLock = lockOf(lockPathOf(copy));
        if (m_recoveryLock->tryLock(0))
            break;
        // A folder without locks still keeps copies; they are offered as if their owner were gone.
        if (m_recoveryLock->error() != QLockFile::LockFailedError || n >= 100) {
            m_recoveryLock.reset();
            break;
        }
    }

    // The newest copy whose owner is gone: its lock is free (or stale) and becomes this one's.
    // Copies of the versions before the locks were named "recovery.orvane".
    // Named "session-*.orvane" or "recovery.orvane", in any case, as the folder's wildcard
    // filter took them; compared by hand, since a filter compiles regular expressions at
    // every start.
    const auto isCopy = [](const QString &name) {
        const QLatin1String session("session-"), suffix(".orvane");
        return name.compare(QLatin1String("recovery.orvane"), Qt::CaseInsensitive) == 0
               || (name.size() >= session.size() + suffix.size()
                   && name.startsWith(session, Qt::CaseInsensitive)
                   && name.endsWith(suffix, Qt::CaseInsensitive));
    };
    QFileInfoList copies = QDir(m_recoveryFolder).entryInfoList(QDir::Files, QDir::Time);
    for (const QFileInfo &copy : copies) {
        if (!isCopy(copy.fileName()) || copy.absoluteFilePath() == recoveryPath())
            continue;
        std::unique_ptr<QLockFile> lock = lockOf(lockPathOf(copy.absoluteFilePath()));
        if (lock->tryLock(0) && QFileInfo::exists(copy.absoluteFilePath())) {
            m_offeredCopy = copy.absoluteFilePath();
            m_offeredLock = std::move(lock);
            break;
        }
    }
    m_recoveryAvailable = !m_offeredCopy.isEmpty();
    emit recoveryAvailableChanged();
}

void ProjectDocument::writeRecovery()
{
    if (m_recoveryFolder.isEmpty())
        return;
    if (!m_modified) {
        removeRecoveryCopy();
        return;
    }
    QString error;
    writeFile(recoveryPath(), fileText(), &error);
    // The path the work belongs to, so that a restored copy saves where the user expects.
    writeFile(recoveryPath() + PATH_SUFFIX, m_filePath.toUtf8(), &error);
}

bool ProjectDocument::restoreRecovery()
{
    if (m_offeredCopy.isEmpty())
        return false;
    QFile input(m_offeredCopy);
    const bool readable = input.open(QIODevice::ReadOnly);
    const auto loaded = readable
                            ? ProjectLoader::load(input.read(ProjectFile::MAX_FILE_BYTES + 1))
                            : std::variant<ProjectLoader::Loaded, ProjectFile::Problem>(
                                  ProjectFile::Problem{0, input.errorString()});
    input.close();
    if (const ProjectFile::Problem *problem = std::get_if<ProjectFile::Problem>(&loaded)) {
        // The copy is the only trace of that work: it stays, under a name that is not offered
        // at every start, and the message says where.
        QFileInfo copy(m_offeredCopy);
        QString kept = copy.absolutePath() + u'/' + KEPT_PREFIX + copy.fileName();
        for (int n = 2; QFileInfo::exists(kept); ++n)
            kept = copy.absolutePath() + u'/' + KEPT_PREFIX + copy.completeBaseName() +
                   QStringLiteral("-%1").arg(n) + COPY_SUFFIX;
        if (QFile::rename(m_offeredCopy, kept))
            QFile::rename(m_offeredCopy + PATH_SUFFIX, kept + PATH_SUFFIX);
        else
            kept = m_offeredCopy;
        releaseOfferedCopy();
        setLastError(QStringLiteral("The recovered work could not be opened: %1. The copy is kept "
                                    "at %2.")
                         .arg(problem->message(), QDir::toNativeSeparators(kept)));
        return false;
    }
    QFile pathFile(m_offeredCopy + PATH_SUFFIX);
    const QString original =
        pathFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(pathFile.readAll()) : QString();
    const ProjectLoader::Loaded &project = std::get<ProjectLoader::Loaded>(loaded);
    adopt(project.project, project.extras);
    setFilePath(original);
    // The restored work has not been saved.
    m_editor.markUnsaved();
    emit historyChanged();
    // It is this program's work now: its own copy holds it before the offered one goes.
    writeRecovery();
    discardRecovery();
    return true;
}

void ProjectDocument::discardRecovery()
{
    if (!m_offeredCopy.isEmpty())
        removeCopyFiles(m_offeredCopy);
    releaseOfferedCopy();
}

void ProjectDocument::keepRecoveryOnExit()
{
    writeRecovery();
    m_keepRecovery = m_modified;
}

void ProjectDocument::removeRecoveryCopy()
{
    if (!m_recoveryFolder.isEmpty())
        removeCopyFiles(recoveryPath());
}

void ProjectDocument::releaseOfferedCopy()
{
    m_offeredLock.reset(); // unlocks: the lock file goes
    m_offeredCopy.clear();
    if (m_recoveryAvailable) {
        m_recoveryAvailable = false;
        emit recoveryAvailableChanged();
    }
}
