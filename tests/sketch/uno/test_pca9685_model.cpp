// The PCA9685 model the emulated Uno's driver is checked against: the data sheet's rules that
// the driver must follow, so that the model fails a driver that breaks them.

#include "pca9685model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr uint8_t ADDRESS = 0x40;

// A master on the model's bus that keeps the model's report.
class Bus
{
public:
    // The model is constructed before report, so its constructor must not send a line; powerUp()
    // sends none. The captured this ties the reporter to this object: a copied Bus would still
    // push into the original's report.
    Bus() : chip(ADDRESS, [this](const std::string &line) { report.push_back(line); }) {}

    // One write transaction; false when any byte was not acknowledged.
    bool write(uint8_t address, const std::vector<uint8_t> &bytes)
    {
        // The 7-bit address goes in the upper bits and bit 0 stays 0 for a write, so 0x40 is sent
        // as 0x80.
        bool acknowledged = chip.start(uint8_t(address << 1), nowUs);
        // The call stands left of && so that every byte still reaches the chip after one was
        // refused.
        for (uint8_t byte : bytes)
            acknowledged = chip.write(byte, nowUs) && acknowledged;
        chip.stop(nowUs);
        return acknowledged;
    }

    std::vector<uint8_t> read(uint8_t reg, int count)
    {
        // A write of the register number alone sets the pointer, which start() keeps for the read
        // that follows. Without auto-increment all count bytes come from that one register.
        write(ADDRESS, {reg});
        chip.start(uint8_t(ADDRESS << 1 | 1), nowUs);
        std::vector<uint8_t> bytes;
        for (int i = 0; i < count; ++i)
            bytes.push_back(chip.read(nowUs));
        chip.stop(nowUs);
        return bytes;
    }

    void mode1(uint8_t value) { write(ADDRESS, {Pca9685Model::MODE1, value}); }

    [[nodiscard]] std::vector<std::string> faults() const
    {
        std::vector<std::string> found;
        // rfind with position 0 can match only at the start of the line, so this is a prefix test.
        std::copy_if(report.begin(), report.end(), std::back_inserter(found),
                     [](const std::string &line) { return line.rfind("fault ", 0) == 0; });
        return found;
    }

    [[nodiscard]] bool reported(const std::string &line) const
    {
        return std::find(report.begin(), report.end(), line) != report.end();
    }

    Pca9685Model chip;
    std::vector<std::string> report;
    // Moves only when a test advances it, so all bytes of one transaction carry the same time.
    double nowUs = 0;
};

} // namespace

TEST(Pca9685Model, PowersUpAsleepWithEveryOutputOffAndAnswersOnlyItsAddresses)
{
    Bus bus;
    EXPECT_EQ(bus.chip.reg(Pca9685Model::MODE1), 0x11);
    EXPECT_EQ(bus.chip.reg(Pca9685Model::PRE_SCALE), 30);
    for (int channel = 0; channel < Pca9685Model::CHANNELS; ++channel)
        EXPECT_EQ(bus.chip.offCount(channel), Pca9685Model::FULL) << channel;
    EXPECT_FALSE(bus.write(0x41, {0x00, 0x01}));
    EXPECT_EQ(bus.chip.reg(Pca9685Model::MODE1), 0x11) << "another chip's write changes nothing";
    EXPECT_TRUE(bus.write(ADDRESS, {0x00}));
}

TEST(Pca9685Model, AutoIncrementSpreadsOneWriteOverAChannelsFourRegisters)
{
    Bus bus;
    bus.mode1(Pca9685Model::MODE1_AI); // awake, auto-increment
    bus.nowUs += 1000;
    // LED3: ON 0, OFF 307 (0x133)
    ASSERT_TRUE(bus.write(ADDRESS, {0x06 + 4 * 3, 0x00, 0x00, 0x33, 0x01}));
    EXPECT_TRUE(bus.reported("pwm 3 0 307"));
    EXPECT_TRUE(bus.faults().empty());
    // 0x06 + 4 * 3 is 0x12, LED3's first register; the read back needs auto-increment still on.
    EXPECT_EQ(bus.read(0x06 + 4 * 3, 4), (std::vector<uint8_t>{0x00, 0x00, 0x33, 0x01}));

    // Without auto-increment every byte lands in LED4_ON_L: the chip runs on a mix.
    bus.mode1(0x00);
    bus.report.clear();
    ASSERT_TRUE(bus.write(ADDRESS, {0x06 + 4 * 4, 0x00, 0x00, 0x33, 0x01}));
    // The pointer stays at 0x16, so 0x00, 0x00, 0x33 and 0x01 overwrite each other and the last
    // one remains. LED4's OFF_H keeps its power-up full-off bit, and the one fault is the update
    // by parts.
    EXPECT_EQ(bus.chip.reg(0x06 + 4 * 4), 0x01);
    EXPECT_EQ(bus.chip.offCount(4), Pca9685Model::FULL);
    EXPECT_EQ(bus.faults().size(), 1u);
}

