#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Every colour, radius, spacing, width and font setting of the user interface, plus the two
// colour functions. Constants only.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // Surfaces
    Q_PROPERTY(QColor backgroundDeep MEMBER m_backgroundDeep CONSTANT)
    Q_PROPERTY(QColor surface MEMBER m_surface CONSTANT)
    Q_PROPERTY(QColor surfaceAlt MEMBER m_surfaceAlt CONSTANT)
    Q_PROPERTY(QColor surfaceHigh MEMBER m_surfaceHigh CONSTANT)
    Q_PROPERTY(QColor surfaceHover MEMBER m_surfaceHover CONSTANT)
    Q_PROPERTY(QColor border MEMBER m_border CONSTANT)
    Q_PROPERTY(QColor borderStrong MEMBER m_borderStrong CONSTANT)
    // Text
    Q_PROPERTY(QColor textPrimary MEMBER m_textPrimary CONSTANT)
    Q_PROPERTY(QColor textSecondary MEMBER m_textSecondary CONSTANT)
    Q_PROPERTY(QColor textMuted MEMBER m_textMuted CONSTANT)
    // Brand
    Q_PROPERTY(QColor accent MEMBER m_accent CONSTANT)
    Q_PROPERTY(QColor accentBright MEMBER m_accentBright CONSTANT)
    Q_PROPERTY(QColor accentDeep MEMBER m_accentDeep CONSTANT)
    Q_PROPERTY(QColor accentSoft MEMBER m_accentSoft CONSTANT)
    // Status
    Q_PROPERTY(QColor danger MEMBER m_danger CONSTANT)
    Q_PROPERTY(QColor dangerSoft MEMBER m_dangerSoft CONSTANT)
    Q_PROPERTY(QColor warning MEMBER m_warning CONSTANT)
    Q_PROPERTY(QColor warningSoft MEMBER m_warningSoft CONSTANT)
    Q_PROPERTY(QColor success MEMBER m_success CONSTANT)
    Q_PROPERTY(QColor successSoft MEMBER m_successSoft CONSTANT)
    // Metrics
    Q_PROPERTY(int radiusSmall MEMBER m_radiusSmall CONSTANT)
    Q_PROPERTY(int radius MEMBER m_radius CONSTANT)
    Q_PROPERTY(int radiusLarge MEMBER m_radiusLarge CONSTANT)
    Q_PROPERTY(int spacingTiny MEMBER m_spacingTiny CONSTANT)
    Q_PROPERTY(int spacingSmall MEMBER m_spacingSmall CONSTANT)
    Q_PROPERTY(int spacing MEMBER m_spacing CONSTANT)
    Q_PROPERTY(int spacingLarge MEMBER m_spacingLarge CONSTANT)
    Q_PROPERTY(int sidebarWidth MEMBER m_sidebarWidth CONSTANT)
    // Typography: families and pixel sizes
    Q_PROPERTY(QString fontFamily MEMBER m_fontFamily CONSTANT)
    // Resolved when first read: finding the fixed-pitch face loads it, and the first frame
    // shows no fixed-pitch text.
    Q_PROPERTY(QString monoFamily READ monoFamily CONSTANT)
    Q_PROPERTY(int fontTiny MEMBER m_fontTiny CONSTANT)
    Q_PROPERTY(int fontSmall MEMBER m_fontSmall CONSTANT)
    Q_PROPERTY(int fontBody MEMBER m_fontBody CONSTANT)
    Q_PROPERTY(int fontTitle MEMBER m_fontTitle CONSTANT)
    Q_PROPERTY(int fontDisplay MEMBER m_fontDisplay CONSTANT)

public:
    // Called by the QML engine to make the instance; neither argument is used.
    static Theme *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    // `over` mixed into `base` by `amount`, channel by channel; always opaque.
    Q_INVOKABLE [[nodiscard]] static QColor blend(const QColor &base, const QColor &over, double amount);
    // `c` with its alpha replaced.
    Q_INVOKABLE [[nodiscard]] static QColor fade(const QColor &c, double alpha);

    // "Segoe UI" when installed, else the platform's default proportional family.
    [[nodiscard]] static QString resolveFontFamily();
    // "Consolas" when installed, else the platform's fixed-pitch family, so code columns line up.
    [[nodiscard]] static QString resolveMonoFamily();
    [[nodiscard]] QString monoFamily() const;

private:
    // Private, so QML cannot construct the type itself and goes through create().
    explicit Theme(QObject *parent = nullptr);

    QColor m_backgroundDeep{0x13, 0x12, 0x19};
    QColor m_surface{0x1B, 0x1A, 0x23};
    QColor m_surfaceAlt{0x22, 0x21, 0x2D};
    QColor m_surfaceHigh{0x2B, 0x29, 0x39};
    QColor m_surfaceHover{0x34, 0x31, 0x49};
    QColor m_border{0x33, 0x2F, 0x47};
    QColor m_borderStrong{0x46, 0x3F, 0x63};
    QColor m_textPrimary{0xEC, 0xEA, 0xF6};
    QColor m_textSecondary{0x9F, 0x9C, 0xB8};
    QColor m_textMuted{0x6B, 0x68, 0x84};
    QColor m_accent{0x8B, 0x5C, 0xF6};
    QColor m_accentBright{0xA7, 0x8B, 0xFA};
    QColor m_accentDeep{0x6D, 0x3B, 0xE0};
    QColor m_accentSoft{0x2A, 0x21, 0x41};
    QColor m_danger{0xF0, 0x54, 0x6F};
    QColor m_dangerSoft{0x3A, 0x1C, 0x28};
    QColor m_warning{0xE9, 0xA8, 0x3A};
    QColor m_warningSoft{0x39, 0x2E, 0x17};
    QColor m_success{0x35, 0xC9, 0x8E};
    QColor m_successSoft{0x15, 0x33, 0x2A};
    int m_radiusSmall = 5;
    int m_radius = 9;
    int m_radiusLarge = 14;
    int m_spacingTiny = 4;
    int m_spacingSmall = 8;
    int m_spacing = 14;
    int m_spacingLarge = 22;
    int m_sidebarWidth = 92;
    QString m_fontFamily;
    mutable QString m_monoFamily;
    int m_fontTiny = 10;
    int m_fontSmall = 12;
    int m_fontBody = 13;
    int m_fontTitle = 17;
    int m_fontDisplay = 28;
};
