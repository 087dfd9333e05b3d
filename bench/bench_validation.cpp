// Validation of large plans on the demo arm: the whole plan is re-validated on every edit.
#include "planmath.h"
#include "robotmodels.h"
#include "validator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

using PlanMath::Block;

namespace {

// A plan as a user builds it: moves in steps, Axis-2 and Axis-3 travelling together so the
// spread holds, Axis-1 and the gripper alongside, mostly explicit durations. One step in
// twenty swings Axis-2 alone and back, which breaks the spread for a while.
QList<Block> realisticPlan(int blockCount, double span)
{
    // The fixed seed makes the generator repeat its sequence on each run, so the timings compare
    // the same plan. The order of the draws below matters too: one draw added or moved changes the
    // rest of the plan.
    std::mt19937 random(7);
    const auto uniform = [&random](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };

    // Each step is a group of joints that start together, or a swing of Axis-2 alone.
    struct Step
    {
        // One entry per block the step will produce. A swing lists axis2 twice because it becomes
        // two blocks, out and back.
        QStringList joints;
        bool swing = false;
    };
    const QStringList groups[] = {{"axis1"},
                                  {"axis2", "axis3"},
                                  {"gripper"},
                                  {"axis1", "gripper"},
                                  {"axis1", "axis2", "axis3"}};
    QList<Step> steps;
    // Counts blocks, not steps, and stops at exactly blockCount, since a step that would overshoot
    // is replaced below.
    for (qsizetype planned = 0; planned < blockCount;) {
        Step step;
        step.swing = random() % 20 == 0;
        step.joints = step.swing ? QStringList{"axis2", "axis2"} : groups[random() % 5];
        // With 10 blocks wanted and 9 planned, a pair would make 11, so the step becomes a lone
        // axis1 block. With two places left, a group of three is replaced the same way and the
        // loop draws once more.
        if (step.joints.size() > blockCount - planned) { // the last step fills up, whole
            step.swing = false;
            step.joints = {"axis1"};
        }
        planned += step.joints.size();
        steps.append(step);
    }

    QList<Block> blocks;
    int nextId = 1;
    // The angle Axis-2 rests at between steps. A swing leaves from here and returns here, so it
    // must follow each regular Axis-2 move.
    double axis2 = 60;
    bool gripClosed = false;
    const double slot = span / double(steps.size());
    const auto add = [&](const QString &joint, double start, double target, double duration,
                         bool natural) {
        Block block;
        block.blockId = nextId++;
        block.jointId = joint;
        block.role =
            joint == QLatin1String("gripper") ? QStringLiteral("gripper") : QStringLiteral("axis");
        block.targetAngle = target;
        block.startTime = start;
        block.duration = duration;
        block.naturalDuration = natural;
        if (block.role == QLatin1String("gripper"))
            block.commandId = gripClosed ? QStringLiteral("grip") : QStringLiteral("release");
        blocks.append(block);
    };

    for (qsizetype index = 0; index < steps.size(); ++index) {
        const Step &step = steps[index];
        const double start = PlanMath::roundTo(double(index) * slot, 2);
        // The factor stays below 0.9, so a step finishes before the next slot begins. Over 36000 s
        // a slot is at least 141 s long, and the 60 s cap then shortens many moves.
        const double duration = PlanMath::roundTo(std::min(60.0, slot * uniform(0.3, 0.9)), 2);
        const bool natural = random() % 4 == 0;
        if (step.swing) {
            // A 5 s swing becomes 2.5 s out by 30 degrees and 2.5 s back, the second block
            // starting where the first ends.
            const double half = PlanMath::roundTo(duration / 2, 2);
            add(QStringLiteral("axis2"), start, axis2 + 30, half, false);
            add(QStringLiteral("axis2"), start + half, axis2, half, false);
            continue;
        }
        const double newAxis2 = PlanMath::roundTo(uniform(20, 100), 1);
        for (const QString &joint : step.joints) {
            if (joint == QLatin1String("axis1")) {
                add(joint, start, PlanMath::roundTo(uniform(0, 180), 1), duration, natural);
            } else if (joint == QLatin1String("axis2")) {
                // Both arm joints get the same start and duration and ignore the natural flag, so
                // they travel in lockstep.
                add(joint, start, newAxis2, duration, false);
            } else if (joint == QLatin1String("axis3")) {
                // Axis-3 keeps 60 degrees above Axis-2: a target of 45 gives 105, and the range 20
                // to 100 becomes 80 to 160.
                add(joint, start, newAxis2 + 60, duration, false);
            } else {
                // Flipped before add(), which reads it for the command id: the 0 degree target
                // then goes with "grip" and 90 with "release".
                gripClosed = !gripClosed;
                add(joint, start, gripClosed ? 0 : 90, duration, natural);
            }
        }
        if (step.joints.contains(QLatin1String("axis2")))
            axis2 = newAxis2;
    }
    return blocks;
}

void BM_Validate(benchmark::State &state)
{
    const RobotModels::RobotModel model = RobotModels::tolvekArmDemo();
    const QList<Block> plan = realisticPlan(int(state.range(0)), double(state.range(1)));
    for (auto _ : state) {
        Validator::ValidationResult result = Validator::validate(plan, &model);
        benchmark::DoNotOptimize(result);
    }
    // The result inside the loop dies with its iteration, so one more untimed run supplies the
    // counters.
    const Validator::ValidationResult result = Validator::validate(plan, &model);
    state.counters["blocks"] = double(plan.size());
    state.counters["endTime"] = result.endTime;
    state.counters["errors"] = result.errorCount;
    state.counters["warnings"] = result.warningCount;
    state.counters["samples"] = double(
        PlanMath::sampleTimes(*result.timeline, Validator::SAMPLE_STEP, Validator::HOLD_PADDING)
            .size());
}
BENCHMARK(BM_Validate)
    ->ArgNames({"blocks", "span"})
    ->Args({10, 60})
    ->Args({10, 600})
    ->Args({50, 300})
    ->Args({50, 600})
    ->Args({255, 600})
    ->Args({255, 36000}) // ten hours: past the sampling grid's last point
    ->Unit(benchmark::kMicrosecond);

void BM_SampleTimes(benchmark::State &state)
{
    const RobotModels::RobotModel model = RobotModels::tolvekArmDemo();
    // Plan and timeline are built once outside the loop, so the time measured is that of
    // sampleTimes alone.
    const PlanMath::Timeline timeline = PlanMath::build(realisticPlan(255, 600), model);
    for (auto _ : state) {
        QList<double> times =
            PlanMath::sampleTimes(timeline, Validator::SAMPLE_STEP, Validator::HOLD_PADDING);
        benchmark::DoNotOptimize(times);
    }
}
BENCHMARK(BM_SampleTimes)->Unit(benchmark::kMicrosecond);

} // namespace
