#!/usr/bin/env bash
# Builds the DOS disk set with its floppy images (the host preset for
# mkdisks, the dos preset for the programs) in build-dos/disks, writes
# their SHA-256 to build-dos/disks/SHA256SUMS and prints them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
jobs=$(nproc)
cmake --preset default >/dev/null && cmake --build --preset default -j "$jobs" --target mkdisks >/dev/null
cmake --preset dos >/dev/null && cmake --build --preset dos -j "$jobs" >/dev/null
build/bin/mkdisks --dos build-dos/disks
(cd build-dos/disks && sha256sum disk1.img disk2.img > SHA256SUMS && cat SHA256SUMS)
