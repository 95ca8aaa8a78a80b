#!/usr/bin/env bash
# Long fuzzing runs of velbrin-cli's readers, beside fuzz/run-long.sh for the cadence logic:
#   fuzz/run-long-cli.sh [seconds] [target...]     (default 900 seconds, every target)
# Targets: y4m_header y4m_stream phase_file plan_file option_lists. They run side by side, one
# process each, so name fewer to use fewer cores. Builds the fuzz preset in build/fuzz-long (or in
# $VELBRIN_FUZZ_BUILD, for a run beside someone else's in the same tree), keeps each
# target's grown corpus there between runs (corpus-TARGET), seeds it from streams made by
# fuzz/make_cli_seeds.sh, and leaves any crash input there as TARGET-crash-<sha1>; replay one
# with build/fuzz-long/fuzz/TARGET_fuzzer build/fuzz-long/TARGET-crash-<sha1>. Each target's
# log is build/fuzz-long/TARGET.log, its final figures (executions, coverage) at the end.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:-900}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(y4m_header y4m_stream phase_file plan_file option_lists)
build=${VELBRIN_FUZZ_BUILD:-build/fuzz-long}
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" --target "${targets[@]/%/_fuzzer}"
bash fuzz/make_cli_seeds.sh "$build/cli-seeds"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus-$t"
  "$build/fuzz/${t}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 \
    -artifact_prefix="$build/$t-" "$build/corpus-$t" "$build/cli-seeds/$t" > "$build/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  wait "${pids[$i]}" || status=1
  echo "== ${targets[$i]}"
  grep -a -E '^(stat::|Done)|ERROR|SUMMARY' "$build/${targets[$i]}.log" || true
  grep -a -E '^#[0-9]+.*cov:' "$build/${targets[$i]}.log" | tail -n 1 || true
done
exit $status
