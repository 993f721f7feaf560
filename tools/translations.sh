#!/usr/bin/env bash
# The windows' English, translations/marquill_en.ts, against the program's texts: the source
# language is Chinese, and every text the windows show is marked (tr() and translate() in ui/,
# uiText(), uiGbk() and uiNoop() in the engine's folders).
#   translations.sh update LUPDATE   adds the new texts to the .ts (unfinished) and drops the gone
#   translations.sh check LUPDATE    fails when a text of the program has no finished translation,
#                                    or when ui/ or editor/ show a Chinese literal left unmarked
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
    # The forms a window's Chinese text takes unmarked: QStringLiteral("…") and gbk("…") in ui/,
    # gbk("…") in editor/. The few that are data (a face name, a unit kept in the file) stay.
    python3 - "$root" <<'PY'
import pathlib, re, sys
root = pathlib.Path(sys.argv[1])
chinese = re.compile(r'[\u3000-\u303f\u4e00-\u9fff\uff00-\uffef]')
literal = r'"((?:[^"\\\n]|\\.)*)"'
data = {"宋体", "米", "中文"}  # 中文: the language's own name in its menu
forms = {"ui": [r'QStringLiteral\(' + literal + r'\)', r'(?<![\w:])gbk\(' + literal + r'\)'],
         "editor": [r'(?<![\w:])gbk\(' + literal + r'\)']}
found = []
for folder, patterns in forms.items():
    for path in sorted((root / folder).rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        for n, line in enumerate(path.read_text(encoding="utf-8").split("\n"), 1):
            code = line.split("//")[0] if line.lstrip().startswith("//") else line
            for p in patterns:
                for m in re.finditer(p, code):
                    if chinese.search(m.group(1)) and m.group(1) not in data:
                        found.append(f"{path.relative_to(root)}:{n}: {m.group(0)}")
for f in found:
    print("unmarked text:", f)
if found:
    print(f"{len(found)} Chinese text(s) the windows show are not marked for translation: "
          "tr()/QCoreApplication::translate() in ui/, uiText()/uiGbk() in the engine")
    sys.exit(1)
PY
    ;;
  *) echo "usage: translations.sh update|check LUPDATE" >&2; exit 2 ;;
esac
