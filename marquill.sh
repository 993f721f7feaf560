#!/usr/bin/env bash
# Marquill's entry script: set up a Debian 12 machine, build, test, run.
#   ./marquill.sh demo           set up, build the programs the demo runs and open the editor on
#                                the example label, with simulated machines to print on (with no
#                                display: the headless render of the example label)
#   ./marquill.sh test           set up, build and run every test of the optimised and the
#                                sanitizer builds (both run even when the first fails)
#   ./marquill.sh setup          install the Debian packages that are missing
#   ./marquill.sh build [PRESET] configure and build (presets: default, debug, fuzz)
#   ./marquill.sh screenshot     set up, build and redraw the pictures of README and the manual:
#                                docs/editor.png and docs/editor-en.png, the editor on the example in
#                                Chinese and in English, docs/printing.png, a
#                                print run, and docs/external-data.png, the external-data dialog
#   ./marquill.sh bench          set up, build and run the benchmarks
#   ./marquill.sh package        set up, build and write the Debian package
#                                build/package/marquill_<version>_<arch>.deb
#   ./marquill.sh help           this text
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
    local sudo=""
    [[ $(id -u) -ne 0 ]] && sudo=sudo
    echo "Setting up: ${#missing[@]} Debian packages of debian-packages.txt are missing. They are the"
    echo "compiler, CMake and the libraries the programs are built with (Qt 6, FreeType, libpng, libzint,"
    echo "SOCI with SQLite and PostgreSQL, ...), the fonts labels are composed with, and what the tests"
    echo "use (a private PostgreSQL server, Xvfb and openbox for windows on a virtual display, AT-SPI,"
    echo "zxing-cpp and zbar to read printed barcodes, lintian, chromium and selenium for the station's"
    echo "page, a mosquitto broker). On a fresh machine that is up to about 650 MB to download (2.2 GB"
    echo "installed): a few minutes on a fast line."
    echo "installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# build PRESET [TARGET...]: the whole build, or only the targets named.
build() {
  local preset=${1:-default}
  shift || true
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" ${1:+--target "$@"}
}

usage() { sed -n '2,17s/^# \{0,1\}//p' "$0"; }

cmd=${1:-help}
shift || true
case "$cmd" in
  help | -h | --help) usage ;;
  setup) setup ;;
  build) setup; build "${1:-default}" ;;
  test)
    setup
    # Both builds are tested whatever the first one's tests say; the run fails if either did.
    failed=()
    if build default; then ctest --preset default "$@" || failed+=("the optimised build's tests")
    else failed+=("the optimised build"); fi
    if build debug; then ctest --preset debug "$@" || failed+=("the sanitizer build's tests")
    else failed+=("the sanitizer build"); fi
    if ((${#failed[@]})); then
      printf 'failed: %s\n' "${failed[@]}"
      exit 1
    fi
    echo "every test of both builds passed"
    ;;
  demo)
    setup
    # Only what the demo runs: the programs, the barcode library and the .xls reader.
    if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
      build default marquill marquill-cli marquill-sim Barvel marquill-xlsread
      "$root/tools/demo-print.sh" "$root/build/default/bin"
    else
      echo "no display: rendering the example label without the editor"
      build default marquill-cli Barvel marquill-xlsread
      "$root/tools/demo.sh" "$root/build/default/bin"
    fi
    ;;
  screenshot)
    setup
    build default
    mkdir -p "$root/docs"
    "$root/build/default/bin/marquill" --lang zh --screenshot "$root/docs/editor.png" "$root/examples/demo.hd"
    "$root/build/default/bin/marquill" --lang en --screenshot "$root/docs/editor-en.png" "$root/examples/demo.hd"
    # A print run of the example label on the simulated machines, on a virtual desktop with a
    # window manager.
    MARQUILL_SCREENSHOTS="$root/docs" MARQUILL_DEMO_OUT="$root/build/screenshot" \
      "$root/tools/demo-print.sh" "$root/build/default/bin"
    # The external-data dialog listing a workbook's sheets, on the same desktop; the workbook lies
    # in the build tree, not in a temporary folder, since the dialog shows its path.
    MARQUILL_SCREENSHOTS="$root/docs" MARQUILL_ATSPI_FILES="$root/build/screenshot/labels" \
      "$root/tests/ui/atspi_files.sh" "$root/build/default/bin"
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
  *) echo "marquill.sh: no command \"$cmd\"" >&2; usage >&2; exit 2 ;;
esac
