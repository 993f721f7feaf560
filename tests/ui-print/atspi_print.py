"""Prints through the program's own windows by the names assistive tools read: a fixed text
placed, "喷印选项" changed and confirmed, "打印" and "开始打印", the count read back from the
print-job window, "停止"."""
import os
import sys
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui"))
from atspi_drive import application, do, fail, find, press, screenshot, top_level, unnamed, wait_for, window  # noqa: E402

PID = int(sys.argv[1])
PRINTS = sys.argv[2]


BUTTONS = ("push button", "toggle button", "check box")
app = wait_for("the program on the accessibility bus", lambda: application(PID))
frame = wait_for("the main window", lambda: top_level(app, lambda w: w.getRoleName() == "frame"))
canvas = wait_for("the canvas", lambda: find(frame, "标签编辑区"))

# A label to print: one fixed text.
press(find(frame, "固定文本", BUTTONS), ("toggle", "Toggle", "press", "click"))
wait_for("the tool", lambda: "放置元素" in [canvas.queryAction().getName(i) for i in range(canvas.queryAction().nActions)])
do(canvas, "放置元素")
dialog = wait_for("the dialog 固定文本", lambda: window(app, "固定文本"))
wait_for("its text field", lambda: find(dialog, "文本", ("text",))).queryEditableText().setTextContents("ATSPI")
press(find(dialog, "确定", ("push button",)))
wait_for("the dialog to close", lambda: window(app, "固定文本") is None)

# The print options: a wider edit area, confirmed.
press(find(frame, "喷印选项", BUTTONS))
options = wait_for("the dialog 喷印选项", lambda: window(app, "喷印选项"))
width = wait_for("its width field", lambda: find(options, "编辑区宽度(mm)", ("text",)))
width.queryEditableText().setTextContents("80")
if not find(options, "喷印头1 Com口"):
    fail("no port list for head 1")
if unnamed(options):
    fail("controls without a name in 喷印选项: %s" % unnamed(options))
press(find(options, "确定", ("push button",)))
wait_for("the options to close", lambda: window(app, "喷印选项") is None)

# Print: the print-job window; start; it steps aside while the machine prints.
press(find(frame, "打印", BUTTONS))
job = wait_for("the window 打印预览", lambda: window(app, "打印预览"))
for name in ["开始打印", "停止", "隐藏", "回复记录", "记录到文件...", "喷印头1", "预览"]:
    if not find(job, name):
        fail("no control %s in the print-job window" % name)
if unnamed(job):
    fail("controls without a name in the print-job window: %s" % unnamed(job))


def extents(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def on_screen(what, node):
    x, y, w, h = extents(node)
    if x < 0 or y < 0 or x + w > SCREEN[0] or y + h > SCREEN[1]:
        fail("%s at %s is not within the %dx%d screen" % (what, (x, y, w, h), SCREEN[0], SCREEN[1]))


# The window opens within the screen; 回复记录 opens the log below and the preview keeps its size.
SCREEN = (1280, 900)  # the virtual display's
on_screen("the print-job window", job)
preview = find(job, "预览")
before = extents(preview)[3]
press(find(job, "回复记录", BUTTONS), ("toggle", "Toggle", "press", "click"))
LISTS = ("list", "list box", "table", "tree table")
log = wait_for("the reply log", lambda: find(job, "回复记录", LISTS))
wait_for("the log to show", lambda: log.getState().contains(pyatspi.STATE_SHOWING))
time.sleep(0.3)
on_screen("the print-job window with its log", job)
if extents(preview)[3] < before - 4:
    fail("the preview shrank from %d to %d pixels when the log opened" % (before, extents(preview)[3]))
press(find(job, "回复记录", BUTTONS), ("toggle", "Toggle", "press", "click"))
wait_for("the log to hide", lambda: not log.getState().contains(pyatspi.STATE_SHOWING))
press(find(job, "开始打印", ("push button",)))
wait_for("three prints on the machine", lambda: os.path.exists(os.path.join(PRINTS, "machine1-print3.png")))

# Back to the window: the count, then stop.
press(find(frame, "打印", BUTTONS))
job = wait_for("the print-job window again", lambda: window(app, "喷印") or window(app, "打印预览"))
count = wait_for("the print count", lambda: find(job, "喷印计数：", ("label",), prefix=True))
if int(count.name[len("喷印计数："):]) < 3:
    fail("count shows %s after three prints" % count.name)
press(find(job, "停止", ("push button",)))
wait_for("the window to go after stop", lambda: window(app, "喷印") is None and window(app, "打印预览") is None)

# The output pane after the job: its lines in a list, the count in a label of its own.
out = wait_for("the output pane's list", lambda: find(frame, "输出", LISTS))
lines = wait_for("the job's last line in the output pane", lambda: [c.name for c in out] if "喷印停止" in [c.name for c in out] else None)
if any("%d" in line or "%s" in line for line in lines):
    fail("a line with a placeholder: %s" % lines)
pane_count = wait_for("the count beside the list", lambda: find(frame, "喷印计数：", ("label",), prefix=True))
if int(pane_count.name[len("喷印计数："):]) < int(count.name[len("喷印计数："):]):
    fail("the output pane shows %s, the job window %s" % (pane_count.name, count.name))
screenshot("printing")

# 新建, without saving: the pane starts empty.
press(find(frame, "新建", BUTTONS))
prompt = wait_for("the save prompt", lambda: top_level(app, lambda w: find(w, "不保存(N)", ("push button",)) is not None))
press(find(prompt, "不保存(N)", ("push button",)))
wait_for("an empty output pane after 新建", lambda: out.childCount == 0)
wait_for("the count gone after 新建", lambda: find(frame, "喷印计数：", ("label",), prefix=True) is None
         or not find(frame, "喷印计数：", ("label",), prefix=True).getState().contains(pyatspi.STATE_SHOWING))
print("ok: printed through the windows by name; %s; the output pane showed it and 新建 cleared it" % count.name)
