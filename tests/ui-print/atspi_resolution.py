"""A label made at 96 pixels per inch, opened with the program at 120, through the names assistive
tools read: the window 分辨率 offers the conversion and says what it changes; 换算 marks the
document changed, and the next print on the machine scans as the label's code with the serial the
runs went on to."""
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

BUTTONS = ("push button", "toggle button", "check box")
app = wait_for("the program on the accessibility bus", lambda: application(PID))
frame = wait_for("the main window", lambda: top_level(app, lambda w: w.getRoleName() == "frame"))


def menu(name):
    press(wait_for("the menu entry " + name, lambda: find(frame, name, ("menu item",))))


def file_box(caption, path):
    box = wait_for("the file box " + caption, lambda: window(app, caption))
    edits = [n for n in walk(box) if n.getRoleName() == "text" and n.getState().contains(pyatspi.STATE_EDITABLE)]
    if not edits:
        fail("no file name field in " + caption)
    focused = [n for n in edits if n.getState().contains(pyatspi.STATE_FOCUSED)]
    (focused or edits)[-1].queryEditableText().setTextContents(path)
    accept = [n for n in walk(box) if n.getRoleName() == "push button" and n.name.replace("&", "").startswith(("打开", "Open"))]
    if not accept:
        fail("no accept button in " + caption)
    press(accept[0])
    wait_for("the file box to close", lambda: window(app, caption) is None)


def texts(node):
    return " ".join(n.name for n in walk(node) if n.getRoleName() in ("label", "text") and n.name)


menu("120 ppi")
wait_for("the status bar at 120 ppi", lambda: find(frame, "120 ppi"))
menu("打开(O)")
file_box("打开", LABEL)
ask = wait_for("the window 分辨率", lambda: window(app, "分辨率"))
said = texts(ask)
for part in ("这个标签是按96像素每英寸做的，现在是120像素每英寸", "的字号从", "条码的模块仍是原来的整点数"):
    if part not in said:
        fail("the question does not say %s: %s" % (part, said))
screenshot("resolution-question")
press(find(ask, "换算", ("push button",)))
wait_for("the question to close", lambda: window(app, "分辨率") is None)
wait_for("the document marked changed", lambda: "*" in frame.name)

# Printed at 120: the code scans, with the serial after the three the first runs printed.
press(find(frame, "打印", BUTTONS))
job = wait_for("the window 打印预览", lambda: window(app, "打印预览"))
if "这个标签是按" in texts(job):
    fail("the converted label is still refused: " + texts(job))
press(find(job, "开始打印", ("push button",)))
pattern = os.path.join(PRINTS, "machine1-print*.png")
made = wait_for("a print on the machine", lambda: sorted(glob.glob(pattern), key=os.path.getmtime))
press(find(frame, "打印", BUTTONS))
job = wait_for("the print-job window again", lambda: window(app, "喷印") or window(app, "打印预览"))
press(find(job, "停止", ("push button",)))
time.sleep(0.3)
read = subprocess.run([os.path.join(BIN, "read-code"), made[0]], capture_output=True, text=True)
if read.returncode != 0:
    fail("no code read in %s" % made[0])
if "(21)000004" not in read.stdout:
    fail("the first print at 120 ppi reads %s, not the serial (21)000004" % read.stdout.strip())
print("ok: converted to 120 ppi, the next print read %s" % read.stdout.strip())
