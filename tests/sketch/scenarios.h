#pragma once

#include "planmath.h"
#include "robotmodels.h"
#include "validator.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <string>

// The plans whose sketches are compiled and run: each one a model, a valid plan and the
// conditions the simulated board runs it under.
namespace SketchScenarios {

struct Scenario
{
    std::string name;
    RobotModels::RobotModel model;
    QList<PlanMath::Block> blocks;
    uint32_t clockStartMs = 0; // millis() when setup() runs; near 2^32 to cross the wrap
};

// Every scenario, in a fixed order; names are unique and usable as file names.
[[nodiscard]] QList<Scenario> all();
[[nodiscard]] std::vector<std::string> names();
[[nodiscard]] Scenario byName(const std::string &name);

// The validation result the plan document would hand to the generator.
[[nodiscard]] Validator::ValidationResult validate(const Scenario &scenario);

// The generated sketch; empty text when the plan does not validate.
[[nodiscard]] QString sketchOf(const Scenario &scenario);

// Runs a program to its end (at most `timeoutMs`); false when it cannot start, times out or
// exits with a status other than 0. Standard output and error are returned merged unless
// `errors` is given.
bool run(const QString &program, const QStringList &arguments, QString *output,
         QString *errors = nullptr, int timeoutMs = 120000);

// Writes text to a file, creating its folder; false on failure.
bool writeFile(const QString &path, const QString &text);

} // namespace SketchScenarios
