/*
 * Splits sketch source into tokens one line at a time and wraps them in coloured HTML spans. A
 * single scanner, scanLine, finds the tokens and passes each to a callback: tokenizeLine stores
 * their positions, highlightLine appends escaped spans, so both see the same split.
 * highlightDocument cuts a text at its line feeds and hands the open-comment flag from one line to
 * the next, so lines must be processed in order. Identifiers are sorted into kinds by two word
 * tables, then by their spelling and the character after them.
 */
#include "syntaxhighlight.h"

#include <algorithm>
#include <array>

namespace SyntaxHighlight {

namespace {

// Sorted, so that a word is found by binary search without building a QString from the view.
constexpr std::array<QStringView, 43> kKeywords = {
    u"alignas",  u"auto",     u"break",   u"case",     u"class",    u"const",     u"constexpr",
    u"continue", u"default",  u"delete",  u"do",       u"else",     u"enum",      u"extern",
    u"false",    u"for",      u"goto",    u"if",       u"inline",   u"namespace", u"new",
    u"nullptr",  u"operator", u"private", u"public",   u"register", u"return",    u"signed",
    u"sizeof",   u"static",   u"struct",  u"switch",   u"template", u"this",      u"true",
    u"typedef",  u"typename", u"union",   u"unsigned", u"using",    u"virtual",   u"volatile",
    u"while",
};

// Sorted by UTF-16 code unit, so "String" (upper case) comes first.
constexpr std::array<QStringView, 20> kTypes = {
    u"String",   u"bool",     u"byte",     u"char",    u"double", u"float", u"int",
    u"int16_t",  u"int32_t",  u"int64_t",  u"int8_t",  u"long",   u"short", u"size_t",
    u"uint16_t", u"uint32_t", u"uint64_t", u"uint8_t", u"void",   u"word",
};

// The tables must stay in the order this comparison uses, case-sensitive by code unit; a word
// added out of place can be missed by the search, and so can its neighbours. The array size must
// grow with the table too.
template <std::size_t N> bool contains(const std::array<QStringView, N> &sorted, QStringView word)
{
    return std::binary_search(sorted.begin(), sorted.end(), word,
                              [](QStringView a, QStringView b) { return a.compare(b) < 0; });
}

template <std::size_t N> QStringList toList(const std::array<QStringView, N> &words)
{
    QStringList list;
    list.reserve(qsizetype(N));
    for (QStringView word : words)
        list.append(word.toString());
    return list;
}

// ASCII only, unlike QChar::isLetter: a letter such as "é" never starts or continues an identifier
// and ends up in a punctuation run.
bool isLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool isDigit(QChar c)
{
    const char16_t u = c.unicode();
    return u >= u'0' && u <= u'9';
}

bool isIdentifierStart(QChar c)
{
    return isLetter(c) || c == u'_';
}

bool isIdentifierChar(QChar c)
{
    return isIdentifierStart(c) || isDigit(c);
}

// Hexadecimal digits, the suffixes u/U/l/L, "x"/"X" and the decimal point.
bool isNumberChar(QChar c)
{
    // The letters a to f also let "0b101" and "1.5f" through as single numbers, just like "0x1Fu".
    const char16_t u = c.unicode();
    return isDigit(c) || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F') || u == u'x' ||
           u == u'X' || u == u'u' || u == u'U' || u == u'l' || u == u'L' || u == u'.';
}

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\v' || u == u'\f' || u == u'\r';
}

void appendEscaped(QString &out, QStringView text)
{
    // Each source character is replaced once in a single pass, so the "&" of an inserted entity is
    // not escaped again: "<" gives "&lt;", not "&amp;lt;".
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u' ':
            out += u"&nbsp;";
            break;
        default:
            out += c;
        }
    }
}

// Only the text is escaped. The colour goes into the style attribute as it stands, so it must be a
// plain colour value.
void appendSpan(QString &out, const QString &color, QStringView text)
{
    out += u"<span style=\"color:";
    out += color;
    out += u"\">";
    appendEscaped(out, text);
    out += u"</span>";
}

} // namespace

const QStringList &keywords()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList list = toList(kKeywords);
    return list;
}

const QStringList &types()
{
    static const QStringList list = toList(kTypes);
    return list;
}

