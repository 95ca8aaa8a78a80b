#!/usr/bin/env bash
# Throughput of velbrin-cli over a telecined clip, against the plain file work that it cannot
# beat: reading the clip (cat to /dev/null) and copying it (cp), timed in the same run on the
# same clip, out of the page cache. The program's own timing is used, which starts after the
# plug-in is loaded; cat and cp are timed around the command.
#
# Usage: bench/cli_throughput.sh [velbrin-cli.exe [Velbrin.qvf]]   the Windows build, under Wine
#        bench/cli_throughput.sh path/to/velbrin-cli                the native build
#   defaults: build/bench-cross/cli/velbrin-cli.exe, build/bench-cross/host/Velbrin.qvf
# Wine runs in VELBRIN_WINEPREFIX when it is set (see tools/wine-run.sh).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cli_exe=$(realpath "${1:-$here/build/bench-cross/cli/velbrin-cli.exe}")
if [[ $cli_exe == *.exe ]]; then
  plugin=$(realpath "${2:-$here/build/bench-cross/host/Velbrin.qvf}")
  cli=("$here/tools/wine-run.sh" "$cli_exe" --plugin "$plugin")
else
  cli=("$cli_exe")  # the native build: the plug-in's logic is linked in
fi
# In memory where there is room, so that writing the output is not writing to a disk.
work=$(mktemp -d -p "$([ -d /dev/shm ] && echo /dev/shm || echo /tmp)")
trap 'rm -rf "$work"' EXIT
cd "$work"

seconds_of() {  # runs a command, prints the seconds it took
  local start end
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}
cli_seconds() {  # runs velbrin-cli with the given options, prints the seconds it reports
  "${cli[@]}" "$@" 2>&1 >/dev/null |
    tr -d '\r' | sed -n 's/^velbrin-cli: .*, \([0-9.]*\) s$/\1/p'
}
line() {  # what, frames, seconds, picture bytes per frame, [ratio against]
  awk -v what="$1" -v n="$2" -v s="$3" -v b="$4" -v limit="${5:-}" 'BEGIN {
    fps = n / s
    printf "%-40s %8.1f frames/s %6.2f GB/s", what, fps, fps * b / 1e9
    if (limit != "") printf "  %.3f of the line above", fps / limit
    printf "\n"
  }'
}

# Each clip in 4:4:4 at 16 bits, which is packed into pixels as it stands, and in 4:2:0 at 8
# bits, as DVD and broadcast sources come, whose chroma is spread over the pixels field by
# field. GB/s counts the plug-in's picture bytes (width x 6 x height) for both.
for shape in 1920x1080:120:yuv444p16le 720x480:600:yuv444p16le 1920x1080:240:yuv420p \
  720x480:1200:yuv420p; do
  IFS=: read -r size frames pix_fmt <<< "$shape"
  w=${size%x*} h=${size#*x}
  bytes=$((w * h * 6))
  # Film at 24 put through 3:2 pulldown.
  command ffmpeg -nostdin -y -v error -f lavfi -i "testsrc2=size=${size}:rate=24" \
    -vf telecine=first_field=top:pattern=23 -frames:v "$frames" \
    -pix_fmt "$pix_fmt" -strict -1 -f yuv4mpegpipe clip.y4m
  cat clip.y4m > /dev/null  # into the page cache

  echo "== ${size} ${pix_fmt}, ${frames} frames, $(($(stat -c %s clip.y4m) / 1000000)) MB"
  read_s=$(seconds_of sh -c 'cat clip.y4m > /dev/null')
  line "read the clip (cat)" "$frames" "$read_s" "$bytes"
  read_fps=$(awk -v n="$frames" -v s="$read_s" 'BEGIN { print n / s }')
  cli_s=$(cli_seconds -i clip.y4m)
  line "velbrin-cli, nothing written" "$frames" "$cli_s" "$bytes" "$read_fps"

  copy_s=$(seconds_of cp clip.y4m copy.y4m)
  rm -f copy.y4m
  line "copy the clip (cp)" "$frames" "$copy_s" "$bytes"
  copy_fps=$(awk -v n="$frames" -v s="$copy_s" 'BEGIN { print n / s }')
  cli_s=$(cli_seconds -i clip.y4m -o out.y4m)
  line "velbrin-cli, 24 fps clip written" "$frames" "$cli_s" "$bytes" "$copy_fps"
  rm -f out.y4m clip.y4m
done
