#!/usr/bin/env bash
# The main job on the example label that ships in examples/: what the document holds.
set -euo pipefail
bin=${1:?usage: demo.sh BIN_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
"$bin/marquill-cli" info "$root/examples/demo.hd"
