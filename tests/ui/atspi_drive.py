"""What the AT-SPI scripts share to drive the program as a screen reader or UI automation does:
finding the program, its windows and controls by the names assistive tools read, and acting on
them. A failure prints "FAIL: ..." and exits 1."""
import os
import subprocess
import sys
import time

import pyatspi


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def wait_for(what, find, timeout=20.0):
    end = time.time() + timeout
    while time.time() < end:
        found = find()
        if found:
            return found
        time.sleep(0.1)
    fail("timed out waiting for " + what)


def application(pid):
    """The program with process id `pid` on the accessibility bus, or None."""
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            pass
    return None


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    try:
        children = list(node)
    except Exception:
        return
    for c in children:
        yield from walk(c, depth + 1)


def find(root, name, roles=None, prefix=False):
    """The first node below `root` named `name` (or whose name starts with it), of one of `roles`."""
    for n in walk(root):
        try:
            matches = n.name.startswith(name) if prefix else n.name == name
            if matches and (roles is None or n.getRoleName() in roles):
                return n
        except Exception:
            pass
    return None


CONTROL_ROLES = {"push button", "toggle button", "check box", "radio button", "text", "spin button", "combo box",
                 "list", "list box", "tree", "tree table", "table", "slider", "menu item", "page tab"}


def unnamed(root):
    """The controls below `root` that show but carry no name: (role, the name of what holds it)."""
    found = []
    for n in walk(root):
        try:
            if n.getRoleName() in CONTROL_ROLES and n.getState().contains(pyatspi.STATE_SHOWING) and not n.name:
                found.append((n.getRoleName(), n.parent.name if n.parent else ""))
        except Exception:
            pass
    return found


def top_level(app, match):
    """The first of the program's windows for which `match` holds, or None. A window that goes
    while they are read is passed over."""
    for w in app:
        try:
            if w is not None and match(w):
                return w
        except Exception:
            pass
    return None


def window(app, name):
    """The program's window `name` while it shows, or None."""
    return top_level(app, lambda w: w.name == name and w.getState().contains(pyatspi.STATE_SHOWING))


def press(node, preferred=("press", "click", "toggle", "Toggle", "Press")):
    """Does the first of the `preferred` actions that `node` has, else its first action."""
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    for want in list(preferred) + names:
        if want in names:
            action.doAction(names.index(want))
            return want
    fail("no action on %s (has %s)" % (node.name, names))


def do(node, name):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if name not in names:
        fail("%s has no action %s (has %s)" % (node.name, name, names))
    action.doAction(names.index(name))


def screenshot(name):
    """The screen as it shows into MARQUILL_SCREENSHOTS/name.png, when that folder is given (the
    README's pictures are taken so); nothing otherwise."""
    folder = os.environ.get("MARQUILL_SCREENSHOTS")
    grab = os.environ.get("MARQUILL_SCREEN_GRAB")
    if not folder or not grab:
        return
    time.sleep(0.5)  # the last repaint reaches the screen
    if subprocess.call([grab, os.path.join(folder, name + ".png")]) != 0:
        fail("cannot take the picture " + name)
