// Runs an AVR build of a sketch on an emulated Arduino Uno (simavr's ATmega328P at 16 MHz) with a
// PCA9685 on its I2C bus, and prints what happened, one event per line:
//
//   <cycle> <millis> <event> <values...>
//
// <cycle> is the emulated CPU cycle, <millis> the board's own millis() (the Arduino core's
// timer0_millis, read from the emulated SRAM). Events:
//   clock-start MS            millis() set before the core starts its timer
//   setup-done                loop() is entered for the first time
//   tick-begin ELAPSED FORCE  the tick function is entered; its two arguments, a uint32_t and a
//                             bool, as avr-gcc passes them (r22..r25, r20)
//   tick-end                  it returns
//   jump FROM TO              the board's clock was moved on (skipping emulated time)
//   serial TEXT               one line the sketch printed, at its first character (the UART
//                             sends it on while the sketch goes on)
//   i2c-write / i2c-read / i2c-general BYTES, pwm CH ON OFF, mode1 V, prescale V, reset, fault TEXT
//                             the PCA9685's view of the bus (pca9685model.h)
//   bus CYCLES BYTES BIT      one transaction took CYCLES, carried BYTES (the address included),
//                             and the bus clock the TWI registers set is one bit per BIT cycles.
//                             simavr 1.6 times every bit as 1 us, ten times faster than a
//                             100 kHz bus: these let the time on a real bus be worked out.
//   crashed, stopped, cycle-limit   the emulation ended otherwise than at --run-ms
//   end                       the run is over
//
//   uno_emulator ELF [--address A] [--clock-start MS] [--run-ms MS] [--jump AT TO]...
//                    [--tick-function NAME]
//
// --run-ms ends the run once millis() has advanced that far from its start; --jump AT TO moves
// millis() from AT to TO (both counted from the start) once it reaches AT, so a long plan can be
// emulated in parts. --tick-function names the function whose calls are reported as ticks, by
// its plain name (the sketch's C++ functions are found by their mangled names).

#include "pca9685model.h"

extern "C" {
#include <avr_twi.h>
#include <avr_uart.h>
#include <sim_avr.h>
#include <sim_elf.h>
#include <sim_irq.h>
}

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t CPU_HZ = 16000000;
constexpr uint64_t CYCLES_PER_MS = CPU_HZ / 1000;
constexpr uint32_t DATA_OFFSET = 0x800000; // the linker's address of the data space

struct Jump
{
    uint32_t at;
    uint32_t to;
    bool done = false;
};

struct Options
{
    std::string elf;
    uint8_t address = 0x40;
    uint32_t clockStart = 0;
    uint32_t runMs = 10000;
    std::vector<Jump> jumps;
    std::string tickFunction;
};

// simavr's messages go to standard error, and only its errors: standard output is the record.
void logToStandardError(avr_t *, const int level, const char *format, va_list arguments)
{
    if (level <= LOG_ERROR)
        std::vfprintf(stderr, format, arguments);
}

[[noreturn]] void usage(const char *message)
{
    std::fprintf(stderr,
                 "%s\nusage: uno_emulator ELF [--address A] [--clock-start MS] [--run-ms MS] "
                 "[--jump AT TO]... [--tick-function NAME]\n",
                 message);
    std::exit(2);
}

Options parse(int argc, char **argv)
{
    Options options;
    auto number = [&](int &i) -> uint32_t {
        if (++i >= argc)
            usage("missing value");
        return uint32_t(std::strtoul(argv[i], nullptr, 0));
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--address") {
            options.address = uint8_t(number(i));
        } else if (arg == "--clock-start") {
            options.clockStart = number(i);
        } else if (arg == "--run-ms") {
            options.runMs = number(i);
        } else if (arg == "--jump") {
            const uint32_t at = number(i);
            options.jumps.push_back({at, number(i)});
        } else if (arg == "--tick-function") {
            if (++i >= argc)
                usage("missing value");
            options.tickFunction = argv[i];
        } else if (options.elf.empty() && arg[0] != '-') {
            options.elf = arg;
        } else {
            usage(("unknown argument " + arg).c_str());
        }
    }
    if (options.elf.empty())
        usage("no ELF file given");
    return options;
}

