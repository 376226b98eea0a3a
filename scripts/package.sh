#!/usr/bin/env bash
# Installation floppies for a program, from this tree:
#   scripts/package.sh [--strict] DESC FOLDER OUT
#
# The same path as the kit's kaldrix-package (what an installed kit runs):
# the host build's mkpackage with the dos preset's DOS programs, built here
# when needed. DESC is a package description (README, "Packaging your own
# program"), FOLDER holds the program's files at their installed places.
# Writes OUT/diskN/ and OUT/diskN.img (the disks as folders and as floppy
# images, with the package's manifest) and OUT/NAME.LST (the check's list,
# under the name of its "list" line). A description or folder that cannot
# be packaged is refused with one line naming the description's line or the
# file, and exit 1; a file of FOLDER that no line names is said on standard
# error (--strict refuses it).
set -euo pipefail
usage="usage: scripts/package.sh [--strict] DESC FOLDER OUT"
case ${1:-} in
  /? | -h | --help)
    echo "$usage"
    echo "Installation floppies for the program that package description DESC names, from the files in"
    echo "FOLDER, into OUT (disk folders, floppy images, the check's list), as kaldrix-package makes them."
    exit 0 ;;
esac
args=("$@")
[[ ${1:-} == --strict ]] && shift
if [[ $# -ne 3 ]]; then echo "$usage" >&2; exit 2; fi
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/setup-deps.sh"
# The packaging tool from the host build, the DOS programs from the dos preset.
(cd "$root" && cmake --preset default >/dev/null && cmake --build --preset default --target mkpackage >/dev/null &&
  cmake --preset dos >/dev/null && cmake --build --preset dos >/dev/null)
exec "$root/build/bin/mkpackage" --dos-bin "$root/build-dos/bin" "${args[@]}"
