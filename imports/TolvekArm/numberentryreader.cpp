/*
 * Unwraps the optional that NumberEntry::parse returns, giving NaN for an empty one, so QML gets a
 * plain double.
 */
#include "numberentryreader.h"

#include "numberentry.h"

#include <limits>

double NumberEntryReader::parse(const QString &text, int decimals, bool allowNegative, bool hex,
                                const QString &suffix) const
{
    return NumberEntry::parse(text, {decimals, allowNegative, hex, suffix})
        .value_or(std::numeric_limits<double>::quiet_NaN());
}
