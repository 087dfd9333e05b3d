#pragma once

#include <QString>

#include <optional>

// What a number field makes of the text a user typed. It reads exactly the number typed or
// nothing: a field never stores another number than the one typed (clamping to the field's range
// is the owner's, afterwards).
namespace NumberEntry {

struct Kind
{
    int decimals = 0;           // the places the owner stores; more are refused (-1: any number)
    bool allowNegative = false; // a minus sign only where negative values exist
    bool hex = false;           // "0x40", "40" read as hexadecimal
    QString suffix;             // a unit the field shows after the number (" s", "°"): ignored when typed
};

// The number in `text`, or nothing when the text is not a number of this kind. Accepted: spaces
// around it, the suffix, a leading "+" (and "-" where allowed), digits grouped in thousands with
// "," ("27,000,000") or with spaces, a decimal point "." (or a decimal comma when the comma does
// not group thousands: "12,5"), an exponent ("2.7e7"). Refused: anything else after the number
// ("1e9x", "12abc"), more decimals than the field has ("12.5" in a whole-number field, unless
// they are zeros), numbers too large to be finite.
[[nodiscard]] std::optional<double> parse(const QString &text, const Kind &kind);

} // namespace NumberEntry
