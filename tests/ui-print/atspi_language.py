"""The windows in the desktop's language, read back as assistive tools read them: the main
window (menus, toolbar, panes), 喷印选项 / Print options and the print-job window, before and
while a fixed text prints on the simulated machine (the engine's words: the title, the states,
the count). In English no name carries a Chinese character; in Chinese no name is one of the
English translations. The captions the operators look for are there by name in either."""
import os
import re
import sys
import xml.etree.ElementTree as ET

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui"))
from atspi_drive import application, fail, find, press, screenshot, top_level, walk, wait_for, window  # noqa: E402

PID = int(sys.argv[1])
LANG = sys.argv[2]  # zh or en
TS = sys.argv[3]    # translations/marquill_en.ts

CAPTIONS = {
    "zh": {"main": ["文件(F)", "编辑(E)", "视图", "画笔工具", "查看(V)", "帮助(H)", "喷印选项", "打印", "打印到文件",
                    "标签编辑区", "元素", "输出", "快速设定", "喷印速度", "语言", "跟随桌面", "English"],
           "options": "喷印选项", "options_captions": ["编辑区宽度(mm)", "喷印速度(mm)", "喷印头1 Com口", "确定", "取消"],
           "job": "打印预览", "job_captions": ["开始打印", "停止", "隐藏", "回复记录", "记录到文件...", "喷印头1", "预览"]},
    "en": {"main": ["File", "Edit", "Canvas", "Tools", "View", "Help", "Print options", "Print", "Print to file",
                    "Label edit area", "Elements", "Output", "Quick settings", "Print speed", "Language", "As the desktop", "中文"],
           "options": "Print options", "options_captions": ["Edit area width (mm)", "Print speed (mm)", "Head 1 COM port", "OK", "Cancel"],
           "job": "Print preview", "job_captions": ["Start", "Stop", "Hide", "Replies", "Log to file…", "Head 1", "Preview"]},
}[LANG]
CHINESE = re.compile(r"[\u3000-\u303f\u4e00-\u9fff\uff00-\uffef]")
# Names that are the user's or the system's, not the program's captions: a language's own name in
# its menu, the entries of lists (font families, ports), the texts inside fields.
OWN_NAMES = {"中文", "English"}
DATA_ROLES = {"list item", "table cell", "text", "paragraph"}
ENGLISH = {(t.text or "").replace("&", "") for t in ET.parse(TS).getroot().iter("translation")} - {""}


def captions(root):
    """(role, name) of every named node below `root` that the program captions."""
    out = []
    for n in walk(root):
        try:
            role, name = n.getRoleName(), n.name
            if not name or role in DATA_ROLES or name in OWN_NAMES:
                continue
            if n.parent is not None and n.parent.getRoleName() in ("combo box", "list", "list box"):
                continue
            out.append((role, name))
        except Exception:
            pass
    return out


def check(what, root, expected):
    for name in expected:
        if not find(root, name):
            fail("%s has no caption %r; it has %s" % (what, name, sorted({n for _, n in captions(root)})[:60]))
    for role, name in captions(root):
        if LANG == "en" and CHINESE.search(name):
            fail("%s shows a Chinese caption in English: %s %r" % (what, role, name))
        # Units ("mm") read the same in both.
        if LANG == "zh" and name in ENGLISH and re.search("[A-Za-z]{2}", name) and not re.fullmatch(r"[a-z/%]{1,4}", name):
            fail("%s shows an English caption in Chinese: %s %r" % (what, role, name))


BUTTONS = ("push button", "toggle button", "check box")
app = wait_for("the program on the accessibility bus", lambda: application(PID))
frame = wait_for("the main window", lambda: top_level(app, lambda w: w.getRoleName() == "frame"))
wait_for("the quick-settings panel", lambda: find(frame, CAPTIONS["main"][13]))
check("the main window", frame, CAPTIONS["main"])
screenshot("editor-" + LANG)

# A label to print: one fixed text, placed by the names of that language.
TEXT_TOOL, PLACE, TEXT_FIELD, OK = {"zh": ("固定文本", "放置元素", "文本", "确定"),
                                    "en": ("Fixed text", "Place element", "Text", "OK")}[LANG]
canvas = find(frame, CAPTIONS["main"][9])
press(find(frame, TEXT_TOOL, BUTTONS), ("toggle", "Toggle", "press", "click"))
wait_for("the tool", lambda: PLACE in [canvas.queryAction().getName(i) for i in range(canvas.queryAction().nActions)])
canvas.queryAction().doAction([canvas.queryAction().getName(i) for i in range(canvas.queryAction().nActions)].index(PLACE))
dialog = wait_for("the dialog " + TEXT_TOOL, lambda: window(app, TEXT_TOOL))
wait_for("its text field", lambda: find(dialog, TEXT_FIELD, ("text",))).queryEditableText().setTextContents("ATSPI")
press(find(dialog, OK, ("push button",)))
wait_for("the dialog to close", lambda: window(app, TEXT_TOOL) is None)

press(find(frame, CAPTIONS["options"], BUTTONS))
options = wait_for("the dialog " + CAPTIONS["options"], lambda: window(app, CAPTIONS["options"]))
check(CAPTIONS["options"], options, CAPTIONS["options_captions"])
screenshot("print-options-" + LANG)
press(find(options, CAPTIONS["options_captions"][-1], ("push button",)))
wait_for("the options to close", lambda: window(app, CAPTIONS["options"]) is None)

press(find(frame, CAPTIONS["main"][7], BUTTONS))
job = wait_for("the window " + CAPTIONS["job"], lambda: window(app, CAPTIONS["job"]))
check("the print-job window", job, CAPTIONS["job_captions"])
screenshot("print-job-" + LANG)

# A run: what the engine says in the window (its title, states, the count) is in the windows'
# language too. The window steps aside while the machine prints; 打印 / Print brings it back.
press(find(job, CAPTIONS["job_captions"][0], ("push button",)))
RUNNING, COUNT = {"zh": ("喷印", "喷印计数："), "en": ("Print", "prints: ")}[LANG]
def counted():
    w = window(app, RUNNING) or window(app, CAPTIONS["job"])
    c = w and find(w, COUNT, ("label",), prefix=True)
    return w if c and c.name not in (COUNT + "0", COUNT + "1") else None
wait_for("the window to step aside", lambda: window(app, RUNNING) is None and window(app, CAPTIONS["job"]) is None)
press(find(frame, CAPTIONS["main"][7], BUTTONS))
job = wait_for("two prints counted in the print-job window", counted)
check("the print-job window while it prints", job, [])
press(find(job, CAPTIONS["job_captions"][1], ("push button",)))
wait_for("the window to go after stop", lambda: window(app, RUNNING) is None and window(app, CAPTIONS["job"]) is None)
print("ok: the main window, %s and %s read back in %s" % (CAPTIONS["options"], CAPTIONS["job"], LANG))
