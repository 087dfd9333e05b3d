// Every text that names a field's range names the range the field really has: the validator's
// messages and hints and the upload card follow the range constants, whatever they hold. The
// same tests run a second time against a build of the core with wider ranges planted
// (ORVANE_PLANTED_RANGES), where a range written out as literal text would show.
#include "arduinogenerator.h"
#include "uploadfacts.h"
#include "validator.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

// Failures show texts as texts.
QT_BEGIN_NAMESPACE
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using RobotModels::FieldRange;
using RobotModels::RobotModel;

namespace {

// The texts' number formats, written out here on their own: whole numbers as integers (or as
// "0x" and two or more upper-case hex digits), others with the given places.
QString number(double value, bool whole, bool hex = false, int places = 2)
{
    if (hex)
        return QStringLiteral("0x") +
               QString::number(qint64(value), 16).toUpper().rightJustified(2, u'0');
    return whole ? QString::number(qint64(value)) : QString::number(value, 'f', places);
}

std::vector<Validator::Issue> issuesOf(const RobotModel &model, const QString &code)
{
    std::vector<Validator::Issue> found;
    for (const Validator::Issue &issue : Validator::validate({}, &model).issues) {
        if (issue.code == code)
            found.push_back(issue);
    }
    return found;
}

struct Setting
{
    const char *label;
    const char *section;
    const char *unit;
    FieldRange range;
    bool hex;
    std::function<void(RobotModel &, double)> set;
};

} // namespace

// Each bus, start-up and motion setting just past either end of its range: the message names
// the value and the range, both with the field's unit.
TEST(RangeTexts, SettingMessagesNameTheCurrentRange)
{
    using namespace RobotModels;
    const std::vector<Setting> settings = {
        {"I2C address", "PWM driver", "", I2C_ADDRESS_RANGE, true,
         [](RobotModel &m, double v) { m.i2cAddress = int(v); }},
        {"PWM frequency", "PWM driver", " Hz", PWM_FREQUENCY_RANGE, false,
         [](RobotModel &m, double v) { m.pwmFrequencyHz = int(v); }},
        {"Oscillator", "PWM driver", " Hz", OSCILLATOR_RANGE, false,
         [](RobotModel &m, double v) { m.oscillatorHz = int(v); }},
        {"Natural speed", "PWM driver", " s/60°", NATURAL_SPEED_RANGE, false,
         [](RobotModel &m, double v) { m.naturalSecondsPer60Deg = v; }},
        {"Start delay", "Startup and motion", " ms", START_DELAY_RANGE, false,
         [](RobotModel &m, double v) { m.startDelayMs = int(v); }},
        {"Hold refresh", "Startup and motion", " ms", HOLD_REFRESH_RANGE, false,
         [](RobotModel &m, double v) { m.holdRefreshMs = int(v); }},
    };
    for (const Setting &s : settings) {
        const double step = s.range.whole ? 1.0 : 0.01;
        for (const double value : {s.range.from - step, s.range.to + step}) {
            RobotModel model = tolvekArmDemo();
            s.set(model, value);
            const auto found = issuesOf(model, QStringLiteral("setting-out-of-range"));
            ASSERT_EQ(found.size(), 1u) << s.label << " " << value;
            const QString unit = QString::fromUtf8(s.unit);
            const QString expected =
                QString::fromUtf8(s.label) + QStringLiteral(" is ") +
                number(value, s.range.whole, s.hex) + unit + QStringLiteral(", outside the range ") +
                number(s.range.from, s.range.whole, s.hex) + QStringLiteral("–") +
                number(s.range.to, s.range.whole, s.hex) + unit + u'.';
            EXPECT_EQ(found.front().message, expected);
            EXPECT_EQ(found.front().hint,
                      QStringLiteral("Enter a value within the range in Robot Model → ") +
                          QString::fromUtf8(s.section) + u'.');
        }
    }
}

TEST(RangeTexts, PulseMessageNamesThePulseRange)
{
    const FieldRange range = RobotModels::PULSE_RANGE;
    for (const double outside : {range.from - 1, range.to + 1}) {
        RobotModel model = RobotModels::tolvekArmDemo();
        model.joints[1].maxPulseUs = int(outside);
        const auto found = issuesOf(model, QStringLiteral("pulse-out-of-range"));
        ASSERT_EQ(found.size(), 1u) << outside;
        EXPECT_EQ(found.front().message,
                  QStringLiteral("The pulse widths %1–%2 µs must each lie within %3–%4 µs.")
                      .arg(model.joints[1].minPulseUs)
                      .arg(int(outside))
                      .arg(int(range.from))
                      .arg(int(range.to)));
    }
    // Within the range, even at its ends, nothing is said about it.
    for (const double inside : {range.from, range.to}) {
        RobotModel model = RobotModels::tolvekArmDemo();
        model.joints[1].maxPulseUs = int(inside);
        EXPECT_TRUE(issuesOf(model, QStringLiteral("pulse-out-of-range")).empty()) << inside;
    }
}

