#!/usr/bin/env bash
# Runs every test: the host build with warnings as errors, then the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, and the real-mode
# portability check of the system sources.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
jobs=$(nproc)
status=0
for preset in default asan; do
  echo "== build: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== tests: $preset"
  ctest --preset "$preset" -j "$jobs" || status=1
done
exit $status
