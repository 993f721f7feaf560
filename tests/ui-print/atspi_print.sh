#!/usr/bin/env bash
# The print windows driven through AT-SPI, as a screen reader or UI automation drives them, on a
# virtual display with an accessibility bus of its own, against a machine that marquill-sim
# plays. Exits 77 (skipped) when the tools are missing.
set -uo pipefail
bin=${1:?usage: atspi_print.sh BIN_DIR}
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
for tool in Xvfb dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (Debian xvfb, dbus)"; exit 77; }
done
[[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "skipped: at-spi-bus-launcher is not installed (Debian at-spi2-core)"; exit 77; }
"$python" -c 'import pyatspi' 2>/dev/null || { echo "skipped: pyatspi is not installed (Debian python3-pyatspi)"; exit 77; }

work=$(mktemp -d)
sim=
cleanup() {
  [[ -n "$sim" ]] && kill "$sim" 2>/dev/null && wait "$sim" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run MARQUILL_CONFIG_DIR=$work/config
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$work/prints" && chmod 700 "$XDG_RUNTIME_DIR"

# One machine on port 1; a new document takes head 1's port from the configuration.
"$bin/marquill-sim" --trigger-ms 200 --save "$work/prints" --log "$work/sim.log" >"$work/sim.out" &
sim=$!
for _ in $(seq 100); do grep -q '^ready' "$work/sim.out" 2>/dev/null && break; sleep 0.05; done
ports=$(sed -n 's/^MARQUILL_PORTS=//p' "$work/sim.out")
[[ -n "$ports" ]] || { echo "FAIL: the simulator did not start"; cat "$work/sim.out"; exit 1; }
printf '[Com]\r\n0=1\r\n' >"$work/config/ComConfig.ini"
export MARQUILL_PORTS=$ports

dbus-run-session -- bash -c '
  set -u
  Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$0/display" 2>"$0/xvfb.log" &
  xvfb=$!
  for _ in $(seq 100); do [[ -s "$0/display" ]] && break; sleep 0.05; done
  export DISPLAY=:$(cat "$0/display")
  /usr/libexec/at-spi-bus-launcher --launch-immediately 2>"$0/bus.log" &
  bus=$!
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=0 GTK_MODULES=
  "$1/marquill" >"$0/marquill.log" 2>&1 &
  app=$!
  timeout 90 "$2" "$3/atspi_print.py" "$app" "$0/prints"
  status=$?
  kill $app 2>/dev/null; wait $app 2>/dev/null
  kill $bus $xvfb 2>/dev/null
  if ((status != 0)); then echo "--- marquill log"; cat "$0/marquill.log"; echo "--- simulator"; tail -20 "$0/sim.log"; fi
  exit $status
' "$work" "$bin" "$python" "$here"
