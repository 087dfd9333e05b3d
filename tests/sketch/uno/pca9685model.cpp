#include "pca9685model.h"

#include <cstdio>

namespace {

std::string hex(uint8_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

} // namespace

Pca9685Model::Pca9685Model(uint8_t address, Reporter reporter)
    : m_address(address), m_report(std::move(reporter))
{
    powerUp();
}

// Power-up and software-reset state: asleep, answering the all-call address, every output fully
// off, PRE_SCALE for about 200 Hz.
void Pca9685Model::powerUp()
{
    m_regs.fill(0);
    m_regs[MODE1] = 0x11;
    m_regs[MODE2] = 0x04;
    m_regs[0x02] = 0xE2; // SUBADR1..3
    m_regs[0x03] = 0xE4;
    m_regs[0x04] = 0xE8;
    m_regs[0x05] = 0xE0; // ALLCALLADR
    for (int channel = 0; channel < CHANNELS; ++channel)
        m_regs[LED0_ON_L + 4 * channel + 3] = 0x10; // LEDn_OFF_H: full off
    m_regs[ALL_LED_ON_L + 3] = 0x10;
    m_regs[PRE_SCALE] = 0x1E;
    m_pointer = 0;
    m_restartPending = false;
    m_wokeAtUs = -1e12;
}

int Pca9685Model::onCount(int channel) const
{
    const uint8_t high = m_regs[LED0_ON_L + 4 * channel + 1];
    return (high & 0x10) ? FULL : ((high & 0x0F) << 8 | m_regs[LED0_ON_L + 4 * channel]);
}

int Pca9685Model::offCount(int channel) const
{
    const uint8_t high = m_regs[LED0_ON_L + 4 * channel + 3];
    return (high & 0x10) ? FULL : ((high & 0x0F) << 8 | m_regs[LED0_ON_L + 4 * channel + 2]);
}

void Pca9685Model::fault(const std::string &text)
{
    m_report("fault " + text);
}

bool Pca9685Model::start(uint8_t addressByte, double /*nowUs*/)
{
    const uint8_t address = addressByte >> 1;
    m_reading = addressByte & 1;
    m_pointerSet = false;
    m_bytes.clear();
    m_ledWritten.fill(0);
    m_earlyWrite = false;
    if (address == m_address)
        m_peer = Peer::Own;
    else if (address == GENERAL_CALL && !m_reading)
        m_peer = Peer::GeneralCall;
    else
        m_peer = Peer::None;
    return m_peer != Peer::None;
}

bool Pca9685Model::write(uint8_t byte, double nowUs)
{
    if (m_peer == Peer::None)
        return false;
    if (m_reading) {
        fault("a byte written in a read transaction");
        return false;
    }
    m_bytes.push_back(byte);
    if (m_peer == Peer::GeneralCall) {
        // Only the software reset is meant for this chip; it acknowledges it and resets.
        if (m_bytes.size() == 1 && byte == SWRST) {
            powerUp();
            m_report("reset");
            return true;
        }
        return false;
    }
    if (!m_pointerSet) {
        m_pointer = byte;
        m_pointerSet = true;
        return true;
    }
    writeRegister(m_pointer, byte, nowUs);
    advancePointer();
    return true;
}

uint8_t Pca9685Model::read(double /*nowUs*/)
{
    if (m_peer != Peer::Own || !m_reading) {
        fault("a read from a chip that is not addressed for reading");
        return 0xFF;
    }
    // The ALL_LED registers are write-only and read as 0.
    const uint8_t value = m_pointer >= ALL_LED_ON_L && m_pointer < PRE_SCALE ? 0 : m_regs[m_pointer];
    m_bytes.push_back(value);
    advancePointer();
    return value;
}

// With AI set the pointer moves on after every byte; without it every byte goes to the same
// register.
void Pca9685Model::advancePointer()
{
    if (m_regs[MODE1] & MODE1_AI)
        m_pointer = uint8_t(m_pointer + 1);
}

void Pca9685Model::stop(double /*nowUs*/)
{
    if (m_peer == Peer::None)
        return;
    std::string line = m_peer == Peer::GeneralCall ? "i2c-general" : m_reading ? "i2c-read" : "i2c-write";
    for (uint8_t byte : m_bytes)
        line += ' ' + hex(byte);
    m_report(line);

    // The outputs take the new counts at the stop. A channel whose four registers did not all
    // change in this one transaction has run, for a moment, on a mix of old and new counts.
    for (int channel = 0; channel < CHANNELS; ++channel) {
        if (!m_ledWritten[channel])
            continue;
        if (m_ledWritten[channel] != 0x0F)
            fault("LED" + std::to_string(channel) + " updated by parts, not in one transaction");
        m_report("pwm " + std::to_string(channel) + ' ' + std::to_string(onCount(channel)) + ' ' +
                 std::to_string(offCount(channel)));
    }
    m_peer = Peer::None;
}

void Pca9685Model::touchLed(uint8_t index, double nowUs)
{
    if (nowUs - m_wokeAtUs < OSCILLATOR_START_US && !(m_regs[MODE1] & MODE1_SLEEP) &&
        !m_earlyWrite) {
        m_earlyWrite = true; // once per transaction
        fault("LED registers written less than 500 us after the oscillator woke");
    }
    const int offset = index - LED0_ON_L;
    m_ledWritten[offset / 4] |= uint8_t(1u << (offset % 4));
}

void Pca9685Model::writeRegister(uint8_t index, uint8_t value, double nowUs)
{
    if (index == MODE1) {
        writeMode1(value, nowUs);
    } else if (index >= LED0_ON_L && index <= LED15_OFF_H) {
        m_regs[index] = value;
        touchLed(index, nowUs);
    } else if (index >= ALL_LED_ON_L && index < PRE_SCALE) {
        for (int channel = 0; channel < CHANNELS; ++channel) {
            const uint8_t led = uint8_t(LED0_ON_L + 4 * channel + (index - ALL_LED_ON_L));
            m_regs[led] = value;
            touchLed(led, nowUs);
        }
    } else if (index == PRE_SCALE) {
        if (!(m_regs[MODE1] & MODE1_SLEEP)) {
            fault("PRE_SCALE written while the oscillator runs: the chip ignores it");
            return;
        }
        // The chip loads at least 3.
        m_regs[PRE_SCALE] = value < 3 ? 3 : value;
        m_report("prescale " + std::to_string(m_regs[PRE_SCALE]));
    } else if (index == TEST_MODE || (index > LED15_OFF_H && index < ALL_LED_ON_L)) {
        fault("write to reserved register " + hex(index));
    } else {
        m_regs[index] = value; // MODE2, the sub-addresses and the all-call address
    }
}

void Pca9685Model::writeMode1(uint8_t value, double nowUs)
{
    const uint8_t old = m_regs[MODE1];
    const bool wasAsleep = old & MODE1_SLEEP;
    const bool asleep = value & MODE1_SLEEP;

    // Writing 1 to RESTART restarts the PWM that ran before sleep, and clears the bit; writing 0
    // changes nothing. The oscillator must have run for 500 us first.
    if ((value & MODE1_RESTART) && m_restartPending) {
        if (wasAsleep || asleep)
            fault("RESTART written while the oscillator sleeps");
        else if (nowUs - m_wokeAtUs < OSCILLATOR_START_US)
            fault("RESTART written less than 500 us after the oscillator woke");
        else
            m_restartPending = false;
    }
    // Going to sleep with a channel running stops the PWM and sets RESTART.
    if (!wasAsleep && asleep) {
        for (int channel = 0; channel < CHANNELS; ++channel) {
            if (offCount(channel) != FULL)
                m_restartPending = true;
        }
    }
    if (wasAsleep && !asleep)
        m_wokeAtUs = nowUs;
    if ((value & MODE1_EXTCLK) && !wasAsleep)
        fault("EXTCLK set while the oscillator runs");

    m_regs[MODE1] = uint8_t((value & ~MODE1_RESTART) | (m_restartPending ? MODE1_RESTART : 0));
    if (m_regs[MODE1] != old)
        m_report("mode1 " + hex(m_regs[MODE1]));
}
