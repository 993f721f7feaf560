"""What is typed and saved is kept, driven by the names assistive tools read: a date offset of 180
typed into its field and read back from the saved file; open, then save as, gives the same bytes
(the canvas shows the day's dates, so across a midnight only the date's text may differ);
the print options confirmed without a change leave the file as it was; after "不保存" the document
opened next is clean; the external-data dialog lists the sheets of a two-sheet workbook."""
import json
import os
import subprocess
import sys
import time

import pyatspi

from atspi_drive import application, do, fail, find, press, screenshot, top_level, wait_for, walk, window

PID = int(sys.argv[1])
WORK = sys.argv[2]
BIN = sys.argv[3]
WORKBOOK = sys.argv[4]

BUTTONS = ("push button", "toggle button", "check box")
app = wait_for("the program on the accessibility bus", lambda: application(PID))
frame = wait_for("the main window", lambda: top_level(app, lambda w: w.getRoleName() == "frame"))
canvas = wait_for("the canvas", lambda: find(frame, "标签编辑区"))


def title():
    return frame.name


def menu(name):
    press(wait_for("the menu entry " + name, lambda: find(frame, name, ("menu item",))))


def file_box(caption, path):
    """Types `path` into the file box `caption` and accepts it."""
    box = wait_for("the file box " + caption, lambda: window(app, caption))
    edits = [n for n in walk(box) if n.getRoleName() == "text" and n.getState().contains(pyatspi.STATE_EDITABLE)]
    if not edits:
        fail("no file name field in %s: %s" % (caption, [(n.name, n.getRoleName()) for n in walk(box)][:60]))
    focused = [n for n in edits if n.getState().contains(pyatspi.STATE_FOCUSED)]
    field = (focused or edits)[-1]
    field.queryEditableText().setTextContents(path)
    accept = [n for n in walk(box) if n.getRoleName() == "push button" and n.name.replace("&", "").startswith(
        ("打开", "保存", "Open", "Save"))]
    if not accept:
        fail("no accept button in %s: %s" % (caption, [n.name for n in walk(box) if n.getRoleName() == "push button"]))
    press(accept[0])
    wait_for("the file box to close", lambda: window(app, caption) is None)


def saved(path):
    wait_for(path + " written", lambda: os.path.exists(path))
    time.sleep(0.2)
    with open(path, "rb") as f:
        return f.read()


def info(path):
    out = subprocess.run([os.path.join(BIN, "marquill-cli"), "info", "--json", path], capture_output=True, check=True)
    return json.loads(out.stdout)


def same_file(path, data, since):
    """Whether the file at `path` holds `data`. The canvas renews its dates to the day it runs on:
    when the calendar day turned since `since` (a "%Y%m%d"), the two may differ in the date texts
    (and the sizes they are drawn at) alone, everything else (options, places, offsets) as it was."""
    now = saved(path)
    if now == data:
        return True
    if time.strftime("%Y%m%d") == since:
        return False
    other = path + ".before"
    with open(other, "wb") as f:
        f.write(data)

    def without_texts(doc):
        # A date's size follows its text as the file is read; its place does not.
        for e in doc["elements"]:
            if e["kind"] == 2:
                e.pop("text", None)
                e.pop("naturalRect", None)
                e["rect"] = e["rect"][:2]
        return doc

    return without_texts(info(path)) == without_texts(info(other))


def place(tool, dialog):
    press(find(frame, tool, BUTTONS), ("toggle", "Toggle", "press", "click"))
    wait_for("the tool " + tool, lambda: "放置元素" in [canvas.queryAction().getName(i) for i in range(canvas.queryAction().nActions)])
    do(canvas, "放置元素")
    return wait_for("the dialog " + dialog, lambda: window(app, dialog))


