#!/usr/bin/env bash
# Pulldown removal measured side by side: velbrin-cli finding the cadence by itself against
# ffmpeg's fieldmatch+decimate and pullup, on telecined clips whose every field's film picture
# is known (cuts that restart the cadence at every offset, frames taken out after the
# pulldown, a held picture, a stretch of 30 fps video), each as made and after a round trip
# through interlaced MPEG-2 at DVD rates. Prints one table row per clip, tool and variant, and
# the speed of the analysis against fieldmatch+decimate on the same clip in the same run.
#
# Usage: bench/cadence_clips.sh [--small] [--check-truth|--check] CADENCE-CLIPS VELBRIN-CLI
#                               [RESULTS.tsv]
#   --small        two short clips at 320x240 (the test command's set); otherwise the full set
#                  at 720x480 and 1920x1080
#   --check-truth  exit 1 unless the phases and drop marks worked out from the truth bring out
#                  every picture they can, with no frame combed: the clips, the runs and the
#                  score hold together
#   --check        that, and exit 1 unless velbrin-cli --phases auto loses and repeats no more
#                  pictures than fieldmatch+decimate on any clip and fewer over all, and its
#                  report names every frame that combs and every picture it loses
#   --speed-only   only the speed of the analysis on longer clips
# Or: bench/cadence_clips.sh --table RESULTS.tsv   the table of a run's results again
set -euo pipefail
# The same as one table: per clip and variant, recovered / lost / repeated / combed pictures
# of each remover, and the seconds each took.
table() {
  awk -F'\t' '
  function get(line, key,   n, i, t, kv) {
    n = split(line, t, " ")
    for (i = 1; i <= n; i++) { split(t[i], kv, "="); if (kv[1] == key) return kv[2] }
    return ""
  }
  function cell(line,   out) {
    out = get(line, "recovered") " / " get(line, "lost") " / " get(line, "repeats") " / " get(line, "combed")
    if (get(line, "unclear") > 0) out = out " (" get(line, "unclear") " unclear)"
    if (get(line, "unlisted") > 0) out = out ", " get(line, "unlisted") " unlisted"
    return out " (" get(line, "time") " s)"
  }
  BEGIN {
    print "| clip | size | order | variant | pictures with both fields / forced losses | velbrin-cli | fieldmatch+decimate | pullup | ground truth | analysis frames/s, ratio | one pass = two passes |"
    print "|---|---|---|---|---|---|---|---|---|---|---|"
  }
  {
    key = $1 " | " $2 " | " $3 " | " $4
    if (!(key in seen)) { seen[key] = 1; order[++n] = key }
    c[key, $5] = $6
  }
  END {
    for (i = 1; i <= n; i++) {
      k = order[i]; g = c[k, "ground-truth"]; s = c[k, "analysis-speed"]; o = c[k, "one-pass"]
      same = get(o, "same")
      if (same == "no") same = "no: from frame " get(o, "from") ", look-ahead " get(o, "needed")
      else if (get(o, "shortest") != "-") same = same ", from look-ahead " get(o, "shortest")
      print "| " k " | " get(g, "pictures") " / " get(g, "forced") " | " cell(c[k, "velbrin-cli"]) " | " \
        cell(c[k, "fieldmatch+decimate"]) " | " cell(c[k, "pullup"]) " | " cell(g) " | " \
        get(s, "analyze_fps") ", " get(s, "ratio") " | " same " |"
    }
  }'
}
if [ "${1:-}" = --table ]; then
  table < "$2"
  exit 0
fi
small=0 check=none speed_only=0
while [[ ${1:-} == --* ]]; do
  case $1 in
    --small) small=1 ;;
    --check-truth) check=truth ;;
    --check) check=goal ;;
    --speed-only) speed_only=1 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
tool=$(realpath "$1")
cli=$(realpath "$2")
results=${3:+$(realpath -m "$3")}
# On disk: the full set's clips come to some 5 GB, more than a shared machine's memory should hold.
work=$(mktemp -d -p "${TMPDIR:-/tmp}")
trap 'rm -rf "$work"' EXIT
cd "$work"

ffmpeg() { command ffmpeg -nostdin -y -v error "$@"; }
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'; }
field() { sed -n "s/.*\\b$1=\\([0-9.]*\\).*/\\1/p" <<<"$2"; }

