#!/usr/bin/env bash
# The size table of the real-mode DOS programs, from the dos preset's build:
# for each program in build-dos/bin/ and build-dos/tests/ its file size, its
# code, the heap its data segment leaves, and the conventional memory it
# needs (its PSP, the image and the memory its MZ header asks for beyond it:
# what the start-up code shrinks its block to).
#
#   scripts/dos-sizes.sh [BUILD_DIR]            prints the table
#   scripts/dos-sizes.sh --check FILE [BUILD_DIR]
#                                               fails when the table in FILE
#                                               (between the dos-sizes marker
#                                               lines) is not the build's
#   scripts/dos-sizes.sh --update FILE [BUILD_DIR]
#                                               puts the build's table there
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ ${1:-} == -h || ${1:-} == --help ]]; then
  sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"
  exit 0
fi
mode=print
file=
if [[ ${1:-} == --check || ${1:-} == --update ]]; then
  mode=${1#--}
  file=${2:?usage: dos-sizes.sh --check|--update FILE [BUILD_DIR]}
  shift 2
fi
build=${1:-build-dos}
begin='<!-- dos-sizes: begin (scripts/dos-sizes.sh writes this table) -->'
end='<!-- dos-sizes: end -->'

# Little-endian 16-bit word at a byte offset of a file.
word_at() { od -An -tu2 -j "$2" -N2 --endian=little "$1" | tr -d ' '; }

# Value of an absolute symbol of the linker script in the program's ELF.
symbol() {
  local hex
  hex=$(nm "$1" | awk -v s="$2" '$3 == s { print $1 }')
  if [[ -z $hex ]]; then
    echo "dos-sizes: $1 has no symbol $2" >&2
    return 1
  fi
  echo $((16#$hex))
}

# One decimal of a byte count in KB.
kb1() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1024 }'; }

row() {
  local file=$1 label=$2 name elf size code heap heap_start heap_end memory
  name=$(basename "$file")
  # The newest link of that name: a build folder kept across a change of
  # where a program is declared also holds the older one.
  elf=$(find "$build" -name "dos_$(tr 'A-Z.' 'a-z_' <<<"$name").elf" -printf '%T@ %p\n' | sort -n | tail -n 1 |
    cut -d' ' -f2-)
  if [[ -z $elf ]]; then
    echo "dos-sizes: no linked program for $file in $build" >&2
    return 1
  fi
  size=$(stat -c %s "$file")
  if [[ $(word_at "$file" 0) != 23117 ]]; then
    echo "dos-sizes: $file is not an MZ program" >&2
    return 1
  fi
  code=$(symbol "$elf" dosrt_code_size) || return 1
  heap_end=$(symbol "$elf" dosrt_heap_end) || return 1
  heap_start=$(symbol "$elf" dosrt_heap_start) || return 1
  heap=$((heap_end - heap_start))
  # PSP + image (the file without its 32-byte header) + the header's
  # minimum allocation in paragraphs, rounded up to whole KB.
  memory=$(((256 + size - 32 + $(word_at "$file" 10) * 16 + 1023) / 1024))
  printf '| %s%s | %d bytes | %s KB | %d KB | %d KB |\n' "$name" "$label" "$size" "$(kb1 "$code")" \
    $((heap / 1024)) "$memory"
}

table() {
  local f found=0
  echo '| program | file size | code | heap | conventional memory |'
  echo '|---|---|---|---|---|'
  for f in "$build"/bin/*.EXE "$build"/bin/*.COM; do
    [[ -e $f ]] || continue
    row "$f" "" || return 1
    found=1
  done
  for f in "$build"/tests/*.EXE "$build"/tests/*.COM; do
    [[ -e $f ]] || continue
    row "$f" " (test)" || return 1
  done
  if ((found == 0)); then
    echo "dos-sizes: no DOS programs in $build/bin (build the dos preset first)" >&2
    return 1
  fi
}

built=$(table)
if [[ $mode == print ]]; then
  printf '%s\n' "$built"
  exit 0
fi
if ! grep -qxF "$begin" "$file" || ! grep -qxF "$end" "$file"; then
  echo "dos-sizes: $file has no table between the lines '$begin' and '$end'" >&2
  exit 1
fi
if [[ $mode == update ]]; then
  updated=$(awk -v b="$begin" -v e="$end" -v t="$built" '
    $0 == e { on = 0 }
    !on { print }
    $0 == b { print t; on = 1 }' "$file")
  printf '%s\n' "$updated" >"$file"
  echo "dos-sizes: the table in $file is now the build's"
  exit 0
fi
documented=$(awk -v b="$begin" -v e="$end" '$0 == e { on = 0 } on { print } $0 == b { on = 1 }' "$file")
if [[ $documented != "$built" ]]; then
  echo "dos-sizes: the DOS program table in $file is not the build's; scripts/dos-sizes.sh --update $file puts it in:" >&2
  diff <(printf '%s\n' "$documented") <(printf '%s\n' "$built") >&2 || true
  exit 1
fi
echo "dos-sizes: the table in $file matches the build"
