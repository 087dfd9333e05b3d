#include "commandline.h"

#include "arduinogenerator.h"
#include "boardconnection.h"
#include "movementplan.h"
#include "projectdocument.h"
#include "serialmonitor.h"
#include "sketchbuilder.h"
#include "uploader.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace CommandLine {

namespace {

const QString CHECK = QStringLiteral("check");
const QString EXPORT_SKETCH = QStringLiteral("export-sketch");
const QString BUILD = QStringLiteral("build");
const QString UPLOAD = QStringLiteral("upload");
const QString MONITOR = QStringLiteral("monitor");
const QString OUTPUT = QStringLiteral("output");
const QString PORT = QStringLiteral("port");
const QString BAUD = QStringLiteral("baud");
const QString SKETCHBOOK = QStringLiteral("sketchbook");

QList<QCommandLineOption> options()
{
    return {
        {CHECK, QStringLiteral("Checks the plan of project FILE: one line per issue "
                               "(severity code: title — message). Exits 0 when the plan is "
                               "valid, 1 when it has errors, 2 when the file cannot be read."),
         QStringLiteral("FILE")},
        {EXPORT_SKETCH, QStringLiteral("Writes the sketch of project FILE to DIR/NAME/NAME.ino "
                                       "(replacing one that is there); refuses a plan with "
                                       "errors."),
         QStringLiteral("FILE")},
        {BUILD, QStringLiteral("Builds the sketch of project FILE for the Arduino Uno, writes "
                               "NAME.hex and NAME.elf to the --output folder and prints flash and "
                               "SRAM use."),
         QStringLiteral("FILE")},
        {OUTPUT, QStringLiteral("The folder --build writes to (default: the current folder)."),
         QStringLiteral("DIR")},
        {UPLOAD, QStringLiteral("Builds the sketch of project FILE and uploads it to the Uno on "
                                "--port (default: the project's port)."),
         QStringLiteral("FILE")},
        {PORT, QStringLiteral("The board's serial port, e.g. /dev/ttyACM0."),
         QStringLiteral("PORT")},
        {BAUD, QStringLiteral("The upload's speed: 115200 (the Uno's) or 57600 (older "
                              "bootloaders)."),
         QStringLiteral("BAUD"), QString::number(Board::UNO_BAUD)},
        {MONITOR, QStringLiteral("Prints the board's serial lines with their times until the "
                                 "sequence completes: after --upload, or alone on --port.")},
        {SKETCHBOOK, QStringLiteral("The Arduino sketchbook whose libraries folder the build "
                                    "takes libraries from (default: the one set in the window, "
                                    "~/Arduino at first)."),
         QStringLiteral("DIR")},
    };
}

const char *const EXIT_CODES =
    "\nExit codes: 0 done; 1 the plan has errors; 2 the project file cannot be read or the\n"
    "command line is wrong; 3 the sketch could not be written or built; 4 the upload or the\n"
    "serial monitor failed.\n"
    "Without an option, orvane [FILE] opens the window (with the project FILE).\n"
    "ORVANE_AVR_TOOLS names the folder of avr-gcc and its tools, ORVANE_AVRDUDE the avrdude to\n"
    "run; by default both are taken from the PATH.\n";

void print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void say(const QString &line)
{
    print(stdout, line + u'\n');
}

void complain(const QString &line)
{
    print(stderr, QStringLiteral("orvane: ") + line + u'\n');
}

QString issueLine(const QVariantMap &issue)
{
    return issue.value(QStringLiteral("severity")).toString() + u' '
           + issue.value(QStringLiteral("code")).toString() + QStringLiteral(": ")
           + issue.value(QStringLiteral("title")).toString() + QStringLiteral(" — ")
           + issue.value(QStringLiteral("message")).toString();
}

QString percentOf(int part, int whole)
{
    return QString::number(qRound(100.0 * part / whole)) + u'%';
}

// The project, read as the window opens it, with its sketch generated as the Code view shows it.
class Project
{
public:
    // False, with the reason said, when the file cannot be read as a project.
    bool read(const QString &path)
    {
        if (m_document.read(path)) {
            m_generated = m_document.plan()->generateCode();
            return true;
        }
        complain(m_document.lastError());
        return false;
    }

