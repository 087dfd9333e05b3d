// A PCA9685 16-channel PWM controller as seen from its I2C bus, written from the chip's data
// sheet: the register file with its power-up values, the control register (register pointer)
// with auto-increment, the software reset through the general call address, PRE_SCALE that only
// takes a value while the oscillator sleeps, and the wake-up and restart rules of MODE1.
//
// The bus side is byte-level: a transaction starts with an address byte, carries bytes in one
// direction and ends with a stop. Everything the chip sees and every rule the master breaks is
// reported as one line of text through the reporter, e.g. "pwm 3 0 307", "prescale 121",
// "fault PRE_SCALE written while the oscillator runs".
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Pca9685Model
{
public:
    using Reporter = std::function<void(const std::string &line)>;

    // Registers and MODE1 bits of the data sheet.
    static constexpr uint8_t MODE1 = 0x00;
    static constexpr uint8_t MODE2 = 0x01;
    static constexpr uint8_t LED0_ON_L = 0x06;
    static constexpr uint8_t LED15_OFF_H = 0x45;
    static constexpr uint8_t ALL_LED_ON_L = 0xFA;
    static constexpr uint8_t PRE_SCALE = 0xFE;
    static constexpr uint8_t TEST_MODE = 0xFF;
    static constexpr uint8_t MODE1_RESTART = 0x80;
    static constexpr uint8_t MODE1_EXTCLK = 0x40;
    static constexpr uint8_t MODE1_AI = 0x20;
    static constexpr uint8_t MODE1_SLEEP = 0x10;
    static constexpr uint8_t GENERAL_CALL = 0x00;
    static constexpr uint8_t SWRST = 0x06;
    // The oscillator needs this long after SLEEP is cleared before PWM registers are touched or
    // RESTART is written.
    static constexpr double OSCILLATOR_START_US = 500.0;
    static constexpr int CHANNELS = 16;
    static constexpr int FULL = 4096; // the full-on / full-off bit, as the 13th bit of a count

    explicit Pca9685Model(uint8_t address, Reporter reporter);

    // Bus side. `nowUs` is the bus time of the byte. Answers true for an acknowledge.
    bool start(uint8_t addressByte, double nowUs);
    bool write(uint8_t byte, double nowUs);
    [[nodiscard]] uint8_t read(double nowUs);
    void stop(double nowUs);

    [[nodiscard]] uint8_t reg(uint8_t index) const { return m_regs[index]; }
    // A channel's outputs: on and off counts (0-4095), or FULL when the full bit is set.
    [[nodiscard]] int onCount(int channel) const;
    [[nodiscard]] int offCount(int channel) const;

private:
    enum class Peer { None, Own, GeneralCall };

    void powerUp();
    void writeRegister(uint8_t index, uint8_t value, double nowUs);
    void writeMode1(uint8_t value, double nowUs);
    void touchLed(uint8_t index, double nowUs);
    void advancePointer();
    void fault(const std::string &text);

    uint8_t m_address;
    Reporter m_report;
    std::array<uint8_t, 256> m_regs{};
    uint8_t m_pointer = 0;
    bool m_restartPending = false; // MODE1 bit 7 as the chip reads it
    double m_wokeAtUs = -1e12;     // when SLEEP was last cleared

    // The transaction in progress.
    Peer m_peer = Peer::None;
    bool m_reading = false;
    bool m_pointerSet = false;
    std::vector<uint8_t> m_bytes;                  // data bytes, in bus order
    std::array<uint8_t, CHANNELS> m_ledWritten{};  // per channel: which of its 4 registers
    bool m_earlyWrite = false;                     // LED registers touched before 500 us
};
