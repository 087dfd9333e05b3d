#include "uploadfacts.h"

#include "arduinogenerator.h"
#include "fieldtable.h"

#include <QStringList>

namespace UploadFacts {

QString boardShortName(const QString &controller)
{
    // "Arduino Uno" gives "Uno". Blank input gives "board", a word that still reads well in the
    // sentences built by facts().
    const QString trimmed = controller.trimmed();
    const QLatin1String prefix("Arduino ");
    if (trimmed.startsWith(prefix, Qt::CaseInsensitive) && trimmed.size() > prefix.size())
        return trimmed.sliced(prefix.size()).trimmed();
    return trimmed.isEmpty() ? QStringLiteral("board") : trimmed;
}

QString addressPadsText(int address)
{
    // The PCA9685 answers at its base address plus the bits of its bridged address pads A0 (1)
    // to A5 (32).
    const BoardProfile::PwmDriver &chip = BoardProfile::PCA9685;
    const QString name = chip.name.toString();
    const int bits = address - chip.baseAddress;
    if (bits < 0 || bits >= (1 << chip.addressPads)) {
        const FieldTable::Field &field = *FieldTable::modelField(u"i2cAddress");
        return QStringLiteral("Outside the %1's range of %2 to %3.")
            .arg(name, FieldTable::valueText(field, field.range->from),
                 FieldTable::valueText(field, field.range->to));
    }
    const QString allPads = QStringLiteral("A0–A%1").arg(chip.addressPads - 1);
    if (bits == 0)
        return QStringLiteral("The %1's own address: leave its %2 pads open.").arg(name, allPads);
    QStringList pads;
    for (int bit = 0; bit < chip.addressPads; ++bit) {
        if (bits & (1 << bit))
            pads.append(QStringLiteral("A%1").arg(bit));
    }
    return QStringLiteral("Bridge the %1 %2 on the %3 board, the others stay open.")
        .arg(pads.size() == 1 ? QStringLiteral("pad") : QStringLiteral("pads"),
             pads.join(QStringLiteral(", ")), name);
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
