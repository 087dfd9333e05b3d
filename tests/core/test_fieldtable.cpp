// The field table: one entry per editable field of the hardware description, whose ranges are
// the ones the setters clamp to, whose names are the ones the undo steps use.
#include "fieldtable.h"
#include "planmath.h"
#include "projecthistory.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>
#include <limits>
#include <random>

using FieldTable::Field;
using RobotModels::RobotModel;

namespace {

template <typename Record>
QSet<QString> keysOf(std::span<const FieldTable::FieldOf<Record>> fields)
{
    QSet<QString> keys;
    for (const auto &entry : fields)
        keys.insert(entry.field.key.toString());
    return keys;
}

} // namespace

TEST(FieldTable, EachKeyOncePerRecord)
{
    EXPECT_EQ(keysOf(FieldTable::modelFields()).size(), qsizetype(FieldTable::modelFields().size()));
    EXPECT_EQ(keysOf(FieldTable::jointFields()).size(), qsizetype(FieldTable::jointFields().size()));
    EXPECT_EQ(keysOf(FieldTable::ruleFields()).size(), qsizetype(FieldTable::ruleFields().size()));
    EXPECT_EQ(FieldTable::modelField(u"noSuchField"), nullptr);
}

// The ranges the setters clamp to are the table's: for every field with a fixed range, and
// none for the others.
TEST(FieldTable, TheSettersRangesAreTheTables)
{
    const RobotModel model = RobotModels::tolvekArmDemo();
    for (const auto &entry : FieldTable::modelFields()) {
        const QString key = entry.field.key.toString();
        const std::optional<RobotModels::FieldRange> range = RobotModels::modelFieldRange(key);
        if (!entry.field.range || entry.field.pairedBound) {
            EXPECT_FALSE(range) << key.toStdString();
            continue;
        }
        ASSERT_TRUE(range) << key.toStdString();
        EXPECT_EQ(range->from, entry.field.range->from) << key.toStdString();
        EXPECT_EQ(range->to, entry.field.range->to) << key.toStdString();
        EXPECT_EQ(range->whole, entry.field.kind == FieldTable::Kind::Whole) << key.toStdString();
    }
    for (const auto &entry : FieldTable::jointFields()) {
        if (!entry.field.range)
            continue;
        const QString key = entry.field.key.toString();
        const auto range = RobotModels::jointFieldRange(model.joints.first(), key);
        ASSERT_TRUE(range) << key.toStdString();
        EXPECT_EQ(*RobotModels::fitToRange(1e9, *range), entry.field.range->to);
        EXPECT_EQ(*RobotModels::fitToRange(-1e9, *range), entry.field.range->from);
    }
    for (const auto &entry : FieldTable::ruleFields()) {
        const QString key = entry.field.key.toString();
        const auto range = RobotModels::constraintFieldRange(model.constraints.first(), key);
        EXPECT_EQ(range.has_value(), entry.field.range.has_value()) << key.toStdString();
    }
    EXPECT_EQ(RobotModels::jointFieldRange(model.joints.first(), QStringLiteral("homeAngle"))->to,
              model.joints.first().mechMax);
}

// Each number field's texts: a value and a range as the validator's and the upload card's
// sentences write them.
TEST(FieldTable, ValueAndRangeTexts)
{
    struct Case
    {
        const Field *field;
        double value;
        const char *value_text;
        const char *range_text;
    };
    const std::vector<Case> cases = {
        {FieldTable::modelField(u"i2cAddress"), 0x41, "0x41", "0x40–0x7F"},
        {FieldTable::modelField(u"i2cAddress"), 5, "0x05", "0x40–0x7F"},
        {FieldTable::modelField(u"pwmFrequencyHz"), 49.5, "50 Hz", "24–400 Hz"},
        {FieldTable::modelField(u"naturalSecondsPer60Deg"), 0.175, "0.18 s/60°", "0.01–5.00 s/60°"},
        {FieldTable::jointField(u"maxPulseUs"), 2500, "2500 µs", "100–3000 µs"},
        {FieldTable::jointField(u"channel"), 3, "3", "0–15"},
        {FieldTable::ruleField(u"minDifference"), -0.01, "0.0°", "0.0°–180.0°"},
        {FieldTable::modelField(u"startDelayMs"), std::nan(""), "not a number", "0–60000 ms"},
    };
    for (const Case &c : cases) {
        ASSERT_NE(c.field, nullptr);
        EXPECT_EQ(FieldTable::valueWithUnit(*c.field, c.value), QString::fromUtf8(c.value_text));
#ifndef ORVANE_PLANTED_RANGES
        EXPECT_EQ(FieldTable::rangeText(*c.field), QString::fromUtf8(c.range_text));
#endif
    }
}

