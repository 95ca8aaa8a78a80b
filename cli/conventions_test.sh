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

# Video files of other kinds are named as what they are, with the ffmpeg command that makes a
# stream of them; the command given works.
ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=64x48:rate=30000/1001:duration=0.1 \
  -c:v mpeg2video video.mpg -c:v mpeg2video video.ts -c:v libx264 video.mp4 -c:v ffv1 video.mkv \
  -c:v mpeg4 video.avi -c:v libx264 -f h264 video.264
for row in "video.mpg|an MPEG program stream" "video.ts|an MPEG transport stream" \
  "video.mp4|an MP4 or QuickTime file" "video.mkv|a Matroska or WebM file" "video.avi|an AVI file" \
  "video.264|a raw H.264 or H.265 stream"; do
  IFS='|' read -r file what <<< "$row"
  set +e; "$cli" -q -i "$file" -o out.y4m 2> err.txt; got=$?; set -e
  [ "$got" -eq 1 ] || fail "$file: exit status $got"
  one_line err.txt "$file"
  want="velbrin-cli: error: $file: $what"
  grep -qF "$want" err.txt || fail "$file: expected '$want', got: $(cat err.txt)"
  grep -qF "make one with ffmpeg -i '$file' -f yuv4mpegpipe -strict -1 '${file%.*}.y4m'" err.txt ||
    fail "$file: no ffmpeg command: $(cat err.txt)"
  [ ! -e out.y4m ] && [ ! -e out.y4m.part ] || fail "$file: output left behind"
  pass "$file: $(cat err.txt)"
done
command=$(sed 's/.*make one with //' err.txt)
eval "${command/ffmpeg /ffmpeg -nostdin -v error }"
"$cli" -q -i video.y4m -o out.y4m --rate 30 || fail "the command given made no stream"
pass "the command given makes a stream velbrin-cli reads"
"$cli" -q -i - -o out.y4m < video.mp4 2> err.txt && fail "an MP4 on standard input was read"
grep -qF "standard input: an MP4 or QuickTime file (.mp4, .m4v, .mov), not a YUV4MPEG2 stream: make one with ffmpeg -i VIDEO -f yuv4mpegpipe -strict -1 - | velbrin-cli -i - ..." err.txt ||
  fail "standard input: $(cat err.txt)"
pass "on standard input: $(cat err.txt)"

"$cli" --version > version.txt
grep -qx "velbrin-cli [0-9]*\.[0-9]*\.[0-9]*" version.txt || fail "--version: $(cat version.txt)"
pass "--version: $(cat version.txt)"

# What a run says on standard error besides its summary. Each row: the arguments, the lines
# that must be there and those that must not (grep patterns, ';' between several).
"$cli" -q --sample-frames 20 --rate 30 -o clip20.y4m
python_free_phases() { local f; for ((f = 0; f < $1; f++)); do printf "\\x0$(((f + 3) % 5))"; done; }
python_free_phases 10 > short.phases
python_free_phases 25 > long.phases
rows=(
  "-i clip20.y4m --phases auto -o out.y4m|frames in|^field order:"
  "-i clip20.y4m --phases auto -o out.y4m -v|^field order:;frames in|"
  "-i clip20.y4m --phases auto --look-ahead all -o out.y4m|frames analysed|^field order:"
  "-i clip20.y4m --analyze --report -|frames analysed|^field order:"
  "-i clip20.y4m|^velbrin-cli: no clip was written: name one with -o FILE|"
  "-i clip20.y4m -o out.y4m|20 frames in|no clip was written"
  "-i clip20.y4m -o out.y4m --phases short.phases --store-phases stored.phases|phase file short.phases holds 10 phases for a clip of 20 frames: frames 10 to 19 kept their default phases (the frame number mod 5)|"
  "-q -i clip20.y4m -o out.y4m --phases long.phases|phase file long.phases holds 25 phases for a clip of 20 frames: the last 5 were not used|frames in"
)
for row in "${rows[@]}"; do
  IFS='|' read -r args present absent <<< "$row"
  read -ra argv <<< "$args"
  "$cli" "${argv[@]}" > /dev/null 2> err.txt || fail "$args: failed: $(cat err.txt)"
  IFS=';' read -ra wanted <<< "$present"
  for want in "${wanted[@]}"; do grep -q -- "$want" err.txt || fail "$args: no '$want' in: $(cat err.txt)"; done
  IFS=';' read -ra unwanted <<< "$absent"
  for not in "${unwanted[@]}"; do ! grep -q -- "$not" err.txt || fail "$args: '$not' in: $(cat err.txt)"; done
  pass "$args"
done
# What the note says of the frames past a short phase file is what the plug-in did.
cmp -s stored.phases <(python_free_phases 10; printf '\0\1\2\3\4\0\1\2\3\4') ||
  fail "frames past the phase file did not keep their default phases"
pass "frames past a short phase file keep their default phases"

echo "$passed passed, 0 failed"
