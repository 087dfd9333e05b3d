#pragma once

#include "textfind.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QString>
#include <QTextBlockFormat>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QTextDocument;
class SketchSyntaxHighlighter;

// The text behind the code view's read-only text editor: it fills the editor's document (and
// the line-number gutter's) with fixed-height lines, colours the document with the sketch
// tokeniser, and finds text in it: matches painted behind the text, the current one in its own
// colour, with a wrapping walk from match to match.
class SketchDocument : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // The editor's document; its text is set only through replaceText().
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    // The gutter's document: gets "1" … "N", one per line of the text.
    Q_PROPERTY(QQuickTextDocument *numbersDocument READ numbersDocument WRITE setNumbersDocument
                   NOTIFY numbersDocumentChanged)
    // The ten token colours: "comment", "keyword", "type", "number", "string", "preprocessor",
    // "constant", "func", "punctuation" and "text"; a missing key counts as no colour.
    Q_PROPERTY(QVariantMap colors READ colors WRITE setColors NOTIFY colorsChanged)
    Q_PROPERTY(QColor matchColor READ matchColor WRITE setMatchColor NOTIFY matchColorsChanged)
    Q_PROPERTY(QColor currentMatchColor READ currentMatchColor WRITE setCurrentMatchColor
                   NOTIFY matchColorsChanged)
    // Every line's height, px (at least 1).
    Q_PROPERTY(int lineHeight READ lineHeight WRITE setLineHeight NOTIFY lineHeightChanged)

    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY textChanged)

    // What is searched for: only its first line counts; "" finds nothing and paints nothing.
    Q_PROPERTY(QString findText READ findText WRITE setFindText NOTIFY findTextChanged)
    // The line a new search starts from when no match is current (the view's top line).
    Q_PROPERTY(int findOriginLine READ findOriginLine WRITE setFindOriginLine
                   NOTIFY findOriginLineChanged)
    Q_PROPERTY(int matchCount READ matchCount NOTIFY matchesChanged)
    // Index of the current match, -1 for none.
    Q_PROPERTY(int currentMatch READ currentMatch NOTIFY currentMatchChanged)
    // The current match's position in the text, -1 for none.
    Q_PROPERTY(int currentMatchStart READ currentMatchStart NOTIFY currentMatchChanged)
    Q_PROPERTY(int currentMatchEnd READ currentMatchEnd NOTIFY currentMatchChanged)
    Q_PROPERTY(int currentMatchLine READ currentMatchLine NOTIFY currentMatchChanged)
    // "N of M", "No matches", or "" without a query.
    Q_PROPERTY(QString findStatus READ findStatus NOTIFY currentMatchChanged)

public:
    explicit SketchDocument(QObject *parent = nullptr);
    ~SketchDocument() override;

    [[nodiscard]] QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);
    [[nodiscard]] QQuickTextDocument *numbersDocument() const { return m_numbersDocument; }
    void setNumbersDocument(QQuickTextDocument *document);
    [[nodiscard]] QVariantMap colors() const { return m_colors; }
    void setColors(const QVariantMap &colors);
    [[nodiscard]] QColor matchColor() const { return m_matchColor; }
    void setMatchColor(const QColor &color);
    [[nodiscard]] QColor currentMatchColor() const { return m_currentMatchColor; }
    void setCurrentMatchColor(const QColor &color);
    [[nodiscard]] int lineHeight() const { return m_lineHeight; }
    void setLineHeight(int height);

    // The documents themselves, for C++ users without text items (the benchmark): the same as
    // setting `document` and `numbersDocument`.
    void setTextDocuments(QTextDocument *text, QTextDocument *numbers);

    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] int lineCount() const;

    [[nodiscard]] QString findText() const { return m_findText; }
    void setFindText(const QString &text);
    [[nodiscard]] int findOriginLine() const { return m_findOriginLine; }
    void setFindOriginLine(int line);
    [[nodiscard]] int matchCount() const { return int(m_matches.size()); }
    [[nodiscard]] int currentMatch() const { return int(m_current); }
    [[nodiscard]] int currentMatchStart() const;
    [[nodiscard]] int currentMatchEnd() const;
    [[nodiscard]] int currentMatchLine() const;
    [[nodiscard]] QString findStatus() const;

    // Shows `text`; `topLine` is the line at the top of the view now. Returns the line to put at
    // the top afterwards: the same line while the text above it is unchanged (see
    // TextFind::keptTopLine). The same text changes nothing.
    Q_INVOKABLE int replaceText(const QString &text, int topLine);
    Q_INVOKABLE void findNext();
    Q_INVOKABLE void findPrevious();
    // The position where line `line` (from 0) starts, -1 outside the text.
    Q_INVOKABLE [[nodiscard]] int lineStart(int line) const;
    // What is painted at `position`: { color, background } as colour names ("#rrggbb" or
    // "#aarrggbb" with transparency; "" for none). For tests, which cannot see the layout.
    Q_INVOKABLE [[nodiscard]] QVariantMap formatAt(int position) const;
    // The match ranges as [start, end] pairs, for tests and the benchmark.
    Q_INVOKABLE [[nodiscard]] QVariantList matchRanges() const;

    // For the highlighter: what to paint.
    [[nodiscard]] const QString &query() const { return m_findText; }

signals:
    void documentChanged();
    void numbersDocumentChanged();
    void colorsChanged();
    void matchColorsChanged();
    void lineHeightChanged();
    void textChanged();
    void findTextChanged();
    void findOriginLineChanged();
    void matchesChanged();
    void currentMatchChanged();

private:
    [[nodiscard]] QTextDocument *textDocument() const { return m_textDocument; }
    void useTextDocument(QTextDocument *document);
    void useNumbersDocument(QTextDocument *document);
    [[nodiscard]] QTextBlockFormat lineFormat() const;
    void fillDocument(QTextDocument *document, const QString &text) const;
    // Colours the lines from the one holding `fromPosition` to the one holding `toPosition`
    // again, in one pass.
    void recolourLines(int fromPosition, int toPosition);
    void fillNumbers();
    void refind(qsizetype fromPosition);
    void setCurrent(qsizetype index);
    void rehighlightLineAt(qsizetype position);
    // Rehighlights the lines where `before` or `after` occurs.
    void rehighlightLinesWith(const QString &before, const QString &after);

    QPointer<QQuickTextDocument> m_document;
    QPointer<QQuickTextDocument> m_numbersDocument;
    QPointer<QTextDocument> m_textDocument;
    QPointer<QTextDocument> m_numbersTextDocument;
    SketchSyntaxHighlighter *m_highlighter = nullptr;
    QVariantMap m_colors;
    QColor m_matchColor{0x7C, 0x9C, 0xF5, 0x55};
    QColor m_currentMatchColor{0xE9, 0xA1, 0x4B, 0xAA};
    int m_lineHeight = 17;
    QString m_text;
    QString m_findText;
    int m_findOriginLine = 0;
    QList<TextFind::Match> m_matches;
    qsizetype m_current = -1;
};
