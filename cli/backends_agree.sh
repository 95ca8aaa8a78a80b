#!/usr/bin/env bash
# Both builds of velbrin-cli over every end-to-end case: the native one, with the cadence logic
# linked in, and the Windows one with the plug-in DLL under Wine. Each must pass the cases on
# its own, and every clip, contact sheet, stored phase file and error message they make must
# be the same, byte for byte.
#
# Usage: backends_agree.sh NATIVE-VELBRIN-CLI VELBRIN-CLI.EXE PLUGIN
# Skipped (status 77) where Wine cannot run, or where the native program has not been built.
set -euo pipefail
native=$1 windows=$2 plugin=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if ! why=$("$here/tools/can-run-32bit.sh"); then
  echo "skipped: $why"
  exit 77
fi
if [ ! -x "$native" ]; then
  echo "skipped: no native velbrin-cli at $native; build it first: cmake --workflow --preset native"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$here/cli/e2e_test.sh" "$native" builtin "$work/native" > "$work/native.log" ||
  { cat "$work/native.log"; echo "FAIL: the native build fails its end-to-end cases" >&2; exit 1; }
bash "$here/cli/e2e_test.sh" "$windows" "$plugin" "$work/windows" > "$work/windows.log" ||
  { cat "$work/windows.log"; echo "FAIL: the Windows build fails its end-to-end cases" >&2; exit 1; }

cd "$work"
[ "$(ls native)" = "$(ls windows)" ] ||
  { diff <(ls native) <(ls windows) >&2; echo "FAIL: the builds made different files" >&2; exit 1; }
for f in native/*; do
  name=${f#native/}
  cmp "native/$name" "windows/$name" || { echo "FAIL: $name differs" >&2; exit 1; }
done
echo "ok: $(ls native | wc -l) files the same from both builds"
