#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The system clipboard as plain text. QML itself has no clipboard interface.
class Clipboard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Clipboard *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    // Puts exactly `text` on the clipboard as plain text (no markup).
    Q_INVOKABLE void setText(const QString &text);
    // The clipboard's plain text; empty when it holds none.
    Q_INVOKABLE [[nodiscard]] QString text() const;

private:
    explicit Clipboard(QObject *parent = nullptr);
};
