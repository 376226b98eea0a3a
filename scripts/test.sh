#!/usr/bin/env bash
# Runs every test: the host build with warnings as errors, then the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, and built with clang
# (preset clang); the real-mode portability check of the system sources; the
# linters (scripts/lint.sh); every fuzz target for a short bounded time
# (scripts/fuzz.sh); then the real DOS programs in DOSBox, the installation
# from the floppy images in DOSBox-X, and the installer's web page in a
# browser.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
jobs=$(nproc)
status=0
for preset in default asan clang; do
  echo "== build: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== tests: $preset"
  ctest --preset "$preset" -j "$jobs" || status=1
done
# Layout (clang-format), naming (clang-tidy), shell scripts (shellcheck),
# Python (flake8).
scripts/lint.sh || status=1
echo "== fuzz: every target for about 30 s"
scripts/fuzz.sh 30 || status=1
# The real DOS programs: the dos preset (g++ -m16, platform/dos), then
# their scenarios in DOSBox (harness/dosbox/tests).
echo "== build: dos"
{ cmake --preset dos >/dev/null && cmake --build --preset dos -j "$jobs"; } || status=1
# README.md's size table must be what this build gives, and each program's
# start must refuse a processor older than the 386 before any 386 code.
scripts/dos-sizes.sh --check README.md || status=1
platform/dos/tests/cpu_check_test.py || status=1
# The disk set for a real DOS: the DOS programs on the disks, and each disk
# as a 1.44 MB floppy image (the installation scenarios read it).
echo "== build: DOS disk set"
{ rm -rf build-dos/disks && build/bin/mkdisks --dos build-dos/disks; } || status=1
echo "== tests: DOS programs in DOSBox"
harness/dosbox/tests/run_scenarios.py || status=1
# The same programs installed from the floppy images in DOSBox-X
# (WebAssembly, the pinned npm package, run in Node).
echo "== tests: the floppy images in DOSBox-X"
{ (cd harness/dosboxx && npm ci --no-audit --no-fund --loglevel=error) && node harness/dosboxx/run.js; } || status=1
# The installer in a web page, in headless chromium: scripts/web.sh builds
# build/web from the disk set above, the browser test drives it.
echo "== tests: the installer page in a browser"
{ scripts/web.sh --build-only && node --test web/tests/page.test.mjs; } || status=1
# The kit for other programs: install, packages, the example from the
# installed prefix on both machines, the project as a subproject.
echo "== tests: the kit (install, packages, examples)"
scripts/test-kit.sh || status=1
exit $status
