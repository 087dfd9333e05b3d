#pragma once

#include "boardprofile.h"
#include "planmath.h"
#include "robotmodels.h"

#include <QList>
#include <QString>

#include <optional>

// Checks a whole movement plan against a robot model and reports what is wrong.
namespace Validator {

// Spacing of the sampling grid of the rule checks, seconds: the sketch's tick.
inline constexpr double SAMPLE_STEP = BoardProfile::TICK_MS / 1000.0;
static_assert(SAMPLE_STEP == 0.02);
// The sampling goes on this long after the last movement ends, seconds.
inline constexpr double HOLD_PADDING = 0.25;

struct Issue
{
    QString severity; // "error" or "warning"
    QString code;
    QString title;
    QString message;
    QString hint;
    QList<int> blockIds;
    double time = -1.0; // worst moment of a rule violation; -1 otherwise

    friend bool operator==(const Issue &, const Issue &) = default;
};

// Where a rule is broken: one entry per window an issue reports, for drawing on the timeline.
struct RuleWindow
{
    QString ruleId;
    double from = 0.0;
    // For a window that lasts to the end, the plan's end (not the end of the sampling past it).
    double to = 0.0;
    // The final pose breaks the rule: the break lasts as long as the sketch holds that pose.
    bool toEnd = false;

    friend bool operator==(const RuleWindow &, const RuleWindow &) = default;
};

struct ValidationResult
{
    bool ok = true;
    int errorCount = 0;
    int warningCount = 0;
    QList<Issue> issues;
    std::optional<PlanMath::Timeline> timeline; // absent when there is no model
    double endTime = 0.0;
    QList<int> errorBlockIds;
    QList<int> warningBlockIds;
    QList<RuleWindow> ruleWindows; // in the order of the rules' issues
};

// A run of consecutive sample times at which one rule is broken.
struct ViolationWindow
{
    double from = 0.0;
    double to = 0.0;
    double worstTime = 0.0;
    double worstDeviation = 0.0;
    double worstA = 0.0;
    double worstB = 0.0;
};

// What the board can hold and count: its flash for the program, and the last millisecond by which
// the hold-off and every movement must end (BoardProfile::CLOCK_LIMIT_MS).
inline constexpr int BOARD_FLASH_BYTES = BoardProfile::UNO.flashBytes;
inline constexpr double BOARD_CLOCK_LIMIT_MS = BoardProfile::CLOCK_LIMIT_MS;

// One row of the sketch's move table in program memory: the servo (1 byte), the start in
// milliseconds after the row before, the duration in milliseconds, and the target in hundredths
// of a degree (2 bytes). Start steps and durations take 2 bytes each while every row's value is
// at most NARROW_ROW_FIELD_MAX_MS, 4 bytes otherwise.
inline constexpr qint64 NARROW_ROW_FIELD_MAX_MS = 65535;
inline constexpr int NARROW_ROW_BYTES = 7;
[[nodiscard]] int moveRowBytes(qint64 longestStepMs, qint64 longestDurationMs);
// The row size of the table the sketch of this timeline gets: its steps between the rows'
// starts, in start order, and its durations, each in whole milliseconds.
[[nodiscard]] int moveRowBytes(const PlanMath::Timeline &timeline);

// A safe (high) estimate of the flash a sketch takes: the fixed program with the Arduino core,
// Wire and the PWM driver library, plus each servo, each gripper command and each row of the
// move table (of `rowBytes` each). The generator's texts are fixed, so the estimate only grows
// with these counts.
[[nodiscard]] qint64 estimatedFlashBytes(const RobotModels::RobotModel &model, qsizetype rows,
                                         int rowBytes = NARROW_ROW_BYTES);
// The most rows whose estimate still fits BOARD_FLASH_BYTES on this model (0 when none do).
[[nodiscard]] qsizetype maxRowsInFlash(const RobotModels::RobotModel &model,
                                       int rowBytes = NARROW_ROW_BYTES);

// Whether an issue of this code is about the robot model's hardware description (its bus,
// start-up and motion settings, channels, limits, calibration, names, gripper commands and rule
// bands) rather than about blocks: it is fixed in the robot model, not on the timeline.
[[nodiscard]] bool concernsModel(const QString &code);

// Validates `blocks` against `model` (nullptr: no model). Never changes its arguments.
// Issues come in the order of the checks: the model's hardware settings, per block (the servo's
// speed last), overlaps, each enabled rule's windows in time order (those of the samples and
// those between them), then what the board can count and hold (its clock, its flash).
[[nodiscard]] ValidationResult validate(const QList<PlanMath::Block> &blocks,
                                        const RobotModels::RobotModel *model);

// The building blocks of the rule checks.

// The windows, in time order, in which `rule` is broken at the given ascending sample times.
// A rule that is not evaluated ("angleDifference" without both bounds or with its minimum above
// its maximum, another type) has none.
[[nodiscard]] QList<ViolationWindow> scanViolationWindows(const PlanMath::Timeline &timeline,
                                                          const RobotModels::Constraint &rule,
                                                          const QList<double> &sampleTimes);

// The windows, in time order, in which `rule` is broken between two consecutive sample times
// at which `sampledWindows` (the scan of the same times) found it kept: for each such pair, from
// the first to the last instant at which the exact motion of angleAt breaks the rule, worst at
// the instant of the largest deviation. Each joint's angle is a cubic of time between the
// breakpoints of its motion, so the extremes are found by solving, not by sampling.
[[nodiscard]] QList<ViolationWindow>
exactViolationWindows(const PlanMath::Timeline &timeline, const RobotModels::Constraint &rule,
                      const QList<double> &sampleTimes,
                      const QList<ViolationWindow> &sampledWindows);

// Every window of `rule`, in time order: those of scanViolationWindows at the schedule's times
// and those of exactViolationWindows between them. The samples are visited only where solving
// the motion leaves a break possible, so the cost grows with the movements, not with the time.
[[nodiscard]] QList<ViolationWindow> violationWindows(const PlanMath::Timeline &timeline,
                                                      const RobotModels::Constraint &rule,
                                                      const PlanMath::SampleSchedule &schedule);

// "at 1.00 s" for a single moment, else "from 1.00 s to 2.25 s"; for a window that lasts to the
// end of the sampling (`lastsToEnd`: the final pose breaks the rule, and the sketch holds it),
// "from 1.00 s to the end (the final pose holds it)".
[[nodiscard]] QString windowText(const ViolationWindow &window, bool lastsToEnd = false);

// The values jointB may take under a spread rule while jointA sits at `angleA`, within
// jointB's mechanical limits: "0.0°–60.0° or 140.0°–180.0°", one band, or none.
[[nodiscard]] QString allowedRangeText(const RobotModels::Constraint &rule, double angleA,
                                       const RobotModels::Joint &jointB);

} // namespace Validator
