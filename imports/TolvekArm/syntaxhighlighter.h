#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The sketch tokeniser (namespace SyntaxHighlight) for the code view. Stateless: every call
// reads its arguments only. A colour set is a record with the keys "comment", "keyword",
// "type", "number", "string", "preprocessor", "constant", "func", "punctuation" and "text";
// a missing key counts as an empty colour.
class SyntaxHighlighter : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SyntaxHighlight)
    QML_SINGLETON

public:
    static SyntaxHighlighter *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    // One rich-text string per line of `text` (split at line feeds only).
    Q_INVOKABLE [[nodiscard]] QStringList highlightDocument(const QString &text,
                                                            const QVariantMap &colors) const;
    // { html, inBlockComment } for one line.
    Q_INVOKABLE [[nodiscard]] QVariantMap highlightLine(const QString &line, bool inBlockComment,
                                                        const QVariantMap &colors) const;
    Q_INVOKABLE [[nodiscard]] QString classifyWord(const QString &word, const QString &nextChar,
                                                   const QVariantMap &colors) const;
    Q_INVOKABLE [[nodiscard]] QString escapeHtml(const QString &text) const;
    Q_INVOKABLE [[nodiscard]] QString span(const QString &color, const QString &text) const;

private:
    explicit SyntaxHighlighter(QObject *parent = nullptr);
};
