#include "movementplan.h"

#include "arduinogenerator.h"
#include "records.h"
#include "robotlibrary.h"

#include <QQmlEngine>

#include <algorithm>
#include <cmath>

using PlanMath::Block;
using RobotModels::Joint;
using RobotModels::RobotModel;

namespace {

constexpr double TIME_TOLERANCE = 0.000001;
// How far a new axis block moves by default, degrees.
constexpr double OPENING_STEP = 30.0;

const Block &blockOf(const Block &block)
{
    return block;
}

const Block &blockOf(const BlockListModel::Row &row)
{
    return row.block;
}

// The commanded position of the block's joint when the block at `index` starts: the target of
// its predecessor in block order (earlier start first, equal starts by creation), else the
// joint's start angle. Agrees with the `from` of the block's segment in the timeline. Works on
// the plan's rows in place or on a trial copy of them.
template <typename Rows>
double startAngleIn(const Rows &plan, qsizetype index, const RobotModel *model)
{
    const Block &block = blockOf(plan.at(index));
    const Joint *joint = RobotModels::findJoint(model, block.jointId);
    if (!joint)
        return 0.0;
    const Block *best = nullptr;
    for (const auto &entry : plan) {
        const Block &other = blockOf(entry);
        if (other.jointId != block.jointId || other.blockId == block.blockId)
            continue;
        if (other.startTime - block.startTime > TIME_TOLERANCE)
            continue;
        if (std::abs(other.startTime - block.startTime) <= TIME_TOLERANCE &&
            other.blockId > block.blockId)
            continue;
        if (!best || other.startTime > best->startTime ||
            (std::abs(other.startTime - best->startTime) <= TIME_TOLERANCE &&
             other.blockId > best->blockId))
            best = &other;
    }
    return best ? PlanMath::targetAngleOf(*best, joint) : joint->homeAngle;
}

template <typename Rows>
double effectiveDurationIn(const Rows &plan, qsizetype index, const RobotModel *model)
{
    const Block &block = blockOf(plan.at(index));
    if (!block.naturalDuration || !model)
        return block.duration;
    const Joint *joint = RobotModels::findJoint(model, block.jointId);
    return PlanMath::naturalDuration(*model, startAngleIn(plan, index, model),
                                     PlanMath::targetAngleOf(block, joint));
}

// Clamps like JavaScript's Math.max/Math.min: a value that is not a number stays one.
double clamp(double value, double low, double high)
{
    if (std::isnan(value))
        return value;
    return std::max(low, std::min(high, value));
}

} // namespace

MovementPlan::MovementPlan(RobotLibrary *library, QObject *parent)
    : QObject(parent), m_library(library)
{
    connect(&m_blocks, &BlockListModel::countChanged, this, &MovementPlan::blockCountChanged);
    if (m_library)
        connect(m_library, &RobotLibrary::currentModelChanged, this, &MovementPlan::touch);
    revalidateNow();
}

MovementPlan *MovementPlan::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    const int libraryType = qmlTypeId("TolvekArm", 1, 0, "RobotLibrary");
    return new MovementPlan(qmlEngine->singletonInstance<RobotLibrary *>(libraryType));
}

const RobotModel *MovementPlan::model() const
{
    return m_library ? &m_library->model() : nullptr;
}

QVariantMap MovementPlan::validation() const
{
    if (!m_validationVariant)
        m_validationVariant = Records::toVariant(m_validation);
    return *m_validationVariant;
}

QVariantList MovementPlan::issues() const
{
    if (!m_issuesVariant)
        m_issuesVariant = Records::toVariant(m_validation.issues);
    return *m_issuesVariant;
}

int MovementPlan::indexOf(int blockId) const
{
    return m_blocks.indexOf(blockId);
}

QVariant MovementPlan::block(int blockId) const
{
    return m_blocks.get(indexOf(blockId));
}

QList<Block> MovementPlan::snapshotBlocks() const
{
    QList<Block> plan;
    plan.reserve(m_blocks.rows().size());
    for (const BlockListModel::Row &row : m_blocks.rows())
        plan.append(row.block);
    return plan;
}

QVariantList MovementPlan::snapshot() const
{
    return Records::toVariant(snapshotBlocks());
}

