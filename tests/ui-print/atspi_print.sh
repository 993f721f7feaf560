#!/usr/bin/env bash
# The print windows driven through AT-SPI, as a screen reader or UI automation drives them, on a
# virtual display with an accessibility bus of its own, against a machine that marquill-sim
# plays. Exits 77 (skipped) when the tools are missing.
set -uo pipefail
bin=${1:?usage: atspi_print.sh BIN_DIR}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../ui/atspi_session.sh"
atspi_require_tools

source "$here/atspi_sim.sh"

run_atspi_and_exit "$here/atspi_print.py" "$work/prints"
