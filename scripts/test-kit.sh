#!/usr/bin/env bash
# The kit for other programs, as a developer outside this tree meets it:
#   1. `cmake --install` of the host and the dos build into one fresh prefix
#      (the installed tools run from it), and CPack's .tar.gz and .deb (host) and .zip (DOS programs, floppy
#      images), each checked for what it must hold;
#   1b. packaging from the kit with no build tools: the .tar.gz and the .deb
#      unpacked into fresh folders, a PATH without any compiler, CMake,
#      Ninja or make, and a three-disk package of a program made up here:
#      kaldrix-package on its description and folder (names in another case
#      than the folder's, a file no line names, --strict), its images
#      installed in DOSBox-X (harness/dosboxx, scenario "kit package") and
#      its check reporting it whole, and its page from kaldrix-web installed
#      and checked in a browser (web/tests/package.test.mjs);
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
  run "the floppy images" cmake --build build-dos --target floppy_images &&
  run "the page's DOS player" cmake --build build --target web_player || exit 1
if run "cmake --install (host)" cmake --install build --prefix "$prefix" &&
   run "cmake --install (dos)" cmake --install build-dos --prefix "$prefix"; then
  holds "the installed prefix" "$(cd "$prefix" && find . -type f | sed 's|^\./||')" \
    bin/pcrun bin/mkdisks bin/kaldrix-install bin/kaldrix-tunesys \
    include/kaldrix/textwin/window.h include/kaldrix/field/field.h include/kaldrix/hoardix/hx_store.h \
    include/kaldrix/platform/console.h include/kaldrix/platform/host/runner/host_runner.h \
    lib/kaldrix/libtextwin.a lib/kaldrix/libplatform_host.a lib/kaldrix/dos/libtextwin.a \
    lib/kaldrix/dos/dos_program.ld lib/cmake/kaldrix/kaldrixConfig.cmake lib/cmake/kaldrix/dos-toolchain.cmake \
    share/kaldrix/dos/INSTALL.EXE share/kaldrix/dos/TUNESYS.EXE share/kaldrix/demo/disks.txt \
    bin/kaldrix-package bin/kaldrix-web share/kaldrix/dos/KALDRIX.EXE share/kaldrix/demo/kaldrix.manifest \
    share/kaldrix/web/index.html share/kaldrix/web/player/emulators/wdosbox-x.wasm share/doc/kaldrix/LICENSE \
    share/doc/kaldrix/THIRD-PARTY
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
  holds "the .tar.gz" "$(tar tzf "$tgz")" "$top/bin/pcrun" "$top/bin/kaldrix-install" "$top/bin/kaldrix-package" \
    "$top/bin/kaldrix-web" "$top/share/kaldrix/dos/INSTALL.EXE" "$top/share/kaldrix/web/player/js-dos/js-dos.js" \
    "$top/share/doc/kaldrix/LICENSE" "$top/share/doc/kaldrix/THIRD-PARTY" \
    "$top/lib/kaldrix/libfield.a" "$top/lib/cmake/kaldrix/kaldrixConfig.cmake" "$top/include/kaldrix/textwin/picklist.h"
  holds "the .deb" "$(dpkg-deb -c "$deb" | awk '{print $6}')" ./usr/bin/kaldrix-tunesys ./usr/bin/mkdisks \
    ./usr/bin/kaldrix-package ./usr/bin/kaldrix-web ./usr/share/kaldrix/dos/XPAND.COM \
    ./usr/share/kaldrix/web/player/emulators/wdosbox-x.wasm ./usr/share/doc/kaldrix/copyright \
    ./usr/lib/kaldrix/libhoardix.a ./usr/lib/cmake/kaldrix/kaldrix-host-targets.cmake
  depends=$(dpkg-deb -f "$deb" Depends)
  [[ $depends == *libarchive* ]] && pass "the .deb depends on libarchive" ||
    fail "the .deb's Depends ($depends) does not name libarchive, which mkdisks links"
  [[ $depends == *mtools* && $depends == *python3* ]] && pass "the .deb depends on mtools and python3" ||
    fail "the .deb's Depends ($depends) lacks mtools (kaldrix-package's images) or python3 (kaldrix-web)"
  grep -q "^License: MIT" <(dpkg-deb --fsys-tarfile "$deb" | tar xO ./usr/share/doc/kaldrix/copyright) &&
    pass "the .deb's copyright names the MIT licence" || fail "the .deb's copyright does not name the MIT licence"
  listing=$(unzip -Z1 "$zip")
  holds "the .zip" "$listing" share/kaldrix/dos/INSTALL.EXE share/kaldrix/dos/XPAND.COM \
    share/kaldrix/dos/disk1.img share/kaldrix/dos/disk2.img bin/kaldrix-package share/doc/kaldrix/LICENSE
  if grep -q '\.a$\|\.cmake$' <<<"$listing"; then fail "the .zip holds build files: $(grep -m1 '\.a$\|\.cmake$' <<<"$listing")"
  else pass "the .zip holds no build files"; fi
fi

echo "== kit: a package made from the installed packages, with no build tools"
# A PATH of this machine's programs without the build tools; the check
# that none is found is part of the test.
nobuild=$work/nobuild
mkdir -p "$nobuild"
for dir in /usr/local/bin /usr/bin /bin; do
  for tool in "$dir"/*; do
    name=${tool##*/}
    case $name in
      cc | c++ | cpp | gcc* | g++* | cpp-* | clang* | cmake* | ctest | cpack | ccmake | ninja* | make | gmake | \
        ld | ld.* | as | *-linux-gnu-*) continue ;;
    esac
    [[ -x $tool && ! -e $nobuild/$name ]] && ln -s "$tool" "$nobuild/$name"
  done
