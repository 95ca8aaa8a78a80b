#!/usr/bin/env bash
# Seeds for velbrin-cli's fuzz targets, made rather than stored: small streams of the kinds
# the end-to-end test writes (ffmpeg's test picture, telecined, in every colour format read,
# and one that is not), the broken streams of its error rows, phase files, plans and option
# texts.
#
# Usage: make_cli_seeds.sh OUT-DIR     (one folder per target below OUT-DIR)
set -euo pipefail
out=$1
mkdir -p "$out"/{y4m_header,y4m_stream,phase_file,plan_file,option_lists}
cd "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A stream seed: the byte that picks how the stream is opened, then the stream.
n=0
stream_seed() {
  { printf "\\x0$((n % 3))"; cat "$1"; } > "y4m_stream/$(basename "$1")"
  head -n 1 "$1" | tr -d '\n' > "y4m_header/$(basename "$1")"
  n=$((n + 1))
}

if command -v ffmpeg > /dev/null; then
  for fmt in yuv420p yuv422p yuv444p gray yuv420p10le yuv422p12le yuv444p16le gray16le yuv411p; do
    ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=8x6:rate=24" -vf \
      "telecine=first_field=top:pattern=23,setfield=tff" -frames:v 3 -pix_fmt "$fmt" -strict -1 \
      -f yuv4mpegpipe "$work/$fmt.y4m"
  done
  ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=7x5:rate=30000/1001" -frames:v 2 \
    -pix_fmt yuv420p -f yuv4mpegpipe "$work/odd-420.y4m"
  for f in "$work"/*.y4m; do stream_seed "$f"; done
  head -c 60 "$work/yuv420p.y4m" > "$work/frame-cut.y4m"
  stream_seed "$work/frame-cut.y4m"
fi
printf 'YUV4MPEG2 W64 H48 F30:1 C444p16' > "$work/header-cut.y4m"
printf 'YUV4MPEG2 W0 H48 F30:1 C444p16\n' > "$work/header-bad.y4m"
printf 'YUV4MPEG2 W2 H2 F30:1 C444p16\nFRAMX\n' > "$work/frame-bad.y4m"
printf 'YUV4MPEG2 W1 H1 F25:1 It A10:11 Cmono XCOLORRANGE=FULL\nFRAME\n\x10FRAME Ib\n\xeb' \
  > "$work/mono-params.y4m"
printf 'YUV4MPEG2 W32768 H32768 F30:1 C444p16\n' > "$work/too-large.y4m"
for f in header-cut header-bad frame-bad mono-params too-large; do stream_seed "$work/$f.y4m"; done
# An empty stream by each way: the target must read it as empty, not from any file by name.
for way in 0 1 2; do printf "\\x0$way" > "y4m_stream/empty-$way"; done

# Phase files: two bytes of capacity, then the bytes; the end-to-end test's restart at frame 2,
# and one byte too many for a capacity of 100.
{ printf '\x64\x00'; for ((f = 0; f < 50; f++)); do printf "\\x0$(((f + 3) % 5))"; done; } \
  > phase_file/restart-at-2
{ printf '\x64\x00'; head -c 101 /dev/zero; } > phase_file/too-long
printf '\x00\x00' > phase_file/empty

# Plans: two bytes of capacity, then the text; one as the analysis writes it, one edited by
# hand, and one for a clip longer than the capacity.
{ printf '\x64\x00'; printf 'velbrin-plan 1\n# made\nframes 72\nfield-order tff\nphase 0 3\n'
  printf 'phase 17 2\nphase 50 4\ndrop-preferred 19,40-42\n'; } > plan_file/found
printf '\x10\x00velbrin-plan 1\r\nfield-order bff\r\nframes 9\r\nphase 0 0\r\ndrop-preferred 5,1\r\n' \
  > plan_file/edited
printf '\x04\x00velbrin-plan 1\nframes 5\nfield-order tff\nphase 0 0\n' > plan_file/too-long

# Option texts: the first byte picks a frame list, key commands, a count or a command line.
printf '\x0012,40-42 7' > option_lists/frames
printf '\x01120:Home 300:Ctrl+Insert,7:Del 0:Button 2:Ctrl+Home' > option_lists/keys
printf '\x021048576' > option_lists/count
printf '\x03-i\0-\0-o\0-\0--rate\00024\0--field-order\0bff\0--key\0002:Ctrl+Home\0001:Delete' \
  > option_lists/command
printf '\x03--drop-preferred\0003,20-24\0--sheet-frames\00015:10\0--max-frames\000100' \
  > option_lists/marks
printf '\x03--phases\0auto\0--field-order\0auto\0--analyze\0--report\0-' > option_lists/finding
printf '\x03--rate\00023.976\0--rate\00024000/1001\0--rate\00025' > option_lists/rates
