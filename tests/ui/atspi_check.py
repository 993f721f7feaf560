"""Finds and presses the program's controls by the names assistive tools read: the toolbar
buttons, the menus, the panes, the canvas's actions and the fixed-text dialog."""
import sys
import time

from atspi_drive import application, do, fail, find, press, top_level, unnamed, wait_for, walk

PID = int(sys.argv[1])


app = wait_for("the program on the accessibility bus", lambda: application(PID))
frame = wait_for("the main window", lambda: top_level(app, lambda w: w.getRoleName() == "frame"))

for name in ["新建", "打开", "保存", "剪切", "复制", "粘贴", "无", "固定文本", "日期时间", "计数器", "图形图片",
             "外部数据", "条码数据", "放大", "缩小", "喷印选项", "打印", "打印到文件", "输出文字文件"]:
    if not find(frame, name, ("push button", "toggle button", "check box")):
        fail("no toolbar button %s; buttons: %s" % (name, [(n.name, n.getRoleName()) for n in walk(frame) if n.name in ("固定文本", "无", "日期时间")]))
for name in ["文件(F)", "编辑(E)", "视图", "画笔工具", "查看(V)", "帮助(H)"]:
    if not find(frame, name, ("menu", "menu item")):
        fail("no menu %s; menus: %s" % (name, [(n.name, n.getRoleName()) for n in walk(frame) if "menu" in n.getRoleName()][:12]))
for name in ["标签编辑区", "元素", "输出", "鼠标坐标", "CAP", "NUM", "SCRL"]:
    if not find(frame, name):
        fail("no pane " + name)
canvas = find(frame, "标签编辑区")
# Every control has a name, the fields inside lists and number fields of the quick panel too.
wait_for("the quick-settings panel", lambda: find(frame, "喷印速度", ("spin button", "text")))
if unnamed(frame):
    fail("controls without a name in the main window: %s" % unnamed(frame))

# Place a fixed text: the tool's toggle button, then the canvas's action, then the dialog.
press(find(frame, "固定文本", ("toggle button", "push button", "check box")), ("toggle", "Toggle", "press", "click"))
wait_for("the tool to be taken up", lambda: "放置元素" in [canvas.queryAction().getName(i) for i in range(canvas.queryAction().nActions)])
do(canvas, "放置元素")
dialog = wait_for("the dialog 固定文本", lambda: top_level(app, lambda w: w.name == "固定文本"))
field = wait_for("its text field", lambda: find(dialog, "文本", ("text",)))
field.queryEditableText().setTextContents("ATSPI")
press(find(dialog, "确定", ("push button",)))
wait_for("the dialog to close", lambda: top_level(app, lambda w: w.name == "固定文本") is None)

do(canvas, "下一个元素")
wait_for("the new element selected", lambda: "ATSPI" in (canvas.description or ""))

# Undo from the menu takes it away again; the canvas then has nothing to walk.
press(wait_for("the menu entry 撤销(U)", lambda: find(frame, "撤销(U)", ("menu item",))))
wait_for("the element to go", lambda: "下一个元素" not in [canvas.queryAction().getName(i) for i in range(canvas.queryAction().nActions)])

# Leave through the menu; nothing is left to save.
press(find(frame, "退出(X)", ("menu item",)))
end = time.time() + 20
while time.time() < end and application(PID) is not None:
    time.sleep(0.1)
if application(PID) is not None:
    fail("the program did not end")
print("ok: every control found and pressed by name")
