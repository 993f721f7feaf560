#!/usr/bin/env bash
# The program driven through AT-SPI against a machine that marquill-sim plays, with a GS1
# DataMatrix label printed three times from the command line beforehand: SCRIPT is given the
# work folder, the programs, the label and the prints' folder. Exits 77 (skipped) when the tools
# are missing.
set -uo pipefail
bin=${1:?usage: atspi_line.sh BIN_DIR SCRIPT}
script=${2:?usage: atspi_line.sh BIN_DIR SCRIPT}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../ui/atspi_session.sh"
atspi_require_tools

source "$here/atspi_sim.sh"

# The GS1 DataMatrix label, printed three times and saved where the run left its serial.
label=$work/gs1.hd
"$bin/marquill-cli" example --gs1 "$label" >/dev/null || { echo "FAIL: no example label"; exit 1; }
"$bin/marquill-cli" print "$label" --prints 3 --save-back >"$work/cli-print.log" 2>&1 ||
  { echo "FAIL: the first run"; cat "$work/cli-print.log"; exit 1; }
mkdir -p "$work/prints/first" && mv "$work/prints"/*.png "$work/prints/first/" 2>/dev/null

run_atspi_and_exit "$here/$script" "$work" "$bin" "$label" "$work/prints"
