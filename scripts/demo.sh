#!/usr/bin/env bash
# The main job: builds the system and the demo disk set, and runs the
# installer in this terminal on a demo machine: drive A: holds the two
# floppies (Ctrl-F4 puts in the next one), C: is a fresh folder under
# build/demo with a CONFIG.SYS whose FILES setting is too low. After the
# installation the installed game's check runs from C:\KALDRIX.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" >/dev/null
demo=build/demo
rm -rf "$demo" && mkdir -p "$demo/C"
printf 'DEVICE=C:\\DOS\\HIMEM.SYS\r\nBUFFERS=20\r\nFILES=10\r\n' > "$demo/C/CONFIG.SYS"
cat <<MSG
KALDRIX demo machine
  A: build/disks/disk1 (disk 1 in the drive), then build/disks/disk2
  C: $demo/C
Press Enter to install into C:\\KALDRIX (or edit the path, Esc to quit).
At the prompt for disk 2 press Ctrl-F4 to change disks, then any key.
Ctrl-C is the PC's Ctrl-Break.
MSG
read -r -p "Press Enter to start the installer... " _ </dev/tty || true
export PC_A="build/disks/disk1:build/disks/disk2" PC_C="$demo/C"
set +e
build/bin/pcrun 'A:\INSTALL.EXE'
code=$?
set -e
case $code in
  0) echo "install ended with exit status 0" ;;
  254) echo "install restarted the machine (exit status 254)" ;;
  *) echo "install ended with exit status $code" ;;
esac
echo "C:\\CONFIG.SYS now holds:"; cat "$demo/C/CONFIG.SYS"; echo
if [[ -e $demo/C/KALDRIX/KALDRIX.EXE ]]; then
  read -r -p "Press Enter to run C:\\KALDRIX\\KALDRIX.EXE, the installed game's check... " _ </dev/tty || true
  PC_CWD='C:\KALDRIX' build/bin/pcrun 'C:\KALDRIX\KALDRIX.EXE' || true
fi
