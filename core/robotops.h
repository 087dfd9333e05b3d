#pragma once

#include "projectops.h"
#include "projectsnapshot.h"
#include "robotmodels.h"

#include <QSet>
#include <QString>
#include <QStringList>

// The edits that shape a robot: its servos, their gripper commands, its rules and its own texts.
// Like the other project operations (projectops.h), each checks its input against the project as
// it stands and answers with a refusal, or with one labelled change ("add servo Axis-4",
// "remove Gripper", …) that the editor records as one undo step; none modifies the project it is
// given. Every new id is unique in its list and made of lowercase ASCII letters and digits only,
// so the sketch's identifiers built from it (SERVO_AXIS4, GRIPPER_CMD2_ANGLE_DEG) are valid and
// distinct; names are free text, which the sketch writes only into comments or through its
// identifier filter.
namespace RobotOps {

using ProjectOps::Result;

// A robot has 1 to this many servos: one per PCA9685 output.
inline constexpr int MAX_SERVOS = BoardProfile::PCA9685.channels;
// A gripper has 1 to this many commands.
inline constexpr int MAX_COMMANDS = 16;

// The servos' accent colours: distinct from each other and readable on the dark panels.
[[nodiscard]] const QStringList &accentPalette();

// A text as a name stores it: trimmed; nullopt for one that is empty then.
[[nodiscard]] std::optional<QString> fittedName(const QString &text);

// Servos. A new servo takes the lowest free channel, the first palette colour no servo uses, the
// next free "Axis-N" (an axis) or "Gripper", "Gripper-2" … name, 10°–170° limits (0°–90° for a
// gripper, with "Grip" at 0° and "Release" at 90°) and the start angle 90°; refused at
// MAX_SERVOS or when no channel is free.
[[nodiscard]] Result addServo(const ProjectSnapshot &project, RobotModels::JointRole role);
// The servo goes with its blocks and the rules that name it, in one step; refused for an unknown
// id and for the robot's last servo.
[[nodiscard]] Result removeServo(const ProjectSnapshot &project, const QString &jointId);
// The servo moves to position `index` (0-based) of the robot's list.
[[nodiscard]] Result moveServo(const ProjectSnapshot &project, const QString &jointId, int index);
// A new name and subtitle; refused for an empty name.
[[nodiscard]] Result renameServo(const ProjectSnapshot &project, const QString &jointId,
                                 const QString &name, const QString &subtitle);
// One of accentPalette(); refused for any other text.
[[nodiscard]] Result setAccent(const ProjectSnapshot &project, const QString &jointId,
                               const QString &colour);

// How an axis moves the arm, for the preview: it turns the base (`linkLengthMm` the shoulder's
// height above the foot), lifts a link in the arm's plane (`linkLengthMm` the link's length) or
// is drawn as a dial ("other"). A gripper's jaws stay jaws. The length is fitted into
// ProjectFile::LINK_LENGTH_RANGE; a servo that becomes a pitch joint points straight up at 90°
// when it is the first, else straight on from the link before it. Refused for an unknown id, a
// gripper, the jaws motion and a length that is not a number.
[[nodiscard]] Result setMotion(const ProjectSnapshot &project, const QString &jointId,
                               RobotModels::JointMotion motion, double linkLengthMm);

// Gripper commands. A new one is named "Command N" (the first N free) at the gripper's start
// angle. Removing one takes the blocks that use it along; a gripper keeps at least one command.
[[nodiscard]] Result addCommand(const ProjectSnapshot &project, const QString &jointId);
[[nodiscard]] Result renameCommand(const ProjectSnapshot &project, const QString &jointId,
                                   const QString &commandId, const QString &name);
[[nodiscard]] Result removeCommand(const ProjectSnapshot &project, const QString &jointId,
                                   const QString &commandId);

// Rules between two different axes: a spread band ("angleDifference", from 0° to 180° when
// added) or an order rule ("angleOrder": A stays at or below B). The title follows the type and
// the joints' names ("Axis-2 / Axis-3 spread", "Axis-2 below Axis-3"), the description the values
// (RobotModels::ruleDescription).
[[nodiscard]] Result addRule(const ProjectSnapshot &project, const QString &type,
                             const QString &jointA, const QString &jointB);
// Another type or other joints for a rule; a spread band keeps its bounds.
[[nodiscard]] Result editRule(const ProjectSnapshot &project, const QString &ruleId,
                              const QString &type, const QString &jointA, const QString &jointB);
[[nodiscard]] Result removeRule(const ProjectSnapshot &project, const QString &ruleId);
// The title a rule of this type between these joints gets.
[[nodiscard]] QString ruleTitle(const QString &type, const QString &nameA, const QString &nameB);

// The robot's own texts: "name" (not empty), "tagline", "description", "servoType".
[[nodiscard]] Result setRobotText(const ProjectSnapshot &project, const QString &key,
                                  const QString &text);

// The project's robot becomes a copy of `source` with a new name and an id that none of
// `takenIds` (the robots the caller knows) nor the catalogue has: "user-" and the name's ASCII
// letters and digits, with "-2", "-3" … when taken. The plan stays as it is.
[[nodiscard]] Result newRobot(const ProjectSnapshot &project, const RobotModels::RobotModel &source,
                              const QString &name, const QSet<QString> &takenIds = {});

} // namespace RobotOps