QString escapeHtml(QStringView text)
{
    QString out;
    // A lower bound: no character gets shorter by escaping, and entities make the string grow
    // beyond it.
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

QString span(const QString &color, QStringView text)
{
    QString out;
    appendSpan(out, color, text);
    return out;
}

// The order of the tests decides between overlapping kinds: "if(" is a keyword rather than a
// function, and "MAX(" is a constant for the same reason.
TokenKind classifyWordKind(QStringView word, QStringView nextChar)
{
    if (contains(kKeywords, word))
        return TokenKind::Keyword;
    if (contains(kTypes, word))
        return TokenKind::Type;
    // A word equals its upper-case form when it has no lower-case letters, which is also true of
    // "_1"; the capital test keeps such words out. "PWM_2" passes, "Pwm" fails because it becomes
    // "PWM".
    if (word.size() > 1) {
        const bool hasCapital = std::any_of(word.begin(), word.end(), [](QChar c) {
            return c.unicode() >= u'A' && c.unicode() <= u'Z';
        });
        if (hasCapital && word.toString().toUpper() == word)
            return TokenKind::Constant;
    }
    if (nextChar.startsWith(u'('))
        return TokenKind::Func;
    return TokenKind::Text;
}

QString classifyWord(QStringView word, QStringView nextChar, const Colors &colors)
{
    return colorOf(classifyWordKind(word, nextChar), colors);
}

// Returns a reference into the caller's Colors, which must outlive it. The switch has no default,
// so compilers can warn when a new kind lacks a case.
const QString &colorOf(TokenKind kind, const Colors &colors)
{
    switch (kind) {
    case TokenKind::Comment:
        return colors.comment;
    case TokenKind::Keyword:
        return colors.keyword;
    case TokenKind::Type:
        return colors.type;
    case TokenKind::Number:
        return colors.number;
    case TokenKind::String:
        return colors.string;
    case TokenKind::Preprocessor:
        return colors.preprocessor;
    case TokenKind::Constant:
        return colors.constant;
    case TokenKind::Func:
        return colors.func;
    case TokenKind::Punctuation:
        return colors.punctuation;
    case TokenKind::Text:
        break;
    }
    return colors.text;
}

namespace {

// One left-to-right pass over a line; `sink(kind, start, length)` receives every token in order.
// Returns whether the line ends inside a block comment.
template <typename Sink> bool scanLine(QStringView line, bool inBlockComment, Sink &&sink)
{
    const qsizetype n = line.size();
    qsizetype pos = 0;

    if (inBlockComment) {
        const qsizetype close = line.indexOf(u"*/");
        if (close < 0) {
            sink(TokenKind::Comment, 0, n);
            return true;
        }
        sink(TokenKind::Comment, 0, close + 2);
        pos = close + 2;
    }

    // A "#" starts a directive only where nothing but whitespace precedes it on the line.
    qsizetype firstNonBlank = 0;
    while (firstNonBlank < n && isBlank(line[firstNonBlank]))
        ++firstNonBlank;
    bool directiveSeen = false;

    // Lets a punctuation run stop ahead of a comment while a single "/" stays in the run. The
    // bound on i + 1 keeps the look-ahead within the line.
    const auto startsComment = [&](qsizetype i) {
        return line[i] == u'/' && i + 1 < n && (line[i + 1] == u'/' || line[i + 1] == u'*');
    };

    // Everything before pos has already gone to the sink. Each branch emits a token starting at
    // pos and then moves pos to its end, or returns, so tokens leave no gaps and the loop ends.
    while (pos < n) {
        const QChar c = line[pos];

        // 1. Line comment: the rest of the line.
        if (c == u'/' && pos + 1 < n && line[pos + 1] == u'/') {
            sink(TokenKind::Comment, pos, n - pos);
            return false;
        }

        // 2. Block comment; the search starts behind "/*", so "/*/" does not close itself.
        if (c == u'/' && pos + 1 < n && line[pos + 1] == u'*') {
            const qsizetype close = line.indexOf(u"*/", pos + 2);
            if (close < 0) {
                sink(TokenKind::Comment, pos, n - pos);
                return true;
            }
            sink(TokenKind::Comment, pos, close + 2 - pos);
            pos = close + 2;
            continue;
        }

        // 3. Directive word, or a lone "#".
        if (c == u'#') {
            if (pos == firstNonBlank) {
                qsizetype end = pos + 1;
                while (end < n && isIdentifierChar(line[end]))
                    ++end;
                sink(TokenKind::Preprocessor, pos, end - pos);
                directiveSeen = true;
                pos = end;
            } else {
                sink(TokenKind::Punctuation, pos, 1);
                ++pos;
            }
            continue;
        }

        // 4. Include path, only on a directive line.
        if (directiveSeen && c == u'<') {
            const qsizetype close = line.indexOf(u'>', pos + 1);
            if (close < 0) {
                sink(TokenKind::Punctuation, pos, 1);
                ++pos;
            } else {
                // Both angle brackets belong to the token: in "#include <Wire.h>" it starts at
                // offset 9 and has length 8.
                sink(TokenKind::String, pos, close + 1 - pos);
                pos = close + 1;
            }
            continue;
        }

        // 5. String or character literal, up to the next unescaped quote of the same kind or
        // the end of the line.
        if (c == u'"' || c == u'\'') {
            qsizetype end = pos + 1;
            while (end < n) {
                const QChar ch = line[end];
                if (ch == u'\\') {
                    // Steps over the escaped character too, so the inner quote of "a\"b" does not
                    // end the literal.
                    end += 2;
                    continue;
                }
                ++end;
                if (ch == c)
                    break;
            }
            // A backslash as the last character of the line moves end to n + 1; without this limit
            // the token would reach past the line and slicing it would be out of range.
            end = std::min(end, n);
            sink(TokenKind::String, pos, end - pos);
            pos = end;
            continue;
        }

        // 6. Number.
        if (isDigit(c) || (c == u'.' && pos + 1 < n && isDigit(line[pos + 1]))) {
            qsizetype end = pos + 1;
            while (end < n && isNumberChar(line[end]))
                ++end;
            sink(TokenKind::Number, pos, end - pos);
            pos = end;
            continue;
        }

        // 7. Identifier, coloured with the character right after it.
        if (isIdentifierStart(c)) {
            qsizetype end = pos + 1;
            while (end < n && isIdentifierChar(line[end]))
                ++end;
            // Only the directly following character counts, so "foo (" leaves foo as plain text.
            // At the end of the line the view is empty.
            const QStringView next = end < n ? line.sliced(end, 1) : QStringView();
            sink(classifyWordKind(line.sliced(pos, end - pos), next), pos, end - pos);
            pos = end;
            continue;
        }

        // 8. Punctuation run (whitespace included), at least one character.
        qsizetype end = pos + 1;
        // Stops wherever one of the earlier branches has to take over, otherwise the run would
        // swallow that token. "x = 1;" splits into "x", " = ", "1" and ";".
        while (end < n) {
            const QChar ch = line[end];
            if (isIdentifierChar(ch) || ch == u'"' || ch == u'\'' || ch == u'#' ||
                startsComment(end) || (directiveSeen && ch == u'<'))
                break;
            ++end;
        }
        sink(TokenKind::Punctuation, pos, end - pos);
        pos = end;
    }
    return false;
}

} // namespace

LineTokens tokenizeLine(QStringView line, bool inBlockComment)
{
    LineTokens result;
    result.inBlockComment =
        scanLine(line, inBlockComment, [&result](TokenKind kind, qsizetype start, qsizetype length) {
            result.tokens.append({start, length, kind});
        });
    return result;
}

LineResult highlightLine(QStringView line, bool inBlockComment, const Colors &colors)
{
    LineResult result;
    // Only an estimate to save reallocations; the string grows when spans and entities need more.
    result.html.reserve(line.size() * 6);
    result.inBlockComment = scanLine(
        line, inBlockComment, [&](TokenKind kind, qsizetype start, qsizetype length) {
            appendSpan(result.html, colorOf(kind, colors), line.sliced(start, length));
        });
    return result;
}

QStringList highlightDocument(const QString &text, const Colors &colors)
{
    QStringList lines;
    // Exact: n line feeds make n + 1 pieces, so an empty text still gives one line.
    lines.reserve(text.count(u'\n') + 1);
    const QStringView view(text);
    bool inBlockComment = false;
    qsizetype start = 0;
    while (true) {
        const qsizetype end = view.indexOf(u'\n', start);
        const QStringView piece = end < 0 ? view.sliced(start) : view.sliced(start, end - start);
        LineResult line = highlightLine(piece, inBlockComment, colors);
        inBlockComment = line.inBlockComment;
        lines.append(std::move(line.html));
        if (end < 0)
            break;
        // After a final line feed start equals the text's length, which is still a valid slice
        // position and produces the last, empty line.
        start = end + 1;
    }
    return lines;
}

} // namespace SyntaxHighlight
