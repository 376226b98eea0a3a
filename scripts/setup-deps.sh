#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
# One package a line, so that additions merge cleanly.
packages=(
  cmake
  ninja-build
  g++
  g++-multilib
  clang
  libclang-rt-14-dev
  libgtest-dev
  libbenchmark-dev
  libarchive-dev
  zlib1g-dev
  libdeflate-dev
  pkg-config
  tmux
  strace
  unzip
  zip
  python3
  python3-unicorn
  dosbox
  xvfb
  xdotool
  x11-apps
  mtools
  binutils
  binutils-source
  nodejs
  chromium
  dpkg-dev
  clang-tidy-14
  clang-format-14
  shellcheck
  flake8
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# npm comes with some builds of nodejs and as a package of its own with Debian's.
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi
