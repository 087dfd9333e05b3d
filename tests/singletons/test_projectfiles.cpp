// Project files through the document: the round trip through the real operations, files that are
// refused without touching the open project, atomic saves, recent projects and the recovery copy.
#include "arduinogenerator.h"
#include "clock.h"
#include "movementplan.h"
#include "planfixtures.h"
#include "projectdocument.h"
#include "robotlibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace {

// An unopenable file gives the same empty array as an empty one, so the result alone cannot tell
// the two apart.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncating matters because badFilesLeaveTheProjectAlone writes its cases to one path in turn: a
// shorter text must not keep the tail of a longer one. A failed QVERIFY marks the test as failed
// but returns only from this helper, not from its caller.
void writeAll(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Every kind of edit the user can make: the example plan, hardware fields of every kind.
void buildRichProject(ProjectDocument &document)
{
    RobotLibrary &library = *document.library();
    MovementPlan &plan = *document.plan();
    plan.loadExample();
    // Several values set from here on (7.25, 60, 1500, 7 and 165.5) are also search patterns in
    // badFilesLeaveTheProjectAlone, which looks for them in the saved text. Change a value here
    // and its pattern there together.
    plan.setStartTime(4, 7.25);
    plan.setNaturalDuration(2, true);
    library.setModelProperty(QStringLiteral("pwmFrequencyHz"), 60);
    library.setModelProperty(QStringLiteral("naturalSecondsPer60Deg"), 0.21);
    library.setModelProperty(QStringLiteral("motionProfile"), QStringLiteral("linear"));
    library.setModelProperty(QStringLiteral("startupHoming"), true);
    library.setModelProperty(QStringLiteral("startDelayMs"), 1500);
    library.setJointProperty(QStringLiteral("axis2"), QStringLiteral("channel"), 7);
    library.setJointProperty(QStringLiteral("axis3"), QStringLiteral("mechMax"), 165.5);
    library.setJointProperty(QStringLiteral("axis1"), QStringLiteral("homeAngle"), 80);
    library.setJointProperty(QStringLiteral("gripper"), QStringLiteral("maxPulseUs"), 2400);
    library.setJointProperty(QStringLiteral("axis1"), QStringLiteral("inverted"), true);
    library.setConstraintProperty(QStringLiteral("axis2-axis3-difference"),
                                  QStringLiteral("minDifference"), 35);
    library.setConstraintProperty(QStringLiteral("axis2-not-above-axis3"),
                                  QStringLiteral("enabled"), false);
    // The line break, the dash outside ASCII and the double quotes make the note depend on both
    // escaping and text encoding when it goes through a file.
    document.setNote(QStringLiteral("Evening session\n— tune the \"grip\" at 10.5 s"));
}

} // namespace

class TestProjectFiles : public QObject
{
    Q_OBJECT

private slots:
    // A failure in here stops the run before the other slots, so no test works with an invalid
    // temporary folder.
    void initTestCase()
    {
        // Settings and data of the tests stay out of the user's folders.
        QStandardPaths::setTestModeEnabled(true);
        // Default settings and per-application data locations are derived from these two names, so
        // they are set before the first document is created.
        QCoreApplication::setOrganizationName(QStringLiteral("OrvaneTests"));
        QCoreApplication::setApplicationName(QStringLiteral("test_projectfiles"));
        QVERIFY(m_dir.isValid());
    }

    void roundTripThroughTheRealOperations()
    {
        ProjectDocument document(nullptr);
        // The pair 96.0 and false goes out with the save and has to come back through
        // viewStateLoaded after the file is opened again.
        document.setViewStateProvider([] { return ProjectDocument::ViewState{96.0, false}; });
        buildRichProject(document);
        // The snapshot and the sketch are taken before saving and kept as values, so they still
        // describe the original work after newProject has emptied the document.
        const ProjectSnapshot made = document.snapshot();
        const QString sketch = document.plan()->generateCode().value("code").toString();
        QVERIFY(document.modified());

        const QString path = m_dir.filePath(QStringLiteral("evening.orvane"));
        QSignalSpy fileChanged(&document, &ProjectDocument::fileChanged);
        // The save gets a file URL as text and the later open gets a plain path, so both spellings
        // of a location are exercised.
        QVERIFY2(document.saveAs(QUrl::fromLocalFile(path).toString()), qPrintable(document.lastError()));
        QVERIFY(!document.modified());
        QCOMPARE(document.fileName(), QStringLiteral("evening.orvane"));
        // The spy was created after the edits, so the one signal belongs to the save.
        QCOMPARE(fileChanged.size(), 1);
        const QByteArray saved = readAll(path);

        // Emptying the same document first means that what matches after the open must have come
        // from the file, not from state left in memory.
        document.newProject();
        QCOMPARE(document.plan()->blockCount(), 0);
        QCOMPARE(document.note(), ProjectDocument::defaultNote());
        QCOMPARE(document.fileName(), QStringLiteral("Untitled"));

        QSignalSpy viewState(&document, &ProjectDocument::viewStateLoaded);
        QVERIFY2(document.open(path), qPrintable(document.lastError()));
        QCOMPARE(document.snapshot(), made);
        QCOMPARE(document.note(), QStringLiteral("Evening session\n— tune the \"grip\" at 10.5 s"));
        QCOMPARE(document.plan()->generateCode().value("code").toString(), sketch);
        QCOMPARE(viewState.size(), 1);
        QCOMPARE(viewState.at(0).at(0).toDouble(), 96.0);
        QCOMPARE(viewState.at(0).at(1).toBool(), false);
        // Opening a file is not an undoable step: the freshly loaded project starts with nothing
        // to undo.
        QVERIFY(!document.modified() && !document.canUndo());
        QCOMPARE(document.fileText(), saved); // saved again, byte for byte the same

        // The note counts as unsaved work, until it reads as saved again.
        const QString savedNote = document.note();
        document.setNote(QStringLiteral("changed"));
        QVERIFY(document.modified());
        document.setNote(savedNote);
        QVERIFY(!document.modified());
    }

