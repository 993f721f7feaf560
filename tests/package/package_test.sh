#!/usr/bin/env bash
# package_test.sh BUILD_DIR SOURCE_DIR VERSION PRIVATE_DIR SANITIZED
# Makes the package of the build with cpack and checks it as an operator's machine would see it.
set -uo pipefail
build=$1 src=$2 version=$3 private=$4 sanitized=$5

if [[ $sanitized == 1 ]]; then
  echo "skipped: a sanitizer build is not packaged (its programs need the sanitizer runtime); the default build's package is tested"
  exit 77
fi
for tool in cpack dpkg-deb desktop-file-validate xmllint update-mime-database; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing (Debian packages dpkg-dev, desktop-file-utils, libxml2-utils, shared-mime-info)"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# --- making the package
if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
arch=$(dpkg --print-architecture)
deb=$work/out/marquill_${version}_${arch}.deb
[[ -f $deb ]] || { ls "$work/out"; echo "FAIL: no $deb"; exit 1; }
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# --- contents: every file an installed program needs, and nothing of the build
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents"
while read -r path; do
  grep -qx "$path" "$work/contents" || fail "the package lacks $path"
done <<EOT
/usr/bin/marquill
/usr/bin/marquill-cli
/usr/bin/marquill-sim
/usr/bin/marquill-station
/usr/bin/barvel
/usr/lib/systemd/system/marquill-station.service
/usr/lib/sysusers.d/marquill.conf
/etc/marquill/station.conf
/usr/share/man/man1/marquill-station.1.gz
/usr/$private/marquill-xlsread
/usr/$private/libBarvel.so
/usr/share/applications/marquill.desktop
/usr/share/mime/packages/marquill.xml
/usr/share/icons/hicolor/scalable/apps/marquill.svg
/usr/share/icons/hicolor/48x48/apps/marquill.png
/usr/share/icons/hicolor/256x256/apps/marquill.png
/usr/share/man/man1/marquill.1.gz
/usr/share/man/man1/marquill-cli.1.gz
/usr/share/man/man1/marquill-sim.1.gz
/usr/share/man/man1/barvel.1.gz
/usr/share/doc/marquill/copyright
/usr/share/doc/marquill/changelog.gz
/usr/share/doc/marquill/README.Debian
/usr/share/doc/marquill/manual.md
/usr/share/doc/marquill/editor.png
/usr/share/marquill/translations/marquill_en.qm
/usr/share/doc/marquill/openapi.json
/usr/share/marquill/web/index.html
/usr/share/marquill/web/app.js
/usr/share/marquill/web/style.css
/usr/share/marquill/web/openapi.json
/usr/share/bash-completion/completions/marquill
/usr/share/bash-completion/completions/marquill-cli
/usr/share/bash-completion/completions/marquill-sim
/usr/share/bash-completion/completions/barvel
/usr/share/zsh/vendor-completions/_marquill
/usr/share/zsh/vendor-completions/_marquill-cli
/usr/share/zsh/vendor-completions/_marquill-sim
/usr/share/zsh/vendor-completions/_barvel
EOT
if grep -E '/(test_|bench_|marquill-icon-png)|\.a$|ComConfig\.ini|SerialPorts\.ini' "$work/contents"; then
  fail "the package holds files of the build (above)"
fi

# --- control data: the build's version, dependencies found by dpkg-shlibdeps plus what is
# loaded by name at run time: the fonts, and the toolkit's translation (qtbase_zh_CN.qm)
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == marquill ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', the build's is $version"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
echo "depends: $depends"
for dep in libc6 libstdc++6 libqt6widgets6 libqt6svg6 libfreetype6 libfontconfig1 libpng16-16 libzip4 fonts-arphic-uming fonts-wqy-zenhei fonts-liberation2 qt6-translations-l10n; do
  [[ ", $depends," == *", $dep"[\ ,]* ]] || fail "Depends lacks $dep"
done
[[ $depends == *"libc6 (>="* ]] || fail "Depends has no versioned libc6: dpkg-shlibdeps did not run"

# --- lintian: no errors (warnings are shown)
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1
  cat "$work/lintian"
  if grep -q '^E: ' "$work/lintian"; then fail "lintian reports errors"; fi
else
  echo "lintian is not installed (Debian package lintian): its check is left out"
fi

# --- the desktop entry and the file types
root=$work/root
dpkg -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/marquill.desktop" >"$work/desktop" 2>&1 || true
if [[ -s $work/desktop ]]; then cat "$work/desktop"; fail "desktop-file-validate"; fi
grep -qx 'MimeType=application/x-marquill-label;' "$root/usr/share/applications/marquill.desktop" ||
  fail "the desktop entry does not open labels"
xmllint --noout "$root/usr/share/mime/packages/marquill.xml" || fail "xmllint on the MIME file"
mkdir -p "$work/mime/packages"
cp "$root/usr/share/mime/packages/marquill.xml" "$work/mime/packages/"
if ! update-mime-database -V "$work/mime" >"$work/mime.log" 2>&1 || grep -qi 'error\|warning' "$work/mime.log"; then
  cat "$work/mime.log"; fail "update-mime-database"
