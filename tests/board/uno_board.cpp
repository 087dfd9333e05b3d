// An emulated Arduino Uno at the end of a serial cable: simavr's ATmega328P at 16 MHz with
// optiboot in its 512-byte boot section (an Uno's fuses: BOOTRST set, so a reset starts the
// bootloader), a PCA9685 model on its I2C bus, and its UART on a pseudo-terminal. The real
// avrdude uploads through the terminal as through an Uno's USB serial port, and a serial monitor
// reads the sketch's lines there.
//
//   uno_board [--hex FILE] [--bootloader FILE] [--port-file FILE] [--link PATH]
//             [--record FILE] [--address A] [--seconds N] [--inject FILE]
//             [--record-serial]
//
//   --hex FILE         a program in the application section at power-up (else the flash is
//                      empty but for the bootloader)
//   --bootloader FILE  the boot section's Intel HEX (default: the optiboot this build made)
//   --port-file FILE   where the terminal's path is written once the board runs
//   --link PATH        a symbolic link to the terminal, made at the start and removed at the end
//   --record FILE      where the record goes (default: standard output)
//   --address A        the PCA9685's bus address (default 0x40)
//   --seconds N        ends after N seconds (default: runs until SIGTERM or SIGINT)
//   --inject FILE      bytes for the chip's UART at given times, besides the terminal's: one
//                      line each, "<us> <hex byte> <hex byte>...", <us> the emulated
//                      microseconds since power-up, in ascending order
//   --record-serial    records the serial traffic too, byte by byte
//
// The record is one event per line, "<us> <event>", <us> being the emulated microseconds since
// power-up (the board's clock runs with the wall clock, resets included):
//   port PATH                  the terminal is ready (the first line)
//   serial-open / serial-close the other side opened (the board resets, as an Uno's auto-reset
//                              does) or closed the terminal
//   boot CAUSES                the chip starts the bootloader after a reset; the causes MCUSR
//                              gives, of power-on, external, brown-out, watchdog
//   pwm CH ON OFF, prescale V, mode1 V, reset, i2c-write BYTES..., fault TEXT
//                              the PCA9685's view of the bus (pca9685model.h)
//   serial-in XX / serial-out XX
//                              with --record-serial: a byte (hex) handed to the chip's UART
//                              receiver, from the terminal or --inject, or sent by the chip
//   end                        the board stops
//
// The terminal has no wire, so the baud rates are compared instead: while the rate the other
// side set on the terminal and the rate of the chip's UART differ by more than a UART tolerates,
// every byte is resampled as a receiver at the one rate reads a sender at the other, as garbled
// as on a real cable.

#include "pca9685model.h"

extern "C" {
#include <avr_twi.h>
#include <avr_uart.h>
#include <sim_avr.h>
#include <sim_irq.h>
}

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifndef OPTIBOOT_HEX
#define OPTIBOOT_HEX ""
#endif

