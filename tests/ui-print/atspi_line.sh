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

work=$(mktemp -d)
sim=
cleanup() {
  [[ -n "$sim" ]] && kill "$sim" 2>/dev/null && wait "$sim" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run MARQUILL_CONFIG_DIR=$work/config XDG_STATE_HOME=$work/state
unset MARQUILL_STORE
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$work/prints" && chmod 700 "$XDG_RUNTIME_DIR"

"$bin/marquill-sim" --trigger-ms 200 --save "$work/prints" --log "$work/sim.log" >"$work/sim.out" &
sim=$!
for _ in $(seq 100); do grep -q '^ready' "$work/sim.out" 2>/dev/null && break; sleep 0.05; done
ports=$(sed -n 's/^MARQUILL_PORTS=//p' "$work/sim.out")
[[ -n "$ports" ]] || { echo "FAIL: the simulator did not start"; cat "$work/sim.out"; exit 1; }
printf '[Com]\r\n0=1\r\n' >"$work/config/ComConfig.ini"
export MARQUILL_PORTS=$ports

# The GS1 DataMatrix label, printed three times and saved where the run left its serial.
label=$work/gs1.hd
"$bin/marquill-cli" example --gs1 "$label" >/dev/null || { echo "FAIL: no example label"; exit 1; }
"$bin/marquill-cli" print "$label" --prints 3 --save-back >"$work/cli-print.log" 2>&1 ||
  { echo "FAIL: the first run"; cat "$work/cli-print.log"; exit 1; }
mkdir -p "$work/prints/first" && mv "$work/prints"/*.png "$work/prints/first/" 2>/dev/null

atspi_session "$work" "$bin" "$here/$script" "$work" "$bin" "$label" "$work/prints"
status=$?
if ((status != 0)); then echo "--- simulator"; tail -20 "$work/sim.log"; fi
exit $status