    [[nodiscard]] bool valid() const { return m_generated.value(QStringLiteral("ok")).toBool(); }
    [[nodiscard]] QString sketch() const { return m_generated.value(QStringLiteral("code")).toString(); }
    [[nodiscard]] QVariantList issues() const
    {
        return m_generated.value(QStringLiteral("issues")).toList();
    }
    [[nodiscard]] ProjectDocument &document() { return m_document; }

    // False, with the plan's errors said, when the plan does not become a sketch.
    bool refuseInvalid() const
    {
        if (valid())
            return false;
        for (const QVariant &issue : issues()) {
            if (issue.toMap().value(QStringLiteral("severity")).toString() == u"error")
                print(stderr, issueLine(issue.toMap()) + u'\n');
        }
        complain(QStringLiteral("The plan has errors: no sketch is made of it. Fix them in the "
                                "window (orvane %1).")
                     .arg(m_document.filePath()));
        return true;
    }

private:
    ProjectDocument m_document{nullptr};
    QVariantMap m_generated;
};

int check(Project &project)
{
    for (const QVariant &issue : project.issues())
        say(issueLine(issue.toMap()));
    return project.valid() ? Done : PlanHasErrors;
}

int exportSketch(Project &project, const QString &folder)
{
    if (project.refuseInvalid())
        return PlanHasErrors;
    if (!project.document().exportSketch(folder)) {
        complain(project.document().lastError());
        return NotBuilt;
    }
    say(QDir::cleanPath(project.document().sketchPath(folder)));
    return Done;
}

Board::Toolchain toolchain(const QCommandLineParser &parser)
{
    // The sketchbook the window's board row uses, unless one is named.
    Board::Toolchain toolchain = Board::userToolchain();
    if (parser.isSet(SKETCHBOOK))
        toolchain.sketchbook = QDir(parser.value(SKETCHBOOK)).absolutePath();
    return toolchain;
}

// Builds the project's sketch (nothing runs when it was built before); nothing when it fails,
// which is said.
std::optional<Board::BuildResult> build(Project &project, const QCommandLineParser &parser)
{
    print(stderr, QStringLiteral("Building %1 for the Arduino Uno…\n").arg(project.document().sketchName()));
    Board::SketchBuilder builder;
    Board::BuildResult result;
    QEventLoop loop;
    QObject::connect(&builder, &Board::SketchBuilder::finished, &loop,
                     [&](const Board::BuildResult &built) {
                         result = built;
                         loop.quit();
                     });
    builder.start(project.sketch(), toolchain(parser));
    if (builder.running())
        loop.exec();
    if (result.outcome != Board::BuildResult::Built) {
        if (!result.details.isEmpty())
            print(stderr, result.details + u'\n');
        complain(result.message);
        return std::nullopt;
    }
    say(QStringLiteral("Flash: %1 of %2 bytes (%3)")
            .arg(result.flashBytes).arg(Board::UNO_FLASH_BYTES)
            .arg(percentOf(result.flashBytes, Board::UNO_FLASH_BYTES)));
    say(QStringLiteral("SRAM: %1 of %2 bytes (%3)")
            .arg(result.sramBytes).arg(Board::UNO_SRAM_BYTES)
            .arg(percentOf(result.sramBytes, Board::UNO_SRAM_BYTES)));
    return result;
}

int buildInto(Project &project, const QCommandLineParser &parser)
{
    if (project.refuseInvalid())
        return PlanHasErrors;
    const std::optional<Board::BuildResult> built = build(project, parser);
    if (!built)
        return NotBuilt;
    const QString folder = QDir(parser.isSet(OUTPUT) ? parser.value(OUTPUT) : QDir::currentPath())
                               .absolutePath();
    if (!QDir().mkpath(folder)) {
        complain(QStringLiteral("The folder %1 cannot be made.").arg(folder));
        return NotBuilt;
    }
    const QString name = project.document().sketchName();
    for (const auto &[from, suffix] : {std::pair{built->hexFile, QStringLiteral(".hex")},
                                       std::pair{built->elfFile, QStringLiteral(".elf")}}) {
        const QString to = folder + u'/' + name + suffix;
        QFile::remove(to);
        if (!QFile::copy(from, to)) {
            complain(QStringLiteral("%1 cannot be written.").arg(to));
            return NotBuilt;
        }
        say(to);
    }
    return Done;
}

// Prints the board's lines on `port` until the sequence's completion line; false, said, when
// the port cannot be opened or the board goes away first.
bool monitor(const QString &port, int baud)
{
    Board::SerialMonitor monitor;
    if (!monitor.open(port, baud)) {
        complain(monitor.errorText());
        return false;
    }
    print(stderr, QStringLiteral("Monitoring %1 at %2 baud until the sequence completes (Ctrl+C "
                                 "ends it)…\n").arg(port).arg(baud));
    const QStringList completions{ArduinoGenerator::completionMessage(true),
                                  ArduinoGenerator::completionMessage(false)};
    bool completed = false;
    QEventLoop loop;
    QObject::connect(&monitor, &Board::SerialMonitor::lineReceived, &loop,
                     [&](const Board::MonitorLine &line) {
                         say(line.time.toString(QStringLiteral("HH:mm:ss.zzz")) + QStringLiteral("  ")
                             + line.text);
                         if (completions.contains(line.text.trimmed())) {
                             completed = true;
                             loop.quit();
                         }
                     });
    QObject::connect(&monitor, &Board::SerialMonitor::stateChanged, &loop, [&] {
        if (monitor.state() != Board::SerialMonitor::Open)
            loop.quit();
    });
    loop.exec();
    if (!completed)
        complain(QStringLiteral("The board on %1 was disconnected.").arg(port));
    return completed;
}

int upload(Project &project, const QCommandLineParser &parser, int baud)
{
    if (project.refuseInvalid())
        return PlanHasErrors;
    const std::optional<Board::BuildResult> built = build(project, parser);
    if (!built)
        return NotBuilt;
    const QString port = parser.isSet(PORT) ? parser.value(PORT) : project.document().port();
    if (!port.isEmpty())
        print(stderr, QStringLiteral("Uploading to %1 at %2 baud…\n").arg(port).arg(baud));
    Board::Uploader uploader;
    Board::UploadResult result;
    QEventLoop loop;
    const bool terminal = isatty(STDERR_FILENO);
    QObject::connect(&uploader, &Board::Uploader::progress, &loop, [&](int percent) {
        if (terminal)
            print(stderr, QStringLiteral("\r%1%").arg(percent, 3));
    });
    QObject::connect(&uploader, &Board::Uploader::finished, &loop,
                     [&](const Board::UploadResult &uploaded) {
                         result = uploaded;
                         loop.quit();
                     });
    uploader.start(built->hexFile, port, baud, qEnvironmentVariable("ORVANE_AVRDUDE"));
    if (uploader.running())
        loop.exec();
    if (terminal)
        print(stderr, QStringLiteral("\n"));
    if (result.outcome != Board::UploadResult::Uploaded) {
        if (!result.details.isEmpty())
            print(stderr, result.details + u'\n');
        QString message = result.message;
        if (result.problem == Board::UploadResult::NoAnswer && baud != Board::OLD_BOOTLOADER_BAUD)
            message += QStringLiteral(" Try --baud %1.").arg(Board::OLD_BOOTLOADER_BAUD);
        complain(message);
        return BoardFailed;
    }
    // avrdude reads the flash back after writing it: a finished upload was verified.
    say(QStringLiteral("Uploaded to %1, written and verified.").arg(port));
    if (parser.isSet(MONITOR) && !monitor(port, BoardConnection::sketchBaud(project.sketch())))
        return BoardFailed;
    return Done;
}

int usageError(const QString &message)
{
    complain(message + QStringLiteral(" (orvane --help lists the options)"));
    return NotRead;
}

} // namespace

