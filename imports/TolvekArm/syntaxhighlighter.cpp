/*
 * Exposes the SyntaxHighlight functions to QML. Each method turns its colour map into a
 * SyntaxHighlight::Colors record where it needs one, forwards the call and keeps no state between
 * calls.
 */
#include "syntaxhighlighter.h"

#include "syntaxhighlight.h"

namespace {

// The record is filled by position, so this order must match the fields of
// SyntaxHighlight::Colors. A missing key gives an empty string.
SyntaxHighlight::Colors toColors(const QVariantMap &map)
{
    const auto color = [&map](const char *key) { return map.value(QLatin1String(key)).toString(); };
    return SyntaxHighlight::Colors{color("comment"),  color("keyword"), color("type"),
                                   color("number"),   color("string"),  color("preprocessor"),
                                   color("constant"), color("func"),    color("punctuation"),
                                   color("text")};
}

} // namespace

SyntaxHighlighter::SyntaxHighlighter(QObject *parent) : QObject(parent) {}

SyntaxHighlighter *SyntaxHighlighter::create(QQmlEngine *, QJSEngine *)
{
    // The QML engine takes ownership of the singleton returned here.
    return new SyntaxHighlighter;
}

QStringList SyntaxHighlighter::highlightDocument(const QString &text,
                                                 const QVariantMap &colors) const
{
    return SyntaxHighlight::highlightDocument(text, toColors(colors));
}

QVariantMap SyntaxHighlighter::highlightLine(const QString &line, bool inBlockComment,
                                             const QVariantMap &colors) const
{
    // To colour several lines one by one, the caller passes the returned inBlockComment into the
    // call for the next line; a comment left open otherwise ends with its line.
    const SyntaxHighlight::LineResult result =
        SyntaxHighlight::highlightLine(line, inBlockComment, toColors(colors));
    return {{QStringLiteral("html"), result.html},
            {QStringLiteral("inBlockComment"), result.inBlockComment}};
}

QString SyntaxHighlighter::classifyWord(const QString &word, const QString &nextChar,
                                        const QVariantMap &colors) const
{
    return SyntaxHighlight::classifyWord(word, nextChar, toColors(colors));
}

QString SyntaxHighlighter::escapeHtml(const QString &text) const
{
    return SyntaxHighlight::escapeHtml(text);
}

QString SyntaxHighlighter::span(const QString &color, const QString &text) const
{
    return SyntaxHighlight::span(color, text);
}
