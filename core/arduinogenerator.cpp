// One allocation per concatenated line instead of one per "+".
#define QT_USE_QSTRINGBUILDER

#include "arduinogenerator.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ArduinoGenerator {

namespace {

using RobotModels::GripperCommand;
using RobotModels::Joint;
using RobotModels::RobotModel;

// The fixed text of the runtime section, cut where the motion profile, the pulse and tick
// arithmetic and the row index type go in.
const QString RUNTIME_TOP = QStringLiteral(
    R"sketch(// ===========================================================================
// 3. Runtime
// ===========================================================================

static uint16_t lastWrittenTicks[SERVO_COUNT];
static bool     servoEngaged[SERVO_COUNT];   // has this servo been commanded yet?
static uint32_t bootMs            = 0;
static uint32_t lastUpdateMs      = 0;
static uint32_t lastHoldRefreshMs = 0;
static bool     sequenceFinished  = false;

// ---- The cursor over MOVE_PLAN -------------------------------------------
// MOVE_PLAN is in timeline order, so the rows that have started are always
// the top of the table. The cursor points at the first row that has not:
// each tick moves it past the rows that have started since the tick before
// (usually none), so a tick costs the same however long the plan is. It
// only moves forward, and goes back to the top when the sequence starts
// over.)sketch");
// The cursor's row index: as wide as MOVE_COUNT.
const QString RUNTIME_CURSOR_8BIT =
    QStringLiteral("static uint8_t  nextRow           = 0;   // first row not started yet");
const QString RUNTIME_CURSOR_16BIT =
    QStringLiteral("static uint16_t nextRow           = 0;   // first row not started yet");
const QString RUNTIME_STATE = QStringLiteral(
    R"sketch(static uint32_t cursorStartMs     = 0;   // start of the row above it
static uint32_t lastElapsedMs     = 0;   // sequence clock of the last tick

// What each servo is doing: the last of its rows the cursor has passed.
// A servo's rows never overlap, so that row drives it now, or holds its
// target once it has ended. Each row begins where the one before it ended.
struct ServoState {
  bool     started;       // has one of its rows started yet?
  uint32_t startMs;       // that row's start and duration
  uint32_t durationMs;
  float    fromAngleDeg;  // the target of the servo's row before
                          // (its startAngleDeg for its first row)
  float    toAngleDeg;
};
static ServoState servoState[SERVO_COUNT];

// Shape of a movement between 0 and 1.)sketch");
// Goes in directly above shapeProgress and must be picked together with RUNTIME_EASED_RETURN, as
// buildRuntimeSection does with one flag; otherwise the sketch's comment would describe the wrong
// curve.
const QString RUNTIME_EASED_COMMENT = QStringLiteral(
    R"sketch(// Smoothstep: the servo eases away from the start angle and settles into
// the target instead of slamming into both ends. This is the same curve
// the planner used to validate the sequence -- change one, change both.)sketch");
const QString RUNTIME_LINEAR_COMMENT =
    QStringLiteral("// Linear: constant speed for the whole travel. Matches the planner.");
// Opens shapeProgress without closing it: a return line follows, and the brace stands at the top
// of RUNTIME_MID. The two clamps leave that return line with values strictly between 0 and 1.
const QString RUNTIME_SHAPE = QStringLiteral(R"sketch(float shapeProgress(float progress) {
  if (progress <= 0.0f) return 0.0f;
  if (progress >= 1.0f) return 1.0f;)sketch");
// A quarter of the time gives 0.0625 * 2.5 = 0.15625 of the travel, half the time gives exactly
// 0.5, and the slope is zero at both ends.
const QString RUNTIME_EASED_RETURN =
    QStringLiteral("  return progress * progress * (3.0f - 2.0f * progress);");
const QString RUNTIME_LINEAR_RETURN = QStringLiteral("  return progress;");
// Starts with the brace that ends shapeProgress and stops inside angleToTicks, after the ratio.
// The angle is clamped before it is mirrored, so the mechanical limits apply to the plan's angle,
// not to the shaft's. With a nominal range of 0 to 180, an inverted servo at 45 turns its shaft to
// 135, a ratio of 0.75.
const QString RUNTIME_MID = QStringLiteral(R"sketch(}

// Convert an absolute angle to a PCA9685 tick count using this servo's
// own pulse-width calibration.
uint16_t angleToTicks(uint8_t servo, float angleDeg) {
  const ServoConfig &cfg = SERVO_CONFIG[servo];

  // Never command past the mechanical limits, whatever the plan says.
  if (angleDeg < cfg.minAngleDeg) angleDeg = cfg.minAngleDeg;
  if (angleDeg > cfg.maxAngleDeg) angleDeg = cfg.maxAngleDeg;

  const float shaftAngle = cfg.inverted
      ? (SERVO_NOMINAL_MAX_DEG - (angleDeg - SERVO_NOMINAL_MIN_DEG))
      : angleDeg;

  const float span    = SERVO_NOMINAL_MAX_DEG - SERVO_NOMINAL_MIN_DEG;
  const float ratio   = (shaftAngle - SERVO_NOMINAL_MIN_DEG) / span;)sketch");
// Both pulse widths go through float: with minPulseUs above maxPulseUs their difference would
// wrap in the Uno's 16-bit unsigned arithmetic.
const QString RUNTIME_PULSE = QStringLiteral(
    "  const float pulseUs = cfg.minPulseUs + ((float)cfg.maxPulseUs - (float)cfg.minPulseUs) "
    "* ratio;");
const QString RUNTIME_PERIOD = QStringLiteral(R"sketch(
  // One PWM period is 4096 ticks, each (prescale + 1) oscillator cycles long.
  const float usPerTick =
      ((float)PWM_DRIVER_PRESCALE + 1.0f) * 1000000.0f / (float)PWM_DRIVER_OSCILLATOR_HZ;)sketch");
// At 400 Hz a 2500 us pulse is exactly 4096 ticks, which the PCA9685 reads as "off".
const QString RUNTIME_TICKS = QStringLiteral(
    "  // 4096 would be the full-off bit and cut the servo: stay one tick below it.\n"
    "  const float ticks = (pulseUs / usPerTick) + 0.5f;\n"
    "  return ticks < 4095.0f ? (uint16_t)ticks : 4095;");
const QString RUNTIME_WRITE = QStringLiteral(R"sketch(}

// Write one servo. Unchanged values are skipped so the I2C bus stays free
// for the servos that are actually moving; `force` overrides that for the
// periodic hold refresh and for the final on-target write.
void writeServoAngle(uint8_t servo, float angleDeg, bool force) {
  const uint16_t ticks = angleToTicks(servo, angleDeg);
  if (!force && servoEngaged[servo] && ticks == lastWrittenTicks[servo]) return;
  lastWrittenTicks[servo] = ticks;
  servoEngaged[servo]     = true;
  pwmDriver.setPWM(SERVO_CONFIG[servo].channel, 0, ticks);
}

// Stop driving every channel. Servos without a pulse are not held.
void releaseAllServos() {
  for (uint8_t s = 0; s < SERVO_COUNT; s++) {
    pwmDriver.setPWM(SERVO_CONFIG[s].channel, 0, 4096);   // full-off bit
    servoEngaged[s] = false;
  }
}

// Back to the top of the table: before the first tick, and whenever the
// sequence starts over. No row has started; every servo is at its
// startAngleDeg.
void rewindPlan() {
  nextRow       = 0;
  cursorStartMs = 0;
  lastElapsedMs = 0;
  for (uint8_t s = 0; s < SERVO_COUNT; s++) {
    servoState[s].started    = false;
    servoState[s].toAngleDeg = SERVO_CONFIG[s].startAngleDeg;
  }
}

// Evaluate the plan for one instant and write each servo at most once.
// Nothing here blocks, so servos move simultaneously and independently.
void applyPlanAt(uint32_t elapsedMs, bool force) {
  // The sequence clock only goes back when the sequence starts over.
  if (elapsedMs < lastElapsedMs) rewindPlan();
  lastElapsedMs = elapsedMs;

  // Move the cursor past every row that has started by now. Each one
  // becomes its servo's current row.
  while (nextRow < MOVE_COUNT) {
    // The table lives in program memory, so each row is copied out before use.
    ServoMove move;
    memcpy_P(&move, &MOVE_PLAN[nextRow], sizeof move);
    const uint32_t startMs = cursorStartMs + move.afterPreviousMs;
    if (elapsedMs < startMs) break;   // has not started yet

    ServoState &state  = servoState[move.servo];
    state.started      = true;
    state.startMs      = startMs;
    state.durationMs   = move.durationMs;
    state.fromAngleDeg = state.toAngleDeg;
    state.toAngleDeg   = move.toCentiDeg / 100.0f;
    cursorStartMs      = startMs;
    nextRow++;
  }

  for (uint8_t s = 0; s < SERVO_COUNT; s++) {
    const ServoState &state = servoState[s];
    if (!state.started) {
      // Without homing a servo stays untouched until its first move runs,
      // which is what lets the arm keep the pose it powered up in.
      if (STARTUP_HOMING) writeServoAngle(s, SERVO_CONFIG[s].startAngleDeg, force);
      continue;
    }

    // Finished moves keep reporting their target, which is exactly the
    // "hold position until the next command" behaviour we want.
    float progress = 1.0f;
    if (state.durationMs > 0) {
      const uint32_t movingMs = elapsedMs - state.startMs;
      if (movingMs < state.durationMs) {
        progress = (float)movingMs / (float)state.durationMs;
      }
    }
    writeServoAngle(s,
                    state.fromAngleDeg
                    + (state.toAngleDeg - state.fromAngleDeg) * shapeProgress(progress),
                    force);
  }
})sketch");
// The baud rate and the completion messages go in from the module's constants, which the
// "Before you upload" facts read as well.
const QString MAIN_TEMPLATE = QStringLiteral(R"sketch(
// ===========================================================================
// 4. Arduino entry points
// ===========================================================================

void setup() {
  Serial.begin(%1);

  for (uint8_t s = 0; s < SERVO_COUNT; s++) {
    lastWrittenTicks[s] = 0;
    servoEngaged[s]     = false;
  }
  rewindPlan();   // the cursor starts at the top of MOVE_PLAN

  Wire.begin();
%4

  if (STARTUP_HOMING) {
    // Drive the arm to a known pose; START_DELAY_MS then lets it settle.
    for (uint8_t s = 0; s < SERVO_COUNT; s++) {
      writeServoAngle(s, SERVO_CONFIG[s].startAngleDeg, true);
    }
  }
  // Otherwise no channel is written here, so the arm holds the pose it
  // powered up in until its first movement is due.

  bootMs            = millis();
  lastUpdateMs      = bootMs;
  lastHoldRefreshMs = bootMs;
}

void loop() {
  const uint32_t now = millis();

  // millis()-based pacing: no delay() anywhere, so the sketch stays
  // responsive and every servo is updated on the same tick.
  if ((uint32_t)(now - lastUpdateMs) < UPDATE_INTERVAL_MS) return;
  lastUpdateMs = now;

  const uint32_t sinceBootMs = now - bootMs;

  // Hold-off before the timeline starts. Nothing is commanded during it.
  if (sinceBootMs < START_DELAY_MS) return;

  uint32_t elapsedMs = sinceBootMs - START_DELAY_MS;

  if (elapsedMs >= SEQUENCE_DURATION_MS) {
    if (REPEAT_SEQUENCE) {
      bootMs    = now - START_DELAY_MS;   // loop without re-running the hold-off
      elapsedMs = 0;
    } else {
      elapsedMs = SEQUENCE_DURATION_MS;   // hold the final pose

      if (!sequenceFinished) {
        sequenceFinished = true;
        applyPlanAt(elapsedMs, true);     // one forced write, exactly on target
        if (RELEASE_AFTER_SEQUENCE) {
          releaseAllServos();
          Serial.println(F("%2"));
        } else {
          Serial.println(F("%3"));
        }
        return;
      }

      if (RELEASE_AFTER_SEQUENCE) return;   // released: stay off the bus
    }
  }

  // Re-send the current target now and then, so one dropped I2C write
  // cannot leave a servo sitting at a stale position.
  bool force = false;
  if (HOLD_REFRESH_MS > 0 && (uint32_t)(now - lastHoldRefreshMs) >= HOLD_REFRESH_MS) {
    lastHoldRefreshMs = now;
    force = true;
  }

  applyPlanAt(elapsedMs, force);
})sketch");

// How setup() starts the PWM: the library works the prescale out from the frequency and the
// oscillator, the built-in driver loads the one the configuration gives.
const QString LIBRARY_SETUP = QStringLiteral(R"sketch(  pwmDriver.begin();
  pwmDriver.setOscillatorFrequency(PWM_DRIVER_OSCILLATOR_HZ);
  pwmDriver.setPWMFreq(PWM_DRIVER_FREQUENCY_HZ);)sketch");
const QString BUILT_IN_SETUP = QStringLiteral(R"sketch(  pwmDriver.begin();
  pwmDriver.setPrescale(PWM_DRIVER_PRESCALE);   // the rate above)sketch");

QString mainSection(const QString &driverSetup)
{
    return MAIN_TEMPLATE.arg(QString::number(SERIAL_BAUD), COMPLETION_MESSAGE_RELEASED.toString(),
                             COMPLETION_MESSAGE_HOLDING.toString(), driverSetup);
}

const QString MAIN_LIBRARY = mainSection(LIBRARY_SETUP);
const QString MAIN_BUILT_IN = mainSection(BUILT_IN_SETUP);

// The PCA9685 driver a sketch with the built-in driver code carries, in place of the library.
const QString BUILT_IN_DRIVER = QStringLiteral(R"sketch(// ===========================================================================
// 0. PCA9685 driver
//    Built into the sketch, so it needs nothing but the Arduino core. From
//    the PCA9685 datasheet: MODE1 (0x00) holds RESTART (bit 7), AI
//    (register auto-increment, bit 5) and SLEEP (bit 4), and the chip
//    powers up asleep. PRE_SCALE (0xFE) takes a value only while SLEEP is
//    set; the oscillator needs 500 us after SLEEP is cleared. Channel n's
//    ON_L, ON_H, OFF_L and OFF_H registers start at 0x06 + 4 * n, and bit 4
//    of OFF_H is the full-off bit. The byte 0x06 sent to the general call
//    address 0x00 resets every PCA9685 on the bus.
// ===========================================================================

class Pca9685Driver {
public:
  explicit Pca9685Driver(uint8_t address) : address_(address) {}

  // Resets the chip and wakes it with auto-increment on, so that one write
  // reaches all four registers of a channel.
  void begin() {
    reset();
    const uint8_t mode = readRegister(REG_MODE1) & (uint8_t)~(MODE1_RESTART | MODE1_SLEEP);
    writeRegister(REG_MODE1, mode | MODE1_AUTO_INCREMENT);
    delay(1);   // more than the oscillator's 500 us
  }

  // Back to the power-up state: asleep, every output off, the default rate.
  void reset() {
    Wire.beginTransmission(GENERAL_CALL_ADDRESS);
    Wire.write(SOFTWARE_RESET);
    Wire.endTransmission();
    delay(1);
  }

  // Runs the PWM at oscillator / (4096 * (prescale + 1)). The prescale
  // sequence: sleep, load PRE_SCALE, wake, wait for the oscillator, and
  // restart the outputs if they were running.
  void setPrescale(uint8_t prescale) {
    const uint8_t mode = readRegister(REG_MODE1) & (uint8_t)~MODE1_RESTART;
    writeRegister(REG_MODE1, mode | MODE1_SLEEP);
    writeRegister(REG_PRE_SCALE, prescale);
    if (mode & MODE1_SLEEP) return;   // it was asleep: it stays so
    writeRegister(REG_MODE1, mode);
    delay(1);   // more than the oscillator's 500 us
    const uint8_t now = readRegister(REG_MODE1);
    if (now & MODE1_RESTART) writeRegister(REG_MODE1, now | MODE1_RESTART);
  }

  // Output `channel` goes high at tick `on` and low at tick `off` of the
  // 4096-tick period; an `off` of 4096 sets the full-off bit. One write of
  // five bytes: the register, then ON_L, ON_H, OFF_L and OFF_H by
  // auto-increment, which the chip takes together at the stop.
  uint8_t setPWM(uint8_t channel, uint16_t on, uint16_t off) {
    Wire.beginTransmission(address_);
    Wire.write((uint8_t)(REG_LED0_ON_L + 4 * channel));
    Wire.write((uint8_t)on);
    Wire.write((uint8_t)(on >> 8));
    Wire.write((uint8_t)off);
    Wire.write((uint8_t)(off >> 8));
    return Wire.endTransmission();
  }

private:
  static const uint8_t REG_MODE1            = 0x00;
  static const uint8_t REG_LED0_ON_L        = 0x06;
  static const uint8_t REG_PRE_SCALE        = 0xFE;
  static const uint8_t MODE1_RESTART        = 0x80;
  static const uint8_t MODE1_AUTO_INCREMENT = 0x20;
  static const uint8_t MODE1_SLEEP          = 0x10;
  static const uint8_t GENERAL_CALL_ADDRESS = 0x00;
  static const uint8_t SOFTWARE_RESET       = 0x06;

  void writeRegister(uint8_t reg, uint8_t value) {
    Wire.beginTransmission(address_);
    Wire.write(reg);
    Wire.write(value);
    Wire.endTransmission();
  }

  uint8_t readRegister(uint8_t reg) {
    Wire.beginTransmission(address_);
    Wire.write(reg);
    Wire.endTransmission();
    Wire.requestFrom(address_, (uint8_t)1);
    return Wire.available() ? (uint8_t)Wire.read() : 0;
  }

  uint8_t address_;
};)sketch");

// The one motionProfile value that selects smoothstep; a different value means linear. The header
// text and the runtime section both compare with it, so what the sketch says and what it does
// agree.
const QString EASE_IN_OUT = QStringLiteral("easeInOut");

[[nodiscard]] QString integerText(double value)
{
    return QString::number(PlanMath::roundToInteger(value));
}

[[nodiscard]] QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Limited to ASCII on purpose of the result: letters such as "é" count as foreign and are
// replaced, so the names do not depend on how a compiler treats Unicode identifiers.
[[nodiscard]] bool isAsciiIdentifierChar(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Each character (a surrogate pair counts as one) that may not stand in a C++ identifier becomes
// "_", so that a command id or name can never break the sketch's syntax.
[[nodiscard]] QString identifierPart(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (char32_t c : text.toUcs4())
        out += isAsciiIdentifierChar(c) ? QChar(static_cast<char16_t>(c)) : QChar(u'_');
    return out;
}

// "GRIP" for the id "grip": the part of GRIPPER_<ID>_ANGLE_DEG.
[[nodiscard]] QString commandConstantId(const GripperCommand &command)
{
    // Uppercased first, then cleaned, so "half-open" becomes HALF_OPEN. Two ids that differ in
    // case alone meet here, and uniqueNames separates them.
    return identifierPart(command.id.toUpper());
}

// "gripperGrip" for the name "Grip" or "grip".
[[nodiscard]] QString commandFunctionName(const GripperCommand &command)
{
    QString name = command.name;
    if (!name.isEmpty()) {
        // Takes a surrogate pair as one character, so that uppercasing does not split it into two
        // halves that identifierPart would turn into two underscores.
        const qsizetype firstLength =
            (name.size() > 1 && name.at(0).isHighSurrogate() && name.at(1).isLowSurrogate()) ? 2
                                                                                             : 1;
        name = name.left(firstLength).toUpper() + name.mid(firstLength);
    }
    // The prefix also keeps the name valid when the command's name is empty or starts with a
    // digit: "2 fingers" gives gripper2_fingers.
    return QStringLiteral("gripper") + identifierPart(name);
}

// The gripper's identifiers in the sketch, one pair per command in list order: each constant
// GRIPPER_<ID>_ANGLE_DEG and each function gripper<Name> is defined once. A name that an earlier
// command already took gets the first free suffix "_2", "_3" … (for functions "2", "3" …) that
// no other command's own name has; commands with distinct names keep them unchanged.
struct CommandIdentifiers
{
    // Just the middle part of the constant's name. The code that writes it adds GRIPPER_ in front
    // and _ANGLE_DEG behind.
    QString constantId;
    // The whole function name, prefix included.
    QString functionName;
};

// Returns one name per input, in the same order, with no duplicates. For "GRIP", "GRIP", "GRIP_2"
// and the separator "_", the first keeps its name, the second finds GRIP_2 reserved and becomes
// GRIP_3, and the third stays GRIP_2.
[[nodiscard]] QStringList uniqueNames(const QStringList &names, const QString &separator)
{
    // Holds the names of the whole list before the first one is handed out, so a suffix can also
    // avoid a name that comes later in the list.
    const QSet<QString> own(names.cbegin(), names.cend());
    QSet<QString> taken;
    QStringList result;
    for (const QString &name : names) {
        QString unique = name;
        // Runs while the candidate is taken. Falling back to the plain name below, which is
        // already taken at that point, is what forces another round with the next number.
        for (int n = 2; taken.contains(unique); ++n) {
            unique = name + separator + QString::number(n);
            if (own.contains(unique))
                unique = name; // keep looking: another command's own name
        }
        taken.insert(unique);
        result.append(unique);
    }
    return result;
}

// The words of a servo's name (else of its id) that tell its gripper from the robot's others, for
// the gripper's identifiers: its runs of ASCII letters and digits, without a leading "Gripper",
// so that "Gripper-2" gives {"2"}, "Left claw" {"Left", "claw"} and "Gripper" none.
[[nodiscard]] QStringList gripperTagWords(const Joint &joint)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z0-9]+"));
    for (const QString &text : {joint.name, joint.id}) {
        QStringList words;
        for (auto it = word.globalMatch(text); it.hasNext();)
            words.append(it.next().captured());
        if (words.isEmpty())
            continue;
        if (words.constFirst().compare(QLatin1String("gripper"), Qt::CaseInsensitive) == 0)
            words.removeFirst();
        return words;
    }
    return {};
}

// One gripper's identifiers in the sketch, with its servo's enum name and display name.
struct GripperIdentifiers
{
    const Joint *joint = nullptr;
    QList<CommandIdentifiers> commands;
};

// Every gripper's identifiers, in joint order. A robot with one gripper names its commands
// GRIPPER_<ID>_ANGLE_DEG and gripper<Name>; with several, each gripper's tag words stand between
// (GRIPPER_2_GRIP_ANGLE_DEG, gripper2Grip; GRIPPER_LEFT_CLAW_GRIP_ANGLE_DEG, gripperLeftClawGrip),
// and the names are made unique over all the grippers together, so every constant and function
// is defined once.
[[nodiscard]] QList<GripperIdentifiers> gripperIdentifiers(const RobotModel &model)
{
    QList<const Joint *> grippers;
    for (const Joint &joint : model.joints) {
        if (joint.role == RobotModels::JointRole::Gripper && joint.commands)
            grippers.append(&joint);
    }
    QStringList constants;
    QStringList functions;
    for (const Joint *gripper : grippers) {
        QString constantTag;
        QString functionTag;
        if (grippers.size() > 1) {
            for (const QString &word : gripperTagWords(*gripper)) {
                constantTag += word.toUpper() + u'_';
                functionTag += word.left(1).toUpper() + word.mid(1);
            }
        }
        for (const GripperCommand &command : *gripper->commands) {
            constants.append(constantTag + commandConstantId(command));
            functions.append(QStringLiteral("gripper") + functionTag +
                             commandFunctionName(command).mid(QLatin1String("gripper").size()));
        }
    }
    constants = uniqueNames(constants, QStringLiteral("_"));
    functions = uniqueNames(functions, QString());
    QList<GripperIdentifiers> result;
    qsizetype next = 0;
    for (const Joint *gripper : grippers) {
        GripperIdentifiers identifiers{gripper, {}};
        for (qsizetype i = 0; i < gripper->commands->size(); ++i, ++next)
            identifiers.commands.append({constants.at(next), functions.at(next)});
        result.append(identifiers);
    }
    return result;
}

[[nodiscard]] qint64 startMsOf(const MoveRow &row)
{
    return PlanMath::roundToInteger(row.start * 1000.0);
}

[[nodiscard]] qint64 durationMsOf(const MoveRow &row)
{
    return PlanMath::roundToInteger(row.duration * 1000.0);
}

// An angle as the table stores it: hundredths of a degree, rounded half up.
[[nodiscard]] qint64 centiDegreesOf(double angle)
{
    return PlanMath::roundToInteger(angle * 100.0);
}

// The rows as the table holds them: by their start in whole milliseconds, rows that start in
// the same millisecond in the plan's block order. Only starts less than a microsecond apart that
// round to different milliseconds change places; they are of different servos.
[[nodiscard]] QList<MoveRow> tableOrder(QList<MoveRow> moves)
{
    std::stable_sort(moves.begin(), moves.end(), [](const MoveRow &a, const MoveRow &b) {
        return startMsOf(a) < startMsOf(b);
    });
    return moves;
}

// Whether the table's start steps (each start less the one above, the first less 0) and its
// durations need 32 bits; the largest of each, in milliseconds. `table` is in tableOrder.
struct RowFields
{
    qint64 longestStepMs = 0;
    qint64 longestDurationMs = 0;
    bool wideSteps = false;
    bool wideDurations = false;
};

[[nodiscard]] RowFields rowFieldsOf(const QList<MoveRow> &table)
{
    RowFields fields;
    qint64 previousMs = 0;
    for (const MoveRow &row : table) {
        const qint64 startMs = startMsOf(row);
        fields.longestStepMs = std::max(fields.longestStepMs, startMs - previousMs);
        fields.longestDurationMs = std::max(fields.longestDurationMs, durationMsOf(row));
        previousMs = startMs;
    }
    fields.wideSteps = fields.longestStepMs > Validator::NARROW_ROW_FIELD_MAX_MS;
    fields.wideDurations = fields.longestDurationMs > Validator::NARROW_ROW_FIELD_MAX_MS;
    return fields;
}

// The sketch clamps its clock at SEQUENCE_DURATION_MS and makes its one forced write there.
// Start and duration are rounded to milliseconds separately, so a row can end a millisecond
// after the timeline's rounded end; the clock then has to run to that row's end, or the final
// pose would be written (and held) a millisecond short of the target.
[[nodiscard]] qint64 sequenceMs(const PlanMath::Timeline &timeline, const QList<MoveRow> &moves)
{
    qint64 ms = PlanMath::roundToInteger(timeline.endTime * 1000.0);
    for (const MoveRow &row : moves)
        ms = std::max(ms, startMsOf(row) + durationMsOf(row));
    return ms;
}

// The sketch counts milliseconds in 32 bits from power-up: the hold-off and the whole sequence
// must end before that clock wraps, every number must be one the sketch can write (a target in
// 16 bits of hundredths of a degree), and the program must fit the board's flash. The validator
// reports each of these; this is the generator's own guard for a result that did not come from
// it, held to the same board profile.
static_assert(Validator::BOARD_CLOCK_LIMIT_MS == BoardProfile::CLOCK_LIMIT_MS &&
              Validator::BOARD_FLASH_BYTES == BoardProfile::UNO.flashBytes);
[[nodiscard]] bool fitsTheBoard(const RobotModel &model, const PlanMath::Timeline &timeline,
                                const QList<MoveRow> &moves)
{
    constexpr double clockLimitMs = BoardProfile::CLOCK_LIMIT_MS;
    constexpr double centiDegreesMax = 65535.0; // the table's unsigned 16 bits
    const auto whole = [](double value) { return PlanMath::roundTo(value, 0); };
    for (const MoveRow &row : moves) {
        const double startMs = whole(row.start * 1000.0);
        const double durationMs = whole(row.duration * 1000.0);
        const double centiDegrees = whole(row.to * 100.0);
        if (!std::isfinite(row.from) || !std::isfinite(row.to) || !(startMs >= 0.0) ||
            !(durationMs >= 0.0) || !(startMs + durationMs <= clockLimitMs) ||
            !(centiDegrees >= 0.0 && centiDegrees <= centiDegreesMax))
            return false;
    }
    const RowFields fields = rowFieldsOf(tableOrder(moves));
    const double endMs = whole(timeline.endTime * 1000.0);
    return endMs >= 0.0 && endMs + std::max(model.startDelayMs, 0) <= clockLimitMs &&
           double(sequenceMs(timeline, moves)) + std::max(model.startDelayMs, 0) <= clockLimitMs &&
           Validator::estimatedFlashBytes(
               model, moves.size(),
               Validator::moveRowBytes(fields.longestStepMs, fields.longestDurationMs)) <=
               BoardProfile::UNO.flashBytes;
}

} // namespace

// Keeps the text on one line and inside its comment, for line comments and block comments alike.
// Names, titles and messages pass through here before they reach the sketch. Characters are
// replaced one for one, and spaces are added only between a star and a slash that touch.
QString commentText(const QString &text)
{
    // A line break (any of them) would end a line comment and start code, a backslash at a line's
    // end would splice the next line into the comment, and other control characters have no
    // place in source text: a break or control character becomes a space, a backslash a slash.
    const auto safe = [](QChar c) {
        const char16_t code = c.unicode();
        if (code < 0x20 || code == 0x7F || code == 0x85 || code == 0x2028 || code == 0x2029)
            return QChar(u' ');
        return code == u'\\' ? QChar(u'/') : c;
    };
    QString out;
    out.reserve(text.size() + 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Both characters are cleaned before the pair is tested, since a backslash may have just
        // become a slash: a star followed by a backslash would otherwise come out as the end of a
        // block comment.
        const QChar c = safe(text.at(i));
        const QChar next = i + 1 < text.size() ? safe(text.at(i + 1)) : QChar();
        out += c;
        // "*/" would close a block comment, "/*" open one (or draw a warning inside one).
        if ((c == u'*' && next == u'/') || (c == u'/' && next == u'*'))
            out += u' ';
    }
    return out;
}

// Builds the ServoId enumerator that the enum, the configuration table, the move rows and the
// gripper helpers all use, so a change here reaches them together. A run of other characters,
// underscores included, folds into one underscore: "axis1" gives SERVO_AXIS1 and "wrist - 2" gives
// SERVO_WRIST_2.
QString enumName(const Joint &joint)
{
    QString name = QStringLiteral("SERVO_");
    bool inRun = false;
    for (char32_t c : joint.id.toUpper().toUcs4()) {
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            name += QChar(static_cast<char16_t>(c));
            inRun = false;
        } else if (!inRun) {
            name += u'_';
            inRun = true;
        }
    }
    return name;
}

QString hex8(double value)
{
    return PlanMath::formatHex(value);
}

QString f(double value, int decimals)
{
    return PlanMath::formatFixed(value, decimals);
}

// Fills up with spaces and never cuts, so an overlong name shifts the rest of its line instead of
// losing characters.
QString pad(const QString &text, qsizetype width)
{
    return text.size() >= width ? text : text + QString(width - text.size(), u' ');
}

QString padLeft(const QString &text, qsizetype width)
{
    return text.size() >= width ? text : QString(width - text.size(), u' ') + text;
}

QList<MoveRow> buildMoveTable(const QList<PlanMath::Block> &blocks, const RobotModel *model,
                              const PlanMath::Timeline &timeline)
{
    // The rows follow the plan's one block order. Restricted to a joint it is the joint's block
    // order, so the k-th block of a joint met here owns the joint's k-th segment, and each
    // servo's rows come in the order its timeline runs them: the sketch lets a later row of a
    // servo overwrite an earlier one.
    QHash<QString, qsizetype> nextSegment;
    QList<MoveRow> rows;
    for (const qsizetype index : PlanMath::executionOrder(blocks, model)) {
        const PlanMath::Block &block = blocks.at(index);
        const QList<PlanMath::Segment> *segments = timeline.segmentsOf(block.jointId);
        const Joint *joint = RobotModels::findJoint(model, block.jointId);
        if (!segments || !joint)
            continue; // no servo to name: a joint the model or the timeline lacks
        qsizetype &next = nextSegment[block.jointId];
        if (next >= segments->size())
            continue; // a timeline of another plan
        const PlanMath::Segment &segment = segments->at(next++);
        MoveRow row;
        row.servo = enumName(*joint);
        row.jointName = joint->name;
        row.start = segment.start;
        row.end = segment.end;
        row.duration = segment.duration;
        row.from = segment.from;
        row.to = segment.to;
        if (joint->role == RobotModels::JointRole::Gripper) {
            if (const GripperCommand *command =
                    RobotModels::gripperCommand(joint, block.commandId))
                row.label = command->name;
        }
        rows.append(row);
    }
    return rows;
}

QString buildHeader(const RobotModel *model, const PlanMath::Timeline &timeline,
                    const QList<MoveRow> &moves)
{
    if (!model)
        return {};
    QStringList lines;
    lines << QStringLiteral("/*")
          << QStringLiteral(" * %1 – generated movement sequence").arg(commentText(model->name))
          << QStringLiteral(" * Produced by Orvane Robot Programmer. Edits are overwritten on "
                            "regenerate.")
          << QStringLiteral(" *") << QStringLiteral(" * Controller : ") + commentText(model->controller)
          << QStringLiteral(" * Driver     : ") + commentText(model->driver) + QStringLiteral(" @ ") +
                 hex8(model->i2cAddress)
          << QStringLiteral(" * Servos     : ") + commentText(model->servoType) + QStringLiteral(" (") +
                 QString::number(model->joints.size()) + QStringLiteral(" channels)")
          << QStringLiteral(" * Sequence   : ") + f(timeline.endTime, 3) +
                 QStringLiteral(" s, after a ") + integerText(model->startDelayMs) +
                 QStringLiteral(" ms start delay")
          << QStringLiteral(" * Startup    : ") +
                 (model->startupHoming
                      ? QStringLiteral("servos driven to their start angles")
                      : QStringLiteral("no homing – the arm keeps the pose it is in"))
          << QStringLiteral(" * Motion     : ") +
                 (model->motionProfile == EASE_IN_OUT
                      ? QStringLiteral("eased (smoothstep) – gentle at both ends")
                      : QStringLiteral("linear – constant speed"))
          << QStringLiteral(" *");

    if (moves.isEmpty()) {
        lines << (model->startupHoming
                      ? QStringLiteral(
                            " * The timeline is empty. This sketch only homes the servos.")
                      : QStringLiteral(
                            " * The timeline is empty. This sketch commands no movement."));
    } else {
        // The axis column is as wide as the longest servo name in it needs, at least 10.
        qsizetype axisWidth = 10;
        for (const MoveRow &row : moves)
            axisWidth = std::max(axisWidth, commentText(row.jointName).size() + 1);
        lines << QStringLiteral(" * Timeline")
              << QStringLiteral(" * ") + pad(QStringLiteral("start"), 9) +
                     pad(QStringLiteral("end"), 9) + pad(QStringLiteral("axis"), axisWidth) +
                     pad(QStringLiteral("from"), 9) + pad(QStringLiteral("to"), 9) +
                     QStringLiteral("duration");
        for (const MoveRow &row : moves) {
            QString line = QStringLiteral(" * ") + pad(f(row.start, 2) + QStringLiteral(" s"), 9) +
                           pad(f(row.end, 2) + QStringLiteral(" s"), 9) +
                           pad(commentText(row.jointName), axisWidth) +
                           pad(f(row.from, 1) + u'°', 9) + pad(f(row.to, 1) + u'°', 9) +
                           f(row.duration, 2) + QStringLiteral(" s");
            if (!row.label.isEmpty())
                line += QStringLiteral("   (") + commentText(row.label) + u')';
            lines << line;
        }
        lines << QStringLiteral(" *")
              << QStringLiteral(" * Rows that share a start time begin together; rows never "
                                "block each other.");
    }

    lines << QStringLiteral(" *");
    for (const RobotModels::Constraint &rule : model->constraints) {
        lines << QStringLiteral(" * Constraint: ") + commentText(rule.title) +
                     QStringLiteral(" – ") + commentText(RobotModels::ruleDescription(rule, *model)) +
                     (rule.enabled ? QStringLiteral(" (checked)") : QStringLiteral(" (disabled)"));
    }
    lines << QStringLiteral(" */");
    return lines.join(u'\n');
}

namespace {

// Where the result's errors are fixed: the timeline's blocks, the robot model's hardware, or both.
QString fixingPlace(const Validator::ValidationResult &result)
{
    bool plan = false;
    bool hardware = false;
    for (const Validator::Issue &issue : result.issues) {
        if (issue.severity != QLatin1String("error"))
            continue;
        (Validator::concernsModel(issue.code) ? hardware : plan) = true;
    }
    const QString blocks = QStringLiteral("the Blocks module");
    const QString robot = QStringLiteral("the Robot Model dialog");
    if (hardware && plan)
        return blocks + QStringLiteral(" and ") + robot;
    return hardware ? robot : blocks;
}

} // namespace

QString generateRejection(const RobotModel *model, const Validator::ValidationResult &result)
{
    QStringList lines;
    lines << QStringLiteral("/*") << QStringLiteral(" * NO CODE GENERATED") << QStringLiteral(" *")
          << QStringLiteral(" * The movement plan for %1 is not executable yet.")
                 .arg(model ? commentText(model->name) : QStringLiteral("the selected robot"))
          << QStringLiteral(" * Fix the problems below in %1, then convert again.")
                 .arg(fixingPlace(result))
          << QStringLiteral(" *");
    int number = 0;
    for (const Validator::Issue &issue : result.issues) {
        if (issue.severity != QLatin1String("error"))
            continue;
        lines << QStringLiteral(" * ") + QString::number(++number) + QStringLiteral(". ") +
                     commentText(issue.title)
              << QStringLiteral(" *    ") + commentText(issue.message);
        if (!issue.hint.isEmpty())
            lines << QStringLiteral(" *    → ") + commentText(issue.hint);
        lines << QStringLiteral(" *");
    }
    lines << QStringLiteral(" * Generating a sketch from an invalid plan could drive the arm into "
                            "itself,")
          << QStringLiteral(" * so the sequence is withheld on purpose.") << QStringLiteral(" */");
    return lines.join(u'\n');
}

QString buildPwmConfig(const RobotModel *model)
{
    if (!model)
        return {};
    const bool builtIn = model->pwmDriverCode == RobotModels::PwmDriverCode::BuiltIn;
    return QStringLiteral(
               R"sketch(static const uint8_t  PWM_DRIVER_I2C_ADDRESS  = %1;
static const uint16_t PWM_DRIVER_FREQUENCY_HZ = %2;      // standard analog servo rate
// Actual PCA9685 crystal. 25 MHz is the datasheet figure, but most
// boards measure 26-27 MHz. If the servos buzz or the travel range is
// off, measure the real output frequency and correct this value --
// every pulse width scales with it.
static const uint32_t PWM_DRIVER_OSCILLATOR_HZ = %3UL;
// The chip divides its oscillator by 4096 * (prescale + 1), and the
// prescale is a whole number: for the two values above %6
// loads %4, so the PWM really runs at %5 Hz. Every pulse is timed from
// that rate. Regenerate after changing the frequency or the oscillator.
static const uint8_t  PWM_DRIVER_PRESCALE     = %4;)sketch")
        .arg(hex8(model->i2cAddress), QString::number(model->pwmFrequencyHz),
             QString::number(model->oscillatorHz),
             QString::number(RobotModels::loadedPrescale(*model)),
             f(RobotModels::actualPwmFrequencyHz(*model), 2),
             builtIn ? QStringLiteral("the driver") : QStringLiteral("setPWMFreq()"));
}

QString buildDriverObject(RobotModels::PwmDriverCode driverCode)
{
    return driverCode == RobotModels::PwmDriverCode::BuiltIn
        ? QStringLiteral("Pca9685Driver pwmDriver(PWM_DRIVER_I2C_ADDRESS);")
        : QStringLiteral("Adafruit_PWMServoDriver pwmDriver = "
                         "Adafruit_PWMServoDriver(PWM_DRIVER_I2C_ADDRESS);");
}

QString buildConfigSection(const RobotModel *model)
{
    if (!model)
        return {};
    QStringList lines;
    lines
        << QStringLiteral(
               R"sketch(// ===========================================================================
// 1. Hardware configuration
//    Mirror of the Robot Model page. Change it there and regenerate, or
//    tweak the numbers here while calibrating on the bench.
// ===========================================================================
)sketch")
        << buildPwmConfig(model)
        << QStringLiteral(R"sketch(
// Servo command range as specified by the %1 datasheet.
static const float SERVO_NOMINAL_MIN_DEG = %2f;
static const float SERVO_NOMINAL_MAX_DEG = %3f;

%4

// Logical servo names. The PCA9685 channel each one uses is in SERVO_CONFIG,
// so re-wiring the expander never changes the movement table below.
enum ServoId : uint8_t {)sketch")
               .arg(commentText(model->servoType), f(RobotModels::NOMINAL_MIN, 1),
                    f(RobotModels::NOMINAL_MAX, 1), buildDriverObject(model->pwmDriverCode));
    // The position in model->joints becomes the enumerator's value. SERVO_CONFIG below is indexed
    // with it, so both loops must walk the same list in the same order, or a move would use
    // another servo's channel and limits. SERVO_COUNT comes last and thereby equals the number of
    // joints.
    for (const Joint &joint : model->joints) {
        lines << QStringLiteral("  ") + pad(enumName(joint) + u',', 18) + QStringLiteral("// ") +
                     commentText(joint.name) + QStringLiteral(" – ") + commentText(joint.subtitle);
    }
    lines << QStringLiteral(R"sketch(  SERVO_COUNT
};

struct ServoConfig {
  uint8_t  channel;       // PCA9685 output channel
  uint16_t minPulseUs;    // pulse width at SERVO_NOMINAL_MIN_DEG
  uint16_t maxPulseUs;    // pulse width at SERVO_NOMINAL_MAX_DEG
  float    minAngleDeg;   // mechanical limit of this robot
  float    maxAngleDeg;
  float    startAngleDeg; // pose the plan was built from; only
                          // actually commanded when STARTUP_HOMING
  bool     inverted;      // true when the servo is mounted mirrored
};

// Every servo is calibrated on its own: pulse widths, limits and mounting
// direction may all differ between channels.
static const ServoConfig SERVO_CONFIG[SERVO_COUNT] = {)sketch");
    for (qsizetype i = 0; i < model->joints.size(); ++i) {
        const Joint &joint = model->joints.at(i);
        lines << QStringLiteral("  /* ") + pad(enumName(joint), 16) + QStringLiteral("*/ { ") +
                     padLeft(QString::number(joint.channel), 2) + QStringLiteral(", ") +
                     padLeft(QString::number(joint.minPulseUs), 4) + QStringLiteral(", ") +
                     padLeft(QString::number(joint.maxPulseUs), 4) + QStringLiteral(", ") +
                     padLeft(f(joint.mechMin, 1) + u'f', 7) + QStringLiteral(", ") +
                     padLeft(f(joint.mechMax, 1) + u'f', 7) + QStringLiteral(", ") +
                     padLeft(f(joint.homeAngle, 1) + u'f', 7) + QStringLiteral(", ") +
                     (joint.inverted ? QStringLiteral("true ") : QStringLiteral("false")) +
                     QStringLiteral(" }") +
                     (i + 1 < model->joints.size() ? QStringLiteral(",") : QString());
    }
    lines << QStringLiteral("};");
    const QList<GripperIdentifiers> grippers = gripperIdentifiers(*model);
    if (!grippers.isEmpty())
        lines << QString() << QStringLiteral("// Named gripper positions (absolute servo angles).");
    for (const GripperIdentifiers &gripper : grippers) {
        if (grippers.size() > 1)
            lines << QStringLiteral("// ") + commentText(gripper.joint->name) + u':';
        const QList<GripperCommand> &commands = *gripper.joint->commands;
        for (qsizetype i = 0; i < commands.size(); ++i) {
            lines << QStringLiteral("static const float GRIPPER_") + gripper.commands.at(i).constantId +
                         QStringLiteral("_ANGLE_DEG = ") + f(commands.at(i).angle, 1) +
                         QStringLiteral("f;");
        }
    }
    return lines.join(u'\n');
}

QString buildPlanSection(const RobotModel *model, const PlanMath::Timeline &timeline,
                         const QList<MoveRow> &moves)
{
    if (!model)
        return {};
    QStringList lines;
    const QList<MoveRow> table = tableOrder(moves);
    const RowFields fields = rowFieldsOf(table);
    lines << QStringLiteral(
        R"sketch(// ===========================================================================
// 2. Movement plan
//    One row per movement, in timeline order. A row's start is counted from
//    the start of the row above it (the first row's from the start of the
//    sequence), so the rows must stay in this order; rows that start
//    together are 0 ms apart. Overlapping rows on different servos simply
//    run at the same time. Each row moves its servo on from the target of
//    the servo's row before (the first one from its startAngleDeg).
// ===========================================================================

struct ServoMove {          // %3 bytes of program memory per row
  uint8_t  servo;
  %1 afterPreviousMs; // start, in ms after the start of the row above
  %2 durationMs;
  uint16_t toCentiDeg;      // absolute target in hundredths of a degree:
};                          // 12000 is 120.00 degrees
)sketch")
                 .arg(fields.wideSteps ? QStringLiteral("uint32_t") : QStringLiteral("uint16_t"),
                      fields.wideDurations ? QStringLiteral("uint32_t")
                                           : QStringLiteral("uint16_t"),
                      QString::number(
                          Validator::moveRowBytes(fields.longestStepMs, fields.longestDurationMs)));
    if (moves.isEmpty()) {
        lines << QStringLiteral("// The timeline is empty – this sketch commands no movement.")
              << QStringLiteral("static const ServoMove MOVE_PLAN[1] PROGMEM = {")
              << QStringLiteral("  { 0, 0, 0, 0 }   // placeholder, not executed")
              << QStringLiteral("};") << QStringLiteral("static const uint8_t  MOVE_COUNT = 0;");
    } else {
        lines << QStringLiteral("static const ServoMove MOVE_PLAN[] PROGMEM = {");
        qint64 previousMs = 0;
        for (qsizetype i = 0; i < table.size(); ++i) {
            const MoveRow &row = table.at(i);
            QString comment = QStringLiteral("  // t = ") + f(row.start, 3) +
                              QStringLiteral(" s – ") + commentText(row.jointName) + u' ' +
                              f(row.from, 1) +
                              QStringLiteral("° → ") + f(row.to, 1) + QStringLiteral("° over ") +
                              f(row.duration, 3) + QStringLiteral(" s");
            if (!row.label.isEmpty())
                comment += QStringLiteral("  (") + commentText(row.label) + u')';
            const qint64 startMs = startMsOf(row);
            lines << comment
                  << QStringLiteral("  { ") + pad(row.servo + u',', 18) +
                         padLeft(QString::number(startMs - previousMs), 7) + QStringLiteral(", ") +
                         padLeft(QString::number(durationMsOf(row)), 7) + QStringLiteral(", ") +
                         padLeft(QString::number(centiDegreesOf(row.to)), 6) + QStringLiteral(" }") +
                         (i + 1 < table.size() ? QStringLiteral(",") : QString());
            previousMs = startMs;
        }
        lines << QStringLiteral("};")
              << (moves.size() > MAX_ROWS_8BIT
                      ? QStringLiteral("static const uint16_t MOVE_COUNT = sizeof(MOVE_PLAN) / "
                                       "sizeof(MOVE_PLAN[0]);")
                      : QStringLiteral("static const uint8_t  MOVE_COUNT = sizeof(MOVE_PLAN) / "
                                       "sizeof(MOVE_PLAN[0]);"));
    }
    lines << QStringLiteral(R"sketch(static const uint32_t SEQUENCE_DURATION_MS = %1UL;

// ---- Startup and holding behaviour ----------------------------------

// false: no channel is touched until a servo's first movement begins, so
//        the arm starts from whatever pose it is already in.
// true : every servo is driven to its startAngleDeg in setup().
static const bool     STARTUP_HOMING       = %2;
// Non-blocking hold-off before the timeline runs. Nothing is commanded
// during it; with homing on it doubles as the settling time.
static const uint32_t START_DELAY_MS       = %3UL;
// Re-send the current target this often. A single dropped I2C write can
// otherwise leave a servo holding a stale position. 0 disables.
static const uint32_t HOLD_REFRESH_MS      = %4UL;
// true cuts PWM when the sequence ends; the servos go limp instead of
// holding their final pose.
static const bool     RELEASE_AFTER_SEQUENCE = %5;
static const uint16_t UPDATE_INTERVAL_MS   = %6;   // servo refresh period
static const bool     REPEAT_SEQUENCE      = false;  // set true to loop forever)sketch")
                 .arg(QString::number(sequenceMs(timeline, moves)), flag(model->startupHoming),
                      integerText(model->startDelayMs), integerText(model->holdRefreshMs),
                      flag(model->releaseAfterSequence), QString::number(UPDATE_INTERVAL_MS));
    return lines.join(u'\n');
}

QString buildRuntimeSection(const RobotModel *model, qsizetype moveCount)
{
    if (!model)
        return {};
    const bool eased = model->motionProfile == EASE_IN_OUT;
    return QStringList{
        RUNTIME_TOP,
        moveCount > MAX_ROWS_8BIT ? RUNTIME_CURSOR_16BIT : RUNTIME_CURSOR_8BIT,
        RUNTIME_STATE,
        eased ? RUNTIME_EASED_COMMENT : RUNTIME_LINEAR_COMMENT,
        RUNTIME_SHAPE,
        eased ? RUNTIME_EASED_RETURN : RUNTIME_LINEAR_RETURN,
        RUNTIME_MID,
        RUNTIME_PULSE,
        RUNTIME_PERIOD,
        RUNTIME_TICKS,
        RUNTIME_WRITE}
        .join(u'\n');
}

QString buildGripperSection(const RobotModel *model)
{
    if (!model)
        return {};
    const QList<GripperIdentifiers> grippers = gripperIdentifiers(*model);
    if (grippers.isEmpty())
        return {};
    QStringList lines;
    lines << QString()
          << QStringLiteral(
                 "// ---------------------------------------------------------------------------")
          << QStringLiteral(
                 "// Gripper commands. The sequence above already contains the gripper moves;")
          << QStringLiteral("// these helpers are here for manual control from your own code.")
          << QStringLiteral(
                 "// ---------------------------------------------------------------------------");
    for (const GripperIdentifiers &gripper : grippers) {
        if (grippers.size() > 1)
            lines << QStringLiteral("// ") + commentText(gripper.joint->name) + u':';
        const QString servo = enumName(*gripper.joint);
        const QList<GripperCommand> &commands = *gripper.joint->commands;
        for (qsizetype i = 0; i < commands.size(); ++i) {
            lines << QStringLiteral("void ") + gripper.commands.at(i).functionName +
                         QStringLiteral("() { writeServoAngle(") + servo +
                         QStringLiteral(", GRIPPER_") + gripper.commands.at(i).constantId +
                         QStringLiteral("_ANGLE_DEG, true); }  // ") + f(commands.at(i).angle, 1) +
                         u'°';
        }
    }
    return lines.join(u'\n');
}

// The finding that stands in for the sketch when the plan passed validation but cannot be run
// by the board as it was checked.
Validator::Issue unwritablePlanIssue()
{
    Validator::Issue issue;
    // generateRejection prints errors only, so with another severity the user would see a refusal
    // without a reason.
    issue.severity = QStringLiteral("error");
    issue.code = QStringLiteral("sketch-limits");
    issue.title = QStringLiteral("Plan exceeds what the sketch can run");
    issue.message = QStringLiteral(
        "A start time, duration or angle is not a number the sketch can write, the sequence "
        "runs past the board's millisecond clock (about 49 days), or the sketch would not fit the "
        "board's flash.");
    issue.hint = QStringLiteral("Check the start times and durations of the blocks, and their number.");
    return issue;
}

// Gives callers the line the sketch prints over Serial when it finishes. It reads the same
// constants that are filled into MAIN, so the two texts cannot drift apart.
QString completionMessage(bool releaseAfterSequence)
{
    return (releaseAfterSequence ? COMPLETION_MESSAGE_RELEASED : COMPLETION_MESSAGE_HOLDING).toString();
}

QString buildDriverIncludes(RobotModels::PwmDriverCode driverCode)
{
    if (driverCode == RobotModels::PwmDriverCode::BuiltIn)
        return QStringLiteral("#include <Wire.h>   // the Arduino core's I2C library");
    return QStringLiteral("#include <Wire.h>\n#include <") + DRIVER_LIBRARY_HEADER.toString() +
           QStringLiteral(">   // Library Manager: \"") + DRIVER_LIBRARY_NAME.toString() + u'"';
}

QString buildDriverSetup(RobotModels::PwmDriverCode driverCode)
{
    return driverCode == RobotModels::PwmDriverCode::BuiltIn ? BUILT_IN_SETUP : LIBRARY_SETUP;
}

QString buildMainSection(RobotModels::PwmDriverCode driverCode)
{
    return driverCode == RobotModels::PwmDriverCode::BuiltIn ? MAIN_BUILT_IN : MAIN_LIBRARY;
}

QString buildDriverSection(const RobotModel *model)
{
    if (!model || model->pwmDriverCode != RobotModels::PwmDriverCode::BuiltIn)
        return {};
    return BUILT_IN_DRIVER;
}

QString generate(const QList<PlanMath::Block> &blocks, const RobotModel *model,
                 const Validator::ValidationResult &result, bool *isSketch)
{
    if (isSketch)
        *isSketch = false;
    if (!model || !result.ok)
        return generateRejection(model, result);

    const PlanMath::Timeline timeline =
        result.timeline ? *result.timeline : PlanMath::build(blocks, *model);
    const QList<MoveRow> moves = buildMoveTable(blocks, model, timeline);
    if (!fitsTheBoard(*model, timeline, moves)) {
        Validator::ValidationResult refused = result;
        refused.ok = false;
        refused.errorCount += 1;
        refused.issues.append(unwritablePlanIssue());
        return generateRejection(model, refused);
    }
    if (isSketch)
        *isSketch = true;

    QStringList pieces{buildHeader(model, timeline, moves), QString()};
    pieces << buildDriverIncludes(model->pwmDriverCode);
    if (model->pwmDriverCode == RobotModels::PwmDriverCode::BuiltIn)
        pieces << QString() << buildDriverSection(model);
    pieces << QString() << buildConfigSection(model);
    pieces << QString() << buildPlanSection(model, timeline, moves) << QString()
           << buildRuntimeSection(model, moves.size());
    const QString gripper = buildGripperSection(model);
    if (!gripper.isEmpty())
        pieces << gripper;
    pieces << buildMainSection(model->pwmDriverCode) << QString();
    return pieces.join(u'\n');
}

} // namespace ArduinoGenerator
