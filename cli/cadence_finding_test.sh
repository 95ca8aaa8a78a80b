#!/usr/bin/env bash
# The cadence found from the clip itself, end to end: films telecined by ffmpeg in both field
# orders come back byte for byte with --phases auto --field-order auto; a clip cut after the
# pulldown comes back as whole film pictures, each once; the keys the report names, pressed
# through the plug-in, give exactly the phases found; a plan written by the analysis renders
# as it found; and the options that cannot work say so.
set -euo pipefail
cli=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }
ok() { echo "ok: $*"; }
ffmpeg() { command ffmpeg -nostdin -y -v error "$@"; }
y4m=(-pix_fmt yuv444p16le -strict -1 -f yuv4mpegpipe)
# One line per frame: the md5 of its pictures.
md5s() { ffmpeg -i "$1" -f framemd5 - | awk -F, '!/^#/ {print $6}'; }

ffmpeg -f lavfi -i "testsrc2=size=160x120:rate=24" -frames:v 60 "${y4m[@]}" film.y4m
md5s film.y4m >film.md5

for order in top bottom; do
  ffmpeg -i film.y4m -vf "telecine=pattern=23:first_field=$order" "${y4m[@]}" "$order.y4m"
  "$cli" -q -i "$order.y4m" -o "$order-24.y4m" --phases auto --field-order auto --rate 24 \
    --report "$order.json"
  md5s "$order-24.y4m" | cmp -s - film.md5 || fail "first_field=$order: not the film"
  grep -q "\"firstField\": \"$order\"" "$order.json" || fail "first_field=$order: field order"
  ok "first_field=$order comes back as the film, byte for byte"
done

# The field order: left out, it follows the clip; forced to the clip's own, it changes
# nothing; forced against the clip, the run goes on as asked with one line of warning, and the
# report says the order rendered with beside the one the clip shows (its second line, after
# the count of what there is to do).
"$cli" -q -i bottom.y4m -o unset-24.y4m --phases auto --rate 24 2>err.txt
md5s unset-24.y4m | cmp -s - film.md5 || fail "--phases auto alone: not the film of a bff clip"
"$cli" -q -i top.y4m -o forced-24.y4m --phases auto --field-order tff 2>err.txt
md5s forced-24.y4m | cmp -s - film.md5 || fail "--field-order tff on a tff clip: not the film"
[ ! -s err.txt ] || fail "--field-order tff on a tff clip: $(cat err.txt)"
"$cli" -q -i top.y4m -o against-24.y4m --phases auto --field-order bff --report against.json \
  2>err.txt || fail "a forced field order against the clip was refused"
[ "$(wc -l <err.txt)" -eq 1 ] && grep -q "warning: the clip shows top field first" err.txt ||
  fail "no one-line warning for a field order against the clip: $(cat err.txt)"
grep -q '"firstField": "bottom", "forced": true, "clipShows": "top"' against.json ||
  fail "the report of a forced field order: $(grep fieldOrder against.json)"
"$cli" -q -i top.y4m --analyze --field-order bff --report - 2>/dev/null | sed -n 2p |
  grep -q "^field order: bottom field first (--field-order bff, as given), the clip shows top" ||
  fail "the text report of a forced field order"
ok "the field order: left out it follows the clip, forced against it a warning and a true report"

# Cut after the pulldown, twice, at frames that restart the cadence elsewhere.
ffmpeg -i film.y4m -vf "telecine=pattern=23:first_field=top,select='not(between(n\,17\,18))*not(eq(n\,51))'" \
  -fps_mode passthrough "${y4m[@]}" cut.y4m
"$cli" -q -i cut.y4m -o cut-24.y4m --phases auto --field-order auto --rate 24 --report cut.json
md5s cut-24.y4m >cut.md5
out=$(wc -l <cut.md5)
[ "$(grep -cxFf film.md5 cut.md5)" -eq "$out" ] || fail "the cut clip comes out with frames that are no film picture"
[ "$(sort -u cut.md5 | wc -l)" -eq "$out" ] || fail "the cut clip comes out with a picture twice"
[ "$(grep -cvxFf cut.md5 film.md5)" -le 2 ] || fail "the cut clip loses more than the two pictures cut away"
grep -q '"breaks": \[$' cut.json || fail "no breaks reported for the cut clip"
ok "the cut clip comes out as whole film pictures, each once ($out of 60)"

