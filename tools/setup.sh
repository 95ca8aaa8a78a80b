#!/usr/bin/env bash
# Installs what the build and the tests need on a fresh Debian machine. Quiet and quick when
# everything is already there.
#
#   tools/setup.sh         everything the test command builds and runs: the native compilers
#                          and test libraries, the i686 mingw-w64 cross compiler, ffmpeg, and
#                          Wine with its 32-bit half where this machine can run it
#   tools/setup.sh --cli   only what velbrin-cli alone needs (the cli preset)
set -euo pipefail

left_out=""
want=(cmake ninja-build g++ libstb-dev)
case "${1:-}" in
  --cli) ;;
  "")
    want+=(clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev ffmpeg libunicorn-dev
           g++-mingw-w64-i686 binutils-mingw-w64-i686)
    # Wine runs only where the kernel runs 32-bit programs; elsewhere its tests are skipped,
    # so neither it nor the i386 architecture it comes from is installed.
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
    if why=$("$here/can-run-32bit.sh"); then
      want+=(wine wine32:i386)
    else
      left_out="Wine is left out: $why"
    fi
    ;;
  *)
    echo "usage: tools/setup.sh [--cli]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "setup: installing ${missing[*]}" >&2
[ -z "$left_out" ] || echo "setup: $left_out" >&2
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
