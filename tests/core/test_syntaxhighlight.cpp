/*
 * Pins down how Arduino code becomes coloured HTML, from single words up to a whole generated
 * sketch. The line tests compare highlightLine() with HTML put together by sp() and spans(), using
 * the names of token classes in place of colours. Whether a block comment is open is the one thing
 * passed from line to line: each result says how its line ended, and the next call takes that in.
 * highlightDocument() has to match this chain, and tokenizeLine() has to split lines just as the
 * HTML does.
 */
#include "syntaxhighlight.h"

#include "arduinogenerator.h"
#include "planmath.h"
#include "robotmodels.h"
#include "validator.h"

#include "planfixtures.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <vector>

// Readable failure messages.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

using namespace SyntaxHighlight;

namespace {

// The colours the code view hands in.
Colors viewColors()
{
    // The colours are given by position, in the same order as the names in namedColors(). Function
    // names and plain text share #ECEAF6 here, so a mix-up of those two classes would not show
    // with these colours.
    return Colors{"#6E6B85", "#C084FC", "#7C9CF5", "#4FD1C5", "#E9A14B",
                  "#A78BFA", "#9FB8E8", "#ECEAF6", "#8E8BA6", "#ECEAF6"};
}

// Every colour named after its token class, so that expectations say what each span is.
Colors namedColors()
{
    // These are not CSS colours. The highlighter puts the strings into the style attribute as they
    // are, which is what makes this work.
    return Colors{"comment",      "keyword",  "type", "number",      "string",
                  "preprocessor", "constant", "func", "punctuation", "text"};
}

// One expected span; `escaped` is written as it appears in the HTML.
QString sp(const char *color, const char *escaped)
{
    // The arg() overload with two strings fills both places in one pass, so a "%1" inside the
    // escaped text would not be filled in again.
    return QStringLiteral("<span style=\"color:%1\">%2</span>")
        .arg(QString::fromUtf8(color), QString::fromUtf8(escaped));
}

// Joins without a separator, so an expectation also fixes that nothing stands between two spans.
QString spans(std::initializer_list<QString> parts)
{
    QString joined;
    for (const QString &part : parts)
        joined += part;
    return joined;
}

// The line's text back from its HTML: tags dropped, entities decoded.
QString plainText(QString html)
{
    // Static, so the pattern is compiled once for all calls. It matches only the exact form of tag
    // the highlighter writes.
    static const QRegularExpression tags(QStringLiteral("<span style=\"color:[^\"]*\">|</span>"));
    // Tags have to go before the entities are decoded. Afterwards a "<" from the source could look
    // like the start of a tag and be removed with it.
    html.remove(tags);
    html.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    // "&amp;" is decoded last. A source text "&lt;" is escaped as "&amp;lt;"; decoding the
    // ampersand first would make it "&lt;" and the next replacement would wrongly turn that into
    // "<".
    return html.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// Gives the other tests a real sketch. The plan is validated first because generate() takes the
// validation result, and both checks make sure the text is a sketch before anything is concluded
// from it.
QString exampleSketch()
{
    const QList<PlanMath::Block> blocks = PlanFixtures::examplePlan();
    const RobotModels::RobotModel model = RobotModels::tolvekArmDemo();
    const Validator::ValidationResult result = Validator::validate(blocks, &model);
    EXPECT_TRUE(result.ok);
    // Starts as false so that the check below passes only if generate() sets it.
    bool isSketch = false;
    const QString sketch = ArduinoGenerator::generate(blocks, &model, result, &isSketch);
    EXPECT_TRUE(isSketch);
    return sketch;
}

} // namespace

TEST(SyntaxHighlight, IncludeLineWithTheViewColoursExactly)
{
    // The HTML is written out in full here and not built with sp(), so a mistake in the helper
    // cannot hide one in the highlighter.
    EXPECT_EQ(highlightLine(u"#include <Wire.h>", false, viewColors()).html,
              QStringLiteral("<span style=\"color:#A78BFA\">#include</span>"
                             "<span style=\"color:#8E8BA6\">&nbsp;</span>"
                             "<span style=\"color:#E9A14B\">&lt;Wire.h&gt;</span>"));
}

struct LineCase
{
    const char *name;
    // UTF-8, as some cases hold characters such as ° and →.
    const char *line;
    QString html;
    bool endsInComment = false;
};

// Neighbouring punctuation, spaces included, is gathered into one span: in the servo row the text
// between the comment and the first number is the single span " {  ". On a directive line a "<" is
// set apart from that run, because it may open an include path. That is why "#if A < 2" has three
// punctuation spans in a row, while "a > b" has one.
TEST(SyntaxHighlight, TokenisesLinesOutsideComments)
{
    // A number runs on over digits, points and certain letters but not over a sign, so "1e-5"
    // becomes "1e", "-" and "5", while "0x40" stays whole. A leading point joins the number only
    // if the token starts there: ".5f" is one number, but in "f(a, .5)" the run ", ." has already
    // taken the point and leaves "5". A name counts as a function only if "(" follows directly,
    // and an unclosed quote takes the rest of the line.
    const std::vector<LineCase> cases = {
        {"include path", "#include <Wire.h>",
         spans({sp("preprocessor", "#include"), sp("punctuation", "&nbsp;"),
                sp("string", "&lt;Wire.h&gt;")})},
        {"include with trailing comment; the quoted name stays inside the comment",
         "#include <Adafruit_PWMServoDriver.h>   // Library Manager: \"Adafruit PWM Servo Driver\"",
         spans({sp("preprocessor", "#include"), sp("punctuation", "&nbsp;"),
                sp("string", "&lt;Adafruit_PWMServoDriver.h&gt;"),
                sp("punctuation", "&nbsp;&nbsp;&nbsp;"),
                sp("comment",
                   "//&nbsp;Library&nbsp;Manager:&nbsp;\"Adafruit&nbsp;PWM&nbsp;Servo&nbsp;"
                   "Driver\"")})},
        {"servo configuration row",
         "  /* SERVO_AXIS1     */ {  0,  500, 2500,    0.0f,  180.0f,   90.0f, false },",
         spans({sp("punctuation", "&nbsp;&nbsp;"),
                sp("comment", "/*&nbsp;SERVO_AXIS1&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;*/"),
                sp("punctuation", "&nbsp;{&nbsp;&nbsp;"), sp("number", "0"),
                sp("punctuation", ",&nbsp;&nbsp;"), sp("number", "500"),
                sp("punctuation", ",&nbsp;"), sp("number", "2500"),
                sp("punctuation", ",&nbsp;&nbsp;&nbsp;&nbsp;"), sp("number", "0.0f"),
                sp("punctuation", ",&nbsp;&nbsp;"), sp("number", "180.0f"),
                sp("punctuation", ",&nbsp;&nbsp;&nbsp;"), sp("number", "90.0f"),
                sp("punctuation", ",&nbsp;"), sp("keyword", "false"),
                sp("punctuation", "&nbsp;},")})},
        {"declaration with keywords, type, constant and number",
         "static const uint32_t PWM_DRIVER_OSCILLATOR_HZ = 27000000UL;",
         spans({sp("keyword", "static"), sp("punctuation", "&nbsp;"), sp("keyword", "const"),
                sp("punctuation", "&nbsp;"), sp("type", "uint32_t"), sp("punctuation", "&nbsp;"),
                sp("constant", "PWM_DRIVER_OSCILLATOR_HZ"), sp("punctuation", "&nbsp;=&nbsp;"),
                sp("number", "27000000UL"), sp("punctuation", ";")})},
        {"directive after spaces and a tab", "  \t#define LED 13",
         spans({sp("punctuation", "&nbsp;&nbsp;\t"), sp("preprocessor", "#define"),
                sp("punctuation", "&nbsp;"), sp("constant", "LED"), sp("punctuation", "&nbsp;"),
                sp("number", "13")})},
        {"a # with a space after it is a directive word alone", "# if",
         spans({sp("preprocessor", "#"), sp("punctuation", "&nbsp;"), sp("keyword", "if")})},
        {"# inside a word is punctuation", "a#b",
         spans({sp("text", "a"), sp("punctuation", "#"), sp("text", "b")})},
        {"no include path without a directive", "if (a<b) x = a > b;",
         spans({sp("keyword", "if"), sp("punctuation", "&nbsp;("), sp("text", "a"),
                sp("punctuation", "&lt;"), sp("text", "b"), sp("punctuation", ")&nbsp;"),
                sp("text", "x"), sp("punctuation", "&nbsp;=&nbsp;"), sp("text", "a"),
                sp("punctuation", "&nbsp;&gt;&nbsp;"), sp("text", "b"), sp("punctuation", ";")})},
        {"on a directive line a < without a later > is one character", "#if A < 2",
         spans({sp("preprocessor", "#if"), sp("punctuation", "&nbsp;"), sp("text", "A"),
                sp("punctuation", "&nbsp;"), sp("punctuation", "&lt;"), sp("punctuation", "&nbsp;"),
                sp("number", "2")})},
        {"exponent splits a number; hexadecimal is one number", "x=1e-5+0x40",
         spans({sp("text", "x"), sp("punctuation", "="), sp("number", "1e"), sp("punctuation", "-"),
                sp("number", "5"), sp("punctuation", "+"), sp("number", "0x40")})},
        {"a point before a digit starts a number", ".5f;",
         spans({sp("number", ".5f"), sp("punctuation", ";")})},
        {"a point inside a punctuation run stays in the run", "f(a, .5)",
         spans({sp("func", "f"), sp("punctuation", "("), sp("text", "a"),
                sp("punctuation", ",&nbsp;."), sp("number", "5"), sp("punctuation", ")")})},
        {"escaped quote stays inside the string", R"(Serial.println("say \"hi\" now");)",
         spans({sp("text", "Serial"), sp("punctuation", "."), sp("func", "println"),
                sp("punctuation", "("), sp("string", R"("say&nbsp;\"hi\"&nbsp;now")"),
                sp("punctuation", ");")})},
        {"character literals, an escaped backslash closes normally", R"(c = '\'' + '\\';)",
         spans({sp("text", "c"), sp("punctuation", "&nbsp;=&nbsp;"), sp("string", R"('\'')"),
                sp("punctuation", "&nbsp;+&nbsp;"), sp("string", R"('\\')"),
                sp("punctuation", ";")})},
        {"unterminated literal runs to the end of the line", R"(s = "open \)",
         spans({sp("text", "s"), sp("punctuation", "&nbsp;=&nbsp;"),
                sp("string", R"("open&nbsp;\)")})},
        {"function names, the one-letter F included, and a keyword before (",
         "F(x); setup(); while(1)",
         spans({sp("func", "F"), sp("punctuation", "("), sp("text", "x"),
                sp("punctuation", ");&nbsp;"), sp("func", "setup"), sp("punctuation", "();&nbsp;"),
                sp("keyword", "while"), sp("punctuation", "("), sp("number", "1"),
                sp("punctuation", ")")})},
        {"a space between name and ( makes no function", "setup ()",
         spans({sp("text", "setup"), sp("punctuation", "&nbsp;()")})},
        {"a lone slash is punctuation; // ends the run", "a / b// c",
         spans({sp("text", "a"), sp("punctuation", "&nbsp;/&nbsp;"), sp("text", "b"),
                sp("comment", "//&nbsp;c")})},
        {"inline block comment, scanning goes on", "a /* b */ c",
         spans({sp("text", "a"), sp("punctuation", "&nbsp;"), sp("comment", "/*&nbsp;b&nbsp;*/"),
                sp("punctuation", "&nbsp;"), sp("text", "c")})},
        {"/*/ does not close itself", "x /*/ y",
         spans({sp("text", "x"), sp("punctuation", "&nbsp;"), sp("comment", "/*/&nbsp;y")}), true},
        {"/**/ closes at once", "/**/x", spans({sp("comment", "/**/"), sp("text", "x")})},
        {"non-ASCII characters and & are punctuation", "// 90° – a → b & c",
         sp("comment", "//&nbsp;90°&nbsp;–&nbsp;a&nbsp;→&nbsp;b&nbsp;&amp;&nbsp;c")},
        {"non-ASCII outside a comment", "x=°y&",
         spans({sp("text", "x"), sp("punctuation", "=°"), sp("text", "y"),
                sp("punctuation", "&amp;")})},
        {"identifiers carry digits; a number carries letters from its set", "uint8_t v2 = 0xFFul;",
         spans({sp("type", "uint8_t"), sp("punctuation", "&nbsp;"), sp("text", "v2"),
                sp("punctuation", "&nbsp;=&nbsp;"), sp("number", "0xFFul"),
                sp("punctuation", ";")})},
        {"empty line", "", QString()},
        {"whitespace only", "   ", sp("punctuation", "&nbsp;&nbsp;&nbsp;")},
    };
    for (const LineCase &c : cases) {
        const LineResult result = highlightLine(QString::fromUtf8(c.line), false, namedColors());
        EXPECT_EQ(result.html, c.html) << c.name;
        EXPECT_EQ(result.inBlockComment, c.endsInComment) << c.name;
        // Getting the source line back from the HTML guards the expectations themselves: an
        // expected text with a dropped character would pass the first check if the highlighter
        // dropped it too, but not this one.
        EXPECT_EQ(plainText(result.html), QString::fromUtf8(c.line)) << c.name;
    }
}

TEST(SyntaxHighlight, CarriesTheBlockCommentAcrossLines)
{
    const Colors colors = namedColors();
    // Still inside: the whole line, an empty line as an empty comment span.
    EXPECT_EQ(
        highlightLine(u"  still // inside \"x\"", true, colors),
        (LineResult{sp("comment", "&nbsp;&nbsp;still&nbsp;//&nbsp;inside&nbsp;\"x\""), true}));
    // An empty line inside a comment still gives a span, while outside a comment it gives an empty
    // string. Code that compares lines or tokens has to allow for both.
    EXPECT_EQ(highlightLine(u"", true, colors), (LineResult{sp("comment", ""), true}));
    EXPECT_EQ(highlightLine(u"", false, colors), (LineResult{QString(), false}));
    // Closing: up to the first "*/", then ordinary tokens; a "#" after it is no directive.
    EXPECT_EQ(highlightLine(u"end */ int x; */", true, colors),
              (LineResult{spans({sp("comment", "end&nbsp;*/"), sp("punctuation", "&nbsp;"),
                                 sp("type", "int"), sp("punctuation", "&nbsp;"), sp("text", "x"),
                                 sp("punctuation", ";&nbsp;*/")}),
                          false}));
    // A "#" starts a directive only if nothing but white space comes before it on the line. Here
    // the end of the comment does, so "#" is punctuation and "define" an ordinary word.
    EXPECT_EQ(
        highlightLine(u"*/#define", true, colors),
        (LineResult{spans({sp("comment", "*/"), sp("punctuation", "#"), sp("text", "define")}),
                    false}));
    // Closing and opening again on one line.
    EXPECT_EQ(
        highlightLine(u"a */ b /* c", true, colors),
        (LineResult{spans({sp("comment", "a&nbsp;*/"), sp("punctuation", "&nbsp;"), sp("text", "b"),
                           sp("punctuation", "&nbsp;"), sp("comment", "/*&nbsp;c")}),
                    true}));

    const QStringList lines =
        highlightDocument(QStringLiteral("/* one\n\n two */ x\n// y /*\nz"), colors);
    EXPECT_EQ(lines, (QStringList{sp("comment", "/*&nbsp;one"), sp("comment", ""),
                                  spans({sp("comment", "&nbsp;two&nbsp;*/"),
                                         sp("punctuation", "&nbsp;"), sp("text", "x")}),
                                  sp("comment", "//&nbsp;y&nbsp;/*"), sp("text", "z")}));
}

TEST(SyntaxHighlight, SplitsOnlyAtLineFeeds)
{
    const Colors colors = namedColors();
    // A text with n line feeds gives n + 1 lines, so even an empty text has one line, and a final
    // line feed adds an empty one.
    EXPECT_EQ(highlightDocument(QString(), colors), QStringList{QString()});
    EXPECT_EQ(highlightDocument(QStringLiteral("a\n"), colors),
              (QStringList{sp("text", "a"), QString()}));
    EXPECT_EQ(highlightDocument(QStringLiteral("\n\n"), colors),
              (QStringList{QString(), QString(), QString()}));
    // A carriage return is an ordinary (punctuation) character.
    EXPECT_EQ(highlightDocument(QStringLiteral("a\r\nb"), colors),
              (QStringList{sp("text", "a") + sp("punctuation", "\r"), sp("text", "b")}));
}

TEST(SyntaxHighlight, SketchHeaderIsOneCommentAndEveryCharacterSurvives)
{
    const QString sketch = exampleSketch();
    // Splits by the same rule as highlightDocument(), so an index means the same line in both
    // lists.
    const QStringList source = sketch.split(u'\n');
    const QStringList lines = highlightDocument(sketch, namedColors());
    ASSERT_EQ(lines.size(), source.size());
    ASSERT_TRUE(sketch.endsWith(u'\n'));
    // The sketch ends with a line feed, and the empty line after it lies outside any comment, so
    // it has no span.
    EXPECT_EQ(lines.last(), QString());

    // The header: "/*" opens it, every line up to " */" is one comment span.
    ASSERT_EQ(source.first(), QStringLiteral("/*"));
    const qsizetype close = source.indexOf(QStringLiteral(" */"));
    ASSERT_GT(close, 1);
    // Runs up to and including the closing line. An empty header line is covered as well: its
    // expected HTML is a comment span without text.
    for (qsizetype i = 0; i <= close; ++i) {
        const QString expected =
            QStringLiteral("<span style=\"color:comment\">%1</span>").arg(escapeHtml(source.at(i)));
        EXPECT_EQ(lines.at(i), expected) << "line " << i + 1;
    }
    // The line after it starts outside the comment.
    EXPECT_FALSE(lines.at(close + 1).startsWith(u"<span style=\"color:comment\">"))
        << lines.at(close + 1).toStdString();
    EXPECT_EQ(lines.at(source.indexOf(QStringLiteral("#include <Wire.h>"))),
              spans({sp("preprocessor", "#include"), sp("punctuation", "&nbsp;"),
                     sp("string", "&lt;Wire.h&gt;")}));

    // Tokenising loses, doubles or reorders nothing, and never leaves a comment open.
    bool open = false;
    // Repeats by hand what highlightDocument() has to do, passing the comment state from each line
    // to the next. If the document version lost that state, its lines would differ from these.
    for (qsizetype i = 0; i < source.size(); ++i) {
        const LineResult line = highlightLine(source.at(i), open, namedColors());
        open = line.inBlockComment;
        EXPECT_EQ(line.html, lines.at(i));
        EXPECT_EQ(plainText(line.html), source.at(i)) << "line " << i + 1;
    }
    // A comment still open here would mean that the end of some comment in the sketch was missed.
    EXPECT_FALSE(open);
}

TEST(SyntaxHighlight, ClassifiesWords)
{
    const Colors colors = namedColors();
    // The sizes are fixed on purpose: a word added to or removed from either list also needs a
    // change here.
    ASSERT_EQ(keywords().size(), 43);
    ASSERT_EQ(types().size(), 20);
    for (const QString &word : keywords()) {
        // Each word is tried with "(" after it, so this also shows that a keyword such as "while"
        // is never taken for a function. The types below are tried the same way.
        EXPECT_EQ(classifyWord(word, u"(", colors), "keyword") << word.toStdString();
        // The two lists must not overlap, or the class of a word would depend on which list is
        // asked first.
        EXPECT_FALSE(types().contains(word));
    }
    for (const QString &word : types())
        EXPECT_EQ(classifyWord(word, u"(", colors), "type") << word.toStdString();

    struct WordCase
    {
        const char16_t *word;
        // The text that follows the word. It decides between a function name and plain text.
        const char16_t *next;
        const char *color;
    };
    // A constant needs more than one character, at least one letter A-Z and no small letters;
    // digits and underscores are allowed. So "MG996R" is one, "F" is too short and "__" has no
    // letter. This is decided before the look at "(", which makes "F_CPU" a constant, while "_1"
    // falls through and becomes a function.
    const WordCase cases[] = {
        {u"SERVO_COUNT", u";", "constant"},
        {u"PWM_DRIVER_I2C_ADDRESS", u")", "constant"},
        {u"MG996R", u"", "constant"},
        {u"F_CPU", u"(", "constant"}, // a constant even before "("
        {u"F", u"(", "func"},         // one letter is never a constant
        {u"A", u"", "text"},
        {u"__", u"", "text"}, // no letter A-Z
        {u"_1", u"(", "func"},
        {u"setup", u"(", "func"},
        {u"applyPlanAt", u"(", "func"},
        {u"Serial", u".", "text"},
        {u"pwmDriver", u"", "text"},
        {u"ServoConfig", u" ", "text"},
        {u"While", u"", "text"},  // keywords are case-sensitive
        {u"string", u"", "text"}, // "String" is the type
        {u"uint8", u"", "text"},
    };
    for (const WordCase &c : cases) {
        EXPECT_EQ(classifyWord(QStringView(c.word), QStringView(c.next), colors), c.color)
            << QString::fromUtf16(c.word).toStdString();
    }
}

TEST(SyntaxHighlight, EscapesAndWrapsText)
{
    // Spaces become "&nbsp;", but tabs and both kinds of quotes stay as they are. Text that
    // already looks escaped is escaped again, "&amp;" to "&amp;amp;", so that it is displayed just
    // as it was written.
    EXPECT_EQ(escapeHtml(u"a & b <c> \"q\"\t'&amp;'"),
              QStringLiteral("a&nbsp;&amp;&nbsp;b&nbsp;&lt;c&gt;&nbsp;\"q\"\t'&amp;amp;'"));
    EXPECT_EQ(escapeHtml(u""), QString());
    EXPECT_EQ(span(QStringLiteral("#E9A14B"), u"<x y>"),
              QStringLiteral("<span style=\"color:#E9A14B\">&lt;x&nbsp;y&gt;</span>"));
    // An empty text still gets its pair of tags, which is the form an empty line inside a block
    // comment takes.
    EXPECT_EQ(span(QStringLiteral("#6E6B85"), u""),
              QStringLiteral("<span style=\"color:#6E6B85\"></span>"));
}

// The tokens a view colours itself with are the spans of the rich text: the same split, the
// same kinds, covering every line without gaps.
TEST(Tokens, AreTheSpansOfTheRichText)
{
    const QList<PlanMath::Block> blocks = PlanFixtures::examplePlan();
    const RobotModels::RobotModel model = RobotModels::tolvekArmDemo();
    const QString sketch =
        ArduinoGenerator::generate(blocks, &model, Validator::validate(blocks, &model));
    const QString extra = QStringLiteral(
        "a#b /*/ x */ \"q\\\"e\" 1e-5 #x\n  # define <a> <b\n/* open\n\n still */ int y; // end");
    const Colors colors = namedColors();
    for (const QString &text : {sketch, extra}) {
        // Set anew for each text, so a comment left open in one could not colour the other.
        bool inComment = false;
        for (const QString &line : text.split(u'\n')) {
            // Both calls get the same state, so a difference can come only from how they split the
            // line.
            const LineTokens tokens = tokenizeLine(line, inComment);
            const LineResult html = highlightLine(line, inComment, colors);
            QString rebuilt;
            qsizetype covered = 0;
            for (const Token &token : tokens.tokens) {
                // Each token has to start where the one before it ended, which rules out gaps and
                // overlaps. The check after the loop makes sure the last one reaches the end of
                // the line.
                EXPECT_EQ(token.start, covered) << line.toStdString();
                covered = token.start + token.length;
                rebuilt += span(colorOf(token.kind, colors), QStringView(line).sliced(token.start, token.length));
            }
            EXPECT_EQ(covered, line.size()) << line.toStdString();
            // Spans built from the tokens must equal the HTML character by character. For the
            // empty line inside the comment the HTML is an empty comment span, so the tokens must
            // include one of length 0 there.
            EXPECT_EQ(rebuilt, html.html) << line.toStdString();
            EXPECT_EQ(tokens.inBlockComment, html.inBlockComment) << line.toStdString();
            inComment = tokens.inBlockComment;
        }
    }
}