// The emulated board and what it reports.
class Board
{
public:
    explicit Board(const Options &options) : m_options(options) {}
    ~Board();
    Board(const Board &) = delete;
    Board &operator=(const Board &) = delete;

    bool load();
    void run();

private:
    uint32_t findSymbol(const std::string &name, bool function) const;
    [[nodiscard]] uint32_t millis() const;
    void setMillis(uint32_t ms);
    [[nodiscard]] uint16_t stackPointer() const;
    [[nodiscard]] uint32_t dataWord(uint32_t address) const;
    void emit(const std::string &event);
    void reportBus();
    [[nodiscard]] double nowUs() const { return double(m_avr->cycle) * 1e6 / CPU_HZ; }

    static void onTwi(avr_irq_t *irq, uint32_t value, void *board);
    static void onUart(avr_irq_t *irq, uint32_t value, void *board);

    const Options &m_options;
    avr_t *m_avr = nullptr;
    elf_firmware_t m_firmware{};
    std::unique_ptr<Pca9685Model> m_chip;
    avr_irq_t *m_twiInput = nullptr;
    uint64_t m_busStart = 0; // the cycle of the transaction's start
    int m_busBytes = 0;
    std::string m_serialLine;
    bool m_serialStarted = false;
    uint64_t m_serialCycle = 0;
    uint32_t m_serialMillis = 0;

    uint32_t m_main = 0, m_loop = 0, m_tick = 0;
    uint32_t m_millisAddress = 0, m_overflowsAddress = 0;
};

// What simavr allocated for the firmware and the core, so that leak checkers stay quiet.
Board::~Board()
{
    if (m_avr) {
        avr_terminate(m_avr);
        std::free(m_avr);
    }
    for (uint32_t i = 0; i < m_firmware.symbolcount; ++i)
        std::free(m_firmware.symbol[i]);
    std::free(m_firmware.symbol);
    std::free(m_firmware.flash);
    std::free(m_firmware.eeprom);
    std::free(m_firmware.fuse);
    std::free(m_firmware.lockbits);
}

uint32_t Board::findSymbol(const std::string &name, bool function) const
{
    // A C++ function's mangled name begins with _Z, its length and the name.
    const std::string mangled = "_Z" + std::to_string(name.size()) + name;
    for (uint32_t i = 0; i < m_firmware.symbolcount; ++i) {
        const avr_symbol_t *symbol = m_firmware.symbol[i];
        const bool data = symbol->addr >= DATA_OFFSET;
        if (data == function)
            continue;
        if (name == symbol->symbol ||
            (function && std::strncmp(symbol->symbol, mangled.c_str(), mangled.size()) == 0))
            return data ? symbol->addr - DATA_OFFSET : symbol->addr;
    }
    return 0;
}

bool Board::load()
{
    if (elf_read_firmware(m_options.elf.c_str(), &m_firmware) != 0) {
        std::fprintf(stderr, "cannot read %s\n", m_options.elf.c_str());
        return false;
    }
    m_avr = avr_make_mcu_by_name("atmega328p");
    if (!m_avr || avr_init(m_avr) != 0) {
        std::fprintf(stderr, "simavr has no ATmega328P\n");
        return false;
    }
    m_avr->log = LOG_ERROR;
    m_firmware.frequency = CPU_HZ;
    std::strcpy(m_firmware.mmcu, "atmega328p");
    avr_load_firmware(m_avr, &m_firmware);
    m_avr->frequency = CPU_HZ;

    m_main = findSymbol("main", true);
    m_loop = findSymbol("loop", true);
    m_millisAddress = findSymbol("timer0_millis", false);
    m_overflowsAddress = findSymbol("timer0_overflow_count", false);
    if (!m_main || !m_loop || !m_millisAddress || !m_overflowsAddress) {
        std::fprintf(stderr, "the ELF lacks main, loop or the Arduino core's timer0 counters\n");
        return false;
    }
    if (!m_options.tickFunction.empty()) {
        m_tick = findSymbol(m_options.tickFunction, true);
        if (!m_tick) {
            std::fprintf(stderr, "the ELF has no function %s\n", m_options.tickFunction.c_str());
            return false;
        }
    }

    m_chip = std::make_unique<Pca9685Model>(m_options.address,
                                            [this](const std::string &line) { emit(line); });
    avr_irq_register_notify(avr_io_getirq(m_avr, AVR_IOCTL_TWI_GETIRQ(0), TWI_IRQ_OUTPUT),
                            &Board::onTwi, this);
    m_twiInput = avr_io_getirq(m_avr, AVR_IOCTL_TWI_GETIRQ(0), TWI_IRQ_INPUT);

    // The serial output comes to us, not to the console.
    uint32_t flags = 0;
    avr_ioctl(m_avr, AVR_IOCTL_UART_GET_FLAGS('0'), &flags);
    flags &= ~AVR_UART_FLAG_STDIO;
    avr_ioctl(m_avr, AVR_IOCTL_UART_SET_FLAGS('0'), &flags);
    avr_irq_register_notify(avr_io_getirq(m_avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUTPUT),
                            &Board::onUart, this);
    return true;
}

