# Sourced by the print windows' AT-SPI scripts: a work folder removed at exit, the program's
# settings and state inside it, and one machine that marquill-sim plays on port 1 (a new
# document takes head 1's port from the configuration). Needs $bin; sets $work and $sim.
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

# Runs the AT-SPI script with its arguments and exits with its status, showing the simulator's
# last lines when it failed.
run_atspi_and_exit() {
  atspi_session "$work" "$bin" "$@"
  local status=$?
  if ((status != 0)); then echo "--- simulator"; tail -20 "$work/sim.log"; fi
  exit $status
}
