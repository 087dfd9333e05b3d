#include "projectfile.h"

#include "planfixtures.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace ProjectFile;

namespace {

std::string s(const QString &text)
{
    return text.toStdString();
}

// The values changed here are the ones the write test looks up again as field edits: joints[1]
// comes back as axis2 and joints[2] as axis3. The 6 is the next block id and must stay above the
// highest id in the plan, 5; one refusal case lowers it to 5 to break that rule.
ProjectSnapshot exampleProject()
{
    ProjectSnapshot project{RobotModels::tolvekArmDemo(), PlanFixtures::examplePlan(), 6};
    project.model.joints[1].channel = 7;
    project.model.joints[2].mechMax = 151.5;
    project.model.constraints[0].minDifference = 42.25;
    project.model.pwmFrequencyHz = 60;
    return project;
}

// A refused text is reported with its message first. std::get then throws because the variant
// holds a Problem, so the test ends there instead of going on with empty contents.
Contents parsed(const QByteArray &text)
{
    auto result = parse(text);
    if (const Problem *problem = std::get_if<Problem>(&result))
        ADD_FAILURE() << s(problem->message());
    return std::get<Contents>(std::move(result));
}

// Returns the first edit that matches both owner and key. Without a match the result is an invalid
// QVariant, which equals none of the expected values, so a field that was not written shows up as
// a failed comparison. Fields of the model itself have an empty owner.
QVariant fieldValue(const QList<FieldEdit> &edits, const QString &owner, const QString &key)
{
    for (const FieldEdit &edit : edits) {
        if (edit.owner == owner && edit.key == key)
            return edit.value;
    }
    return QVariant();
}

} // namespace

TEST(ProjectFileWrite, ReadableStableText)
{
    const Extras extras{QStringLiteral("Line one\n\"quoted\" \\ tab\t°→ 🤖"), 96.5, false, QString()};
    const QByteArray text = write(exampleProject(), extras);
    EXPECT_EQ(text, write(exampleProject(), extras)); // the same project, the same text
    const QStringList lines = QString::fromUtf8(text).split(u'\n');
    EXPECT_EQ(s(lines.at(0)), "{");
    EXPECT_EQ(s(lines.at(1)), "  \"format\": \"orvane-project\",");
    EXPECT_EQ(s(lines.at(2)), "  \"version\": 2,");
    EXPECT_EQ(s(lines.at(3)), "  \"robot\": {");
    EXPECT_EQ(s(lines.at(4)), "    \"modelId\": \"tolvek-arm-demo\",");
    EXPECT_TRUE(lines.contains("    \"naturalSecondsPer60Deg\": 0.17,"));
    EXPECT_TRUE(lines.contains("        \"mechMax\": 151.5,"));
    EXPECT_TRUE(lines.contains("        \"startTime\": 10.5,"));
    EXPECT_TRUE(lines.contains("  \"note\": \"Line one\\n\\\"quoted\\\" \\\\ tab\\t°→ 🤖\","));
    EXPECT_TRUE(text.endsWith("}\n"));

    // Everything comes back: fields as edits with their lines, blocks, the id, the extras.
    const Contents contents = parsed(text);
    EXPECT_EQ(contents.version, VERSION);
    EXPECT_EQ(s(contents.modelId), "tolvek-arm-demo");
    EXPECT_EQ(contents.blocks, exampleProject().blocks);
    EXPECT_EQ(contents.nextBlockId, 6);
    EXPECT_EQ(contents.extras, extras);
    EXPECT_EQ(fieldValue(contents.modelFields, "", "pwmFrequencyHz"), QVariant(60));
    EXPECT_EQ(fieldValue(contents.jointFields, "axis2", "channel"), QVariant(7));
    EXPECT_EQ(fieldValue(contents.jointFields, "axis3", "mechMax"), QVariant(151.5));
    EXPECT_EQ(fieldValue(contents.ruleFields, "axis2-axis3-difference", "minDifference"), QVariant(42.25));
    EXPECT_EQ(contents.modelFields.size(), modelFieldKeys().size());
    const QVariantList commands = fieldValue(contents.jointFields, "gripper", "commands").toList();
    ASSERT_EQ(commands.size(), 2);
    EXPECT_EQ(commands.at(0).toMap().value("id"), QVariant("grip"));
    for (const FieldEdit &edit : contents.jointFields) {
        EXPECT_GT(edit.line, 4);
        EXPECT_TRUE(lines.at(edit.line - 1).contains(u'"' + edit.key + u'"')) << s(edit.key);
    }
    EXPECT_EQ(contents.blockLines.size(), 5);
}

TEST(ProjectFileWrite, NumbersAreShortestAndExact)
{
    ProjectSnapshot project{RobotModels::tolvekArmDemo(), {}, 4};
    // These values are awkward to print: 1/3 needs many digits, 1e-7 and 2.5e-300 need an
    // exponent, and 1 + 1e-6 is lost if the text is rounded to six digits. The comparison below is
    // exact, without a tolerance.
    const double values[] = {0.1, 1.0 / 3.0, 1e-7, 123456.789, 2.5e-300, -0.0, 1.0 + 1e-6};
    int id = 1;
    for (double value : values) {
        PlanMath::Block block = PlanFixtures::axisBlock(id++, "axis1", value, value, value);
        project.blocks.append(block);
    }
    // The seven blocks took the ids 1 to 7, so id is now 8, which keeps every block id below
    // nextBlockId as parse() demands.
    project.nextBlockId = id;
    const Contents contents = parsed(write(project, {}));
    ASSERT_EQ(contents.blocks.size(), project.blocks.size());
    for (qsizetype i = 0; i < project.blocks.size(); ++i)
        EXPECT_EQ(contents.blocks[i].startTime, project.blocks[i].startTime) << i;
    EXPECT_TRUE(write(project, {}).contains("\"startTime\": 0.1,"));
}

