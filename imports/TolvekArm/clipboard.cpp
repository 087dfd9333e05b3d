/*
 * Passes plain text between QML and the application's clipboard, using the Clipboard mode alone;
 * with no clipboard object, a write does nothing and a read gives empty text.
 */
#include "clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

Clipboard::Clipboard(QObject *parent) : QObject(parent) {}

Clipboard *Clipboard::create(QQmlEngine *, QJSEngine *)
{
    return new Clipboard;
}

void Clipboard::setText(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text, QClipboard::Clipboard);
}

QString Clipboard::text() const
{
    if (const QClipboard *clipboard = QGuiApplication::clipboard())
        return clipboard->text(QClipboard::Clipboard);
    return QString();
}
