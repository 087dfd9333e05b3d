#include "theme.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

Theme::Theme(QObject *parent)
    : QObject(parent), m_fontFamily(resolveFontFamily())
{
}

QString Theme::monoFamily() const
{
    if (m_monoFamily.isEmpty())
        m_monoFamily = resolveMonoFamily();
    return m_monoFamily;
}

Theme *Theme::create(QQmlEngine *, QJSEngine *)
{
    return new Theme;
}

QColor Theme::blend(const QColor &base, const QColor &over, double amount)
{
    // Linear mix: 0.2 towards 0.6 by 0.25 gives 0.3. An amount of 0 keeps the base and 1 gives the
    // other colour; the alpha of both is ignored.
    const auto mix = [amount](float b, float o) { return float(b + (o - b) * amount); };
    return QColor::fromRgbF(mix(base.redF(), over.redF()), mix(base.greenF(), over.greenF()),
                            mix(base.blueF(), over.blueF()), 1.0f);
}

QColor Theme::fade(const QColor &c, double alpha)
{
    QColor result = c;
    result.setAlphaF(float(alpha));
    return result;
}

QString Theme::resolveFontFamily()
{
    const QString wanted = QStringLiteral("Segoe UI");
    if (QFontDatabase::hasFamily(wanted))
        return wanted;
    return QGuiApplication::font().family();
}

QString Theme::resolveMonoFamily()
{
    const QString wanted = QStringLiteral("Consolas");
    if (QFontDatabase::hasFamily(wanted))
        return wanted;
    // Ask for the system's fixed font and keep the family that was really resolved: a
    // substitute picked by name alone need not be fixed-pitch.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return QFontInfo(fixed).family();
}
