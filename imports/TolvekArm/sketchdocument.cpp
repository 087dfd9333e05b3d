/*
 * Keeps one sketch text in m_text and mirrors it into a QTextDocument of fixed-height lines, with
 * a second document for the line numbers. Searches run on m_text and give positions that are used
 * as document positions, so one character of text must take one position in the document. The
 * highlighter reads the query and the current match back from SketchDocument while it paints.
 * m_findText, m_matches and m_current must therefore be up to date before a fill or a recolour
 * starts.
 */
#include "sketchdocument.h"

#include "syntaxhighlight.h"

#include <QQuickTextDocument>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <array>

namespace {

// The block state that marks a line ending inside a block comment.
constexpr int IN_BLOCK_COMMENT = 1;

// Returns the text before the first line break, or all of it when there is none: "ab\ncd" gives
// "ab", and a leading break gives "". Matches are painted within one block, so a query holding a
// line feed could not be painted.
QString firstLine(const QString &text)
{
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]")));
    return end < 0 ? text : text.first(end);
}

} // namespace

// Colours one line with the sketch tokeniser, then lays the find matches of that line under
// the text, the current match in its own colour.
class SketchSyntaxHighlighter : public QSyntaxHighlighter
{
public:
    // The base constructor attaches the highlighter to the document and makes the document its
    // parent; useTextDocument() then changes the parent.
    SketchSyntaxHighlighter(SketchDocument *owner, QTextDocument *document)
        : QSyntaxHighlighter(document), m_owner(owner)
    {
    }

    // Only stores the formats. Lines already painted keep their old colours until the caller
    // rehighlights.
    void setColors(const QVariantMap &colors)
    {
        static constexpr std::array<const char *, 10> keys = {
            "comment",  "keyword", "type",     "number",      "string",
            "preprocessor", "constant", "func", "punctuation", "text"};
        // Same order as SyntaxHighlight::TokenKind.
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // A fresh format each time, so a key that has gone from the map also loses its old
            // colour.
            QTextCharFormat format;
            // A missing key gives an empty string and so an invalid colour, which leaves the
            // format without a foreground.
            const QColor color(colors.value(QLatin1String(keys[i])).toString());
            if (color.isValid())
                format.setForeground(color);
            m_formats[i] = format;
        }
    }

    void setMatchColors(const QColor &match, const QColor &current)
    {
        m_match = match;
        m_current = current;
    }

protected:
    // Qt calls this for one block at a time. The state of the block before tells whether this line
    // starts inside a block comment; it is -1 for the first block, which therefore starts outside.
    void highlightBlock(const QString &text) override
    {
        const SyntaxHighlight::LineTokens line =
            SyntaxHighlight::tokenizeLine(text, previousBlockState() == IN_BLOCK_COMMENT);
        for (const SyntaxHighlight::Token &token : line.tokens) {
            if (token.length > 0)
                setFormat(int(token.start), int(token.length),
                          m_formats[std::size_t(token.kind)]);
        }
        // When this state differs from the one stored before, Qt goes on to the next block, so a
        // newly opened comment recolours the lines below it.
        setCurrentBlockState(line.inBlockComment ? IN_BLOCK_COMMENT : 0);

        const QString &query = m_owner->query();
        if (query.isEmpty())
            return;
        // Matches here count from the start of the block, the current match from the start of the
        // document. In a block at 40, a match at 3 is compared as 43. With no current match the
        // value is -1, which equals no position.
        const int blockStart = currentBlock().position();
        const int currentStart = m_owner->currentMatchStart();
        for (const TextFind::Match &match : TextFind::findAll(text, query)) {
            const QColor &background =
                blockStart + match.start == currentStart ? m_current : m_match;
            // Keep each character's colour; add the background.
            for (qsizetype i = match.start; i < match.start + match.length; ++i) {
                // format() returns what the token loop set in this same pass, so the tokens must
                // be coloured before the matches.
                QTextCharFormat merged = format(int(i));
                merged.setBackground(background);
                setFormat(int(i), 1, merged);
            }
        }
    }

private:
    // The SketchDocument that creates this highlighter and becomes its QObject parent. It is read
    // for every painted line, so it must outlive the highlighter.
    SketchDocument *m_owner;
    std::array<QTextCharFormat, 10> m_formats;
    QColor m_match;
    QColor m_current;
};

SketchDocument::SketchDocument(QObject *parent) : QObject(parent) {}