# Film at 24 fps from ffmpeg's own sources, 4:2:0, one raw file each.
make_sources() {  # size frames (at most 160: the pan runs out of picture)
  local name w=${1%x*} h=${1#*x}
  declare -A lavfi=(
    [bars]="testsrc2=size=$1:rate=24"
    [life]="life=size=$1:rate=24:mold=10:ratio=0.3:seed=7:life_color=#c0c0ff:death_color=#202020"
    # A pan across a picture twice the size, 3 rows a frame downward: motion that moves
    # each field onto the other's rows. (Motion of one row a frame, as cellauto's scroll and
    # sierpinski's slow pans make, makes either field of a picture equal to the other field
    # of the next, which no remover can tell apart: left out.)
    [pan]="testsrc=size=$((w * 2))x$((h * 2)):rate=24,crop=$w:$h:n*4:n*3"
    [zoom]="mandelbrot=size=$1:rate=24"
    [spin]="testsrc2=size=$1:rate=24,rotate=a=0.02*n"
  )
  for name in "${!lavfi[@]}"; do
    ffmpeg -f lavfi -i "${lavfi[$name]}" -frames:v "$2" -pix_fmt yuv420p -f rawvideo "src-$name.yuv"
  done
}

# One clip's recipe on standard output: size, order, sources, then the scenes of its kind.
recipe() {  # kind size order scene-length
  local kind=$1 size=$2 order=$3 n=$4 names=(bars life pan zoom spin) i odd=0
  [ "$order" = bff ] && odd=1
  echo "size ${size/x/ }"
  echo "order $order"
  for i in "${names[@]}"; do echo "source $i src-$i.yuv"; done
  case $kind in
    cuts)  # a cut at every one of the ten places in the cycle
      for i in 0 1 2 3 4 5 6 7 8 9; do
        echo "film ${names[i % 5]} $(((i / 5) * n * 2)) $n $(((i * 3) % 10))"
      done ;;
    removed)  # one long scene, single frames taken out at every place in the cycle
      echo "film bars 0 $((n * 6)) 0"
      echo "remove $((n - 3)) $((n * 2 + 9)) $((n * 4 - 8)) $((n * 5 + 4)) $((n * 7 - 8))" ;;
    still)
      echo "film pan 0 $((n * 2)) 0"
      echo "still bars 0 $((n * 2)) 4"
      echo "film life 0 $((n * 2)) 7" ;;
    video)
      echo "film bars 0 $((n * 2)) 2"
      echo "video life 0 $((n * 3 / 2))"
      echo "film zoom 0 $((n * 2)) 5" ;;
    mixed)  # all of the above, briefly; the cuts at half the places in the cycle, by order
      for i in 0 1 2 3 4; do
        echo "film ${names[i]} 0 $n $(((i * 2 + odd) % 10))"
      done
      echo "still bars $((n * 2)) $n 3"
      echo "video life $((n * 2)) $n"
      echo "film zoom $((n * 2)) $n 1"
      echo "remove $((n / 2)) $((n * 2 + 3)) $((n * 4 + 6))" ;;
  esac
}

