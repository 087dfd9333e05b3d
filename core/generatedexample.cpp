#include "generatedexample.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using PlanMath::Block;
using RobotModels::Constraint;
using RobotModels::Joint;
using RobotModels::RobotModel;

// The pause before each movement, seconds.
constexpr double GAP = 0.25;
// The farthest an axis goes, degrees.
constexpr double MAX_TRAVEL = 45.0;

struct Interval
{
    double from = 0.0;
    double to = 0.0;
};

// Narrows `room` (which holds `home`) to the part around `home` in which `rule` keeps holding
// while the joint moves and the rule's other servo stands at `other`.
void narrowByRule(Interval &room, double home, const Constraint &rule, bool jointIsA, double other)
{
    if (rule.type == QLatin1String("angleOrder")) {
        // jointA ≤ jointB
        if (jointIsA)
            room.to = std::min(room.to, other);
        else
            room.from = std::max(room.from, other);
        return;
    }
    if (rule.type != QLatin1String("angleDifference") || !rule.minDifference ||
        !rule.maxDifference || *rule.minDifference > *rule.maxDifference)
        return; // a rule the validator does not evaluate
    // min ≤ |angle − other| ≤ max: a band on each side of `other`; keep the one holding home.
    const double low = *rule.minDifference, high = *rule.maxDifference;
    if (home >= other) {
        room.from = std::max(room.from, other + low);
        room.to = std::min(room.to, other + high);
    } else {
        room.from = std::max(room.from, other - high);
        room.to = std::min(room.to, other - low);
    }
}

// Where the joint may go from its start angle while every other servo stands where `pose` has it:
// its limits within its command range, narrowed by every enabled rule that names it. Empty
// (from > to) when its start angle lies outside.
Interval roomOf(const RobotModel &model, const Joint &joint, const QHash<QString, double> &pose)
{
    const RobotModels::FieldRange command = RobotModels::commandRange(joint);
    Interval room{std::max(joint.mechMin, command.from), std::min(joint.mechMax, command.to)};
    const double home = joint.homeAngle;
    if (!(home >= room.from && home <= room.to))
        return {1.0, 0.0};
    for (const Constraint &rule : model.constraints) {
        if (!rule.enabled || rule.jointA == rule.jointB)
            continue;
        const bool isA = rule.jointA == joint.id;
        if (!isA && rule.jointB != joint.id)
            continue;
        const Joint *other = RobotModels::findJoint(&model, isA ? rule.jointB : rule.jointA);
        if (!other)
            continue;
        narrowByRule(room, home, rule, isA, pose.value(other->id, other->homeAngle));
    }
    if (!(home >= room.from && home <= room.to))
        return {1.0, 0.0};
    return room;
}

// The axis's turn away: half its room on the roomier side, at most MAX_TRAVEL, in tenths of a
// degree rounded towards the start angle; nullopt without room for a tenth.
std::optional<double> awayTarget(const Joint &joint, const Interval &room)
{
    const double home = joint.homeAngle;
    const double up = room.to - home, down = home - room.from;
    const double travel = std::min(MAX_TRAVEL, std::max(up, down) / 2);
    const double target = up >= down ? std::floor((home + travel) * 10.0) / 10.0
                                     : std::ceil((home - travel) * 10.0) / 10.0;
    if (!(std::abs(target - home) >= 0.1) || target < room.from || target > room.to)
        return std::nullopt;
    return target;
}

} // namespace

QList<Block> generatedExample(const RobotModel &model)
{
    QList<Block> blocks;
    // Where each servo stands once its turn is over: a gripper may end at a command other than
    // its start angle.
    QHash<QString, double> pose;
    double time = 0.0; // when the servo before has arrived
    const auto add = [&](const Joint &joint, double from, double target, const QString &commandId) {
        Block block;
        block.blockId = int(blocks.size()) + 1;
        block.jointId = joint.id;
        block.role = RobotModels::jointRoleKey(joint.role);
        block.targetAngle = target;
        block.commandId = commandId;
        block.naturalDuration = true;
        // Starts in hundredths, as the timeline sets them.
        block.startTime = PlanMath::roundTo(std::ceil((time + GAP) * 100.0 - 1e-6) / 100.0, 2);
        block.duration = PlanMath::naturalDuration(model, from, target);
        time = block.startTime + block.duration;
        blocks.append(block);
    };

    for (const Joint &joint : model.joints) {
        const Interval room = roomOf(model, joint, pose);
        if (room.from > room.to)
            continue;
        const double home = joint.homeAngle;
        if (joint.role == RobotModels::JointRole::Gripper) {
            if (!joint.commands)
                continue;
            const RobotModels::GripperCommand *away = nullptr, *back = nullptr;
            for (const RobotModels::GripperCommand &command : *joint.commands) {
                if (!(command.angle >= room.from && command.angle <= room.to))
                    continue;
                const double distance = std::abs(command.angle - home);
                if (!away || distance > std::abs(away->angle - home))
                    away = &command;
                if (!back || distance < std::abs(back->angle - home))
                    back = &command;
            }
            if (!away || away->angle == home)
                continue;
            add(joint, home, away->angle, away->id);
            if (back != away)
                add(joint, away->angle, back->angle, back->id);
            pose.insert(joint.id, back->angle);
            continue;
        }
        const std::optional<double> target = awayTarget(joint, room);
        if (!target)
            continue;
        add(joint, home, *target, QString());
        add(joint, *target, home, QString());
    }
    return blocks;
}
