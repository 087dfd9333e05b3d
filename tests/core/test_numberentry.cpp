/*
 * Checks how typed text becomes a number under a field's Kind: a table pairs text and Kind with
 * the value parse must return, or with nullopt for a refusal. A second test compares large and
 * fractional values exactly. No state passes between the cases.
 */
#include "numberentry.h"

#include <gtest/gtest.h>

#include <optional>

using NumberEntry::Kind;
using NumberEntry::parse;

// Every field reads exactly the number typed, or nothing.
TEST(NumberEntry, ReadsWhatTheUserTypedOrNothing)
{
    // The members are, in order, the decimals allowed, whether a minus is accepted, whether the
    // digits are hexadecimal, and the unit that may follow the number.
    const Kind whole{0, false, false, QString()};
    const Kind signedWhole{0, true, false, QString()};
    const Kind seconds{2, false, false, QStringLiteral(" s")};
    const Kind angle{1, false, false, QStringLiteral("°")};
    const Kind address{0, false, true, QString()};
    struct Case
    {
        const char *text;
        Kind kind;
        std::optional<double> expected;
    };
    // Groups after the first must hold three digits: "27,000,000" passes, "27,00,000" does not.
    // Surplus decimals are refused rather than rounded, so "12.55" with one decimal gives nothing.
    const Case cases[] = {
        {"42", whole, 42},
        {"  42 ", whole, 42},
        {"+42", whole, 42},
        {"-5", whole, std::nullopt},          // no negative values here: refused, not 5
        {"-5", signedWhole, -5},
        {"−5", signedWhole, -5},              // the typographic minus
        {"1e9", whole, 1e9},                  // the exponent is read, not dropped into "19"
        {"2.7e7", whole, 27000000},
        {"1e9x", whole, std::nullopt},
        {"12.5", whole, std::nullopt},        // a whole-number field cannot store 12.5
        {"12.0", whole, 12},
        {"12.5", angle, 12.5},
        {"12.55", angle, std::nullopt},
        {"12.5°", angle, 12.5},
        {"12,5", angle, 12.5},                // a decimal comma
        {"27,000,000", whole, 27000000},      // thousands, not 27
        {"27 000 000", whole, 27000000},
        {"27,00,000", whole, std::nullopt},
        {"1,234", whole, 1234},
        {"1,234.5", angle, 1234.5},
        {"1,5,6", angle, std::nullopt},
        {"0.35 s", seconds, 0.35},
        {".5", seconds, 0.5},
        {"5.", seconds, 5},
        {"1.234", seconds, std::nullopt},
        {"", whole, std::nullopt},
        {"abc", whole, std::nullopt},
        {"12abc", whole, std::nullopt},
        {".", seconds, std::nullopt},
        {"1e999", whole, std::nullopt},
        {"0x40", address, 0x40},
        {"7f", address, 0x7F},
        {"0x", address, std::nullopt},
        {"0xZZ", address, std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<double> got = parse(QString::fromUtf8(c.text), c.kind);
        EXPECT_EQ(got.has_value(), c.expected.has_value()) << c.text;
        // Both must hold a value before they are dereferenced; a mismatch has already been
        // reported above.
        if (got && c.expected) {
            EXPECT_DOUBLE_EQ(*got, *c.expected) << c.text;
        }
    }
}

TEST(NumberEntry, LargeWholeNumbersKeepTheirFractionsApart)
{
    const Kind whole{0, false, false, QString()};
    EXPECT_FALSE(parse(QStringLiteral("25000000.5"), whole).has_value());
    // 25000001 is odd and above 2^24, so single precision would turn it into 25000000; the exact
    // comparison catches that.
    EXPECT_EQ(parse(QStringLiteral("25000001"), whole), 25000001.0);
    EXPECT_EQ(parse(QStringLiteral("12.34"), Kind{2, false, false, QString()}), 12.34);
}
