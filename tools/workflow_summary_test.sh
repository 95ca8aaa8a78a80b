#!/usr/bin/env bash
# The test command's account of one workflow, from made-up ctest output: counts with the
# skipped tests taken out of the passed, each reason with the tests that gave it, and a
# workflow that failed outside its tests counted as a failure.
set -euo pipefail
summary="$(dirname "${BASH_SOURCE[0]}")/workflow-summary.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cat > "$work/tests.log" <<'LOG'
 1/4 Test #1: a ....   Passed    0.1 sec
75% tests passed, 1 tests failed out of 6

The following tests did not run:
	  2 - wine_one (Skipped)
	  3 - wine_two (Skipped)
	  5 - quiet_one (Skipped)

The following tests FAILED:
	  4 - broken (Failed)
LOG
cat > "$work/LastTest.log" <<'LOG'
2/6 Test: wine_one
Output:
wine-run.sh: skipped: no 32-bit programs here
<end of output>
3/6 Test: wine_two
Output:
skipped: no 32-bit programs here
<end of output>
4/6 Test: broken
Output:
skipped: a sub-case of a failing test, not a skipped test
<end of output>
5/6 Test: quiet_one
Output:
<end of output>
LOG
printf 'building\nFAILED: cli/run.cpp.o\n' > "$work/build.log"
printf '100%% tests passed, 0 tests failed out of 1\n' > "$work/one.log"

# Each row: the log, the workflow's status, and the summary expected.
rows=(
  "tests.log|1|w: 2 passed, 3 skipped, 1 failed
  skipped wine_one, wine_two: no 32-bit programs here
  skipped quiet_one: no reason given"
  "build.log|1|w: 0 passed, 0 skipped, 1 failed (stopped before its tests, status 1)"
  "one.log|0|w: 1 passed, 0 skipped, 0 failed"
  "one.log|2|w: 1 passed, 0 skipped, 1 failed (a step after the tests, status 2)"
)
for row in "${rows[@]}"; do
  IFS='|' read -r log status want <<< "${row%%$'\n'*}"
  want=${row#*|*|}
  got=$(bash "$summary" w "$work/$log" "$work/LastTest.log" "$status")
  [ "$got" = "$want" ] || fail "$log, status $status: got
$got
expected
$want"
done
echo "${#rows[@]} passed, 0 failed"
