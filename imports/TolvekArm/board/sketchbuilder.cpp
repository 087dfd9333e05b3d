#include "sketchbuilder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUuid>

namespace Board {

QString sketchbookFolder()
{
    return QSettings()
        .value(SKETCHBOOK_SETTING.toString(), QDir::homePath() + QStringLiteral("/Arduino"))
        .toString();
}

Toolchain userToolchain()
{
    Toolchain toolchain;
    toolchain.toolFolder = qEnvironmentVariable("ORVANE_AVR_TOOLS");
    toolchain.sketchbook = sketchbookFolder();
    toolchain.cacheFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                            + QStringLiteral("/avr-build");
    return toolchain;
}

namespace {

const QString SKETCH_FILE = QStringLiteral("sketch.cpp");

// The Debian package that brings each tool.
QString packageOf(const QString &tool)
{
    if (tool == u"avr-size" || tool == u"avr-objcopy")
        return QStringLiteral("binutils-avr");
    return QStringLiteral("gcc-avr (with avr-libc)");
}

QString fileStamp(const QString &path)
{
    const QFileInfo info(path);
    return path + u'|' + QString::number(info.size()) + u'|'
           + QString::number(info.lastModified().toMSecsSinceEpoch());
}

QString hashOf(const QStringList &parts)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(parts.join(QChar(0)).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(20));
}

bool isSource(const QString &name)
{
    return name.endsWith(u".c") || name.endsWith(u".cpp") || name.endsWith(u".S");
}

// The sources of a library folder as the Arduino IDE compiles them: everything under src/ for a
// library with a src folder, else the top folder and its utility folder.
QStringList librarySources(const QString &folder)
{
    QStringList sources;
    const QString src = folder + QStringLiteral("/src");
    if (QFileInfo(src).isDir()) {
        QDirIterator it(src, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (isSource(path))
                sources.append(path);
        }
    } else {
        for (const QString &dir : {folder, folder + QStringLiteral("/utility")}) {
            for (const QFileInfo &info : QDir(dir).entryInfoList(QDir::Files, QDir::Name))
                if (isSource(info.fileName()))
                    sources.append(info.filePath());
        }
    }
    sources.sort();
    return sources;
}

QString includeFolderOf(const QString &libraryFolder)
{
    const QString src = libraryFolder + QStringLiteral("/src");
    return QFileInfo(src).isDir() ? src : libraryFolder;
}

// The library folder under `librariesFolder` whose include folder holds `header`, else "".
QString findLibrary(const QString &librariesFolder, const QString &header)
{
    const QDir dir(librariesFolder);
    for (const QFileInfo &library : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (QFileInfo::exists(includeFolderOf(library.filePath()) + u'/' + header))
            return library.filePath();
    }
    return {};
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

bool writeText(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(text.toUtf8()) == text.toUtf8().size();
}

QString avrLibcInclude()
{
    return QStringLiteral("/usr/lib/avr/include");
}

} // namespace

QStringList includedHeaders(const QString &source)
{
    static const QRegularExpression include(
        QStringLiteral(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])"),
        QRegularExpression::MultilineOption);
    QStringList headers;
    for (auto it = include.globalMatch(source); it.hasNext();) {
        const QString header = it.next().captured(1).trimmed();
        if (!headers.contains(header))
            headers.append(header);
    }
    return headers;
}

QString libraryNameFor(const QString &header)
{
    if (header == u"Adafruit_PWMServoDriver.h")
        return QStringLiteral("Adafruit PWM Servo Driver Library");
    if (header.startsWith(u"Adafruit_I2C") || header.startsWith(u"Adafruit_SPIDevice")
        || header.startsWith(u"Adafruit_BusIO") || header.startsWith(u"Adafruit_GenericDevice"))
        return QStringLiteral("Adafruit BusIO");
    return QString(header).chopped(header.endsWith(u".h") ? 2 : 0);
}

