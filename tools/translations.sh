#!/usr/bin/env bash
# The windows' English, translations/marquill_en.ts, against the program's texts: the source
# language is Chinese, and every text the windows show is marked (tr() and translate() in ui/,
# uiText(), uiGbk() and uiNoop() in the engine's folders).
#   translations.sh update LUPDATE   adds the new texts to the .ts (unfinished) and drops the gone
#   translations.sh check LUPDATE    fails when a text of the program has no finished translation
set -euo pipefail
mode=${1:?usage: translations.sh update|check LUPDATE}
lupdate=${2:?usage: translations.sh update|check LUPDATE}
root=$(cd "$(dirname "$0")/.." && pwd)
ts=$root/translations/marquill_en.ts
# The folders whose texts the windows show.
folders=(ui editor print fontlib exceldata)
run_lupdate() {  # TS
  (cd "$root" && "$lupdate" -silent -locations none -no-obsolete -no-ui-lines \
    -I "$root" -tr-function-alias translate+=uiText,translate+=uiGbk,QT_TRANSLATE_NOOP+=uiNoop \
    -source-language zh_CN -target-language en "${folders[@]}" -ts "$1")
}
case $mode in
  update) run_lupdate "$ts" ;;
  check)
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cp "$ts" "$work/marquill_en.ts"
    run_lupdate "$work/marquill_en.ts"
    python3 - "$work/marquill_en.ts" <<'PY'
import sys, xml.etree.ElementTree as ET
missing = []
for context in ET.parse(sys.argv[1]).getroot().iter("context"):
    name = context.findtext("name")
    for m in context.iter("message"):
        t = m.find("translation")
        unfinished = t is None or t.get("type") in ("unfinished", "vanished", "obsolete")
        if unfinished or not "".join(t.itertext()).strip():
            missing.append(f"{name}: {m.findtext('source')}")
for line in missing:
    print("no English for", line)
if missing:
    print(f"{len(missing)} text(s) of the program lack a finished translation; "
          "run tools/translations.sh update and translate them in translations/marquill_en.ts")
    sys.exit(1)
PY
    ;;
  *) echo "usage: translations.sh update|check LUPDATE" >&2; exit 2 ;;
esac
