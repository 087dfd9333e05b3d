#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// A small stateless tokeniser for the generated sketch: one rich-text (HTML) string per line,
// every token wrapped in a coloured span. It knows just enough of the sketch's language to
// colour comments, directives, include paths, literals, numbers, keywords, types, upper-case
// constants and function names. The only state, whether a block comment is open, is passed in
// and out per line.
namespace SyntaxHighlight {

// The ten token colours, as colour texts (such as "#C084FC"), chosen by the caller.
struct Colors
{
    QString comment;      // line and block comments
    QString keyword;      // words of keywords()
    QString type;         // words of types()
    QString number;       // numbers
    QString string;       // string and character literals, include paths
    QString preprocessor; // the "#" word of a directive
    QString constant;     // upper-case identifiers
    QString func;         // identifiers directly followed by "("
    QString punctuation;  // punctuation and whitespace runs
    QString text;         // all other identifiers

    friend bool operator==(const Colors &, const Colors &) = default;
};

// One highlighted line.
struct LineResult
{
    QString html;                // the line's rich text: the concatenation of its spans
    bool inBlockComment = false; // the line ends inside an unclosed block comment

    friend bool operator==(const LineResult &, const LineResult &) = default;
};

// What a token is; each kind has its colour in Colors.
enum class TokenKind {
    Comment,
    Keyword,
    Type,
    Number,
    String,
    Preprocessor,
    Constant,
    Func,
    Punctuation,
    Text,
};

// One token of a line: `length` UTF-16 code units from `start`.
struct Token
{
    qsizetype start = 0;
    qsizetype length = 0;
    TokenKind kind = TokenKind::Text;

    friend bool operator==(const Token &, const Token &) = default;
};

// The tokens of one line, in order and covering it without gaps.
struct LineTokens
{
    QList<Token> tokens;
    bool inBlockComment = false; // the line ends inside an unclosed block comment

    friend bool operator==(const LineTokens &, const LineTokens &) = default;
};

// The 43 words coloured as keywords and the 20 coloured as types.
[[nodiscard]] const QStringList &keywords();
[[nodiscard]] const QStringList &types();

// One rich-text string per piece of `text` split at every line feed (and at nothing else), in
// order; a text ending with a line feed yields a last, empty string. The block-comment state
// starts outside and is handed from each line to the next.
[[nodiscard]] QStringList highlightDocument(const QString &text, const Colors &colors);

// The tokens of one line, given whether it begins inside a block comment: the same split as
// highlightLine, for a view that colours the text itself. An empty line outside a comment has
// no tokens, inside one a single empty comment token.
[[nodiscard]] LineTokens tokenizeLine(QStringView line, bool inBlockComment);

// The colour of a token kind.
[[nodiscard]] const QString &colorOf(TokenKind kind, const Colors &colors);

// The kind of an identifier, by the rules of classifyWord.
[[nodiscard]] TokenKind classifyWordKind(QStringView word, QStringView nextChar);

// One line, given whether it begins inside a block comment. An empty line outside a comment
// gives the empty text, inside one an empty comment span.
[[nodiscard]] LineResult highlightLine(QStringView line, bool inBlockComment, const Colors &colors);

// The colour of an identifier, given the character right after it (empty at the end of the
// line): keyword, type, constant (longer than one character, all upper case, at least one
// letter A-Z), function (followed by "("), otherwise text. First match wins.
[[nodiscard]] QString classifyWord(QStringView word, QStringView nextChar, const Colors &colors);

// "&" → "&amp;", then "<" → "&lt;", ">" → "&gt;" and every space → "&nbsp;". Tabs and quotes
// stay as they are.
[[nodiscard]] QString escapeHtml(QStringView text);

// <span style="color:COLOR">escaped text</span>
[[nodiscard]] QString span(const QString &color, QStringView text);

} // namespace SyntaxHighlight