fi
for glob in 'application/x-marquill-label:\*.hd' 'application/x-marquill-print-file:\*.hdx' 'application/x-marquill-font-library:\*.hzk'; do
  grep -q ":$glob\$" "$work/mime/globs2" 2>/dev/null || fail "no glob $glob in the type database"
done
[[ ! -s $work/mime/magic || $(wc -c <"$work/mime/magic") -le 32 ]] || fail "the file types carry content rules"

# --- the station's service: systemd reads it as written (the program where the package put it),
# the user it runs as is made by the package, the configuration is a conffile that listens on
# loopback only and is sound as installed
service=$root/usr/lib/systemd/system/marquill-station.service
if command -v systemd-analyze >/dev/null; then
  mkdir -p "$work/units"
  sed "s|/usr/bin/marquill-station|$root/usr/bin/marquill-station|g" "$service" >"$work/units/marquill-station.service"
  systemd-analyze verify --man=no "$work/units/marquill-station.service" >"$work/verify" 2>&1 ||
    { cat "$work/verify"; fail "systemd-analyze verify marquill-station.service"; }
else
  echo "systemd-analyze is not installed (Debian package systemd): the service's check is left out"
fi
for key in User=marquill SupplementaryGroups=dialout StateDirectory=marquill ConfigurationDirectory=marquill \
  Restart=on-failure ProtectSystem=strict NoNewPrivileges=yes PrivateTmp=yes; do
  grep -q "^$key" "$service" || fail "the service lacks $key"
done
grep -q '^u marquill ' "$root/usr/lib/sysusers.d/marquill.conf" || fail "the sysusers file makes no user marquill"
dpkg-deb -e "$deb" "$work/control"
grep -qx /etc/marquill/station.conf "$work/control/conffiles" || fail "station.conf is no conffile"
grep -q sysusers "$work/control/postinst" || fail "postinst does not make the user"
if grep -E '^(Http|Line)Listen' "$root/etc/marquill/station.conf" | grep -v '= 127\.0\.0\.1:'; then
  fail "the default configuration listens beyond loopback"
fi
sed "s|/var/lib/marquill/labels|$work|" "$root/etc/marquill/station.conf" >"$work/station.conf"
"$root/usr/bin/marquill-station" --check --config "$work/station.conf" >"$work/check" 2>&1 ||
  { cat "$work/check"; fail "the default configuration is not sound"; }

