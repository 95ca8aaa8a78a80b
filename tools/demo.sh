#!/usr/bin/env bash
# The plug-in at work in one command: installs what is missing, cross-builds everything,
# runs the built-in 3:2 pulldown sample through velbrin-cli and the plug-in at 24 fps, and
# says where the clip and its contact sheet are.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash tools/setup.sh
cmake --preset cross >/dev/null
cmake --build --preset cross
mkdir -p build/demo
bash tools/velbrin-cli.sh --plugin build/cross/host/Velbrin.qvf --rate 24 --field-order tff \
  -o build/demo/sample-24.y4m --sheet build/demo/contact-sheet.png --sheet-frames 0:15
cat <<DONE

The built-in sample (60 frames at 30000/1001 fps, film at 24 put through 3:2 pulldown, top
field first) went through Velbrin.qvf with its default phases and was written at 24 fps.

  output clip:   $PWD/build/demo/sample-24.y4m   (play it: ffplay build/demo/sample-24.y4m)
  contact sheet: $PWD/build/demo/contact-sheet.png
                 each band is one group of five frames: the source (IN, two frames of
                 every five combed) above what the plug-in made of it (OUT, every frame
                 whole); the frame crossed out in red is the one the save leaves out.
DONE
