#include "uploadfacts.h"

#include "arduinogenerator.h"

#include <QStringList>

namespace UploadFacts {

I2cPins i2cPins(const QString &controller)
{
    const QString name = controller.toLower();
    const auto names = [&name](std::initializer_list<const char *> boards) {
        for (const char *board : boards) {
            if (name.contains(QLatin1String(board)))
                return true;
        }
        return false;
    };
    if (names({"uno", "nano"}))
        return {QStringLiteral("A4"), QStringLiteral("A5")};
    if (names({"mega"}))
        return {QStringLiteral("20"), QStringLiteral("21")};
    if (names({"leonardo", "micro"}))
        return {QStringLiteral("2"), QStringLiteral("3")};
    return {QStringLiteral("SDA"), QStringLiteral("SCL")};
}

QString boardShortName(const QString &controller)
{
    const QString trimmed = controller.trimmed();
    const QLatin1String prefix("Arduino ");
    if (trimmed.startsWith(prefix, Qt::CaseInsensitive) && trimmed.size() > prefix.size())
        return trimmed.sliced(prefix.size()).trimmed();
    return trimmed.isEmpty() ? QStringLiteral("board") : trimmed;
}

QString addressPadsText(int address)
{
    // The PCA9685 answers at 0x40 plus the bits of its bridged address pads A0 (1) to A5 (32).
    const int bits = address - 0x40;
    if (bits < 0 || bits > 0x3F)
        return QStringLiteral("Outside the PCA9685's range of 0x40 to 0x7F.");
    if (bits == 0)
        return QStringLiteral("The PCA9685's own address: leave its A0–A5 pads open.");
    QStringList pads;
    for (int bit = 0; bit < 6; ++bit) {
        if (bits & (1 << bit))
            pads.append(QStringLiteral("A%1").arg(bit));
    }
    return QStringLiteral("Bridge the %1 %2 on the PCA9685 board, the others stay open.")
        .arg(pads.size() == 1 ? QStringLiteral("pad") : QStringLiteral("pads"),
             pads.join(QStringLiteral(", ")));
}

QList<Fact> facts(const RobotModels::RobotModel &model)
{
    using namespace ArduinoGenerator;
    const QString board = model.controller.trimmed().isEmpty() ? QStringLiteral("Arduino board")
                                                                : model.controller.trimmed();
    const QString shortBoard = boardShortName(model.controller);
    const I2cPins pins = i2cPins(model.controller);
    const QString address = hex8(model.i2cAddress);

    QList<Fact> list;
    list.append({QStringLiteral("board"), QStringLiteral("Board"), board,
                 QStringLiteral("Choose it under Tools › Board, and its port under Tools › Port."),
                 board});
    if (model.pwmDriverCode == RobotModels::PwmDriverCode::BuiltIn) {
        list.append({QStringLiteral("library"), QStringLiteral("Library"),
                     QStringLiteral("No library to install"),
                     QStringLiteral("The sketch carries its own PCA9685 driver and builds with "
                                    "the Arduino core alone."),
                     QStringLiteral("No library to install")});
    } else {
        list.append({QStringLiteral("library"), QStringLiteral("Library"),
                     DRIVER_LIBRARY_NAME.toString(),
                     QStringLiteral("Install it with the Arduino Library Manager, together with "
                                    "its dependency “%1”.")
                         .arg(DRIVER_LIBRARY_DEPENDENCY.toString()),
                     DRIVER_LIBRARY_NAME.toString()});
    }
    list.append({QStringLiteral("serial"), QStringLiteral("Serial monitor"),
                 QStringLiteral("%1 baud").arg(SERIAL_BAUD),
                 QStringLiteral("When the sequence has run, the sketch prints “%1”")
                     .arg(completionMessage(model.releaseAfterSequence)),
                 QStringLiteral("%1 baud").arg(SERIAL_BAUD)});
    list.append({QStringLiteral("address"), QStringLiteral("I2C address"), address,
                 addressPadsText(model.i2cAddress), QStringLiteral("I2C ") + address});
    list.append({QStringLiteral("wiring"), QStringLiteral("Wiring"),
                 QStringLiteral("SDA → %1 · SCL → %2 · VCC → 5 V · GND → GND")
                     .arg(pins.sda, pins.scl),
                 QStringLiteral("From the PCA9685's pins to the %1's.").arg(shortBoard), QString()});
    list.append({QStringLiteral("power"), QStringLiteral("Servo power"),
                 QStringLiteral("A separate supply on the PCA9685's V+ terminal"),
                 QStringLiteral("Never from the %1's 5 V pin: the servos draw more current than "
                                "it can give. Join the supply's ground to GND.")
                     .arg(shortBoard),
                 QStringLiteral("servos on their own supply, never the %1's 5 V").arg(shortBoard)});
    return list;
}

} // namespace UploadFacts
