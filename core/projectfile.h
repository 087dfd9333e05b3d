#pragma once

#include "planmath.h"
#include "projectsnapshot.h"
#include "robotmodels.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <variant>

// The project file (".orvane"): UTF-8 JSON with two-space indentation and a fixed key order, so
// that files diff well. It holds what a user made: the complete robot (its id, every field the
// setters edit, under the field table's keys, and the structure they are set on: each joint's
// id, role, command range and motion, each rule's id, type and joints), the plan, the welcome
// note, the timeline's zoom and snap, and the board's port once one is chosen. A project thus
// opens on a machine that has never seen its robot. Derived data (validation, generated code) is
// not stored. Files of version 1 named a catalogue model and held only its edited fields; they
// open as they always did.
//
// A robot file (".json" in the user's robots folder, or shared) holds one robot the same way.
//
// Reading is in two stages. parse() checks the text's shape, the kind of every value and the
// robot's structure (ids unique and safe, 1 to 16 servos, each rule between two of them), and
// returns the hardware fields as edits, in file order with their line numbers, so that the
// caller applies them through the same setters as the robot model dialog (no path around their
// checks); the blocks come back as records for the plan's own checks.
namespace ProjectFile {

inline constexpr char FORMAT[] = "orvane-project";
// The version this build writes; it reads every version up to it.
inline constexpr int VERSION = 2;
// The robot file's format and the version this build writes; it reads every version up to it.
inline constexpr char ROBOT_FORMAT[] = "orvane-robot";
inline constexpr int ROBOT_VERSION = 1;
// Larger files are refused before they are read: a 255-block project takes about 60 KB.
inline constexpr qint64 MAX_FILE_BYTES = 8 * 1024 * 1024;

// What the file holds besides the model and the plan.
struct Extras
{
    QString note;
    double pixelsPerSecond = 72.0;
    bool snapEnabled = true;
    // The serial port of the board the project was last uploaded to; "" for none (and in files
    // written before ports were kept).
    QString port;

    friend bool operator==(const Extras &, const Extras &) = default;
};

// Whether a text can be a project's serial port: at most MAX_PORT_CHARS characters and no
// control characters. A file's port that is not is read as none.
inline constexpr qsizetype MAX_PORT_CHARS = 255;
[[nodiscard]] bool isAcceptablePort(const QString &port);

// One hardware field as the file gives it. `owner` is "" for a model field, else the id of the
// joint or rule; `key` is the field's name as the setters take it.
struct FieldEdit
{
    QString owner;
    QString key;
    QVariant value;
    int line = 0;
};

struct Contents
{
    int version = VERSION;
    QString modelId;
    // From version 2 on (and in every robot file): the robot the fields are set on, as the file
    // describes it: its id, its joints' ids, roles, command ranges, motion and link data, its
    // rules' ids, types and joints; every edited field at its record's default. Version 1 names a
    // catalogue model instead.
    std::optional<RobotModels::RobotModel> structure;
    QList<FieldEdit> modelFields;
    QList<FieldEdit> jointFields;
    QList<FieldEdit> ruleFields;
    QList<PlanMath::Block> blocks;
    QList<int> blockLines; // the line of each block's record
    int nextBlockId = 1;
    int nextBlockIdLine = 0;
    Extras extras;
};

// A problem with the file: "line 3: expected a number for startTime"; line 0 when the problem
// is not at a line (an empty file, a newer version).
struct Problem
{
    int line = 0;
    QString text;

    [[nodiscard]] QString message() const;
};

// The project as file text, ending with a line feed. The same project always gives the same text.
[[nodiscard]] QByteArray write(const ProjectSnapshot &project, const Extras &extras);

[[nodiscard]] std::variant<Contents, Problem> parse(const QByteArray &text);

// A robot file's text: the robot as a project of version 2 embeds it. The same robot always
// gives the same text.
[[nodiscard]] QByteArray writeRobot(const RobotModels::RobotModel &model);
// A robot file read as parse() reads a project's robot: the contents hold no plan.
[[nodiscard]] std::variant<Contents, Problem> parseRobot(const QByteArray &text);

// Whether a text can be a robot's, joint's or rule's id: 1 to MAX_ID_CHARS characters, ASCII
// letters, digits, "-" and "_", starting with a letter or digit; so an id names a file of its own
// and nothing else ("../x", "a/b", "" and " x" are no ids).
inline constexpr qsizetype MAX_ID_CHARS = 64;
[[nodiscard]] bool isSafeId(const QString &id);

// The most servos a robot has: one per PCA9685 output.
inline constexpr qsizetype MAX_JOINTS = BoardProfile::PCA9685.channels;
// The motion data's ranges: a link's length, millimetres, and the direction at 0°, degrees.
inline constexpr RobotModels::FieldRange LINK_LENGTH_RANGE{0, 1000, false};
inline constexpr RobotModels::FieldRange ZERO_DIRECTION_RANGE{-360, 360, false};

// A text from a file as a message shows it: at most 40 characters, then "…", and control and
// format characters written as escapes ("\n", "\u0000"), so that a hostile file can neither
// flood a message nor garble it.
[[nodiscard]] QString shownText(const QString &text);

// The model-level, joint and rule fields the file holds, in the order it writes them: the field
// table's keys.
[[nodiscard]] const QStringList &modelFieldKeys();
[[nodiscard]] const QStringList &jointFieldKeys();
[[nodiscard]] const QStringList &ruleFieldKeys();

} // namespace ProjectFile
