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
    # Every Chinese literal of ui/ and editor/ is the text of a marker (tr, translate, uiText,
    # uiGbk, uiNoop, QT_TR_NOOP, QT_TRANSLATE_NOOP) or a continuation of one; the few that are data
    # (a face name, a unit kept in the file, a language's own name, sample characters) stay.
    python3 - "$root" <<'PY'
import pathlib, re, sys
root = pathlib.Path(sys.argv[1])
chinese = re.compile(r'[\u3000-\u303f\u4e00-\u9fff\uff00-\uffef]')
literal = re.compile(r'"(?:[^"\\\n]|\\.)*"')
marked = re.compile(r'\b(tr|translate|uiText|uiGbk|uiNoop|QT_TR_NOOP|QT_TRANSLATE_NOOP)\(\s*("(?:[^"\\\n]|\\.)*"\s*,\s*)?$')
data = {'"宋体"', '"米"', '"中文"'}
kept_files = {"ui/WindowLanguage.cpp"}  # the toolkit's words in Chinese, for its own translation
found = []
for folder in ("ui", "editor"):
    for path in sorted((root / folder).rglob("*")):
        rel = str(path.relative_to(root))
        if path.suffix not in (".cpp", ".h") or rel in kept_files:
            continue
        lines = path.read_text(encoding="utf-8").split("\n")
        for n, line in enumerate(lines, 1):
            # The line without its comment: the first "//" outside a literal.
            spans = [m.span() for m in literal.finditer(line)]
            cut = next((i for i in (m.start() for m in re.finditer("//", line))
                        if not any(a <= i < b for a, b in spans)), len(line))
            line = line[:cut]
            for m in literal.finditer(line):
                text = m.group(0)
                if not chinese.search(text) or text in data:
                    continue
                before = line[: m.start()]
                if marked.search(before):
                    continue
                # The two lines before, as one: a marker whose context or text began there.
                previous = " ".join(l.strip() for l in lines[max(0, n - 3) : n - 1])
                if before.strip() == "" and (previous.endswith('"') or marked.search(previous)):
                    continue  # the rest of the text before, or a marker's text on a line of its own
                if before.strip().startswith('"') and marked.search(previous):
                    continue
                if len(chinese.findall(text)) > 60:
                    continue  # sample characters, not a caption
                found.append(f"{rel}:{n}: {line.strip()[:110]}")
for f in found:
    print("unmarked text:", f)
if found:
    print(f"{len(found)} Chinese text(s) the windows show are not marked for translation: "
          "tr()/QCoreApplication::translate() in ui/, uiText()/uiGbk()/uiNoop() in editor/")
    sys.exit(1)
PY
    ;;
  *) echo "usage: translations.sh update|check LUPDATE" >&2; exit 2 ;;
esac
