/*
 * Checks the search helpers with fixed tables and random texts, and the rule that keeps a text
 * view at its place when the text is replaced. The searches are compared with expected match lists
 * or with a slow reference search written here. The walking tests use plain indexes, where -1
 * stands for no current match. The top-line tests build numbered lines, change them and compare
 * zero-based line numbers. No state passes from one test to the next.
 */
#include "textfind.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <random>
#include <vector>

using TextFind::Match;

// GoogleTest finds this overload through the argument's type, so it has to be in the namespace of
// QString, outside the anonymous one. Without it a failed comparison would not show the text
// itself.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

QList<Match> at(std::initializer_list<std::pair<qsizetype, qsizetype>> ranges)
{
    QList<Match> list;
    for (const auto &[start, length] : ranges)
        list.append({start, length});
    return list;
}

// A plain reference: compare lower-cased characters at every position, skip past each match.
QList<Match> naiveFind(const QString &text, const QString &query)
{
    QList<Match> found;
    if (query.isEmpty())
        return found;
    // Positions are counted in the lower-cased copy. They are also positions in the original as
    // long as lower-casing keeps the length, as it does for the ASCII letters of the random test.
    const QString t = text.toLower(), q = query.toLower();
    for (qsizetype i = 0; i + q.size() <= t.size();) {
        if (t.mid(i, q.size()) == q) {
            found.append({i, q.size()});
            // Jumping over the whole match prevents overlaps: "aa" in "aaa" matches at 0, then i
            // is 2 and 2 + 2 > 3 ends the loop.
            i += q.size();
        } else {
            ++i;
        }
    }
    return found;
}

QString numberedLines(int count, int from = 1)
{
    QStringList lines;
    for (int i = from; i < from + count; ++i)
        lines.append(QStringLiteral("line %1;").arg(i));
    return lines.join(u'\n');
}

} // namespace