# A date 180 days on, typed into its offset field.
made = time.strftime("%Y%m%d")
dialog = place("日期时间", "日期时间")
press(find(dialog, "有效日期", BUTTONS))
amount = wait_for("the offset field", lambda: find(dialog, "有效日期数量"))
amount.queryEditableText().setTextContents("180")
value = amount.queryValue()
if int(value.currentValue) != 180 or value.minimumValue > 0 or value.maximumValue < 180:
    fail("the offset reads %s (range %s to %s)" % (value.currentValue, value.minimumValue, value.maximumValue))
press(find(dialog, "确定", ("push button",)))
wait_for("the dialog to close", lambda: window(app, "日期时间") is None)
first = os.path.join(WORK, "dated.hd")
menu("另存为(A)...")
file_box("另存为", first)
wait_for("the title to name the file", lambda: title().startswith("dated.hd - "))
element = info(first)["elements"][0]
offsets = [element[k] for k in ("yearOffset", "monthOffset", "weekOffset", "dayOffset")]
if 180 not in offsets:
    fail("the saved date has offsets %s" % offsets)
original = saved(first)

# The print options confirmed without a change, then saved: the same bytes.
press(find(frame, "喷印选项", BUTTONS))
options = wait_for("the dialog 喷印选项", lambda: window(app, "喷印选项"))
press(find(options, "确定", ("push button",)))
wait_for("the options to close", lambda: window(app, "喷印选项") is None)
if title().endswith("*") or "*" in title().split(" - ")[0]:
    fail("options confirmed without a change marked the document changed: " + title())
menu("保存(S)")
time.sleep(0.5)
if not same_file(first, original, made):
    fail("options confirmed without a change changed the file")

# Open, then save as another name: the same bytes.
menu("打开(O)")
file_box("打开", first)
second = os.path.join(WORK, "again.v2")
menu("另存为(A)...")
file_box("另存为", second)
if not same_file(second + ".hd", original, made):
    fail("open then save as gave %d bytes that differ from the %d opened" % (len(saved(second + ".hd")), len(original)))

# A change thrown away with 不保存: the document opened next is clean.
dialog = place("固定文本", "固定文本")
wait_for("its text field", lambda: find(dialog, "文本", ("text",))).queryEditableText().setTextContents("X")
press(find(dialog, "确定", ("push button",)))
wait_for("the dialog to close", lambda: window(app, "固定文本") is None)
wait_for("the title to show the change", lambda: "*" in title())
menu("打开(O)")
file_box("打开", first)  # the prompt comes once the file is chosen


def save_prompt():
    for w in app:
        try:
            b = find(w, "不保存(N)", ("push button",), prefix=True) or find(w, "不保存", ("push button",), prefix=True)
            if b is not None:
                return b
        except Exception:
            pass
    return None


end = time.time() + 20
discard = None
while time.time() < end and discard is None:
    discard = save_prompt()
    time.sleep(0.1)
if discard is None:
    fail("no save prompt; windows: %s" % [(w.name, w.getRoleName(), [(n.name, n.getRoleName()) for n in walk(w)][:12]) for w in app])
press(discard)
wait_for("the opened file's title", lambda: title().startswith("dated.hd - "))
time.sleep(0.3)
if "*" in title():
    fail("a document just opened is marked changed: " + title())

# The external-data dialog lists the workbook's sheets.
menu("新建(N)")
dialog = place("外部数据", "外部数据")
press(find(dialog, "浏览", ("push button",)))
file_box("打开", WORKBOOK)
sheets = wait_for("the sheet list", lambda: find(dialog, "表单列表", ("list",)))
wait_for("two sheets listed", lambda: sheets.childCount == 2)
names = [sheets[i].name for i in range(sheets.childCount)]
if names != ["产品", "批次"]:
    fail("the sheet list reads %s" % names)
screenshot("external-data")
press(find(dialog, "退出", ("push button",)))
wait_for("the dialog to close", lambda: window(app, "外部数据") is None)
print("ok: typed, saved, reopened and listed as shown")
