#!/usr/bin/env bash
# The main job on the example label that ships in examples/: what the document holds, and the
# label composed as the editor shows it, written as a PNG.
set -euo pipefail
bin=${1:?usage: demo.sh BIN_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
out=${MARQUILL_DEMO_OUT:-$root/build/demo}
mkdir -p "$out"
"$bin/marquill-cli" info "$root/examples/demo.hd"
"$bin/marquill-cli" render "$root/examples/demo.hd" -o "$out/demo.png"
echo "The composed label is in $out/demo.png"
