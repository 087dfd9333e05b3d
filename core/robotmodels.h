#pragma once

#include "boardprofile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The hardware description of a robot: plain values, deep-copied by clone().
namespace RobotModels {

inline constexpr double NOMINAL_MIN = 0.0;
inline constexpr double NOMINAL_MAX = 180.0;

// How the sketch drives the PCA9685: through the Adafruit PWM Servo Driver library, which the
// user installs, or with the small driver the sketch carries itself, which needs nothing but the
// Arduino core.
enum class PwmDriverCode { AdafruitLibrary, BuiltIn };

// The setting's key in the project file and the QML records: "adafruit-library", "built-in".
[[nodiscard]] QString pwmDriverCodeKey(PwmDriverCode code);
// The setting of a key; nullopt for any other text.
[[nodiscard]] std::optional<PwmDriverCode> pwmDriverCodeFromKey(const QString &key);

// What a joint is: an axis, moved to any angle within its limits, or a gripper, moved to its
// commands' angles.
enum class JointRole { Axis, Gripper };

// The role's key in the project file, the QML records and the blocks: "axis", "gripper".
[[nodiscard]] QString jointRoleKey(JointRole role);
// The role of a key; nullopt for any other text.
[[nodiscard]] std::optional<JointRole> jointRoleFromKey(const QString &key);

// How a servo moves the arm, for the preview's drawing. The side view is the chain of the pitch
// joints in model order, standing on the base; the top view shows the base's turn; the jaws open
// at the chain's tip; every other servo is drawn as a dial of its angle.
enum class JointMotion {
    Other,    // a dial with its angle
    BaseTurn, // turns the arm about the vertical
    Pitch,    // lifts a link in the arm's plane
    Jaws,     // a gripper's jaws, at the tip of the arm
};

// The motion's key in the QML records: "other", "baseTurn", "pitch", "jaws".
[[nodiscard]] QString jointMotionKey(JointMotion motion);
// The motion of a key; nullopt for any other text.
[[nodiscard]] std::optional<JointMotion> jointMotionFromKey(const QString &key);

struct GripperCommand
{
    QString id;
    QString name;
    double angle = 0.0;

    friend bool operator==(const GripperCommand &, const GripperCommand &) = default;
};

struct Joint
{
    QString id;
    QString name;
    JointRole role = JointRole::Axis;
    QString subtitle;
    int channel = 0;
    double nominalMin = NOMINAL_MIN;
    double nominalMax = NOMINAL_MAX;
    double mechMin = NOMINAL_MIN;
    double mechMax = NOMINAL_MAX;
    double homeAngle = 90.0;
    int minPulseUs = 500;
    int maxPulseUs = 2500;
    bool inverted = false;
    QString accent;
    // How the servo moves the arm, for the preview.
    JointMotion motion = JointMotion::Other;
    // Millimetres: the link a pitch joint lifts, the shoulder's height above the foot for the base
    // turn, the jaws' length for a gripper's jaws.
    double linkLengthMm = 0.0;
    // Where the link points at 0°: degrees counter-clockwise from straight ahead (in the side
    // view the arm's forward direction, in the top view the right-hand side). The angle adds to
    // it counter-clockwise.
    double zeroDirection = 0.0;
    // A pitch joint whose angle is measured against the ground (driven through a parallel
    // linkage) rather than against the link before it. The first pitch joint's link before it is
    // the ground, so the two agree there.
    bool pitchFromGround = false;
    // Gripper joints only; axis joints have no such list at all.
    std::optional<QList<GripperCommand>> commands;

    friend bool operator==(const Joint &, const Joint &) = default;
};

struct Constraint
{
    QString id;
    QString type; // "angleDifference" or "angleOrder"; other types are carried, never evaluated
    bool enabled = true;
    QString jointA;
    QString jointB;
    // Present on "angleDifference" rules only.
    std::optional<double> minDifference;
    std::optional<double> maxDifference;
    QString title;
    QString description;

    friend bool operator==(const Constraint &, const Constraint &) = default;
};

struct RobotModel
{
    QString id;
    QString name;
    QString tagline;
    QString description;
    QString controller;
    QString driver;
    QString servoType;
    QString bus;
    QString image;
    int i2cAddress = 0x40;
    int pwmFrequencyHz = 50;
    int oscillatorHz = 27000000;
    bool startupHoming = false;
    int startDelayMs = 1000;
    double naturalSecondsPer60Deg = 0.17;
    double minDuration = 0.05;
    double maxDuration = 60.0;
    QString motionProfile; // "linear" or "easeInOut"
    int holdRefreshMs = 1000;
    bool releaseAfterSequence = false;
    PwmDriverCode pwmDriverCode = PwmDriverCode::AdafruitLibrary;
    // What the live firmware does when no valid frame has come for 500 ms, and when Live is
    // turned off: hold the last pose (false) or release every servo (true).
    bool liveSilenceRelease = false;
    QList<Joint> joints;
    QList<Constraint> constraints;

