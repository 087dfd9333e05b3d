#include "numberentry.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace NumberEntry {

namespace {

const QString NOT_A_NUMBER = QStringLiteral("not a number");

bool isSpace(QChar c)
{
    return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F);
}

// Digits grouped in thousands by one separator: a first group of one to three digits that does
// not start with 0 ("0,175" groups nothing), then groups of three.
bool groupedThousands(const QString &digits, QChar separator)
{
    const QStringList groups = digits.split(separator);
    if (groups.size() < 2 || groups.first().isEmpty() || groups.first().size() > 3 ||
        groups.first().startsWith(u'0'))
        return false;
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (groups.at(i).size() != 3)
            return false;
    }
    return true;
}

bool onlyDigits(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

// The digits of an integer part: plain ("1234", or "" before ".5"), or grouped in thousands by
// `group` or by spaces; nothing for anything else.
std::optional<QString> integerDigits(QString part, QChar group)
{
    if (onlyDigits(part))
        return part;
    const QChar separator = part.contains(group) ? group : u' ';
    for (QChar &c : part) {
        if (isSpace(c))
            c = u' ';
    }
    QString digits = part;
    digits.remove(separator);
    if (!onlyDigits(digits) || !groupedThousands(part, separator))
        return std::nullopt;
    return digits;
}

// One way of reading the text: integer digits and fraction digits.
struct Split
{
    QString integer;
    QString fraction;
};

// The text split at a decimal sign at `at` (-1: none); nothing when the parts are no number.
std::optional<Split> splitAt(const QString &mantissa, qsizetype at, QChar group)
{
    const QString before = at < 0 ? mantissa : mantissa.left(at);
    const QString after = at < 0 ? QString() : mantissa.mid(at + 1);
    const std::optional<QString> integer = integerDigits(before, group);
    if (!integer || !onlyDigits(after) || (integer->isEmpty() && after.isEmpty()))
        return std::nullopt;
    return Split{*integer, after};
}

// Whether the field stores `value` as it is: not with more places than it keeps.
bool storable(double value, int decimals)
{
    if (decimals < 0)
        return true;
    const double scaled = value * std::pow(10.0, decimals);
    // (The tolerance takes the binary noise of "12.34" · 100 as the 1234 it stands for.)
    return std::abs(scaled - std::round(scaled)) <= 1e-6 + 1e-12 * std::abs(scaled);
}

QString decimalsReason(int decimals)
{
    static const char *const words[] = {"one", "two", "three"};
    if (decimals == 0)
        return QStringLiteral("whole numbers only");
    if (decimals == 1)
        return QStringLiteral("at most one decimal");
    return QStringLiteral("at most ") +
           (decimals <= 3 ? QString::fromLatin1(words[decimals - 1]) : QString::number(decimals)) +
           QStringLiteral(" decimals");
}

QString written(double value, QChar decimalSign)
{
    QString text = QString::number(value, 'g', 15);
    if (decimalSign == u',')
        text.replace(u'.', u',');
    return text;
}

} // namespace

Reading read(const QString &text, const Kind &kind)
{
    const auto refused = [](const QString &reason) { return Reading{std::nullopt, reason}; };
    QString s = text.trimmed();
    const QString unit = kind.suffix.trimmed();
    if (!unit.isEmpty() && s.endsWith(unit))
        s.chop(unit.size());
    s = s.trimmed();
    if (s.isEmpty())
        return refused(NOT_A_NUMBER);

    bool negative = false;
    if (s.startsWith(u'+') || s.startsWith(u'-') || s.startsWith(u'−')) {
        negative = !s.startsWith(u'+');
        s.remove(0, 1);
    }
    if (negative && !kind.allowNegative)
        return refused(QStringLiteral("no negative values"));
    const double sign = negative ? -1.0 : 1.0;

    if (kind.hex) {
        if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            s.remove(0, 2);
        static const QRegularExpression hexDigits(QStringLiteral("^[0-9A-Fa-f]{1,8}$"));
        if (!hexDigits.match(s).hasMatch())
            return refused(QStringLiteral("not a hexadecimal number"));
        return {sign * double(s.toLongLong(nullptr, 16)), QString()};
    }

    static const QRegularExpression shape(
        QStringLiteral("^(?<m>[^eE]*)(?:[eE](?<exp>[+-]?[0-9]{1,3}))?$"));
    const QRegularExpressionMatch match = shape.match(s);
    if (!match.hasMatch())
        return refused(NOT_A_NUMBER);
    const QString mantissa = match.captured(QStringLiteral("m"));
    const QString exponent = match.captured(QStringLiteral("exp"));

    // The readings the separators allow, the thousands grouping first.
    QList<Split> readings;
    const auto add = [&readings](std::optional<Split> split) {
        if (split)
            readings.append(*split);
    };
    const bool small = std::max(std::abs(kind.from), std::abs(kind.to)) < 1000.0;
    if (small) {
        // "," and "." are both decimal signs; spaces may still group.
        const qsizetype signs = mantissa.count(u',') + mantissa.count(u'.');
        if (signs > 1)
            return refused(NOT_A_NUMBER);
        qsizetype at = mantissa.indexOf(u',');
        if (at < 0)
            at = mantissa.indexOf(u'.');
        add(splitAt(mantissa, at, u' '));
    } else {
        const QChar point = kind.decimalSign == u',' ? u',' : u'.';
        const QChar other = point == u',' ? u'.' : u',';
        const qsizetype points = mantissa.count(point);
        const qsizetype others = mantissa.count(other);
        if (points > 1)
            return refused(NOT_A_NUMBER);
        if (points == 1) {
            add(splitAt(mantissa, mantissa.indexOf(point), other));
        } else if (others == 0) {
            add(splitAt(mantissa, -1, other));
        } else {
            // The other sign groups thousands where it can, and is a decimal sign where it can.
            add(splitAt(mantissa, -1, other));
            if (others == 1)
                add(splitAt(mantissa, mantissa.indexOf(other), u' '));
        }
    }

    // The numbers read, and those of them the field can store.
    QList<double> numbers;
    QList<double> stored;
    for (const Split &reading : readings) {
        bool ok = false;
        const QString plain = (reading.integer.isEmpty() ? QStringLiteral("0") : reading.integer) +
                              (reading.fraction.isEmpty() ? QString() : u'.' + reading.fraction) +
                              (exponent.isEmpty() ? QString() : u'e' + exponent);
        const double value = plain.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            continue;
        numbers.append(sign * value);
        if (storable(value, kind.decimals))
            stored.append(sign * value);
    }
    if (numbers.isEmpty())
        return refused(NOT_A_NUMBER);
    if (stored.isEmpty())
        return refused(decimalsReason(kind.decimals));
    if (stored.size() == 1 || stored.first() == stored.last())
        return {stored.first(), QString()};

    // "1,000": 1000 or 1. The range may tell which one was meant.
    QList<double> inRange;
    for (double value : stored) {
        if (value >= kind.from && value <= kind.to)
            inRange.append(value);
    }
    if (inRange.size() == 1)
        return {inRange.first(), QString()};
    return refused(QStringLiteral("ambiguous: ") + written(stored.first(), kind.decimalSign) +
                   QStringLiteral(" or ") + written(stored.last(), kind.decimalSign));
}

std::optional<double> parse(const QString &text, const Kind &kind)
{
    return read(text, kind).value;
}

} // namespace NumberEntry
