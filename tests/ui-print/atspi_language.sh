#!/usr/bin/env bash
# The windows read back through AT-SPI on a desktop whose LANG is zh_CN.UTF-8 or en_US.UTF-8,
# against a machine that marquill-sim plays. Exits 77 (skipped) when the tools are missing.
set -uo pipefail
bin=${1:?usage: atspi_language.sh BIN_DIR zh|en}
lang=${2:?usage: atspi_language.sh BIN_DIR zh|en}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../ui/atspi_session.sh"
atspi_require_tools

source "$here/atspi_sim.sh"
case $lang in
  zh) export MARQUILL_ATSPI_LANG=zh_CN.UTF-8 ;;
  en) export MARQUILL_ATSPI_LANG=en_US.UTF-8 ;;
  *) echo "usage: atspi_language.sh BIN_DIR zh|en" >&2; exit 2 ;;
esac
run_atspi_and_exit "$here/atspi_language.py" "$lang" "$here/../../translations/marquill_en.ts"
