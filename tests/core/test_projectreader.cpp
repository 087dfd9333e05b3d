// The project reader against hostile and unusual text: line endings of every kind, escapes that
// only look like escapes, messages that quote the file, lists that repeat an entry, and the
// range of the block id counter.
#include "projectfile.h"

#include "planfixtures.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ProjectFile;

namespace {

std::string s(const QString &text)
{
    return text.toStdString();
}

QByteArray goodFile()
{
    return write({RobotModels::tolvekArmDemo(), PlanFixtures::examplePlan(), 6}, {});
}

QByteArray replaced(QByteArray text, const QByteArray &from, const QByteArray &to)
{
    const qsizetype at = text.indexOf(from);
    EXPECT_GE(at, 0) << from.constData();
    return text.replace(at, from.size(), to);
}

int lineOf(const QByteArray &text, const QByteArray &needle)
{
    return int(text.left(text.indexOf(needle)).count('\n')) + 1;
}

QString problemOf(const QByteArray &text)
{
    const auto result = parse(text);
    const Problem *problem = std::get_if<Problem>(&result);
    return problem ? problem->message() : QStringLiteral("(accepted)");
}

} // namespace

// A lone CR ends a line as LF and CR LF do, so every kind of file reports the real line.
TEST(ProjectReader, EveryLineEndingCountsLines)
{
    const QByteArray good = goodFile();
    const QByteArray bad = replaced(good, "\"startTime\": 7,", "\"startTime\": \"7\",");
    const int line = lineOf(bad, "\"startTime\": \"7\"");
    ASSERT_GT(line, 20);
    const std::pair<const char *, QByteArray> endings[] = {
        {"LF", "\n"}, {"CR LF", "\r\n"}, {"CR", "\r"}};
    for (const auto &[name, ending] : endings) {
        QByteArray text = bad;
        text.replace("\n", ending);
        EXPECT_EQ(s(problemOf(text)),
                  s(QStringLiteral("line %1: expected a number for startTime").arg(line)))
            << name;
        // Blank lines of each kind count too.
        EXPECT_EQ(s(problemOf(ending + ending + text)),
                  s(QStringLiteral("line %1: expected a number for startTime").arg(line + 2)))
            << name;
        QByteArray fine = good;
        fine.replace("\n", ending);
        EXPECT_TRUE(std::holds_alternative<Contents>(parse(fine))) << name;
    }
}

// "\u" takes exactly four hexadecimal digits: no space, sign or "0x" before them.
TEST(ProjectReader, UnicodeEscapesAreExactlyFourHexDigits)
{
    const QByteArray good = goodFile();
    const int line = lineOf(good, "\"note\"");
    const char *refused[] = {"\\u 041", "\\u0x41", "\\u+041", "\\u-041", "\\u041 ",
                             "\\u41",   "\\u004g", "\\u00\"", "\\u",      "\\ud83d\\u e00"};
    for (const char *escape : refused) {
        const QByteArray text =
            replaced(good, "\"note\": \"\"", QByteArray("\"note\": \"") + escape + "\"");
        EXPECT_EQ(s(problemOf(text)), s(QStringLiteral("line %1: a broken \\u escape").arg(line)))
            << escape;
    }
    const std::pair<const char *, const char *> accepted[] = {
        {"\\u0041", "A"}, {"\\u00e9\\u00C9", "éÉ"}, {"\\ud83d\\ude00", "😀"}, {"\\u20AC", "€"}};
    for (const auto &[escape, text] : accepted) {
        const auto result =
            parse(replaced(good, "\"note\": \"\"", QByteArray("\"note\": \"") + escape + "\""));
        ASSERT_TRUE(std::holds_alternative<Contents>(result)) << escape;
        EXPECT_EQ(s(std::get<Contents>(result).extras.note), text) << escape;
    }
}

