// The recovery copy with several programs at once: each owns its copy through a lock, only a
// copy whose owner is gone is offered, by one program at a time, and a copy that cannot be
// restored is kept. The other programs run in processes of their own, ended with SIGKILL as a
// crash or `kill -9` ends them.
#include "movementplan.h"
#include "projectdocument.h"
#include "robotlibrary.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Edit = std::function<void(ProjectDocument &)>;

// Unsaved work of a kind that shows whether it came back whole.
void someWork(ProjectDocument &document)
{
    document.plan()->loadExample();
    document.plan()->setStartTime(4, 7.25);
    document.library()->setJointProperty(QStringLiteral("axis2"), QStringLiteral("channel"), 7);
    document.setNote(QStringLiteral("Evening session"));
}

void otherWork(ProjectDocument &document)
{
    document.plan()->addBlock(QStringLiteral("gripper"), 3);
}

ProjectSnapshot snapshotAfter(const Edit &edit)
{
    ProjectDocument document(nullptr);
    edit(document);
    return document.snapshot();
}

// Another running program with unsaved work, its recovery copy written; it runs until killed.
class OtherProgram
{
public:
    OtherProgram(const QString &folder, const Edit &edit)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            qFatal("no pipe");
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            auto *document = new ProjectDocument(nullptr);
            document->startRecovery(folder);
            edit(*document);
            document->writeRecovery();
            const char byte = 'r';
            if (::write(ready[1], &byte, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        if (::read(ready[0], &byte, 1) != 1)
            qFatal("the other program did not start");
        ::close(ready[0]);
    }
    ~OtherProgram() { kill(); }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    // As `kill -9`: no clean-up at all.
    void kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = 0;
    }

private:
    pid_t m_pid = 0;
};

QStringList copiesIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.orvane")}, QDir::Files, QDir::Name);
}

// Sets a file's time of last change `seconds` back, as if written that long ago.
void makeOlder(const QString &path, int seconds)
{
    QFile file(path);
    const QDateTime modified = QFileInfo(path).lastModified();
    if (!file.open(QIODevice::ReadOnly) ||
        !file.setFileTime(modified.addSecs(-seconds), QFileDevice::FileModificationTime))
        qFatal("cannot set the time of %s", qPrintable(path));
}

} // namespace