    void roundTripOfA255BlockPlan()
    {
        ProjectDocument document(nullptr);
        document.restore({RobotModels::tolvekArmDemo(), PlanFixtures::pickAndPlacePlan(), 256});
        const ProjectSnapshot made = document.snapshot();
        const QString path = m_dir.filePath(QStringLiteral("big.orvane"));
        QVERIFY(document.saveAs(path));
        // A second document reads the file, so nothing the first one still holds in memory can
        // make the comparison succeed.
        ProjectDocument other(nullptr);
        QVERIFY2(other.open(path), qPrintable(other.lastError()));
        QCOMPARE(other.snapshot(), made);
        QCOMPARE(other.plan()->generateCode().value("code"), document.plan()->generateCode().value("code"));
    }

    // Each bad file is refused with a message naming it and its first problem, and the open
    // project stays exactly as it was.
    void badFilesLeaveTheProjectAlone()
    {
        ProjectDocument source(nullptr);
        buildRichProject(source);
        const QByteArray good = source.fileText();
        const auto replaced = [&good](const char *from, const char *to) {
            QByteArray text = good;
            const qsizetype at = text.indexOf(from);
            if (at < 0)
                qWarning("not found: %s", from);
            return text.replace(at, qsizetype(qstrlen(from)), to);
        };
        struct Case
        {
            const char *name;
            QByteArray text;
            const char *message; // the part after the file's name
        };
        const Case cases[] = {
            {"empty", "", "could not be opened: the file is empty."},
            {"a JSON array", "[]", "could not be opened: line 1: this is not an Orvane project."},
            {"channel 99", replaced("\"channel\": 7,", "\"channel\": 99,"), nullptr},
            {"a huge limit", replaced("\"mechMax\": 165.5,", "\"mechMax\": 1e308,"), nullptr},
            {"a frequency of 0", replaced("\"pwmFrequencyHz\": 60,", "\"pwmFrequencyHz\": 0,"), nullptr},
            // A file of version 1 names a catalogue model; from version 2 on the file holds it.
            {"an unknown model",
             replaced("tolvek-arm-demo", "other-arm").replace("\"version\": 2,", "\"version\": 1,"),
             "could not be opened: the robot model \"other-arm\" is not known to this version."},
            {"a block of an unknown joint", replaced("\"jointId\": \"axis3\"", "\"jointId\": \"wrist\""),
             nullptr},
            {"an unknown command", replaced("\"commandId\": \"grip\"", "\"commandId\": \"crush\""), nullptr},
            {"a target outside the servo", replaced("\"targetAngle\": 160,", "\"targetAngle\": 200,"), nullptr},
            {"a negative start", replaced("\"startTime\": 7.25,", "\"startTime\": -1,"), nullptr},
            {"a duration past the longest", replaced("\"duration\": 6,", "\"duration\": 600,"), nullptr},
            {"a text for a number", replaced("\"startDelayMs\": 1500,", "\"startDelayMs\": \"1500\","),
             nullptr},
            {"limits the wrong way round",
             replaced("\"mechMin\": 0,\n        \"mechMax\": 180,", "\"mechMin\": 120,\n        \"mechMax\": 100,"),
             nullptr},
        };
        ProjectDocument document(nullptr);
        buildRichProject(document);
        document.plan()->setTargetAngle(1, 33);
        const ProjectSnapshot before = document.snapshot();
        const qsizetype steps = document.history().count();
        for (const Case &c : cases) {
            const QString path = m_dir.filePath(QStringLiteral("bad.orvane"));
            writeAll(path, c.text);
            QVERIFY2(!document.open(path), c.name);
            QVERIFY2(document.lastError().startsWith(QStringLiteral("“bad.orvane” could not be opened: ")),
                     qPrintable(document.lastError()));
            if (c.message)
                QCOMPARE(document.lastError(), QStringLiteral("“bad.orvane” ") + QString::fromUtf8(c.message));
            else
                QVERIFY2(document.lastError().contains(QStringLiteral(": line ")), qPrintable(document.lastError()));
            QVERIFY2(document.snapshot() == before, c.name);
            QCOMPARE(document.history().count(), steps);
        }
        QVERIFY(!document.open(m_dir.filePath(QStringLiteral("no-such-file.orvane"))));
        QVERIFY(document.lastError().startsWith(QStringLiteral("“no-such-file.orvane” could not be opened: ")));
        QVERIFY(document.snapshot() == before);
    }

