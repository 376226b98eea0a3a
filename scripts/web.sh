#!/usr/bin/env bash
# The installer in a web page: builds the DOS programs and the floppy images
# when needed, puts the page and every file it loads into build/web/, and
# serves that folder on 127.0.0.1 (the port given, or a free one), printing
# the address.
#   scripts/web.sh [--port N]    build and serve
#   scripts/web.sh --build-only  build build/web/ and stop
set -euo pipefail
cd "$(dirname "$0")/.."
port=0
serve=1
while (($#)); do
  case $1 in
    --port)
      [[ $# -ge 2 && $2 =~ ^[0-9]+$ ]] || { echo "web.sh: --port needs a number" >&2; exit 2; }
      port=$2; shift 2 ;;
    --build-only) serve=0; shift ;;
    -h|--help|/\?)
      sed -n '2,8s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "web.sh: unknown argument '$1' (try --help)" >&2; exit 2 ;;
  esac
done
scripts/setup-deps.sh
# shellcheck source=scripts/lib/jobs.sh
. scripts/lib/jobs.sh
echo "web: building the DOS programs and the floppy images" >&2
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs" --target mkdisks inst_package >/dev/null
cmake --preset dos >/dev/null
cmake --build --preset dos -j "$jobs" >/dev/null
rm -rf build-dos/disks && build/bin/mkdisks --dos build-dos/disks >/dev/null
disks=build-dos/disks

# The player and the emulator core, exactly as web/package-lock.json pins them.
if ! cmp -s web/package-lock.json web/node_modules/.installed-lock.json; then
  echo "web: npm ci" >&2
  (cd web && npm ci --no-audit --no-fund --loglevel=error >&2 && cp package-lock.json node_modules/.installed-lock.json)
fi

out=build/web
rm -rf "$out"
mkdir -p "$out/js-dos" "$out/emulators" "$out/disks"
cp web/page.js web/page.css "$out/"
cp web/node_modules/js-dos/dist/js-dos.js web/node_modules/js-dos/dist/js-dos.css "$out/js-dos/"
# The DOSBox-X core: the emulators API, the core's loader and its WebAssembly.
for f in emulators.js wdosbox-x.js wdosbox-x.wasm; do
  cp "web/node_modules/emulators/dist/$f" "$out/emulators/"
done
cp web/node_modules/emulators/LICENSE "$out/emulators/LICENSE"
cp "$disks/disk1.img" "$disks/disk2.img" "$out/disks/"

# The download: both images and each disk's files in a folder, with their sums.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/kaldrix-disks"
cp -r "$disks/disk1.img" "$disks/disk2.img" "$disks/disk1" "$disks/disk2" "$stage/kaldrix-disks/"
(cd "$stage/kaldrix-disks" && find disk1.img disk2.img disk1 disk2 -type f | LC_ALL=C sort | xargs sha256sum > SHA256SUMS)
(cd "$stage" && zip -q -X -r kaldrix-disks.zip kaldrix-disks)
mv "$stage/kaldrix-disks.zip" "$out/"

sum() { sha256sum "$1" | cut -d' ' -f1; }
bytes() { stat -c %s "$1"; }
version() { node -p "require('./web/node_modules/$1/package.json').version"; }
sed -e "s/@DISK1_SHA256@/$(sum "$out/disks/disk1.img")/" -e "s/@DISK1_BYTES@/$(bytes "$out/disks/disk1.img")/" \
    -e "s/@DISK2_SHA256@/$(sum "$out/disks/disk2.img")/" -e "s/@DISK2_BYTES@/$(bytes "$out/disks/disk2.img")/" \
    -e "s/@ZIP_SHA256@/$(sum "$out/kaldrix-disks.zip")/" -e "s/@ZIP_BYTES@/$(bytes "$out/kaldrix-disks.zip")/" \
    -e "s/@JSDOS_VERSION@/$(version js-dos)/" -e "s/@EMULATORS_VERSION@/$(version emulators)/" \
    web/index.html > "$out/index.html"
echo "web: the page is in $out/" >&2
((serve)) || exit 0
echo "web: serving $out/ on 127.0.0.1 only (Ctrl-C stops)" >&2
exec python3 web/serve.py "$out" "$port"
