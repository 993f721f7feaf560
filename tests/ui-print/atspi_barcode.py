"""The barcode dialog of a printed label, through the names assistive tools read: the GS1
DataMatrix opened with 编辑元素 shows the serial the next print sends; 数据格式 and its 确定, then 确定:
the document stays clean, saved it keeps the caption's serial, and the next print reads the serial
the dialog showed back from the machine."""
import glob
import json
import os
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui"))
from atspi_drive import application, do, fail, find, press, screenshot, top_level, walk, wait_for, window  # noqa: E402

PID = int(sys.argv[1])
WORK, BIN, LABEL, PRINTS = sys.argv[2:6]

BUTTONS = ("push button", "toggle button", "check box")
app = wait_for("the program on the accessibility bus", lambda: application(PID))
frame = wait_for("the main window", lambda: top_level(app, lambda w: w.getRoleName() == "frame"))
canvas = wait_for("the canvas", lambda: find(frame, "标签编辑区"))


def info(path):
    out = subprocess.run([os.path.join(BIN, "marquill-cli"), "info", "--json", path], capture_output=True, check=True)
    return json.loads(out.stdout)


def serials(path):
    """The counter part's value in the caption and in the barcode."""
    elements = info(path)["elements"]
    return [[e for e in elements if e["kind"] == k][0]["partValue"][1] for k in (7, 6)]


def caption_serial(path):
    return serials(path)[0]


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


def description():
    return canvas.description or ""


# The runs advance the caption's counter; the barcode's own copy of the parts stays where it was
# made.
serial, made_at = serials(LABEL)
if serial <= 1 or made_at != 1:
    fail("the first run left the serials at %d (caption) and %d (barcode)" % (serial, made_at))
before = open(LABEL, "rb").read()

menu("打开(O)")
file_box("打开", LABEL)
wait_for("the label's title", lambda: frame.name.startswith("gs1.hd - "))

# The barcode selected from the keyboard's element order, then 编辑元素.
for _ in range(6):
    if description().startswith("条码，"):
        break
    do(canvas, "下一个元素")
    time.sleep(0.2)
if not description().startswith("条码，"):
    fail("no barcode to select; the canvas says " + description())
do(canvas, "编辑元素")
dialog = wait_for("the dialog 条码属性编辑框", lambda: window(app, "条码属性编辑框"))
data = wait_for("its data field", lambda: find(dialog, "条码数据", ("text",)))
# The caption holds the serial printed last: the dialog shows the one the next print sends.
shown = "(21)%06d" % (serial + 1)
if shown not in data.queryText().getText(0, -1):
    fail("the dialog shows %s, not the next serial %s" % (data.queryText().getText(0, -1), shown))
press(find(dialog, "数据格式", ("push button",)))
rows = wait_for("the dialog 条码数据类型", lambda: window(app, "条码数据类型"))
press(find(rows, "确定", ("push button",)))
wait_for("the data-type dialog to close", lambda: window(app, "条码数据类型") is None)
screenshot("barcode-dialog")
press(find(dialog, "确定", ("push button",)))
wait_for("the barcode dialog to close", lambda: window(app, "条码属性编辑框") is None)
time.sleep(0.3)
if "*" in frame.name:
    fail("confirmed without a change, the document is marked changed: " + frame.name)

# Saved: the serial where the runs left it.
menu("保存(S)")
time.sleep(0.5)
if caption_serial(LABEL) != serial:
    fail("saved after the dialog, the caption's serial is %d, not %d" % (caption_serial(LABEL), serial))

# The next print goes on from there.
press(find(frame, "打印", BUTTONS))
job = wait_for("the window 打印预览", lambda: window(app, "打印预览"))
press(find(job, "开始打印", ("push button",)))
first = os.path.join(PRINTS, "machine1-print*.png")
made = wait_for("a print on the machine", lambda: sorted(glob.glob(first), key=os.path.getmtime))
press(find(frame, "打印", BUTTONS))
job = wait_for("the print-job window again", lambda: window(app, "喷印") or window(app, "打印预览"))
press(find(job, "停止", ("push button",)))
time.sleep(0.3)
read = subprocess.run([os.path.join(BIN, "read-code"), made[0]], capture_output=True, text=True)
if read.returncode != 0:
    fail("no code read in %s" % made[0])
# The next print sends what the dialog showed.
if shown not in read.stdout:
    fail("the first print after the dialog reads %s, not the serial %s" % (read.stdout.strip(), shown))
print("ok: the barcode dialog showed %s, kept serial %06d, and the next print read %s" % (shown, serial, read.stdout.strip()))
