#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The number fields' reading of typed text, for QML (see NumberEntry::read).
class NumberEntryReader : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(NumberEntry)
    QML_SINGLETON

public:
    explicit NumberEntryReader(QObject *parent = nullptr) : QObject(parent) {}

    // {value, reason}: the number typed, or NaN and a short text saying why the text is not a
    // number a field with these places, range and unit can store. `decimalSign` is the system's
    // (Qt.locale().decimalPoint); the range tells a decimal comma from a thousands separator.
    Q_INVOKABLE [[nodiscard]] QVariantMap read(const QString &text, int decimals, double from,
                                               double to, bool hex, const QString &suffix,
                                               const QString &decimalSign) const;
};
