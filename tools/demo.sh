#!/usr/bin/env bash
# The plug-in at work in one command: installs what is missing, builds, runs the built-in 3:2
# pulldown sample through velbrin-cli at 24 fps with the cadence found from its pictures, and
# says where the clip and its contact sheet are. Where this machine runs 32-bit programs, the
# sample goes through the real Velbrin.qvf under Wine; elsewhere through the native
# velbrin-cli, which has the plug-in's logic linked in.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash tools/setup.sh
mkdir -p build/demo
sample=(--rate 24 --phases auto --field-order auto -o build/demo/sample-24.y4m
        --sheet build/demo/contact-sheet.png --sheet-frames 0:15)
if why=$(tools/can-run-32bit.sh); then
  cmake --preset cross >/dev/null
  cmake --build --preset cross
  bash tools/velbrin-cli.sh --plugin build/cross/host/Velbrin.qvf "${sample[@]}"
  through="Velbrin.qvf under Wine"
else
  echo "demo: the plug-in itself could not be run on this machine, so the native build runs the sample: $why"
  cmake --preset native >/dev/null
  cmake --build --preset native --target velbrin_cli
  build/native/cli/velbrin-cli "${sample[@]}"
  through="the native velbrin-cli, which has the plug-in's logic linked in,"
fi
cat <<DONE

The built-in sample (60 frames at 30000/1001 fps, film at 24 put through 3:2 pulldown, top
field first) went through $through
with its field order, phases and drop marks found from its pictures as it streamed
(--phases auto --field-order auto), and was written at 24 fps: every film picture once.

  output clip:   $PWD/build/demo/sample-24.y4m   (play it: ffplay build/demo/sample-24.y4m)
  contact sheet: $PWD/build/demo/contact-sheet.png
                 each band is one group of five frames: the source (IN, two frames of
                 every five combed) above what the plug-in made of it (OUT, every frame
                 whole); the frame crossed out in red is the one the save leaves out.
DONE
