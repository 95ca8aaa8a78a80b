#!/usr/bin/env bash
# A DVD-like episode made from real footage, and velbrin-cli's one-pass run on it through
# pipes against ffmpeg's fieldmatch+decimate in the same run: wall time and peak resident
# memory of each, and whether the one pass writes what the two-pass run writes.
#
# Usage: bench/long_clip.sh make DIR [MINUTES]   the clip, DIR/long.mpg (20 minutes by default)
#        bench/long_clip.sh measure DIR VELBRIN-CLI
#
# The footage is the sample videos of Debian's opencv-doc (animation at 24 fps and camera
# footage), looped and scaled to 720x480, each scene telecined on its own from a place in the
# cycle of its own (so the cadence breaks at every cut), with a stretch of 30 fps video now and
# then, encoded as interlaced MPEG-2 at DVD rates with a tone for sound, in an MPEG program
# stream. Nothing of it goes into the repository.
set -euo pipefail
data=/usr/share/doc/opencv-doc/examples/data
ffmpeg() { command ffmpeg -nostdin -y -v error "$@"; }
export -f ffmpeg  # for the pipelines that timed runs in a shell of their own

make_clip() {  # dir minutes
  local dir=$1 frames=$(($2 * 60 * 30000 / 1001)) made=0 i=0 len skip src video
  [ -f "$data/vtest.avi" ] || { echo "needs opencv-doc (apt-get install opencv-doc)" >&2; exit 1; }
  mkdir -p "$dir"
  : > "$dir/long.m2v"
  local sources=("$data/Megamind.avi" "$data/vtest.avi" "$data/tree.avi")
  RANDOM=21
  while [ "$made" -lt "$frames" ]; do
    src=${sources[i % 3]}
    len=$((300 + RANDOM % 1200)) skip=$((RANDOM % 5)) video=$((i % 7 == 6))
    [ $((made + len)) -gt "$frames" ] && len=$((frames - made))
    if [ "$video" = 1 ]; then
      # Camera footage as video: a new picture in every frame, both fields alike.
      ffmpeg -stream_loop -1 -i "$src" -an -vf "setpts=N/(30000/1001)/TB,scale=720:480,format=yuv420p" \
        -r 30000/1001 -frames:v "$len" -c:v mpeg2video -flags +ilme+ildct -top 1 -b:v 6M \
        -maxrate 9.8M -bufsize 1835k -f mpeg2video "$dir/seg.m2v"
    else
      ffmpeg -stream_loop -1 -i "$src" -an -vf "setpts=N/(24000/1001)/TB,scale=720:480,format=yuv420p,telecine=first_field=top:pattern=23,trim=start_frame=$skip,setpts=N/(30000/1001)/TB" \
        -r 30000/1001 -frames:v "$len" -c:v mpeg2video -flags +ilme+ildct -top 1 -b:v 6M \
        -maxrate 9.8M -bufsize 1835k -f mpeg2video "$dir/seg.m2v"
    fi
    cat "$dir/seg.m2v" >> "$dir/long.m2v"
    made=$((made + len)) i=$((i + 1))
  done
  rm -f "$dir/seg.m2v"
  ffmpeg -r 30000/1001 -i "$dir/long.m2v" -f lavfi -i "sine=frequency=440:sample_rate=48000" \
    -map 0:v -map 1:a -c:v copy -c:a mp2 -b:a 192k -shortest -f vob "$dir/long.mpg"
  rm -f "$dir/long.m2v"
  echo "$dir/long.mpg: $made frames in $i scenes"
}

# Runs a command under /usr/bin/time -v; prints its wall time and peak resident memory.
timed() {  # label command...
  local label=$1 log
  shift
  log=$(mktemp)
  /usr/bin/time -v -o "$log" bash -c "$*"
  awk -v l="$label" -F': ' '
    /Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i] }
    /Maximum resident set size/ { m = $2 }
    END { printf "%-46s %8.1f s %8.0f MiB\n", l, s, m / 1024 }' "$log"
  rm -f "$log"
}

measure() {  # dir cli
  local dir=$1 cli
  cli=$(realpath "$2")
  cd "$dir"
  # Each pipeline's peak is its largest process's: velbrin-cli's and fieldmatch's own ffmpeg
  # are measured alone, the decoder and the encoder around them are the same for both. The
  # clips written are kept as their MD5 only: a decoded episode is some 20 GB.
  echo "what                                              wall   peak RSS"
  timed "ffmpeg decode alone" "ffmpeg -i long.mpg -f yuv4mpegpipe - > /dev/null"
  ffmpeg -i long.mpg -f yuv4mpegpipe - |
    timed "velbrin-cli one pass (--phases auto, pipe)" \
      "'$cli' -q -i - -o - --phases auto --field-order auto --store-phases one.phases | md5sum > one.md5"
  ffmpeg -i long.mpg -f yuv4mpegpipe - |
    timed "ffmpeg fieldmatch,decimate (pipe)" \
      "ffmpeg -f yuv4mpegpipe -i - -vf fieldmatch=order=auto,decimate -f null -"
  timed "velbrin-cli, whole pipeline to null" \
    "ffmpeg -i long.mpg -f yuv4mpegpipe - | '$cli' -q -i - -o - --phases auto --field-order auto | ffmpeg -f yuv4mpegpipe -i - -f null -"
  timed "fieldmatch,decimate, whole pipeline to null" \
    "ffmpeg -i long.mpg -vf fieldmatch=order=auto,decimate -f null -"
  # The README's command, sound kept.
  timed "README's pipe with sound to H.264" \
    "ffmpeg -i long.mpg -map 0:v:0 -f yuv4mpegpipe - | '$cli' -q -i - -o - --phases auto --field-order auto | ffmpeg -f yuv4mpegpipe -i - -i long.mpg -map 0:v -map 1:a -c:v libx264 -preset veryfast -crf 18 -c:a copy film.mkv"
  ffprobe -v error -show_entries stream=codec_name,r_frame_rate:format=duration -of compact film.mkv
  # From the decoded file: the two-pass run, and the one pass; both must write the pipe's clip.
  ffmpeg -i long.mpg -f yuv4mpegpipe decoded.y4m
  timed "velbrin-cli two passes (--look-ahead all, file)" \
    "'$cli' -q -i decoded.y4m -o - --phases auto --field-order auto --look-ahead all --store-phases two.phases | md5sum > two.md5"
  timed "velbrin-cli one pass (file)" \
    "'$cli' -q -i decoded.y4m -o - --phases auto --field-order auto --store-phases file.phases | md5sum > file.md5"
  rm -f decoded.y4m film.mkv
  if cmp -s one.md5 two.md5 && cmp -s one.md5 file.md5 && cmp -s one.phases two.phases &&
    cmp -s one.phases file.phases; then
    echo "one pass and two passes: the same clip (MD5 $(cut -c1-32 one.md5)) and phases"
  else
    echo "one pass and two passes DIFFER: $(cat one.md5 two.md5 file.md5)"
  fi
}

case ${1:-} in
  make) make_clip "$2" "${3:-20}" ;;
  measure) measure "$2" "$3" ;;
  *) sed -n '2,10p' "$0" >&2; exit 2 ;;
esac