TEST(ProjectFileRead, RefusesBadFilesWithTheFirstProblem)
{
    const QByteArray good = write(exampleProject(), {});
    const auto replaced = [&good](const char *from, const char *to) {
        QByteArray text = good;
        const qsizetype at = text.indexOf(from);
        EXPECT_GE(at, 0) << from;
        return text.replace(at, qsizetype(qstrlen(from)), to);
    };
    const auto lineOf = [&good](const char *needle) {
        return int(good.left(good.indexOf(needle)).count('\n')) + 1;
    };
    struct Case
    {
        const char *name;
        QByteArray text;
        QString message;
    };
    const Case cases[] = {
        {"empty", "", "the file is empty"},
        {"only spaces", " \n\n ", "the file is empty"},
        {"truncated", good.left(good.size() / 2), QString()},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10), "line 1: unexpected text, not JSON"},
        {"array", "[1, 2]", "line 1: this is not an Orvane project"},
        {"other format", replaced("orvane-project", "kicad-project"),
         "line 2: this is not an Orvane project"},
        {"newer version", replaced("\"version\": 2", "\"version\": 99"),
         "the project was saved by a newer Orvane Robot Programmer (file version 99; this one "
         "opens up to version 2)"},
        {"text for a number", replaced("\"startTime\": 7,", "\"startTime\": \"7\","),
         QStringLiteral("line %1: expected a number for startTime").arg(lineOf("\"startTime\": 7,"))},
        {"fraction for a whole number", replaced("\"channel\": 7,", "\"channel\": 7.5,"),
         QStringLiteral("line %1: expected a whole number for channel").arg(lineOf("\"channel\": 7,"))},
        {"NaN", replaced("\"startTime\": 7,", "\"startTime\": NaN,"),
         QStringLiteral("line %1: unexpected text, not JSON").arg(lineOf("\"startTime\": 7,"))},
        {"infinite", replaced("\"startTime\": 7,", "\"startTime\": 1e999,"),
         QStringLiteral("line %1: the number 1e999 is too large").arg(lineOf("\"startTime\": 7,"))},
        {"a block id twice", replaced("\"blockId\": 2,", "\"blockId\": 1,"),
         QStringLiteral("line %1: the block id 1 is used twice").arg(lineOf("\"blockId\": 2,") - 1)},
        {"a block id from the future", replaced("\"nextBlockId\": 6", "\"nextBlockId\": 5"),
         QStringLiteral("line %1: the block id 5 is not below nextBlockId (5)")
             .arg(lineOf("\"blockId\": 5,") - 1)},
        {"a missing field", replaced("\"commandId\": \"\",", ""),
         QStringLiteral("line %1: commandId is missing").arg(lineOf("\"blockId\": 1,") - 1)},
        {"a key twice", replaced("\"startDelayMs\": 1000,", "\"startDelayMs\": 1000, \"startDelayMs\": 5,"),
         QStringLiteral("line %1: the key \"startDelayMs\" appears twice").arg(lineOf("\"startDelayMs\""))},
        {"a broken escape", replaced("\"note\": \"\"", "\"note\": \"\\ud800x\""),
         QStringLiteral("line %1: a broken \\u escape").arg(lineOf("\"note\""))},
        {"bytes that are not UTF-8", replaced("\"note\": \"\"", "\"note\": \"\xff\xfe\""),
         QStringLiteral("line %1: a text that is not UTF-8").arg(lineOf("\"note\""))},
        {"nested too deeply", QByteArray(200, '[') + QByteArray(200, ']'),
         "line 1: the project is nested too deeply"},
        {"text after the end", good + "{}", QStringLiteral("line %1: unexpected text after the end of the project")
                                                .arg(good.count('\n') + 1)},
        {"20 MB", QByteArray(20 * 1024 * 1024, ' '), "the file is too large for a project (20.0 MB)"},
    };
    for (const Case &c : cases) {
        const auto result = parse(c.text);
        const Problem *problem = std::get_if<Problem>(&result);
        ASSERT_NE(problem, nullptr) << c.name;
        if (!c.message.isEmpty())
            EXPECT_EQ(s(problem->message()), s(c.message)) << c.name;
        else
            EXPECT_FALSE(problem->text.isEmpty()) << c.name;
    }

    // Unknown keys of the same version are ignored; a note and a timeline may be left out.
    const Contents extra = parsed(replaced("\"version\": 2,", "\"version\": 2, \"comment\": [1, {\"a\": null}],"));
    EXPECT_EQ(extra.blocks.size(), 5);
    const Contents bare = parsed(replaced(",\n  \"note\": \"\"", ""));
    EXPECT_EQ(bare.extras.note, QString());
}
