#pragma once

#include "robotmodels.h"

#include <QList>
#include <QString>

// The robots a person can pick: the factory robots, in catalogue order, then the user's own, one
// robot file each (RobotFile) in a folder of their own, by name. A file that cannot be read (not
// a robot, a value out of range, an id that another robot has already) is skipped and named; it
// never hides the others. The factory robots are read-only: saving, duplicating or importing
// one makes a user robot with an id of its own.
class RobotStore
{
public:
    struct Entry
    {
        RobotModels::RobotModel model;
        bool factory = true;
        QString path; // the user robot's file; "" for a factory robot
    };

    // A file in the folder that was not taken, and why: "line 12: channel 16 for Servo-1 is
    // outside 0–15".
    struct Skipped
    {
        QString fileName;
        QString problem;
    };

    // What an edit of the store came to: the id of the robot it stored, or why nothing was done.
    struct Outcome
    {
        QString id;
        QString problem;

        [[nodiscard]] bool ok() const { return problem.isEmpty(); }
    };

    // The user's robots folder: the application's data folder + "/robots".
    [[nodiscard]] static QString defaultFolder();
    // The file suffix of a robot file.
    static constexpr char SUFFIX[] = ".json";
    // A user robot's name: 1 to MAX_NAME_CHARS characters once trimmed.
    static constexpr qsizetype MAX_NAME_CHARS = 80;

    explicit RobotStore(QString folder = defaultFolder());

    // Reads the folder again.
    void reload();

    [[nodiscard]] const QString &folder() const { return m_folder; }
    [[nodiscard]] const QList<Entry> &entries() const { return m_entries; }
    [[nodiscard]] const QList<Skipped> &skipped() const { return m_skipped; }
    // The robot with this id; nullptr for none.
    [[nodiscard]] const Entry *find(const QString &id) const;
    [[nodiscard]] bool isUserRobot(const QString &id) const;

    // Stores the robot as a user robot: over the user robot of its id, or, for a factory robot or
    // an id not yet stored, under a new id made from `name` (its name when empty), named so.
    [[nodiscard]] Outcome save(const RobotModels::RobotModel &model, const QString &name = {});
    // A user robot's new name; its id and file stay.
    [[nodiscard]] Outcome rename(const QString &id, const QString &name);
    // A user robot copy of any robot, named "<name> copy".
    [[nodiscard]] Outcome duplicate(const QString &id);
    // Deletes a user robot's file. Projects that use the robot keep their copy of it.
    [[nodiscard]] Outcome remove(const QString &id);
    // Writes any robot to a file of the user's choice.
    [[nodiscard]] Outcome exportTo(const QString &id, const QString &path) const;
    // Reads a robot file and stores it as a user robot; a taken id is replaced by a new one.
    [[nodiscard]] Outcome importFrom(const QString &path);

    // A free id made from a name: "My arm" → "my-arm", then "my-arm-2" … when taken.
    [[nodiscard]] QString freeId(const QString &name) const;

private:
    [[nodiscard]] Outcome store(RobotModels::RobotModel model, const QString &path);
    [[nodiscard]] QString pathFor(const QString &id) const;

    QString m_folder;
    QList<Entry> m_entries;
    QList<Skipped> m_skipped;
};
