#include "records.h"

#include "fieldtable.h"
#include "projectfile.h"
#include "projectops.h"

#include <QJSValue>

#include <cmath>

namespace Records {

using namespace RobotModels;

namespace {

// A missing key and an empty text both give "", so callers cannot tell them apart.
QString text(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toString();
}

// Keeps a missing value apart from a wrong one: without the key the fallback applies, while a text
// such as "abc" becomes NaN instead of passing for a plausible number. A numeric text such as "90"
// still converts to 90.
double number(const QVariantMap &map, const char *key, double fallback = 0.0)
{
    const QVariant value = map.value(QLatin1String(key));
    if (!value.isValid())
        return fallback;
    bool ok = false;
    const double result = value.toDouble(&ok);
    return ok ? result : qQNaN();
}

// Unlike number(), a present value that does not convert, such as "abc", ends up as 0 here,
// neither NaN nor the fallback.
int whole(const QVariantMap &map, const char *key, int fallback = 0)
{
    const QVariant value = map.value(QLatin1String(key));
    if (!value.isValid())
        return fallback;
    // Numbers from QML arrive as doubles; whole-number fields keep the integer part.
    const double result = value.toDouble();
    // Converting NaN or a value beyond the int range to int is undefined in C++, so NaN and
    // infinity take the fallback and the rest is bounded first. 3.9 becomes 3, -3.9 becomes -3,
    // and 3e9 becomes 2000000000.
    return qIsFinite(result) ? int(qBound(-2.0e9, result, 2.0e9)) : fallback;
}

// A missing key reads as false.
bool flag(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toBool();
}

QVariantList listOf(const QVariant &value)
{
    // An array handed over from JavaScript can arrive wrapped in a QJSValue, which toList() alone
    // would turn into an empty list; it has to be unwrapped first. A value that is no list at all
    // also gives an empty list.
    if (value.canConvert<QJSValue>())
        return value.value<QJSValue>().toVariant().toList();
    return value.toList();
}

// The record's table fields into the map, under their keys. A rule's bound it does not have is
// left out; fields stored in another form are the caller's.
template <typename Record>
void putFields(QVariantMap &map, const Record &record,
               std::span<const FieldTable::FieldOf<Record>> fields)
{
    for (const FieldTable::FieldOf<Record> &entry : fields) {
        const QString key = entry.field.key.toString();
        std::visit(
            [&](const auto &member) {
                using Member = std::decay_t<decltype(member)>;
                if constexpr (std::is_same_v<Member, std::optional<double> Record::*>) {
                    if (record.*member)
                        map.insert(key, *(record.*member));
                } else if constexpr (!std::is_same_v<Member, std::monostate>) {
                    map.insert(key, record.*member);
                }
            },
            entry.member);
    }
}

// One table field from its QML value, converted as takeFields does.
template <typename Record>
void takeField(Record &record, const FieldTable::FieldOf<Record> &entry, const QVariantMap &map)
{
    const QByteArray key = entry.field.key.toLatin1();
    std::visit(
        [&](const auto &member) {
            using Member = std::decay_t<decltype(member)>;
            if constexpr (std::is_same_v<Member, int Record::*>)
                record.*member = whole(map, key.constData(), record.*member);
            else if constexpr (std::is_same_v<Member, double Record::*>)
                record.*member = number(map, key.constData(), record.*member);
            else if constexpr (std::is_same_v<Member, bool Record::*>)
                record.*member = flag(map, key.constData());
            else if constexpr (std::is_same_v<Member, QString Record::*>)
                record.*member = text(map, key.constData());
            else if constexpr (std::is_same_v<Member, std::optional<double> Record::*>) {
                if (map.contains(QLatin1String(key)))
                    record.*member = number(map, key.constData());
            }
        },
        entry.member);
}

// The record's table fields from the map: texts and flags as given (nothing is an empty text or
// off), numbers as doubles and whole numbers as their integer part, each with the record's own
// value when the map has none.
template <typename Record>
void takeFields(Record &record, const QVariantMap &map,
                std::span<const FieldTable::FieldOf<Record>> fields)
{
    for (const FieldTable::FieldOf<Record> &entry : fields)
        takeField(record, entry, map);
}

} // namespace

QVariantMap toVariant(const GripperCommand &command)
{
    return {{QStringLiteral("id"), command.id},
            {QStringLiteral("name"), command.name},
            {QStringLiteral("angle"), command.angle}};
}

QVariantMap toVariant(const Joint &joint)
{
    QVariantMap map{
        {QStringLiteral("id"), joint.id},
        {QStringLiteral("role"), jointRoleKey(joint.role)},
        {QStringLiteral("nominalMin"), joint.nominalMin},
        {QStringLiteral("nominalMax"), joint.nominalMax},
        {QStringLiteral("motion"), jointMotionKey(joint.motion)},
        {QStringLiteral("linkLengthMm"), joint.linkLengthMm},
        {QStringLiteral("zeroDirection"), joint.zeroDirection},
        {QStringLiteral("pitchFromGround"), joint.pitchFromGround},
    };
    putFields(map, joint, FieldTable::jointFields());
    if (joint.commands) {
        QVariantList commands;
        for (const GripperCommand &command : *joint.commands)
            commands.append(toVariant(command));
        map.insert(QStringLiteral("commands"), commands);
    }
    return map;
}

QVariantMap toVariant(const Constraint &constraint)
{
    QVariantMap map{
        {QStringLiteral("id"), constraint.id},
        {QStringLiteral("type"), constraint.type},
        {QStringLiteral("jointA"), constraint.jointA},
        {QStringLiteral("jointB"), constraint.jointB},
    };
    putFields(map, constraint, FieldTable::ruleFields());
    return map;
}

QVariantMap toVariant(const RobotModel &model)
{
    QVariantList joints;
    for (const Joint &joint : model.joints)
        joints.append(toVariant(joint));
    QVariantList constraints;
    for (const Constraint &constraint : model.constraints) {
        QVariantMap map = toVariant(constraint);
        // Shown as its values stand, not as the catalogue first wrote it.
        map.insert(QStringLiteral("description"), RobotModels::ruleDescription(constraint, model));
        constraints.append(map);
    }
    QVariantMap map{
        {QStringLiteral("id"), model.id},
        {QStringLiteral("pwmDriverCode"), RobotModels::pwmDriverCodeKey(model.pwmDriverCode)},
        {QStringLiteral("joints"), joints},
        {QStringLiteral("constraints"), constraints},
    };
    putFields(map, model, FieldTable::modelFields());
    return map;
}

// Keeps the order, so an index into the result is also an index into `models`.
QVariantList toVariant(const QList<RobotModel> &models)
{
    QVariantList list;
    for (const RobotModel &model : models)
        list.append(toVariant(model));
    return list;
}

GripperCommand gripperCommandFromVariant(const QVariantMap &map)
{
    return {text(map, "id"), text(map, "name"), number(map, "angle")};
}

Joint jointFromVariant(const QVariantMap &map)
{
    Joint joint;
    joint.id = text(map, "id");
    joint.role = jointRoleFromKey(text(map, "role")).value_or(JointRole::Axis);
    joint.nominalMin = number(map, "nominalMin", NOMINAL_MIN);
    joint.nominalMax = number(map, "nominalMax", NOMINAL_MAX);
    takeFields(joint, map, FieldTable::jointFields());
    joint.motion = jointMotionFromKey(text(map, "motion")).value_or(JointMotion::Other);
    joint.linkLengthMm = number(map, "linkLengthMm");
    joint.zeroDirection = number(map, "zeroDirection");
    joint.pitchFromGround = flag(map, "pitchFromGround");
    if (map.contains(QStringLiteral("commands"))) {
        QList<GripperCommand> commands;
        for (const QVariant &command : listOf(map.value(QStringLiteral("commands"))))
            commands.append(gripperCommandFromVariant(command.toMap()));
        joint.commands = commands;
    }
    return joint;
}

Constraint constraintFromVariant(const QVariantMap &map)
{
    Constraint constraint;
    constraint.id = text(map, "id");
    constraint.type = text(map, "type");
    constraint.jointA = text(map, "jointA");
    constraint.jointB = text(map, "jointB");
    takeFields(constraint, map, FieldTable::ruleFields());
    return constraint;
}

RobotModel modelFromVariant(const QVariantMap &map)
{
    RobotModel model;
    model.id = text(map, "id");
    takeFields(model, map, FieldTable::modelFields());
    model.pwmDriverCode = RobotModels::pwmDriverCodeFromKey(text(map, "pwmDriverCode"))
                              .value_or(RobotModels::PwmDriverCode::AdafruitLibrary);
    for (const QVariant &joint : listOf(map.value(QStringLiteral("joints"))))
        model.joints.append(jointFromVariant(joint.toMap()));
    for (const QVariant &constraint : listOf(map.value(QStringLiteral("constraints"))))
        model.constraints.append(constraintFromVariant(constraint.toMap()));
    return model;
}

QVariantMap toVariant(const PlanMath::Block &block)
{
    return {
        {QStringLiteral("blockId"), block.blockId},
        {QStringLiteral("jointId"), block.jointId},
        {QStringLiteral("role"), block.role},
        {QStringLiteral("targetAngle"), block.targetAngle},
        {QStringLiteral("commandId"), block.commandId},
        {QStringLiteral("startTime"), block.startTime},
        {QStringLiteral("duration"), block.duration},
        {QStringLiteral("naturalDuration"), block.naturalDuration},
    };
}

QVariantList toVariant(const QList<PlanMath::Block> &blocks)
{
    QVariantList list;
    for (const PlanMath::Block &block : blocks)
        list.append(toVariant(block));
    return list;
}

PlanMath::Block blockFromVariant(const QVariantMap &map)
{
    PlanMath::Block block;
    block.blockId = whole(map, "blockId");
    block.jointId = text(map, "jointId");
    block.role = text(map, "role");
    block.targetAngle = number(map, "targetAngle");
    block.commandId = text(map, "commandId");
    block.startTime = number(map, "startTime");
    // A missing duration becomes 1, unlike the target angle and start time, which become 0; a
    // block of length 0 would take no time at all.
    block.duration = number(map, "duration", 1.0);
    block.naturalDuration = flag(map, "naturalDuration");
    return block;
}

QVariantMap toVariant(const PlanMath::Segment &segment)
{
    return {
        {QStringLiteral("blockId"), segment.blockId},
        {QStringLiteral("jointId"), segment.jointId},
        {QStringLiteral("start"), segment.start},
        {QStringLiteral("end"), segment.end},
        {QStringLiteral("duration"), segment.duration},
        {QStringLiteral("from"), segment.from},
        {QStringLiteral("to"), segment.to},
    };
}

QVariantMap toVariant(const PlanMath::Timeline &timeline)
{
    // Keyed by joint id, so a reader can look up one joint's segments directly. The order of the
    // joints in the timeline is lost, and a second entry for the same joint would replace the
    // first.
    QVariantMap segments;
    for (const PlanMath::JointSegments &entry : timeline.segments) {
        QVariantList list;
        for (const PlanMath::Segment &segment : entry.segments)
            list.append(toVariant(segment));
        segments.insert(entry.jointId, list);
    }
    QVariantList overlaps;
    for (const PlanMath::Overlap &overlap : timeline.overlaps) {
        overlaps.append(QVariantMap{{QStringLiteral("jointId"), overlap.jointId},
                                    {QStringLiteral("blockIds"), toVariant(overlap.blockIds)}});
    }
    QVariantMap homeAngles;
    // Iterators are used because both key and value are needed; a range-based loop over a Qt
    // associative container yields the values alone.
    for (auto it = timeline.homeAngles.cbegin(); it != timeline.homeAngles.cend(); ++it)
        homeAngles.insert(it.key(), it.value());
    return {
        {QStringLiteral("segments"), segments},
        {QStringLiteral("overlaps"), overlaps},
        {QStringLiteral("endTime"), timeline.endTime},
        {QStringLiteral("homeAngles"), homeAngles},
        {QStringLiteral("motionProfile"), timeline.motionProfile},
    };
}

QVariantMap toVariant(const Validator::Issue &issue)
{
    return {
        {QStringLiteral("severity"), issue.severity},
        {QStringLiteral("code"), issue.code},
        {QStringLiteral("title"), issue.title},
        {QStringLiteral("message"), issue.message},
        {QStringLiteral("hint"), issue.hint},
        {QStringLiteral("blockIds"), toVariant(issue.blockIds)},
        {QStringLiteral("time"), issue.time},
    };
}

QVariantList toVariant(const QList<Validator::Issue> &issues)
{
    QVariantList list;
    for (const Validator::Issue &issue : issues)
        list.append(toVariant(issue));
    return list;
}

QVariantMap toVariant(const Validator::ValidationResult &result)
{
    // The counts and id lists are passed on as stored, not worked out again from the issues.
    // Without a timeline its key is still there but holds an invalid variant, so readers must test
    // the value, not the key.
    return {
        {QStringLiteral("ok"), result.ok},
        {QStringLiteral("errorCount"), result.errorCount},
        {QStringLiteral("warningCount"), result.warningCount},
        {QStringLiteral("issues"), toVariant(result.issues)},
        {QStringLiteral("timeline"),
         result.timeline ? QVariant(toVariant(*result.timeline)) : QVariant()},
        {QStringLiteral("endTime"), result.endTime},
        {QStringLiteral("errorBlockIds"), toVariant(result.errorBlockIds)},
        {QStringLiteral("warningBlockIds"), toVariant(result.warningBlockIds)},
    };
}

QVariantList toVariant(const QList<int> &ids)
{
    QVariantList list;
    for (int id : ids)
        list.append(id);
    return list;
}

namespace {

QString kindKey(FieldTable::Kind kind)
{
    switch (kind) {
    case FieldTable::Kind::Whole:
        return QStringLiteral("whole");
    case FieldTable::Kind::Number:
        return QStringLiteral("number");
    case FieldTable::Kind::Flag:
        return QStringLiteral("flag");
    case FieldTable::Kind::Choice:
        return QStringLiteral("choice");
    case FieldTable::Kind::Text:
        return QStringLiteral("text");
    case FieldTable::Kind::List:
        return QStringLiteral("list");
    }
    return QString();
}

template <typename Record>
QVariantMap fieldMaps(std::span<const FieldTable::FieldOf<Record>> fields)
{
    QVariantMap map;
    for (const FieldTable::FieldOf<Record> &entry : fields) {
        const FieldTable::Field &field = entry.field;
        QVariantMap record{
            {QStringLiteral("key"), field.key.toString()},
            {QStringLiteral("label"), field.label.toString()},
            {QStringLiteral("change"), field.change.toString()},
            {QStringLiteral("unit"), field.unit.toString()},
            {QStringLiteral("section"), field.section.toString()},
            {QStringLiteral("kind"), kindKey(field.kind)},
            {QStringLiteral("decimals"), field.decimals},
            {QStringLiteral("hex"), field.hex},
        };
        if (field.range) {
            record.insert(QStringLiteral("from"), field.range->from);
            record.insert(QStringLiteral("to"), field.range->to);
        }
        map.insert(field.key.toString(), record);
    }
    return map;
}

template <typename Record>
void insertRanges(QVariantMap &map, std::span<const FieldTable::FieldOf<Record>> fields)
{
    for (const FieldTable::FieldOf<Record> &entry : fields) {
        const FieldTable::Field &field = entry.field;
        if (field.range && !field.pairedBound)
            map.insert(field.key.toString(),
                       QVariantMap{{QStringLiteral("from"), field.range->from},
                                   {QStringLiteral("to"), field.range->to}});
    }
}

} // namespace

QVariantMap fieldTable()
{
    return {
        {QStringLiteral("model"), fieldMaps(FieldTable::modelFields())},
        {QStringLiteral("joint"), fieldMaps(FieldTable::jointFields())},
        {QStringLiteral("rule"), fieldMaps(FieldTable::ruleFields())},
    };
}

QVariantMap fieldRanges()
{
    QVariantMap map;
    insertRanges(map, FieldTable::modelFields());
    insertRanges(map, FieldTable::jointFields());
    insertRanges(map, FieldTable::ruleFields());
    // A servo's link length for the preview, set with its motion (RobotOps::setMotion).
    map.insert(QStringLiteral("linkLengthMm"),
               QVariantMap{{QStringLiteral("from"), ProjectFile::LINK_LENGTH_RANGE.from},
                           {QStringLiteral("to"), ProjectFile::LINK_LENGTH_RANGE.to}});
    return map;
}

std::optional<double> finiteNumber(const QVariant &value)
{
    return ProjectOps::finiteNumber(value);
}

std::optional<bool> flagValue(const QVariant &value)
{
    return ProjectOps::flagValue(value);
}

std::optional<QString> textValue(const QVariant &value)
{
    return ProjectOps::textValue(value);
}

} // namespace Records
