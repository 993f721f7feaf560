"""The run panel, through the names assistive tools read: the printed GS1 label opened, "打印数量"
set to 4 in the panel docked in the main window, its 开始打印 pressed; the print-job window steps
aside, the panel stays, the run stops by itself after 4 products with the count the machine made,
and the next serial follows the last one printed."""
import glob
import os
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui"))
from atspi_drive import application, fail, find, press, screenshot, top_level, walk, wait_for, window  # noqa: E402

PID = int(sys.argv[1])
WORK, BIN, LABEL, PRINTS = sys.argv[2:6]
QUANTITY = 4

BUTTONS = ("push button", "toggle button", "check box")
app = wait_for("the program on the accessibility bus", lambda: application(PID))
frame = wait_for("the main window", lambda: top_level(app, lambda w: w.getRoleName() == "frame"))


def menu(name):
    press(wait_for("the menu entry " + name, lambda: find(frame, name, ("menu item",))))


def file_box(caption, path):
    box = wait_for("the file box " + caption, lambda: window(app, caption))
    edits = [n for n in walk(box) if n.getRoleName() == "text" and n.getState().contains(pyatspi.STATE_EDITABLE)]
    focused = [n for n in edits if n.getState().contains(pyatspi.STATE_FOCUSED)]
    (focused or edits)[-1].queryEditableText().setTextContents(path)
    accept = [n for n in walk(box) if n.getRoleName() == "push button" and n.name.replace("&", "").startswith(("打开", "Open"))]
    press(accept[0])
    wait_for("the file box to close", lambda: window(app, caption) is None)


def showing(node):
    return node is not None and node.getState().contains(pyatspi.STATE_SHOWING)


menu("打开(O)")
file_box("打开", LABEL)
wait_for("the label's title", lambda: frame.name.startswith("gs1.hd - "))

press(find(frame, "打印", BUTTONS))
wait_for("the window 打印预览", lambda: window(app, "打印预览"))
quantity = wait_for("the panel's 打印数量", lambda: find(frame, "打印数量", ("spin button",)))
quantity.queryValue().currentValue = QUANTITY
wait_for("the quantity taken", lambda: int(quantity.queryValue().currentValue) == QUANTITY)
heads = wait_for("head 1 with its port", lambda: find(frame, "第1台机器（串口1）：", ("label",), prefix=True))
if "断开连接" in heads.name:
    fail("an idle head reads as a lost line: " + heads.name)
start = find(frame, "开始打印", ("push button",))
press(start)

# The print-job window steps aside; the panel stays in view.
wait_for("the print-job window to step aside", lambda: window(app, "打印预览") is None and window(app, "喷印") is None)
banner = wait_for("the banner of the run's end", lambda: (lambda b: b if b is not None and "喷印结束" in (b.description or "") else None)(find(frame, "消息", ("label",))), timeout=40)
if not showing(find(frame, "打印数量", ("spin button",))):
    fail("the run panel went out of view")
confirmed = find(frame, "已确认", ("label",))
made = sorted(glob.glob(os.path.join(PRINTS, "machine1-print*.png")), key=os.path.getmtime)
if confirmed.description != "已确认：%d" % QUANTITY or len(made) != QUANTITY:
    fail("the panel says %s and %s; the machine made %d prints" % (confirmed.description, banner.description, len(made)))
screenshot("run-panel")
# The serial goes on from the command line's three prints.
read = subprocess.run([os.path.join(BIN, "read-code"), made[0]], capture_output=True, text=True)
if "(21)000004" not in read.stdout:
    fail("the run's first print reads %s" % read.stdout.strip())
print("ok: the panel stopped after %d prints; %s, the machine made %d" % (QUANTITY, confirmed.description, len(made)))
