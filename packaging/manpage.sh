#!/usr/bin/env bash
# manpage.sh PROGRAM NAME "WHAT IT IS" OWN.h2m COMMON.h2m OUT.1.gz [--subcommands]
# The manual page of PROGRAM made with help2man from the program's own --help and --version, so
# the page says what the program does. With --subcommands a section COMMANDS gives every
# subcommand's help, and that of the subcommands' own.
set -euo pipefail
prog=$(realpath "$1") name=$2 what=$3 own=$4 include=$5 out=$6 subs=${7:-}
work=$(mktemp -d)
trap 'rm -rf "$work"; rm -f "$out.part"' EXIT
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 LC_ALL=C.UTF-8
# help2man names the page after the program it runs, and the help names it by its argv[0].
printf '#!/bin/bash\nexec -a %q %q "$@"\n' "$name" "$prog" >"$work/$name"
chmod +x "$work/$name"
includes=()
# The names listed under "Subcommands:" in a help text.
subcommands() { sed -n '/^Subcommands:/,$s/^  \([a-z][a-z0-9-]*\)\( .*\)\{0,1\}$/\1/p'; }
# section WORD...: the help of "$name WORD...", then that of each of its own subcommands.
section() {
  local help sub
  help=$("$work/$name" "$@" --help)
  printf '.SS "%s"\n' "$name $*"
  # The first line says what the command does; the rest is its usage, kept as printed.
  sed -n '1{s/\\/\\e/g;s/^[.'"'"']/\\&&/;p}' <<<"$help"
  printf '.PP\n.nf\n'
  sed -n '2,${s/\\/\\e/g;s/^[.'"'"']/\\&&/;p}' <<<"$help"
  printf '.fi\n'
  for sub in $(subcommands <<<"$help"); do section "$@" "$sub"; done
}
if [[ $subs == --subcommands ]]; then
  {
    echo '[COMMANDS]'
    for sub in $("$work/$name" --help | subcommands); do section "$sub"; done
  } >"$work/commands.h2m"
  includes+=(--include="$work/commands.h2m")
fi
includes+=(--include="$own" --include="$include")
help2man --no-info --name="$what" "${includes[@]}" \
  --output="$work/$name.1" "$work/$name"
gzip -9n <"$work/$name.1" >"$out.part"
mv "$out.part" "$out"
