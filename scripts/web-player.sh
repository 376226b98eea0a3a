#!/usr/bin/env bash
# The page's DOS player, as the page loads it, in DIR: js-dos/ (the player's
# script and style sheet), emulators/ (the emulators API, the DOSBox-X core's
# loader and its WebAssembly, and the GPL-2.0 text both packages are under)
# and versions.json; from web/node_modules at exactly the versions of
# web/package-lock.json (npm ci when the lock changed since the last one).
#   scripts/web-player.sh DIR
# scripts/web.sh uses it for build/web-player, and the host build's target
# web_player for what the kit installs in share/kaldrix/web/player.
set -euo pipefail
[[ $# -eq 1 ]] || { echo "usage: scripts/web-player.sh DIR" >&2; exit 2; }
player=$1
cd "$(dirname "$0")/.."
if ! cmp -s web/package-lock.json web/node_modules/.installed-lock.json; then
  echo "web: npm ci" >&2
  (cd web && npm ci --no-audit --no-fund --loglevel=error >&2 && cp package-lock.json node_modules/.installed-lock.json)
fi
rm -rf "$player"
mkdir -p "$player/js-dos" "$player/emulators"
cp web/node_modules/js-dos/dist/js-dos.js web/node_modules/js-dos/dist/js-dos.css "$player/js-dos/"
for f in emulators.js wdosbox-x.js wdosbox-x.wasm; do cp "web/node_modules/emulators/dist/$f" "$player/emulators/"; done
cp web/node_modules/emulators/LICENSE "$player/emulators/LICENSE"
version() { node -p "require('./web/node_modules/$1/package.json').version"; }
printf '{"js-dos": "%s", "emulators": "%s"}\n' "$(version js-dos)" "$(version emulators)" >"$player/versions.json"
