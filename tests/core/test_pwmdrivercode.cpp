// The PWM driver code: its keys, the sketch of each choice and the upload facts that follow it.
#include "arduinogenerator.h"
#include "planfixtures.h"
#include "robotmodels.h"
#include "uploadfacts.h"
#include "validator.h"

#include <gtest/gtest.h>

#include <QStringList>

using RobotModels::PwmDriverCode;

namespace {

QString sketchFor(const RobotModels::RobotModel &model)
{
    const QList<PlanMath::Block> blocks = PlanFixtures::examplePlan();
    bool isSketch = false;
    const QString sketch = ArduinoGenerator::generate(
        blocks, &model, Validator::validate(blocks, &model), &isSketch);
    EXPECT_TRUE(isSketch);
    return sketch;
}

RobotModels::RobotModel demoWith(PwmDriverCode driverCode)
{
    RobotModels::RobotModel model = RobotModels::tolvekArmDemo();
    model.pwmDriverCode = driverCode;
    return model;
}

} // namespace

TEST(PwmDriverCode, KeysReadBack)
{
    EXPECT_EQ(RobotModels::pwmDriverCodeKey(PwmDriverCode::AdafruitLibrary), "adafruit-library");
    EXPECT_EQ(RobotModels::pwmDriverCodeKey(PwmDriverCode::BuiltIn), "built-in");
    for (const PwmDriverCode code : {PwmDriverCode::AdafruitLibrary, PwmDriverCode::BuiltIn})
        EXPECT_EQ(RobotModels::pwmDriverCodeFromKey(RobotModels::pwmDriverCodeKey(code)), code);
    for (const char *other : {"", "builtin", "Built-In", "adafruit", " built-in"})
        EXPECT_FALSE(RobotModels::pwmDriverCodeFromKey(QString::fromLatin1(other))) << other;
    EXPECT_EQ(RobotModels::tolvekArmDemo().pwmDriverCode, PwmDriverCode::AdafruitLibrary);
}

// The built-in sketch replaces the library's include, object and set-up and nothing else: the
// configuration, the plan, the runtime and the entry points are the library sketch's.
TEST(PwmDriverCode, TheBuiltInSketchDiffersOnlyInTheDriver)
{
    const QString library = sketchFor(demoWith(PwmDriverCode::AdafruitLibrary));
    const QString builtIn = sketchFor(demoWith(PwmDriverCode::BuiltIn));
    EXPECT_TRUE(library.contains("#include <Adafruit_PWMServoDriver.h>"));
    EXPECT_FALSE(builtIn.contains("Adafruit"));
    EXPECT_TRUE(builtIn.contains("class Pca9685Driver {"));
    EXPECT_TRUE(builtIn.contains("Pca9685Driver pwmDriver(PWM_DRIVER_I2C_ADDRESS);"));

    const RobotModels::RobotModel builtInModel = demoWith(PwmDriverCode::BuiltIn);
    const QString builtInDriver = ArduinoGenerator::buildDriverSection(&builtInModel);
    ASSERT_TRUE(builtIn.contains(builtInDriver));
    QString withoutDriver = builtIn;
    withoutDriver.remove(builtInDriver + "\n\n");
    withoutDriver.replace("#include <Wire.h>   // the Arduino core's I2C library",
                          "#include <Wire.h>\n#include <Adafruit_PWMServoDriver.h>   // Library "
                          "Manager: \"Adafruit PWM Servo Driver Library\"");
    withoutDriver.replace("Pca9685Driver pwmDriver(PWM_DRIVER_I2C_ADDRESS);",
                          "Adafruit_PWMServoDriver pwmDriver = "
                          "Adafruit_PWMServoDriver(PWM_DRIVER_I2C_ADDRESS);");
    withoutDriver.replace("for the two values above the driver", "for the two values above setPWMFreq()");
    withoutDriver.replace("  pwmDriver.begin();\n  pwmDriver.setPrescale(PWM_DRIVER_PRESCALE);   // "
                          "the rate above",
                          "  pwmDriver.begin();\n  pwmDriver.setOscillatorFrequency("
                          "PWM_DRIVER_OSCILLATOR_HZ);\n  pwmDriver.setPWMFreq(PWM_DRIVER_FREQUENCY_HZ);");
    EXPECT_EQ(withoutDriver, library);
}

// The driver loads the prescale the configuration states, which is the one every pulse is timed
// from, at every rate the chip can make.
TEST(PwmDriverCode, TheBuiltInDriverLoadsTheConfiguredPrescale)
{
    for (const int oscillator : {25000000, 27000000, 23003135}) {
        for (const int frequency : {24, 32, 50, 60, 400}) {
            RobotModels::RobotModel model = demoWith(PwmDriverCode::BuiltIn);
            model.oscillatorHz = oscillator;
            model.pwmFrequencyHz = frequency;
            if (!RobotModels::prescaleFits(model))
                continue;
            const QString config = ArduinoGenerator::buildConfigSection(&model);
            EXPECT_TRUE(config.contains(
                QStringLiteral("static const uint8_t  PWM_DRIVER_PRESCALE     = %1;")
                    .arg(RobotModels::loadedPrescale(model))))
                << oscillator << ' ' << frequency;
        }
    }
    const QString main = ArduinoGenerator::buildMainSection(PwmDriverCode::BuiltIn);
    EXPECT_TRUE(main.contains("pwmDriver.setPrescale(PWM_DRIVER_PRESCALE);"));
    EXPECT_FALSE(main.contains("setPWMFreq"));
    EXPECT_EQ(ArduinoGenerator::buildMainSection(), ArduinoGenerator::buildMainSection(PwmDriverCode::AdafruitLibrary));
    EXPECT_EQ(ArduinoGenerator::buildDriverSection(nullptr), QString());
    const RobotModels::RobotModel library = demoWith(PwmDriverCode::AdafruitLibrary);
    EXPECT_EQ(ArduinoGenerator::buildDriverSection(&library), QString());
}

TEST(PwmDriverCode, TheUploadCardNamesNoLibraryForTheBuiltInDriver)
{
    const auto libraryFact = [](PwmDriverCode code) {
        for (const UploadFacts::Fact &fact : UploadFacts::facts(demoWith(code))) {
            if (fact.key == QLatin1String("library"))
                return fact;
        }
        return UploadFacts::Fact{};
    };
    const UploadFacts::Fact library = libraryFact(PwmDriverCode::AdafruitLibrary);
    EXPECT_EQ(library.value, ArduinoGenerator::DRIVER_LIBRARY_NAME.toString());
    EXPECT_TRUE(library.detail.contains("Library Manager"));
    const UploadFacts::Fact builtIn = libraryFact(PwmDriverCode::BuiltIn);
    EXPECT_EQ(builtIn.label, "Library");
    EXPECT_EQ(builtIn.value, "No library to install");
    EXPECT_EQ(builtIn.detail, "The sketch carries its own PCA9685 driver and builds with the "
                              "Arduino core alone.");
    // The other facts do not depend on the choice.
    QList<UploadFacts::Fact> a = UploadFacts::facts(demoWith(PwmDriverCode::AdafruitLibrary));
    QList<UploadFacts::Fact> b = UploadFacts::facts(demoWith(PwmDriverCode::BuiltIn));
    ASSERT_EQ(a.size(), b.size());
    a.removeAt(1);
    b.removeAt(1);
    EXPECT_EQ(a, b);
}
