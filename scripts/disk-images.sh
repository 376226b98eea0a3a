#!/usr/bin/env bash
# Builds the DOS disk set with its floppy images (the host preset for
# mkdisks, the dos preset for the programs) in build-dos/disks, writes
# their SHA-256 to build-dos/disks/SHA256SUMS and prints them.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ${1:-} == -h || ${1:-} == --help ]]; then
  sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"
  exit 0
elif (($#)); then
  echo "disk-images.sh: takes no arguments (--help)" >&2
  exit 2
fi
scripts/setup-deps.sh
jobs=$(nproc)
cmake --preset default >/dev/null && cmake --build --preset default -j "$jobs" --target mkdisks demo_manifest >/dev/null
cmake --preset dos >/dev/null && cmake --build --preset dos -j "$jobs" >/dev/null
cmake --build --preset dos --target floppy_images
(cd build-dos/disks && sha256sum disk1.img disk2.img > SHA256SUMS && cat SHA256SUMS)
