// The project file's port: written once one is chosen, read back as it was, absent from files
// written before ports were kept, and a text that cannot be a port is read as none, by the same
// check as the project's own setter.
#include "projectfile.h"

#include "planfixtures.h"

#include <gtest/gtest.h>

using namespace ProjectFile;

namespace {

ProjectSnapshot exampleProject()
{
    return {RobotModels::tolvekArmDemo(), PlanFixtures::examplePlan(), 6};
}

Extras withPort(const QString &port)
{
    Extras extras;
    extras.port = port;
    return extras;
}

std::variant<Contents, Problem> parsedWithPortText(const QByteArray &json)
{
    QByteArray text = write(exampleProject(), {});
    const qsizetype end = text.lastIndexOf('}');
    return parse(text.insert(end, QByteArray(",\n  \"port\": ") + json + '\n'));
}

} // namespace

TEST(ProjectFilePort, RoundTrip)
{
    for (const QString port : {u"/dev/ttyACM0"_qs, u"/dev/serial/by-id/usb-Arduino_Uno-if00"_qs,
                               u"COM3"_qs, u"/dev/ttyé"_qs, QString(MAX_PORT_CHARS, u'p')}) {
        const QByteArray text = write(exampleProject(), withPort(port));
        EXPECT_TRUE(text.contains("\"port\": ")) << port.toStdString();
        const auto read = parse(text);
        ASSERT_TRUE(std::holds_alternative<Contents>(read)) << port.toStdString();
        EXPECT_EQ(std::get<Contents>(read).extras.port, port);
        EXPECT_EQ(write(exampleProject(), std::get<Contents>(read).extras), text);
    }
}

// A file written before ports were kept has no port key, and one without a port is written so.
TEST(ProjectFilePort, AnOlderFileHasNone)
{
    const QByteArray text = write(exampleProject(), {});
    EXPECT_FALSE(text.contains("\"port\""));
    const auto read = parse(text);
    ASSERT_TRUE(std::holds_alternative<Contents>(read));
    EXPECT_EQ(std::get<Contents>(read).extras.port, QString());
    EXPECT_EQ(std::get<Contents>(read).blocks.size(), exampleProject().blocks.size());
}

// A port no setter would take is read as none, and the rest of the project opens; a port of
// another kind of value is a broken file, as any value of the wrong kind is.
TEST(ProjectFilePort, AHostilePortIsReadAsNone)
{
    struct Case
    {
        const char *name;
        QByteArray json;
    };
    const Case cases[] = {
        {"256 characters", '"' + QByteArray(MAX_PORT_CHARS + 1, 'p') + '"'},
        {"a megabyte", '"' + QByteArray(1024 * 1024, 'p') + '"'},
        {"a line feed", R"("/dev/ttyACM0\nrm -rf")"},
        {"a NUL", R"("/dev/tty\u0000ACM0")"},
        {"an escape sequence", R"("\u001b[2J/dev/ttyACM0")"},
        {"a DEL", R"("/dev/ttyACM0\u007f")"},
        {"a C1 control", R"("/dev/tty\u0085ACM0")"},
    };
    for (const Case &c : cases) {
        const auto read = parsedWithPortText(c.json);
        ASSERT_TRUE(std::holds_alternative<Contents>(read)) << c.name;
        EXPECT_EQ(std::get<Contents>(read).extras.port, QString()) << c.name;
        EXPECT_EQ(std::get<Contents>(read).blocks.size(), exampleProject().blocks.size()) << c.name;
    }
    for (const QByteArray json : {QByteArray("12"), QByteArray("null"), QByteArray("[\"COM3\"]")}) {
        const auto read = parsedWithPortText(json);
        ASSERT_TRUE(std::holds_alternative<Problem>(read)) << json.constData();
        EXPECT_TRUE(std::get<Problem>(read).text.contains(u"port")) << json.constData();
    }
}

TEST(ProjectFilePort, TheSetterAndTheFileShareTheirCheck)
{
    EXPECT_TRUE(isAcceptablePort(QString()));
    EXPECT_TRUE(isAcceptablePort(QString(MAX_PORT_CHARS, u'p')));
    EXPECT_FALSE(isAcceptablePort(QString(MAX_PORT_CHARS + 1, u'p')));
    EXPECT_FALSE(isAcceptablePort(u"COM3\t"_qs));
    EXPECT_TRUE(isAcceptablePort(u"/dev/tty USB0"_qs));
}
