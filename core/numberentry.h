#pragma once

#include <QChar>
#include <QString>

#include <limits>
#include <optional>

// What a number field makes of the text a user typed. It reads exactly the number typed or
// nothing: a field never stores another number than the one typed (clamping to the field's range
// is the owner's, afterwards), and never a thousand times what the person meant.
namespace NumberEntry {

struct Kind
{
    int decimals = 0;           // the places the owner stores; more are refused (-1: any number)
    bool allowNegative = false; // a minus sign only where negative values exist
    bool hex = false;           // "0x40", "40" read as hexadecimal
    QString suffix;             // a unit the field shows after the number (" s", "°"): ignored when typed
    // The field's range. It reads nothing outside it by itself, but it tells which of two readings
    // of "1,000" was meant; where it ends below 1 000 a comma is always a decimal comma.
    double from = -std::numeric_limits<double>::infinity();
    double to = std::numeric_limits<double>::infinity();
    // The system's decimal sign, "." or "," (QLocale), for fields that reach 1 000 or more.
    QChar decimalSign = u'.';
};

// The number read, or why there is none: a short text for under the field.
struct Reading
{
    std::optional<double> value;
    QString reason; // "not a number", "at most one decimal", "ambiguous: 1000 or 1" …; "" with a value
};

// Reads `text`. Accepted: spaces around it, the suffix, a leading "+" (and "-" where allowed), a
// decimal sign, digits grouped in thousands ("27,000,000", "27 000 000"), an exponent ("2.7e7").
// - In a field whose range ends below 1 000 (in magnitude) "," and "." are both decimal signs:
//   "0,175" is 0.175 and "1,000" is 1.
// - Elsewhere the system's decimal sign is one; the other of "," and "." groups thousands where it
//   can ("27,000,000", "1,234.5" with a "." locale) and is a decimal sign where it cannot ("12,5",
//   "0,175"). Where it could be either ("1,000": 1000 or 1) and both numbers are ones the field can
//   store, the range decides; when it does not, the text is ambiguous and reads as nothing.
// Refused: anything else after the number ("1e9x", "12abc"), more decimals than the field has
// ("12.5" in a whole-number field, unless they are zeros), numbers too large to be finite.
[[nodiscard]] Reading read(const QString &text, const Kind &kind);

// The number in `text`, or nothing (read(text, kind).value).
[[nodiscard]] std::optional<double> parse(const QString &text, const Kind &kind);

} // namespace NumberEntry
