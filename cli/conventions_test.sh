#!/usr/bin/env bash
# velbrin-cli run as users run command-line tools, the wrong way included: the files they have
# stay as they were, an interrupted run leaves nothing behind, and every refusal says what to
# do instead.
#
# Usage: conventions_test.sh VELBRIN-CLI
set -euo pipefail
cli=$(realpath "$1")
work=$(mktemp -d)
# Job control, so that a program started in the background takes SIGINT as a terminal sends it
# (without it the shell starts background programs with SIGINT ignored).
set -m
feeder=
cleanup() {
  [ -z "$feeder" ] || kill -- -"$feeder" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }
passed=0
pass() { passed=$((passed + 1)); echo "ok: $*"; }
one_line() {  # FILE WHAT: the file holds exactly one line
  [ "$(wc -l < "$1")" -eq 1 ] || fail "$2: not one line: $(cat "$1")"
}

"$cli" -q --rate 30 --sample-frames 10 -o clip.y4m
cp clip.y4m clip.orig

# Interrupted while the clip is being written: the input is a pipe that has given ten frames
# and holds the program waiting for more, with out.y4m.part open.
mkfifo in.fifo
for row in "INT 130" "TERM 143" "HUP 129"; do
  read -r name status <<< "$row"
  rm -f out.y4m out.y4m.part
  { cat clip.y4m; sleep 60; } > in.fifo &
  feeder=$!
  "$cli" -q -i in.fifo -o out.y4m 2> err.txt &
  pid=$!
  for ((i = 0; i < 200; i++)); do [ -e out.y4m.part ] && break; sleep 0.05; done
  [ -e out.y4m.part ] || fail "SIG$name: out.y4m.part never appeared"
  kill -"$name" "$pid"
  set +e; wait "$pid"; got=$?; set -e
  kill -- -"$feeder" 2>/dev/null || true; wait "$feeder" 2>/dev/null || true; feeder=
  [ "$got" -eq "$status" ] || fail "SIG$name: exit status $got, expected $status"
  [ ! -e out.y4m ] && [ ! -e out.y4m.part ] || fail "SIG$name: output left behind: $(ls)"
  one_line err.txt "SIG$name"
  grep -qx "velbrin-cli: interrupted, nothing was written to out.y4m" err.txt ||
    fail "SIG$name: said: $(cat err.txt)"
  pass "SIG$name while writing: status $status, nothing left, $(cat err.txt)"
done

# The source is never written over, however the output names it.
ln clip.y4m hard.y4m
ln -s clip.y4m soft.y4m
mkdir sub
for out in clip.y4m ./clip.y4m sub/../clip.y4m "$work/clip.y4m" hard.y4m soft.y4m; do
  set +e; "$cli" -q -i clip.y4m -o "$out" --rate 24 2> err.txt; got=$?; set -e
  [ "$got" -eq 1 ] || fail "-o $out over -i clip.y4m: exit status $got"
  one_line err.txt "-o $out"
  grep -q "would overwrite -i clip.y4m" err.txt || fail "-o $out: said: $(cat err.txt)"
  cmp -s clip.y4m clip.orig || fail "-o $out changed the input"
  [ -L soft.y4m ] && [ ! -e "$out.part" ] || fail "-o $out: a file was made or replaced"
  pass "-o $out over the input refused: $(cat err.txt)"
done

echo "$passed passed, 0 failed"
