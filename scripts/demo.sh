#!/usr/bin/env bash
# The main job: builds the system and runs it in this terminal on a demo
# machine whose C: drive is a fresh folder under build/demo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" >/dev/null
demo=build/demo
rm -rf "$demo" && mkdir -p "$demo/C"
printf 'DEVICE=C:\\DOS\\HIMEM.SYS\r\nBUFFERS=20\r\nFILES=10\r\n' > "$demo/C/CONFIG.SYS"
echo "demo machine: C: is $demo/C"
set +e
PC_C="$demo/C" build/bin/tunesys
code=$?
set -e
echo "tunesys ended with exit status $code (254: the machine restarted)"
echo "C:\\CONFIG.SYS now holds:"
cat "$demo/C/CONFIG.SYS"; echo
