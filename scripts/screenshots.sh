#!/usr/bin/env bash
# Shows the real wizard in a virtual X screen (Xvfb), walks it through every page with the
# bundled sample and the large test database, and saves a picture of each page and of both
# error dialogs into docs/images/, and the 256-pixel application icon into src/wizard/resources/.
#   scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
out=$root/docs/images
big=${MRV_FIXTURES_DIR:-$root/../shared/fixtures}/access/big.mdb
mkdir -p "$out"
cmake --build "$build" -j "$(nproc)" --target wizard_screenshots db2lite db2lite_driver >/dev/null
tool=$build/tests/wizard/wizard_screenshots
xvfb-run -a -s '-screen 0 1280x1024x24' "$tool" "$out" "$root/samples/demo.mdb" "$big"
mv "$out/mervane-256.png" "$root/src/wizard/resources/mervane-256.png"
# Smaller files for the repository: the pictures have few colours.
if command -v convert >/dev/null; then
    for f in "$out"/wizard-*.png "$out"/dialog-*.png; do
        convert "$f" -strip -colors 128 PNG8:"$f"
    done
fi
ls -l "$out"
