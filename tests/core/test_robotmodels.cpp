/*
 * Checks the rules a robot model's servo settings are held against: the highest PWM frequency of a
 * servo type, the warnings for risky settings, and when a pulse range counts as reversed. The
 * warning cases edit a fresh demo model and compare the whole list from settingWarnings(), so a
 * missing, extra or misplaced warning fails. A second test works out the pulse rule on its own for
 * random values and compares the two.
 */
#include "robotmodels.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace RobotModels;

namespace {

std::string s(const QString &text)
{
    return text.toStdString();
}

// Returns a reference to the joint inside the model, so an assignment through it edits the model
// itself.
Joint &jointOf(RobotModel &model, const char *id)
{
    Joint *joint = findJoint(&model, QString::fromLatin1(id));
    EXPECT_NE(joint, nullptr) << id;
    return *joint;
}

} // namespace

TEST(ServoTypes, KnowTheAnalogFrequencyLimitOfTheCatalogueServos)
{
    EXPECT_EQ(maxAnalogPwmFrequencyHz(QStringLiteral("MG996R")), 60);
    // Every servo type of the catalogue has a known limit, so none of its models goes unchecked.
    for (const RobotModel &model : allModels())
        EXPECT_TRUE(maxAnalogPwmFrequencyHz(model.servoType).has_value()) << s(model.servoType);
    // An unknown type (or a name that differs in case) is not assumed to be analog.
    EXPECT_EQ(maxAnalogPwmFrequencyHz(QStringLiteral("mg996r")), std::nullopt);
    // No limit is told apart from a limit of 0 by an empty optional, which the frequency warning
    // relies on to stay silent for unknown types.
    EXPECT_EQ(maxAnalogPwmFrequencyHz(QString()), std::nullopt);
}

TEST(SettingWarnings, NameRiskySettingsAndOnlyThose)
{
    struct Case
    {
        const char *name;
        std::function<void(RobotModel &)> edit;
        QList<SettingWarning> expected;
    };
    // The text names the limit and not the frequency that was set, so 61 Hz, 200 Hz and 400 Hz
    // share it.
    const QString frequencyText =
        QStringLiteral("MG996R servos accept at most 60 Hz; higher frequencies can overheat them.");
    // Takes the ends by length, not as minimum and maximum, since a reversed joint is also named
    // shortest first.
    const auto pulseText = [](int shortest, int longest) {
        return QStringLiteral("Pulses of %1–%2 µs go beyond the 500–2500 µs most servos accept; the "
                              "servo can stall against its end stops.")
            .arg(shortest)
            .arg(longest);
    };
    // An expected warning is the joint id, the keys at fault and the text. The id is empty for a
    // setting of the whole model, and an empty list means no warning at all.
    const Case cases[] = {
        {"factory values", [](RobotModel &) {}, {}},
        {"60 Hz is the limit itself", [](RobotModel &m) { m.pwmFrequencyHz = 60; }, {}},
        {"61 Hz", [](RobotModel &m) { m.pwmFrequencyHz = 61; },
         {{QString(), {QStringLiteral("pwmFrequencyHz")}, frequencyText}}},
        {"200 Hz", [](RobotModel &m) { m.pwmFrequencyHz = 200; },
         {{QString(), {QStringLiteral("pwmFrequencyHz")}, frequencyText}}},
        {"a servo type without a known limit", [](RobotModel &m) {
             // 333 Hz is far above 60 Hz, but this servo type has no known limit to compare it
             // with.
             m.pwmFrequencyHz = 333;
             m.servoType = QStringLiteral("digital servo");
         }, {}},
        {"the band's edges", [](RobotModel &m) {
             // Both edges belong to the band: 500 and 2500 pass, while the cases with 499 and 2501
             // warn.
             jointOf(m, "axis1").minPulseUs = 500;
             jointOf(m, "axis1").maxPulseUs = 2500;
         }, {}},
        {"a narrower range", [](RobotModel &m) {
             jointOf(m, "axis2").minPulseUs = 1000;
             jointOf(m, "axis2").maxPulseUs = 2000;
         }, {}},
        {"one microsecond short", [](RobotModel &m) { jointOf(m, "axis2").minPulseUs = 499; },
         {{QStringLiteral("axis2"), {QStringLiteral("minPulseUs")}, pulseText(499, 2500)}}},
        {"one microsecond long", [](RobotModel &m) { jointOf(m, "gripper").maxPulseUs = 2501; },
         {{QStringLiteral("gripper"), {QStringLiteral("maxPulseUs")}, pulseText(500, 2501)}}},
        {"both ends", [](RobotModel &m) {
             // Two bad ends of one joint make one warning with two keys, not two warnings.
             jointOf(m, "axis3").minPulseUs = 400;
             jointOf(m, "axis3").maxPulseUs = 2600;
         }, {{QStringLiteral("axis3"), {QStringLiteral("minPulseUs"), QStringLiteral("maxPulseUs")},
              pulseText(400, 2600)}}},
        // A reversed calibration is allowed; its range is still named shortest first.
        {"reversed and too long", [](RobotModel &m) {
             // Only the 2700 lies outside the band, so only minPulseUs is named, although the text
             // gives the whole range as 600–2700.
             jointOf(m, "axis1").minPulseUs = 2700;
             jointOf(m, "axis1").maxPulseUs = 600;
         }, {{QStringLiteral("axis1"), {QStringLiteral("minPulseUs")}, pulseText(600, 2700)}}},
        {"reversed within the band", [](RobotModel &m) {
             jointOf(m, "axis1").minPulseUs = 2400;
             jointOf(m, "axis1").maxPulseUs = 600;
         }, {}},
        // The frequency first, then the joints in model order, whatever order they were edited in.
        {"several at once", [](RobotModel &m) {
             jointOf(m, "gripper").minPulseUs = 100;
             jointOf(m, "axis1").maxPulseUs = 3000;
             m.pwmFrequencyHz = 400;
         }, {{QString(), {QStringLiteral("pwmFrequencyHz")}, frequencyText},
             {QStringLiteral("axis1"), {QStringLiteral("maxPulseUs")}, pulseText(500, 3000)},
             {QStringLiteral("gripper"), {QStringLiteral("minPulseUs")}, pulseText(100, 2500)}}},
    };
    for (const Case &c : cases) {
        RobotModel model = tolvekArmDemo();
        c.edit(model);
        const QList<SettingWarning> warnings = settingWarnings(model);
        // Stops on a different count, because the loop below uses one index for both lists.
        ASSERT_EQ(warnings.size(), c.expected.size()) << c.name;
        for (qsizetype i = 0; i < warnings.size(); ++i) {
            EXPECT_EQ(s(warnings[i].jointId), s(c.expected[i].jointId)) << c.name;
            // Joining the keys makes their order count and gives a readable message on failure.
            EXPECT_EQ(s(warnings[i].keys.join(u',')), s(c.expected[i].keys.join(u','))) << c.name;
            EXPECT_EQ(s(warnings[i].text), s(c.expected[i].text)) << c.name;
        }
    }
}

