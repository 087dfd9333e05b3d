/*
 * Turns the text of a number field into a double, or into nothing when any part of it fails to
 * fit. The text is narrowed in steps: unit, then sign, then either the hexadecimal branch, which
 * returns early, or a decimal pattern whose parts are rebuilt into a plain string for conversion.
 * The sign is set aside at the start and applied only on return, so the later checks see a
 * magnitude. The order matters, since each step expects the previous one to have removed its part.
 */
#include "numberentry.h"

#include <QRegularExpression>

#include <cmath>

namespace NumberEntry {

namespace {

// Digits grouped in thousands by one separator, the groups after the first of three digits.
bool groupedThousands(const QString &digits, QChar separator)
{
    const QStringList groups = digits.split(separator);
    if (groups.size() < 2 || groups.first().isEmpty() || groups.first().size() > 3)
        return false;
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (groups.at(i).size() != 3)
            return false;
    }
    return true;
}

} // namespace

std::optional<double> parse(const QString &text, const Kind &kind)
{
    QString s = text.trimmed();
    const QString unit = kind.suffix.trimmed();
    // Both sides are trimmed, so a suffix of " s" matches "5s" as well as "5 s"; the comparison is
    // case-sensitive.
    if (!unit.isEmpty() && s.endsWith(unit))
        s.chop(unit.size());
    s = s.trimmed();
    if (s.isEmpty())
        return std::nullopt;

    bool negative = false;
    if (s.startsWith(u'+') || s.startsWith(u'-') || s.startsWith(u'−')) {
        negative = !s.startsWith(u'+');
        s.remove(0, 1);
    }
    // Decided on the sign alone, so "-0" is refused too where negatives are not allowed.
    if (negative && !kind.allowNegative)
        return std::nullopt;

    if (kind.hex) {
        if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            s.remove(0, 2);
        static const QRegularExpression hexDigits(QStringLiteral("^[0-9A-Fa-f]{1,8}$"));
        if (!hexDigits.match(s).hasMatch())
            return std::nullopt;
        // Eight hex digits at most, so the value fits a qint64 and a double holds it exactly.
        const double value = double(s.toLongLong(nullptr, 16));
        return negative ? -value : value;
    }

    // Integer part (maybe grouped), fraction, exponent.
    static const QRegularExpression shape(QStringLiteral(
        "^(?<int>[0-9][0-9, ]*)?(?:[.](?<frac>[0-9]*))?(?:[eE](?<exp>[+-]?[0-9]{1,3}))?$"));
    QRegularExpressionMatch match = shape.match(s);
    QString integer;
    QString fraction;
    QString exponent;
    if (match.hasMatch()) {
        integer = match.captured(QStringLiteral("int"));
        fraction = match.captured(QStringLiteral("frac"));
        exponent = match.captured(QStringLiteral("exp"));
        // The pattern lets both parts be absent, so "." and "e5" match it and are turned away
        // here; "5." and ".5" pass.
        if (integer.isEmpty() && fraction.isEmpty())
            return std::nullopt;
        if (integer.contains(u',') || integer.contains(u' ')) {
            const QChar separator = integer.contains(u',') ? u',' : u' ';
            if (integer.contains(u',') && integer.contains(u' '))
                return std::nullopt;
            // Grouping is tried first, so "1,234" is 1234, while "12,5" fails it and becomes 12.5.
            if (!groupedThousands(integer, separator)) {
                // "12,5": a decimal comma, when it is the only separator and nothing follows.
                if (separator != u',' || integer.count(u',') != 1 || match.hasCaptured(QStringLiteral("frac")))
                    return std::nullopt;
                const qsizetype comma = integer.indexOf(u',');
                fraction = integer.mid(comma + 1);
                integer = integer.left(comma);
                if (integer.isEmpty() || fraction.isEmpty())
                    return std::nullopt;
            } else {
                integer.remove(separator);
            }
        }
    } else {
        return std::nullopt;
    }

    bool ok = false;
    const QString plain = (integer.isEmpty() ? QStringLiteral("0") : integer) +
                          (fraction.isEmpty() ? QString() : u'.' + fraction) +
                          (exponent.isEmpty() ? QString() : u'e' + exponent);
    double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;

    // More places than the field keeps would store another number than the one typed.
    if (kind.decimals < 0)
        return negative ? -value : value;
    // Checked after the exponent is applied: with one decimal "1.25e1" passes as 12.5, while
    // "1.25" scales to 12.5 and is refused.
    const double scale = std::pow(10.0, std::max(0, kind.decimals));
    const double scaled = value * scale;
    // (The tolerance takes the binary noise of "12.34" · 100 as the 1234 it stands for.)
    if (std::abs(scaled - std::round(scaled)) > 1e-6 + 1e-12 * std::abs(scaled))
        return std::nullopt;
    return negative ? -value : value;
}

} // namespace NumberEntry