double MovementPlan::resolvedTarget(int blockId) const
{
    const int row = indexOf(blockId);
    if (row < 0)
        return 0.0;
    const Block &block = m_blocks.rows().at(row).block;
    return PlanMath::targetAngleOf(block, RobotModels::findJoint(model(), block.jointId));
}

double MovementPlan::startAngleOf(int blockId) const
{
    const int row = indexOf(blockId);
    if (row < 0)
        return 0.0;
    return startAngleIn(m_blocks.rows(), row, model());
}

double MovementPlan::effectiveDuration(int blockId) const
{
    const int row = indexOf(blockId);
    if (row < 0)
        return 0.0;
    return effectiveDurationIn(m_blocks.rows(), row, model());
}

QString MovementPlan::directionOf(int blockId) const
{
    if (indexOf(blockId) < 0)
        return QStringLiteral("hold");
    const double delta = resolvedTarget(blockId) - startAngleOf(blockId);
    if (std::abs(delta) < 0.05)
        return QStringLiteral("hold");
    return delta > 0 ? QStringLiteral("up") : QStringLiteral("down");
}

QVariantList MovementPlan::issuesForBlock(int blockId) const
{
    QList<Validator::Issue> found;
    for (const Validator::Issue &issue : m_validation.issues) {
        if (issue.blockIds.contains(blockId))
            found.append(issue);
    }
    return Records::toVariant(found);
}

QVariantList MovementPlan::executionOrder() const
{
    struct Entry
    {
        int blockId;
        double start;
        int joint;
        qsizetype row;
    };
    const QList<BlockListModel::Row> &rows = m_blocks.rows();
    const RobotModel *current = model();
    QList<Entry> entries;
    entries.reserve(rows.size());
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const Block &block = rows.at(row).block;
        int joint = -1;
        for (qsizetype i = 0; current && i < current->joints.size(); ++i) {
            if (current->joints.at(i).id == block.jointId) {
                joint = int(i);
                break;
            }
        }
        entries.append({block.blockId, block.startTime, joint, row});
    }
    // Sort by start first, then order each run of starts within the tolerance of the run's first
    // start by joint: comparing with the tolerance inside one sort would not be a consistent
    // order for chains of nearly equal start times. Start times that are not numbers go last.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (std::isnan(a.start) || std::isnan(b.start))
            return !std::isnan(a.start) && std::isnan(b.start);
        return a.start < b.start;
    });
    QVariantList order;
    order.reserve(entries.size());
    qsizetype runStart = 0;
    for (qsizetype i = 1; i <= entries.size(); ++i) {
        if (i == entries.size() ||
            !(entries.at(i).start - entries.at(runStart).start <= TIME_TOLERANCE)) {
            std::stable_sort(entries.begin() + runStart, entries.begin() + i,
                             [](const Entry &a, const Entry &b) { return a.joint < b.joint; });
            for (qsizetype k = runStart; k < i; ++k)
                order.append(entries.at(k).blockId);
            runStart = i;
        }
    }
    return order;
}

int MovementPlan::takeNextBlockId()
{
    const int id = m_nextBlockId++;
    emit nextBlockIdChanged();
    return id;
}

double MovementPlan::chooseDefaultTarget(QList<Block> &plan, qsizetype index) const
{
    const Joint *joint = RobotModels::findJoint(model(), plan.at(index).jointId);
    const double from = startAngleIn(plan, index, model());
    // A trial writes the rounded angle into the new block and counts the plan's errors.
    const auto trial = [&](double angle) {
        plan[index].targetAngle = PlanMath::roundTo(angle, 1);
        return Validator::validate(plan, model()).errorCount;
    };
    const int baseline = trial(from);
    const double up = std::min(joint->mechMax, from + OPENING_STEP);
    const double down = std::max(joint->mechMin, from - OPENING_STEP);
    QList<double> candidates;
    if (std::abs(up - from) > 0.5)
        candidates.append(up);
    if (std::abs(down - from) > 0.5)
        candidates.append(down);
    for (double candidate : candidates) {
        if (trial(candidate) <= baseline)
            return PlanMath::roundTo(candidate, 1);
    }
    return PlanMath::roundTo(from, 1);
}

