#!/usr/bin/env bash
# kaldrix-web: a package's page, from an installed kit (bin/kaldrix-web).
#   kaldrix-web OUT [--port N] [--out DIR] [--build-only]
# OUT is a set that kaldrix-package made (its disk folders and floppy
# images). Builds the page of that package (its title, a disk control with
# its disks, a button that runs its check) into DIR (default: a fresh
# folder, removed when the server stops) and serves it on 127.0.0.1 only,
# on port N or a free one, printing the address to open; Ctrl-C stops it.
# --build-only builds DIR and stops. Needs python3 and nothing else of a
# build: the page, the DOS player and the server come with the kit.
set -euo pipefail
self=$(readlink -f "$0")
bin=$(dirname "$self")
share=$(dirname "$bin")/share/kaldrix
usage="usage: kaldrix-web OUT [--port N] [--out DIR] [--build-only]"
port=0
out=
serve=1
set_=
while (($#)); do
  case $1 in
    --port)
      [[ $# -ge 2 && $2 =~ ^[0-9]+$ ]] || { echo "kaldrix-web: --port needs a number" >&2; exit 2; }
      port=$2; shift 2 ;;
    --out)
      [[ $# -ge 2 ]] || { echo "kaldrix-web: --out needs a folder" >&2; exit 2; }
      out=$2; shift 2 ;;
    --build-only) serve=0; shift ;;
    -h|--help|/\?) sed -n '2,11s/^# \{0,1\}//p' "$self"; exit 0 ;;
    -*) echo "kaldrix-web: unknown option '$1' ($usage)" >&2; exit 2 ;;
    *)
      [[ -z $set_ ]] || { echo "$usage" >&2; exit 2; }
      set_=$1; shift ;;
  esac
done
[[ -n $set_ ]] || { echo "$usage" >&2; exit 2; }
((serve)) || [[ -n $out ]] || { echo "kaldrix-web: --build-only needs --out DIR" >&2; exit 2; }
for need in "$share/web/index.html" "$share/web/player/versions.json" "$bin/kaldrix-package"; do
  [[ -e $need ]] || { echo "kaldrix-web: $need is missing: the kit is not whole (install it again)" >&2; exit 1; }
done
command -v python3 >/dev/null || { echo "kaldrix-web: python3 is needed to build and serve the page" >&2; exit 1; }
# What goes when it ends: the description of the set, and the page's
# folder when it is one of its own.
info=$(mktemp)
gone=("$info")
if [[ -z $out ]]; then
  out=$(mktemp -d /tmp/kaldrix-web.XXXXXX)
  gone+=("$out")
fi
trap 'rm -rf "${gone[@]}"' EXIT
"$bin/kaldrix-package" --describe "$set_" >"$info"
python3 "$share/web/make_page.py" --page "$share/web" --player "$share/web/player" --disks "$set_" --info "$info" \
  --out "$out"
echo "kaldrix-web: the page of $set_ is in $out/" >&2
((serve)) || exit 0
echo "kaldrix-web: serving it on 127.0.0.1 only (Ctrl-C stops)" >&2
# The server as a child, so that its folder goes when either ends.
python3 "$share/web/serve.py" "$out" "$port" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server"; exit 130' INT TERM
wait "$server"