// Text from the file appears in a message cut short, with control characters made visible.
TEST(ProjectReader, MessagesQuoteTheFileSafely)
{
    EXPECT_EQ(s(shownText(QStringLiteral("grip"))), "grip");
    EXPECT_EQ(s(shownText(QString(40, u'a'))), std::string(40, 'a'));
    EXPECT_EQ(s(shownText(QString(41, u'a'))), std::string(40, 'a') + "…");
    EXPECT_EQ(s(shownText(QString(5000, QChar(0)))).substr(0, 12), "\\u0000\\u0000");
    EXPECT_EQ(s(shownText(QStringLiteral("a\nb\tc\rd\x1b" "e"))), "a\\nb\\tc\\rd\\u001Be");
    // Format characters that would turn the message around, and line separators.
    EXPECT_EQ(s(shownText(QString::fromUtf8("x\u202Ey\u2028z"))), "x\\u202Ey\\u2028z");
    // A character outside the first plane is never cut in half.
    EXPECT_EQ(s(shownText(QString(39, u'a') + QString::fromUtf8("😀😀"))),
              std::string(39, 'a') + "😀…");

    const QByteArray good = goodFile();
    const QByteArray hostileKey = "\\u0000" + QByteArray(5000, 'k');
    const QByteArray twice = replaced(good, "\"version\": 2,",
                                      "\"version\": 2, \"" + hostileKey + "\": 1, \"" + hostileKey +
                                          "\": 2,");
    const QString message = problemOf(twice);
    EXPECT_EQ(s(message), s(QStringLiteral("line 3: the key \"\\u0000%1…\" appears twice")
                                .arg(QString(39, u'k'))));
    const QString number = problemOf(
        replaced(good, "\"startTime\": 7,", "\"startTime\": 1" + QByteArray(5000, '0') + ","));
    EXPECT_LT(number.size(), 120) << s(number);
    EXPECT_TRUE(number.endsWith(QStringLiteral("0… is too large"))) << s(number);
}

// A joint or a rule listed twice is refused, so each field has one value in the file (here in a
// file of version 1, whose joints need list only the fields they change).
TEST(ProjectReader, AJointOrRuleListedTwiceIsRefused)
{
    const QByteArray good = replaced(goodFile(), "\"version\": 2,", "\"version\": 1,");
    const qsizetype joints = good.indexOf("\"joints\": [") + qsizetype(qstrlen("\"joints\": ["));
    const QByteArray joint = "\n      {\"id\": \"axis2\", \"channel\": 1},";
    QByteArray text = good;
    text.insert(joints, joint);
    const int second = lineOf(good, "\"id\": \"axis2\"");
    EXPECT_EQ(s(problemOf(text)),
              s(QStringLiteral("line %1: the joint \"axis2\" appears twice").arg(second)));

    text = good;
    const qsizetype rules = good.indexOf("\"constraints\": [") + qsizetype(qstrlen("\"constraints\": ["));
    text.insert(rules, "\n      {\"id\": \"axis2-not-above-axis3\"},\n      {\"id\": \"axis2-not-above-axis3\"},");
    EXPECT_EQ(s(problemOf(text)),
              s(QStringLiteral("line %1: the rule \"axis2-not-above-axis3\" appears twice")
                    .arg(lineOf(good, "\"constraints\": [") + 2)));
}

// The next block id leaves the top of int's range free: taking an id never overflows.
TEST(ProjectReader, NextBlockIdStaysInItsRange)
{
    const QByteArray good = goodFile();
    const int line = lineOf(good, "\"nextBlockId\"");
    const QString range = QStringLiteral("line %1: nextBlockId must be from 1 to 2147483646").arg(line);
    const QByteArray empty = write({RobotModels::tolvekArmDemo(), {}, 6}, {});
    const std::pair<const char *, QString> cases[] = {
        {"0", range},
        {"-2147483647", range},
        {"2147483647", range},
        {"2147483648", QStringLiteral("line %1: nextBlockId is too large").arg(line)},
        {"1", QString()},
        {"2147483646", QString()},
    };
    for (const auto &[value, message] : cases) {
        const auto result = parse(replaced(empty, "\"nextBlockId\": 6", QByteArray("\"nextBlockId\": ") + value));
        if (message.isEmpty()) {
            ASSERT_TRUE(std::holds_alternative<Contents>(result)) << value;
            EXPECT_EQ(std::get<Contents>(result).nextBlockId, QByteArray(value).toInt()) << value;
        } else {
            ASSERT_TRUE(std::holds_alternative<Problem>(result)) << value;
            EXPECT_EQ(s(std::get<Problem>(result).message()), s(message)) << value;
        }
    }
    static_assert(MAX_NEXT_BLOCK_ID == std::numeric_limits<int>::max() - 1);
}