    void aFailedSaveKeepsTheOldFileAndTheUnsavedMark()
    {
        // A folder that does not exist: nothing can be written, whoever runs the test.
        {
            ProjectDocument document(nullptr);
            document.plan()->loadExample();
            QVERIFY(!document.saveAs(m_dir.filePath(QStringLiteral("gone/x.orvane"))));
            QVERIFY(document.lastError().startsWith(QStringLiteral("“x.orvane” could not be saved: ")));
            QVERIFY(document.modified());
            QCOMPARE(document.fileName(), QStringLiteral("Untitled"));
        }
        // A read-only folder does not bind the super-user: then the case runs in a child process
        // that has dropped its rights, wherever the build and the checkout are.
        if (::geteuid() != 0) {
            const QString problem = failedSaveInReadOnlyFolder();
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            return;
        }
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            constexpr uid_t UNPRIVILEGED = 65534; // no account needed: the id alone has no rights
            if (::setgroups(0, nullptr) != 0 || ::setgid(UNPRIVILEGED) != 0 || ::setuid(UNPRIVILEGED) != 0)
                ::_exit(2);
            const QString problem = failedSaveInReadOnlyFolder();
            if (!problem.isEmpty())
                ::fprintf(stderr, "%s\n", qPrintable(problem));
            ::_exit(problem.isEmpty() ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    // A save into a folder that may not be written fails, keeps the old file and the unsaved
    // mark; "" when it does, else what went wrong.
    static QString failedSaveInReadOnlyFolder()
    {
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/orvane-readonly-XXXXXX"));
        if (!folder.isValid())
            return QStringLiteral("no temporary folder: ") + folder.errorString();
        const QString path = folder.filePath(QStringLiteral("kept.orvane"));
        ProjectDocument document(nullptr);
        document.plan()->loadExample();
        if (!document.saveAs(path))
            return QStringLiteral("the first save failed: ") + document.lastError();
        const QByteArray old = readAll(path);
        document.plan()->addBlock(QStringLiteral("axis2"), 20);
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const bool saved = document.save();
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner);
        if (saved)
            return QStringLiteral("the save into a read-only folder succeeded");
        if (!document.lastError().startsWith(QStringLiteral("“kept.orvane” could not be saved: ")))
            return QStringLiteral("the message: ") + document.lastError();
        if (readAll(path) != old)
            return QStringLiteral("the old file changed");
        if (!document.modified())
            return QStringLiteral("the project reads as saved");
        return QString();
    }

    // Saving and opening both move a project to the front: after saving a, saving b and opening a,
    // the order is a, b. Only the first two places are checked, so entries further down do not
    // matter.
    void recentProjects()
    {
        ProjectDocument document(nullptr);
        const QString a = m_dir.filePath(QStringLiteral("a.orvane"));
        const QString b = m_dir.filePath(QStringLiteral("b.orvane"));
        QVERIFY(document.saveAs(a));
        QVERIFY(document.saveAs(b));
        QVERIFY(document.open(a));
        QVariantList recent = document.recentProjects();
        QCOMPARE(recent.at(0).toMap().value("path").toString(), a);
        QCOMPARE(recent.at(1).toMap().value("path").toString(), b);
        // Deleting the file does not drop its entry: it keeps its place and is marked as missing
        // when the list is read again. Only removeRecent takes it out.
        QFile::remove(b);
        recent = document.recentProjects();
        QCOMPARE(recent.at(1).toMap().value("missing").toBool(), true);
        QCOMPARE(recent.at(0).toMap().value("missing").toBool(), false);
        document.removeRecent(b);
        for (const QVariant &entry : document.recentProjects())
            QVERIFY(entry.toMap().value("path").toString() != b);
    }

    // Unsaved work is copied after a change; a session that did not end cleanly leaves it for
    // the next start, which can restore it as unsaved work; a clean exit removes it. (Sessions
    // in other processes, killed while running: test_recovery.)
    void recoveryCopy()
    {
        QTemporaryDir data;
        ProjectSnapshot made;
        {
            ProjectDocument live(nullptr);
            ManualClock clock;
            live.setClock(clock);
            live.startRecovery(data.path());
            QVERIFY(!live.recoveryAvailable());
            buildRichProject(live);
            made = live.snapshot();
            // The copy is written a few seconds after the last change.
            QVERIFY(live.recoveryPending());
            clock.advance(ProjectDocument::RECOVERY_DELAY_MS - 1);
            QVERIFY(!QFile::exists(live.recoveryPath()));
            clock.advance(1);
            QVERIFY(QFile::exists(live.recoveryPath()));
            QVERIFY(!live.recoveryPending());
            // What a crash leaves: the copy without its owner, here under the name that earlier
            // versions, which had no lock, gave it.
            QVERIFY(QFile::copy(live.recoveryPath(), data.filePath(QStringLiteral("recovery.orvane"))));
        }
        {
            // A start that exits without answering the offer keeps the copy for the next one.
            ProjectDocument unanswered(nullptr);
            unanswered.startRecovery(data.path());
            QVERIFY(unanswered.recoveryAvailable());
        }
        ProjectDocument next(nullptr);
        next.startRecovery(data.path());
        QVERIFY(next.recoveryAvailable());
        QVERIFY(next.restoreRecovery());
        QCOMPARE(next.snapshot(), made);
        QVERIFY(next.modified());
        QVERIFY(!next.recoveryAvailable());

        {
            ProjectDocument clean(nullptr);
            clean.startRecovery(data.path());
            clean.plan()->addBlock(QStringLiteral("axis1"), 0);
            clean.writeRecovery();
            QVERIFY(QFile::exists(clean.recoveryPath()));
        }
        QVERIFY(!QFile::exists(data.filePath(QStringLiteral("recovery.orvane"))));
    }

    void sketchNames()
    {
        // Each character that is not allowed becomes one underscore, so " & " turns into three and
        // "Ü" into one, although it takes two bytes in UTF-8. A leading digit or an empty name
        // gets the prefix "sketch_".
        const std::pair<const char *, const char *> cases[] = {
            {"evening.orvane", "evening"},
            {"Pick & place v2.orvane", "Pick___place_v2"},
            {"2nd try.orvane", "sketch_2nd_try"},
            {"Greifer-Übung.orvane", "Greifer__bung"},
            {"Untitled", "Untitled"},
            {".orvane", "sketch_"},
        };
        for (const auto &[file, sketch] : cases)
            QCOMPARE(ProjectDocument::sketchNameFor(QString::fromUtf8(file)), QString::fromLatin1(sketch));
        // Long names are cut: 80 letters leave 63.
        QCOMPARE(ProjectDocument::sketchNameFor(QString(80, u'a') + QStringLiteral(".orvane")).size(), 63);
    }

    // The valid sketch goes to NAME/NAME.ino; a plan with errors writes nothing.
    void exportTheSketchFolder()
    {
        QTemporaryDir folder;
        ProjectDocument document(nullptr);
        document.plan()->loadExample();
        // The project's file name decides the name of the sketch: the two spaces become
        // underscores, which gives Pick_and_place for both the folder and the .ino file.
        QVERIFY(document.saveAs(m_dir.filePath(QStringLiteral("Pick and place.orvane"))));
        QVERIFY(!document.sketchExists(folder.path()));
        QVERIFY2(document.exportSketch(QUrl::fromLocalFile(folder.path()).toString()),
                 qPrintable(document.lastError()));
        const QString ino = folder.filePath(QStringLiteral("Pick_and_place/Pick_and_place.ino"));
        QCOMPARE(document.sketchPath(folder.path()), ino);
        QVERIFY(document.sketchExists(folder.path()));
        QCOMPARE(QString::fromUtf8(readAll(ino)),
                 document.plan()->generateCode().value("code").toString());

        // Lowering this limit to 100 puts the example plan in error. The sketch exported above is
        // still on disk, so the refused export can be checked for leaving it untouched.
        document.library()->setJointProperty(QStringLiteral("axis3"), QStringLiteral("mechMax"), 100);
        const QByteArray before = readAll(ino);
        QVERIFY(!document.exportSketch(folder.path()));
        QCOMPARE(document.lastError(), QStringLiteral("The sketch was not saved: the plan has errors."));
        QCOMPARE(readAll(ino), before);
    }

private:
    // Deleted with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
};

// Creates a QCoreApplication without a GUI, which is enough for the event processing that
// recoveryCopy waits on.
QTEST_GUILESS_MAIN(TestProjectFiles)
#include "test_projectfiles.moc"
