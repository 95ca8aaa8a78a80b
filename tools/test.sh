#!/usr/bin/env bash
# Every test of the project: the cadence logic natively, again under the sanitizers, a short
# seeded fuzzing run, the plug-in cross-built for 32-bit Windows with its tests under Wine, and
# the release archives unpacked and used. Ends with what ran: for each workflow the tests that
# passed, were skipped (and why) and failed, and a last line with the totals; the status is
# non-zero when anything failed.
#
# VELBRIN_JOBS=N sets how many compilers and tests run at once (the processor count unless
# set); CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL, when set, win for their half.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash tools/setup.sh || exit 1
if ! why=$(tools/can-run-32bit.sh); then
  echo "test: the tests that run the plug-in under Wine are reported as skipped: $why"
fi
jobs=${VELBRIN_JOBS:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$jobs}

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
summary=()
total_passed=0 total_failed=0 total_skipped=0
for preset in native native-san fuzz cross release; do
  echo "== $preset"
  log=$logs/$preset.log
  cmake --workflow --preset "$preset" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  bash tools/workflow-summary.sh "$preset" "$log" "build/$preset/Testing/Temporary/LastTest.log" \
    "$status" > "$logs/$preset.summary"
  read -r _ passed _ skipped _ failed _ < "$logs/$preset.summary"
  while IFS= read -r line; do summary+=("$line"); done < "$logs/$preset.summary"
  total_passed=$((total_passed + ${passed:-0}))
  total_failed=$((total_failed + ${failed:-1}))
  total_skipped=$((total_skipped + ${skipped:-0}))
done

echo
echo "== what ran"
printf '%s\n' "${summary[@]}"
echo "total: $total_passed passed, $total_failed failed, $total_skipped skipped"
[ "$total_failed" -eq 0 ]
