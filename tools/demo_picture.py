"""The manual's picture of a print run: the example label printed on the simulated machines
through the program's own windows, as assistive tools drive them, then stopped; the main window
with the output pane's lines and the count is taken as docs/printing.png."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "ui"))
from atspi_drive import application, find, press, screenshot, top_level, wait_for, window  # noqa: E402

PID = int(sys.argv[1])
PRINTS = sys.argv[2]
BUTTONS = ("push button", "toggle button", "check box")
LISTS = ("list", "list box", "table", "tree table")

app = wait_for("the program on the accessibility bus", lambda: application(PID))
frame = wait_for("the main window", lambda: top_level(app, lambda w: w.getRoleName() == "frame"))
wait_for("the canvas", lambda: find(frame, "标签编辑区"))

press(find(frame, "打印", BUTTONS))
job = wait_for("the window 打印预览", lambda: window(app, "打印预览"))
press(find(job, "开始打印", ("push button",)))
wait_for("three prints on the first machine", lambda: os.path.exists(os.path.join(PRINTS, "machine1-print3.png")))
press(find(frame, "打印", BUTTONS))
job = wait_for("the print-job window again", lambda: window(app, "喷印") or window(app, "打印预览"))
press(find(job, "停止", ("push button",)))
wait_for("the window to go after stop", lambda: window(app, "喷印") is None and window(app, "打印预览") is None)
# A run that moved the counters asks whether the document keeps them: not the example.
end = time.time() + 10
while time.time() < end:
    box = window(app, "提示")
    button = box and (find(box, "不写进文档", ("push button",)) or find(box, "不保留", ("push button",)))
    if button:
        press(button)
        wait_for("the question to go", lambda: window(app, "提示") is None)
        break
    time.sleep(0.1)
out = wait_for("the output pane's list", lambda: find(frame, "输出", LISTS))
wait_for("the job's last line in the output pane", lambda: "喷印停止" in [c.name for c in out])
screenshot("printing")