// The highlighter is a child object, so the QObject destructor deletes it.
SketchDocument::~SketchDocument() = default;

void SketchDocument::setDocument(QQuickTextDocument *document)
{
    if (m_document == document)
        return;
    m_document = document;
    useTextDocument(document ? document->textDocument() : nullptr);
    emit documentChanged();
}

void SketchDocument::setNumbersDocument(QQuickTextDocument *document)
{
    if (m_numbersDocument == document)
        return;
    m_numbersDocument = document;
    useNumbersDocument(document ? document->textDocument() : nullptr);
    emit numbersDocumentChanged();
}

// Leaves m_document and m_numbersDocument as they are and emits no change signal for them.
void SketchDocument::setTextDocuments(QTextDocument *text, QTextDocument *numbers)
{
    useTextDocument(text);
    useNumbersDocument(numbers);
}

void SketchDocument::useTextDocument(QTextDocument *document)
{
    if (m_textDocument == document)
        return;
    // Deleting the highlighter detaches it from the old document, so that document is no longer
    // coloured from here.
    delete m_highlighter;
    m_highlighter = nullptr;
    m_textDocument = document;
    if (document) {
        // With undo on, every fill would be kept as an undo step.
        document->setUndoRedoEnabled(false);
        m_highlighter = new SketchSyntaxHighlighter(this, document);
        // Under this parent the highlighter survives a document that is destroyed first, and
        // m_highlighter does not dangle.
        m_highlighter->setParent(this);
        // Colours go in before the fill, because the fill triggers painting.
        m_highlighter->setColors(m_colors);
        m_highlighter->setMatchColors(m_matchColor, m_currentMatchColor);
        fillDocument(document, m_text);
    }
}

void SketchDocument::useNumbersDocument(QTextDocument *document)
{
    if (m_numbersTextDocument == document)
        return;
    m_numbersTextDocument = document;
    if (document)
        document->setUndoRedoEnabled(false);
    // Does nothing when the new document is null.
    fillNumbers();
}

void SketchDocument::setColors(const QVariantMap &colors)
{
    if (m_colors == colors)
        return;
    m_colors = colors;
    if (m_highlighter) {
        m_highlighter->setColors(m_colors);
        // Token colours can occur on every line, so the whole document is painted again; a new
        // match colour needs only the lines around matches.
        m_highlighter->rehighlight();
    }
    emit colorsChanged();
}

void SketchDocument::setMatchColor(const QColor &color)
{
    if (m_matchColor == color)
        return;
    m_matchColor = color;
    if (m_highlighter) {
        m_highlighter->setMatchColors(m_matchColor, m_currentMatchColor);
        rehighlightLinesWith(m_findText, QString());
    }
    emit matchColorsChanged();
}

void SketchDocument::setCurrentMatchColor(const QColor &color)
{
    if (m_currentMatchColor == color)
        return;
    m_currentMatchColor = color;
    if (m_highlighter) {
        m_highlighter->setMatchColors(m_matchColor, m_currentMatchColor);
        rehighlightLineAt(currentMatchStart());
    }
    emit matchColorsChanged();
}

void SketchDocument::setLineHeight(int height)
{
    // Clamped before the comparison, so 0 counts as 1 and changes nothing when the height is 1
    // already.
    height = std::max(1, height);
    if (m_lineHeight == height)
        return;
    m_lineHeight = height;
    // The height is stored in each block's format, so both documents are filled again.
    if (QTextDocument *doc = textDocument())
        fillDocument(doc, m_text);
    fillNumbers();
    emit lineHeightChanged();
}

int SketchDocument::lineCount() const
{
    // Line feeds plus one: "a\nb" and "a\n" both have 2 lines and "" has 1. The count is never 0,
    // so lineCount() - 1 is a valid last line.
    return int(m_text.count(u'\n') + 1);
}

// Shared by the text and the gutter so their rows line up. recolourLines() also relies on getting
// the same format that the fill used.
QTextBlockFormat SketchDocument::lineFormat() const
{
    QTextBlockFormat lines;
    lines.setLineHeight(m_lineHeight, QTextBlockFormat::FixedHeight);
    return lines;
}

