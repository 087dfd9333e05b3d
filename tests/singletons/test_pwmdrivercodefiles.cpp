// The PWM driver code in project files, through the loader that every file goes through: it is
// written, read back and round-trips; a file without it (saved before the setting existed) opens
// with the library; a value that is not a driver code is refused with its line.
#include "planfixtures.h"
#include "projectfile.h"
#include "projectloader.h"

#include <QTest>

using RobotModels::PwmDriverCode;

namespace {

ProjectSnapshot exampleProject(PwmDriverCode driverCode)
{
    ProjectSnapshot project{RobotModels::tolvekArmDemo(), PlanFixtures::examplePlan(), 6};
    project.model.pwmDriverCode = driverCode;
    return project;
}

int lineOf(const QByteArray &text, const char *needle)
{
    return int(text.left(text.indexOf(needle)).count('\n')) + 1;
}

} // namespace

class PwmDriverCodeFiles : public QObject
{
    Q_OBJECT

private slots:
    void roundTrips_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("library") << int(PwmDriverCode::AdafruitLibrary)
                                 << QByteArray("    \"pwmDriverCode\": \"adafruit-library\",");
        QTest::newRow("built in") << int(PwmDriverCode::BuiltIn)
                                  << QByteArray("    \"pwmDriverCode\": \"built-in\",");
    }

    void roundTrips()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, line);
        const ProjectSnapshot project = exampleProject(PwmDriverCode(code));
        const QByteArray text = ProjectFile::write(project, {});
        QVERIFY2(text.split('\n').contains(line), text.constData());
        const auto loaded = ProjectLoader::load(text);
        const auto *result = std::get_if<ProjectLoader::Loaded>(&loaded);
        QVERIFY2(result, result ? "" : qPrintable(std::get<ProjectFile::Problem>(loaded).message()));
        QCOMPARE(int(result->project.model.pwmDriverCode), code);
        QCOMPARE(result->project, project);
        QCOMPARE(ProjectFile::write(result->project, {}), text);
    }

    // A file saved before the setting existed has no such key: it opens with the library.
    void anOlderFileOpensWithTheLibrary()
    {
        QByteArray text = ProjectFile::write(exampleProject(PwmDriverCode::BuiltIn), {});
        const QByteArray key = "    \"pwmDriverCode\": \"built-in\",\n";
        QVERIFY(text.contains(key));
        text.replace(key, "");
        text.replace("\"version\": 2,", "\"version\": 1,"); // such files were of version 1
        const auto loaded = ProjectLoader::load(text);
        const auto *result = std::get_if<ProjectLoader::Loaded>(&loaded);
        QVERIFY(result);
        QCOMPARE(int(result->project.model.pwmDriverCode), int(PwmDriverCode::AdafruitLibrary));
    }

    void refusesOtherValues_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown") << QByteArray("\"builtin\"")
                                 << QStringLiteral("pwmDriverCode \"builtin\" is neither "
                                                   "\"adafruit-library\" nor \"built-in\"");
        QTest::newRow("upper case") << QByteArray("\"Built-In\"")
                                    << QStringLiteral("pwmDriverCode \"Built-In\" is neither "
                                                      "\"adafruit-library\" nor \"built-in\"");
        QTest::newRow("empty") << QByteArray("\"\"")
                               << QStringLiteral("pwmDriverCode \"\" is neither "
                                                 "\"adafruit-library\" nor \"built-in\"");
        QTest::newRow("a number") << QByteArray("1")
                                  << QStringLiteral("expected a text in quotes for pwmDriverCode");
        QTest::newRow("a flag") << QByteArray("true")
                                << QStringLiteral("expected a text in quotes for pwmDriverCode");
    }

    void refusesOtherValues()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, message);
        QByteArray text = ProjectFile::write(exampleProject(PwmDriverCode::AdafruitLibrary), {});
        const int line = lineOf(text, "\"pwmDriverCode\"");
        text.replace("\"pwmDriverCode\": \"adafruit-library\"", "\"pwmDriverCode\": " + value);
        const auto loaded = ProjectLoader::load(text);
        const auto *problem = std::get_if<ProjectFile::Problem>(&loaded);
        QVERIFY(problem);
        QCOMPARE(problem->line, line);
        QCOMPARE(problem->text, message);
    }
};

QTEST_GUILESS_MAIN(PwmDriverCodeFiles)
#include "test_pwmdrivercodefiles.moc"