// The names an undo step gives a change of one field are the table's.
TEST(FieldTable, UndoStepsNameTheTablesFields)
{
    struct Case
    {
        const char *key;
        std::function<void(RobotModels::Joint &)> edit;
    };
    const std::vector<Case> joint = {
        {"channel", [](RobotModels::Joint &j) { j.channel = 9; }},
        {"mechMin", [](RobotModels::Joint &j) { j.mechMin = 10; }},
        {"mechMax", [](RobotModels::Joint &j) { j.mechMax = 170; }},
        {"homeAngle", [](RobotModels::Joint &j) { j.homeAngle = 80; }},
        {"minPulseUs", [](RobotModels::Joint &j) { j.minPulseUs = 600; }},
        {"maxPulseUs", [](RobotModels::Joint &j) { j.maxPulseUs = 2400; }},
        {"inverted", [](RobotModels::Joint &j) { j.inverted = !j.inverted; }},
    };
    ProjectSnapshot before;
    before.model = RobotModels::tolvekArmDemo();
    for (const Case &c : joint) {
        ProjectSnapshot after = before;
        c.edit(after.model.joints[0]);
        const Field *field = FieldTable::jointField(QString::fromLatin1(c.key));
        ASSERT_NE(field, nullptr) << c.key;
        EXPECT_EQ(ProjectHistory::describe(before, after),
                  QStringLiteral("change Axis-1 ") + field->change.toString())
            << c.key;
    }
    struct ModelCase
    {
        const char *key;
        std::function<void(RobotModel &)> edit;
    };
    const std::vector<ModelCase> model = {
        {"i2cAddress", [](RobotModel &m) { m.i2cAddress = 0x41; }},
        {"pwmFrequencyHz", [](RobotModel &m) { m.pwmFrequencyHz = 60; }},
        {"oscillatorHz", [](RobotModel &m) { m.oscillatorHz = 25000000; }},
        {"naturalSecondsPer60Deg", [](RobotModel &m) { m.naturalSecondsPer60Deg = 0.2; }},
        {"startupHoming", [](RobotModel &m) { m.startupHoming = true; }},
        {"startDelayMs", [](RobotModel &m) { m.startDelayMs = 500; }},
        {"holdRefreshMs", [](RobotModel &m) { m.holdRefreshMs = 500; }},
        {"motionProfile", [](RobotModel &m) { m.motionProfile = QStringLiteral("linear"); }},
        {"releaseAfterSequence", [](RobotModel &m) { m.releaseAfterSequence = true; }},
        {"pwmDriverCode",
         [](RobotModel &m) { m.pwmDriverCode = RobotModels::PwmDriverCode::BuiltIn; }},
        {"minDuration", [](RobotModel &m) { m.minDuration = 0.1; }},
        {"maxDuration", [](RobotModel &m) { m.maxDuration = 30; }},
    };
    for (const ModelCase &c : model) {
        ProjectSnapshot after = before;
        c.edit(after.model);
        const Field *field = FieldTable::modelField(QString::fromLatin1(c.key));
        ASSERT_NE(field, nullptr) << c.key;
        EXPECT_EQ(ProjectHistory::describe(before, after),
                  QStringLiteral("change ") + field->change.toString())
            << c.key;
    }
}

TEST(JointRole, KeysAreTheRecordsTexts)
{
    EXPECT_EQ(RobotModels::jointRoleKey(RobotModels::JointRole::Axis), QStringLiteral("axis"));
    EXPECT_EQ(RobotModels::jointRoleKey(RobotModels::JointRole::Gripper), QStringLiteral("gripper"));
    EXPECT_EQ(RobotModels::jointRoleFromKey(QStringLiteral("gripper")),
              RobotModels::JointRole::Gripper);
    EXPECT_EQ(RobotModels::jointRoleFromKey(QStringLiteral("axis")), RobotModels::JointRole::Axis);
    EXPECT_FALSE(RobotModels::jointRoleFromKey(QStringLiteral("Gripper")));
    EXPECT_FALSE(RobotModels::jointRoleFromKey(QString()));
}

// Rounding to a whole number is roundTo's: half up, against floor(x + 0.5) on random values, and
// 0 where no integer holds the value.
TEST(RoundToInteger, HalfUpAsRoundTo)
{
    EXPECT_EQ(PlanMath::roundToInteger(2.5), 3);
    EXPECT_EQ(PlanMath::roundToInteger(-2.5), -2);
    EXPECT_EQ(PlanMath::roundToInteger(-0.4), 0);
    EXPECT_EQ(PlanMath::roundToInteger(std::nan("")), 0);
    EXPECT_EQ(PlanMath::roundToInteger(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(PlanMath::roundToInteger(1e16), 0);
    EXPECT_EQ(PlanMath::roundToInteger(9e15), qint64(9e15));
    EXPECT_EQ(PlanMath::formatHex(64.4), QStringLiteral("0x40"));
    EXPECT_EQ(PlanMath::formatHex(-5), QStringLiteral("-0x05"));
    std::mt19937 random(24);
    std::uniform_real_distribution<double> values(-1e6, 1e6);
    for (int i = 0; i < 2000; ++i) {
        const double value = i % 2 ? values(random) : std::round(values(random)) + 0.5;
        EXPECT_EQ(PlanMath::roundToInteger(value), qint64(std::floor(value + 0.5))) << value;
        EXPECT_EQ(double(PlanMath::roundToInteger(value)), PlanMath::roundTo(value, 0)) << value;
    }
}
