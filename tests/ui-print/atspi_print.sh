#!/usr/bin/env bash
# The print windows driven through AT-SPI, as a screen reader or UI automation drives them, on a
# virtual display with an accessibility bus of its own, against a machine that marquill-sim
# plays. Exits 77 (skipped) when the tools are missing.
set -uo pipefail
bin=${1:?usage: atspi_print.sh BIN_DIR}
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

# One machine on port 1; a new document takes head 1's port from the configuration.
"$bin/marquill-sim" --trigger-ms 200 --save "$work/prints" --log "$work/sim.log" >"$work/sim.out" &
sim=$!
for _ in $(seq 100); do grep -q '^ready' "$work/sim.out" 2>/dev/null && break; sleep 0.05; done
ports=$(sed -n 's/^MARQUILL_PORTS=//p' "$work/sim.out")
[[ -n "$ports" ]] || { echo "FAIL: the simulator did not start"; cat "$work/sim.out"; exit 1; }
printf '[Com]\r\n0=1\r\n' >"$work/config/ComConfig.ini"
export MARQUILL_PORTS=$ports

atspi_session "$work" "$bin" "$here/atspi_print.py" "$work/prints"
status=$?
if ((status != 0)); then echo "--- simulator"; tail -20 "$work/sim.log"; fi
exit $status
