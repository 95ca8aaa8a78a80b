#!/usr/bin/env bash
# A long fuzzing run of the cadence logic, beyond the few seconds of the test suite:
#   fuzz/run-long.sh [seconds] [extra libFuzzer flags...]    (default 900 seconds)
# Builds the fuzz preset in build/fuzz-long, keeps the grown corpus there between runs and
# leaves any crash input there as crash-<sha1>; replay one with
#   build/fuzz-long/fuzz/cadence_fuzzer build/fuzz-long/crash-<sha1>
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:-900}
shift || true
build=build/fuzz-long
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" --target cadence_fuzzer
mkdir -p "$build/corpus"
exec "$build/fuzz/cadence_fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$build/" "$@" "$build/corpus" fuzz/corpus
