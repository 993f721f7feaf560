# What the AT-SPI tests share, sourced by their scripts: the tools they need (a missing one skips
# the test with exit status 77), and a run of the program on a virtual display with a window
# manager (openbox) and an accessibility bus of its own while a Python script drives it.
atspi_python=/usr/bin/python3

atspi_require_tools() {
  for tool in Xvfb dbus-run-session openbox; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (Debian xvfb, dbus, openbox)"; exit 77; }
  done
  [[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "skipped: at-spi-bus-launcher is not installed (Debian at-spi2-core)"; exit 77; }
  "$atspi_python" -c 'import pyatspi' 2>/dev/null || { echo "skipped: pyatspi is not installed (Debian python3-pyatspi)"; exit 77; }
}

# atspi_session WORK BIN SCRIPT [ARG...]: marquill from BIN (on the document MARQUILL_ATSPI_DOCUMENT
# names, else a new one) with its logs in WORK, on a desktop whose LANG is MARQUILL_ATSPI_LANG
# (zh_CN.UTF-8 unless given: the windows' language follows it), and SCRIPT run (90 s at most) with the program's
# process id and the ARGs. Shows the program's log when the
# script fails; returns the script's status.
atspi_session() {
  local work=$1 bin=$2
  shift 2
  # The scripts import their helpers from beside atspi_check.py; no byte code in the source tree.
  PYTHONDONTWRITEBYTECODE=1 dbus-run-session -- bash -c '
    set -u
    work=$1 bin=$2 python=$3 script=$4
    shift 4
    Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.05; done
    export DISPLAY=:$(cat "$work/display")
    # A window manager places, frames and activates the windows as on a desktop.
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm=$!
    for _ in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
      sleep 0.05
    done
    /usr/libexec/at-spi-bus-launcher --launch-immediately 2>"$work/bus.log" &
    bus=$!
    export MARQUILL_SCREEN_GRAB=$bin/screen-grab
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=0 GTK_MODULES=
    env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG="${MARQUILL_ATSPI_LANG:-zh_CN.UTF-8}" \
      "$bin/marquill" ${MARQUILL_ATSPI_DOCUMENT:+"$MARQUILL_ATSPI_DOCUMENT"} >"$work/marquill.log" 2>&1 &
    app=$!
    timeout 90 "$python" "$script" "$app" "$@"
    status=$?
    kill $app 2>/dev/null; wait $app 2>/dev/null
    kill $wm $bus $xvfb 2>/dev/null
    if ((status != 0)); then echo "--- marquill log"; cat "$work/marquill.log"; fi
    exit $status
  ' bash "$work" "$bin" "$atspi_python" "$@"
}