int firstSketchError(const QString &output, const QString &sketchFile, QString *message)
{
    const QRegularExpression error(
        QRegularExpression::escape(sketchFile)
        + QStringLiteral(R"(:(\d+):(?:\d+:)?\s*(?:fatal )?error:\s*(.*)$)"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = error.match(output);
    if (!match.hasMatch())
        return 0;
    if (message)
        *message = match.captured(2).trimmed();
    return match.captured(1).toInt();
}

bool parseSizes(const QString &sizeOutput, int *flash, int *sram)
{
    int text = 0, data = 0, bss = 0;
    bool any = false;
    static const QRegularExpression row(QStringLiteral(R"(^\.(text|data|bss)\s+(\d+))"),
                                        QRegularExpression::MultilineOption);
    for (auto it = row.globalMatch(sizeOutput); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int bytes = m.captured(2).toInt();
        const QString section = m.captured(1);
        (section == u"text" ? text : section == u"data" ? data : bss) = bytes;
        any = true;
    }
    *flash = text + data;
    *sram = data + bss;
    return any;
}

SketchBuilder::SketchBuilder(QObject *parent) : QObject(parent)
{
    connect(&m_queue, &ProcessQueue::commandDone, this, [this](const QString &, const QString &output) {
        ++m_done;
        if (m_stage == Stage::Size)
            m_sizeOutput = output;
        emit progress(m_done, m_total, QString());
    });
    connect(&m_queue, &ProcessQueue::allDone, this, &SketchBuilder::stageDone);
    connect(&m_queue, &ProcessQueue::failed, this, &SketchBuilder::stageFailed);
}

QString SketchBuilder::tool(const QString &name) const
{
    if (m_toolchain.toolFolder.isEmpty())
        return QStandardPaths::findExecutable(name);
    return QStandardPaths::findExecutable(name, {m_toolchain.toolFolder});
}

QStringList SketchBuilder::commonFlags() const
{
    return {"-mmcu=atmega328p", "-DF_CPU=16000000L", "-DARDUINO=10819", "-DARDUINO_AVR_UNO",
            "-DARDUINO_ARCH_AVR", "-Os", "-ffunction-sections", "-fdata-sections"};
}

QStringList SketchBuilder::cxxFlags() const
{
    // Debian's avr-gcc 5.4 lacks DECIMAL_DIG in C++ mode, which the core's WString.cpp needs.
    return commonFlags()
           + QStringList{"-std=gnu++11", "-fpermissive", "-fno-exceptions",
                         "-fno-threadsafe-statics", "-DDECIMAL_DIG=17"};
}

QStringList SketchBuilder::includeFlags() const
{
    const QString avr = m_toolchain.arduinoFolder;
    QStringList flags{QStringLiteral("-I") + avr + QStringLiteral("/cores/arduino"),
                      QStringLiteral("-I") + avr + QStringLiteral("/variants/standard"),
                      QStringLiteral("-I") + avr + QStringLiteral("/libraries/Wire/src")};
    for (const LibraryNeed &library : m_libraries)
        flags.append(QStringLiteral("-I") + includeFolderOf(library.folder));
    return flags;
}

Command SketchBuilder::compileCommand(const QString &source, const QString &object, bool quiet) const
{
    QStringList arguments;
    QString program;
    if (source.endsWith(u".c")) {
        program = tool(QStringLiteral("avr-gcc"));
        arguments = commonFlags() << QStringLiteral("-std=gnu11");
    } else if (source.endsWith(u".S")) {
        program = tool(QStringLiteral("avr-gcc"));
        arguments = commonFlags() << QStringLiteral("-x") << QStringLiteral("assembler-with-cpp");
    } else {
        program = tool(QStringLiteral("avr-g++"));
        arguments = cxxFlags();
    }
    if (quiet)
        arguments << QStringLiteral("-w");
    if (source.endsWith(SKETCH_FILE))
        arguments << QStringLiteral("-include") << QStringLiteral("Arduino.h");
    arguments << includeFlags() << QStringLiteral("-c") << source << QStringLiteral("-o") << object;
    return {program, arguments, QFileInfo(source).fileName()};
}

void SketchBuilder::start(const QString &sketch, const Toolchain &toolchain)
{
    cancel();
    m_toolchain = toolchain;
    m_running = true;
    m_libraries.clear();
    m_coreObjects.clear();
    m_sketchObjects.clear();
    m_sizeOutput.clear();
    m_done = 0;
    m_total = 0;

    BuildResult failure;
    for (const QString &name : {QStringLiteral("avr-gcc"), QStringLiteral("avr-g++"),
                                QStringLiteral("avr-gcc-ar"), QStringLiteral("avr-size"),
                                QStringLiteral("avr-objcopy")}) {
        if (tool(name).isEmpty()) {
            failure.message = name + QStringLiteral(" was not found. Install the Debian package ")
                              + packageOf(name) + QStringLiteral(".");
            finish(failure);
            return;
        }
    }
    const QString coreSources = m_toolchain.arduinoFolder + QStringLiteral("/cores/arduino");
    const QString wire = m_toolchain.arduinoFolder + QStringLiteral("/libraries/Wire/src");
    if (!QFileInfo::exists(coreSources + QStringLiteral("/Arduino.h"))
        || !QFileInfo::exists(wire + QStringLiteral("/Wire.cpp"))) {
        failure.message = QStringLiteral("The Arduino core is not in ") + m_toolchain.arduinoFolder
                          + QStringLiteral(". Install the Debian package arduino-core-avr.");
        finish(failure);
        return;
    }

    // The libraries the sketch includes, and the ones they include in turn. Headers of the core,
    // of Wire and of avr-libc need none; a sketch that includes nothing else needs no lookup.
    const QString sketchbookLibraries = m_toolchain.sketchbook + QStringLiteral("/libraries");
    const QString platformLibraries = m_toolchain.arduinoFolder + QStringLiteral("/libraries");
    QStringList pending = includedHeaders(sketch);
    QStringList seen;
    QList<LibraryNeed> missing;
    while (!pending.isEmpty()) {
        const QString header = pending.takeFirst();
        if (seen.contains(header))
            continue;
        seen.append(header);
        if (header == u"Wire.h" || QFileInfo::exists(coreSources + u'/' + header)
            || QFileInfo::exists(m_toolchain.arduinoFolder + QStringLiteral("/variants/standard/") + header)
            || QFileInfo::exists(avrLibcInclude() + u'/' + header))
            continue;
        if (std::any_of(m_libraries.cbegin(), m_libraries.cend(), [&](const LibraryNeed &l) {
                return QFileInfo::exists(includeFolderOf(l.folder) + u'/' + header);
            }))
            continue;
        QString folder = findLibrary(platformLibraries, header);
        if (folder.isEmpty() && QFileInfo(sketchbookLibraries).isDir())
            folder = findLibrary(sketchbookLibraries, header);
        LibraryNeed need{header, libraryNameFor(header), folder};
        if (folder.isEmpty()) {
            if (!std::any_of(missing.cbegin(), missing.cend(),
                             [&](const LibraryNeed &m) { return m.name == need.name; }))
                missing.append(need);
            continue;
        }
        m_libraries.append(need);
        QDirIterator it(includeFolderOf(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(u".h") || isSource(path))
                pending.append(includedHeaders(readText(path)));
        }
    }
    if (!missing.isEmpty()) {
        QStringList names;
        for (const LibraryNeed &need : missing)
            names.append(u'“' + need.name + QStringLiteral("” (") + need.header + u')');
        const QString needs = QStringLiteral("The sketch needs the ")
                              + (missing.size() == 1 ? QStringLiteral("library ")
                                                     : QStringLiteral("libraries "))
                              + names.join(QStringLiteral(" and ")) + QStringLiteral(". ");
        if (!QFileInfo(m_toolchain.sketchbook).isDir())
            failure.message = QStringLiteral("The sketchbook folder ") + m_toolchain.sketchbook
                              + QStringLiteral(" does not exist. ") + needs
                              + QStringLiteral("Install it with the Arduino IDE's Library Manager, "
                                               "or choose your sketchbook folder in the settings.");
        else
            failure.message = needs + QStringLiteral("Install ")
                              + (missing.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"))
                              + QStringLiteral(" with the Arduino IDE's Library Manager (into ")
                              + sketchbookLibraries + QStringLiteral(").");
        finish(failure);
        return;
    }

    // The core's key: the compilers (their size and date tell their versions apart), the
    // core's headers and the flags.
    QStringList coreKey{fileStamp(tool(QStringLiteral("avr-gcc"))),
                        fileStamp(tool(QStringLiteral("avr-g++"))),
                        fileStamp(coreSources + QStringLiteral("/Arduino.h")),
                        fileStamp(wire + QStringLiteral("/Wire.cpp")), cxxFlags().join(u' ')};
    const QString coreHash = hashOf(coreKey);
    m_coreFolder = m_toolchain.cacheFolder + QStringLiteral("/core-") + coreHash;

    QStringList sketchKey{coreHash, sketch};
    for (const LibraryNeed &library : m_libraries) {
        sketchKey.append(library.folder);
        for (const QString &source : librarySources(library.folder))
            sketchKey.append(fileStamp(source));
        QDirIterator it(includeFolderOf(library.folder), {"*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            sketchKey.append(fileStamp(it.next()));
    }
    m_sketchFolder = m_toolchain.cacheFolder + QStringLiteral("/sketch-") + hashOf(sketchKey);

    BuildResult cached;
    if (parseSizes(readText(m_sketchFolder + QStringLiteral("/size.txt")), &cached.flashBytes,
                   &cached.sramBytes)
        && QFileInfo::exists(m_sketchFolder + QStringLiteral("/sketch.hex"))) {
        cached.outcome = BuildResult::Built;
        cached.fromCache = true;
        cached.hexFile = m_sketchFolder + QStringLiteral("/sketch.hex");
        cached.elfFile = m_sketchFolder + QStringLiteral("/sketch.elf");
        finish(cached);
        return;
    }

    const QString unique = QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    m_sketchWork = m_sketchFolder + unique;
    if (!QDir().mkpath(m_sketchWork) || !writeText(m_sketchWork + u'/' + SKETCH_FILE, sketch)) {
        failure.message = QStringLiteral("The build folder ") + m_sketchWork
                          + QStringLiteral(" cannot be written.");
        finish(failure);
        return;
    }

    const bool coreBuilt = QFileInfo::exists(m_coreFolder + QStringLiteral("/libcore.a"));
    QStringList coreFiles;
    if (!coreBuilt) {
        m_coreWork = m_coreFolder + unique;
        QDir().mkpath(m_coreWork);
        for (const QFileInfo &info : QDir(coreSources).entryInfoList(QDir::Files, QDir::Name))
            if (isSource(info.fileName()))
                coreFiles.append(info.filePath());
        coreFiles << wire + QStringLiteral("/Wire.cpp") << wire + QStringLiteral("/utility/twi.c");
    }
    int librarySourceCount = 0;
    for (const LibraryNeed &library : m_libraries)
        librarySourceCount += int(librarySources(library.folder).size());
    m_total = int(coreFiles.size()) + (coreBuilt ? 0 : 1) + 1 + librarySourceCount + 3;
    emit progress(0, m_total, QString());

    for (const QString &source : coreFiles)
        m_coreObjects.append(source);
    runStage(coreBuilt ? Stage::Sketch : Stage::Core);
}

void SketchBuilder::runStage(Stage stage)
{
    m_stage = stage;
    QList<Command> commands;
    const QString elf = m_sketchWork + QStringLiteral("/sketch.elf");
    switch (stage) {
    case Stage::Core: {
        QStringList objects;
        for (const QString &source : std::as_const(m_coreObjects)) {
            const QString object = m_coreWork + u'/' + QFileInfo(source).fileName() + QStringLiteral(".o");
            commands.append(compileCommand(source, object, true));
            objects.append(object);
        }
        m_coreObjects = objects;
        break;
    }
    case Stage::Archive:
        commands.append({tool(QStringLiteral("avr-gcc-ar")),
                         QStringList{"rcs", m_coreWork + QStringLiteral("/libcore.a")} + m_coreObjects,
                         QStringLiteral("core library")});
        break;
    case Stage::Sketch: {
        const QString sketch = m_sketchWork + u'/' + SKETCH_FILE;
        m_sketchObjects = {sketch + QStringLiteral(".o")};
        commands.append(compileCommand(sketch, m_sketchObjects.first(), false));
        int n = 0;
        for (const LibraryNeed &library : std::as_const(m_libraries)) {
            for (const QString &source : librarySources(library.folder)) {
                const QString object = m_sketchWork + QStringLiteral("/lib") + QString::number(n++)
                                       + u'-' + QFileInfo(source).fileName() + QStringLiteral(".o");
                commands.append(compileCommand(source, object, true));
                m_sketchObjects.append(object);
            }
        }
        break;
    }
    case Stage::Link:
        commands.append({tool(QStringLiteral("avr-gcc")),
                         QStringList{"-mmcu=atmega328p", "-Os", "-Wl,--gc-sections", "-o", elf}
                             + m_sketchObjects
                             + QStringList{m_coreFolder + QStringLiteral("/libcore.a"), "-lm"},
                         QStringLiteral("link")});
        break;
    case Stage::Size:
        commands.append({tool(QStringLiteral("avr-size")), {"-A", elf}, QStringLiteral("size")});
        break;
    case Stage::Hex:
        commands.append({tool(QStringLiteral("avr-objcopy")),
                         {"-O", "ihex", "-R", ".eeprom", elf, m_sketchWork + QStringLiteral("/sketch.hex")},
                         QStringLiteral("hex")});
        break;
    }
    m_queue.start(commands, m_toolchain.parallelJobs);
}

void SketchBuilder::stageDone()
{
    switch (m_stage) {
    case Stage::Core:
        runStage(Stage::Archive);
        return;
    case Stage::Archive:
        // Another build may have finished the same core meanwhile; either copy is good.
        if (!QDir().rename(m_coreWork, m_coreFolder))
            QDir(m_coreWork).removeRecursively();
        m_coreWork.clear();
        runStage(Stage::Sketch);
        return;
    case Stage::Sketch:
        runStage(Stage::Link);
        return;
    case Stage::Link:
        runStage(Stage::Size);
        return;
    case Stage::Size: {
        BuildResult result;
        if (!parseSizes(m_sizeOutput, &result.flashBytes, &result.sramBytes)) {
            result.message = QStringLiteral("avr-size gave no sizes for the built sketch.");
            result.details = m_sizeOutput;
            finish(result);
            return;
        }
        if (result.flashBytes > UNO_FLASH_BYTES || result.sramBytes > UNO_SRAM_BYTES) {
            result.message = QStringLiteral("The sketch does not fit on the Uno: it needs %1 bytes "
                                            "of flash (the Uno has %2) and %3 bytes of SRAM (the "
                                            "Uno has %4). Use fewer blocks or joints.")
                                 .arg(result.flashBytes).arg(UNO_FLASH_BYTES)
                                 .arg(result.sramBytes).arg(UNO_SRAM_BYTES);
            finish(result);
            return;
        }
        writeText(m_sketchWork + QStringLiteral("/size.txt"), m_sizeOutput);
        runStage(Stage::Hex);
        return;
    }
    case Stage::Hex: {
        BuildResult result;
        (void)parseSizes(m_sizeOutput, &result.flashBytes, &result.sramBytes);
        // Another build (another window, the command line) may have kept the same sketch
        // meanwhile; either copy is good. A folder left without its sizes is no build.
        if (!QDir().rename(m_sketchWork, m_sketchFolder)) {
            if (QFileInfo::exists(m_sketchFolder + QStringLiteral("/size.txt"))
                && QFileInfo::exists(m_sketchFolder + QStringLiteral("/sketch.hex"))) {
                QDir(m_sketchWork).removeRecursively();
            } else if (!QDir(m_sketchFolder).removeRecursively()
                       || !QDir().rename(m_sketchWork, m_sketchFolder)) {
                result.message = QStringLiteral("The build could not be kept in ")
                                 + m_sketchFolder + QStringLiteral(".");
                finish(result);
                return;
            }
        }
        m_sketchWork.clear();
        result.outcome = BuildResult::Built;
        result.hexFile = m_sketchFolder + QStringLiteral("/sketch.hex");
        result.elfFile = m_sketchFolder + QStringLiteral("/sketch.elf");
        finish(result);
        return;
    }
    }
}

void SketchBuilder::stageFailed(const Command &command, const QString &output, bool notStarted)
{
    BuildResult result;
    result.details = output.trimmed();
    const QString name = QFileInfo(command.program).fileName();
    if (notStarted) {
        result.message = name + QStringLiteral(" could not be started (") + output
                         + QStringLiteral("). Install the Debian package ") + packageOf(name)
                         + QStringLiteral(".");
    } else if (m_stage == Stage::Core || m_stage == Stage::Archive) {
        result.message = QStringLiteral("The Arduino core could not be built with this toolchain (")
                         + command.label + QStringLiteral(").");
    } else if (m_stage == Stage::Sketch) {
        QString error;
        result.errorLine = firstSketchError(output, SKETCH_FILE, &error);
        result.message = result.errorLine > 0
                             ? QStringLiteral("Line %1: %2").arg(result.errorLine).arg(error)
                             : QStringLiteral("A library the sketch uses failed to compile (")
                                   + command.label + QStringLiteral(").");
    } else if (m_stage == Stage::Link
               && (output.contains(u"overflowed by") || output.contains(u"not within region"))) {
        result.message = QStringLiteral("The sketch does not fit on the Uno (%1 bytes of flash, "
                                        "%2 bytes of SRAM). Use fewer blocks or joints.")
                             .arg(UNO_FLASH_BYTES).arg(UNO_SRAM_BYTES);
    } else {
        result.message = QStringLiteral("The sketch could not be built (") + command.label
                         + QStringLiteral(" failed).");
    }
    finish(result);
}

void SketchBuilder::cancel()
{
    if (!m_running)
        return;
    m_queue.stop();
    BuildResult result;
    result.outcome = BuildResult::Cancelled;
    result.message = QStringLiteral("The build was cancelled.");
    finish(result);
}

void SketchBuilder::finish(BuildResult result)
{
    // Nothing half-built stays in the cache.
    for (QString *work : {&m_coreWork, &m_sketchWork}) {
        if (!work->isEmpty())
            QDir(*work).removeRecursively();
        work->clear();
    }
    m_running = false;
    emit finished(result);
}

} // namespace Board
