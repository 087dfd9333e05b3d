#include "numberentry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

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

// A comma is never taken for a thousands separator where the person may have meant a decimal
// comma: in a field that ends below 1 000 it is a decimal comma; elsewhere the system's decimal
// sign decides, the range settles "1,000", and what stays open reads as nothing, with a reason.
TEST(NumberEntry, CommasAreNeverReadAsAThousandTimesTheNumber)
{
    const auto kind = [](int decimals, double from, double to, QChar sign = u'.') {
        Kind k{decimals, from < 0, false, QString()};
        k.from = from;
        k.to = to;
        k.decimalSign = sign;
        return k;
    };
    const Kind naturalSpeed = kind(-1, 0.05, 5);
    Kind seconds = kind(2, 0.05, 60);
    seconds.suffix = QStringLiteral(" s");
    const Kind angle = kind(1, 0, 180);
    const Kind frequency = kind(0, 24, 1526);
    const Kind oscillator = kind(0, 1000000, 50000000);
    const Kind startDelay = kind(0, 0, 60000);
    const Kind startSeconds = kind(2, 0, 2000);
    const Kind startSecondsComma = kind(2, 0, 2000, u',');
    struct Case
    {
        const char *text;
        Kind kind;
        std::optional<double> expected;
        const char *reason;
    };
    const Case cases[] = {
        // a field that ends below 1 000: "," and "." are decimal signs
        {"0,3", naturalSpeed, 0.3, ""},
        {"0,175", naturalSpeed, 0.175, ""},
        {"1,000", naturalSpeed, 1, ""},
        {"1,5", angle, 1.5, ""},
        {"12,55", angle, std::nullopt, "at most one decimal"},
        {"1,000.5", angle, std::nullopt, "not a number"},
        {"1.5.", angle, std::nullopt, "not a number"},
        {"9,5 s", seconds, 9.5, ""},
        // a system with a decimal point
        {"27,000,000", oscillator, 27000000, ""},
        {"27,000,000.5", oscillator, std::nullopt, "whole numbers only"},
        {"1,000", frequency, 1000, ""},      // 1 would be below the range: 1000 was meant
        {"1,000", startDelay, std::nullopt, "ambiguous: 1000 or 1"},
        {"1,234", startSeconds, 1234, ""},   // 1.234 would have three decimals: not storable
        {"1,500", startSeconds, std::nullopt, "ambiguous: 1500 or 1.5"},
        {"1,50", startSeconds, 1.5, ""},     // no grouping: a decimal comma
        {"0,175", startDelay, std::nullopt, "whole numbers only"},
        {"0,17", startSeconds, 0.17, ""},
        {"12,500", kind(3, 0, 20000), std::nullopt, "ambiguous: 12500 or 12.5"},
        {"1.000", startDelay, 1, ""},        // the system's decimal sign is a decimal sign
        {"1,234.5", kind(1, 0, 5000), 1234.5, ""},
        {"1.234,5", kind(1, 0, 5000), std::nullopt, "not a number"},
        {"abc", startDelay, std::nullopt, "not a number"},
        {"-5", startDelay, std::nullopt, "no negative values"},
        // a system with a decimal comma
        {"1,5", startSecondsComma, 1.5, ""},
        {"1.234,5", kind(1, 0, 5000, u','), 1234.5, ""},
        {"1.000", kind(3, 0, 5000, u','), std::nullopt, "ambiguous: 1000 or 1"},
        {"1.000", kind(0, 24, 1526, u','), 1000, ""},
        {"1,000", kind(0, 0, 60000, u','), 1, ""},
        {"27.000.000", kind(0, 1000000, 50000000, u','), 27000000, ""},
        {"2.5", startSecondsComma, 2.5, ""}, // no grouping: a decimal point
        {"12,500", kind(3, 0, 20000, u','), 12.5, ""},
    };
    for (const Case &c : cases) {
        const NumberEntry::Reading got = NumberEntry::read(QString::fromUtf8(c.text), c.kind);
        EXPECT_EQ(got.value.has_value(), c.expected.has_value()) << c.text;
        if (got.value && c.expected) {
            EXPECT_DOUBLE_EQ(*got.value, *c.expected) << c.text;
        }
        EXPECT_EQ(got.reason.toStdString(), std::string(c.reason)) << c.text;
    }
}

// Every reading of a number the field can store, formatted the usual ways, gives that number
// back, whatever the decimal sign of the system.
TEST(NumberEntry, FormattedNumbersReadBack)
{
    for (const QChar sign : {QChar(u'.'), QChar(u',')}) {
        for (int decimals = 0; decimals <= 3; ++decimals) {
            Kind kind{decimals, false, false, QString()};
            kind.from = 0;
            kind.to = 100000;
            kind.decimalSign = sign;
            for (int i = 0; i < 2000; ++i) {
                // Spread over the range, with the field's places.
                const double exact = double((i * 7919) % 10000000) / std::pow(10.0, decimals);
                QString text = QString::number(exact, 'f', decimals);
                if (sign == u',')
                    text.replace(u'.', u',');
                const NumberEntry::Reading got = NumberEntry::read(text, kind);
                ASSERT_TRUE(got.value.has_value()) << text.toStdString();
                EXPECT_NEAR(*got.value, exact, 1e-9) << text.toStdString();
            }
        }
    }
}
