#!/usr/bin/env bash
# Runs a 32-bit Windows program under Wine in a prefix of the project's own, made on first use.
# On a machine that cannot run 32-bit programs it says why and exits with status 77, which
# the tests that use Wine report as skipped.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if ! why=$("$here/tools/can-run-32bit.sh"); then
  echo "wine-run.sh: skipped: $why" >&2
  exit 77
fi
export WINEPREFIX="${VELBRIN_WINEPREFIX:-$here/build/wineprefix}"
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
fi
exec wine "$@"