TEST(SettingWarnings, MatchTheBandOnRandomCalibrations)
{
    // Against the plain reading of the rule: a pulse field is named exactly when its value lies
    // outside 500–2500 µs, and a joint has a warning exactly when one of its fields is named.
    std::mt19937 random(20261215);
    // Runs past the band on both sides: of the 2901 possible values 400 are too short and 500 too
    // long, so about three in ten fields are at fault.
    std::uniform_int_distribution<int> pulse(100, 3000);
    for (int round = 0; round < 500; ++round) {
        RobotModel model = tolvekArmDemo();
        for (Joint &joint : model.joints) {
            // Both ends are drawn independently, so reversed ranges come up as well.
            joint.minPulseUs = pulse(random);
            joint.maxPulseUs = pulse(random);
        }
        const QList<SettingWarning> warnings = settingWarnings(model);
        // Steps through the warnings while the loop steps through the joints, which works only
        // because warnings come in model order. A joint without a fault is passed over without
        // using one up.
        qsizetype next = 0;
        for (const Joint &joint : model.joints) {
            QStringList outside;
            if (joint.minPulseUs < 500 || joint.minPulseUs > 2500)
                outside.append(QStringLiteral("minPulseUs"));
            if (joint.maxPulseUs < 500 || joint.maxPulseUs > 2500)
                outside.append(QStringLiteral("maxPulseUs"));
            if (outside.isEmpty())
                continue;
            ASSERT_LT(next, warnings.size()) << s(joint.id);
            EXPECT_EQ(s(warnings[next].jointId), s(joint.id));
            EXPECT_EQ(warnings[next].keys, outside) << s(joint.id);
            ++next;
        }
        // All warnings must be used up; one left over would belong to a joint without a fault. The
        // frequency stays at the demo's value, which causes no warning.
        EXPECT_EQ(next, warnings.size());
    }
}

TEST(PulseReversed, OnlyWhenTheMinimumPulseIsTheLongerOne)
{
    struct Case
    {
        int minPulseUs;
        int maxPulseUs;
        bool reversed;
    };
    // The comparison is strict: equal pulses are not reversed, and one microsecond more at the
    // minimum is. The last case lies outside the 500–2500 band on both sides, which plays no part
    // here.
    const Case cases[] = {
        {500, 2500, false},
        {2500, 500, true},
        {1500, 1500, false}, // no travel at all, but not reversed
        {1501, 1500, true},
        {100, 3000, false},
    };
    for (const Case &c : cases) {
        Joint joint = tolvekArmDemo().joints.first();
        joint.minPulseUs = c.minPulseUs;
        joint.maxPulseUs = c.maxPulseUs;
        EXPECT_EQ(pulseReversed(joint), c.reversed) << c.minPulseUs << "–" << c.maxPulseUs;
    }
}
