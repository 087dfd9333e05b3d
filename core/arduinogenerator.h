#pragma once

#include "boardprofile.h"
#include "planmath.h"
#include "robotmodels.h"
#include "validator.h"

#include <QList>
#include <QString>
#include <QStringView>

// Turns a validated movement plan into the complete Arduino sketch (Uno + PCA9685) and a plan
// with errors into a rejection notice. Pure functions: they read their arguments and return text.
// Every model argument may be null; lines are joined with "\n" and carry no carriage return.
namespace ArduinoGenerator {

// Servo refresh period of the emitted sketch, milliseconds: the board's tick.
inline constexpr int UPDATE_INTERVAL_MS = BoardProfile::TICK_MS;

// Rows an 8-bit row counter can address; a longer table gets 16-bit counting.
inline constexpr qsizetype MAX_ROWS_8BIT = 255;

// The serial port's speed that setup() opens, baud.
inline constexpr int SERIAL_BAUD = 115200;

// The one line the sketch prints on the serial port when the sequence has run: with the servos
// released after it, or holding the final pose.
inline constexpr QStringView COMPLETION_MESSAGE_RELEASED = u"Sequence complete - servos released.";
inline constexpr QStringView COMPLETION_MESSAGE_HOLDING = u"Sequence complete - holding final pose.";

// The PWM driver library the sketch includes: the name it is listed under in the Arduino Library
// Manager (named so by the include line's comment and the upload card alike), the library it
// depends on, and its header.
inline constexpr QStringView DRIVER_LIBRARY_NAME = u"Adafruit PWM Servo Driver Library";
inline constexpr QStringView DRIVER_LIBRARY_DEPENDENCY = u"Adafruit BusIO";
inline constexpr QStringView DRIVER_LIBRARY_HEADER = u"Adafruit_PWMServoDriver.h";

// The message the sketch prints when its sequence is complete, for a model that releases the
// servos afterwards or not.
[[nodiscard]] QString completionMessage(bool releaseAfterSequence);

// One row of the chronological move table: one timeline segment.
struct MoveRow
{
    QString servo;     // the joint's enum name, e.g. "SERVO_AXIS1"
    QString jointName; // the joint's display name
    double start = 0.0;
    double end = 0.0;
    double duration = 0.0;
    double from = 0.0;
    double to = 0.0;
    QString label; // a gripper row's command name; empty otherwise

    friend bool operator==(const MoveRow &, const MoveRow &) = default;
};

// "SERVO_" + the upper-cased joint id, each run of characters other than A-Z and 0-9 as one "_".
[[nodiscard]] QString enumName(const RobotModels::Joint &joint);

// A model text made safe to stand inside a comment of the sketch: "*/" and "/*" get a space
// between their characters ("* /", "/ *"), a line break or other control character becomes a
// space and a backslash a slash, so no text can end its comment, splice a line or start code.
// Texts without these characters are returned unchanged.
[[nodiscard]] QString commentText(const QString &text);

// "0x" + the value rounded half up, in upper-case hexadecimal with at least two digits.
[[nodiscard]] QString hex8(double value);

// The value rounded half up with PlanMath::roundTo and written with exactly `decimals` places;
// never "-0.0".
[[nodiscard]] QString f(double value, int decimals = 1);

// Fill with trailing (pad) or leading (padLeft) spaces to `width` UTF-16 code units; never cuts.
[[nodiscard]] QString pad(const QString &text, qsizetype width);
[[nodiscard]] QString padLeft(const QString &text, qsizetype width);

// One row per segment of the timeline, in the plan's block order (PlanMath::executionOrder):
// by start, starts within 1e-6 s in the model's joint order. Blocks of joints the model lacks
// are left out. `timeline` is the one built from `blocks` and `model`.
[[nodiscard]] QList<MoveRow> buildMoveTable(const QList<PlanMath::Block> &blocks,
                                            const RobotModels::RobotModel *model,
                                            const PlanMath::Timeline &timeline);

// The header comment, without a line break after its last line; empty text without a model.
[[nodiscard]] QString buildHeader(const RobotModels::RobotModel *model,
                                  const PlanMath::Timeline &timeline, const QList<MoveRow> &moves);

// The comment-only notice that lists the result's errors (warnings are left out), numbered from
// 1; no line break after its closing " */". Without a model it names "the selected robot".
[[nodiscard]] QString generateRejection(const RobotModels::RobotModel *model,
                                        const Validator::ValidationResult &result);

// The body sections. Each returns its lines joined with "\n", without a line break after the
// last line, and empty text without a model.
// 1. Hardware configuration.
[[nodiscard]] QString buildConfigSection(const RobotModels::RobotModel *model);
// 2. Movement plan: the move table in program memory, the sequence length and the behaviour
// switches.
[[nodiscard]] QString buildPlanSection(const RobotModels::RobotModel *model,
                                       const PlanMath::Timeline &timeline,
                                       const QList<MoveRow> &moves);
// 3. Runtime: changed only by the motion profile and by whether `moveCount` rows still fit an
// 8-bit index.
[[nodiscard]] QString buildRuntimeSection(const RobotModels::RobotModel *model,
                                          qsizetype moveCount);
// The gripper helpers, starting with an empty line; empty text when the model has no gripper
// joint with a command list.
[[nodiscard]] QString buildGripperSection(const RobotModels::RobotModel *model);
// 4. Arduino entry points: fixed text, starting with an empty line; setup() starts the PWM
// through the library or through the built-in driver.
[[nodiscard]] QString buildMainSection(
    RobotModels::PwmDriverCode driverCode = RobotModels::PwmDriverCode::AdafruitLibrary);
// The driver's pieces, which the live firmware carries too. The include lines: Wire, and the
// library's header with its Library Manager name, or Wire alone for the built-in driver.
[[nodiscard]] QString buildDriverIncludes(RobotModels::PwmDriverCode driverCode);
// The PCA9685 constants: bus address, frequency, oscillator and the prescale the chip loads.
// Empty text without a model.
[[nodiscard]] QString buildPwmConfig(const RobotModels::RobotModel *model);
// The driver object `pwmDriver` on PWM_DRIVER_I2C_ADDRESS.
[[nodiscard]] QString buildDriverObject(RobotModels::PwmDriverCode driverCode);
// The lines of setup() that start the PWM after Wire.begin(), indented by two spaces.
[[nodiscard]] QString buildDriverSetup(RobotModels::PwmDriverCode driverCode);
// 0. The PCA9685 driver a sketch with the built-in driver code carries in place of the library:
// reset, the prescale sequence and one five-byte write per servo. Empty text without a model or
// for a model that uses the library.
[[nodiscard]] QString buildDriverSection(const RobotModels::RobotModel *model);

// The error that stands in for the sketch when `generate` withholds a plan whose result had no
// errors: a number the sketch cannot write, a sequence past the board's clock or a sketch too
// large for its flash.
[[nodiscard]] Validator::Issue unwritablePlanIssue();

// The complete sketch, ending in one line feed. Builds the timeline itself when the result has
// none. A result with errors, or no model, gets the rejection notice instead: an invalid plan
// never becomes code. So does a plan the board cannot run as it was checked (a time or angle
// that is not a finite number, a sequence past the 32-bit millisecond clock or a sketch larger
// than the board's flash), with one more error that says so: unwritablePlanIssue().
// `isSketch`, when given, tells whether the text is a sketch (true) or the rejection notice.
[[nodiscard]] QString generate(const QList<PlanMath::Block> &blocks,
                               const RobotModels::RobotModel *model,
                               const Validator::ValidationResult &result, bool *isSketch = nullptr);

} // namespace ArduinoGenerator
