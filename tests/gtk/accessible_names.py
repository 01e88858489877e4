#!/usr/bin/python3
# A screen reader's view of the dialog: the host stand-in shows it on GTK for
# a person (no script), and this client reads every control's role,
# accessible name, states, relations and the events it hears through AT-SPI
# on every page and in the number editor, getting there as an assistive tool
# does, then presses Exit. Runs inside a D-Bus session of its own with an
# accessibility bus of its own (private-session.sh), on the test command's
# display.
#   accessible_names.py HOST ZEMTAR.so ZEMTAR-gtk.so DOCUMENT
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

if not os.environ.get("ZEMTAR_TEST_DISPLAY"):
    print("no display for the GTK tests (ZEMTAR_TEST_DISPLAY is not set)")
    sys.exit(0)

import pyatspi  # noqa: E402  (only where the test runs)
from gi.repository import GLib  # noqa: E402

host, library, module, document = sys.argv[1:5]
work = tempfile.mkdtemp(prefix="zemtar-atspi-")
shutil.copy(library, work)
shutil.copy(module, work)
env = dict(os.environ, DISPLAY=os.environ["ZEMTAR_TEST_DISPLAY"], ZEMTAR_BACKEND="gtk")
env.pop("NO_AT_BRIDGE", None)
env.pop("WAYLAND_DISPLAY", None)
proc = subprocess.Popen([host, "--library", os.path.join(work, "ZEMTAR.so"), document], cwd=work, env=env,
                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

failures = []


def fail(text):
    failures.append(text)


def find_dialog(deadline):
    # Our host's dialog only: another program's (an office's, say) may share
    # a bus that is not the session's own.
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is None or app.get_process_id() != proc.pid:
                    continue
            except GLib.GError:
                continue  # an application gone meanwhile
            for frame in app:
                if frame is not None and frame.name == "Ondrik Zemtar":
                    return frame
        time.sleep(0.1)
    return None


def walk(node, out):
    for child in node:
        if child is None:
            continue
        out.append(child)
        walk(child, out)


def showing_nodes(dialog):
    nodes = []
    walk(dialog, nodes)
    return [n for n in nodes if n.getState().contains(pyatspi.STATE_SHOWING)]


def check_stop(stop, dialog, expected):
    showing = showing_nodes(dialog)
    named = {}
    for n in showing:
        named.setdefault(n.getRoleName(), []).append(n.name)
    # Every control a person can act on says what it is.
    for n in showing:
        if n.getRole() in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_COMBO_BOX,
                           pyatspi.ROLE_PAGE_TAB) and not n.name:
            fail("%s: a %s has no name" % (stop, n.getRoleName()))
    for role, names in expected.items():
        for name in names:
            if name not in named.get(role, []):
                fail("%s: no %s named %r among %r" % (stop, role, name, named.get(role, [])))
    return showing


heard = []


def hear(event):
    try:
        source = event.source
        heard.append((event.type, source.getRoleName(), source.name))
    except Exception:  # noqa: BLE001  (an object gone meanwhile says nothing)
        pass


def pump():
    # Events come on the client's main loop.
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(dialog, role, name, deadline):
    while time.time() < deadline:
        pump()
        if any(n.getRoleName() == role and n.name == name for n in showing_nodes(dialog)):
            return True
        time.sleep(0.1)
    return False


def node(showing, role, name):
    found = [n for n in showing if n.getRoleName() == role and n.name == name]
    if not found:
        raise LookupError("no %s named %r" % (role, name))
    return found[0]


# What an assistive tool does at each stop, and what it must find then:
# captions without their access-key marks, glyph-only buttons by their
# hints, lists by their labels, each spin half by what it does and how far,
# its spin button by the value it steps. Tabs are chosen as such a tool
# chooses them.
def press(role, name):
    def act(showing):
        node(showing, role, name).queryAction().doAction(0)
    return act


def pick_tab(index):
    def act(showing):
        tabs = [n for n in showing if n.getRole() == pyatspi.ROLE_PAGE_TAB_LIST]
        tabs[0].querySelection().selectChild(index)
    return act