# The report's keys, pressed in the editor, give the phases found.
"$cli" -q -i cut.y4m --analyze --report cut-analysis.json --store-phases found.bin
keys=$(sed -n 's/^  "keyCommands": "\(.*\)",$/\1/p' cut-analysis.json)
[ -n "$keys" ] || fail "no keys in the report"
# shellcheck disable=SC2086  # one word per key command
"$cli" -q -i cut.y4m --key $keys --store-phases replayed.bin
cmp -s found.bin replayed.bin || fail "the report's keys ($keys) do not give the phases found"
[ "$(stat -c %s found.bin)" -eq "$(md5s cut.y4m | wc -l)" ] ||
  fail "--analyze stored phases for the wrong number of frames"
ok "the report's keys ($keys) give the phases found"

# A plan written by the analysis renders the clip as --phases auto does; the report's marks in
# --drop-preferred form are the plan's; a plan for another clip is refused, with no output.
"$cli" -q -i cut.y4m --analyze --plan-out cut.plan --report cut-plan.json
"$cli" -q -i cut.y4m -o planned-24.y4m --plan cut.plan
cmp -s planned-24.y4m cut-24.y4m || fail "the plan does not render as --phases auto does"
marks=$(sed -n 's/^  "dropPreferred": "\(.*\)",$/\1/p' cut-plan.json)
[ -n "$marks" ] && grep -qx "drop-preferred $marks" cut.plan || fail "marks: report '$marks', plan: $(cat cut.plan)"
if "$cli" -q -i top.y4m -o other.y4m --plan cut.plan 2>err.txt; then fail "a plan for another clip was taken"; fi
grep -q "is for a clip of 72 frames, this one has 75" err.txt || fail "another clip's plan: $(cat err.txt)"
[ ! -e other.y4m ] || fail "a refused plan left an output file"
"$cli" -q -i - -o /dev/null --phases auto --plan-out piped.plan <cut.y4m
cmp -s piped.plan cut.plan || fail "the plan of a run in one pass differs from the analysis' plan"
ok "a plan written by --analyze or in one pass renders as --phases auto, and only its own clip"

# Standard input is read once: --analyze and the look-ahead need no more, and the one pass
# writes what a search of the whole clip first does; only --look-ahead all refuses it.
"$cli" -q -i - --analyze --report - <cut.y4m >text.txt || fail "--analyze from standard input"
grep -q "^field order: top field first" text.txt || fail "the text report on standard output"
"$cli" -q -i cut.y4m -o whole.y4m --phases auto --field-order auto --look-ahead all \
  --store-phases whole.bin --report whole.json
for ahead in 150 12; do
  "$cli" -q -i - -o - --phases auto --field-order auto --look-ahead "$ahead" \
    --store-phases piped.bin --report piped.json <cut.y4m >piped.y4m 2>err.txt ||
    fail "--phases auto from standard input: $(cat err.txt)"
  cmp -s piped.y4m whole.y4m && cmp -s piped.bin whole.bin && cmp -s piped.json whole.json ||
    fail "--look-ahead $ahead on standard input: not the clip, phases and report of the whole search"
  [ ! -s err.txt ] || fail "a quiet one-pass run said: $(cat err.txt)"
done
if "$cli" -q -i - --phases auto --look-ahead all -o out.y4m <cut.y4m 2>err.txt; then
  fail "--look-ahead all took standard input"
fi
[ "$(wc -l <err.txt)" -eq 1 ] && grep -q "reads the clip twice" err.txt || fail "stdin refusal: $(cat err.txt)"
[ ! -e out.y4m ] || fail "a refused run left an output file"
if "$cli" -q -i cut.y4m --analyze -o out.y4m 2>err.txt; then fail "--analyze wrote a clip"; fi
ok "standard input: read once, the same clip, phases and report as the whole search; --look-ahead all refuses it"

# Two seconds of grey and then film: a look-ahead that ends in the grey decides otherwise than
# the whole clip's search, and says so in one line; the default reaches the film.
ffmpeg -f lavfi -i "color=gray:size=160x120:rate=30000/1001" -frames:v 60 -pix_fmt yuv420p \
  -f yuv4mpegpipe grey.y4m
ffmpeg -i film.y4m -vf "telecine=pattern=23,trim=start_frame=3" -pix_fmt yuv420p \
  -f yuv4mpegpipe film420.y4m
{ cat grey.y4m; tail -c +$(($(head -1 film420.y4m | wc -c) + 1)) film420.y4m; } >late.y4m
"$cli" -q -i - --phases auto --look-ahead 5 -o out.y4m <late.y4m 2>err.txt
[ "$(wc -l <err.txt)" -eq 1 ] && grep -q "^velbrin-cli: note: .*whole clip" err.txt ||
  fail "a short look-ahead's difference is not named: $(cat err.txt)"
"$cli" -q -i - --phases auto -o out.y4m <late.y4m 2>err.txt
[ ! -s err.txt ] || fail "the default look-ahead: $(cat err.txt)"
ok "a look-ahead too short for the clip says so in one line"
