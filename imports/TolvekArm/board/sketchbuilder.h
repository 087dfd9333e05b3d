// Builds a sketch for the Arduino Uno (ATmega328P) with Debian's avr-gcc and Arduino core, as
// the Arduino IDE does: Arduino.h in front of the sketch, the IDE's flags, the libraries it
// includes from the sketchbook. The core (with Wire) is compiled once per toolchain and kept in
// the cache folder; a sketch built before, with the same libraries, is not built again.
#pragma once

#include "boardprofile.h"
#include "processqueue.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

namespace Board {

// The Uno's room, from the board profile: flash without the boot loader, and SRAM.
inline constexpr int UNO_FLASH_BYTES = BoardProfile::UNO.flashBytes;
inline constexpr int UNO_SRAM_BYTES = BoardProfile::UNO.sramBytes;

struct Toolchain
{
    // Where avr-gcc, avr-g++, avr-gcc-ar, avr-size and avr-objcopy are; "" for the PATH.
    QString toolFolder;
    QString arduinoFolder = QStringLiteral("/usr/share/arduino/hardware/arduino/avr");
    // The Arduino sketchbook; its "libraries" folder holds the libraries a sketch includes.
    QString sketchbook;
    // Where the built core and the built sketches are kept.
    QString cacheFolder;
    int parallelJobs = 4;
};

struct BuildResult
{
    enum Outcome { Built, Failed, Cancelled };
    Outcome outcome = Failed;
    QString hexFile;
    QString elfFile;
    int flashBytes = 0;
    int sramBytes = 0;
    bool fromCache = false; // this sketch had been built before
    QString message;        // one plain sentence or two on what went wrong
    QString details;        // the compiler's or linker's own words
    int errorLine = 0;      // the sketch line of the first compiler error (from 1), else 0
};

// A library the sketch needs, found (folder set) or not.
struct LibraryNeed
{
    QString header;
    QString name;   // as the Arduino IDE's Library Manager lists it
    QString folder; // its source folder, "" when missing
};

// The headers `source` includes (#include <x.h> or "x.h"), in order, each once.
[[nodiscard]] QStringList includedHeaders(const QString &source);
// The name under which the Library Manager lists the library that provides `header`.
[[nodiscard]] QString libraryNameFor(const QString &header);
// The line of the first error the compiler reports in `sketchFile` (from 1), else 0; `message`
// gets its text.
[[nodiscard]] int firstSketchError(const QString &output, const QString &sketchFile,
                                   QString *message = nullptr);
// Flash (text + data) and SRAM (data + bss) from the output of `avr-size -A`.
[[nodiscard]] bool parseSizes(const QString &sizeOutput, int *flash, int *sram);

// Where the window and the command line keep the sketchbook folder in the settings.
inline constexpr QStringView SKETCHBOOK_SETTING = u"board/sketchbookFolder";
// The sketchbook folder of the settings; ~/Arduino, the Arduino IDE's, when none is set.
[[nodiscard]] QString sketchbookFolder();
// This user's toolchain: the tools from ORVANE_AVR_TOOLS (else the PATH), the sketchbook of the
// settings, and the application's cache folder for the built core and sketches.
[[nodiscard]] Toolchain userToolchain();

class SketchBuilder : public QObject
{
    Q_OBJECT

public:
    explicit SketchBuilder(QObject *parent = nullptr);

    // Starts building `sketch`; `finished` follows (at once when nothing needs to run).
    void start(const QString &sketch, const Toolchain &toolchain);
    void cancel();
    [[nodiscard]] bool running() const { return m_running; }

signals:
    void progress(int done, int total, const QString &step);
    void finished(const Board::BuildResult &result);

private:
    enum class Stage { Core, Archive, Sketch, Link, Size, Hex };
    void runStage(Stage stage);
    void stageDone();
    void stageFailed(const Command &command, const QString &output, bool notStarted);
    void finish(BuildResult result);
    [[nodiscard]] QString tool(const QString &name) const;
    [[nodiscard]] QStringList commonFlags() const;
    [[nodiscard]] QStringList cxxFlags() const;
    [[nodiscard]] QStringList includeFlags() const;
    [[nodiscard]] Command compileCommand(const QString &source, const QString &object,
                                         bool quiet) const;

    ProcessQueue m_queue;
    Toolchain m_toolchain;
    bool m_running = false;
    Stage m_stage = Stage::Core;
    QList<LibraryNeed> m_libraries;
    QString m_coreFolder;    // the finished core's folder
    QString m_coreWork;      // the core being built
    QString m_sketchFolder;  // the finished sketch's folder
    QString m_sketchWork;    // the sketch being built
    QStringList m_coreObjects;
    QStringList m_sketchObjects;
    QString m_sizeOutput;
    int m_done = 0;
    int m_total = 0;
};

} // namespace Board