namespace {

constexpr uint32_t CPU_HZ = 16000000;
constexpr uint64_t CYCLES_PER_US = CPU_HZ / 1000000;
// The emulation runs in slices of this much emulated time, then waits for the wall clock and
// serves the terminal.
constexpr uint64_t SLICE_CYCLES = CPU_HZ / 1000;
// The boot section of an Uno: 512 bytes (BOOTSZ = 11) at the end of the flash.
constexpr uint32_t BOOT_START = 0x7E00;
constexpr uint32_t FLASH_SIZE = 0x8000;
// The ATmega328P's MCUSR and its external-reset flag; its UART registers.
constexpr uint16_t MCUSR_ADDRESS = 0x54;
constexpr uint8_t EXTRF = 1 << 1;
constexpr uint16_t UCSR0A = 0xC0, UBRR0L = 0xC4, UBRR0H = 0xC5;
constexpr uint8_t U2X0 = 1 << 1;
// Two UARTs at rates this far apart still read each other's bytes.
constexpr double BAUD_TOLERANCE = 0.04;

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

struct Options
{
    std::string hex;
    std::string bootloader = OPTIBOOT_HEX;
    std::string portFile;
    std::string link;
    std::string record;
    uint8_t address = 0x40;
    double seconds = 0; // 0: until a signal
    std::string inject;
    bool recordSerial = false;
};

// Bytes for the chip's UART, due at an emulated time.
struct Injection
{
    uint64_t cycle = 0;
    std::vector<uint8_t> bytes;
};

[[noreturn]] void usage(const std::string &message)
{
    std::fprintf(stderr,
                 "uno_board: %s\nusage: uno_board [--hex FILE] [--bootloader FILE] "
                 "[--port-file FILE] [--link PATH] [--record FILE] [--address A] "
                 "[--seconds N] [--inject FILE] [--record-serial]\n",
                 message.c_str());
    std::exit(2);
}

Options parse(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (++i >= argc)
                usage("missing value after " + arg);
            return argv[i];
        };
        if (arg == "--hex")
            options.hex = value();
        else if (arg == "--bootloader")
            options.bootloader = value();
        else if (arg == "--port-file")
            options.portFile = value();
        else if (arg == "--link")
            options.link = value();
        else if (arg == "--record")
            options.record = value();
        else if (arg == "--address")
            options.address = uint8_t(std::strtoul(value().c_str(), nullptr, 0));
        else if (arg == "--seconds")
            options.seconds = std::strtod(value().c_str(), nullptr);
        else if (arg == "--inject")
            options.inject = value();
        else if (arg == "--record-serial")
            options.recordSerial = true;
        else
            usage("unknown argument " + arg);
    }
    if (options.bootloader.empty())
        usage("no bootloader given");
    return options;
}

void logToStandardError(avr_t *, const int level, const char *format, va_list arguments)
{
    if (level <= LOG_ERROR)
        std::vfprintf(stderr, format, arguments);
}

// The board paces itself; simavr's own sleep (a core asleep with interrupts on) does nothing.
void noSleep(avr_t *, avr_cycle_count_t) {}

// What a UART receiving at `receiverBaud` reads from `bytes` sent back to back at `senderBaud`
// (8N1): it waits for the line to go low, samples the middle of each bit at its own rate and
// ends the frame at the stop bit.
std::vector<uint8_t> resampled(const std::vector<uint8_t> &bytes, double senderBaud,
                               double receiverBaud)
{
    std::vector<bool> line; // one level per sender bit
    for (uint8_t byte : bytes) {
        line.push_back(false);
        for (int bit = 0; bit < 8; ++bit)
            line.push_back((byte >> bit) & 1);
        line.push_back(true);
    }
    auto level = [&](double t) {
        const double bit = std::floor(t * senderBaud);
        return bit < 0 || bit >= double(line.size()) || line[size_t(bit)];
    };
    const double end = double(line.size()) / senderBaud;
    const double step = 1.0 / (16 * receiverBaud);
    std::vector<uint8_t> received;
    bool high = true;
    for (double t = 0; t < end; t += step) {
        const bool now = level(t);
        // A falling edge starts a frame if the line is still low in the middle of the start
        // bit; a shorter dip is noise.
        if (high && !now && !level(t + 0.5 / receiverBaud)) {
            uint8_t byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                if (level(t + (bit + 1.5) / receiverBaud))
                    byte |= uint8_t(1u << bit);
            }
            received.push_back(byte);
            t += 9.5 / receiverBaud;
            high = level(t);
            continue;
        }
        high = now;
    }
    return received;
}

