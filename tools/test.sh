#!/usr/bin/env bash
# Every test of the project: the cadence logic natively, again under the sanitizers, a short
# seeded fuzzing run, and the plug-in cross-built for 32-bit Windows with its tests under Wine.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash tools/setup.sh
for preset in native native-san fuzz cross; do
  echo "== $preset"
  cmake --workflow --preset "$preset"
done