void SketchDocument::fillDocument(QTextDocument *document, const QString &text) const
{
    const QTextBlockFormat lines = lineFormat();
    QTextCursor cursor(document);
    // Groups the removal and the insertion, so the document reports one change at endEditBlock().
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // An emptied document still has one block; this gives the first line its height.
    cursor.setBlockFormat(lines);
    cursor.setCharFormat(QTextCharFormat());
    // Every line break makes a new block with the cursor's block format.
    cursor.insertText(text);
    cursor.endEditBlock();
}

void SketchDocument::fillNumbers()
{
    if (!m_numbersTextDocument)
        return;
    const int count = lineCount();
    QString numbers;
    // Room for four digits and a line feed per line, 5000 characters for 1000 lines; the string
    // grows if it needs more.
    numbers.reserve(count * 5);
    for (int line = 1; line <= count; ++line) {
        // The break goes before each number but the first: 3 lines give "1\n2\n3", with no empty
        // block at the end.
        if (line > 1)
            numbers += u'\n';
        numbers += QString::number(line);
    }
    fillDocument(m_numbersTextDocument, numbers);
}

int SketchDocument::replaceText(const QString &text, int topLine)
{
    // Nothing is repainted or emitted here; the line is only clamped, so with 3 lines a topLine of
    // 7 returns 2.
    if (text == m_text)
        return std::clamp(topLine, 0, lineCount() - 1);
    // The kept line and the old match position both depend on the old text, so they are read
    // before m_text changes.
    const qsizetype kept = TextFind::keptTopLine(m_text, text, topLine);
    const qsizetype previousStart = currentMatchStart();
    m_text = text;
    // Matches first: the highlighter paints from them while the document fills.
    m_matches = TextFind::findAll(m_text, m_findText);
    // Resumes from where the old current match started, or from the origin line when there was
    // none. lineStart() already reads the new text here and gives -1 if that line no longer
    // exists.
    m_current = m_findText.isEmpty() ? -1
                : TextFind::firstAtOrAfter(m_matches, previousStart >= 0
                                                          ? previousStart
                                                          : lineStart(m_findOriginLine));
    if (QTextDocument *doc = textDocument())
        fillDocument(doc, m_text);
    // The numbers only change with the number of lines.
    if (m_numbersTextDocument
        && (m_numbersTextDocument->blockCount() != lineCount() || m_numbersTextDocument->isEmpty()))
        fillNumbers();
    // Text, matches and current index are all final before the first signal, so a slot never sees
    // new text with old matches.
    emit textChanged();
    emit matchesChanged();
    emit currentMatchChanged();
    return int(kept);
}

void SketchDocument::setFindText(const QString &text)
{
    const QString query = firstLine(text);
    if (query == m_findText)
        return;
    const QString before = m_findText;
    // Read before the query changes. Extending "ab" to "abc" thus searches from the current
    // match's start instead of moving past it.
    const qsizetype from = currentMatchStart() >= 0 ? currentMatchStart()
                                                     : lineStart(m_findOriginLine);
    m_findText = query;
    refind(from);
    // The old query is included so that its backgrounds are removed as well.
    rehighlightLinesWith(before, m_findText);
    emit findTextChanged();
}

void SketchDocument::setFindOriginLine(int line)
{
    if (m_findOriginLine == line)
        return;
    // Starts no search; the line is read by the next setFindText() or replaceText() that finds no
    // current match.
    m_findOriginLine = line;
    emit findOriginLineChanged();
}

// Updates the matches but repaints nothing; the caller must recolour the affected lines.
void SketchDocument::refind(qsizetype fromPosition)
{
    m_matches = TextFind::findAll(m_text, m_findText);
    m_current = m_findText.isEmpty() ? -1 : TextFind::firstAtOrAfter(m_matches, fromPosition);
    emit matchesChanged();
    // findStatus is notified by this signal alone, so it must be emitted even when only the number
    // of matches has changed.
    emit currentMatchChanged();
}

void SketchDocument::setCurrent(qsizetype index)
{
    if (index == m_current)
        return;
    // Read before m_current changes, since both lines need painting: the old one loses the current
    // colour and the new one gains it.
    const int before = currentMatchStart();
    m_current = index;
    rehighlightLineAt(before);
    rehighlightLineAt(currentMatchStart());
    emit currentMatchChanged();
}

void SketchDocument::findNext()
{
    setCurrent(TextFind::step(m_current, m_matches.size(), true));
}

void SketchDocument::findPrevious()
{
    setCurrent(TextFind::step(m_current, m_matches.size(), false));
}