# The one pass against the two-pass run (the whole clip searched first, from the file): the
# same clip byte for byte, or the first frame that differs and the shortest look-ahead that
# gives the same clip. Reads clip/out.y4m, the one pass's clip. Beyond the test command's set,
# also the shortest look-ahead from which every longer one gives the same clip.
one_pass() {  # y4m
  local same=yes from=- needed=- shortest=- ahead byte
  "$cli" -q -i "$1" --phases auto --field-order auto --rate 24 --look-ahead all -o clip/two.y4m
  if ! cmp -s clip/out.y4m clip/two.y4m; then
    same=no
    # The first byte that differs, or where the shorter clip ends.
    byte=$( (cmp clip/out.y4m clip/two.y4m 2>&1 || true) | awk '/differ/ { sub(",", "", $5); print $5; exit }
      /EOF/ { print $NF + 0; exit }')
    from=$(awk -v b="${byte:-0}" -v h="$(head -1 clip/two.y4m | wc -c)" -v s="$(head -1 clip/two.y4m)" 'BEGIN {
      n = split(s, t, " ")
      for (i = 1; i <= n; i++) { if (t[i] ~ /^W/) w = substr(t[i], 2); if (t[i] ~ /^H/) ht = substr(t[i], 2) }
      printf "%d", (b - h - 1) / (w * ht * 3 / 2 + 6) }')
    needed=none
    for ahead in 200 300 500 1000 2000; do
      "$cli" -q -i "$1" --phases auto --field-order auto --rate 24 --look-ahead "$ahead" \
        -o clip/ahead.y4m
      if cmp -s clip/ahead.y4m clip/two.y4m; then needed=$ahead; break; fi
    done
    failures+=("$kind $size $order $variant: one pass writes other frames than two passes from output frame $from (look-ahead needed: $needed)")
  elif [ "$small" = 0 ]; then
    shortest=150
    for ahead in 100 75 50 30 20 10; do
      "$cli" -q -i "$1" --phases auto --field-order auto --rate 24 --look-ahead "$ahead" \
        -o clip/ahead.y4m
      cmp -s clip/ahead.y4m clip/two.y4m || break
      shortest=$ahead
    done
  fi
  report one-pass 0 "same=$same from=$from needed=$needed shortest=$shortest"
}

rows=()
truth_failures=()
failures=()
report() {  # tool seconds score-line; the clip from run_clip's locals
  printf '%-10s %-8s %-4s %-8s %-22s %s time=%s\n' "$kind" "$size" "$order" "$variant" "$1" "$3" "$2"
  rows+=("$kind	$size	$order	$variant	$1	$3 time=$2")
}
printf '%-10s %-8s %-4s %-8s %-22s %s\n' clip size ord variant tool counts
run_clip() {  # kind size order scene-length
  local kind=$1 size=$2 order=$3 top=1 rate=6M maxrate=9.8M bufsize=1835k
  [ "$order" = bff ] && top=0
  # A 1080-line picture at DVD rates would be mostly blocks: broadcast rates instead.
  [ "${size#*x}" -gt 576 ] && rate=19M maxrate=30M bufsize=7340k
  rm -rf clip && mkdir clip
  recipe "$kind" "$size" "$order" "$4" > clip/recipe
  "$tool" make clip/recipe clip > /dev/null
  # The encoder's complaints that the rate cannot hold the life pattern are left unsaid.
  ffmpeg -v fatal -i clip/clip.y4m -c:v mpeg2video -flags +ilme+ildct -top "$top" -b:v "$rate" \
    -maxrate "$maxrate" -bufsize "$bufsize" -f mpeg2video clip/lossy.m2v
  ffmpeg -i clip/lossy.m2v -pix_fmt yuv420p -f yuv4mpegpipe clip/lossy.y4m
  local variant y4m lossy frames t line v_line fm_line start
  for variant in lossless lossy; do
    y4m=clip/clip.y4m lossy=()
    [ $variant = lossy ] && y4m=clip/lossy.y4m lossy=(--lossy clip/lossy.y4m)
    frames=$(grep -c '^frame ' clip/truth.txt)
    # Through a pipe, as users run it: the cadence found in the same pass, a look-ahead ahead.
    start=$(now)
    "$cli" -q -i - --phases auto --field-order auto --rate 24 --report clip/r.json \
      -o clip/out.y4m < "$y4m"
    t=$(since "$start")
    v_line=$("$tool" score clip clip/out.y4m "${lossy[@]}" --report clip/r.json 2> clip/unlisted)
    report velbrin-cli "$t" "$v_line"
    one_pass "$y4m"

    start=$(now)
    ffmpeg -i "$y4m" -vf fieldmatch=order=auto,decimate -f yuv4mpegpipe clip/out.y4m
    t=$(since "$start")
    fm_line=$("$tool" score clip clip/out.y4m "${lossy[@]}")
    report fieldmatch+decimate "$t" "$fm_line"

    start=$(now)
    ffmpeg -i "$y4m" -vf pullup,fps=24000/1001 -f yuv4mpegpipe clip/out.y4m
    t=$(since "$start")
    report pullup "$t" "$("$tool" score clip clip/out.y4m "${lossy[@]}")"

    # The phases and drop marks worked out from the truth: the best any phase table can do.
    start=$(now)
    "$cli" -q -i "$y4m" --phases clip/best.phases --drop-preferred "$(cat clip/best.drops)" \
      --field-order "$order" --rate 24 -o clip/out.y4m
    t=$(since "$start")
    line=$("$tool" score clip clip/out.y4m "${lossy[@]}")
    report ground-truth "$t" "$line"

    # The same with the other field order woven: the score must see those frames comb.
    local other=bff
    [ "$order" = bff ] && other=tff
    "$cli" -q -i "$y4m" --phases clip/best.phases --drop-preferred "$(cat clip/best.drops)" \
      --field-order "$other" --rate 24 -o clip/out.y4m
    local wrong
    wrong=$("$tool" score clip clip/out.y4m "${lossy[@]}")

    # The analysis alone against fieldmatch+decimate alone, nothing written by either.
    start=$(now)
    "$cli" -q -i "$y4m" --analyze --report clip/r2.json
    t=$(since "$start")
    local analyze=$t
    start=$(now)
    ffmpeg -i "$y4m" -vf fieldmatch=order=auto,decimate -f null -
    t=$(since "$start")
    report analysis-speed "$analyze" "$(awk -v n="$frames" -v a="$analyze" -v f="$t" 'BEGIN {
      printf "frames=%d analyze_fps=%.0f fieldmatch_decimate_fps=%.0f ratio=%.1f", n, n / a, n / f, f / a }')"

    local what="$kind $size $order $variant"
    if [ "$(field recovered "$line")" != "$(field best "$line")" ] || [ "$(field combed "$line")" != 0 ]; then
      truth_failures+=("$what: the ground-truth phases do not bring out every picture they can: $line")
    fi
    if [ "$(field combed "$wrong")" = 0 ] || [ "$(field recovered "$wrong")" = "$(field best "$wrong")" ]; then
      truth_failures+=("$what: weaving the wrong field order, the score finds no combed frame: $wrong")
    fi
    local v_bad fm_bad
    for k in lost repeats; do
      if [ "$(field "$k" "$v_line")" -gt "$(field "$k" "$fm_line")" ]; then
        failures+=("$what: velbrin-cli $k $(field "$k" "$v_line"), fieldmatch+decimate $(field "$k" "$fm_line")")
      fi
    done
    if [ "$(field unlisted "$v_line")" != 0 ]; then
      failures+=("$what: the report leaves out $(field unlisted "$v_line"): $(tr '\n' ';' < clip/unlisted)")
    fi
    v_bad=$(($(field lost "$v_line") + $(field repeats "$v_line")))
    fm_bad=$(($(field lost "$fm_line") + $(field repeats "$fm_line")))
    total_v=$((total_v + v_bad)) total_fm=$((total_fm + fm_bad))
  done
}