// The far end of the cable: a pseudo-terminal whose other side avrdude or a monitor opens.
class Terminal
{
public:
    bool open()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return false;
        const char *name = ptsname(m_master);
        if (!name)
            return false;
        m_path = name;
        // The master reports a hang-up only once the other side has been open and closed: so
        // it is, once, before anyone comes.
        const int peer = ::open(name, O_RDWR | O_NOCTTY);
        if (peer < 0)
            return false;
        ::close(peer);
        m_watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_watch < 0 || inotify_add_watch(m_watch, name, IN_OPEN) < 0)
            return false;
        // Raw until the other side sets it up: no echo, no line editing, no translation.
        termios settings{};
        if (tcgetattr(m_master, &settings) == 0) {
            cfmakeraw(&settings);
            cfsetspeed(&settings, B115200);
            tcsetattr(m_master, TCSANOW, &settings);
        }
        return true;
    }
    ~Terminal()
    {
        if (m_master >= 0)
            ::close(m_master);
        if (m_watch >= 0)
            ::close(m_watch);
    }

    // How often the other side opened the terminal since the last call.
    int openings()
    {
        int count = m_uncounted;
        m_uncounted = 0;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_watch, buffer, sizeof buffer);
            if (n <= 0)
                return count;
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->mask & IN_OPEN)
                    ++count;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

    [[nodiscard]] const std::string &path() const { return m_path; }

    // Whether the other side holds the terminal open: the master reports a hang-up while no one
    // does.
    [[nodiscard]] bool peerOpen() const
    {
        pollfd fd{m_master, POLLIN, 0};
        if (poll(&fd, 1, 0) < 0)
            return false;
        return !(fd.revents & POLLHUP);
    }

    // The rate the other side set on its end.
    [[nodiscard]] double baud() const
    {
        termios settings{};
        if (tcgetattr(m_master, &settings) != 0)
            return 0;
        switch (cfgetospeed(&settings)) {
        case B1200: return 1200;
        case B2400: return 2400;
        case B4800: return 4800;
        case B9600: return 9600;
        case B19200: return 19200;
        case B38400: return 38400;
        case B57600: return 57600;
        case B115200: return 115200;
        case B230400: return 230400;
        case B460800: return 460800;
        case B500000: return 500000;
        case B921600: return 921600;
        case B1000000: return 1000000;
        default: return 0;
        }
    }

    std::vector<uint8_t> read()
    {
        std::vector<uint8_t> bytes;
        uint8_t buffer[512];
        for (;;) {
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
        return bytes;
    }

    void write(const std::vector<uint8_t> &bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                return; // nobody reads: the bytes are lost, as on a cable
            done += size_t(n);
        }
    }

    // What was left in either direction goes, as a serial port's driver drops what it held
    // when it is opened again. The other side's input is flushed from that side, through an
    // opening of our own that is not counted as the other side's.
    void flush()
    {
        tcflush(m_master, TCIOFLUSH);
        const int others = openings();
        const int peer = ::open(m_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (peer >= 0) {
            tcflush(peer, TCIOFLUSH);
            ::close(peer);
        }
        m_uncounted += others + openings() - (peer >= 0 ? 1 : 0);
    }

private:
    int m_master = -1;
    int m_watch = -1;
    int m_uncounted = 0; // openings read while flushing
    std::string m_path;
};

class Board
{
public:
    explicit Board(const Options &options) : m_options(options) {}
    ~Board();
    Board(const Board &) = delete;
    Board &operator=(const Board &) = delete;

    bool start();
    void run();

private:
    bool loadHex(const std::string &file, uint32_t from, uint32_t to);
    bool loadInjections(const std::string &file);
    void injectDue();
    void feedChip();
    void emit(const std::string &event);
    [[nodiscard]] uint64_t cycles() const { return m_cycleBase + m_avr->cycle; }
    [[nodiscard]] double nowUs() const { return double(cycles()) / CYCLES_PER_US; }
    [[nodiscard]] double uartBaud() const;
    [[nodiscard]] bool baudsAgree() const;
    void externalReset();
    void reportBoot();
    void serveTerminal();

    static void onTwi(avr_irq_t *irq, uint32_t value, void *board);
    static void onUart(avr_irq_t *irq, uint32_t value, void *board);
    static void onXoff(avr_irq_t *irq, uint32_t value, void *board);