# --- the manual pages read without groff warnings and name every subcommand
for page in "$root"/usr/share/man/man1/*.1.gz; do
  # A long option list that cannot be justified is typesetting, not a fault of the page.
  warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings=mac,escape,char,font -E UTF-8 -l "$page" 2>&1 >/dev/null |
    grep -v 'cannot adjust line')
  [[ -z $warnings ]] || fail "$(basename "$page"): $warnings"
done
# Every subcommand the program knows, and the subcommands' own, as its help lists them.
subcommands() { sed -n '/^Subcommands:/,$s/^  \([a-z][a-z0-9-]*\)\( .*\)\{0,1\}$/\1/p'; }
commands=()
for sub in $("$root/usr/bin/marquill-cli" --help | subcommands); do
  commands+=("$sub")
  for nested in $("$root/usr/bin/marquill-cli" "$sub" --help | subcommands); do commands+=("$sub $nested"); done
done
((${#commands[@]} >= 10)) || fail "marquill-cli --help lists only ${#commands[@]} subcommands: ${commands[*]}"
for command in "${commands[@]}"; do
  zcat "$root/usr/share/man/man1/marquill-cli.1.gz" | grep -qx "\.SS \"marquill-cli $command\"" ||
    fail "marquill-cli(1) has no $command"
done
# Every page has the sections an operator looks for, and is named after its program.
for program in marquill marquill-cli marquill-sim barvel; do
  text=$(zcat "$root/usr/share/man/man1/$program.1.gz")
  for section in NAME SYNOPSIS 'EXIT STATUS' EXAMPLES; do
    grep -qx "\.SH \"\{0,1\}$section\"\{0,1\}" <<<"$text" || fail "$program(1) has no $section section"
  done
  grep -A1 -x '\.SH NAME' <<<"$text" | grep -qF "$program \\- " || fail "$program(1) is not named $program"
done
for program in marquill marquill-cli; do
  text=$(zcat "$root/usr/share/man/man1/$program.1.gz")
  for section in ENVIRONMENT FILES; do
    grep -qx "\.SH \"\{0,1\}$section\"\{0,1\}" <<<"$text" || fail "$program(1) has no $section section"
  done
  for variable in MARQUILL_STORE MARQUILL_CONFIG_DIR MARQUILL_PORTS XDG_STATE_HOME MARQUILL_SHEET_MEMORY_MIB; do
    grep -q "^\.B $variable\$" <<<"$text" || fail "$program(1) does not describe $variable"
  done
done
# The bash completions complete: a subcommand of marquill-cli, an option of marquill-sim.
completed=$(bash -c 'source "$1/marquill-cli"; COMP_WORDS=(marquill-cli ren); COMP_CWORD=1; _marquill_cli; echo "${COMPREPLY[*]}"' \
  sh "$root/usr/share/bash-completion/completions")
[[ $completed == render ]] || fail "the completion of 'marquill-cli ren' is '$completed'"
completed=$(bash -c 'source "$1/marquill-sim"; COMP_WORDS=(marquill-sim --mach); COMP_CWORD=1; _marquill_sim; echo "${COMPREPLY[*]}"' \
  sh "$root/usr/share/bash-completion/completions")
[[ $completed == --machines ]] || fail "the completion of 'marquill-sim --mach' is '$completed'"
completed=$(bash -c 'source "$1/marquill"; COMP_WORDS=(marquill --dpi 1); COMP_CWORD=2; _marquill; echo "${COMPREPLY[*]}"' \
  sh "$root/usr/share/bash-completion/completions")
[[ $completed == "120 144" ]] || fail "the completion of 'marquill --dpi 1' is '$completed'"
completed=$(bash -c 'source "$1/marquill"; COMP_WORDS=(marquill --lang e); COMP_CWORD=2; _marquill; echo "${COMPREPLY[*]}"' \
  sh "$root/usr/share/bash-completion/completions")
[[ $completed == en ]] || fail "the completion of 'marquill --lang e' is '$completed'"

# The zsh ones are functions zsh reads; marquill-cli's offers the subcommands.
if command -v zsh >/dev/null; then
  for f in "$root"/usr/share/zsh/vendor-completions/_*; do zsh -n "$f" || fail "zsh cannot read $(basename "$f")"; done
  completed=$(zsh -c 'compadd() { [[ $1 == -- ]] && shift; print -r -- "$*"; }; _files() { :; }
    words=(marquill-cli pool ""); CURRENT=3; source "$1"' sh "$root/usr/share/zsh/vendor-completions/_marquill-cli")
  [[ $completed == "import status list"* ]] || fail "the zsh completion of 'marquill-cli pool' is '$completed'"
fi

# Each program and its page carry the package's version.
for program in marquill marquill-cli marquill-sim marquill-station barvel; do
  said=$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/$program" --version 2>/dev/null | head -n1)
  [[ $said == *" $version" ]] || fail "$program --version says '$said', the package is $version"
  zcat "$root/usr/share/man/man1/$program.1.gz" | grep -q "^\.TH .* \"[^\"]* $version\"" ||
    fail "$program(1) does not carry version $version"
done

# --- the unpacked programs run from another folder, and find their helper and library there
bin=$root/usr/bin
mkdir "$work/run" && cd "$work/run"
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$work/config HOME=$work/home
mkdir -p "$HOME"
run() {
  local what=$1; shift
  if ! "$@" >"$work/out.log" 2>"$work/err.log"; then
    cat "$work/out.log" "$work/err.log"; fail "$what"; return 1
  fi
}
run "marquill-cli example" "$bin/marquill-cli" example x.hd
# The example holds a barcode, drawn only by libBarvel.so: the unpacked render must equal the
# build tree's, byte for byte.
run "marquill-cli render" "$bin/marquill-cli" render x.hd -o x.png &&
  { [[ ! -s $work/err.log ]] || { cat "$work/err.log"; fail "marquill-cli render complains"; }; }
"$build/bin/marquill-cli" render x.hd -o built.png >/dev/null
cmp -s x.png built.png || fail "the unpacked render differs from the build tree's (libBarvel.so not found?)"
grep -q 'barcode (kind 6)' <("$bin/marquill-cli" info x.hd) || fail "the example has no barcode"
# An .xls sheet is read only by marquill-xlsread.
xls=$src/tests/exceldata/fixtures/ten_rows.xls
run "marquill-cli rows (.xls)" "$bin/marquill-cli" rows "$xls" && cp "$work/out.log" rows.txt
"$build/bin/marquill-cli" rows "$xls" >built-rows.txt 2>/dev/null
[[ -s rows.txt ]] && cmp -s rows.txt built-rows.txt || fail "the unpacked .xls read differs from the build tree's (marquill-xlsread not found?)"
run "marquill-sim --help" "$bin/marquill-sim" --help
run "barvel" "$bin/barvel" Code39 MARQUILL -o bar.bmp && [[ -s bar.bmp ]] || fail "barvel wrote no BMP"
run "marquill --screenshot" "$bin/marquill" --screenshot shot.png x.hd && [[ -s shot.png ]] || fail "marquill wrote no screenshot"
if grep -q '不能加载条码库' "$work/err.log"; then cat "$work/err.log"; fail "marquill did not bind the barcode library"; fi
# The English windows from the package's own translation.
run "marquill --lang en" "$bin/marquill" --lang en --screenshot shot-en.png x.hd && [[ -s shot-en.png ]] ||
  fail "marquill --lang en wrote no screenshot"
if grep -q 'English translation is missing' "$work/err.log"; then fail "marquill found no English translation"; fi

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "package checks passed"
