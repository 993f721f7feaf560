#!/usr/bin/env bash
# The editor on the example label with printing machines to print on: marquill-sim plays one
# machine per head of the label and the measuring instrument of its measure element, and the
# program finds them through MARQUILL_PORTS for this run only (the user's "ComConfig.ini" and
# "SerialPorts.ini" stay as they are). "打印" then "开始打印" prints at once; every print the
# machines make is saved as a PNG.
set -euo pipefail
bin=${1:?usage: demo-print.sh BIN_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
out=${MARQUILL_DEMO_OUT:-$root/build/demo}
prints=$out/prints
mkdir -p "$prints"
rm -f "$prints"/machine*-print*.png

# What the label needs: its head count and the port of its measuring instrument.
info=$("$bin/marquill-cli" info "$root/examples/demo.hd")
heads=$(sed -n 's/.* headCount \([0-9]*\).*/\1/p' <<<"$info" | head -1)
measure=$(sed -n 's/^ *port \([0-9]*\) length .*/\1/p' <<<"$info" | head -1)
heads=${heads:-1}
ports=()
for ((n = 1; ${#ports[@]} < heads; n++)); do [[ "$n" != "${measure:-}" ]] && ports+=("$n"); done

# A copy of the label for this run with its heads on those ports. The head settings follow the
# document's 13 option fields: head k's port is the 32-bit little-endian field at 64 + 16 k.
label=$out/demo.hd
cp "$root/examples/demo.hd" "$label"
for k in "${!ports[@]}"; do
  printf "$(printf '\\x%02x\\x%02x\\x00\\x00' $((ports[k] % 256)) $((ports[k] / 256)))" |
    dd of="$label" bs=1 seek=$((64 + 16 * k)) conv=notrunc status=none
done

list=$(IFS=,; echo "${ports[*]}")
args=(--machines "$heads" --ports "$list${measure:+,$measure}" --trigger-ms 1000 --save "$prints" --log "$out/sim.log")
[[ -n "${measure:-}" ]] && args+=(--instrument)
"$bin/marquill-sim" "${args[@]}" >"$out/sim.out" &
sim=$!
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q '^ready' "$out/sim.out" 2>/dev/null && break; sleep 0.05; done
map=$(sed -n 's/^MARQUILL_PORTS=//p' "$out/sim.out")
[[ -n "$map" ]] || { echo "the simulated machines did not start:"; cat "$out/sim.out"; exit 1; }
grep -E '^(machine|instrument) ' "$out/sim.out"
echo "Print with 打印, then 开始打印; the machines print every second and save each print in $prints"
echo "(their log: $out/sim.log)."
if [[ -z "${MARQUILL_SCREENSHOTS:-}" ]]; then
  MARQUILL_PORTS=$map "$bin/marquill" "$label"
  exit
fi
# The manual's picture of a print run (./marquill.sh screenshot): the same on a virtual desktop,
# driven through AT-SPI, with settings and a job store of the run's own.
source "$root/tests/ui/atspi_session.sh"
atspi_require_tools
export XDG_CONFIG_HOME=$out/config XDG_STATE_HOME=$out/state XDG_RUNTIME_DIR=$out/run MARQUILL_CONFIG_DIR=$out/config
unset MARQUILL_STORE
rm -rf "$out/config" "$out/state" "$out/run"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
MARQUILL_PORTS=$map MARQUILL_ATSPI_DOCUMENT=$label atspi_session "$out" "$bin" "$root/tools/demo_picture.py" "$prints"