done
# The program made up for this test: a program file whose name the
# description writes in lower case, three archives of noise that fill three
# 360 KB disks, a file no line names.
comet=$work/comet
mkdir -p "$comet/files/data" "$comet/files/sound"
head -c 30000 /dev/urandom >"$comet/files/COMET.EXE"
head -c 200000 /dev/urandom >"$comet/files/data/Level1.dat"
head -c 200000 /dev/urandom >"$comet/files/data/LEVEL2.DAT"
head -c 250000 /dev/urandom >"$comet/files/sound/MUSIC.SND"
printf 'notes the description does not name\r\n' >"$comet/files/LEFTOVER.TXT"
printf '%s\r\n' "TITLE COMET" "start comet" "target C:\GAMES\COMET" "format 360" "dir data" "dir sound" \
  "check cometchk.exe" "copy comet.exe" "archive one.xpd ." "  list COMET.LST" "  file data\\level1.dat" "end" \
  "archive two.xpd data" "  file level2.dat" "end" "archive three.xpd sound" "  file music.snd" "end" \
  >"$comet/comet.pkg"
if [[ -n ${tgz:-} && -n ${deb:-} ]]; then
  rm -rf "$work/from-tgz" "$work/from-deb"
  mkdir -p "$work/from-tgz" "$work/from-deb"
  tar xzf "$tgz" -C "$work/from-tgz" && dpkg-deb -x "$deb" "$work/from-deb"
  for kit in "$work/from-tgz/$top" "$work/from-deb/usr"; do
    from=${kit#"$work"/from-}
    from=${from%%/*}
    out=$work/comet-$from
    nopath="$kit/bin:$nobuild"
    tools=$(PATH=$nopath bash -c 'for t in cc gcc g++ c++ cmake ninja make ld; do command -v "$t"; done')
    [[ -z $tools ]] && pass "$from: no compiler, CMake, Ninja or make on the PATH" ||
      fail "$from: the PATH still finds $tools"
    if PATH=$nopath kaldrix-package --strict "$comet/comet.pkg" "$comet/files" "$out" >"$work/strict.log" 2>&1; then
      fail "$from: kaldrix-package --strict took a folder with a file no line names"
    elif grep -q "LEFTOVER.TXT is in the folder, and no line names it (--strict)" "$work/strict.log" && [[ ! -e $out ]]; then
      pass "$from: kaldrix-package --strict refuses the file no line names, writing nothing"
    else
      fail "$from: kaldrix-package --strict: $(cat "$work/strict.log")"
    fi
    if PATH=$nopath kaldrix-package "$comet/comet.pkg" "$comet/files" "$out" >"$work/made.log" 2>"$work/said.log"; then
      [[ $(cat "$work/said.log") == *"LEFTOVER.TXT is in the folder, and no line of"*"left off the disks" ]] &&
        pass "$from: kaldrix-package names the file no line names on standard error" ||
        fail "$from: kaldrix-package said: $(cat "$work/said.log")"
      sizes=$(stat -c %s "$out"/disk*.img 2>&1 | tr '\n' ' ')
      [[ $sizes == "368640 368640 368640 " ]] && pass "$from: kaldrix-package made three 360 KB images" ||
        fail "$from: the images: $sizes"
      PATH=$nopath kaldrix-package --describe "$out" >"$work/comet-$from.json" || fail "$from: --describe failed"
      # The images in DOSBox-X, and the check's verdict.
      if said=$(PATH=$nopath KIT_PACKAGE=$out KIT_PACKAGE_FOLDER=$comet/files KIT_PACKAGE_INFO=$work/comet-$from.json \
                KIT_PACKAGE_LIST=COMET.LST KIT_PACKAGE_UNLISTED=LEFTOVER.TXT KIT_DOS=$kit/share/kaldrix/dos \
                node harness/dosboxx/run.js --only "kit package" 2>&1) && [[ $said == *"1 passed"* ]]; then
        pass "$from: DOSBox-X installs COMET from its images and its check reports it whole"
      else
        fail "$from: the package in DOSBox-X:"
        tail -15 <<<"$said" | sed 's/^/     /'
      fi
      # The page from the kit's kaldrix-web, tried in a browser.
      PATH=$nopath kaldrix-web "$out" >"$work/web-$from.out" 2>"$work/web-$from.err" &
      web=$!
      for _ in $(seq 100); do [[ -s $work/web-$from.out ]] && break; sleep 0.2; done
      address=$(head -1 "$work/web-$from.out")
      if [[ $address == http://127.0.0.1:* ]] &&
         said=$(PACKAGE_PAGE=$address PACKAGE_SHOTS=$work/shots-$from node --test web/tests/package.test.mjs 2>&1); then
        pass "$from: kaldrix-web serves COMET's page, which installs it and whose check reports it whole"
      else
        fail "$from: COMET's page from kaldrix-web ($address):"
        { cat "$work/web-$from.err"; tail -20 <<<"${said:-}"; } | sed 's/^/     /'
      fi
      kill "$web" 2>/dev/null
      wait "$web" 2>/dev/null
    else
      fail "$from: kaldrix-package failed: $(cat "$work/said.log")"
    fi
  done
else
  fail "no .tar.gz and .deb to package from"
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
