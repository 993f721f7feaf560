#!/usr/bin/env bash
# Marquill's entry script: set up a Debian 12 machine, build, test, run.
#   ./marquill.sh setup          install the Debian packages that are missing
#   ./marquill.sh build [PRESET] configure and build (presets: default, debug, fuzz)
#   ./marquill.sh test           set up, build and run every test (optimised and sanitizer builds)
#   ./marquill.sh demo           set up, build and open the editor on the example label, with
#                                simulated machines to print on (with no display: the headless
#                                render of the example label)
#   ./marquill.sh screenshot     set up, build and redraw the README's pictures: docs/editor.png,
#                                the editor on the example, docs/printing.png, a print run, and
#                                docs/external-data.png, the external-data dialog's sheet list
#   ./marquill.sh bench          set up, build and run the benchmarks
#   ./marquill.sh package        set up, build and write the Debian package
#                                build/package/marquill_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
jobs=$(nproc 2>/dev/null || echo 2)

setup() {
  local missing=()
  while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done < "$root/debian-packages.txt"
  if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    local sudo=""
    [[ $(id -u) -ne 0 ]] && sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

build() {
  local preset=${1:-default}
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
}

cmd=${1:-help}
shift || true
case "$cmd" in
  setup) setup ;;
  build) setup; build "${1:-default}" ;;
  test)
    setup
    build default
    ctest --preset default "$@"
    build debug
    ctest --preset debug "$@"
    ;;
  demo)
    setup
    build default
    if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
      "$root/tools/demo-print.sh" "$root/build/default/bin"
    else
      echo "no display: rendering the example label without the editor"
      "$root/tools/demo.sh" "$root/build/default/bin"
    fi
    ;;
  screenshot)
    setup
    build default
    mkdir -p "$root/docs"
    "$root/build/default/bin/marquill" --screenshot "$root/docs/editor.png" "$root/examples/demo.hd"
    # A print run on the simulator, on a virtual desktop with a window manager.
    MARQUILL_SCREENSHOTS="$root/docs" "$root/tests/ui-print/atspi_print.sh" "$root/build/default/bin"
    # The external-data dialog listing a workbook's sheets, on the same desktop.
    MARQUILL_SCREENSHOTS="$root/docs" "$root/tests/ui/atspi_files.sh" "$root/build/default/bin"
    ;;
  bench)
    setup
    build default
    for b in "$root"/build/default/bin/bench_*; do [[ -x "$b" ]] && "$b" "$@"; done
    ;;
  package)
    setup
    build default
    cpack --config "$root/build/default/CPackConfig.cmake" -B "$root/build/package"
    ls "$root"/build/package/marquill_*.deb
    ;;
  *) sed -n '2,14p' "$0"; exit 2 ;;
esac