int MovementPlan::addBlock(const QString &jointId, double startTime)
{
    const Joint *joint = RobotModels::findJoint(model(), jointId);
    if (!joint)
        return -1;
    Block block;
    block.blockId = takeNextBlockId();
    block.jointId = jointId;
    block.role = joint->role;
    if (joint->role == QLatin1String("gripper")) {
        const RobotModels::GripperCommand *command = RobotModels::gripperCommand(joint, QString());
        // A gripper without commands has nowhere to go: it holds its start angle.
        block.targetAngle = command ? command->angle : joint->homeAngle;
        block.commandId = command ? command->id : QString();
    } else {
        block.targetAngle = joint->homeAngle;
        block.commandId = QString();
    }
    // A start time that is not a finite number counts as 0: no block holds one.
    block.startTime = std::isfinite(startTime) ? std::max(0.0, startTime) : 0.0;
    block.duration = 1.0;
    block.naturalDuration = true;

    if (joint->role != QLatin1String("gripper")) {
        // The trials run on a copy of the plan with the new block at its end, so the list model
        // reports the new row once, with its opening target already chosen.
        QList<Block> plan = snapshotBlocks();
        plan.append(block);
        block.targetAngle = chooseDefaultTarget(plan, plan.size() - 1);
    }
    m_blocks.append(block);
    touch();
    return block.blockId;
}

int MovementPlan::duplicateBlock(int blockId)
{
    const int row = indexOf(blockId);
    if (row < 0)
        return -1;
    Block copy = m_blocks.rows().at(row).block;
    const double startTime = copy.startTime + effectiveDuration(blockId);
    if (!std::isfinite(startTime))
        return -1; // no block holds a start that is not a finite number
    copy.blockId = takeNextBlockId();
    copy.startTime = startTime;
    m_blocks.append(copy);
    touch();
    return copy.blockId;
}

void MovementPlan::removeBlock(int blockId)
{
    const int row = indexOf(blockId);
    if (row < 0)
        return;
    m_blocks.removeAt(row);
    touch();
}

void MovementPlan::clear()
{
    m_blocks.removeAll();
    touch();
}

void MovementPlan::writeBlock(int row, const Block &block)
{
    m_blocks.setBlock(row, block);
}

void MovementPlan::setProperty(int blockId, const QString &key, const QVariant &value)
{
    const int row = indexOf(blockId);
    if (row < 0)
        return;
    const Block &current = m_blocks.rows().at(row).block;
    // A block's id is its identity, and `invalid` is the validator's; neither is written. A
    // number field takes only a finite number and a text field only text: anything else changes
    // nothing and notifies nothing.
    if (key == QLatin1String("blockId") || key == QLatin1String("invalid") ||
        BlockListModel::roleOf(key) == 0)
        return;
    QVariantMap fields = Records::toVariant(current);
    const int type = fields.value(key).typeId();
    const bool accepted = type == QMetaType::Double    ? bool(Records::finiteNumber(value))
                          : type == QMetaType::Bool    ? bool(Records::flagValue(value))
                          : type == QMetaType::QString ? bool(Records::textValue(value))
                                                       : false;
    if (!accepted)
        return;
    fields.insert(key, value);
    writeBlock(row, Records::blockFromVariant(fields));
    touch();
}

void MovementPlan::setTargetAngle(int blockId, double angle)
{
    const int row = indexOf(blockId);
    if (row < 0 || !std::isfinite(angle))
        return;
    const Joint *joint = RobotModels::findJoint(model(), m_blocks.rows().at(row).block.jointId);
    if (!joint)
        return;
    // Only the servo command range is applied; the mechanical limits are the validator's to
    // report, so the user always sees what they asked for.
    const double clamped = clamp(angle, joint->nominalMin, joint->nominalMax);
    setProperty(blockId, QStringLiteral("targetAngle"), PlanMath::roundTo(clamped, 1));
}

void MovementPlan::setGripperCommand(int blockId, const QString &commandId)
{
    const int row = indexOf(blockId);
    if (row < 0)
        return;
    Block block = m_blocks.rows().at(row).block;
    const RobotModels::GripperCommand *command = RobotModels::gripperCommand(
        RobotModels::findJoint(model(), block.jointId), commandId);
    if (!command)
        return;
    block.commandId = command->id;
    block.targetAngle = command->angle;
    writeBlock(row, block);
    touch();
}

