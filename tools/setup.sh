#!/usr/bin/env bash
# Installs what the build and the tests need on a fresh Debian machine: the i686 mingw-w64
# cross compiler, Wine with its 32-bit half, and the native test libraries. Quiet and quick
# when everything is already there.
set -euo pipefail

want=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
      g++-mingw-w64-i686 binutils-mingw-w64-i686 wine wine32:i386 ffmpeg libstb-dev
      libunicorn-dev)

# Wine installs everywhere but runs only where the kernel runs 32-bit programs.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if ! why=$("$here/can-run-32bit.sh"); then
  echo "setup: $why" >&2
fi

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "setup: installing ${missing[*]}" >&2
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
