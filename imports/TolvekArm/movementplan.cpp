#include "movementplan.h"

#include "arduinogenerator.h"
#include "engineparts.h"
#include "projecteditor.h"
#include "records.h"
#include "robotlibrary.h"

#include <cmath>

using PlanMath::Block;
using PlanMath::Segment;
using RobotModels::Joint;
using RobotModels::RobotModel;

MovementPlan::MovementPlan(ProjectEditor &editor, RobotLibrary *library, QObject *parent)
    : QObject(parent), m_editor(editor), m_library(library)
{
    connect(&m_blocks, &BlockListModel::countChanged, this, &MovementPlan::blockCountChanged);
    if (m_library)
        connect(m_library, &RobotLibrary::currentModelChanged, this, &MovementPlan::touch);
    m_nextBlockId = project().nextBlockId;
    m_blocks.reset(project().blocks);
    revalidateNow();
}

MovementPlan *MovementPlan::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    return EngineParts::documentPart<MovementPlan>(qmlEngine);
}

const ProjectSnapshot &MovementPlan::project() const
{
    return m_editor.project();
}

const RobotModel *MovementPlan::model() const
{
    return &project().model;
}

QList<Block> MovementPlan::snapshotBlocks() const
{
    return project().blocks;
}

QVariantMap MovementPlan::validation() const
{
    // Converted on the first read and kept until revalidateNow() drops it, so a run of edits that
    // nobody reads costs no conversion. The issues have a cache of their own for the same reason.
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
    // The pair holds the joint's position in the timeline and the segment's position within that
    // joint. The pointer returned leads into m_validation, so it must not be kept past the next
    // revalidateNow().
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
    // Passing the same angle as start and target makes the travel zero.
    const double target = resolvedTarget(blockId);
    return model() ? PlanMath::effectiveDuration(block, *model(), target, target) : block.duration;
}

QString MovementPlan::directionOf(int blockId) const
{
    if (indexOf(blockId) < 0)
        return QStringLiteral("hold");
    const double delta = resolvedTarget(blockId) - startAngleOf(blockId);
    // A difference below 0.05 degrees counts as no movement: 90.00 to 90.04 is "hold", 90.00 to
    // 90.10 is "up".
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

void MovementPlan::applyStep(const ProjectHistory::Step &step, bool forward)
{
    const QList<Block> &from = forward ? step.rowsBefore : step.rowsAfter;
    const QList<Block> &to = forward ? step.rowsAfter : step.rowsBefore;
    if (!from.isEmpty() || !to.isEmpty())
        m_blocks.replaceRange(int(step.firstRow), int(from.size()), to);
    setNextBlockId(project().nextBlockId);
}

void MovementPlan::resetBlocks()
{
    m_blocks.reset(project().blocks);
    setNextBlockId(project().nextBlockId);
}

void MovementPlan::setNextBlockId(int nextBlockId)
{
    if (nextBlockId != m_nextBlockId) {
        m_nextBlockId = nextBlockId;
        emit nextBlockIdChanged();
    }
}

bool MovementPlan::commit(const ProjectOps::Result &result, int gesture)
{
    if (!result.accepted)
        return false;
    if (result.change)
        m_editor.perform(*result.change, gesture);
    else
        touch();
    return true;
}

int MovementPlan::addBlock(const QString &jointId, double startTime, int gesture)
{
    const ProjectOps::Result result = ProjectOps::addBlock(project(), jointId, startTime);
    return commit(result, gesture) ? result.change->newIds.constFirst() : -1;
}

int MovementPlan::duplicateBlock(int blockId, int gesture)
{
    const ProjectOps::Result result = ProjectOps::duplicateBlock(project(), blockId);
    return commit(result, gesture) ? result.change->newIds.constFirst() : -1;
}

void MovementPlan::removeBlock(int blockId, int gesture)
{
    commit(ProjectOps::removeBlocks(project(), {blockId}), gesture);
}

void MovementPlan::clear(int gesture)
{
    commit(ProjectOps::clear(project()), gesture);
}

void MovementPlan::setProperty(int blockId, const QString &key, const QVariant &value, int gesture)
{
    commit(ProjectOps::setProperty(project(), blockId, key, value), gesture);
}

void MovementPlan::setTargetAngle(int blockId, double angle, int gesture)
{
    commit(ProjectOps::setTargetAngle(project(), blockId, angle), gesture);
}

void MovementPlan::setGripperCommand(int blockId, const QString &commandId, int gesture)
{
    commit(ProjectOps::setGripperCommand(project(), blockId, commandId), gesture);
}

void MovementPlan::setDuration(int blockId, double seconds, int gesture)
{
    commit(ProjectOps::setDuration(project(), blockId, seconds), gesture);
}

void MovementPlan::setNaturalDuration(int blockId, bool natural, int gesture)
{
    commit(ProjectOps::setNaturalDuration(project(), blockId, natural), gesture);
}

void MovementPlan::setStartTime(int blockId, double seconds, int gesture)
{
    commit(ProjectOps::setStartTime(project(), blockId, seconds), gesture);
}

void MovementPlan::loadExample(int gesture)
{
    commit(ProjectOps::loadExample(project()), gesture);
}

const Validator::ValidationResult &MovementPlan::revalidateNow()
{
    Validator::ValidationResult validated = Validator::validate(snapshotBlocks(), model());
    const bool newIssues = validated.issues != m_validation.issues;
    m_validation = std::move(validated);
    m_segmentOf.clear();
    if (m_validation.timeline) {
        const QList<PlanMath::JointSegments> &joints = m_validation.timeline->segments;
        for (qsizetype j = 0; j < joints.size(); ++j) {
            for (qsizetype k = 0; k < joints.at(j).segments.size(); ++k)
                m_segmentOf.insert(joints.at(j).segments.at(k).blockId, {j, k});
        }
    }
    m_validationVariant.reset();
    if (newIssues)
        m_issuesVariant.reset();
    const QList<BlockListModel::Row> &rows = m_blocks.rows();
    for (qsizetype i = 0; i < rows.size(); ++i)
        m_blocks.setInvalid(int(i), m_validation.errorBlockIds.contains(rows.at(i).block.blockId));
    updateDerived();
    if (newIssues)
        m_issueList.setIssues(m_validation.issues);
    emit validationChanged();
    if (newIssues)
        emit issuesChanged();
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
    // Validates the present rows, so the snapshot handed to the generator and the result belong
    // together. The plan itself does not change, so neither the revision nor planChanged is
    // raised.
    const Validator::ValidationResult &result = revalidateNow();
    // A plan the board cannot run as it was checked (a time past its millisecond clock, a start
    // time that is not a number) is refused by the generator too: then `ok` is false as well.
    bool isSketch = false;
    const QString code =
        result.ok ? ArduinoGenerator::generate(snapshotBlocks(), model(), result, &isSketch)
                  : ArduinoGenerator::generateRejection(model(), result);
    // This is a copy of the cached list, so an entry appended below does not show up in issues().
    QVariantList listed = issues();
    // The validator reports what the board cannot run, so this is a guard: a withheld sketch
    // always comes with the error that the notice lists.
    if (!isSketch && result.ok)
        listed.append(Records::toVariant(ArduinoGenerator::unwritablePlanIssue()));
    return {{QStringLiteral("ok"), isSketch},
            {QStringLiteral("code"), code},
            {QStringLiteral("issues"), listed}};
}


QList<int> MovementPlan::idsOf(const QVariantList &blockIds)
{
    QList<int> ids;
    for (const QVariant &value : blockIds) {
        const std::optional<double> number = Records::finiteNumber(value);
        if (number && *number == std::trunc(*number) && std::abs(*number) <= 2e9)
            ids.append(int(*number));
    }
    return ids;
}

double MovementPlan::clampedOffset(const QVariantList &blockIds, double seconds) const
{
    return ProjectOps::clampedOffset(project(), idsOf(blockIds), seconds);
}

void MovementPlan::moveBlocks(const QVariantList &blockIds, double seconds, int gesture)
{
    commit(ProjectOps::moveBlocks(project(), idsOf(blockIds), seconds), gesture);
}

void MovementPlan::removeBlocks(const QVariantList &blockIds, int gesture)
{
    commit(ProjectOps::removeBlocks(project(), idsOf(blockIds)), gesture);
}

QVariantList MovementPlan::duplicateBlocks(const QVariantList &blockIds, int gesture)
{
    const ProjectOps::Result result = ProjectOps::duplicateBlocks(project(), idsOf(blockIds));
    return commit(result, gesture) ? Records::toVariant(result.change->newIds) : QVariantList();
}

// The end of the last block by the lengths in effect, or 0 for an empty plan. An end that is not
// finite is skipped, so one such block cannot push a paste out to infinity.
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

QVariantList MovementPlan::pasteBlocks(const QVariantList &records, int gesture)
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
    return Records::toVariant(pasteBlocks(blocks, gesture));
}

QList<int> MovementPlan::pasteBlocks(const QList<Block> &blocks, int gesture)
{
    const ProjectOps::Result result = ProjectOps::pasteBlocks(project(), blocks);
    return commit(result, gesture) ? result.change->newIds : QList<int>();
}
