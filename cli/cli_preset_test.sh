#!/usr/bin/env bash
# The `cli` preset, which builds velbrin-cli alone from a configuration of its own, builds it:
# every library velbrin-cli links is made there too, and the program runs.
#
# Usage: cli_preset_test.sh SOURCE-DIR
set -euo pipefail
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
cd "$1"
cmake --preset cli -B "$build" >/dev/null
cmake --build "$build" --target velbrin_cli >/dev/null ||
  { echo "FAIL: the cli preset does not build velbrin-cli" >&2; exit 1; }
"$build/cli/velbrin-cli" --version | grep -qx 'velbrin-cli [0-9.]*' ||
  { echo "FAIL: velbrin-cli of the cli preset does not run" >&2; exit 1; }
echo "1 passed, 0 failed"
