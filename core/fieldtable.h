#pragma once

#include "robotmodels.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <span>
#include <variant>

// Every field of the hardware description a person edits, once: its key, its names, its unit,
// its range and how its numbers are written. The QML records, the robot dialog, the setters'
// clamps, the validator's texts and the undo steps' names read it from here.
namespace FieldTable {

enum class Kind {
    Whole,  // an integer; edits are rounded half up
    Number, // any finite number
    Flag,   // on or off
    Choice, // one of a few keys ("easeInOut" or "linear")
    Text,   // free text
    List,   // a gripper's commands
};

struct Field
{
    QStringView key = {};     // the project file's and the QML records' key: "pwmFrequencyHz"
    QStringView label = {};   // the dialog's caption, which the validator's texts name: "PWM frequency"
    QStringView change = {};  // what an undo step calls a change of it: "PWM frequency", "pulse max"
    QStringView unit = {};    // written after a value: " Hz", " µs", "°" (on each bound of a range)
    QStringView section = {}; // the dialog's section a validator's hint points to: "PWM driver"
    Kind kind = Kind::Text;
    // The fixed range of a number field. None for a field whose range follows the record's other
    // values (a joint's limits and start angle), and for fields that are not numbers.
    std::optional<RobotModels::FieldRange> range = {};
    int decimals = 0; // the places a number field's value is written with
    bool hex = false; // written as "0x40"
    // The shortest and the longest move: each also bounds the other, so they are set together
    // rather than clamped one by one.
    bool pairedBound = false;
};

// Where a field sits in its record: the member it is stored in. Fields whose record stores them
// in another form (the driver code as an enum, the commands as a list) have none.
template <typename Record>
using Member = std::variant<std::monostate, int Record::*, double Record::*, bool Record::*,
                            QString Record::*, std::optional<double> Record::*>;

template <typename Record>
struct FieldOf
{
    Field field;
    Member<Record> member;
};

// The fields of a model, of each of its joints and of each of its rules, in the dialog's order.
[[nodiscard]] std::span<const FieldOf<RobotModels::RobotModel>> modelFields();
[[nodiscard]] std::span<const FieldOf<RobotModels::Joint>> jointFields();
[[nodiscard]] std::span<const FieldOf<RobotModels::Constraint>> ruleFields();

// The entry of that key among `fields`; nullptr for none.
template <typename Record>
[[nodiscard]] const FieldOf<Record> *entryOf(std::span<const FieldOf<Record>> fields,
                                             QStringView key)
{
    for (const FieldOf<Record> &entry : fields) {
        if (entry.field.key == key)
            return &entry;
    }
    return nullptr;
}

// The number a number field holds in the record; nullopt for other fields, and for a rule's
// bound that the rule does not have.
template <typename Record>
[[nodiscard]] std::optional<double> numberIn(const Record &record, const FieldOf<Record> &entry)
{
    if (const auto *whole = std::get_if<int Record::*>(&entry.member))
        return double(record.**whole);
    if (const auto *number = std::get_if<double Record::*>(&entry.member))
        return record.**number;
    if (const auto *bound = std::get_if<std::optional<double> Record::*>(&entry.member))
        return record.**bound;
    return std::nullopt;
}

// The field of that key; nullptr for a key the record has no editable field for.
[[nodiscard]] const Field *modelField(QStringView key);
[[nodiscard]] const Field *jointField(QStringView key);
[[nodiscard]] const Field *ruleField(QStringView key);

// A value as the texts write it, without its unit: "0x40" for a hex field, the integer rounded
// half up for a whole one, else `decimals` places; "not a number" for one that is not finite.
[[nodiscard]] QString valueText(const Field &field, double value);
// The same with the unit: "50 Hz", "0.17 s/60°", "90.0°"; "not a number" alone.
[[nodiscard]] QString valueWithUnit(const Field &field, double value);
// A range as the texts write it: "24–400 Hz", "0x40–0x7F", "100–3000 µs", and a unit without a
// space on each bound: "0.0°–180.0°". Without a range, the field's own.
[[nodiscard]] QString rangeText(const Field &field, const RobotModels::FieldRange &range);
[[nodiscard]] QString rangeText(const Field &field);

} // namespace FieldTable
