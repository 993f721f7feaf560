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
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$work/files" && chmod 700 "$XDG_RUNTIME_DIR"

# The workbook of two sheets the external-data dialog lists, as a user keeps one among their files.
cp "$here/../exceldata/fixtures/two_sheets.xlsx" "$work/files/products.xlsx"
atspi_session "$work" "$bin" "$here/atspi_files.py" "$work/files" "$bin" "$work/files/products.xlsx"