bool wanted(int argc, char *argv[])
{
    QStringList names{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("help-all"),
                      QStringLiteral("v"), QStringLiteral("version"), QStringLiteral("?")};
    for (const QCommandLineOption &option : options())
        names += option.names();
    for (int i = 1; i < argc; ++i) {
        QString argument = QString::fromLocal8Bit(argv[i]);
        if (!argument.startsWith(u'-'))
            continue;
        argument.remove(0, argument.startsWith(QStringLiteral("--")) ? 2 : 1);
        if (names.contains(argument.section(u'=', 0, 0)))
            return true;
    }
    return false;
}

int run(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("%1: programs a servo arm on a timeline and runs the plan on an Arduino "
                       "Uno with a PCA9685.\nWith one of these options it runs without a window:")
            .arg(QCoreApplication::applicationName()));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addOptions(options());
    parser.addPositionalArgument(QStringLiteral("DIR"),
                                 QStringLiteral("The folder --export-sketch writes to."),
                                 QStringLiteral("[DIR]"));
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        print(stdout, parser.helpText() + QString::fromLatin1(EXIT_CODES));
        return Done;
    }
    if (parser.isSet(version)) {
        say(QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion());
        return Done;
    }

    const QStringList actions{CHECK, EXPORT_SKETCH, BUILD, UPLOAD};
    QStringList chosen;
    for (const QString &action : actions) {
        if (parser.isSet(action))
            chosen.append(QStringLiteral("--") + action);
    }
    if (chosen.size() > 1)
        return usageError(QStringLiteral("%1 cannot be combined.").arg(chosen.join(QStringLiteral(" and "))));
    const QString action = chosen.isEmpty() ? QString() : chosen.first().mid(2);
    const QStringList positional = parser.positionalArguments();
    if (action == EXPORT_SKETCH ? positional.size() != 1 : !positional.isEmpty())
        return usageError(action == EXPORT_SKETCH && positional.isEmpty()
                              ? QStringLiteral("--export-sketch needs the folder to write to.")
                              : QStringLiteral("Unexpected argument %1.").arg(positional.last()));
    if (parser.isSet(OUTPUT) && action != BUILD)
        return usageError(QStringLiteral("--output goes with --build."));
    if (parser.isSet(BAUD) && action != UPLOAD)
        return usageError(QStringLiteral("--baud goes with --upload."));
    if (parser.isSet(SKETCHBOOK) && action != BUILD && action != UPLOAD)
        return usageError(QStringLiteral("--sketchbook goes with --build or --upload."));
    if (parser.isSet(MONITOR) && !action.isEmpty() && action != UPLOAD)
        return usageError(QStringLiteral("--monitor goes with --upload, or alone with --port."));
    if (parser.isSet(PORT) && action != UPLOAD && !parser.isSet(MONITOR))
        return usageError(QStringLiteral("--port goes with --upload or --monitor."));
    bool baudOk = false;
    const int baud = parser.value(BAUD).toInt(&baudOk);
    if (!baudOk || (baud != Board::UNO_BAUD && baud != Board::OLD_BOOTLOADER_BAUD))
        return usageError(QStringLiteral("--baud is %1 or %2, not %3.")
                              .arg(Board::UNO_BAUD).arg(Board::OLD_BOOTLOADER_BAUD)
                              .arg(parser.value(BAUD)));

    if (action.isEmpty()) {
        if (!parser.isSet(MONITOR))
            return usageError(QStringLiteral("Choose what to do."));
        if (!parser.isSet(PORT))
            return usageError(QStringLiteral("--monitor alone needs --port."));
        return monitor(parser.value(PORT), ArduinoGenerator::SERIAL_BAUD) ? Done : BoardFailed;
    }

    Project project;
    if (!project.read(parser.value(action)))
        return NotRead;
    if (action == CHECK)
        return check(project);
    if (action == EXPORT_SKETCH)
        return exportSketch(project, positional.first());
    if (action == BUILD)
        return buildInto(project, parser);
    return upload(project, parser, baud);
}

} // namespace CommandLine
