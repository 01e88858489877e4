#!/usr/bin/python3
# A screen reader's view of the dialog: the host stand-in shows it on GTK for
# a person (no script), and this client reads every control's role and
# accessible name through AT-SPI on every page and in the number editor,
# getting there as an assistive tool does, then presses Exit. Runs inside a D-Bus session of its own (dbus-run-session), on the
# test command's display.
#   accessible_names.py HOST ZEMTAR.so ZEMTAR-gtk.so DOCUMENT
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
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None:
                continue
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


def wait_for(dialog, role, name, deadline):
    while time.time() < deadline:
        if any(n.getRoleName() == role and n.name == name for n in showing_nodes(dialog)):
            return True
        time.sleep(0.1)
    return False


# What an assistive tool does at each stop, and what it must find then:
# captions without their access-key marks, glyph-only buttons and spin
# buttons by their hints. Tabs are chosen as such a tool chooses them.
def press(name):
    def act(showing):
        buttons = [n for n in showing if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == name]
        buttons[0].queryAction().doAction(0)
    return act


def pick_tab(index):
    def act(showing):
        tabs = [n for n in showing if n.getRole() == pyatspi.ROLE_PAGE_TAB_LIST]
        tabs[0].querySelection().selectChild(index)
    return act


stops = [
    ("Width page", None, None, {
        "push button": ["Exact", "Gap", "Exit Pelmora Zemtar", "Apply current settings to the selected frame",
                        "Go to the previous frame", "Go to the next frame", "Remove the selected frame"],
        "check box": ["Wrap", "Marks"],
        "combo box": ["Select width formatting"],
        "page tab": ["Width", "Height", "Horz", "Vert", "?"],
        "label": ["= 3.81", "= 0.32"],
    }),
    ("number editor", press("Exact"), ("push button", "Return to settings group"), {
        "panel": ["Exact Width", "+-1.0", "+-0.10", "+-0.01"],
        "push button": ["Up", "Down", "Return to settings group"],
        "label": ["3.81"],
    }),
    ("Height page", pick_tab(1), ("combo box", "Select height formatting"), {
        "push button": ["Exact", "Gap"],
        "label": ["= 2.00", "= 0.00"],
    }),
    ("Horz page", pick_tab(2), ("combo box", "Select reference object for horizontal position"), {
        "combo box": ["Select horizontal position relative to reference object"],
        "label": ["Rel:", "Pos:"],
    }),
    ("Vert page", pick_tab(3), ("combo box", "Select reference object for vertical position"), {
        "combo box": ["Select vertical position relative to reference object"],
        "check box": ["Lock", "Move"],
        "label": ["Rel:", "Pos:"],
    }),
    ("Info page", pick_tab(4), ("check box", "Show Hints"), {
        "push button": ["Help", "About"],
    }),
]

try:
    dialog = find_dialog(time.time() + 30)
    if dialog is None:
        fail("the dialog never showed on the accessibility bus")
    else:
        showing = []
        for stop, act, sign, expected in stops:
            if act:
                try:
                    act(showing)
                except Exception as e:  # noqa: BLE001  (the test reports what went wrong)
                    fail("%s: the tool could not get there: %s" % (stop, e))
                    break
                if not wait_for(dialog, sign[0], sign[1], time.time() + 10):
                    fail("%s: no %s named %r came" % (stop, sign[0], sign[1]))
            showing = check_stop(stop, dialog, expected)
        # Exit, pressed as an assistive tool presses it, ends the showing.
        exits = [n for n in showing_nodes(dialog)
                 if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Exit Pelmora Zemtar"]
        if exits:
            exits[0].queryAction().doAction(0)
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
