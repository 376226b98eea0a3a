#!/usr/bin/env bash
# The main job: builds the system and the demo disk set, and runs the
# installer in this terminal on a demo machine: drive A: holds the two
# floppies (Ctrl-F4 puts in the next one), C: is a fresh folder under
# build/demo with a CONFIG.SYS whose FILES setting is too low. After the
# installation the installed game's check runs from the folder the game
# went to. The script ends with the installer's status when the
# installation failed, and with the check's status otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/lib/jobs.sh
. scripts/lib/jobs.sh

# The installer's screen is 80 columns by 25 rows.
check_terminal() {
  local size rows cols
  if ! size=$(stty size </dev/tty 2>/dev/null); then
    echo "demo: no terminal to show the installer in" >&2
    echo "      (run it in a terminal window)" >&2
    exit 1
  fi
  read -r rows cols <<<"$size"
  if ((cols < 80 || rows < 25)); then
    echo "demo: this terminal is ${cols}x${rows}; the installer needs at least 80x25:" >&2
    echo "      make it larger and run again" >&2
    exit 1
  fi
}

# Shows ninja's progress lines as one line that counts up, ended once
# something was shown.
show_progress() {
  local what=$1 line shown=0
  while IFS= read -r line; do
    if [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
      printf '\rdemo: %s: %s of %s steps ' "$what" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
      shown=1
    fi
  done
  if ((shown)); then echo; fi
}

# Runs a build step with its output in a log, showing ninja's progress on
# one line; on failure the end of the log says why.
build_step() {
  local what=$1 log=build/demo-build.log
  shift
  mkdir -p build
  if [[ -t 1 ]]; then
    if ! "$@" 2>&1 | tee "$log" | show_progress "$what"; then
      echo "demo: $what failed; the end of $log:" >&2; tail -n 20 "$log" >&2; exit 1
    fi
  elif ! "$@" >"$log" 2>&1; then
    echo "demo: $what failed; the end of $log:" >&2; tail -n 20 "$log" >&2; exit 1
  fi
}

# Runs a program of the demo machine and sets pc_status to its exit status.
# pcrun reads Ctrl-Z itself (its terminal is raw) and stops its own process
# only; this script, run without job control, would never see that stop,
# and the shell that started it would wait on it with no prompt. So pcrun
# runs as a job of its own here: when it stops, the script stops too (the
# shell gets its prompt back), and on fg the script continues and puts
# pcrun back in the foreground, which paints the PC's screen afresh. Where
# nothing can continue the script (no job control above it), the kernel
# drops the stop and pcrun is put back at once, as a bare pcrun would be.
# Job control hands the terminal over through the shell's standard error,
# which is the terminal for that time; pcrun keeps the script's own.
run_pc() {
  local err
  exec {err}>&2 2>/dev/tty
  set +e -m
  "$@" 2>&"$err"
  pc_status=$?
  follow_stops
  set +m -e
  exec 2>&"$err" {err}>&-
}

# While the job is stopped: stop this script, and once continued put the
# job back in the foreground. It calls itself for the next stop: bash
# leaves a loop whose foreground job stops, so a loop would not do.
follow_stops() {
  [[ -n $(jobs -ps) ]] || return 0
  kill -TSTP $$
  fg >/dev/null 2>&"$err"
  pc_status=$?
  follow_stops
}

# The host path under C: of the shallowest file named $1 (any case), as
# the installer made it; nothing when there is none.
find_on_c() {
  find "$demo/C" -type f -iname "$1" -printf '%d %P\n' | sort -n | head -n 1 | cut -d' ' -f2-
}

# The DOS path of a host path under C:.
dos_path() {
  local path=${1//\//\\}
  printf 'C:\\%s' "${path^^}"
}

check_terminal
echo "demo: checking the packages the build needs"
scripts/setup-deps.sh
echo "demo: configuring the build (build/)"
build_step "configuring" cmake --preset default
echo "demo: building the programs and the demo disk set"
echo "      (about a minute the first time)"
build_step "building" cmake --build --preset default -j "$jobs"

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
Ctrl-C is the PC's Ctrl-Break; Ctrl-Z stops the demo and fg goes on.
MSG
read -r -p "Press Enter to start the installer... " _ </dev/tty || true
export PC_A="build/disks/disk1:build/disks/disk2" PC_C="$demo/C"
run_pc build/bin/pcrun 'A:\INSTALL.EXE'
code=$pc_status
case $code in
  254) echo "install restarted the machine (exit status 254)" ;;
  1) echo "install ended with exit status 1: the installation failed (see above)" ;;
  2) echo "install ended with exit status 2: left at a disk prompt, nothing kept" ;;
  *) echo "install ended with exit status $code" ;;
esac
echo "C:\\CONFIG.SYS now holds:"; cat "$demo/C/CONFIG.SYS"; echo
if [[ $code -ne 0 && $code -ne 254 ]]; then
  log=$(find_on_c INSTALL.LOG)
  if [[ -n $log ]]; then
    echo "On this machine that log is"
    echo "  $demo/C/$log"
  fi
  exit "$code"
fi
# The game is where the installer put it, whatever path was typed.
game=$(find_on_c KALDRIX.EXE)
if [[ -z $game ]]; then
  echo "No game was installed on C:, so there is no installed game to check."
  exit 0
fi
program=$(dos_path "$game")
echo "The game is installed in ${program%\\*}."
read -r -p "Press Enter to run its check, KALDRIX.EXE... " _ </dev/tty || true
PC_CWD=${program%\\*} run_pc build/bin/pcrun "$program"
exit "$pc_status"
