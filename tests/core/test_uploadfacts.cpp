#include "uploadfacts.h"

#include "arduinogenerator.h"
#include "planfixtures.h"
#include "robotmodels.h"
#include "validator.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Looks a fact up by its key, so the tests do not depend on its position. A missing key is
// recorded as a failure and an empty fact returned, so the test goes on. ADD_FAILURE is used
// because FAIL and the ASSERT macros return without a value and do not compile in a function that
// returns one.
UploadFacts::Fact factOf(const QList<UploadFacts::Fact> &facts, const QString &key)
{
    for (const UploadFacts::Fact &fact : facts) {
        if (fact.key == key)
            return fact;
    }
    ADD_FAILURE() << "no fact " << key.toStdString();
    return {};
}

QString sketchFor(const RobotModels::RobotModel &model)
{
    const QList<PlanMath::Block> blocks = PlanFixtures::examplePlan();
    // The generator reports through this flag whether its text really is a sketch. Without the
    // check, a plan or model with errors would show up only as confusing mismatches in the
    // caller's searches.
    bool isSketch = false;
    const QString sketch = ArduinoGenerator::generate(
        blocks, &model, Validator::validate(blocks, &model), &isSketch);
    EXPECT_TRUE(isSketch);
    return sketch;
}

} // namespace

TEST(UploadFacts, DemoArmInTheCardsOrder)
{
    const QList<UploadFacts::Fact> facts = UploadFacts::facts(RobotModels::tolvekArmDemo());
    QStringList keys, values;
    for (const UploadFacts::Fact &fact : facts) {
        keys.append(fact.key);
        values.append(fact.value);
        EXPECT_FALSE(fact.label.isEmpty()) << fact.key.toStdString();
        EXPECT_FALSE(fact.detail.isEmpty()) << fact.key.toStdString();
    }
    // Comparing whole lists fixes the order and the number of facts, not just their presence.
    EXPECT_EQ(keys, QStringList({"board", "library", "serial", "address", "wiring", "power"}));
    EXPECT_EQ(values, QStringList({"Arduino Uno", "Adafruit PWM Servo Driver Library",
                                   "115200 baud", "0x40",
                                   "SDA → A4 · SCL → A5 · VCC → 5 V · GND → GND",
                                   "A separate supply on the PCA9685's V+ terminal"}));
    EXPECT_TRUE(factOf(facts, "library").detail.contains("“Adafruit BusIO”"));
    EXPECT_TRUE(factOf(facts, "library").detail.contains("Library Manager"));
    EXPECT_TRUE(factOf(facts, "power").detail.contains("Never from the Uno's 5 V pin"));
}

// The facts come from the same constants as the sketch, so what the card promises is what the
// sketch does, whatever the model says.
TEST(UploadFacts, MatchWhatTheSketchDoes)
{
    for (const bool release : {false, true}) {
        for (const int address : {0x40, 0x41, 0x7F}) {
            RobotModels::RobotModel model = RobotModels::tolvekArmDemo();
            model.releaseAfterSequence = release;
            model.i2cAddress = address;
            const QList<UploadFacts::Fact> facts = UploadFacts::facts(model);
            const QString sketch = sketchFor(model);
            const QString baud = factOf(facts, "serial").value.section(u' ', 0, 0);
            EXPECT_TRUE(sketch.contains("Serial.begin(" + baud + ");"));

            const QString message = ArduinoGenerator::completionMessage(release);
            EXPECT_TRUE(factOf(facts, "serial").detail.contains("“" + message + "”"));
            EXPECT_TRUE(sketch.contains("Serial.println(F(\"" + message + "\"));"));
            EXPECT_EQ(message.contains("released"), release);

            const QString shownAddress = factOf(facts, "address").value;
            EXPECT_TRUE(sketch.contains("PWM_DRIVER_I2C_ADDRESS  = " + shownAddress + ";"))
                << shownAddress.toStdString();
            EXPECT_TRUE(sketch.contains("#include <Adafruit_PWMServoDriver.h>"));
            // The card and the sketch name the library alike.
            EXPECT_TRUE(sketch.contains("// Library Manager: \"" +
                                        factOf(facts, "library").value + "\"\n"));
        }
    }
}