uint32_t Board::dataWord(uint32_t address) const
{
    const uint8_t *data = m_avr->data + address;
    return uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
           uint32_t(data[3]) << 24;
}

uint32_t Board::millis() const
{
    return dataWord(m_millisAddress);
}

// Sets millis() and the overflow count micros() is made of (one overflow per 1.024 ms), so that
// both clocks go on from the new time.
void Board::setMillis(uint32_t ms)
{
    const uint32_t overflows = uint32_t(uint64_t(ms) * 125 / 128);
    for (int i = 0; i < 4; ++i) {
        m_avr->data[m_millisAddress + i] = uint8_t(ms >> (8 * i));
        m_avr->data[m_overflowsAddress + i] = uint8_t(overflows >> (8 * i));
    }
}

uint16_t Board::stackPointer() const
{
    return uint16_t(m_avr->data[R_SPL] | m_avr->data[R_SPH] << 8);
}

void Board::emit(const std::string &event)
{
    std::printf("%" PRIu64 " %" PRIu32 " %s\n", uint64_t(m_avr->cycle), millis(), event.c_str());
}

void Board::reportBus()
{
    // TWBR and the prescaler bits of TWSR set the bit time: 16 + 2 * TWBR * 4^TWPS cycles.
    const uint8_t twbr = m_avr->data[0xB8];
    const uint8_t twps = m_avr->data[0xB9] & 0x03;
    const uint32_t bitCycles = 16u + 2u * twbr * (1u << (2 * twps));
    emit("bus " + std::to_string(m_avr->cycle - m_busStart) + ' ' + std::to_string(m_busBytes) +
         ' ' + std::to_string(bitCycles));
}

// The TWI module's view of the bus: a start with the address byte, data bytes written or read,
// a stop. The chip answers at once through the module's input, as a slave on the wire does.
void Board::onTwi(avr_irq_t *, uint32_t value, void *param)
{
    auto *board = static_cast<Board *>(param);
    avr_twi_msg_irq_t message;
    message.u.v = value;
    const avr_twi_msg_t &twi = message.u.twi;
    Pca9685Model &chip = *board->m_chip;
    const double now = board->nowUs();

    if (twi.msg & TWI_COND_STOP) {
        chip.stop(now);
        board->reportBus();
    }
    if (twi.msg & TWI_COND_START) {
        board->m_busStart = board->m_avr->cycle;
        board->m_busBytes = 1;
        if (chip.start(twi.addr, now))
            avr_raise_irq(board->m_twiInput, avr_twi_irq_msg(TWI_COND_ACK, twi.addr, 1));
    }
    if (twi.msg & (TWI_COND_WRITE | TWI_COND_READ))
        ++board->m_busBytes;
    if (twi.msg & TWI_COND_WRITE) {
        if (chip.write(twi.data, now))
            avr_raise_irq(board->m_twiInput, avr_twi_irq_msg(TWI_COND_ACK, twi.addr, 1));
    }
    if (twi.msg & TWI_COND_READ) {
        const uint8_t data = chip.read(now);
        avr_raise_irq(board->m_twiInput, avr_twi_irq_msg(TWI_COND_READ, twi.addr, data));
    }
}

