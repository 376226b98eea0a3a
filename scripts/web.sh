#!/usr/bin/env bash
# The installer in a web page: puts the page of a package and every file it
# loads into one folder and serves that folder on 127.0.0.1 (the port given,
# or a free one), printing the address.
#   scripts/web.sh [--package OUT] [--out DIR] [--port N]
#       OUT: a set made by kaldrix-package or scripts/package.sh (its
#       disk folders and floppy images); without it KALDRIX's, from the DOS
#       programs built here (the dos preset) and their disk set. DIR: the
#       page's folder (default build/web).
#   scripts/web.sh ... --build-only   build the folder and stop
# The kit's kaldrix-web OUT does the same from an installed kit.
set -euo pipefail
cd "$(dirname "$0")/.."
port=0
serve=1
package=
out=build/web
while (($#)); do
  case $1 in
    --port)
      [[ $# -ge 2 && $2 =~ ^[0-9]+$ ]] || { echo "web.sh: --port needs a number" >&2; exit 2; }
      port=$2; shift 2 ;;
    --package)
      [[ $# -ge 2 ]] || { echo "web.sh: --package needs the folder of a packaged set" >&2; exit 2; }
      package=$2; shift 2 ;;
    --out)
      [[ $# -ge 2 ]] || { echo "web.sh: --out needs a folder" >&2; exit 2; }
      out=$2; shift 2 ;;
    --build-only) serve=0; shift ;;
    -h|--help|/\?)
      sed -n '2,12s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "web.sh: unknown argument '$1' (try --help)" >&2; exit 2 ;;
  esac
done
if [[ -n $package && ! -f $package/disk1/install.dat && ! -f $package/disk1/INSTALL.DAT ]]; then
  echo "web.sh: $package holds no packaged set (disk1/install.dat): make it with scripts/package.sh" >&2
  exit 1
fi
scripts/setup-deps.sh
# shellcheck source=scripts/lib/jobs.sh
. scripts/lib/jobs.sh
echo "web: building the packaging tool${package:+ }${package:-, the DOS programs and the floppy images}" >&2
cmake --preset default >/dev/null
if [[ -n $package ]]; then
  cmake --build --preset default -j "$jobs" --target mkpackage >/dev/null
  disks=$package
else
  cmake --build --preset default -j "$jobs" --target mkdisks mkpackage demo_manifest >/dev/null
  cmake --preset dos >/dev/null
  cmake --build --preset dos -j "$jobs" >/dev/null
  cmake --build --preset dos --target floppy_images >/dev/null
  disks=build-dos/disks
fi

# The player and the emulator core, exactly as web/package-lock.json pins them.
player=build/web-player
scripts/web-player.sh "$player"

info=$(mktemp)
trap 'rm -f "$info"' EXIT
build/bin/mkpackage --describe "$disks" >"$info"
python3 web/make_page.py --page web --player "$player" --disks "$disks" --info "$info" --out "$out"
echo "web: the page is in $out/" >&2
((serve)) || exit 0
echo "web: serving $out/ on 127.0.0.1 only (Ctrl-C stops)" >&2
exec python3 web/serve.py "$out" "$port"