TEST(FindAll, IgnoresCaseDoesNotOverlapAndFindsNothingForAnEmptyQuery)
{
    struct Case
    {
        const char *name;
        QString text;
        QString query;
        QList<Match> expected;
    };
    // Starts and lengths count QChars, not UTF-8 bytes: in "Ä 90.0° ä" the last letter is at 8,
    // although Ä and ° take two bytes each in UTF-8.
    const std::vector<Case> cases = {
        {"case folded both ways", "Servo SERVO servo", "sErVo", at({{0, 5}, {6, 5}, {12, 5}})},
        {"not overlapping", "aaaa", "aa", at({{0, 2}, {2, 2}})},
        {"odd run", "aaa", "aa", at({{0, 2}})},
        {"across a line break", "ab\ncd", "b\nc", at({{1, 3}})},
        {"non-ASCII letters", "Ä 90.0° ä", "ä", at({{0, 1}, {8, 1}})},
        {"degree sign", "60.0° → 100.0°", "°", at({{4, 1}, {13, 1}})},
        {"empty query", "anything", "", {}},
        {"empty text", "", "x", {}},
        {"longer than the text", "ab", "abc", {}},
        {"at the very end", "pwmDriver", "DRIVER", at({{3, 6}})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextFind::findAll(c.text, c.query), c.expected) << c.name;
}

TEST(FindAll, AgreesWithANaiveSearchOnRandomTexts)
{
    std::mt19937 random(20240611);
    // Two letters in both cases, a line break and a space: with so few characters, queries of one
    // to three match often, also across lines and next to each other.
    const QString alphabet = QStringLiteral("aAbB\n ");
    const auto pick = [&](int length) {
        QString s;
        for (int i = 0; i < length; ++i)
            s += alphabet[std::uniform_int_distribution<int>(0, int(alphabet.size()) - 1)(random)];
        return s;
    };
    for (int round = 0; round < 2000; ++round) {
        const QString text = pick(std::uniform_int_distribution<int>(0, 40)(random));
        const QString query = pick(std::uniform_int_distribution<int>(1, 3)(random));
        ASSERT_EQ(TextFind::findAll(text, query), naiveFind(text, query))
            << text.toStdString() << " / " << query.toStdString();
    }
}

TEST(FindWalk, FirstAtOrAfterWrapsAndStepGoesRoundBothWays)
{
    const QList<Match> matches = at({{5, 2}, {10, 2}, {20, 2}});
    EXPECT_EQ(TextFind::firstAtOrAfter(matches, 0), 0);
    EXPECT_EQ(TextFind::firstAtOrAfter(matches, 5), 0);
    // Only the start of a match counts. Position 6 is still inside the match 5–6, yet the answer
    // is the next one, at 10.
    EXPECT_EQ(TextFind::firstAtOrAfter(matches, 6), 1);
    EXPECT_EQ(TextFind::firstAtOrAfter(matches, 20), 2);
    EXPECT_EQ(TextFind::firstAtOrAfter(matches, 21), 0) << "past the last match wraps";
    EXPECT_EQ(TextFind::firstAtOrAfter({}, 0), -1);

    struct Step
    {
        // A current index of -1 or beyond the list enters at the first match going forward and at
        // the last going backward. Plain modulo arithmetic would not do: (7 + 1) % 3 is 2, but 0
        // is expected.
        qsizetype current, count;
        bool forward;
        qsizetype expected;
    };
    for (const Step &s : std::vector<Step>{{0, 3, true, 1},
                                           {2, 3, true, 0},
                                           {0, 3, false, 2},
                                           {1, 3, false, 0},
                                           {-1, 3, true, 0},
                                           {-1, 3, false, 2},
                                           {7, 3, true, 0},
                                           {0, 1, true, 0},
                                           {0, 1, false, 0},
                                           {-1, 0, true, -1},
                                           {0, 0, false, -1}})
        EXPECT_EQ(TextFind::step(s.current, s.count, s.forward), s.expected)
            << s.current << " of " << s.count << (s.forward ? " forward" : " backward");
}

TEST(FindWalk, StatusText)
{
    // The third argument decides between an empty text and "No matches" when the count is 0.
    // Indexes are shown from one, and -1 with matches present reads as the first.
    EXPECT_EQ(TextFind::statusText(-1, 0, false), QString());
    EXPECT_EQ(TextFind::statusText(-1, 0, true), QStringLiteral("No matches"));
    EXPECT_EQ(TextFind::statusText(0, 12, true), QStringLiteral("1 of 12"));
    EXPECT_EQ(TextFind::statusText(11, 12, true), QStringLiteral("12 of 12"));
    EXPECT_EQ(TextFind::statusText(-1, 4, true), QStringLiteral("1 of 4"));
}

TEST(KeptTopLine, StaysWhileTheLinesAboveAreUnchanged)
{
    const QString before = numberedLines(100);
    // Lines below the top change; above, nothing does.
    QString after = before;
    after.replace(QStringLiteral("line 80;"), QStringLiteral("line eighty;"));
    EXPECT_EQ(TextFind::keptTopLine(before, after, 40), 40);
    EXPECT_EQ(TextFind::keptTopLine(before, before, 99), 99);
    EXPECT_EQ(TextFind::keptTopLine(before, before, 0), 0);
    // The top line itself changed, the lines above did not.
    after = before;
    after.replace(QStringLiteral("line 41;"), QStringLiteral("line forty-one;"));
    EXPECT_EQ(TextFind::keptTopLine(before, after, 40), 40);
}

TEST(KeptTopLine, FollowsItsTextWhenLinesAreAddedOrRemovedAbove)
{
    const QString before = QStringLiteral("head\n") + numberedLines(100);
    // Three rows more above the top (a longer table in the header).
    const QString longer = QStringLiteral("head\nrow a\nrow b\nrow c\n") + numberedLines(100);
    EXPECT_EQ(TextFind::keptTopLine(before, longer, 50), 53);
    EXPECT_EQ(TextFind::keptTopLine(longer, before, 53), 50);
    // The text at the top is gone: the same line number, clamped to the new text.
    const QString other = numberedLines(30, 500);
    EXPECT_EQ(TextFind::keptTopLine(before, other, 20), 20);
    // The other text has 30 lines, so 29 is the last one that 80 can be clamped to.
    EXPECT_EQ(TextFind::keptTopLine(before, other, 80), 29);
    EXPECT_EQ(TextFind::keptTopLine(before, QString(), 80), 0);
    EXPECT_EQ(TextFind::keptTopLine(QString(), before, 0), 0);
    EXPECT_EQ(TextFind::keptTopLine(before, before, -3), 0);
}

TEST(KeptTopLine, PrefersThePlaceNearestTheOldTopAmongRepeats)
{
    // The same three lines occur twice; a line added at the very top shifts both by one.
    const QString block = QStringLiteral("}\n\nvoid f() {\n");
    const QString before = QStringLiteral("a\n") + block + QStringLiteral("b\nc\nd\n") + block;
    const QString after = QStringLiteral("new\na\n") + block + QStringLiteral("b\nc\nd\n") + block;
    EXPECT_EQ(TextFind::keptTopLine(before, after, 1), 2);
    EXPECT_EQ(TextFind::keptTopLine(before, after, 7), 8);
}
