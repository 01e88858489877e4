#!/usr/bin/python3
# A screen reader's view of the dialog: the host stand-in shows it on GTK for
# a person (no script), and this client reads every control's role and
# accessible name through AT-SPI, then presses Exit as an assistive tool
# does. Runs inside a D-Bus session of its own (dbus-run-session), on the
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


try:
    dialog = find_dialog(time.time() + 30)
    if dialog is None:
        fail("the dialog never showed on the accessibility bus")
    else:
        nodes = []
        walk(dialog, nodes)
        showing = [n for n in nodes if n.getState().contains(pyatspi.STATE_SHOWING)]
        named = {}
        for n in showing:
            named.setdefault(n.getRoleName(), []).append(n.name)
        # Every control a person can act on says what it is.
        for n in showing:
            if n.getRole() in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_COMBO_BOX,
                               pyatspi.ROLE_PAGE_TAB) and not n.name:
                fail("a %s has no name" % n.getRoleName())
        # Captions without their access-key marks; glyph-only buttons by their hints.
        expected = {
            "push button": ["Exact", "Gap", "Exit Pelmora Zemtar", "Apply current settings to the selected frame",
                            "Go to the previous frame", "Go to the next frame", "Remove the selected frame"],
            "check box": ["Wrap", "Marks"],
            "combo box": ["Select width formatting"],
            "page tab": ["Width", "Height", "Horz", "Vert", "?"],
            "label": ["= 3.81", "= 0.32"],
        }
        for role, names in expected.items():
            for name in names:
                if name not in named.get(role, []):
                    fail("no %s named %r among %r" % (role, name, named.get(role, [])))
        # Exit, pressed as an assistive tool presses it, ends the showing.
        exits = [n for n in showing if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Exit Pelmora Zemtar"]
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
