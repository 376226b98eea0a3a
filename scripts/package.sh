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
# naming the description's line or the file, and exit 1.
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
# The packaging tool comes from the host build.
(cd "$root" && cmake --preset default >/dev/null && cmake --build --preset default --target mkpackage >/dev/null)
mkpackage=$root/build/bin/mkpackage
header=$out/inst_package.h
build=$out/build-dos
# The description and the folder are checked before anything is written.
"$mkpackage" "$desc" "$folder" >/dev/null

# A first layout of the disks, for a first build. The DOS programs' sizes
# decide where the archives go, and the layout is built into INSTALL.EXE:
# mkpackage says (exit 3) when the layout of the programs just built
# differs, and they are built again.
"$mkpackage" --header "$header" "$desc" "$folder" >/dev/null
for _ in 1 2 3; do
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/platform/dos/toolchain.cmake" \
        -DCMAKE_BUILD_TYPE=MinSizeRel -DKALDRIX_WERROR=ON -DKALDRIX_INST_MANIFEST="$header" >/dev/null
  cmake --build "$build" -j 8 --target dos_install_exe dos_tunesys_exe dos_hopto_com dos_xpand_com \
        dos_kaldrix_exe >/dev/null
  status=0
  "$mkpackage" --dos-bin "$build/bin" --header "$header" "$desc" "$folder" "$out" || status=$?
  [[ $status -eq 3 ]] || exit $status
done
echo "package: the disk layout did not settle after three builds" >&2
exit 1