    friend bool operator==(const RobotModel &, const RobotModel &) = default;
};

// The range an edit of a numeric field may store. The field table (fieldtable.h) carries each with
// its field: the robot model dialog's fields take their bounds from there, the library's setters
// clamp to them and the validator reports a model outside them, naming them, so the numbers exist
// once. `whole` fields are rounded half up to an integer first.
struct FieldRange
{
    double from = 0.0;
    double to = 0.0;
    bool whole = false;
};

// Bus, start-up and motion settings (the PCA9685 and the sketch's timing).
// The addresses the PCA9685 answers at, with none to all of its address pads bridged.
inline constexpr FieldRange I2C_ADDRESS_RANGE{BoardProfile::PCA9685.baseAddress,
                                              BoardProfile::highestAddress(BoardProfile::PCA9685),
                                              true};
inline constexpr FieldRange PWM_FREQUENCY_RANGE{24, 400, true};
inline constexpr FieldRange OSCILLATOR_RANGE{23000000, 31000000, true};
inline constexpr FieldRange NATURAL_SPEED_RANGE{0.01, 5, false};
#ifndef ORVANE_PLANTED_RANGES
inline constexpr FieldRange START_DELAY_RANGE{0, 60000, true};
#else
// A test build of the core plants wider ranges, to see every limit and text follow them.
inline constexpr FieldRange START_DELAY_RANGE{0, 90000, true};
#endif
inline constexpr FieldRange HOLD_REFRESH_RANGE{0, 10000, true};
// Per servo: the PCA9685's 16 outputs and the pulse widths its timing can carry.
inline constexpr FieldRange CHANNEL_RANGE{0, BoardProfile::PCA9685.channels - 1, true};
#ifndef ORVANE_PLANTED_RANGES
inline constexpr FieldRange PULSE_RANGE{100, 3000, true};
#else
inline constexpr FieldRange PULSE_RANGE{50, 4000, true};
#endif
// The bounds of a spread rule, degrees.
#ifndef ORVANE_PLANTED_RANGES
inline constexpr FieldRange DIFFERENCE_RANGE{0, 180, false};
#else
inline constexpr FieldRange DIFFERENCE_RANGE{0, 270, false};
#endif
// Every movement's duration, seconds: a model's shortest and longest move lie within it, and so
// does every block's, also after its model's bounds moved (the validator reports a block longer
// than its model's longest move), so the project file takes each back. Durations are set in
// hundredths; no servo move takes five minutes.
inline constexpr FieldRange DURATION_RANGE{0.01, 300, false};

// The PCA9685 divides its oscillator by 4096 × (prescale + 1), and its PRE_SCALE register takes
// whole numbers from 3 to 255 only.
inline constexpr int PCA9685_PRESCALE_MIN = BoardProfile::PCA9685.prescaleMin;
inline constexpr int PCA9685_PRESCALE_MAX = BoardProfile::PCA9685.prescaleMax;

// The prescale the driver library's setPWMFreq() works out for a frequency, before it clamps it
// into PCA9685_PRESCALE_MIN–PCA9685_PRESCALE_MAX: (uint8_t)(oscillator / (4096 · frequency) +
// 0.5 − 1), in single precision as the board computes it (the oscillator too is a float there).
// Near a whole number the result differs from the same sum in double precision, so nothing else
// may stand in for it. 0 for a frequency or oscillator that is not positive.
[[nodiscard]] int driverPrescale(int oscillatorHz, int frequencyHz);
// Whether the chip can run the model's frequency from its oscillator: the prescale lies within
// PCA9685_PRESCALE_MIN–PCA9685_PRESCALE_MAX, so setPWMFreq() loads it unclamped.
[[nodiscard]] bool prescaleFits(const RobotModel &model);
// The prescale the chip holds after setPWMFreq(): driverPrescale clamped into the register's
// range, as the library clamps it.
[[nodiscard]] int loadedPrescale(const RobotModel &model);
// The PWM frequency the chip really makes, hertz: oscillator / (4096 · (loadedPrescale + 1)).
// 50 Hz from 27 MHz is 49.94 Hz, 400 Hz is 411.99 Hz.
[[nodiscard]] double actualPwmFrequencyHz(const RobotModel &model);
// One of the 4096 ticks of a PWM period, microseconds, at the frequency the chip really makes:
// 10^6 · (loadedPrescale + 1) / oscillator. Every pulse is timed from it.
[[nodiscard]] double microsecondsPerTick(const RobotModel &model);
// The frequencies within PWM_FREQUENCY_RANGE whose prescale the chip takes from this
// oscillator: 26–400 Hz from 27 MHz, 30–400 Hz from 31 MHz. PWM_FREQUENCY_RANGE itself for an
// oscillator that is not positive.
[[nodiscard]] FieldRange pwmFrequencyRange(int oscillatorHz);

// The range of a model-level field the user edits, as the field table gives it; nullopt for any
// other key, and for the shortest and longest move, which bound each other as well.
[[nodiscard]] std::optional<FieldRange> modelFieldRange(const QString &key);
// The range of a joint field the user edits, for this joint: the limits lie within its command
// range (and the sketch's NOMINAL_MIN–NOMINAL_MAX), the start angle within its limits.
[[nodiscard]] std::optional<FieldRange> jointFieldRange(const Joint &joint, const QString &key);
// The range of a rule field the user edits: the two bounds of an "angleDifference" rule.
[[nodiscard]] std::optional<FieldRange> constraintFieldRange(const Constraint &rule,
                                                             const QString &key);
// The joint's command range as the sketch maps it: its nominal range within
// NOMINAL_MIN–NOMINAL_MAX.
[[nodiscard]] FieldRange commandRange(const Joint &joint);

// The value an edit stores: rounded half up for a whole field, then clamped into the range;
// nullopt for a value that is not finite, which no edit stores.
[[nodiscard]] std::optional<double> fitToRange(double value, const FieldRange &range);
// Whether a stored value lies in the range (whole fields hold integers by type).
[[nodiscard]] bool inRange(double value, const FieldRange &range);

// A rule as the dialog and the sketch's header describe it, from its current values and the
// model's joint names: "40° ≤ |Axis-2 − Axis-3| ≤ 140°" for a spread band, "Axis-2 ≤ Axis-3" for
// an order rule; the stored description for any other rule.
[[nodiscard]] QString ruleDescription(const Constraint &rule, const RobotModel &model);

// Stores each rule's description as ruleDescription gives it, so that the stored text always
// follows the rule's values and the joints' names.
void refreshRuleDescriptions(RobotModel &model);

// The highest PWM frequency, hertz, that analog servos of this type accept; nullopt for a type the
// catalogue does not know, about which nothing is assumed (digital servos take far more).
[[nodiscard]] std::optional<int> maxAnalogPwmFrequencyHz(const QString &servoType);

// The pulse band every hobby servo accepts, microseconds. A calibration beyond it is allowed (some
// servos travel further) but drives many servos against their end stops.
inline constexpr int SAFE_PULSE_MIN_US = 500;
inline constexpr int SAFE_PULSE_MAX_US = 2500;

// A setting that is stored as entered but puts the hardware at risk; the dialog names it beside
// the fields concerned and never refuses or changes the value.
struct SettingWarning
{
    QString jointId;  // "" for a setting of the whole model
    QStringList keys; // the fields concerned: "pwmFrequencyHz", "minPulseUs", "maxPulseUs"
    QString text;

