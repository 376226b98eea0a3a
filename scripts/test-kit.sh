#!/usr/bin/env bash
# The kit for other programs, as a developer outside this tree meets it:
#   1. `cmake --install` of the host and the dos build into one fresh prefix
#      (the installed tools run from it), and CPack's .tar.gz and .deb (host) and .zip (DOS programs, floppy
#      images), each checked for what it must hold;
#   2. examples/menu, configured against that prefix only, built for the host
#      and run on the emulated PC (a key script; what it wrote on C: and its
#      exit status), and built with the installed DOS toolchain file and run
#      in DOSBox (examples/tests/menu_dosbox.py);
#   3. examples/subproject: the project added with add_subdirectory by an
#      outer project, configured without GoogleTest and Google Benchmark,
#      built and run, the outer program's compile line without -Werror.
# Uses build/ and build-dos/ (the default and dos presets), building them
# when needed (JOBS, or KIT_JOBS, limits the builds' jobs); everything else
# goes to a fresh folder that is removed at the end (KIT_KEEP=1 keeps it).
# Prints one line per check; exit status 1 when one failed.
# The checks read `check && pass ... || fail ...`: pass only prints, so fail
# runs exactly when the check fails.
# shellcheck disable=SC2015
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
# shellcheck source=scripts/lib/jobs.sh
. scripts/lib/jobs.sh
work=$(mktemp -d /tmp/kaldrix-kit.XXXXXX)
[[ ${KIT_KEEP:-0} == 1 ]] || trap 'rm -rf "$work"' EXIT
jobs=${KIT_JOBS:-$jobs}
failed=0
pass() { echo "PASS $1"; }
fail() { echo "FAIL $1"; failed=1; }
# run WHAT COMMAND...: the command's output goes to a log, shown on failure.
run() {
  local what=$1 log
  shift
  log=$work/log.$RANDOM
  if "$@" >"$log" 2>&1; then return 0; fi
  fail "$what: $* failed:"
  tail -20 "$log" | sed 's/^/     /'
  return 1
}
# holds WHAT LISTING PATH...: every path is a line of the listing.
holds() {
  local what=$1 listing=$2 path missing=()
  shift 2
  for path in "$@"; do grep -qxF -- "$path" <<<"$listing" || missing+=("$path"); done
  if ((${#missing[@]})); then fail "$what lacks ${missing[*]}"; else pass "$what"; fi
}

prefix=$work/prefix
echo "== kit: install and packages"
run "the host build" cmake --build build -j "$jobs" &&
  run "the dos build" cmake --build build-dos -j "$jobs" &&
  run "the floppy images" cmake --build build-dos --target floppy_images || exit 1
if run "cmake --install (host)" cmake --install build --prefix "$prefix" &&
   run "cmake --install (dos)" cmake --install build-dos --prefix "$prefix"; then
  holds "the installed prefix" "$(cd "$prefix" && find . -type f | sed 's|^\./||')" \
    bin/pcrun bin/mkdisks bin/kaldrix-install bin/kaldrix-tunesys \
    include/kaldrix/textwin/window.h include/kaldrix/field/field.h include/kaldrix/hoardix/hx_store.h \
    include/kaldrix/platform/console.h include/kaldrix/platform/host/runner/host_runner.h \
    lib/kaldrix/libtextwin.a lib/kaldrix/libplatform_host.a lib/kaldrix/dos/libtextwin.a \
    lib/kaldrix/dos/dos_program.ld lib/cmake/kaldrix/kaldrixConfig.cmake lib/cmake/kaldrix/dos-toolchain.cmake \
    share/kaldrix/dos/INSTALL.EXE share/kaldrix/dos/TUNESYS.EXE share/kaldrix/demo/disks.txt
  # The host checker under its own name is the program: FILES=10 is
  # rewritten, and a key restarts the machine (status 254).
  mkdir -p "$work/cfg" && printf 'FILES=10\r\n' >"$work/cfg/CONFIG.SYS"
  PC_C=$work/cfg PC_KEYS_TEXT='key Enter' "$prefix/bin/kaldrix-tunesys" </dev/null >/dev/null 2>&1
  status=$?
  [[ $status == 254 && $(od -An -c "$work/cfg/CONFIG.SYS" | tr -d ' ') == FILES=20 ]] &&
    pass "kaldrix-tunesys from the prefix rewrites FILES=10" ||
    fail "kaldrix-tunesys from the prefix: status $status, CONFIG.SYS $(od -c "$work/cfg/CONFIG.SYS" | head -2)"
  # The installed disk-set builder makes the floppy images from the
  # installed DOS programs and manifest.
  if run "the installed mkdisks --dos" "$prefix/bin/mkdisks" --dos --dos-bin "$prefix/share/kaldrix/dos" \
       "$work/disks" "$prefix/share/kaldrix/demo/disks.txt"; then
    sizes=$(stat -c %s "$work/disks/disk1.img" "$work/disks/disk2.img" 2>&1 | tr '\n' ' ')
    [[ $sizes == "1474560 1474560 " ]] && pass "the installed mkdisks makes two 1.44 MB images" ||
      fail "the installed mkdisks's images: $sizes"
  fi
fi
rm -rf build/packages build-dos/packages
if run "cpack (host)" bash -c "cd build && cpack" && run "cpack (dos)" bash -c "cd build-dos && cpack"; then
  version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' build/CPackConfig.cmake)
  tgz=build/packages/kaldrix-$version-Linux.tar.gz
  deb=$(ls build/packages/kaldrix_"$version"_*.deb 2>/dev/null)
  zip=build-dos/packages/kaldrix-dos-$version.zip
  top=kaldrix-$version-Linux
  holds "the .tar.gz" "$(tar tzf "$tgz")" "$top/bin/pcrun" "$top/bin/kaldrix-install" \
    "$top/lib/kaldrix/libfield.a" "$top/lib/cmake/kaldrix/kaldrixConfig.cmake" "$top/include/kaldrix/textwin/picklist.h"
  holds "the .deb" "$(dpkg-deb -c "$deb" | awk '{print $6}')" ./usr/bin/kaldrix-tunesys ./usr/bin/mkdisks \
    ./usr/lib/kaldrix/libhoardix.a ./usr/lib/cmake/kaldrix/kaldrix-host-targets.cmake
  depends=$(dpkg-deb -f "$deb" Depends)
  [[ $depends == *libarchive* ]] && pass "the .deb depends on libarchive" ||
    fail "the .deb's Depends ($depends) does not name libarchive, which mkdisks links"
  listing=$(unzip -Z1 "$zip")
  holds "the .zip" "$listing" share/kaldrix/dos/INSTALL.EXE share/kaldrix/dos/XPAND.COM \
    share/kaldrix/dos/disk1.img share/kaldrix/dos/disk2.img
  if grep -q '\.a$\|\.cmake$' <<<"$listing"; then fail "the .zip holds build files: $(grep -m1 '\.a$\|\.cmake$' <<<"$listing")"
  else pass "the .zip holds no build files"; fi
fi

echo "== kit: examples/menu from the installed prefix"
# The example sees the prefix and nothing of this tree.
cp -r examples/menu "$work/menu"
keys=$'key Down\nkey Right\nkey Enter\ntext 3\nkey Enter'
expected=$'dish=Pie\r\nportions=3\r'
if run "the menu example's host configure" cmake -S "$work/menu" -B "$work/menu-host" -G Ninja \
       -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON &&
   run "the menu example's host build" cmake --build "$work/menu-host"; then
  mkdir -p "$work/c1" "$work/c2"
  PC_C=$work/c1 PC_KEYS_TEXT=$keys "$work/menu-host/menu" </dev/null >"$work/out1" 2>&1
  status=$?
  if [[ $status == 0 && $(ls "$work/c1") == ORDER.TXT && $(<"$work/c1/ORDER.TXT") == "$expected" ]]; then
    pass "host menu: Pie for 3 written to C:\\ORDER.TXT"
  else
    fail "host menu: status $status, C: holds [$(ls "$work/c1")]: $(cat "$work"/c1/* 2>/dev/null | od -c | head -3)"
  fi
  PC_C=$work/c2 PC_KEYS_TEXT='key Esc' "$work/menu-host/menu" </dev/null >"$work/out2" 2>&1
  status=$?
  [[ $status == 1 && -z $(ls "$work/c2") ]] && pass "host menu: Esc writes nothing, status 1" ||
    fail "host menu: Esc gave status $status, C: holds [$(ls "$work/c2")]"
  help=$(PC_C=$work/c2 "$work/menu-host/menu" '/?' </dev/null 2>&1)
  status=$?
  [[ $status == 0 && $help == MENU:* ]] && pass "host menu: /? answers" || fail "host menu /?: status $status: $help"
fi
if run "the menu example's DOS configure" cmake -S "$work/menu" -B "$work/menu-dos" -G Ninja \
       -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/kaldrix/dos-toolchain.cmake" \
       -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_COMPILE_WARNING_AS_ERROR=ON &&
   run "the menu example's DOS build" cmake --build "$work/menu-dos"; then
  if [[ $(head -c 2 "$work/menu-dos/bin/MENU.EXE") == MZ ]]; then pass "MENU.EXE is an MZ image"
  else fail "MENU.EXE does not start with MZ"; fi
  if out=$(examples/tests/menu_dosbox.py "$work/menu-dos/bin/MENU.EXE" 2>&1); then pass "DOSBox: $out"
  else fail "DOSBox: $out"; fi
fi

# A prefix with the host build only: the DOS configure says what is missing.
if run "cmake --install (host only)" cmake --install build --prefix "$work/host-only"; then
  if cmake -S "$work/menu" -B "$work/menu-no-dos" -G Ninja -DCMAKE_PREFIX_PATH="$work/host-only" \
       -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/kaldrix/dos-toolchain.cmake" >"$work/no-dos.log" 2>&1; then
    fail "the DOS configure against a host-only prefix succeeded"
  elif grep -q "holds no dos build of kaldrix" "$work/no-dos.log"; then
    pass "the DOS configure against a host-only prefix says it holds no dos build"
  else
    fail "the DOS configure against a host-only prefix failed without saying why: $(grep -m1 -i error "$work/no-dos.log")"
  fi
fi

echo "== kit: add_subdirectory from an outer project, without GoogleTest"
if run "the outer project's configure" cmake -S examples/subproject -B "$work/outer" -G Ninja \
       -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DKALDRIX_WERROR=ON &&
   run "the outer project's build" cmake --build "$work/outer" -j "$jobs"; then
  pass "the outer project configures and builds without GoogleTest and Google Benchmark"
  commands=$(cd "$work/outer" && ninja -t commands outer_menu)
  grep -q 'outer_main.cpp' <<<"$commands" || fail "no compile line of outer_main.cpp in the outer build"
  if grep 'outer_main.cpp\|menu.cpp' <<<"$commands" | grep -q -- -Werror; then
    fail "the outer program's compile line carries -Werror"
  elif ! grep 'textwin/window.cpp' <<<"$commands" | grep -q -- -Werror; then
    fail "KALDRIX_WERROR=ON did not reach the project's own compile lines"
  else
    pass "-Werror on the project's own targets only"
  fi
  [[ -z $(cd "$work/outer" && ninja -t targets all | grep -E '^(tests/|.*_tests:|bench_)') ]] &&
    pass "no test or benchmark targets in the outer build" || fail "the outer build has test or benchmark targets"
  mkdir -p "$work/c3"
  PC_C=$work/c3 PC_KEYS_TEXT=$keys "$work/outer/outer_menu" </dev/null >/dev/null 2>&1
  status=$?
  [[ $status == 0 && $(<"$work/c3/ORDER.TXT") == "$expected" ]] && pass "the outer program runs" ||
    fail "the outer program: status $status"
fi
((failed)) && echo "kit: FAILED" || echo "kit: all passed"
exit $failed
