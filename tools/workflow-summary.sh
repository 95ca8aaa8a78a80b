#!/usr/bin/env bash
# What one workflow of the test command ran, from its output: a first line
# "PRESET: P passed, S skipped, F failed", then for each reason a test gave for skipping, the
# tests that gave it. A workflow that stopped before its tests (configuring or building
# failed) counts as one failure, and so does one whose tests passed but whose status is not 0.
#
# Usage: workflow-summary.sh PRESET WORKFLOW-OUTPUT CTEST-LASTTEST-LOG STATUS
set -uo pipefail
preset=$1 log=$2 last_test_log=$3 status=$4

# ctest's own count, with skipped tests among the passed ones: "100% tests passed, 0 tests
# failed out of 502"; the skipped are listed after "The following tests did not run:".
counts=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\)$/\1 \2/p' "$log" | tail -n 1)
if [ -z "$counts" ]; then
  echo "$preset: 0 passed, 0 skipped, 1 failed (stopped before its tests, status $status)"
  exit 0
fi
read -r failed all <<< "$counts"
skipped_names=$(sed -n '/^The following tests did not run:/,/^$/s/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$log")
skipped=$(grep -c . <<< "$skipped_names")
passed=$((all - failed - skipped))
line="$preset: $passed passed, $skipped skipped, $failed failed"
if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then
  line="$preset: $passed passed, $skipped skipped, 1 failed (a step after the tests, status $status)"
fi
echo "$line"
[ "$skipped" -gt 0 ] || exit 0
# The reason is the test's own line "skipped: ..." (or "NAME: skipped: ..."), in ctest's log of
# every test's output.
[ -f "$last_test_log" ] || { echo "  skipped $(paste -sd, <<< "$skipped_names"): no log of why"; exit 0; }
awk -v names="$skipped_names" '
  BEGIN { n = split(names, list, "\n"); for (i = 1; i <= n; i++) skipped[list[i]] = 1 }
  /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name) }
  (name in skipped) && /skipped: / {
    sub(/^.*skipped: /, "")
    if (!($0 in tests)) order[++reasons] = $0
    tests[$0] = tests[$0] (tests[$0] == "" ? "" : ", ") name
    delete skipped[name]
  }
  END {
    for (i = 1; i <= reasons; i++) printf "  skipped %s: %s\n", tests[order[i]], order[i]
    for (name in skipped) unexplained = unexplained (unexplained == "" ? "" : ", ") name
    if (unexplained != "") printf "  skipped %s: no reason given\n", unexplained
  }' "$last_test_log"
