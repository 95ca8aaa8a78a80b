#!/usr/bin/env bash
# Runs the command-line editor velbrin-cli under Wine. Without --plugin it takes the plug-in
# of the cross build. VELBRIN_CLI names another build of the program.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
exe="${VELBRIN_CLI:-$here/build/cross/cli/velbrin-cli.exe}"
if [ ! -f "$exe" ]; then
  echo "velbrin-cli.sh: $exe not found; build it with: cmake --preset cross && cmake --build --preset cross" >&2
  exit 1
fi
if ! why=$("$here/tools/can-run-32bit.sh"); then
  echo "velbrin-cli.sh: the Windows build cannot run here: $why; the native build runs everywhere: build/native/cli/velbrin-cli" >&2
  exit 1
fi
plugin=()
case " $* " in
  *" --plugin "* | *" --plugin="*) ;;
  *) plugin=(--plugin "$here/build/cross/host/Velbrin.qvf") ;;
esac
exec "$here/tools/wine-run.sh" "$exe" "${plugin[@]}" "$@"
