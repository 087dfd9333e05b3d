#pragma once

#include "planmath.h"
#include "robotmodels.h"
#include "validator.h"

#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The one place that turns the domain's records into QML values (maps with the records' field
// names, lists, `undefined` for "nothing") and back. The hardware description's editable fields
// go by the field table.
namespace Records {

[[nodiscard]] QVariantMap toVariant(const RobotModels::GripperCommand &command);
[[nodiscard]] QVariantMap toVariant(const RobotModels::Joint &joint);
[[nodiscard]] QVariantMap toVariant(const RobotModels::Constraint &constraint);
[[nodiscard]] QVariantMap toVariant(const RobotModels::RobotModel &model);
[[nodiscard]] QVariantList toVariant(const QList<RobotModels::RobotModel> &models);

[[nodiscard]] RobotModels::GripperCommand gripperCommandFromVariant(const QVariantMap &map);
[[nodiscard]] RobotModels::Joint jointFromVariant(const QVariantMap &map);
[[nodiscard]] RobotModels::Constraint constraintFromVariant(const QVariantMap &map);
[[nodiscard]] RobotModels::RobotModel modelFromVariant(const QVariantMap &map);

[[nodiscard]] QVariantMap toVariant(const PlanMath::Block &block);
[[nodiscard]] QVariantList toVariant(const QList<PlanMath::Block> &blocks);
[[nodiscard]] PlanMath::Block blockFromVariant(const QVariantMap &map);

[[nodiscard]] QVariantMap toVariant(const PlanMath::Segment &segment);
[[nodiscard]] QVariantMap toVariant(const PlanMath::Timeline &timeline);

[[nodiscard]] QVariantMap toVariant(const Validator::Issue &issue);
[[nodiscard]] QVariantList toVariant(const QList<Validator::Issue> &issues);
[[nodiscard]] QVariantMap toVariant(const Validator::ValidationResult &result);

[[nodiscard]] QVariantList toVariant(const QList<int> &ids);

// The field table for the views: for each record ("model", "joint", "rule") a map from each
// field's key to { key, label, change, unit, section, kind, decimals, hex } and, for a field
// with a fixed range, its `from` and `to`.
[[nodiscard]] QVariantMap fieldTable();
// The fixed ranges of the number fields the dialog clamps one by one, by key: { from, to }.
[[nodiscard]] QVariantMap fieldRanges();

// What a value from QML holds, for the setters that check their input: a number that is finite
// (integers and doubles; not text, flags or nothing), a flag (a boolean), a text (a string).
[[nodiscard]] std::optional<double> finiteNumber(const QVariant &value);
[[nodiscard]] std::optional<bool> flagValue(const QVariant &value);
[[nodiscard]] std::optional<QString> textValue(const QVariant &value);

} // namespace Records
