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
# file, and exit 1; so is an OUT that holds what the packaging did not write
# (mkpackage's rules), before anything is written. A file of FOLDER that no
# line names is said on standard error (--strict refuses it). A build that
# fails says why in one line and keeps its whole output.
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
# The packaging tool from the host build, the DOS programs from the dos preset.
# An up-to-date build takes a second; a first one takes minutes.
echo "package: building the packager and the DOS programs ..." >&2
build_step "the build of mkpackage" cmake -S "$root" --preset default
build_step "the build of mkpackage" cmake --build "$root/build" --target mkpackage
build_step "the DOS build" cmake -S "$root" --preset dos
build_step "the DOS build" cmake --build "$root/build-dos"
status=0
"$root/build/bin/mkpackage" --dos-bin "$root/build-dos/bin" "${args[@]}" || status=$?
exit "$status"
