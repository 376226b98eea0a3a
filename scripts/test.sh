#!/usr/bin/env bash
# Runs every test: the host build with warnings as errors, then the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, and built with clang
# (preset clang); the main job in a terminal; the linters (scripts/lint.sh);
# every fuzz target for a short bounded time (scripts/fuzz.sh); then the real
# DOS programs in DOSBox, the installation from the floppy images in
# DOSBox-X and under FreeDOS in QEMU (where FREEDOS_DIR is set), the page's
# server and the installer's web page in a browser,
# and the kit.
#
# The stages run one after the other, each under a "== STAGE" line with its
# output as it comes; a stage that needs one that did not pass (a build's
# tests, the scenarios of the DOS build) is skipped. The end is one line
# per stage, passed, failed or skipped, and a last line naming the failed
# ones; the exit status is 1 when one failed.
#
#   scripts/test.sh           as many jobs at a time as there are cores
#   JOBS=4 scripts/test.sh    at most 4 (the builds, ctest, the fuzz targets,
#                             clang-tidy, the kit's builds)
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
# shellcheck source=scripts/lib/jobs.sh
. scripts/lib/jobs.sh
export JOBS=$jobs

stages=()
declare -A result why took

# stage NAME [--after STAGE]... COMMAND...: runs COMMAND as the stage NAME,
# or skips it when a STAGE named did not pass.
stage() {
  local name=$1 started
  shift
  stages+=("$name")
  while [[ $1 == --after ]]; do
    if [[ ${result[$2]-} != passed ]]; then
      result[$name]=skipped why[$name]="$2 did not pass"
      echo "== $name: skipped (${why[$name]})"
      return 0
    fi
    shift 2
  done
  echo "== $name"
  started=$SECONDS
  "$@"
  case $? in
    0) result[$name]=passed ;;
    # 77: the stage's scenarios could not run here and said why.
    77) result[$name]=skipped why[$name]="nothing to run it on here; its SKIP line says why" ;;
    *) result[$name]=failed ;;
  esac
  took[$name]=$((SECONDS - started))
}

# The stages' own commands, called through stage.
# shellcheck disable=SC2317
build() { cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs"; }

stage "packages" scripts/setup-deps.sh
for preset in default asan clang; do
  stage "build $preset" build "$preset"
  stage "tests $preset" --after "build $preset" ctest --preset "$preset" -j "$jobs"
done
# scripts/demo.sh driven in tmux as a person would (it uses build/).
stage "demo in a terminal" --after "build default" scripts/tests/demo_test.py
# Layout (clang-format), naming (clang-tidy), shell scripts (shellcheck),
# Python (flake8).
stage "lint" scripts/lint.sh
stage "fuzz, every target for about 30 s" scripts/fuzz.sh 30
# The real DOS programs: the dos preset (g++ -m16, platform/dos), then
# their scenarios in DOSBox (harness/dosbox/tests).
stage "build dos" build dos
# platform/dos/README.md's size table must be what this build gives, and each program's
# start must refuse a processor older than the 386 before any 386 code.
stage "DOS program sizes" --after "build dos" scripts/dos-sizes.sh --check platform/dos/README.md
stage "386 check" --after "build dos" platform/dos/tests/cpu_check_test.py
# The disk set for a real DOS: the DOS programs on the disks, and each disk
# as a 1.44 MB floppy image (the installation scenarios read it).
# A disk set of an earlier build may predate the record mkdisks keeps of
# what it wrote: it starts afresh.
# shellcheck disable=SC2317
disk_set() { cmake --build --preset dos --target floppy_images; }
stage "DOS disk set" --after "build default" --after "build dos" disk_set
stage "DOSBox scenarios" --after "DOS disk set" harness/dosbox/tests/run_scenarios.py
# The same programs installed from the floppy images in DOSBox-X
# (WebAssembly, the pinned npm package, run in Node).
# shellcheck disable=SC2317
dosboxx() {
  (cd harness/dosboxx && npm ci --no-audit --no-fund --loglevel=error) && node harness/dosboxx/run.js
}
stage "DOSBox-X scenarios" --after "DOS disk set" dosboxx
# The same images under a real DOS kernel: FreeDOS in QEMU, from the folder
# FREEDOS_DIR names (its files are not ours to keep here; without it the
# scenario says SKIP and how to make one: harness/qemu/README.md).
stage "FreeDOS in QEMU" --after "DOS disk set" harness/qemu/run.py
# The page's server on its own, then the installer in a web page, in
# headless chromium: scripts/web.sh builds build/web, the browser test
# drives it.
stage "page server" web/tests/serve_test.py
# shellcheck disable=SC2317
page() { scripts/web.sh --build-only && node --test web/tests/page.test.mjs; }
stage "page in a browser" --after "build dos" page
# The kit for other programs: install, packages, the example from the
# installed prefix on both machines, the project as a subproject.
stage "kit" scripts/test-kit.sh

duration() { if (($1 < 60)); then echo "$1 s"; else printf '%d min %02d s' $(($1 / 60)) $(($1 % 60)); fi; }

failed=()
echo
echo "== the stages (JOBS=$jobs)"
for name in "${stages[@]}"; do
  case ${result[$name]} in
    skipped) printf '%-8s %s (%s)\n' skipped "$name" "${why[$name]}" ;;
    *) printf '%-8s %s (%s)\n' "${result[$name]}" "$name" "$(duration "${took[$name]}")" ;;
  esac
  [[ ${result[$name]} == failed ]] && failed+=("$name")
done
if ((${#failed[@]} == 0)); then
  echo "every stage passed"
  exit 0
fi
joined=$(printf '%s, ' "${failed[@]}")
echo "failed: ${joined%, }"
exit 1