TEST(Pca9685Model, PrescaleIsTakenOnlyWhileTheOscillatorSleeps)
{
    struct Case
    {
        uint8_t mode1;
        uint8_t written;
        int stored;
        bool fault;
    };
    // Asleep (0x10), 121 is stored as it is and 1 is raised to 3. Awake (0x00, 0x20), the write is
    // dropped, and the fresh Bus for each case makes the kept value the power-up 30.
    for (const Case &c : {Case{0x10, 121, 121, false}, Case{0x10, 1, 3, false},
                          Case{0x00, 121, 30, true}, Case{0x20, 121, 30, true}}) {
        Bus bus;
        bus.mode1(c.mode1);
        bus.write(ADDRESS, {Pca9685Model::PRE_SCALE, c.written});
        EXPECT_EQ(bus.chip.reg(Pca9685Model::PRE_SCALE), c.stored) << int(c.mode1);
        EXPECT_EQ(bus.faults().size(), c.fault ? 1u : 0u) << int(c.mode1);
    }
}

TEST(Pca9685Model, WakingNeedsTheOscillatorsStartUpTimeBeforePwmOrRestart)
{
    Bus bus;
    bus.mode1(Pca9685Model::MODE1_AI);
    bus.nowUs += 100; // too soon
    bus.write(ADDRESS, {0x06, 0x00, 0x00, 0x33, 0x01});
    // Four registers are written too early but the fault comes once per transaction. The values
    // are stored all the same, which leaves channel 0 running at OFF 307 for the restart steps
    // below.
    EXPECT_EQ(bus.faults().size(), 1u);

    // Asleep with a channel running sets RESTART; writing 1 restarts once 500 us have passed.
    bus.nowUs += 1000;
    bus.report.clear();
    bus.mode1(Pca9685Model::MODE1_AI | Pca9685Model::MODE1_SLEEP);
    EXPECT_EQ(bus.chip.reg(Pca9685Model::MODE1) & Pca9685Model::MODE1_RESTART,
              Pca9685Model::MODE1_RESTART);
    // Waking restamps the start-up time but leaves RESTART pending, since this value has bit 7
    // clear.
    bus.mode1(Pca9685Model::MODE1_AI);
    bus.nowUs += 200;
    bus.mode1(Pca9685Model::MODE1_AI | Pca9685Model::MODE1_RESTART);
    EXPECT_EQ(bus.faults().size(), 1u) << "RESTART too soon after waking";
    // 200 + 400 = 600 us since waking, past the 500 us limit. The refused attempt left RESTART
    // pending, so this second one can clear it.
    bus.nowUs += 400;
    bus.mode1(Pca9685Model::MODE1_AI | Pca9685Model::MODE1_RESTART);
    EXPECT_EQ(bus.chip.reg(Pca9685Model::MODE1), Pca9685Model::MODE1_AI);
    EXPECT_EQ(bus.faults().size(), 1u);
}

TEST(Pca9685Model, SoftwareResetThroughTheGeneralCallRestoresThePowerUpState)
{
    Bus bus;
    bus.mode1(Pca9685Model::MODE1_SLEEP);
    // PRE_SCALE is taken only during sleep, so this comes before the wake-up. Together these
    // writes move MODE1, PRE_SCALE and channel 0 off their power-up values; otherwise the checks
    // after the reset would prove nothing.
    bus.write(ADDRESS, {Pca9685Model::PRE_SCALE, 121});
    bus.mode1(Pca9685Model::MODE1_AI);
    bus.nowUs += 1000;
    bus.write(ADDRESS, {0x06, 0x00, 0x00, 0x33, 0x01});

    EXPECT_TRUE(bus.write(Pca9685Model::GENERAL_CALL, {Pca9685Model::SWRST}));
    EXPECT_TRUE(bus.reported("reset"));
    EXPECT_EQ(bus.chip.reg(Pca9685Model::MODE1), 0x11);
    EXPECT_EQ(bus.chip.reg(Pca9685Model::PRE_SCALE), 30);
    EXPECT_EQ(bus.chip.offCount(0), Pca9685Model::FULL);
    // The general call address itself is acknowledged; the false comes from the data byte, which
    // is not SWRST.
    EXPECT_FALSE(bus.write(Pca9685Model::GENERAL_CALL, {0x04})) << "not a command of this chip";
}