class TestRecovery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("OrvaneTests"));
        QCoreApplication::setApplicationName(QStringLiteral("test_recovery"));
    }

    // A has unsaved work. B starts and ends while A runs: it neither offers nor deletes A's
    // copy. After A is killed, C offers it and restores it whole.
    void aLiveProgramsCopyIsLeftAlone()
    {
        QTemporaryDir data;
        OtherProgram a(data.path(), someWork);
        QCOMPARE(copiesIn(data.path()).size(), 1);
        const QString copyOfA = data.filePath(copiesIn(data.path()).constFirst());
        {
            ProjectDocument b(nullptr);
            b.startRecovery(data.path());
            QVERIFY(!b.recoveryAvailable());
            b.discardRecovery(); // nothing offered, so nothing to discard
            QVERIFY(!b.restoreRecovery());
            otherWork(b);
            b.writeRecovery();
            QCOMPARE(copiesIn(data.path()).size(), 2);
        }
        QCOMPARE(copiesIn(data.path()), QStringList{QFileInfo(copyOfA).fileName()});

        a.kill();
        ProjectDocument c(nullptr);
        c.startRecovery(data.path());
        QVERIFY(c.recoveryAvailable());
        QCOMPARE(c.offeredRecoveryPath(), copyOfA);
        QVERIFY(c.restoreRecovery());
        QCOMPARE(c.snapshot(), snapshotAfter(someWork));
        QCOMPARE(c.note(), QStringLiteral("Evening session"));
        QVERIFY(c.modified());
        QVERIFY(!c.recoveryAvailable());
        // The restored work is C's own now: its copy holds it, and A's is gone.
        QCOMPARE(copiesIn(data.path()), QStringList{QFileInfo(c.recoveryPath()).fileName()});
    }

    // Which files in the folder are copies to offer: "session-*.orvane" and "recovery.orvane",
    // in any case; nothing else, the file beside a copy that says where its work belongs
    // included.
    void whichFilesAreCopies_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("offered");
        QTest::newRow("a session's copy") << QStringLiteral("session-4711.orvane") << true;
        QTest::newRow("a second copy of one process") << QStringLiteral("session-4711-2.orvane") << true;
        QTest::newRow("in capitals") << QStringLiteral("SESSION-12.ORVANE") << true;
        QTest::newRow("an empty session name") << QStringLiteral("session-.orvane") << true;
        QTest::newRow("an earlier version's copy") << QStringLiteral("recovery.orvane") << true;
        QTest::newRow("an earlier version's, mixed case") << QStringLiteral("Recovery.Orvane") << true;
        QTest::newRow("where its work belongs") << QStringLiteral("session-12.orvane.path") << false;
        QTest::newRow("a backup") << QStringLiteral("session-12.orvane~") << false;
        QTest::newRow("a longer suffix") << QStringLiteral("session-12.orvanex") << false;
        QTest::newRow("no dash") << QStringLiteral("session.orvane") << false;
        QTest::newRow("the prefix and suffix overlap") << QStringLiteral("session-orvane") << false;
        QTest::newRow("a longer prefix") << QStringLiteral("my-session-12.orvane") << false;
        QTest::newRow("a saved project") << QStringLiteral("arm.orvane") << false;
        QTest::newRow("an earlier version's, kept aside") << QStringLiteral("recovery.orvane.bak") << false;
    }

    void whichFilesAreCopies()
    {
        QFETCH(QString, name);
        QFETCH(bool, offered);
        QTemporaryDir data;
        {
            ProjectDocument writer(nullptr);
            someWork(writer);
            QVERIFY(writer.saveAs(data.filePath(name)));
        }
        ProjectDocument reader(nullptr);
        reader.startRecovery(data.path());
        QCOMPARE(reader.recoveryAvailable(), offered);
        if (offered) {
            QCOMPARE(reader.offeredRecoveryPath(), QFileInfo(data.filePath(name)).absoluteFilePath());
            QVERIFY(reader.restoreRecovery());
            QCOMPARE(reader.snapshot(), snapshotAfter(someWork));
        }
    }

    // Two programs in one process (two documents) are both alive: neither offers the other's.
    void twoDocumentsInOneProgram()
    {
        QTemporaryDir data;
        ProjectDocument a(nullptr);
        a.startRecovery(data.path());
        someWork(a);
        a.writeRecovery();
        ProjectDocument b(nullptr);
        b.startRecovery(data.path());
        QVERIFY(!b.recoveryAvailable());
        QVERIFY(a.recoveryPath() != b.recoveryPath());
        otherWork(b);
        b.writeRecovery();
        QVERIFY(QFile::exists(a.recoveryPath()) && QFile::exists(b.recoveryPath()));
    }

    // A copy whose owner is gone is offered by one program at a time: the one that offers it
    // holds it until answered. Unanswered, it goes to the next start.
    void anOfferedCopyIsHeldUntilAnswered()
    {
        QTemporaryDir data;
        {
            OtherProgram first(data.path(), someWork);
            // The newer copy is offered first: the first one is a minute older.
            makeOlder(data.filePath(copiesIn(data.path()).value(0)), 60);
            OtherProgram second(data.path(), otherWork);
        }
        QCOMPARE(copiesIn(data.path()).size(), 2);
        ProjectDocument c(nullptr);
        c.startRecovery(data.path());
        auto d = std::make_unique<ProjectDocument>(nullptr);
        d->startRecovery(data.path());
        QVERIFY(c.recoveryAvailable() && d->recoveryAvailable());
        QVERIFY(c.offeredRecoveryPath() != d->offeredRecoveryPath());
        QVERIFY(c.restoreRecovery());
        QCOMPARE(c.snapshot(), snapshotAfter(otherWork));
        {
            ProjectDocument e(nullptr);
            e.startRecovery(data.path());
            QVERIFY(!e.recoveryAvailable()); // C's copy is alive, D holds the other
        }
        const QString offeredByD = d->offeredRecoveryPath();
        d.reset(); // D ends without answering
        QVERIFY(QFile::exists(offeredByD));
        ProjectDocument e(nullptr);
        e.startRecovery(data.path());
        QCOMPARE(e.offeredRecoveryPath(), offeredByD);
        e.discardRecovery();
        QVERIFY(!QFile::exists(offeredByD));
        QVERIFY(!QFile::exists(offeredByD + QStringLiteral(".path")));
        QCOMPARE(copiesIn(data.path()), QStringList{QFileInfo(c.recoveryPath()).fileName()});
    }

    // A copy that does not load stays, under a name that is not offered again, and the message
    // says where it is.
    void aCopyThatFailsToLoadIsKept()
    {
        QTemporaryDir data;
        {
            OtherProgram crashed(data.path(), someWork);
        }
        const QString copy = data.filePath(copiesIn(data.path()).constFirst());
        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        file.close();
        QByteArray damaged = text;
        damaged.replace("\"nextBlockId\": 6", "\"nextBlockId\": 0");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        file.close();

        ProjectDocument c(nullptr);
        otherWork(c);
        const ProjectSnapshot before = c.snapshot();
        c.startRecovery(data.path());
        QVERIFY(c.recoveryAvailable());
        QVERIFY(!c.restoreRecovery());
        QVERIFY(!c.recoveryAvailable());
        QCOMPARE(c.snapshot(), before);
        const QString kept = data.filePath(QStringLiteral("unrestored-") + QFileInfo(copy).fileName());
        QCOMPARE(c.lastError(),
                 QStringLiteral("The recovered work could not be opened: line %1: nextBlockId must "
                                "be from 1 to 2147483646. The copy is kept at %2.")
                     .arg(damaged.left(damaged.indexOf("\"nextBlockId\"")).count('\n') + 1)
                     .arg(kept));
        QFile keptFile(kept);
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        QCOMPARE(keptFile.readAll(), damaged);
        QVERIFY(!QFile::exists(copy));

        ProjectDocument next(nullptr);
        next.startRecovery(data.path());
        QVERIFY(!next.recoveryAvailable());
        QVERIFY(QFile::exists(kept));
    }
};

QTEST_GUILESS_MAIN(TestRecovery)

#include "test_recovery.moc"