    const Options &m_options;
    FILE *m_record = nullptr;
    avr_t *m_avr = nullptr;
    Terminal m_terminal;
    std::unique_ptr<Pca9685Model> m_chip;
    avr_irq_t *m_twiInput = nullptr;
    avr_irq_t *m_uartInput = nullptr;
    uint64_t m_cycleBase = 0; // the cycles of the runs before the last reset
    uint64_t m_lastCycle = 0;
    int m_openings = 0; // openings of the terminal not yet served
    bool m_peerOpen = false;
    bool m_uartFull = false;
    std::deque<uint8_t> m_toChip;
    std::vector<uint8_t> m_fromChip;
    std::deque<Injection> m_injections;
};

Board::~Board()
{
    if (m_avr) {
        avr_terminate(m_avr);
        std::free(m_avr);
    }
    if (!m_options.link.empty())
        ::unlink(m_options.link.c_str());
    if (m_record && m_record != stdout)
        std::fclose(m_record);
}

void Board::emit(const std::string &event)
{
    std::fprintf(m_record, "%" PRIu64 " %s\n", uint64_t(nowUs()), event.c_str());
    std::fflush(m_record);
}

// Loads an Intel HEX file into the flash, refusing any byte outside [from, to).
bool Board::loadHex(const std::string &file, uint32_t from, uint32_t to)
{
    FILE *input = std::fopen(file.c_str(), "r");
    if (!input) {
        std::fprintf(stderr, "uno_board: cannot read %s\n", file.c_str());
        return false;
    }
    auto fail = [&](const std::string &why, int line) {
        std::fprintf(stderr, "uno_board: %s, line %d: %s\n", file.c_str(), line, why.c_str());
        std::fclose(input);
        return false;
    };
    char text[600];
    uint32_t base = 0;
    for (int line = 1; std::fgets(text, sizeof text, input); ++line) {
        std::string record(text);
        while (!record.empty() && (record.back() == '\n' || record.back() == '\r'))
            record.pop_back();
        if (record.empty())
            continue;
        if (record[0] != ':' || record.size() < 11 || record.size() % 2 == 0)
            return fail("not an Intel HEX record", line);
        std::vector<uint8_t> bytes;
        for (size_t i = 1; i + 1 < record.size(); i += 2)
            bytes.push_back(uint8_t(std::stoul(record.substr(i, 2), nullptr, 16)));
        uint8_t sum = 0;
        for (uint8_t byte : bytes)
            sum = uint8_t(sum + byte);
        if (sum != 0 || bytes.size() != size_t(bytes[0]) + 5)
            return fail("bad checksum or length", line);
        const uint32_t offset = uint32_t(bytes[1]) << 8 | bytes[2];
        const uint8_t type = bytes[3];
        if (type == 0x00) {
            const uint32_t address = base + offset;
            if (address < from || address + bytes[0] > to) {
                char range[64];
                std::snprintf(range, sizeof range, "bytes at 0x%04X, outside 0x%04X-0x%04X",
                              address, from, to - 1);
                return fail(range, line);
            }
            std::memcpy(m_avr->flash + address, bytes.data() + 4, bytes[0]);
        } else if (type == 0x01) {
            break;
        } else if (type == 0x02 || type == 0x04) {
            const uint32_t segment = uint32_t(bytes[4]) << 8 | bytes[5];
            base = type == 0x02 ? segment << 4 : segment << 16;
        } // 0x03 and 0x05, the start address, mean nothing to the chip
    }
    std::fclose(input);
    return true;
}

bool Board::loadInjections(const std::string &file)
{
    FILE *input = std::fopen(file.c_str(), "r");
    if (!input) {
        std::fprintf(stderr, "uno_board: cannot read %s\n", file.c_str());
        return false;
    }
    char text[4096];
    uint64_t last = 0;
    for (int line = 1; std::fgets(text, sizeof text, input); ++line) {
        char *at = text;
        char *end = nullptr;
        const double us = std::strtod(at, &end);
        if (end == at)
            continue; // an empty line
        Injection injection;
        injection.cycle = uint64_t(us * CYCLES_PER_US);
        for (at = end;;) {
            const unsigned long byte = std::strtoul(at, &end, 16);
            if (end == at)
                break;
            injection.bytes.push_back(uint8_t(byte));
            at = end;
        }
        if (us < 0 || injection.cycle < last || injection.bytes.empty()) {
            std::fprintf(stderr, "uno_board: %s, line %d: not \"<us> <hex bytes>\" in order\n",
                         file.c_str(), line);
            std::fclose(input);
            return false;
        }
        last = injection.cycle;
        m_injections.push_back(std::move(injection));
    }
    std::fclose(input);
    return true;
}

