#include "movementplan.h"

#include "arduinogenerator.h"
#include "projectdocument.h"
#include "records.h"
#include "robotlibrary.h"

#include <QQmlEngine>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

using PlanMath::Block;
using PlanMath::Segment;
using RobotModels::Joint;
using RobotModels::RobotModel;

namespace {

// How far a new axis block moves by default, degrees.
constexpr double OPENING_STEP = 30.0;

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
    return ProjectDocument::of(qmlEngine)->plan();
}

ProjectDocument *MovementPlan::document() const
{
    return qobject_cast<ProjectDocument *>(parent());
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

const PlanMath::Segment *MovementPlan::segmentOf(int blockId) const
{
    const auto found = m_segmentOf.constFind(blockId);
    if (found == m_segmentOf.cend() || !m_validation.timeline)
        return nullptr;
    return &m_validation.timeline->segments.at(found->first).segments.at(found->second);
}

double MovementPlan::startAngleOf(int blockId) const
{
    const Segment *segment = segmentOf(blockId);
    return segment ? segment->from : 0.0;
}

double MovementPlan::effectiveDuration(int blockId) const
{
    if (const Segment *segment = segmentOf(blockId))
        return segment->duration;
    const int row = indexOf(blockId);
    if (row < 0)
        return 0.0;
    // A block outside the timeline (its joint is not the model's) moves nowhere.
    const Block &block = m_blocks.rows().at(row).block;
    const double target = resolvedTarget(blockId);
    return model() ? PlanMath::effectiveDuration(block, *model(), target, target) : block.duration;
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

bool MovementPlan::issueConcernsModel(const QString &code) const
{
    return Validator::concernsModel(code);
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

QList<int> MovementPlan::executionOrderIds() const
{
    const QList<BlockListModel::Row> &rows = m_blocks.rows();
    QList<int> order;
    order.reserve(rows.size());
    for (const qsizetype row : PlanMath::executionOrder(snapshotBlocks(), model()))
        order.append(rows.at(row).block.blockId);
    return order;
}

QVariantList MovementPlan::executionOrder() const
{
    QVariantList order;
    for (int id : executionOrderIds())
        order.append(id);
    return order;
}

QVariantList MovementPlan::blockOrder() const
{
    QVariantList order;
    order.reserve(m_blockOrder.size());
    for (int id : m_blockOrder)
        order.append(id);
    return order;
}

bool MovementPlan::idsLeft(qsizetype count) const
{
    return count <= qsizetype(MAX_NEXT_BLOCK_ID) - m_nextBlockId;
}

int MovementPlan::takeNextBlockId()
{
    Q_ASSERT(idsLeft(1));
    const int id = m_nextBlockId++;
    emit nextBlockIdChanged();
    return id;
}

double MovementPlan::chooseDefaultTarget(QList<Block> &plan, qsizetype index) const
{
    const Joint *joint = RobotModels::findJoint(model(), plan.at(index).jointId);
    // The joint's commanded angle when the new block starts: its segment's `from`.
    double from = joint->homeAngle;
    const PlanMath::Timeline timeline = PlanMath::build(plan, *model());
    if (const QList<Segment> *segments = timeline.segmentsOf(joint->id)) {
        for (const Segment &segment : *segments) {
            if (segment.blockId == plan.at(index).blockId)
                from = segment.from;
        }
    }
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
    if (!joint || !idsLeft(1))
        return -1;
    Block block;
    block.blockId = takeNextBlockId();
    block.jointId = jointId;
    block.role = RobotModels::jointRoleKey(joint->role);
    if (joint->role == RobotModels::JointRole::Gripper) {
        const RobotModels::GripperCommand *command = RobotModels::gripperCommand(joint, QString());
        // A gripper without commands has nowhere to go: it holds its start angle.
        block.targetAngle = command ? command->angle : joint->homeAngle;
        block.commandId = command ? command->id : QString();
    } else {
        block.targetAngle = joint->homeAngle;
        block.commandId = QString();
    }
    // A start time that is not a finite number counts as 0: no block holds one. No block starts
    // past the board's clock.
    block.startTime = std::isfinite(startTime) ? clamp(startTime, 0.0, MAX_START_TIME) : 0.0;
    block.duration = 1.0;
    block.naturalDuration = true;

    if (joint->role != RobotModels::JointRole::Gripper) {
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
    const ProjectDocument::StepScope step(
        document(), QStringLiteral("duplicate %1 block")
                        .arg(m_library ? m_library->jointName(copy.jointId) : copy.jointId));
    const double startTime = copy.startTime + effectiveDuration(blockId);
    if (!(startTime <= MAX_START_TIME) || !idsLeft(1))
        return -1; // no block starts past the board's clock, nor at a start that is not a number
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
    const ProjectDocument::StepScope step(document(), QStringLiteral("clear plan"));
    m_blocks.removeAll();
    touch();
}

void MovementPlan::replaceBlocks(const QList<Block> &blocks, int nextBlockId)
{
    m_blocks.reset(blocks);
    setNextBlockId(nextBlockId);
}

void MovementPlan::replaceRows(int first, qsizetype count, const QList<Block> &blocks,
                               int nextBlockId)
{
    m_blocks.replaceRange(first, int(count), blocks);
    setNextBlockId(nextBlockId);
}

void MovementPlan::setNextBlockId(int nextBlockId)
{
    if (nextBlockId != m_nextBlockId) {
        m_nextBlockId = nextBlockId;
        emit nextBlockIdChanged();
    }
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
    Block block = m_blocks.rows().at(row).block;
    const RobotModel *current = model();
    const Joint *joint = RobotModels::findJoint(current, block.jointId);
    // A block's id is its identity, and `invalid` is the validator's; neither is written. Each
    // field takes only what a project file takes back: a number is clamped, unrounded, into the
    // servo's command range, 0 … MAX_START_TIME or DURATION_RANGE (the validator reports a
    // duration beyond the model's longest move); a joint must be one of the model's with the
    // block's role, the role its joint's, a command one the gripper has (none for an axis).
    // Anything else changes nothing and notifies nothing.
    if (key == QLatin1String("targetAngle") || key == QLatin1String("startTime") ||
        key == QLatin1String("duration")) {
        const std::optional<double> number = Records::finiteNumber(value);
        if (!number || !joint || !current)
            return;
        if (key == QLatin1String("targetAngle"))
            block.targetAngle = clamp(*number, joint->nominalMin, joint->nominalMax);
        else if (key == QLatin1String("startTime"))
            block.startTime = clamp(*number, 0.0, MAX_START_TIME);
        else
            block.duration = clamp(*number, RobotModels::DURATION_RANGE.from,
                                   RobotModels::DURATION_RANGE.to);
    } else if (key == QLatin1String("naturalDuration")) {
        const std::optional<bool> natural = Records::flagValue(value);
        if (!natural)
            return;
        block.naturalDuration = *natural;
    } else if (key == QLatin1String("jointId")) {
        const std::optional<QString> jointId = Records::textValue(value);
        const Joint *target = jointId ? RobotModels::findJoint(current, *jointId) : nullptr;
        if (!target || RobotModels::jointRoleKey(target->role) != block.role)
            return;
        block.jointId = target->id;
        if (target->commands && !RobotModels::gripperCommand(target, block.commandId))
            return;
    } else if (key == QLatin1String("role")) {
        if (!joint || Records::textValue(value) != RobotModels::jointRoleKey(joint->role))
            return;
    } else if (key == QLatin1String("commandId")) {
        const std::optional<QString> commandId = Records::textValue(value);
        if (!commandId || !joint)
            return;
        // The lookup falls back to the first command; only the command named is taken.
        const RobotModels::GripperCommand *command = RobotModels::gripperCommand(joint, *commandId);
        if (joint->commands ? !command || command->id != *commandId : !commandId->isEmpty())
            return;
        block.commandId = *commandId;
    } else {
        return;
    }
    writeBlock(row, block);
    touch();
}

double MovementPlan::fittedDuration(double seconds) const
{
    const RobotModel *current = model();
    const double clamped =
        current ? clamp(seconds, current->minDuration, current->maxDuration) : seconds;
    // Rounded to the hundredth, and still within the range every duration has.
    return clamp(PlanMath::roundTo(clamped, 2), RobotModels::DURATION_RANGE.from,
                 RobotModels::DURATION_RANGE.to);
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
    // Picking the command the block has already is no edit.
    if (!command || command->id == block.commandId)
        return;
    block.commandId = command->id;
    block.targetAngle = command->angle;
    writeBlock(row, block);
    touch();
}

void MovementPlan::setDuration(int blockId, double seconds)
{
    const int row = indexOf(blockId);
    if (row < 0 || !std::isfinite(seconds))
        return;
    Block block = m_blocks.rows().at(row).block;
    block.duration = fittedDuration(seconds);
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
        // Freeze the current length, so the block does not jump: rounded up to the hundredth,
        // since durations are set in hundredths and the speed check wants at least the natural
        // length (a 0.191 s move becomes 0.20 s, never a too-fast 0.19 s).
        const double natural = effectiveDuration(blockId);
        double frozen = PlanMath::roundTo(natural, 2);
        if (frozen < natural - PlanMath::EPSILON)
            frozen = PlanMath::roundTo(frozen + 0.01, 2);
        if (std::isfinite(frozen))
            block.duration = fittedDuration(frozen);
    }
    block.naturalDuration = natural;
    writeBlock(row, block);
    touch();
}

void MovementPlan::setStartTime(int blockId, double seconds)
{
    // A start time that is not a finite number changes nothing; none is past the board's clock.
    if (!std::isfinite(seconds))
        return;
    setProperty(blockId, QStringLiteral("startTime"),
                PlanMath::roundTo(clamp(seconds, 0.0, MAX_START_TIME), 2));
}

void MovementPlan::loadExample()
{
    const ProjectDocument::StepScope step(document(), QStringLiteral("load example"));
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
    m_segmentOf.clear();
    if (m_validation.timeline) {
        const QList<PlanMath::JointSegments> &joints = m_validation.timeline->segments;
        for (qsizetype j = 0; j < joints.size(); ++j) {
            for (qsizetype k = 0; k < joints.at(j).segments.size(); ++k)
                m_segmentOf.insert(joints.at(j).segments.at(k).blockId, {j, k});
        }
    }
    m_validationVariant.reset();
    m_issuesVariant.reset();
    const QList<BlockListModel::Row> &rows = m_blocks.rows();
    for (qsizetype i = 0; i < rows.size(); ++i)
        m_blocks.setInvalid(int(i), m_validation.errorBlockIds.contains(rows.at(i).block.blockId));
    updateDerived();
    emit validationChanged();
    return m_validation;
}

void MovementPlan::updateDerived()
{
    const QList<BlockListModel::Row> &rows = m_blocks.rows();
    QHash<int, QList<Validator::Issue>> issuesOf;
    for (const Validator::Issue &issue : m_validation.issues) {
        for (int id : issue.blockIds) {
            QList<Validator::Issue> &own = issuesOf[id];
            if (own.isEmpty() || !(own.constLast() == issue))
                own.append(issue);
        }
    }
    // The starts of each lane, sorted, for the gap to the next later start.
    QHash<QString, QList<double>> startsOf;
    for (const BlockListModel::Row &row : rows)
        startsOf[row.block.jointId].append(row.block.startTime);
    for (QList<double> &starts : startsOf)
        std::sort(starts.begin(), starts.end());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Block &block = rows.at(i).block;
        BlockListModel::Derived derived;
        derived.resolvedTarget = resolvedTarget(block.blockId);
        derived.startAngle = startAngleOf(block.blockId);
        derived.effectiveDuration = effectiveDuration(block.blockId);
        derived.direction = directionOf(block.blockId);
        derived.issues = issuesOf.value(block.blockId);
        const QList<double> &starts = startsOf[block.jointId];
        // Blocks that start together already collide: only a later start counts.
        const auto next = std::upper_bound(starts.cbegin(), starts.cend(), block.startTime + 1e-9);
        if (next != starts.cend())
            derived.laneGap = *next - block.startTime;
        m_blocks.setDerived(int(i), derived);
    }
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
    QList<int> order = executionOrderIds();
    if (order != m_blockOrder) {
        m_blockOrder = std::move(order);
        m_cardOrder.setOrder(m_blockOrder);
        emit blockOrderChanged();
    }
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

QList<int> MovementPlan::existingIds(const QVariantList &blockIds) const
{
    QList<int> ids;
    for (const QVariant &value : blockIds) {
        const std::optional<double> number = Records::finiteNumber(value);
        if (!number || *number != std::trunc(*number) || std::abs(*number) > 2e9)
            continue;
        const int id = int(*number);
        if (indexOf(id) >= 0 && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

double MovementPlan::clampedOffset(const QVariantList &blockIds, double seconds) const
{
    const QList<int> ids = existingIds(blockIds);
    if (ids.isEmpty() || !std::isfinite(seconds))
        return 0.0;
    double earliest = std::numeric_limits<double>::infinity();
    for (int id : ids)
        earliest = std::min(earliest, m_blocks.rows().at(indexOf(id)).block.startTime);
    return std::max(seconds, -earliest);
}

void MovementPlan::moveBlocks(const QVariantList &blockIds, double seconds)
{
    const QList<int> ids = existingIds(blockIds);
    const double offset = clampedOffset(blockIds, seconds);
    if (ids.isEmpty() || offset == 0.0)
        return;
    QList<std::pair<int, Block>> changed;
    for (int id : ids) {
        const int row = indexOf(id);
        Block block = m_blocks.rows().at(row).block;
        const double start = PlanMath::roundTo(std::max(0.0, block.startTime + offset), 2);
        if (!(start <= MAX_START_TIME))
            return; // the group moves together or not at all; none past the board's clock
        if (start == block.startTime)
            continue;
        block.startTime = start;
        changed.append({row, block});
    }
    if (changed.isEmpty())
        return;
    // One block keeps the single move's label ("move Axis-2 block").
    const ProjectDocument::StepScope step(
        document(), ids.size() > 1 ? QStringLiteral("move %1 blocks").arg(ids.size()) : QString());
    for (const auto &[row, block] : changed)
        writeBlock(row, block);
    touch();
}

void MovementPlan::removeBlocks(const QVariantList &blockIds)
{
    const QList<int> ids = existingIds(blockIds);
    if (ids.isEmpty())
        return;
    const ProjectDocument::StepScope step(
        document(), ids.size() > 1 ? QStringLiteral("remove %1 blocks").arg(ids.size()) : QString());
    QList<int> rows;
    for (int id : ids)
        rows.append(indexOf(id));
    // From the last row up, so the rows still to remove keep their places.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        m_blocks.removeAt(row);
    touch();
}

QVariantList MovementPlan::duplicateBlocks(const QVariantList &blockIds)
{
    const QList<int> ids = existingIds(blockIds);
    if (ids.isEmpty())
        return {};
    if (ids.size() == 1)
        return {duplicateBlock(ids.constFirst())};
    double earliest = std::numeric_limits<double>::infinity();
    double latest = -std::numeric_limits<double>::infinity();
    for (int id : ids) {
        const Block &block = m_blocks.rows().at(indexOf(id)).block;
        earliest = std::min(earliest, block.startTime);
        latest = std::max(latest, block.startTime + effectiveDuration(id));
    }
    const double shift = latest - earliest;
    // No copy may start past the board's clock (nor at a start that is not a number), and every
    // copy needs an id.
    double latestStart = 0.0;
    for (int id : ids)
        latestStart = std::max(latestStart, m_blocks.rows().at(indexOf(id)).block.startTime);
    if (!(latestStart + shift <= MAX_START_TIME) || !idsLeft(ids.size()))
        return {};
    const ProjectDocument::StepScope step(document(),
                                          QStringLiteral("duplicate %1 blocks").arg(ids.size()));
    // The copies are appended in the plan's row order, so blocks that start together keep
    // their creation order; the answer follows the order of the ids given.
    QList<int> rows;
    for (int id : ids)
        rows.append(indexOf(id));
    QList<int> sortedRows = rows;
    std::sort(sortedRows.begin(), sortedRows.end());
    QHash<int, int> copyOfRow;
    QList<Block> copies;
    for (int row : sortedRows) {
        Block copy = m_blocks.rows().at(row).block;
        copy.blockId = takeNextBlockId();
        copy.startTime += shift;
        copyOfRow.insert(row, copy.blockId);
        copies.append(copy);
    }
    for (const Block &copy : copies)
        m_blocks.append(copy);
    touch();
    QVariantList answer;
    for (int row : rows)
        answer.append(copyOfRow.value(row));
    return answer;
}

double MovementPlan::latestEnd() const
{
    double latest = 0.0;
    for (const BlockListModel::Row &row : m_blocks.rows()) {
        const double end = row.block.startTime + effectiveDuration(row.block.blockId);
        if (std::isfinite(end))
            latest = std::max(latest, end);
    }
    return latest;
}

QVariantList MovementPlan::pasteBlocks(const QVariantList &records)
{
    QList<Block> blocks;
    for (const QVariant &value : records) {
        if (value.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap map = value.toMap();
        const std::optional<QString> jointId = Records::textValue(map.value(QStringLiteral("jointId")));
        const std::optional<double> start = Records::finiteNumber(map.value(QStringLiteral("startTime")));
        const std::optional<double> target = Records::finiteNumber(map.value(QStringLiteral("targetAngle")));
        const std::optional<double> duration = Records::finiteNumber(map.value(QStringLiteral("duration")));
        const std::optional<bool> natural = Records::flagValue(map.value(QStringLiteral("naturalDuration")));
        if (!jointId || !start || !target || !duration || !natural || *start < 0)
            continue;
        Block block;
        block.jointId = *jointId;
        block.targetAngle = *target;
        block.commandId = Records::textValue(map.value(QStringLiteral("commandId"))).value_or(QString());
        block.startTime = *start;
        block.duration = *duration;
        block.naturalDuration = *natural;
        blocks.append(block);
    }
    return Records::toVariant(pasteBlocks(blocks));
}

QList<int> MovementPlan::pasteBlocks(const QList<Block> &blocks)
{
    const RobotModel *current = model();
    if (!current)
        return {};
    QList<Block> taken;
    double earliest = std::numeric_limits<double>::infinity();
    for (Block block : blocks) {
        const Joint *joint = RobotModels::findJoint(current, block.jointId);
        if (!joint || !std::isfinite(block.startTime) || !std::isfinite(block.duration) ||
            !std::isfinite(block.targetAngle))
            continue;
        block.role = RobotModels::jointRoleKey(joint->role);
        if (joint->role == RobotModels::JointRole::Gripper) {
            const RobotModels::GripperCommand *command =
                RobotModels::gripperCommand(joint, block.commandId);
            block.commandId = command ? command->id : QString();
            block.targetAngle = command ? command->angle : joint->homeAngle;
        } else {
            block.commandId = QString();
            block.targetAngle =
                PlanMath::roundTo(clamp(block.targetAngle, joint->nominalMin, joint->nominalMax), 1);
        }
        block.duration =
            PlanMath::roundTo(clamp(block.duration, current->minDuration, current->maxDuration), 2);
        block.startTime = std::max(0.0, block.startTime);
        earliest = std::min(earliest, block.startTime);
        taken.append(block);
    }
    const double shift = latestEnd() - earliest;
    const auto onTheClock = [shift](const Block &block) {
        return block.startTime + shift <= MAX_START_TIME; // false for a start that is not a number
    };
    if (taken.isEmpty() || !idsLeft(taken.size()) ||
        !std::all_of(taken.cbegin(), taken.cend(), onTheClock))
        return {};
    const ProjectDocument::StepScope step(
        document(), taken.size() > 1
                        ? QStringLiteral("paste %1 blocks").arg(taken.size())
                        : QStringLiteral("paste %1 block")
                              .arg(m_library ? m_library->jointName(taken.constFirst().jointId)
                                             : taken.constFirst().jointId));
    QList<int> ids;
    for (Block &block : taken) {
        block.blockId = takeNextBlockId();
        block.startTime += shift;
        ids.append(block.blockId);
        m_blocks.append(block);
    }
    touch();
    return ids;
}
