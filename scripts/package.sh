#!/usr/bin/env bash
# Installation floppies for a program: scripts/package.sh DESC FOLDER OUT
#
# DESC is a package description (README, "Packaging your own program"),
# FOLDER holds the program's files at their installed places. Writes
#   OUT/diskN/ and OUT/diskN.img   the disks as folders and as floppy images
#   OUT/NAME.LST                   the installed-program check's list (its "list" line)
#   OUT/inst_package.h             the installer's manifest for this package
#   OUT/build-dos/                 the DOS build of INSTALL.EXE, TUNESYS.EXE,
#                                  HOPTO.COM, XPAND.COM and the check for it
# A description or folder that cannot be packaged is refused with one line
# naming the description's line or the file, and exit 1; so is an OUT that
# holds what the packaging did not write (mkpackage's rules), before
# anything is written. A build that fails says why in one line and keeps
# its whole output.
set -euo pipefail
usage="usage: scripts/package.sh DESC FOLDER OUT"
case ${1:-} in
  /? | -h | --help)
    echo "$usage"
    echo "Installation floppies for the program that package description DESC names, from the files in"
    echo "FOLDER, into OUT (disk folders, floppy images, the check's list, the DOS programs built for them)."
    exit 0 ;;
esac
if [[ $# -ne 3 ]]; then echo "$usage" >&2; exit 2; fi
root=$(cd "$(dirname "$0")/.." && pwd)
desc=$(realpath -- "$1")
folder=$(realpath -- "$2")
out=$(realpath -m -- "$3")
[[ -f $desc ]] || { echo "package: $1: no such description" >&2; exit 1; }
[[ -d $folder ]] || { echo "package: $2: no such folder" >&2; exit 1; }

"$root/scripts/setup-deps.sh"
# The builds' output goes to a log, shown by its first error when one fails.
log=$(mktemp -t package-build.XXXXXX)
trap 'rm -f "$log"' EXIT
build_step() {
  local what=$1
  shift
  "$@" >>"$log" 2>&1 && return 0
  trap - EXIT
  # A compiler's first error, else CMake's first, else the last line.
  local why
  why=$({ grep -m1 -E ': (fatal )?error: ' "$log" || grep -m1 -A2 'CMake Error' "$log" | tr -s ' \n' ' '; } |
    sed 's/^[[:space:]]*//' || true)
  [[ -n $why ]] || why=$(tail -n1 "$log")
  echo "package: $what failed: $why (all of it: $log)" >&2
  exit 1
}
# The packaging tool comes from the host build.
build_step "the build of mkpackage" cmake -S "$root" --preset default
build_step "the build of mkpackage" cmake --build "$root/build" --target mkpackage
mkpackage=$root/build/bin/mkpackage
header=$out/inst_package.h
build=$out/build-dos
# OUT/inst_package.h and OUT/build-dos are this script's own in OUT.
keep=(--keep inst_package.h --keep build-dos)
# The description, the folder and OUT are checked before anything is written.
"$mkpackage" --check "${keep[@]}" "$desc" "$folder" "$out" >/dev/null

# A first layout of the disks, for a first build. The DOS programs' sizes
# decide where the archives go, and the layout is built into INSTALL.EXE:
# mkpackage says (exit 3) when the layout of the programs just built
# differs, and they are built again.
"$mkpackage" --header "$header" "$desc" "$folder" >/dev/null
for _ in 1 2 3; do
  build_step "the DOS build" cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/platform/dos/toolchain.cmake" -DCMAKE_BUILD_TYPE=MinSizeRel -DKALDRIX_WERROR=ON \
    -DKALDRIX_INST_MANIFEST="$header"
  build_step "the DOS build" cmake --build "$build" -j 8 --target dos_install_exe dos_tunesys_exe dos_hopto_com \
    dos_xpand_com dos_kaldrix_exe
  status=0
  "$mkpackage" --dos-bin "$build/bin" --header "$header" "${keep[@]}" "$desc" "$folder" "$out" || status=$?
  [[ $status -eq 3 ]] || exit $status
done
echo "package: the disk layout did not settle after three builds" >&2
exit 1