// The injections whose time has come join the bytes for the chip.
void Board::injectDue()
{
    while (!m_injections.empty() && m_injections.front().cycle <= cycles()) {
        const std::vector<uint8_t> &bytes = m_injections.front().bytes;
        m_toChip.insert(m_toChip.end(), bytes.begin(), bytes.end());
        m_injections.pop_front();
    }
}

// Host to chip, at the UART's pace: simavr's receiver takes a byte while its FIFO has room.
void Board::feedChip()
{
    while (!m_toChip.empty() && !m_uartFull) {
        const uint8_t byte = m_toChip.front();
        m_toChip.pop_front();
        if (m_options.recordSerial) {
            char text[24];
            std::snprintf(text, sizeof text, "serial-in %02X", byte);
            emit(text);
        }
        avr_raise_irq(m_uartInput, byte);
    }
}

bool Board::start()
{
    if (m_options.record.empty()) {
        // simavr prints the UART's settings on standard output: the record keeps it, and
        // everything else printed there goes to standard error.
        const int record = dup(STDOUT_FILENO);
        dup2(STDERR_FILENO, STDOUT_FILENO);
        m_record = fdopen(record, "w");
    } else {
        m_record = std::fopen(m_options.record.c_str(), "w");
        std::freopen("/dev/null", "w", stdout);
    }
    if (!m_record) {
        std::fprintf(stderr, "uno_board: cannot write the record\n");
        return false;
    }

    m_avr = avr_make_mcu_by_name("atmega328p");
    if (!m_avr || avr_init(m_avr) != 0) {
        std::fprintf(stderr, "uno_board: simavr has no ATmega328P\n");
        return false;
    }
    m_avr->log = LOG_ERROR;
    m_avr->frequency = CPU_HZ;
    m_avr->sleep = &noSleep;
    // An Uno's fuses: low 0xFF (external crystal), high 0xDE (BOOTRST, 512-byte boot section),
    // extended 0xFD (brown-out at 2.7 V). BOOTRST makes every reset start the bootloader.
    m_avr->fuse[0] = 0xFF;
    m_avr->fuse[1] = 0xDE;
    m_avr->fuse[2] = 0xFD;
    m_avr->reset_pc = BOOT_START;
    m_avr->pc = BOOT_START;
    if (!loadHex(m_options.bootloader, BOOT_START, FLASH_SIZE))
        return false;
    if (!m_options.hex.empty() && !loadHex(m_options.hex, 0, BOOT_START))
        return false;
    if (!m_options.inject.empty() && !loadInjections(m_options.inject))
        return false;

    m_chip = std::make_unique<Pca9685Model>(m_options.address,
                                            [this](const std::string &line) { emit(line); });
    avr_irq_register_notify(avr_io_getirq(m_avr, AVR_IOCTL_TWI_GETIRQ(0), TWI_IRQ_OUTPUT),
                            &Board::onTwi, this);
    m_twiInput = avr_io_getirq(m_avr, AVR_IOCTL_TWI_GETIRQ(0), TWI_IRQ_INPUT);

    // No console echo and no sleeping on status reads: the board keeps its own pace.
    uint32_t flags = 0;
    avr_ioctl(m_avr, AVR_IOCTL_UART_GET_FLAGS('0'), &flags);
    flags &= ~uint32_t(AVR_UART_FLAG_STDIO | AVR_UART_FLAG_POLL_SLEEP);
    avr_ioctl(m_avr, AVR_IOCTL_UART_SET_FLAGS('0'), &flags);
    avr_irq_register_notify(avr_io_getirq(m_avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUTPUT),
                            &Board::onUart, this);
    avr_irq_register_notify(avr_io_getirq(m_avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUT_XOFF),
                            &Board::onXoff, this);
    m_uartInput = avr_io_getirq(m_avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_INPUT);

    if (!m_terminal.open()) {
        std::fprintf(stderr, "uno_board: cannot open a pseudo-terminal: %s\n",
                     std::strerror(errno));
        return false;
    }
    if (!m_options.link.empty()) {
        ::unlink(m_options.link.c_str());
        if (::symlink(m_terminal.path().c_str(), m_options.link.c_str()) != 0) {
            std::fprintf(stderr, "uno_board: cannot link %s: %s\n", m_options.link.c_str(),
                         std::strerror(errno));
            return false;
        }
    }
    emit("port " + m_terminal.path());
    if (!m_options.portFile.empty()) {
        // Written whole and then renamed, so a reader never sees half a path.
        const std::string partial = m_options.portFile + ".partial";
        FILE *file = std::fopen(partial.c_str(), "w");
        if (!file || std::fprintf(file, "%s\n", m_terminal.path().c_str()) < 0 ||
            std::fclose(file) != 0 || std::rename(partial.c_str(), m_options.portFile.c_str()) != 0) {
            std::fprintf(stderr, "uno_board: cannot write %s\n", m_options.portFile.c_str());
            return false;
        }
    }
    return true;
}

