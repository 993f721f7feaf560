#!/usr/bin/env bash
# Saving and opening through the program's own windows and file boxes, driven through AT-SPI on a
# virtual desktop: what is typed is what is saved, and open, save as and OK keep the bytes.
# Exits 77 (skipped) when the tools are missing.
set -uo pipefail
bin=${1:?usage: atspi_files.sh BIN_DIR}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/atspi_session.sh"
atspi_require_tools

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run MARQUILL_CONFIG_DIR=$work/config
# The user's files: in the run's folder, or where MARQUILL_ATSPI_FILES says (the manual's picture
# shows the workbook's path, which should not be a temporary one).
files=${MARQUILL_ATSPI_FILES:-$work/files}
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$files" && chmod 700 "$XDG_RUNTIME_DIR"

# The workbook of two sheets the external-data dialog lists, as a user keeps one among their files.
cp "$here/../exceldata/fixtures/two_sheets.xlsx" "$files/products.xlsx"
atspi_session "$work" "$bin" "$here/atspi_files.py" "$files" "$bin" "$files/products.xlsx"
