#!/usr/bin/env bash
# Builds the benchmarks in Release and prints, in one run, the system against
# what a user would run instead: each ratio is ours / peer, medians of
# BENCH_REPS repetitions (default 7), ours and every peer taken in turn in
# the same run. Whole processes first (pcrun running the installer and the
# extractor, tunesys's executable, against mkdir / cp / unzip, the libdeflate
# floor and cp -r), then the rows measured inside one machine, then
# INSTALL.EXE in DOSBox at a fixed speed beside DOSBox's COPY.
#   scripts/bench.sh               the ratios table (Markdown), then DOSBox
#   scripts/bench.sh --no-dosbox   without the DOSBox rows
#   scripts/bench.sh --micro       all of it, then the micro-benchmarks
# Settings: BENCH_REPS; BENCH_DOSBOX_REPS (3) and BENCH_DOSBOX_CYCLES
# (3000, DOSBox's cycles=fixed: a period PC); BENCH_DOSBOX_BEFORE=REV also
# times the installation by the DOS programs of commit REV (built in
# build-bench/before-REV) in the same turns, against the goal of 1.8 times
# faster.
# Exit status: 0 every goal met, 1 a goal missed, 2 a benchmark failed.
set -euo pipefail
if [[ ${1:-} == --help || ${1:-} == -h || ${1:-} == /? ]]; then
  sed -n '2,/^# Exit status/p' "$0" | sed 's/^# \{0,1\}//'
  exit 0
fi
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
build=${BENCH_BUILD_DIR:-build-bench}
reps=${BENCH_REPS:-7}
dosbox=1
micro=0
for arg in "$@"; do
  case $arg in
    --no-dosbox) dosbox=0 ;;
    --micro) micro=1 ;;
    *) echo "bench.sh: unknown argument $arg (--no-dosbox, --micro)" >&2; exit 2 ;;
  esac
done

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target bench_ratios bench_system bench_terminal mkdisks >/dev/null
status=0
worse() { if (($1 > status)); then status=$1; fi; }
"$build/bench/bench_ratios" "$reps" || worse $?

if ((dosbox)); then
  # The DOS programs and their disk set (the DOS build is the dos preset's).
  { cmake --preset dos >/dev/null && cmake --build --preset dos -j "$(nproc)" >/dev/null; } ||
    { echo "bench.sh: the DOS build failed" >&2; exit 2; }
  rm -rf "$build/dos-disks" && "$build/bin/mkdisks" --dos --dos-bin build-dos/bin "$build/dos-disks" >/dev/null
  before=()
  if [[ -n ${BENCH_DOSBOX_BEFORE:-} ]]; then
    rev=$(git rev-parse --short "$BENCH_DOSBOX_BEFORE")
    old="$build/before-$rev"
    if [[ ! -f $old/src/build-dos/bin/INSTALL.EXE ]]; then
      rm -rf "$old" && mkdir -p "$old/src"
      git archive "$rev" | tar -x -C "$old/src"
      { (cd "$old/src" && cmake --preset dos >/dev/null && cmake --build --preset dos -j "$(nproc)" >/dev/null); } ||
        { echo "bench.sh: the DOS build of $rev failed" >&2; exit 2; }
    fi
    rm -rf "$old/disks" && "$build/bin/mkdisks" --dos --dos-bin "$old/src/build-dos/bin" "$old/disks" >/dev/null
    before=(--before "$old/disks")
  fi
  echo
  harness/bench/dosbox/bench_dosbox.py --reps "${BENCH_DOSBOX_REPS:-3}" --cycles "${BENCH_DOSBOX_CYCLES:-3000}" \
    --disks "$build/dos-disks" "${before[@]}" || worse $?
fi

if ((micro)); then
  "$build/bench/bench_system"
  "$build/bench/bench_terminal"
fi
exit "$status"