double Board::uartBaud() const
{
    const uint8_t *data = m_avr->data;
    const uint32_t ubrr = uint32_t(data[UBRR0L]) | uint32_t(data[UBRR0H] & 0x0F) << 8;
    return double(CPU_HZ) / ((data[UCSR0A] & U2X0) ? 8 : 16) / double(ubrr + 1);
}

bool Board::baudsAgree() const
{
    const double host = m_terminal.baud();
    const double chip = uartBaud();
    return host > 0 && std::fabs(host - chip) <= BAUD_TOLERANCE * chip;
}

// The reset line pulled low and released: the chip starts over in the bootloader, and MCUSR tells
// it why (simavr's reset clears the register).
void Board::externalReset()
{
    // Some versions of simavr count the cycles from 0 again after a reset, others go on.
    const uint64_t before = m_avr->cycle;
    avr_reset(m_avr);
    m_cycleBase += before - m_avr->cycle;
    m_avr->data[MCUSR_ADDRESS] |= EXTRF;
    m_toChip.clear();
    m_fromChip.clear();
    m_uartFull = false;
}

// The bootloader starts, after a reset: why, as MCUSR tells it. (A program that runs off the
// end of an empty flash comes here too, with no reset and nothing to report.)
void Board::reportBoot()
{
    const uint8_t mcusr = m_avr->data[MCUSR_ADDRESS];
    std::string causes;
    const char *names[] = {"power-on", "external", "brown-out", "watchdog"};
    for (int bit = 0; bit < 4; ++bit) {
        if (mcusr & (1 << bit))
            causes += std::string(causes.empty() ? "" : ",") + names[bit];
    }
    emit("boot " + causes);
}

void Board::serveTerminal()
{
    // Every opening resets, however quickly the other side closed and opened again.
    m_openings += m_terminal.openings();
    if (m_openings > 0) {
        --m_openings;
        emit("serial-open");
        m_terminal.flush();
        externalReset();
    }
    const bool open = m_terminal.peerOpen();
    // What the other side wrote before it closed is on the wire: it reaches the chip, as the
    // last bytes of a real serial cable do.
    if (m_peerOpen || open) {
        std::vector<uint8_t> incoming = m_terminal.read();
        if (!incoming.empty()) {
            if (!baudsAgree())
                incoming = resampled(incoming, m_terminal.baud(), uartBaud());
            m_toChip.insert(m_toChip.end(), incoming.begin(), incoming.end());
        }
    }
    if (m_peerOpen && !open) {
        emit("serial-close");
        m_terminal.flush(); // before the next opener can read what this one left
    }
    m_peerOpen = open;
    feedChip();
    if (!m_peerOpen) {
        m_fromChip.clear();
        return;
    }
    // Chip to host.
    if (!m_fromChip.empty()) {
        m_terminal.write(baudsAgree() ? m_fromChip
                                      : resampled(m_fromChip, uartBaud(), m_terminal.baud()));
        m_fromChip.clear();
    }
}

