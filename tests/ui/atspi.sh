#!/usr/bin/env bash
# Drives the program through AT-SPI, as a screen reader or UI automation does, on a virtual
# display with an accessibility bus of its own. Exits 77 (skipped) when the tools are missing.
set -uo pipefail
bin=${1:?usage: atspi.sh BIN_DIR}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/atspi_session.sh"
atspi_require_tools

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run MARQUILL_CONFIG_DIR=$work/config XDG_STATE_HOME=$work/state
unset MARQUILL_STORE
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

atspi_session "$work" "$bin" "$here/atspi_check.py"
