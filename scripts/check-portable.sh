#!/usr/bin/env bash
# Every system source (the subsystems, outside platform/ and tools/) must
# build for the real-mode DOS target: freestanding, 16-bit, no exceptions,
# no RTTI, against the platform contract headers only, and with no standard
# header outside a short list that a freestanding runtime can provide.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
allowed='cstdint|cstddef|climits|cstring|cstdlib|array|type_traits|limits|new'
flags=(-std=c++20 -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-pic -fno-pie
       -Wall -Wextra -Werror -I platform/include -I .)
mapfile -t sources < <(find config textwin field hoardix install -type f \( -name '*.cpp' -o -name '*.h' \) \
                        -not -path '*/tests/*' -not -path '*/host/*' 2>/dev/null | sort)
status=0
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for src in "${sources[@]}"; do
  while IFS= read -r line; do
    hdr=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<([^>]+)>.*/\1/' <<<"$line")
    if ! grep -qxE "$allowed" <<<"$hdr"; then
      echo "$src: standard header <$hdr> is not available to the real-mode build"; status=1
    fi
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*<' "$src" || true)
  if grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"platform/host/' "$src"; then
    echo "$src: includes host-only platform code"; status=1
  fi
  if [[ $src == *.cpp ]]; then
    if ! g++ "${flags[@]}" -c "$src" -o "$out/$(echo "$src" | tr / _).o"; then
      echo "$src: does not compile for real mode"; status=1
    fi
  fi
done
if [[ $status -eq 0 ]]; then
  echo "real-mode portability: ${#sources[@]} system files checked, all portable"
fi
exit $status