TEST(RangeTexts, ChannelMessageNamesTheDriversChannels)
{
    const FieldRange range = RobotModels::CHANNEL_RANGE;
    RobotModel model = RobotModels::tolvekArmDemo();
    model.joints[0].channel = int(range.to) + 1;
    const auto found = issuesOf(model, QStringLiteral("channel-out-of-range"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().message,
              QStringLiteral("Channel %1 does not exist on the PCA9685, whose channels are %2–%3.")
                  .arg(int(range.to) + 1)
                  .arg(int(range.from))
                  .arg(int(range.to)));
    EXPECT_EQ(found.front().hint,
              QStringLiteral("Pick a channel from %1 to %2 in Robot Model → Servo channels.")
                  .arg(int(range.from))
                  .arg(int(range.to)));
}

TEST(RangeTexts, RuleBandMessageNamesTheDifferenceRange)
{
    const FieldRange range = RobotModels::DIFFERENCE_RANGE;
    RobotModel model = RobotModels::tolvekArmDemo();
    model.constraints[0].maxDifference = range.to + 10;
    const auto found = issuesOf(model, QStringLiteral("rule-out-of-range"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().message,
              QStringLiteral("The allowed difference 40.0°–%1° must lie within %2°–%3°.")
                  .arg(number(range.to + 10, false, false, 1), number(range.from, false, false, 1),
                       number(range.to, false, false, 1)));
}

TEST(RangeTexts, UploadCardNamesTheAddressRange)
{
    const FieldRange range = RobotModels::I2C_ADDRESS_RANGE;
    EXPECT_EQ(UploadFacts::addressPadsText(int(range.to) + 1),
              QStringLiteral("Outside the PCA9685's range of %1 to %2.")
                  .arg(number(range.from, true, true), number(range.to, true, true)));
    EXPECT_EQ(UploadFacts::addressPadsText(int(range.from) - 1),
              UploadFacts::addressPadsText(int(range.to) + 1));
}

// The servo range message names the model's servos, not a type of its own.
TEST(RangeTexts, ServoRangeMessageNamesTheModelsServoType)
{
    for (const QString &type : {QStringLiteral("MG996R"), QStringLiteral("SG90")}) {
        RobotModel model = RobotModels::tolvekArmDemo();
        model.servoType = type;
        model.joints[0].nominalMax = 170;
        PlanMath::Block block;
        block.blockId = 1;
        block.jointId = model.joints[0].id;
        block.role = QStringLiteral("axis");
        block.targetAngle = 175;
        block.startTime = 0;
        block.duration = 1;
        bool found = false;
        for (const Validator::Issue &issue : Validator::validate({block}, &model).issues) {
            if (issue.code != QLatin1String("angle-out-of-servo-range"))
                continue;
            found = true;
            EXPECT_EQ(issue.message, QStringLiteral("Target 175.0° is outside the %1 command range "
                                                    "0.0°–170.0°.")
                                         .arg(type));
        }
        EXPECT_TRUE(found) << type.toStdString();
    }
}

#ifdef ORVANE_PLANTED_RANGES
// The planted ranges took: a calibration the usual range refuses is accepted and written into
// the sketch, the range's new ends are what the validator holds it to.
TEST(RangeTexts, PlantedRangesAreThoseChecked)
{
    EXPECT_EQ(RobotModels::PULSE_RANGE.from, 50);
    EXPECT_EQ(RobotModels::PULSE_RANGE.to, 4000);
    RobotModel model = RobotModels::tolvekArmDemo();
    model.joints[0].maxPulseUs = 3500;
    const Validator::ValidationResult result = Validator::validate({}, &model);
    EXPECT_TRUE(result.ok);
    bool isSketch = false;
    const QString sketch = ArduinoGenerator::generate({}, &model, result, &isSketch);
    EXPECT_TRUE(isSketch);
    EXPECT_TRUE(sketch.contains(QStringLiteral("3500"))) << sketch.toStdString();
}
#endif