int SketchDocument::currentMatchStart() const
{
    // The index is checked against the list, so -1 covers both no match and an empty list.
    return m_current >= 0 && m_current < m_matches.size() ? int(m_matches[m_current].start) : -1;
}

// The end is exclusive: a match at 10 of length 3 ends at 13.
int SketchDocument::currentMatchEnd() const
{
    return m_current >= 0 && m_current < m_matches.size()
               ? int(m_matches[m_current].start + m_matches[m_current].length)
               : -1;
}

int SketchDocument::currentMatchLine() const
{
    const int start = currentMatchStart();
    if (start < 0)
        return -1;
    return int(QStringView(m_text).first(start).count(u'\n'));
}

QString SketchDocument::findStatus() const
{
    return TextFind::statusText(m_current, m_matches.size(), !m_findText.isEmpty());
}

int SketchDocument::lineStart(int line) const
{
    if (line < 0)
        return -1;
    qsizetype position = 0;
    for (int i = 0; i < line; ++i) {
        position = m_text.indexOf(u'\n', position);
        if (position < 0)
            return -1;
        ++position;
    }
    return int(position);
}

QVariantList SketchDocument::matchRanges() const
{
    QVariantList ranges;
    ranges.reserve(m_matches.size());
    // The QVariant keeps each pair as one element; appending the bare list would join its two
    // numbers to the outer list.
    for (const TextFind::Match &match : m_matches)
        ranges.append(QVariant(QVariantList{int(match.start), int(match.start + match.length)}));
    return ranges;
}

void SketchDocument::recolourLines(int fromPosition, int toPosition)
{
    QTextDocument *doc = textDocument();
    if (!m_highlighter || !doc || fromPosition < 0 || toPosition < fromPosition)
        return;
    // Setting the lines' own block format again changes nothing but makes the document report
    // the range as changed: the highlighter colours those lines while the document is still
    // inside its change, so the layout follows once for the whole range. (rehighlight() and
    // rehighlightBlock() make the layout follow after every line, which grows with the
    // document: over ten times slower on a 1 000-line sketch.)
    QTextCursor cursor(doc);
    // characterCount() includes the final block's separator, so "abc" counts 4 and its last cursor
    // position is 3.
    cursor.setPosition(std::min(fromPosition, doc->characterCount() - 1));
    cursor.setPosition(std::min(toPosition, doc->characterCount() - 1), QTextCursor::KeepAnchor);
    // Applies to every block the selection touches; with equal positions that is the single line
    // holding them.
    cursor.setBlockFormat(lineFormat());
}

void SketchDocument::rehighlightLineAt(qsizetype position)
{
    if (position >= 0)
        recolourLines(int(position), int(position));
}

void SketchDocument::rehighlightLinesWith(const QString &before, const QString &after)
{
    // From the first to the last line where either query occurs.
    qsizetype first = -1, last = -1;
    for (const QString &query : {before, after}) {
        if (query.isEmpty())
            continue;
        const qsizetype head = m_text.indexOf(query, 0, Qt::CaseInsensitive);
        if (head < 0)
            continue;
        const qsizetype tail = m_text.lastIndexOf(query, -1, Qt::CaseInsensitive);
        first = first < 0 ? head : std::min(first, head);
        // Tracks one range over both queries. With "ab" at 10 and 50 and "abc" at 30, it runs from
        // 10 to 52, and lines between without a match are painted again too.
        last = std::max(last, tail + query.size());
    }
    if (first >= 0)
        recolourLines(int(first), int(last));
}

QVariantMap SketchDocument::formatAt(int position) const
{
    QTextDocument *doc = textDocument();
    if (!doc || position < 0 || position >= doc->characterCount())
        return {};
    const QTextBlock block = doc->findBlock(position);
    const int offset = position - block.position();
    const auto name = [](const QBrush &brush) {
        if (brush.style() == Qt::NoBrush)
            return QString();
        const QColor color = brush.color();
        // The default match colour, with alpha 0x55, would read "#557c9cf5".
        return color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
    };
    QTextCharFormat format = block.charFormat();
    // A highlighter puts its formats in the block's layout, not in the document's own character
    // formats. The last range that covers the offset wins.
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (offset >= range.start && offset < range.start + range.length)
            format = range.format;
    }
    return {{QStringLiteral("color"), name(format.foreground())},
            {QStringLiteral("background"), name(format.background())}};
}
