#!/usr/bin/env bash
# End to end: film made by ffmpeg, telecined by ffmpeg in both field orders, run through
# velbrin-cli with the phases that undo the pulldown, must come back byte for byte at 24 fps,
# and every other picture at 12. Bad input must fail with its own message and leave no output
# behind.
#
# Usage: e2e_test.sh VELBRIN-CLI PLUGIN [KEEP-DIR]
#   PLUGIN is the DLL for the Windows build, run under Wine, or "builtin" for the native
#   build, which has the plug-in's logic linked in. With KEEP-DIR every clip, sheet, stored
#   phase file and error message the program made is kept there, for comparing the builds.
#
# ffmpeg's telecine (pattern 23) lays each group of five frames out as A, B, B|C, C|D, D:
# the third and fourth frames mix two pictures, the first in time in the field named by
# first_field. Those two frames take phases 0 and 1, so the cadence starts at frame 2 and
# runs back over frames 0 and 1 (2:Ctrl+Home; as a phase file, byte f = (f + 3) mod 5).
# The older picture sits in the top (even) rows for first_field=top, which is what the
# field-order flag says: --field-order tff; first_field=bottom needs bff.
set -euo pipefail
cli_exe=$(realpath "$1")
plugin=$2
keep=${3:+$(realpath "$3")}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ "$plugin" = builtin ]; then
  bare=("$cli_exe")
  cli=("${bare[@]}")
else
  if ! why=$("$here/tools/can-run-32bit.sh"); then
    echo "skipped: $why"
    exit 77
  fi
  plugin=$(realpath "$plugin")
  bare=("$here/tools/wine-run.sh" "$cli_exe")  # for the rows that name a plug-in of their own
  cli=("${bare[@]}" --plugin "$plugin")
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

run_cli() { "${cli[@]}" -q "$@"; }
fail() { echo "FAIL: $*" >&2; exit 1; }
passed=0
pass() { passed=$((passed + 1)); echo "ok: $*"; }

ffmpeg() { command ffmpeg -nostdin -y "$@"; }
W=320 H=240 FRAMES=40
frame_bytes=$((W * H * 6))
y4m=(-pix_fmt yuv444p16le -strict -1 -f yuv4mpegpipe)
# The film, its odd pictures and its telecined forms in one run of ffmpeg, which is slow to
# start.
ffmpeg -v error -f lavfi -i "testsrc2=size=${W}x${H}:rate=24" -filter_complex \
  "format=yuv444p16le,trim=end_frame=$FRAMES,split=4[film][odd][top][bottom];[odd]select=mod(n\,2)[odd];
   [top]telecine=first_field=top:pattern=23[top];[bottom]telecine=first_field=bottom:pattern=23[bottom]" \
  -map '[film]' "${y4m[@]}" film.y4m -map '[odd]' -fps_mode passthrough "${y4m[@]}" film-odd.y4m \
  -map '[top]' "${y4m[@]}" tc-top.y4m -map '[bottom]' "${y4m[@]}" tc-bottom.y4m
# The pictures of a 4:4:4 16-bit stream, without its header and frame lines (perl, not
# ffmpeg: ffmpeg takes half a second to start, and this runs some twenty times); and the
# number of frames in such a stream.
y4m_frames='binmode STDIN; binmode STDOUT; my ($w, $h) = <STDIN> =~ / W(\d+) H(\d+)/;
  my $n = 0; while (<STDIN>) { /^FRAME/ or die "no frame line\n";
  read(STDIN, my $p, $w * $h * 6) == $w * $h * 6 or die "frame cut short\n"; $n++; print $p if $raw }
  print STDERR "$n\n"'
raw() { perl -se "$y4m_frames" -- -raw=1 < "$1" > "$2" 2>/dev/null; }
frames_of() { perl -se "$y4m_frames" -- -raw=0 < "$1" 2>&1 >/dev/null; }
raw film.y4m film.raw
raw film-odd.y4m film-odd.raw