# A person's key, through XTEST to the dialog's window, which takes the
# keyboard's focus first (there is no window manager to give it).
def key(keysym, times=1):
    def act(showing):
        x11, xtst = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXtst.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
        x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
        xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        d = x11.XOpenDisplay(os.environ["ZEMTAR_TEST_DISPLAY"].encode())
        root = x11.XDefaultRootWindow(d)
        x, y, _, _ = dialog.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        xtst.XTestFakeMotionEvent(d, -1, x + 2, y + 2, 0)
        x11.XSync(d, 0)
        root_ret, child = ctypes.c_ulong(), ctypes.c_ulong()
        n = ctypes.c_int()
        mask = ctypes.c_uint()
        x11.XQueryPointer(d, root, ctypes.byref(root_ret), ctypes.byref(child), ctypes.byref(n), ctypes.byref(n),
                          ctypes.byref(n), ctypes.byref(n), ctypes.byref(mask))
        x11.XSetInputFocus(d, child.value, 2, 0)
        x11.XSync(d, 0)
        time.sleep(0.2)
        code = x11.XKeysymToKeycode(d, keysym)
        for _ in range(times):
            xtst.XTestFakeKeyEvent(d, code, 1, 0)
            xtst.XTestFakeKeyEvent(d, code, 0, 0)
            x11.XSync(d, 0)
            time.sleep(0.1)
        x11.XCloseDisplay(d)
    return act


# Stop, the tool's action, what shows once it has acted, the names that
# must show, the names that must not (what the open editor covers), and the
# one button that reports itself the default.
stops = [
    ("Width page", None, None, {
        "push button": ["Exact", "Gap", "Exit Pelmora Zemtar", "Apply current settings to the selected frame",
                        "Go to the previous frame", "Go to the next frame", "Remove the selected frame"],
        "check box": ["Wrap", "Marks"],
        "combo box": ["Select width formatting"],
        "page tab": ["Width", "Height", "Horz", "Vert", "?"],
        "label": ["= 3.81", "= 0.32"],
    }, {}, "Apply current settings to the selected frame"),
    # The button the keyboard moves the focus to does not become the default.
    ("Exact focused", key(0xff09, 2), ("push button", "Exact"), {
        "push button": ["Exact"],
    }, {}, "Apply current settings to the selected frame"),
    ("number editor", press("push button", "Exact"), ("push button", "Return to settings group"), {
        "panel": ["Exact Width"],
        "push button": ["Up 1.00", "Down 1.00", "Up 0.10", "Down 0.10", "Up 0.01", "Down 0.01",
                        "Return to settings group"],
        "label": ["3.81"],
    }, {"push button": ["Exact", "Gap"], "label": ["= 3.81", "= 0.32"], "combo box": ["Select width formatting"]},
        "Apply current settings to the selected frame"),
    # A spin half pressed by the tool steps once, and the new number is heard.
    ("a step", press("push button", "Up 0.10"), ("label", "3.91"), {
        "label": ["3.91"],
    }, {"label": ["3.81"]}, "Apply current settings to the selected frame"),
    ("Height page", pick_tab(1), ("combo box", "Select height formatting"), {
        "push button": ["Exact", "Gap"],
        "label": ["= 2.00", "= 0.00"],
    }, {"panel": ["Exact Width"]}, "Apply current settings to the selected frame"),
    ("Horz page", pick_tab(2), ("combo box", "Rel:"), {
        "combo box": ["Rel:", "Pos:"],
        "label": ["Rel:", "Pos:"],
    }, {}, "Apply current settings to the selected frame"),
    # A list the keyboard moves the focus to says so.
    ("Horz list focused", key(0xff09), ("combo box", "Rel:"), {
        "combo box": ["Rel:"],
    }, {}, "Apply current settings to the selected frame"),
    ("Vert page", pick_tab(3), ("combo box", "Rel:"), {
        "combo box": ["Rel:", "Pos:"],
        "check box": ["Lock", "Move"],
        "label": ["Rel:", "Pos:"],
    }, {}, "Apply current settings to the selected frame"),
    ("Info page", pick_tab(4), ("check box", "Show Hints"), {
        "push button": ["Help", "About"],
    }, {}, None),
]

# Each label and what it belongs to, both ways, at the stops where they show.
relations = {
    "Width page": [("push button", "Exact", "label", "= 3.81"), ("push button", "Gap", "label", "= 0.32")],
    "number editor": [("panel", "Exact Width", "label", "3.81")],
    "Horz page": [("combo box", "Rel:", "label", "Rel:"), ("combo box", "Pos:", "label", "Pos:")],
}