void MovementPlan::setDuration(int blockId, double seconds)
{
    const RobotModel *current = model();
    const double clamped =
        current ? clamp(seconds, current->minDuration, current->maxDuration) : seconds;
    const int row = indexOf(blockId);
    if (row < 0 || !std::isfinite(seconds) || !std::isfinite(clamped))
        return;
    Block block = m_blocks.rows().at(row).block;
    block.duration = PlanMath::roundTo(clamped, 2);
    block.naturalDuration = false;
    writeBlock(row, block);
    touch();
}

void MovementPlan::setNaturalDuration(int blockId, bool natural)
{
    const int row = indexOf(blockId);
    if (row < 0)
        return;
    Block block = m_blocks.rows().at(row).block;
    if (!natural) {
        // Freeze the current length, so the block does not jump.
        const double frozen = PlanMath::roundTo(effectiveDuration(blockId), 2);
        if (std::isfinite(frozen))
            block.duration = frozen;
    }
    block.naturalDuration = natural;
    writeBlock(row, block);
    touch();
}

void MovementPlan::setStartTime(int blockId, double seconds)
{
    // A start time that is not a finite number changes nothing.
    if (!std::isfinite(seconds))
        return;
    setProperty(blockId, QStringLiteral("startTime"),
                PlanMath::roundTo(std::max(0.0, seconds), 2));
}

void MovementPlan::loadExample()
{
    m_blocks.removeAll();
    m_nextBlockId = 1;
    emit nextBlockIdChanged();

    const int base = addBlock(QStringLiteral("axis1"), 0);
    setTargetAngle(base, 60);
    setDuration(base, 6);
    const int shoulder = addBlock(QStringLiteral("axis2"), 0);
    setTargetAngle(shoulder, 100);
    setDuration(shoulder, 10);
    const int elbow = addBlock(QStringLiteral("axis3"), 0);
    setTargetAngle(elbow, 160);
    setDuration(elbow, 10);
    // Starts while Axis-2 and Axis-3 are still travelling.
    const int baseBack = addBlock(QStringLiteral("axis1"), 7);
    setTargetAngle(baseBack, 120);
    setDuration(baseBack, 3);
    const int grip = addBlock(QStringLiteral("gripper"), 10.5);
    setGripperCommand(grip, QStringLiteral("grip"));
    setDuration(grip, 1);
    touch();
}

const Validator::ValidationResult &MovementPlan::revalidateNow()
{
    m_validation = Validator::validate(snapshotBlocks(), model());
    m_validationVariant.reset();
    m_issuesVariant.reset();
    const QList<BlockListModel::Row> &rows = m_blocks.rows();
    for (qsizetype i = 0; i < rows.size(); ++i)
        m_blocks.setInvalid(int(i), m_validation.errorBlockIds.contains(rows.at(i).block.blockId));
    emit validationChanged();
    return m_validation;
}

QVariantMap MovementPlan::revalidate()
{
    revalidateNow();
    return validation();
}

void MovementPlan::touch()
{
    revalidateNow();
    ++m_revision;
    emit revisionChanged();
    emit planChanged();
}

QVariantMap MovementPlan::generateCode()
{
    const Validator::ValidationResult &result = revalidateNow();
    // A plan the board cannot run as it was checked (a time past its millisecond clock, a start
    // time that is not a number) is refused by the generator too: then `ok` is false as well.
    bool isSketch = false;
    const QString code =
        result.ok ? ArduinoGenerator::generate(snapshotBlocks(), model(), result, &isSketch)
                  : ArduinoGenerator::generateRejection(model(), result);
    QVariantList listed = issues();
    // The validator reports what the board cannot run, so this is a guard: a withheld sketch
    // always comes with the error that the notice lists.
    if (!isSketch && result.ok)
        listed.append(Records::toVariant(ArduinoGenerator::unwritablePlanIssue()));
    return {{QStringLiteral("ok"), isSketch},
            {QStringLiteral("code"), code},
            {QStringLiteral("issues"), listed}};
}