# Frame by frame, so that a mismatch names its frame.
same_frames() {
  local got=$1 want=$2 what=$3
  raw "$got" got.raw
  [ "$(stat -c %s got.raw)" -eq "$(stat -c %s "$want")" ] ||
    fail "$what: $(($(stat -c %s got.raw) / frame_bytes)) frames, expected $(($(stat -c %s "$want") / frame_bytes))"
  if ! out=$(cmp got.raw "$want"); then
    local byte=${out##*byte }; byte=${byte%%,*}
    fail "$what: frame $(((byte - 1) / frame_bytes)) differs"
  fi
}

python_free_phases() {  # one byte per frame, (f + 3) mod 5, for $1 frames
  local n=$1 f
  for ((f = 0; f < n; f++)); do printf "\\x0$(((f + 3) % 5))"; done
}
python_free_phases 50 > restart-at-2.phases

for first in top bottom; do
  order=$([ $first = top ] && echo tff || echo bff)

  # The same phases reached by the other keys: (f - 1) mod 5, then back one step, forward
  # one and back one.
  keys=(2:Ctrl+Home)
  [ $first = bottom ] && keys=(1:Ctrl+Home 0:Delete 0:Insert 0:Delete)
  run_cli -i tc-$first.y4m -o out24-$first.y4m --rate 24 --field-order $order --key "${keys[@]}" \
    --store-phases stored-$first.phases
  same_frames out24-$first.y4m film.raw "$first field first, 24 fps, keys ${keys[*]}"
  head -c 128 out24-$first.y4m | grep -q "F24:1 " || fail "$first: output header does not say 24 fps"
  cmp -s stored-$first.phases restart-at-2.phases || fail "$first: stored phases differ"
  pass "$first field first at 24 fps with keys, phases stored"

  # Through pipes, phases restored from a file.
  run_cli -i - -o - --rate 12 --field-order $order --phases restart-at-2.phases \
    < tc-$first.y4m > out12-$first.y4m
  same_frames out12-$first.y4m film-odd.raw "$first field first, 12 fps, phase file"
  pass "$first field first at 12 fps through pipes with a phase file"
done

# Real sources are 4:2:0, read and written as they are: the chroma of each field is woven with
# its luma, so the film comes back byte for byte in every plane. The film's stream and the
# output agree even in their headers (24 fps, the same tags), so whole files are compared.
# For the bottom field first, the README's pipeline itself: ffmpeg decodes a lossless file
# into the program and encodes what comes out.
ffmpeg -v error -f lavfi -i "testsrc2=size=${W}x${H}:rate=24" -filter_complex \
  "format=yuv420p,trim=end_frame=$FRAMES,split=3[film][top][bottom];
   [top]telecine=first_field=top:pattern=23[top];[bottom]telecine=first_field=bottom:pattern=23[bottom]" \
  -map '[film]' -f yuv4mpegpipe film-420.y4m -map '[top]' -f yuv4mpegpipe tc420-top.y4m \
  -map '[bottom]' -c:v ffv1 tc420-bottom.mkv
same_stream() {  # two 4:2:0 streams of the film's size, whole; a difference names its frame
  local got=$1 want=$2 what=$3 out byte header
  if ! out=$(cmp "$got" "$want" 2>&1); then
    header=$(head -n 1 "$want" | wc -c)
    byte=${out##*byte }; byte=${byte%%,*}
    [[ $byte =~ ^[0-9]+$ ]] || fail "$what: $out"
    fail "$what: frame $(((byte - 1 - header) / (W * H * 3 / 2 + 6))) differs ($out)"
  fi
}
run_cli -i tc420-top.y4m -o out420-top.y4m --rate 24 --field-order tff --key 2:Ctrl+Home
same_stream out420-top.y4m film-420.y4m "4:2:0, top field first, 24 fps"
pass "4:2:0 top field first at 24 fps, every plane byte for byte"
command ffmpeg -nostdin -v error -i tc420-bottom.mkv -f yuv4mpegpipe - |
  "${cli[@]}" -q -i - -o - --rate 24 --field-order bff --key 2:Ctrl+Home |
  command ffmpeg -nostdin -y -v error -f yuv4mpegpipe -i - -c:v ffv1 out420-bottom.mkv
command ffmpeg -nostdin -y -v error -i out420-bottom.mkv -f yuv4mpegpipe out420-bottom.y4m
same_stream out420-bottom.y4m film-420.y4m "4:2:0, bottom field first, 24 fps, through ffmpeg"
pass "4:2:0 bottom field first at 24 fps through ffmpeg's pipes, every plane byte for byte"

# A width that is odd and a picture whose pixel count is not a multiple of 8: the last
# pixels of every frame take the short path when planes become pixels and back. Noise that
# changes from frame to frame, so that a pixel left over from an earlier frame shows; cut
# to size after the conversion, since the test source only makes even widths.
small_bytes=$((317 * 238 * 6))
ffmpeg -v error -f lavfi -i "testsrc2=size=320x238:rate=24" -filter_complex \
  "trim=end_frame=20,noise=alls=30:allf=t,format=yuv444p16le,crop=317:238:0:0,split[small][tc];
   [tc]telecine=first_field=top:pattern=23[tc]" \
  -map '[small]' "${y4m[@]}" small.y4m -map '[tc]' "${y4m[@]}" tc-small.y4m
raw small.y4m small.raw
run_cli -i tc-small.y4m -o out-small.y4m --rate 24 --field-order tff --key 2:Ctrl+Home
frame_bytes=$small_bytes same_frames out-small.y4m small.raw "317x238, top field first, 24 fps"
pass "317x238 at 24 fps"

# The wrong field order leaves the woven frames combed.
run_cli -i tc-top.y4m -o wrong.y4m --field-order bff --key 2:Ctrl+Home
raw wrong.y4m wrong.raw
cmp -s wrong.raw film.raw && fail "the field-order flag made no difference"
pass "the field-order flag matters"

# A mark moves the drop: marking frame 5 (the A of the second group) leaves it out, so
# picture 4 is lost and picture 5 comes twice.
run_cli -i tc-top.y4m -o marked.y4m --field-order tff --key 2:Ctrl+Home --drop-preferred 5
raw marked.y4m marked.raw
cmp -s <(tail -c +$((4 * frame_bytes + 1)) marked.raw | head -c $frame_bytes) \
  <(tail -c +$((5 * frame_bytes + 1)) marked.raw | head -c $frame_bytes) ||
  fail "--drop-preferred 5 did not move the drop"
pass "a drop-preferred mark moves the dropped frame"

# The built-in sample, undone by the default pattern: both field orders give whole
# pictures, so the same clip, though their sources differ.
run_cli -o sample-bff.y4m --sheet sheet.png --field-order bff
run_cli -o sample-tff.y4m --field-order tff
head -c 60 /dev/zero | tr '\0' '\2' > pass-through.phases
run_cli -o source-bff.y4m --field-order bff --rate 30 --phases pass-through.phases
run_cli -o source-tff.y4m --field-order tff --rate 30 --phases pass-through.phases
[ "$(frames_of sample-bff.y4m)" = 48 ] || fail "the sample at 24 fps does not have 48 frames"
cmp -s sample-bff.y4m sample-tff.y4m || fail "the sample comes out differently in the two field orders"
cmp -s source-bff.y4m source-tff.y4m && fail "the sample's field order made no difference"
[ "$(head -c 4 sheet.png | tail -c 3)" = PNG ] || fail "no contact sheet"
pass "built-in sample in both field orders, contact sheet"

# Rates other than 24 and 12 follow a fixed pattern; keys of every kind, the reset button
# and marks together. What these give is checked in full where both builds run
# (cli_backends_agree); here, that they run and keep the right number of frames.
run_cli -i tc-top.y4m -o rate25.y4m --rate 25 --field-order tff --phases restart-at-2.phases \
  --drop-preferred 7,13-14
[ "$(frames_of rate25.y4m)" = 40 ] || fail "25 fps: not 40 frames of 50"
head -n 1 rate25.y4m | grep -q " F24:1 " || fail "25 fps: the header does not say 24 fps (4 of every 5 of 30)"
run_cli -i tc-bottom.y4m -o mixed.y4m --rate 12 --field-order bff \
  --key 0:Button 17:Home 30:Ctrl+Delete 44:Insert 9:Ctrl+Insert --drop-preferred 3,20-24 \
  --store-phases stored-mixed.phases --sheet sheet-mixed.png --sheet-frames 15:10
[ "$(frames_of mixed.y4m)" = 20 ] || fail "12 fps: not 20 frames of 50"
# The button resets; Home at 17 restarts the cycle there; Ctrl+Delete at 30 and Ctrl+Insert
# at 9 cancel out over the whole table; Insert at 44 moves the frames from 44 on a step on.
for ((f = 0; f < 50; f++)); do
  p=$((f < 17 ? f % 5 : (f - 17 + (f >= 44)) % 5))
  printf "\\x0$p"
done > mixed.phases
cmp -s stored-mixed.phases mixed.phases || fail "stored phases after the mixed keys differ"
run_cli -i tc-top.y4m -o rate30.y4m --rate 30 --field-order tff --key 3:Delete
[ "$(frames_of rate30.y4m)" = 50 ] || fail "30 fps: not every frame"
pass "rates 25 and 30, every key, the button and marks at 12 fps"

# Rates as written against a 30000/1001 source: the film's rate however it is spelled, the
# output flagged progressive at the film's rates (the source says interlaced, as a decoded
# DVD does) and ffmpeg reading it so; at 30 the source's flag stays, at 25 a note says the
# frames follow a fixed pattern, and a PAL source gets a note of its own.
{ head -n 1 tc420-top.y4m | sed 's/ F30:1 / F30000:1001 /; s/ Ip / It /'; tail -n +2 tc420-top.y4m; } >ntsc.y4m
for rate in 24000/1001 23.976 24; do
  run_cli -i ntsc.y4m -o ntsc24.y4m --rate $rate --field-order tff --key 2:Ctrl+Home
  tail -n +2 ntsc24.y4m | cmp -s - <(tail -n +2 film-420.y4m) || fail "--rate $rate: not the film"
  head -n 1 ntsc24.y4m | grep -q " F24000:1001 Ip " || fail "--rate $rate: $(head -n 1 ntsc24.y4m)"
done
[ "$(ffprobe -v error -show_entries stream=field_order -of csv=p=0 ntsc24.y4m)" = progressive ] ||
  fail "ffprobe does not take the film for progressive"
run_cli -i ntsc.y4m -o ntsc30.y4m --rate 29.97 --field-order tff
head -n 1 ntsc30.y4m | grep -q " F30000:1001 It " || fail "--rate 29.97: $(head -n 1 ntsc30.y4m)"
"${cli[@]}" -i ntsc.y4m -o ntsc25.y4m --rate 25 --field-order tff 2>err.txt
grep -q "note: target rate 25 keeps 4 of every 5 frames by their place" err.txt ||
  fail "--rate 25 without a note of its fixed pattern: $(cat err.txt)"
{ head -n 1 tc420-top.y4m | sed 's/ F30:1 / F25:1 /'; tail -n +2 tc420-top.y4m; } >pal.y4m
"${cli[@]}" -i pal.y4m -o pal24.y4m 2>err.txt
grep -q "note: the source runs at 25:1 fps" err.txt || fail "a PAL source without a note: $(cat err.txt)"
pass "rates as written, progressive at the film's rates, notes for a fixed pattern and a PAL source"

# Bad input: each row is a name, the text the error must hold, and the arguments.
ffmpeg -v error -f lavfi -i "testsrc2=size=64x48:rate=30" -frames:v 2 -pix_fmt yuv411p -f yuv4mpegpipe c411.y4m
echo "not a DLL" > text.qvf
echo "hello" > text.y4m
printf 'YUV4MPEG2 W64 H48 F30:1 C444p16' > header-cut.y4m
printf 'YUV4MPEG2 W0 H48 F30:1 C444p16\n' > header-bad.y4m
printf 'YUV4MPEG2 W64 H48 F30:1 C444p16\nFRAMX\n' > frame-bad.y4m
head -c $((60 + frame_bytes / 2)) tc-top.y4m > frame-cut.y4m
: > empty.y4m
head -c 101 /dev/zero > long.phases
tc=tc-top.y4m
# Rows that name a plug-in belong to one build; the rest must fail alike in both.
if [ "$plugin" = builtin ]; then
  cases=("plug-in named|has the plug-in's logic built in and loads no plug-in|--plugin $work/text.qvf -i $tc")
else
  cases=(
    "missing plug-in|cannot open plug-in|--plugin $work/none.qvf -i $tc"
    "plug-in not a DLL|not a 32-bit Windows DLL|--plugin $work/text.qvf -i $tc"
    "DLL without GetFilterTable|no GetFilterTable export|--plugin C:\\windows\\system32\\version.dll -i $tc"
  )
fi
plugin_rows=${#cases[@]}
cases+=(
  "not a stream|not a YUV4MPEG2 stream|-i text.y4m"
  "empty stream|empty input|-i empty.y4m"
  "stream header cut short|truncated stream header|-i header-cut.y4m"
  "bad stream header|bad width 'W0'|-i header-bad.y4m"
  "bad frame header|malformed frame 0 header|-i frame-bad.y4m"
  "frame cut short|truncated frame 0|-i frame-cut.y4m"
  "4:1:1 input|unsupported colour format C411 (4:1:1)|-i c411.y4m"
  "phase file too long|more than the plug-in's capacity of 100|-i $tc --max-frames 100 --phases long.phases"
  "unknown key|unknown key in '3:End'|-i $tc --key 3:End"
  "key past the clip|key command 50:Home: frame 50 is outside the clip (frames 0 to 49)|-i $tc --key 50:Home"
  "mark past the clip|--drop-preferred: frame 99 is outside the clip|-i $tc --drop-preferred 99"
  "mark past any clip|--drop-preferred: frame 2000000000 is outside the clip (frames 0 to 1048575)|-i $tc --drop-preferred 2000000000"
  "clip past the capacity|more than 20 frames|-i $tc --max-frames 20"
)
row_number=0
for row in "${cases[@]}"; do
  IFS='|' read -r name want args <<< "$row"
  rm -f bad.y4m bad.y4m.part
  read -ra argv <<< "$args"
  program=("${cli[@]}")
  [[ $args == --plugin* ]] && program=("${bare[@]}")
  set +e
  "${program[@]}" "${argv[@]}" -o bad.y4m 2> err.txt
  status=$?
  set -e
  row_number=$((row_number + 1))
  # Without the line ends of Windows, for comparing the builds.
  [ "$row_number" -le "$plugin_rows" ] || tr -d '\r' < err.txt > "error-${name// /-}.txt"
  [ $status -ne 0 ] || fail "$name: exit status 0"
  [ "$(wc -l < err.txt)" -eq 1 ] || fail "$name: not one line of error: $(cat err.txt)"
  grep -qF -- "$want" err.txt || fail "$name: expected '$want', got: $(cat err.txt)"
  [ ! -e bad.y4m ] && [ ! -e bad.y4m.part ] || fail "$name: output left behind"
  pass "$name: $(cat err.txt)"
done

if [ -n "$keep" ]; then
  mkdir -p "$keep"
  cp out24-*.y4m out12-*.y4m out420-*.y4m stored-*.phases out-small.y4m wrong.y4m marked.y4m sample-*.y4m \
    source-*.y4m sheet*.png rate*.y4m mixed.y4m error-*.txt "$keep"/
fi
echo "$passed passed, 0 failed"
