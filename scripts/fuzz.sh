#!/usr/bin/env bash
# Builds the fuzz targets of harness/fuzz/ (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each one for a bounded
# time, starting from its checked-in seeds and the corpus earlier runs grew.
#
#   scripts/fuzz.sh                 about 30 s per target (what CI runs)
#   scripts/fuzz.sh 600             600 s per target: the long run
#   scripts/fuzz.sh 120 store dos_paths   only the named targets
#
# A target with a dictionary harness/fuzz/dict/<target>.dict (tokens of its input)
# gets it as libFuzzer's -dict. Targets run side by side, as many at a time
# as there are cores, or JOBS (which also limits the build; FUZZ_JOBS
# overrides it for the runs). A target that finds a fault leaves the input
# in build-fuzz/fuzz-runs/<target>/crash-* (rerun it:
# build-fuzz/fuzz/fuzz_<target> <file>) and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/lib/jobs.sh
. scripts/lib/jobs.sh
seconds=${1:-30}
[[ $# -gt 0 ]] && shift
scripts/setup-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKALDRIX_FUZZ=ON -DKALDRIX_SANITIZE=ON -DKALDRIX_WERROR=ON >/dev/null
cmake --build build-fuzz --target fuzz_all -j "$jobs"

targets=("$@")
if ((${#targets[@]} == 0)); then
  for dir in harness/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi
jobs=${FUZZ_JOBS:-$jobs}
runs=build-fuzz/fuzz-runs

run_target() {
  local t=$1 dir=$runs/$1
  mkdir -p "$dir/corpus"
  rm -f "$dir"/crash-* "$dir"/leak-* "$dir"/timeout-* "$dir"/oom-*
  local dict=()
  [[ -f harness/fuzz/dict/$t.dict ]] && dict=(-dict="harness/fuzz/dict/$t.dict")
  if build-fuzz/fuzz/fuzz_"$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 "${dict[@]}" \
       -print_final_stats=1 -artifact_prefix="$dir/" "$dir/corpus" "harness/fuzz/corpus/$t" >"$dir/log" 2>&1; then
    echo ok >"$dir/result"
  else
    echo FAILED >"$dir/result"
  fi
}

echo "== fuzz: ${#targets[@]} targets, ${seconds} s each, $jobs at a time"
running=0
for t in "${targets[@]}"; do
  [[ -x build-fuzz/fuzz/fuzz_$t ]] || { echo "no fuzz target '$t'" >&2; exit 2; }
  run_target "$t" &
  running=$((running + 1))
  if ((running >= jobs)); then wait -n || true; running=$((running - 1)); fi
done
wait || true

status=0
printf '%-12s %12s %8s %8s  %s\n' target inputs "inputs/s" corpus result
for t in "${targets[@]}"; do
  dir=$runs/$t
  inputs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/log" | tail -1)
  corpus=$(find "$dir/corpus" -type f | wc -l)
  result=$(cat "$dir/result")
  printf '%-12s %12s %8s %8s  %s\n' "$t" "${inputs:-?}" "${rate:-?}" "$corpus" "$result"
  if [[ $result != ok ]]; then
    status=1
    grep -m1 -E 'invariant broken|ERROR: ' "$dir/log" | sed 's/^/             /' || true
    find "$dir" -maxdepth 1 \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' \) |
      sort | sed 's/^/             input: /'
  fi
done
exit $status
