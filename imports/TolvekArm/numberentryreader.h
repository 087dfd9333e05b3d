#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The number fields' reading of typed text, for QML: the number typed, or NaN when the text is
// not a number the field can store (see NumberEntry::parse).
class NumberEntryReader : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(NumberEntry)
    QML_SINGLETON

public:
    explicit NumberEntryReader(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE [[nodiscard]] double parse(const QString &text, int decimals, bool allowNegative,
                                           bool hex, const QString &suffix) const;
};
