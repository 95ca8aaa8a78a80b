#!/usr/bin/env bash
# Every test of the project: the cadence logic natively, again under the sanitizers, a short
# seeded fuzzing run, the plug-in cross-built for 32-bit Windows with its tests under Wine, and
# the release archives unpacked and used.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash tools/setup.sh
if ! why=$(tools/can-run-32bit.sh); then
  echo "test: the tests that run the plug-in under Wine are reported as skipped: $why"
fi
for preset in native native-san fuzz cross release; do
  echo "== $preset"
  cmake --workflow --preset "$preset"
done
