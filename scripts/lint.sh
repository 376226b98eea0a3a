#!/usr/bin/env bash
# Lints the tree and exits 1 when anything is found:
# - clang-format (.clang-format, Debian's clang-format-14) over every C and
#   C++ source and header of the tree (what git tracks or would track: no
#   build folders, no node_modules); the files it would change are named;
# - clang-tidy's naming check over every C++ source of the default preset's
#   build and of the dos preset's build (the real-mode sources), with the
#   system's conventions in .clang-tidy and the host's in
#   platform/host/.clang-tidy;
# - shellcheck over every shell script (*.sh and files with a shell's #!);
# - flake8 (.flake8) over every Python file (*.py and files with python's #!).
# Usage:
#   scripts/lint.sh                 all of it (configures the two presets
#                                   when needed)
#   scripts/lint.sh --format-check  the clang-format check alone
#   scripts/lint.sh --format        formats those files in place
#                                   (clang-format-14 -i), then checks them
#   scripts/lint.sh --help          this (also /?)
set -euo pipefail
cd "$(dirname "$0")/.."
format_only=
case ${1-} in
-h | --help | '/?')
  sed -n '2,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//'
  exit 0
  ;;
--format | --format-check) format_only=${1#--} ;;
'') ;;
*)
  echo "lint: unknown argument $1 (scripts/lint.sh --help)" >&2
  exit 2
  ;;
esac
if (($# > 1)); then
  echo "lint: takes at most one argument (scripts/lint.sh --help)" >&2
  exit 2
fi
root=$PWD
# shellcheck source=scripts/lib/jobs.sh
. scripts/lib/jobs.sh
status=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Every file of the tree, new ones not yet committed too, that matches one
# of the patterns; a build folder or node_modules is never one of them, even
# where .gitignore does not name it.
tree_files() {
  git ls-files -z --cached --others --exclude-standard -- "$@" |
    while IFS= read -r -d '' f; do
      [[ -f $f ]] || continue
      [[ /$f == */build/* || /$f == */build-*/* || /$f == */node_modules/* ]] && continue
      printf '%s\0' "$f"
    done
}

# ---- layout (clang-format) ----------------------------------------------------
format=clang-format-14
if ! command -v "$format" >/dev/null; then
  echo "lint: $format is missing (scripts/setup-deps.sh installs it)" >&2
  exit 1
fi
c_sources=('*.c' '*.cc' '*.cpp' '*.cxx' '*.h' '*.hh' '*.hpp')
if [[ $format_only == format ]]; then
  echo "== lint: formatting in place ($format -i)"
  tree_files "${c_sources[@]}" | xargs -0 -r -P "$jobs" -n 16 "$format" -i
fi
echo "== lint: layout (clang-format)"
# A file is named when the formatter would change it. (The inner shell
# expands the quoted loop's variables, not this one.)
# shellcheck disable=SC2016
tree_files "${c_sources[@]}" |
  xargs -0 -r -P "$jobs" -n 16 sh -c 'for f; do "$0" --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' \
    "$format" >"$tmp/unformatted"
if [[ -s $tmp/unformatted ]]; then
  sort "$tmp/unformatted" | sed 's/^/not clang-formatted: /'
  echo "lint: scripts/lint.sh --format formats them ($format -i)"
  status=1
fi
if [[ -n $format_only ]]; then
  if ((status)); then echo "lint: problems found (above)"; else echo "lint: clean"; fi
  exit $status
fi

# ---- naming (clang-tidy) -----------------------------------------------------
tidy=clang-tidy-14
# Diagnostics in headers count when the header is the project's own.
header_filter="^$root/(config|field|harness|hoardix|install|packaging|platform|textwin|tools)/"
cmake --preset default >/dev/null
cmake --preset dos >/dev/null
# The dos build's compile commands are g++'s; clang-tidy's clang reads them
# without the options only g++ knows. Each database lists the project's C++
# sources (generated ones under the build folders are skipped).
python3 - "$root" "$tmp" <<'EOF'
import json, os, sys
root, tmp = sys.argv[1], sys.argv[2]
GCC_ONLY = ("--param=", "-fno-tree-loop-distribute-patterns", "-mpreferred-stack-boundary=")
for preset, build in (("default", "build"), ("dos", "build-dos")):
    entries = json.load(open(os.path.join(root, build, "compile_commands.json")))
    keep = []
    for e in entries:
        path = os.path.realpath(e["file"])
        if not path.endswith(".cpp") or path.startswith(os.path.join(root, "build")):
            continue
        if "command" in e:
            e["command"] = " ".join(a for a in e["command"].split(" ") if not a.startswith(GCC_ONLY))
        else:
            e["arguments"] = [a for a in e["arguments"] if not a.startswith(GCC_ONLY)]
        keep.append(e)
    os.makedirs(os.path.join(tmp, preset))
    json.dump(keep, open(os.path.join(tmp, preset, "compile_commands.json"), "w"))
    with open(os.path.join(tmp, preset, "files"), "w") as f:
        f.write("".join(os.path.realpath(e["file"]) + "\0" for e in keep))
EOF
echo "== lint: naming (clang-tidy)"
for preset in default dos; do
  xargs -0 -P "$jobs" -n 4 "$tidy" -p "$tmp/$preset" --quiet --use-color=false \
        --header-filter="$header_filter" <"$tmp/$preset/files" >>"$tmp/tidy.log" 2>&1 || status=1
done
# A header's finding comes once per source that includes it: each once.
if grep -E '^[^ ].*: (warning|error): ' "$tmp/tidy.log" | sed "s|^$root/||" | sort -u | grep .; then
  status=1
elif ((status)); then
  cat "$tmp/tidy.log"
fi

# Every script the tree holds, new ones not yet committed too.
scripts_with() {  # extension, #! pattern
  tree_files |
    while IFS= read -r -d '' f; do
      if [[ $f == *.$1 ]] || head -n1 -- "$f" 2>/dev/null | grep -qE "^#!.*\b($2)\b"; then printf '%s\0' "$f"; fi
    done
}

echo "== lint: shell scripts (shellcheck)"
# -x: the files a script sources (scripts/lib/) are read with it.
scripts_with sh 'bash|sh' | xargs -0 -r shellcheck -x || status=1

echo "== lint: Python (flake8)"
scripts_with py 'python3?' | xargs -0 -r flake8 || status=1

if ((status)); then echo "lint: problems found (above)"; else echo "lint: clean"; fi
exit $status