total_v=0 total_fm=0
if [ $speed_only = 1 ]; then
  :
elif [ $small = 1 ]; then
  make_sources 320x240 60
  run_clip mixed 320x240 tff 16
  run_clip mixed 320x240 bff 16
else
  for size in 720x480 1920x1080; do
    make_sources "$size" 160
    for order in tff bff; do
      for kind in cuts removed still video; do run_clip "$kind" "$size" "$order" 24; done
    done
  done
fi
# The speed of the analysis on longer clips, where starting either program counts for less:
# velbrin-cli --analyze against fieldmatch+decimate with nothing written, in turn, three
# times, on the same 4:2:0 clip out of memory.
speed() {  # size frames
  ffmpeg -f lavfi -i "testsrc2=size=$1:rate=24" -vf telecine=first_field=top:pattern=23 \
    -frames:v "$2" -pix_fmt yuv420p -f yuv4mpegpipe speed.y4m
  cat speed.y4m > /dev/null
  local i start a f
  for i in 1 2 3; do
    start=$(now)
    "$cli" -q -i speed.y4m --analyze --report speed.json
    a=$(since "$start")
    start=$(now)
    ffmpeg -i speed.y4m -vf fieldmatch=order=auto,decimate -f null -
    f=$(since "$start")
    awk -v s="$1" -v n="$2" -v a="$a" -v f="$f" 'BEGIN {
      printf "speed %s, %d frames: velbrin-cli --analyze %.0f frames/s, fieldmatch+decimate %.0f frames/s (%.2f ms a frame), ratio %.1f\n",
        s, n, n / a, n / f, f * 1000 / n, f / a }'
  done
  rm -f speed.y4m
}
if [ $small = 0 ]; then
  speed 720x480 3000
  speed 1920x1080 1000
fi
[ $speed_only = 1 ] && exit 0

echo "lost+repeated pictures over all: velbrin-cli $total_v, fieldmatch+decimate $total_fm"
[ "$total_v" -lt "$total_fm" ] ||
  failures+=("over all, velbrin-cli loses or repeats $total_v pictures, fieldmatch+decimate $total_fm")
printf '%s\n' "${rows[@]}" > "$work/results.tsv"
[ -n "$results" ] && cp "$work/results.tsv" "$results"
table < "$work/results.tsv"

status=0
if [ ${#truth_failures[@]} -gt 0 ]; then
  printf 'FAIL: %s\n' "${truth_failures[@]}"
  [ $check != none ] && status=1
fi
if [ ${#failures[@]} -gt 0 ]; then
  printf 'goal not met: %s\n' "${failures[@]}"
  [ $check = goal ] && status=1
fi
exit $status
