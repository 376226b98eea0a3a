#!/usr/bin/env bash
# Builds the benchmarks in Release and prints, in one run, the system against
# what a user would run instead: each ratio is ours / peer, medians of
# BENCH_REPS repetitions (default 7), every peer measured in the same run.
#   scripts/bench.sh            the ratios table (Markdown)
#   scripts/bench.sh --micro    the table, then the micro-benchmarks
# Exit status: 0 every goal met, 1 a goal missed, 2 a benchmark failed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
build=${BENCH_BUILD_DIR:-build-bench}
reps=${BENCH_REPS:-7}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target bench_ratios bench_system bench_terminal >/dev/null
status=0
"$build/bench/bench_ratios" "$reps" || status=$?
if [[ ${1:-} == --micro ]]; then
  "$build/bench/bench_system"
  "$build/bench/bench_terminal"
fi
exit $status
