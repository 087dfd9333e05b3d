#include "boardprofile.h"

namespace BoardProfile {

namespace {

// Boards a model may name besides the Uno, by a word of their name, with their I2C pins.
struct NamedPins
{
    QLatin1String word;
    QStringView sda;
    QStringView scl;
};

constexpr NamedPins KNOWN_PINS[] = {
    {QLatin1String("uno"), UNO.sdaPin, UNO.sclPin},
    {QLatin1String("nano"), UNO.sdaPin, UNO.sclPin}, // the Uno's chip, the same pins
    {QLatin1String("mega"), u"20", u"21"},
    {QLatin1String("leonardo"), u"2", u"3"},
    {QLatin1String("micro"), u"2", u"3"},
};

} // namespace

I2cPins i2cPins(const QString &controller)
{
    for (const NamedPins &board : KNOWN_PINS) {
        if (controller.contains(board.word, Qt::CaseInsensitive))
            return {board.sda.toString(), board.scl.toString()};
    }
    return {QStringLiteral("SDA"), QStringLiteral("SCL")};
}

} // namespace BoardProfile