    friend bool operator==(const SettingWarning &, const SettingWarning &) = default;
};

// The model's risky settings: a PWM frequency above what its analog servos accept, then, joint
// by joint in model order, a pulse range beyond SAFE_PULSE_MIN_US–SAFE_PULSE_MAX_US (naming the
// pulse fields outside the band).
[[nodiscard]] QList<SettingWarning> settingWarnings(const RobotModel &model);

// Whether the joint's pulse for its lowest angle is longer than the one for its highest: a
// calibration that makes the servo turn the other way, allowed on purpose.
[[nodiscard]] bool pulseReversed(const Joint &joint);

// A fresh record of the demo arm: three axes and a servo gripper on a PCA9685.
[[nodiscard]] RobotModel tolvekArmDemo();

// Fresh records from every factory, in catalogue order.
[[nodiscard]] QList<RobotModel> allModels();

// The catalogue model with this id, or the first catalogue model when none has it.
[[nodiscard]] RobotModel modelById(const QString &id);

// A deep, independent copy.
[[nodiscard]] RobotModel clone(const RobotModel &model);

// The first joint with this id, pointing into the model; nullptr for an absent model or id.
[[nodiscard]] const Joint *findJoint(const RobotModel *model, const QString &jointId);
[[nodiscard]] Joint *findJoint(RobotModel *model, const QString &jointId);

// The command with this id, else the joint's first command; nullptr when the joint is
// absent or has no (or an empty) command list.
[[nodiscard]] const GripperCommand *gripperCommand(const Joint *joint, const QString &commandId);

} // namespace RobotModels
