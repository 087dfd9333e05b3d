#include "numberentryreader.h"

#include "numberentry.h"

#include <algorithm>
#include <limits>

QVariantMap NumberEntryReader::read(const QString &text, int decimals, double from, double to,
                                    bool hex, const QString &suffix,
                                    const QString &decimalSign) const
{
    NumberEntry::Kind kind{decimals, std::min(from, to) < 0, hex, suffix};
    kind.from = std::min(from, to);
    kind.to = std::max(from, to);
    kind.decimalSign = decimalSign == QLatin1String(",") ? u',' : u'.';
    const NumberEntry::Reading reading = NumberEntry::read(text, kind);
    return {{QStringLiteral("value"),
             reading.value.value_or(std::numeric_limits<double>::quiet_NaN())},
            {QStringLiteral("reason"), reading.reason}};
}
