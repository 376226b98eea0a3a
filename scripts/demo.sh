#!/usr/bin/env bash
# The main job: builds the system and the demo disk set, and runs the
# installer in this terminal on a demo machine: drive A: holds the two
# floppies (Ctrl-F4 puts in the next one), C: is a fresh folder under
# build/demo with a CONFIG.SYS whose FILES setting is too low. After the
# installation the installed game's check runs from C:\KALDRIX. The script
# ends with the installer's status when the installation failed.
set -euo pipefail
cd "$(dirname "$0")/.."

# The installer's screen is 80 columns by 25 rows.
check_terminal() {
  local size rows cols
  if ! size=$(stty size </dev/tty 2>/dev/null); then
    echo "demo: no terminal to show the installer in (run it in a terminal window)" >&2
    exit 1
  fi
  read -r rows cols <<<"$size"
  if ((cols < 80 || rows < 25)); then
    echo "demo: this terminal is ${cols}x${rows}; the installer needs at least 80x25: make it larger and run again" >&2
    exit 1
  fi
}

# Runs a build step with its output in a log, showing ninja's progress on
# one line; on failure the end of the log says why.
build_step() {
  local what=$1 log=build/demo-build.log
  shift
  mkdir -p build
  if [[ -t 1 ]]; then
    if ! "$@" 2>&1 | tee "$log" | while IFS= read -r line; do
      if [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
        printf '\rdemo: %s: %s of %s steps ' "$what" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
      fi
    done; then
      echo; echo "demo: $what failed; the end of $log:" >&2; tail -n 20 "$log" >&2; exit 1
    fi
    echo
  elif ! "$@" >"$log" 2>&1; then
    echo "demo: $what failed; the end of $log:" >&2; tail -n 20 "$log" >&2; exit 1
  fi
}

check_terminal
echo "demo: checking the packages the build needs"
scripts/setup-deps.sh
echo "demo: configuring the build (build/)"
build_step "configuring" cmake --preset default
echo "demo: building the programs and the demo disk set (about a minute the first time)"
build_step "building" cmake --build --preset default -j "$(nproc)"

demo=build/demo
rm -rf "$demo" && mkdir -p "$demo/C"
printf 'DEVICE=C:\\DOS\\HIMEM.SYS\r\nBUFFERS=20\r\nFILES=10\r\n' > "$demo/C/CONFIG.SYS"
check_terminal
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
if [[ $code -ne 0 && $code -ne 254 ]]; then
  [[ -e $demo/C/KALDRIX/INSTALL.LOG ]] && echo "The tools' log is $demo/C/KALDRIX/INSTALL.LOG."
  exit "$code"
fi
if [[ -e $demo/C/KALDRIX/KALDRIX.EXE ]]; then
  read -r -p "Press Enter to run C:\\KALDRIX\\KALDRIX.EXE, the installed game's check... " _ </dev/tty || true
  PC_CWD='C:\KALDRIX' build/bin/pcrun 'C:\KALDRIX\KALDRIX.EXE'
fi
