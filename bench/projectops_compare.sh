#!/bin/sh
# The project edit benchmarks (bench_projectops) of two builds side by side, in one run:
#   bench/projectops_compare.sh BEFORE_BUILD_DIR AFTER_BUILD_DIR
# Each build folder must hold bench/bench_projectops (the same source builds against earlier
# trees: copy bench_projectops.cpp into the other tree's bench/ and add it to its module benches).
set -e
before="$1/bench/bench_projectops"
after="$2/bench/bench_projectops"
for side in before after; do
    eval binary=\$$side
    echo "== $side: $binary"
    QT_QPA_PLATFORM=offscreen "$binary" --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true 2>/dev/null | grep -E "median|Benchmark"
done