void Board::onTwi(avr_irq_t *, uint32_t value, void *param)
{
    auto *board = static_cast<Board *>(param);
    avr_twi_msg_irq_t message;
    message.u.v = value;
    const avr_twi_msg_t &twi = message.u.twi;
    Pca9685Model &chip = *board->m_chip;
    const double now = board->nowUs();
    if (twi.msg & TWI_COND_STOP)
        chip.stop(now);
    if ((twi.msg & TWI_COND_START) && chip.start(twi.addr, now))
        avr_raise_irq(board->m_twiInput, avr_twi_irq_msg(TWI_COND_ACK, twi.addr, 1));
    if ((twi.msg & TWI_COND_WRITE) && chip.write(twi.data, now))
        avr_raise_irq(board->m_twiInput, avr_twi_irq_msg(TWI_COND_ACK, twi.addr, 1));
    if (twi.msg & TWI_COND_READ)
        avr_raise_irq(board->m_twiInput,
                      avr_twi_irq_msg(TWI_COND_READ, twi.addr, chip.read(now)));
}

void Board::onUart(avr_irq_t *, uint32_t value, void *param)
{
    auto *board = static_cast<Board *>(param);
    board->m_fromChip.push_back(uint8_t(value));
    if (board->m_options.recordSerial) {
        char text[24];
        std::snprintf(text, sizeof text, "serial-out %02X", unsigned(value & 0xFF));
        board->emit(text);
    }
}

void Board::onXoff(avr_irq_t *, uint32_t value, void *param)
{
    static_cast<Board *>(param)->m_uartFull = value != 0;
}

void Board::run()
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    const uint64_t endCycles = m_options.seconds > 0
        ? uint64_t(m_options.seconds * CPU_HZ)
        : UINT64_MAX;
    bool halted = false; // the chip stopped (crashed, or looping with interrupts off)

    while (!g_stop && cycles() < endCycles) {
        // A slice ends early where bytes are due, so they reach the chip on time.
        uint64_t sliceEnd = cycles() + SLICE_CYCLES;
        if (!m_injections.empty() && m_injections.front().cycle > cycles())
            sliceEnd = std::min(sliceEnd, m_injections.front().cycle);
        while (cycles() < sliceEnd) {
            if (halted) {
                // A stopped chip waits for a reset; its clock goes on.
                m_cycleBase += sliceEnd - cycles();
                break;
            }
            if (m_avr->pc == BOOT_START && m_avr->data[MCUSR_ADDRESS])
                reportBoot();
            const int state = avr_run(m_avr);
            if (m_avr->cycle < m_lastCycle)
                m_cycleBase += m_lastCycle; // a watchdog reset, counted from 0 again
            m_lastCycle = m_avr->cycle;
            if (state == cpu_Done || state == cpu_Crashed) {
                emit(state == cpu_Done ? "halted" : "crashed");
                halted = true;
            }
        }
        serveTerminal();
        injectDue();
        feedChip();
        if (halted && m_avr->state == cpu_Running)
            halted = false; // the reset woke it
        // The emulated time keeps with the wall clock, so that the bootloader's watchdog and the
        // uploader's timeouts measure the same seconds.
        const auto due = started + std::chrono::nanoseconds(cycles() * 1000 / CYCLES_PER_US);
        if (due > Clock::now())
            std::this_thread::sleep_until(due);
    }
    emit("end");
}

} // namespace

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libsimavr.so\n";
}

int main(int argc, char **argv)
{
    const Options options = parse(argc, argv);
    avr_global_logger_set(&logToStandardError);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::signal(SIGPIPE, SIG_IGN);
    Board board(options);
    if (!board.start())
        return 1;
    board.run();
    return 0;
}
