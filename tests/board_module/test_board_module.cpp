// The board connection's classes without a window: the build with Debian's avr-gcc and Arduino
// core, the upload through a stand-in avrdude, the serial monitor on a pseudo-terminal, and the
// one owner of the port.
#include "arduinogenerator.h"
#include "boardconnection.h"
#include "livefirmware.h"
#include "planfixtures.h"
#include "robotmodels.h"
#include "validator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using namespace Board;

namespace {

QString exampleSketch()
{
    const RobotModels::RobotModel model = RobotModels::tolvekArmDemo();
    const QList<PlanMath::Block> blocks = PlanFixtures::examplePlan();
    return ArduinoGenerator::generate(blocks, &model, Validator::validate(blocks, &model));
}

// A sketchbook whose libraries folder holds our PWM driver stand-in, as the Library Manager
// installs the real one.
QString makeSketchbook(const QTemporaryDir &dir)
{
    const QString library = dir.path() + QStringLiteral("/book/libraries/Adafruit_PWM_Servo_Driver_Library");
    QDir().mkpath(library);
    for (const QString &name : QDir(QStringLiteral(PWM_STANDIN_DIR)).entryList(QDir::Files))
        QFile::copy(QStringLiteral(PWM_STANDIN_DIR) + u'/' + name, library + u'/' + name);
    return dir.path() + QStringLiteral("/book");
}

BuildResult buildNow(SketchBuilder &builder, const QString &sketch, const Toolchain &toolchain,
                     int timeout = 240000)
{
    QSignalSpy spy(&builder, &SketchBuilder::finished);
    builder.start(sketch, toolchain);
    if (spy.isEmpty())
        spy.wait(timeout);
    return spy.isEmpty() ? BuildResult{} : spy.first().first().value<BuildResult>();
}

QString writeScript(const QTemporaryDir &dir, const QString &name, const QString &body)
{
    const QString path = dir.path() + u'/' + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A pseudo-terminal: the master end for the test, the slave's path for the monitor.
struct Pty
{
    int master = -1;
    QString slave;
    Pty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master);
        unlockpt(master);
        slave = QString::fromLocal8Bit(ptsname(master));
    }
    ~Pty() { closeMaster(); }
    void write(const QByteArray &bytes) const { QVERIFY(::write(master, bytes.data(), bytes.size()) == bytes.size()); }
    void closeMaster()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }
};

const char WRITING[] = "avrdude: writing flash (1024 bytes):\\n\\nWriting | ";

} // namespace

class TestBoardModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qRegisterMetaType<BuildResult>();
        qRegisterMetaType<UploadResult>();
        qRegisterMetaType<MonitorLine>();
        QVERIFY(m_dir.isValid());
        m_toolchain.sketchbook = makeSketchbook(m_dir);
        m_toolchain.cacheFolder = m_dir.path() + QStringLiteral("/cache");
    }

    void headersAndSizes()
    {
        QCOMPARE(includedHeaders(QStringLiteral("#include <Wire.h>\n  # include \"a/b.h\"\n// #x\n#include <Wire.h>\n")),
                 (QStringList{"Wire.h", "a/b.h"}));
        QCOMPARE(libraryNameFor(QStringLiteral("Adafruit_PWMServoDriver.h")),
                 QStringLiteral("Adafruit PWM Servo Driver Library"));
        QCOMPARE(libraryNameFor(QStringLiteral("Adafruit_I2CDevice.h")), QStringLiteral("Adafruit BusIO"));
        QString message;
        QCOMPARE(firstSketchError(QStringLiteral("/x/sketch.cpp: In function 'void setup()':\n"
                                                 "/x/sketch.cpp:12:3: error: 'foo' was not declared\n"
                                                 "/x/sketch.cpp:20:3: error: later\n"),
                                  QStringLiteral("sketch.cpp"), &message),
                 12);
        QCOMPARE(message, QStringLiteral("'foo' was not declared"));
        QCOMPARE(firstSketchError(QStringLiteral("lib.cpp:3:1: error: x"), QStringLiteral("sketch.cpp")), 0);
        int flash = 0, sram = 0;
        QVERIFY(parseSizes(QStringLiteral("sketch.elf  :\nsection    size      addr\n.data         30   8388864\n"
                                          ".text       9000         0\n.bss         400   8388894\n.comment 17 0\n"),
                           &flash, &sram));
        QCOMPARE(flash, 9030);
        QCOMPARE(sram, 430);
    }

    void unoUsbIds_data()
    {
        QTest::addColumn<int>("vendor");
        QTest::addColumn<int>("product");
        QTest::addColumn<QString>("board");
        QTest::newRow("Uno R3") << 0x2341 << 0x0043 << "Arduino Uno";
        QTest::newRow("Uno (first)") << 0x2341 << 0x0001 << "Arduino Uno";
        QTest::newRow("Uno (arduino.org)") << 0x2A03 << 0x0043 << "Arduino Uno";
        QTest::newRow("CH340 clone") << 0x1A86 << 0x7523 << "Uno clone (CH340)";
        QTest::newRow("Leonardo") << 0x2341 << 0x8036 << "";
        QTest::newRow("FTDI") << 0x0403 << 0x6001 << "";
    }
    void unoUsbIds()
    {
        QFETCH(int, vendor);
        QFETCH(int, product);
        QFETCH(QString, board);
        QCOMPARE(boardOfUsbIds(quint16(vendor), quint16(product)), board);
    }

    void avrdudeOutcomes_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("started");
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("says");
        QTest::newRow("no port") << "avrdude: ser_open(): can't open device \"/dev/ttyACM0\": No such file or directory"
                                 << false << int(UploadResult::NoPort) << "no board at /dev/ttyACM0";
        QTest::newRow("permission") << "avrdude: ser_open(): can't open device \"/dev/ttyACM0\": Permission denied"
                                    << false << int(UploadResult::PermissionDenied) << "dialout";
        QTest::newRow("busy") << "avrdude: ser_open(): can't open device \"/dev/ttyACM0\": Device or resource busy"
                              << false << int(UploadResult::PortBusy) << "in use by another program";
        QTest::newRow("no answer") << "avrdude: stk500_recv(): programmer is not responding\n"
                                      "avrdude: stk500_getsync() attempt 10 of 10: not in sync: resp=0x00"
                                   << false << int(UploadResult::NoAnswer) << "57 600 baud";
        QTest::newRow("unplugged while writing") << "Writing | ########\navrdude: ser_send(): write error: Input/output error"
                                                 << true << int(UploadResult::Disconnected) << "was lost during the upload";
        QTest::newRow("verify") << "avrdude: verification error, first mismatch at byte 0x0000\n0x0c != 0xff"
                                << true << int(UploadResult::VerificationFailed) << "Verification failed";
        QTest::newRow("wrong chip") << "avrdude: Device signature = 0x1e9587\navrdude: Expected signature for ATmega328P is 1E 95 0F"
                                    << false << int(UploadResult::WrongChip) << "not an Arduino Uno";
    }
    void avrdudeOutcomes()
    {
        QFETCH(QString, output);
        QFETCH(bool, started);
        QFETCH(int, problem);
        QFETCH(QString, says);
        const UploadResult result = classifyAvrdudeFailure(output, QStringLiteral("/dev/ttyACM0"), UNO_BAUD, started);
        QCOMPARE(int(result.problem), problem);
        QVERIFY2(result.message.contains(says, Qt::CaseInsensitive), qPrintable(result.message));
    }

    void avrdudeProgressBars()
    {
        QCOMPARE(avrdudeProgress(QStringLiteral("avrdude: AVR device initialized")), 0);
        QCOMPARE(avrdudeProgress(QStringLiteral("Writing | ") + QString(25, u'#')), 40);
        QCOMPARE(avrdudeProgress(QStringLiteral("Writing | ") + QString(50, u'#') + QStringLiteral(" | 100% 1.2s\n")), 80);
        QCOMPARE(avrdudeProgress(QStringLiteral("Writing | ") + QString(50, u'#') + QStringLiteral(" | 100% 1.2s\n\nReading | ")
                                 + QString(50, u'#')),
                 100);
    }

    void oneOwnerOfThePort()
    {
        PortOwner owner;
        QVERIFY(owner.claim(QStringLiteral("monitor")));
        QVERIFY(!owner.claim(QStringLiteral("upload")));
        owner.release(QStringLiteral("upload")); // not the owner: nothing changes
        QCOMPARE(owner.owner(), QStringLiteral("monitor"));
        owner.release(QStringLiteral("monitor"));
        QVERIFY(owner.claim(QStringLiteral("upload")));
    }

    // The first build compiles the core; a changed sketch reuses it; the same sketch again is
    // not built at all.
    void buildsOnceAndCaches()
    {
        SketchBuilder builder;
        QSignalSpy progress(&builder, &SketchBuilder::progress);
        QElapsedTimer clock;
        clock.start();
        const BuildResult first = buildNow(builder, exampleSketch(), m_toolchain);
        const qint64 firstMs = clock.restart();
        QVERIFY2(first.outcome == BuildResult::Built, qPrintable(first.message + first.details));
        QVERIFY(!first.fromCache);
        QVERIFY(QFileInfo::exists(first.hexFile));
        QVERIFY(first.flashBytes > 2000 && first.flashBytes < UNO_FLASH_BYTES);
        QVERIFY(first.sramBytes > 100 && first.sramBytes < UNO_SRAM_BYTES);
        QVERIFY(progress.size() > 20); // the core's files, one by one

        const BuildResult changed = buildNow(builder, exampleSketch() + QStringLiteral("\n// changed\n"), m_toolchain);
        const qint64 changedMs = clock.restart();
        QVERIFY(changed.outcome == BuildResult::Built);
        QVERIFY(!changed.fromCache);
        QCOMPARE(changed.flashBytes, first.flashBytes);

        const BuildResult again = buildNow(builder, exampleSketch(), m_toolchain);
        QVERIFY(again.fromCache);
        QCOMPARE(again.hexFile, first.hexFile);
        qInfo("first build %lld ms, a changed sketch %lld ms, unchanged %lld ms", firstMs, changedMs,
              clock.elapsed());
    }

    // The live firmware builds the way the app builds a sketch, with either driver code, and
    // stays small.
    void buildsTheLiveFirmware_data()
    {
        QTest::addColumn<bool>("builtIn");
        QTest::addColumn<bool>("release");
        QTest::newRow("library, hold") << false << false;
        QTest::newRow("built-in, release") << true << true;
    }
    void buildsTheLiveFirmware()
    {
        QFETCH(bool, builtIn);
        QFETCH(bool, release);
        RobotModels::RobotModel model = RobotModels::tolvekArmDemo();
        model.pwmDriverCode = builtIn ? RobotModels::PwmDriverCode::BuiltIn
                                      : RobotModels::PwmDriverCode::AdafruitLibrary;
        model.liveSilenceRelease = release;
        SketchBuilder builder;
        const BuildResult built = buildNow(builder, LiveFirmware::generate(model), m_toolchain);
        QVERIFY2(built.outcome == BuildResult::Built, qPrintable(built.message + built.details));
        QVERIFY(QFileInfo::exists(built.hexFile));
        QVERIFY2(built.flashBytes < 10000, qPrintable(QString::number(built.flashBytes)));
        QVERIFY2(built.sramBytes < 700, qPrintable(QString::number(built.sramBytes)));
        qInfo("live firmware: %d bytes of flash, %d of SRAM", built.flashBytes, built.sramBytes);
    }

    // Two builds of the same sketch into one cache at once (two windows, or a window and the
    // command line): both succeed with the same program, and the cache keeps one good copy.
    void twoBuildsOfOneSketchAtOnce()
    {
        QTemporaryDir cache;
        Toolchain toolchain = m_toolchain;
        toolchain.cacheFolder = cache.path();
        SketchBuilder first;
        SketchBuilder second;
        QSignalSpy firstDone(&first, &SketchBuilder::finished);
        QSignalSpy secondDone(&second, &SketchBuilder::finished);
        first.start(exampleSketch(), toolchain);
        second.start(exampleSketch(), toolchain);
        QTRY_VERIFY_WITH_TIMEOUT(firstDone.size() == 1 && secondDone.size() == 1, 240000);
        const BuildResult a = firstDone.first().first().value<BuildResult>();
        const BuildResult b = secondDone.first().first().value<BuildResult>();
        QVERIFY2(a.outcome == BuildResult::Built, qPrintable(a.message + a.details));
        QVERIFY2(b.outcome == BuildResult::Built, qPrintable(b.message + b.details));
        QCOMPARE(a.hexFile, b.hexFile);
        QFile hex(a.hexFile);
        QVERIFY(hex.open(QIODevice::ReadOnly) && hex.size() > 0);
        QCOMPARE(a.flashBytes, b.flashBytes);
        const QStringList left = QDir(cache.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &name : left)
            QVERIFY2(!name.contains(QStringLiteral(".part-")), qPrintable(name));
        SketchBuilder third;
        QVERIFY(buildNow(third, exampleSketch(), toolchain).fromCache);
    }

    void compilerErrorNamesTheSketchLine()
    {
        SketchBuilder builder;
        const BuildResult result = buildNow(builder, QStringLiteral("void setup() {}\n\nvoid loop() {\n  nothing();\n}\n"),
                                            m_toolchain);
        QCOMPARE(result.outcome, BuildResult::Failed);
        QCOMPARE(result.errorLine, 4);
        QVERIFY2(result.message.startsWith(QStringLiteral("Line 4: ")), qPrintable(result.message));
        QVERIFY(result.message.contains(QStringLiteral("nothing")));
    }

    void aSketchThatDoesNotFit_data()
    {
        QTest::addColumn<QString>("sketch");
        QTest::newRow("flash") << "const char big[31000] PROGMEM = {1};\nvoid setup() { Serial.begin(9600); "
                                  "for (int i = 0; i < 31000; i += 999) Serial.print(pgm_read_byte(big + i)); }\nvoid loop() {}\n";
        QTest::newRow("flash past the linker's limit") << "const char a[20000] PROGMEM = {1};\nconst char b[20000] PROGMEM = {2};\nvoid setup() { volatile char c = pgm_read_byte(a + analogRead(0)) + pgm_read_byte(b + analogRead(1)); (void)c; }\nvoid loop() {}\n";
        QTest::newRow("sram") << "volatile char buffer[1900];\nvoid setup() { Serial.begin(9600); buffer[analogRead(0)] = 1; }\nvoid loop() {}\n";
    }
    void aSketchThatDoesNotFit()
    {
        QFETCH(QString, sketch);
        SketchBuilder builder;
        const BuildResult result = buildNow(builder, sketch, m_toolchain);
        QCOMPARE(result.outcome, BuildResult::Failed);
        QVERIFY2(result.message.contains(QStringLiteral("does not fit")), qPrintable(result.message + result.details));
    }

    void aMissingLibraryIsNamed()
    {
        Toolchain toolchain = m_toolchain;
        toolchain.sketchbook = m_dir.path() + QStringLiteral("/no-such-sketchbook");
        SketchBuilder builder;
        BuildResult result = buildNow(builder, exampleSketch(), toolchain);
        QCOMPARE(result.outcome, BuildResult::Failed);
        QVERIFY2(result.message.contains(QStringLiteral("does not exist")), qPrintable(result.message));
        QVERIFY(result.message.contains(QStringLiteral("“Adafruit PWM Servo Driver Library”")));
        QVERIFY(result.message.contains(QStringLiteral("Library Manager")));

        QTemporaryDir empty;
        QDir().mkpath(empty.path() + QStringLiteral("/libraries"));
        toolchain.sketchbook = empty.path();
        result = buildNow(builder, exampleSketch(), toolchain);
        QVERIFY(result.message.contains(QStringLiteral("“Adafruit PWM Servo Driver Library”")));
        QVERIFY(result.message.contains(empty.path() + QStringLiteral("/libraries")));

        // A sketch that includes no library header needs no sketchbook at all.
        toolchain.sketchbook = m_dir.path() + QStringLiteral("/no-such-sketchbook");
        result = buildNow(builder, QStringLiteral("#include <Wire.h>\nvoid setup() { Wire.begin(); }\nvoid loop() {}\n"), toolchain);
        QVERIFY2(result.outcome == BuildResult::Built, qPrintable(result.message));
    }

    void aMissingCompilerNamesItsPackage()
    {
        QTemporaryDir noTools;
        Toolchain toolchain = m_toolchain;
        toolchain.toolFolder = noTools.path();
        SketchBuilder builder;
        const BuildResult result = buildNow(builder, exampleSketch(), toolchain);
        QCOMPARE(result.outcome, BuildResult::Failed);
        QVERIFY2(result.message.contains(QStringLiteral("Install the Debian package gcc-avr")), qPrintable(result.message));
        toolchain.toolFolder.clear();
        toolchain.arduinoFolder = noTools.path();
        QVERIFY(buildNow(builder, exampleSketch(), toolchain).message.contains(QStringLiteral("arduino-core-avr")));
    }

    // Cancelled while the core compiles: nothing half-built stays, and the next build works.
    void aCancelledBuildLeavesNothingHalfDone()
    {
        QTemporaryDir cache;
        Toolchain toolchain = m_toolchain;
        toolchain.cacheFolder = cache.path();
        SketchBuilder builder;
        QSignalSpy progress(&builder, &SketchBuilder::progress);
        QSignalSpy finished(&builder, &SketchBuilder::finished);
        builder.start(exampleSketch(), toolchain);
        QVERIFY(builder.running());
        QTRY_VERIFY_WITH_TIMEOUT(progress.size() >= 3, 60000);
        builder.cancel();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().value<BuildResult>().outcome, BuildResult::Cancelled);
        QVERIFY(!builder.running());
        QTest::qWait(300); // a killed compiler that still wrote something would show now
        QCOMPARE(QDir(cache.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
        const BuildResult next = buildNow(builder, exampleSketch(), toolchain);
        QVERIFY2(next.outcome == BuildResult::Built, qPrintable(next.message));
    }

    void uploadsThroughAvrdude_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("problem");
        QTest::newRow("uploaded") << QStringLiteral("printf '%1' >&2; for i in 1 2 3 4 5; do printf '##########' >&2; sleep 0.05; done; "
                                                    "printf ' | 100%% 0.3s\\n\\nReading | ##################################################\\n' >&2; exit 0").arg(QString::fromLatin1(WRITING))
                                  << int(UploadResult::Uploaded) << int(UploadResult::None);
        QTest::newRow("no answer") << "echo 'avrdude: stk500_getsync() attempt 10 of 10: not in sync: resp=0x00' >&2; exit 1"
                                   << int(UploadResult::Failed) << int(UploadResult::NoAnswer);
        QTest::newRow("unplugged mid-upload") << QStringLiteral("printf '%1########' >&2; sleep 0.1; echo 'avrdude: ser_recv(): read error: Input/output error' >&2; exit 1").arg(QString::fromLatin1(WRITING))
                                              << int(UploadResult::Failed) << int(UploadResult::Disconnected);
        QTest::newRow("busy port") << "echo 'avrdude: ser_open(): can'\"'\"'t open device \"$8\": Device or resource busy' >&2; exit 1"
                                   << int(UploadResult::Failed) << int(UploadResult::PortBusy);
    }
    void uploadsThroughAvrdude()
    {
        QFETCH(QString, script);
        QFETCH(int, outcome);
        QFETCH(int, problem);
        QTemporaryDir dir;
        const QString avrdude = writeScript(dir, QStringLiteral("avrdude"), QStringLiteral("echo \"$@\" > \"$(dirname \"$0\")/args\"\n") + script);
        const QString port = dir.path() + QStringLiteral("/ttyACM0");
        QFile(port).open(QIODevice::WriteOnly);
        Uploader uploader;
        QSignalSpy progress(&uploader, &Uploader::progress);
        QSignalSpy finished(&uploader, &Uploader::finished);
        uploader.start(QStringLiteral("/tmp/x.hex"), port, UNO_BAUD, avrdude);
        QVERIFY(finished.wait(10000));
        const UploadResult result = finished.first().first().value<UploadResult>();
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(int(result.problem), problem);
        QFile args(dir.path() + QStringLiteral("/args"));
        QVERIFY(args.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(args.readAll()).trimmed(),
                 QStringLiteral("-c arduino -p atmega328p -b 115200 -D -U flash:w:/tmp/x.hex:i -P ") + port);
        if (outcome == UploadResult::Uploaded) {
            QVERIFY(progress.size() >= 3);
            QCOMPARE(progress.last().first().toInt(), 100);
        }
    }

    void uploadRefusesWithoutAPortOrAvrdude()
    {
        Uploader uploader;
        QSignalSpy finished(&uploader, &Uploader::finished);
        uploader.start(QStringLiteral("/tmp/x.hex"), QString(), UNO_BAUD, QStringLiteral("/bin/true"));
        uploader.start(QStringLiteral("/tmp/x.hex"), QStringLiteral("/dev/no-such-port"), UNO_BAUD, QStringLiteral("/bin/true"));
        uploader.start(QStringLiteral("/tmp/x.hex"), QStringLiteral("/dev/null"), UNO_BAUD, QStringLiteral("/no/avrdude"));
        QCOMPARE(finished.size(), 3);
        QCOMPARE(finished.at(0).first().value<UploadResult>().problem, UploadResult::NoPort);
        QCOMPARE(finished.at(1).first().value<UploadResult>().problem, UploadResult::NoPort);
        const UploadResult missing = finished.at(2).first().value<UploadResult>();
        QCOMPARE(missing.problem, UploadResult::MissingTool);
        QVERIFY(missing.message.contains(QStringLiteral("Install the Debian package avrdude")));
    }

    void aCancelledUploadStopsAvrdude()
    {
        QTemporaryDir dir;
        const QString avrdude = writeScript(dir, QStringLiteral("avrdude"), QStringLiteral("printf '%1##' >&2; sleep 30").arg(QString::fromLatin1(WRITING)));
        Uploader uploader;
        QSignalSpy finished(&uploader, &Uploader::finished);
        QElapsedTimer clock;
        clock.start();
        uploader.start(QStringLiteral("/tmp/x.hex"), QStringLiteral("/dev/null"), UNO_BAUD, avrdude);
        QTest::qWait(200);
        uploader.cancel();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().value<UploadResult>().outcome, UploadResult::Cancelled);
        QVERIFY(clock.elapsed() < 5000);
    }

    // Lines with their times; a closed far end shows as disconnected, with the lines kept.
    void monitorReadsLinesAndNoticesTheUnplug()
    {
        Pty pty;
        SerialMonitor monitor;
        QSignalSpy lines(&monitor, &SerialMonitor::lineReceived);
        QVERIFY2(monitor.open(pty.slave, 115200), qPrintable(monitor.errorText()));
        QCOMPARE(monitor.state(), SerialMonitor::Open);
        pty.write("Orvane sketch ready\r\nhalf");
        QTRY_COMPARE(lines.size(), 1);
        pty.write(" a line\nDone.\n");
        QTRY_COMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0).first().value<MonitorLine>().text, QStringLiteral("Orvane sketch ready"));
        QCOMPARE(lines.at(1).first().value<MonitorLine>().text, QStringLiteral("half a line"));
        QVERIFY(lines.at(2).first().value<MonitorLine>().time.isValid());
        pty.closeMaster();
        QTRY_COMPARE_WITH_TIMEOUT(monitor.state(), SerialMonitor::Disconnected, 5000);
        QVERIFY(!monitor.open(QStringLiteral("/dev/no-such-port"), 9600));
        QVERIFY(monitor.errorText().contains(QStringLiteral("/dev/no-such-port")));
    }

    // The upload takes the port from the monitor and gives it back after.
    void uploadClosesTheMonitorFirst()
    {
        Pty pty;
        QTemporaryDir dir;
        // The stand-in fails when the monitor still has the port.
        const QString avrdude = writeScript(dir, QStringLiteral("avrdude"),
            QStringLiteral("if [ -n \"$(ls -l /proc/%1/fd 2>/dev/null | grep \"$10\")\" ]; then echo 'avrdude: ser_open(): can'\"'\"'t open device: Device or resource busy' >&2; exit 1; fi; exit 0")
                .arg(QCoreApplication::applicationPid()));
        qputenv("ORVANE_AVRDUDE", avrdude.toLocal8Bit());
        qputenv("ORVANE_SKETCHBOOK_UNUSED", "");
        BoardConnection board(nullptr);
        board.setSketchbookFolder(m_toolchain.sketchbook);
        board.setPort(pty.slave);
        board.openMonitor(QStringLiteral("void setup() { Serial.begin(57600); }"));
        QCOMPARE(board.monitorState(), QStringLiteral("open"));
        QCOMPARE(board.monitorBaud(), 57600);
        QCOMPARE(board.portOwner(), QStringLiteral("monitor"));
        QSignalSpy finished(&board, &BoardConnection::finished);
        QSignalSpy owners(&board, &BoardConnection::portOwnerChanged);
        board.upload(QStringLiteral("void setup() { Serial.begin(115200); }\nvoid loop() {}\n"));
        QVERIFY(board.busy());
        QVERIFY(finished.wait(240000));
        QVERIFY2(finished.first().first().toBool(), qPrintable(board.statusText() + board.statusDetails()));
        QCOMPARE(board.portOwner(), QStringLiteral("monitor")); // open again, after the upload
        QCOMPARE(board.monitorBaud(), 115200);
        QVERIFY(owners.size() >= 3); // monitor → none → upload → none → monitor
        qunsetenv("ORVANE_AVRDUDE");
    }

private:
    QTemporaryDir m_dir;
    Toolchain m_toolchain;
};

QTEST_GUILESS_MAIN(TestBoardModule)
#include "test_board_module.moc"