TEST(UploadFacts, AddressPadsAndBoardPins)
{
    struct Pads
    {
        int address;
        const char *expected;
    };
    // The pads are the bits added to 0x40: 0x45 is 0x40 + 4 + 1, so A2 and A0 are bridged, and
    // 0x7F sets all six. A single pad has its own wording, and 0x3F lies just below the range.
    for (const Pads &p : std::vector<Pads>{
             {0x40, "The PCA9685's own address: leave its A0–A5 pads open."},
             {0x41, "Bridge the pad A0 on the PCA9685 board, the others stay open."},
             {0x45, "Bridge the pads A0, A2 on the PCA9685 board, the others stay open."},
             {0x7F, "Bridge the pads A0, A1, A2, A3, A4, A5 on the PCA9685 board, the others "
                    "stay open."},
             {0x3F, "Outside the PCA9685's range of 0x40 to 0x7F."}})
        EXPECT_EQ(UploadFacts::addressPadsText(p.address), QString::fromUtf8(p.expected))
            << p.address;

    struct Board
    {
        const char *controller;
        const char *sda;
        const char *scl;
        const char *shortName;
    };
    // The word "Arduino" is recognised in either case and dropped from the short name, while the
    // rest keeps its spelling. An unknown controller gets the signal names instead of pin numbers,
    // and an empty name becomes "board".
    for (const Board &b : std::vector<Board>{{"Arduino Uno", "A4", "A5", "Uno"},
                                             {"arduino nano", "A4", "A5", "nano"},
                                             {"Arduino Mega 2560", "20", "21", "Mega 2560"},
                                             {"Arduino Leonardo", "2", "3", "Leonardo"},
                                             {"ESP32 DevKit", "SDA", "SCL", "ESP32 DevKit"},
                                             {"", "SDA", "SCL", "board"}}) {
        EXPECT_EQ(UploadFacts::i2cPins(b.controller),
                  (UploadFacts::I2cPins{b.sda, b.scl}))
            << b.controller;
        EXPECT_EQ(UploadFacts::boardShortName(b.controller), QString(b.shortName)) << b.controller;
    }
    // Repeats the Mega's pins and short name through the complete facts, so a card that ignored
    // the controller and kept the Uno's texts would fail.
    RobotModels::RobotModel mega = RobotModels::tolvekArmDemo();
    mega.controller = QStringLiteral("Arduino Mega 2560");
    const QList<UploadFacts::Fact> facts = UploadFacts::facts(mega);
    EXPECT_EQ(factOf(facts, "board").value, QStringLiteral("Arduino Mega 2560"));
    EXPECT_EQ(factOf(facts, "wiring").value,
              QStringLiteral("SDA → 20 · SCL → 21 · VCC → 5 V · GND → GND"));
    EXPECT_TRUE(factOf(facts, "power").detail.contains("Never from the Mega 2560's 5 V pin"));
}

// The closed card's one line: every fact but the wiring in a few words, the power rule included,
// named for the model's board.
TEST(UploadFacts, BriefsForTheClosedCard)
{
    struct Case
    {
        const char *controller;
        int address;
        QStringList briefs;
    };
    const QString library = ArduinoGenerator::DRIVER_LIBRARY_NAME.toString();
    const std::vector<Case> cases = {
        {"Arduino Uno", 0x40,
         {"Arduino Uno", library, "115200 baud", "I2C 0x40", "",
          "servos on their own supply, never the Uno's 5 V"}},
        {"Arduino Mega 2560", 0x7F,
         {"Arduino Mega 2560", library, "115200 baud", "I2C 0x7F", "",
          "servos on their own supply, never the Mega 2560's 5 V"}},
        {"", 0x41,
         {"Arduino board", library, "115200 baud", "I2C 0x41", "",
          "servos on their own supply, never the board's 5 V"}},
    };
    for (const Case &c : cases) {
        RobotModels::RobotModel model = RobotModels::tolvekArmDemo();
        model.controller = QString::fromUtf8(c.controller);
        model.i2cAddress = c.address;
        QStringList briefs;
        for (const UploadFacts::Fact &fact : UploadFacts::facts(model))
            briefs.append(fact.brief);
        EXPECT_EQ(briefs, c.briefs) << c.controller;
    }
}