# The description a list keeps: its hint.
descriptions = {
    "Horz page": [("combo box", "Rel:", "Select reference object for horizontal position"),
                  ("combo box", "Pos:", "Select horizontal position relative to reference object")],
}


def check_more(stop, showing, hidden, default):
    for role, names in hidden.items():
        for name in names:
            if any(n.getRoleName() == role and n.name == name for n in showing):
                fail("%s: the %s %r under the editor is still there for the tool" % (stop, role, name))
    defaults = [n.name for n in showing if n.getState().contains(pyatspi.STATE_IS_DEFAULT)]
    if defaults != ([default] if default else []):
        fail("%s: the default is %r, not %r" % (stop, defaults, default))
    for role, name, label_role, label in relations.get(stop, []):
        try:
            control, tag = node(showing, role, name), node(showing, label_role, label)
        except LookupError as e:
            fail("%s: %s" % (stop, e))
            continue
        by = [t.name for r in control.getRelationSet() if r.getRelationType() == pyatspi.RELATION_LABELLED_BY
              for t in (r.getTarget(i) for i in range(r.getNTargets()))]
        to = [t.name for r in tag.getRelationSet() if r.getRelationType() == pyatspi.RELATION_LABEL_FOR
              for t in (r.getTarget(i) for i in range(r.getNTargets()))]
        if label not in by or name not in to:
            fail("%s: %s %r is labelled by %r, %r labels %r" % (stop, role, name, by, label, to))
    for role, name, description in descriptions.get(stop, []):
        try:
            got = node(showing, role, name).description
        except LookupError as e:
            fail("%s: %s" % (stop, e))
            continue
        if got != description:
            fail("%s: %s %r is described as %r" % (stop, role, name, got))
    if stop == "Exact focused" and not node(showing, "push button", "Exact").getState().contains(
            pyatspi.STATE_FOCUSED):
        fail("%s: the keys did not reach the button" % stop)
    if stop == "Horz list focused":
        if not node(showing, "combo box", "Rel:").getState().contains(pyatspi.STATE_FOCUSED):
            fail("%s: the list with the focus does not say so" % stop)
        if ("object:state-changed:focused", "combo box", "Rel:") not in heard:
            fail("%s: no focus event for the list among %r" % (stop, heard[-10:]))
    if stop == "a step":
        if not any(e[1] == "label" and e[2] == "3.91" for e in heard):
            fail("%s: the new number was not heard: %r" % (stop, heard[-10:]))


def visit_stops(dialog):
    pyatspi.Registry.registerEventListener(hear, "object:property-change:accessible-name",
                                           "object:text-changed", "object:state-changed:focused")
    showing = []
    for stop, act, sign, expected, hidden, default in stops:
        if act:
            try:
                act(showing)
            except Exception as e:  # noqa: BLE001  (the test reports what went wrong)
                fail("%s: the tool could not get there: %s" % (stop, e))
                return
            if not wait_for(dialog, sign[0], sign[1], time.time() + 10):
                fail("%s: no %s named %r came" % (stop, sign[0], sign[1]))
            # What the action set off has come to the client.
            end = time.time() + 0.5
            while time.time() < end:
                pump()
                time.sleep(0.05)
        showing = check_stop(stop, dialog, expected)
        check_more(stop, showing, hidden, default)
    # Exit, pressed as an assistive tool presses it, ends the showing.
    exits = [n for n in showing_nodes(dialog)
             if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Exit Pelmora Zemtar"]
    if exits:
        exits[0].queryAction().doAction(0)


try:
    dialog = find_dialog(time.time() + 30)
    if dialog is None:
        fail("the dialog never showed on the accessibility bus")
    else:
        try:
            visit_stops(dialog)
        except GLib.GError as e:
            # The host (or its bridge) went: what it printed says why.
            fail("the accessibility bus lost the host: %s (host running: %s)" % (e, proc.poll() is None))
    try:
        out, err = proc.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        proc.kill()
        out, err = proc.communicate()
        fail("the host did not end after Exit was pressed")
    if proc.returncode != 0 or "\nexit\n" not in out:
        fail("the host ended with %s:\n%s%s" % (proc.returncode, out, err))
finally:
    if proc.poll() is None:
        proc.kill()
    shutil.rmtree(work, ignore_errors=True)

for f in failures:
    print("FAIL: " + f)
if failures:
    sys.exit(1)
print("every control named")