void Board::onUart(avr_irq_t *, uint32_t value, void *param)
{
    auto *board = static_cast<Board *>(param);
    const char c = char(value);
    if (board->m_serialLine.empty() && !board->m_serialStarted) {
        // The line is stamped with the moment the sketch began to send it.
        board->m_serialStarted = true;
        board->m_serialCycle = board->m_avr->cycle;
        board->m_serialMillis = board->millis();
    }
    if (c == '\n') {
        std::printf("%" PRIu64 " %" PRIu32 " serial %s\n", board->m_serialCycle,
                    board->m_serialMillis, board->m_serialLine.c_str());
        board->m_serialLine.clear();
        board->m_serialStarted = false;
    } else if (c != '\r') {
        board->m_serialLine += c;
    }
}

void Board::run()
{
    bool clockSet = false;
    bool setupDone = false;
    // The tick function's return: the address its caller pushed, and the stack pointer then.
    uint32_t tickReturn = 0;
    uint16_t tickStack = 0;
    // However the board's clock behaves, the run ends after this much emulated time.
    const uint64_t cycleLimit = (uint64_t(m_options.runMs) + 60000) * CYCLES_PER_MS;
    std::vector<Jump> jumps = m_options.jumps;

    for (;;) {
        const int state = avr_run(m_avr);
        if (state == cpu_Done || state == cpu_Crashed) {
            emit(state == cpu_Done ? "stopped" : "crashed");
            break;
        }
        const uint32_t pc = m_avr->pc;
        if (pc == m_main && !clockSet) {
            // The C runtime has cleared the core's counters; its timer starts in init().
            clockSet = true;
            setMillis(m_options.clockStart);
            emit("clock-start " + std::to_string(m_options.clockStart));
        } else if (pc == m_loop && !setupDone) {
            setupDone = true;
            emit("setup-done");
        } else if (pc == m_tick && m_tick && !tickReturn) {
            const uint8_t *r = m_avr->data; // registers r0..r31
            const uint32_t elapsed = uint32_t(r[22]) | uint32_t(r[23]) << 8 |
                                     uint32_t(r[24]) << 16 | uint32_t(r[25]) << 24;
            tickStack = stackPointer();
            // The call pushed the return address (in words), high byte on top.
            tickReturn = 2u * (uint32_t(m_avr->data[tickStack + 1]) << 8 |
                               m_avr->data[tickStack + 2]);
            emit("tick-begin " + std::to_string(elapsed) + ' ' + std::to_string(r[20] & 1));
        } else if (tickReturn && pc == tickReturn && stackPointer() == tickStack + 2) {
            tickReturn = 0;
            emit("tick-end");
        }

        if (m_avr->cycle >= cycleLimit) {
            emit("cycle-limit");
            break;
        }
        // Read and move the clock only while interrupts are enabled: then neither the timer
        // interrupt, which stores the counter a byte at a time, nor a millis() call that reads
        // it with interrupts off is half-way through it.
        if (!clockSet || !m_avr->sreg[S_I])
            continue;
        const uint32_t sinceStart = millis() - m_options.clockStart;
        for (Jump &jump : jumps) {
            if (!jump.done && sinceStart >= jump.at) {
                jump.done = true;
                emit("jump " + std::to_string(sinceStart) + ' ' + std::to_string(jump.to));
                setMillis(m_options.clockStart + jump.to);
            }
        }
        if (sinceStart >= m_options.runMs)
            break;
    }
    emit("end");
    std::fflush(stdout);
}

} // namespace

// simavr keeps its IRQ tables to the end of the process; under the sanitizer build that is not a
// leak of ours to report.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libsimavr.so\n";
}

int main(int argc, char **argv)
{
    const Options options = parse(argc, argv);
    avr_global_logger_set(&logToStandardError);
    Board board(options);
    if (!board.load())
        return 1;
    board.run();
    return 0;
}
