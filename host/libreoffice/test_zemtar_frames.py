"""Tests of zemtar_frames.py against a headless LibreOffice Writer.

Each office runs with a fresh profile, listens on 127.0.0.1 only and is killed
at the end. Test documents are made here, in a temporary folder. The macro runs
as a user would start it from outside (a process of its own, over a UNO
connection) with a user played by an automation script, and once inside the
office, as Tools > Macros runs it. With --desktop, only the sessions in a
desktop office with its GTK interface, on a display of their own with a
window manager (Xvfb and openbox; run it in a D-Bus session of its own, as
CTest does).

    /usr/bin/python3 test_zemtar_frames.py --library build/default/lib/ZEMTAR.so
    dbus-run-session -- /usr/bin/python3 test_zemtar_frames.py --library ... --desktop
"""

import argparse
import ctypes
import glob
import importlib.util
import os
import pwd
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from unittest import mock
from decimal import ROUND_HALF_UP, Decimal

import uno
import unohelper
from com.sun.star.awt import XCallback
from com.sun.star.beans import PropertyValue

HERE = os.path.dirname(os.path.abspath(__file__))
MACRO = os.path.join(HERE, "zemtar_frames.py")
PYTHON = "/usr/bin/python3"
LIBRARY = None  # set by main()
EXTENSION = None  # set by main()
OFFICE_START_SECONDS = 90
MACRO_SECONDS = 120

# Writer's measurement units (FieldUnit) and what the dialog shows for them.
UNITS = {"inch": (8, 2540.0, 0.01, "1.00"), "cm": (2, 1000.0, 0.01, "2.00"),
         "pt": (6, 2540.0 / 72, 0.1, "70.00"), "pica": (7, 2540.0 / 6, 0.01, "6.00")}

# Every property the macro maps, read back after reopening.
PLAIN = ("AnchorType", "TextWrap", "WidthType", "Width", "RelativeWidth", "SizeType", "Height", "RelativeHeight",
         "HoriOrient", "HoriOrientRelation", "PageToggle", "LeftMargin", "RightMargin", "VertOrient",
         "VertOrientRelation", "TopMargin", "BottomMargin")
LOCK = "zemtar:lock-anchor"
RUNNING = []  # offices to end, whatever stops the run


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


def enum(group, name):
    return uno.Enum("com.sun.star.text." + group, name)


def const(group, name):
    return uno.getConstantByName("com.sun.star.text.%s.%s" % (group, name))


FIX, MIN = const("SizeType", "FIX"), const("SizeType", "MIN")
H = {n: const("HoriOrientation", n) for n in ("NONE", "LEFT", "RIGHT", "CENTER")}
V = {n: const("VertOrientation", n) for n in ("NONE", "TOP", "BOTTOM")}
R = {n: const("RelOrientation", n) for n in ("FRAME", "PRINT_AREA", "PAGE_FRAME", "PAGE_PRINT_AREA")}
R_ALL = {n: const("RelOrientation", n)
         for n in ("FRAME", "PRINT_AREA", "CHAR", "PAGE_LEFT", "PAGE_RIGHT", "FRAME_LEFT", "FRAME_RIGHT",
                   "PAGE_FRAME", "PAGE_PRINT_AREA", "TEXT_LINE", "PAGE_PRINT_AREA_BOTTOM", "PAGE_PRINT_AREA_TOP")}


def make_profile(profile, unit, items=""):
    """A fresh user profile whose Writer measures in unit; items are more of
    the registry's items."""
    os.makedirs(os.path.join(profile, "user"))
    with open(os.path.join(profile, "user", "registrymodifications.xcu"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<oor:items xmlns:oor="http://openoffice.org/2001/registry" '
                'xmlns:xs="http://www.w3.org/2001/XMLSchema" '
                'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">\n'
                '<item oor:path="/org.openoffice.Office.Writer/Layout/Other">'
                '<prop oor:name="MeasureUnit" oor:op="fuse"><value>%d</value></prop></item>\n'
                '%s</oor:items>\n' % (UNITS[unit][0], items))


class Office:
    """One soffice process with a fresh profile (or the one given, which it
    leaves in place), on a free port of 127.0.0.1."""

    MODE = ("--headless", "--invisible", "--nodefault")
    PROFILE_ITEMS = ""

    def __init__(self, unit="cm", env=None, user_scripts=False, unset=(), profile=None, documents=()):
        self.dir = tempfile.mkdtemp(prefix="zemtar-lo-")
        self.profile = profile or os.path.join(self.dir, "profile")
        if profile is None:
            make_profile(self.profile, unit, self.PROFILE_ITEMS)
        if user_scripts:
            # Installed as the README tells a user to.
            scripts = os.path.join(self.profile, "user", "Scripts", "python")
            os.makedirs(scripts)
            shutil.copy(MACRO, scripts)
            shutil.copy(LIBRARY, os.path.join(scripts, "ZEMTAR.so"))
            for module in glob.glob(os.path.join(os.path.dirname(LIBRARY), "ZEMTAR-*.so")):
                shutil.copy(module, scripts)
            help_dir = os.path.join(os.path.dirname(LIBRARY), "help")
            if os.path.isdir(help_dir):
                shutil.copytree(help_dir, os.path.join(scripts, "help"))
        environ = dict(os.environ, **(env or {}))
        for name in unset:
            environ.pop(name, None)
        self.port = free_port()
        self.log = open(os.path.join(self.dir, "soffice.log"), "w+")
        self.process = subprocess.Popen(
            ["soffice", *self.MODE, "--nologo", "--norestore", "--nolockcheck",
             "-env:UserInstallation=" + uno.systemPathToFileUrl(self.profile),
             "--accept=socket,host=127.0.0.1,port=%d;urp;StarOffice.ComponentContext" % self.port, *documents],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT,
            env=environ, start_new_session=True)
        RUNNING.append(self)
        try:
            self.ctx = self._connect()
            self.desktop = self.ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", self.ctx)
        except BaseException:
            self.stop()
            raise

    def _connect(self):
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + OFFICE_START_SECONDS
        while True:
            try:
                return resolver.resolve(
                    "uno:socket,host=127.0.0.1,port=%d;urp;StarOffice.ComponentContext" % self.port)
            except Exception:
                if self.process.poll() is not None:
                    raise RuntimeError("soffice ended at start (%s)" % self.process.returncode)
                if time.monotonic() > deadline:
                    raise RuntimeError("soffice did not answer within %d s" % OFFICE_START_SECONDS)
                time.sleep(0.2)

    def stop(self):
        if self not in RUNNING:
            return
        RUNNING.remove(self)
        if self.process.poll() is None:
            def terminate():
                try:
                    self.desktop.terminate()
                except Exception:
                    pass
            # A document left modified asks "Save changes?"; under the Qt
            # interface that box, asked from the caller's thread, never ends.
            ender = threading.Thread(target=terminate, daemon=True)
            ender.start()
            ender.join(20)
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                pass
        # Whatever is left of the session it started, soffice.bin included.
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait(timeout=20)
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)

    def output(self):
        self.log.flush()
        with open(self.log.name) as f:
            return f.read()

    def open(self, path, hidden=True):
        return self.desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0,
                                                 (prop("Hidden", hidden),))

    def new_document(self, path, frames, paragraphs=14):
        """A document of paragraphs and frames, saved as ODF: frames are
        (name, paragraph index or None for the page, properties)."""
        doc = self.desktop.loadComponentFromURL("private:factory/swriter", "_blank", 0, (prop("Hidden", True),))
        text = doc.Text
        cursor = text.createTextCursor()
        for i in range(paragraphs):
            text.insertString(cursor, "Paragraph %d: some words for the frames to stand beside and wrap." % i, False)
            if i + 1 < paragraphs:
                text.insertControlCharacter(cursor, 0, False)
        for name, paragraph, props in frames:
            frame = doc.createInstance("com.sun.star.text.TextFrame")
            frame.Name = name
            at = text.createTextCursor()
            at.gotoStart(False)
            for _ in range(paragraph or 0):
                at.gotoNextParagraph(False)
            text.insertTextContent(at, frame, False)
            if paragraph is None:
                frame.AnchorType = enum("TextContentAnchorType", "AT_PAGE")
            # No border unless the case gives one: sizes are shown with it.
            for side in ("Left", "Right", "Top", "Bottom"):
                frame.setPropertyValue(side + "Border", uno.createUnoStruct("com.sun.star.table.BorderLine2"))
                frame.setPropertyValue(side + "BorderDistance", 0)
            for key, value in props.items():
                if key == LOCK:
                    set_lock(frame, value)
                else:
                    frame.setPropertyValue(key, value)
            frame.Text.setString("Text of " + name)
        doc.storeToURL(uno.systemPathToFileUrl(path), (prop("FilterName", "writer8"),))
        doc.close(True)

    def frames(self, path):
        """Every frame's mapped properties, as the reopened document has them."""
        doc = self.open(path)
        try:
            return {n: snapshot(doc.TextFrames.getByName(n)) for n in doc.TextFrames.getElementNames()}
        finally:
            doc.close(True)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def set_lock(frame, value):
    uda = frame.UserDefinedAttributes
    data = uno.createUnoStruct("com.sun.star.xml.AttributeData")
    data.Namespace, data.Type, data.Value = "urn:zemtar:frame", "CDATA", value
    uda.insertByName(LOCK, data)
    frame.UserDefinedAttributes = uda


def snapshot(frame):
    s = {}
    for p in PLAIN:
        v = frame.getPropertyValue(p)
        s[p] = v.value if hasattr(v, "value") else v
    # A position counts only where it is a distance; otherwise the layout fills it in.
    if frame.HoriOrient == H["NONE"]:
        s["HoriOrientPosition"] = frame.HoriOrientPosition
    if frame.VertOrient == V["NONE"]:
        s["VertOrientPosition"] = frame.VertOrientPosition
    if s["AnchorType"] == "AT_PAGE":
        s["AnchorPageNo"] = frame.AnchorPageNo
    else:
        c = frame.Anchor.getText().createTextCursorByRange(frame.Anchor)
        c.gotoStartOfParagraph(False)
        c.gotoEndOfParagraph(True)
        s["anchor paragraph"] = c.getString()
    uda = frame.UserDefinedAttributes
    s["lock"] = uda.getByName(LOCK).Value if uda.hasByName(LOCK) else None
    s["text"] = frame.Text.getString()
    return s


def shown(hmm, per_unit):
    """What the dialog shows for a measure: two decimals, a negative one as the office wrote it."""
    text = "%.2f" % Decimal(repr(hmm / per_unit)).quantize(Decimal("0.01"), rounding=ROUND_HALF_UP)
    return text.rstrip("0").rstrip(".") if hmm < 0 else text


# The test document: three frames, made in an order other than their document
# order (Caption, anchored to page 1; Picture, paragraph 2; Note, paragraph 6).
THREE = [
    ("Note", 6, {"TextWrap": enum("WrapTextMode", "DYNAMIC"), "WidthType": FIX, "Width": 4445,
                 "SizeType": MIN, "Height": 1000, "HoriOrient": H["NONE"], "HoriOrientPosition": -1500,
                 "HoriOrientRelation": R["FRAME"], "LeftMargin": 200, "RightMargin": 200,
                 "VertOrient": V["TOP"], "VertOrientRelation": R["PAGE_FRAME"], "TopMargin": 100,
                 "BottomMargin": 100}),
    ("Picture", 2, {"TextWrap": enum("WrapTextMode", "PARALLEL"), "WidthType": FIX, "Width": 3810,
                    "SizeType": FIX, "Height": 2500, "HoriOrient": H["RIGHT"], "PageToggle": True,
                    "HoriOrientRelation": R["PAGE_PRINT_AREA"], "LeftMargin": 320, "RightMargin": 320,
                    "VertOrient": V["NONE"], "VertOrientPosition": 1270, "VertOrientRelation": R["FRAME"],
                    "TopMargin": 0, "BottomMargin": 0, LOCK: "true"}),
    ("Caption", None, {"TextWrap": enum("WrapTextMode", "NONE"), "WidthType": MIN, "Width": 5000,
                       "SizeType": FIX, "Height": 1500, "HoriOrient": H["CENTER"],
                       "HoriOrientRelation": R["PAGE_FRAME"], "LeftMargin": 0, "RightMargin": 0,
                       "VertOrient": V["BOTTOM"], "VertOrientRelation": R["PAGE_PRINT_AREA"], "TopMargin": 250,
                       "BottomMargin": 250}),
]


class OfficeTest(unittest.TestCase):
    unit = "cm"
    office = None

    @classmethod
    def setUpClass(cls):
        cls.office = Office(cls.unit)

    @classmethod
    def tearDownClass(cls):
        if cls.office:
            cls.office.stop()

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zemtar-test-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        # A copy of its own, so that the settings file it writes stays here.
        os.makedirs(os.path.join(self.dir, "lib"))
        self.library = os.path.join(self.dir, "lib", "ZEMTAR.so")
        shutil.copy(LIBRARY, self.library)
        self.doc = os.path.join(self.dir, "frames.odt")

    def run_macro(self, script, document=None, port=None, expect_ok=True, env=None):
        """The macro from outside; script None plays no user, env changes its
        environment (a value None removes the variable)."""
        args = []
        if script is not None:
            args = ["--script", os.path.join(self.dir, "user.script")]
            with open(args[1], "w") as f:
                f.write(script)
        environ = dict(os.environ)
        for name, value in (env or {}).items():
            environ.pop(name, None) if value is None else environ.__setitem__(name, value)
        p = subprocess.run(
            [PYTHON, MACRO, "--connect", "127.0.0.1:%d" % (port or self.office.port), "--library", self.library,
             *args, "--document", document or self.doc],
            stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=MACRO_SECONDS, env=environ)
        if expect_ok:
            self.assertEqual(p.returncode, 0, "macro failed:\n" + p.stdout + p.stderr)
        return p

    def assertFramesEqual(self, actual, expected):
        self.assertEqual(sorted(actual), sorted(expected))
        for name in expected:
            for key in expected[name]:
                self.assertEqual(actual[name].get(key), expected[name][key], "%s: %s" % (name, key))
            self.assertEqual(sorted(actual[name]), sorted(expected[name]), name)

    def assertNear(self, value, wanted, what):
        # The office keeps lengths in twips (1.76 hundredths of a millimetre).
        self.assertLessEqual(abs(value - wanted), 2, "%s: %s, not about %s" % (what, value, wanted))


def visited(stdout):
    return re.findall(r'^frame \d+ of \d+: "([^"]+)"(?:;.*)?$', stdout, re.M)


class ScriptedUser(OfficeTest):
    """A user edits the three frames; the reopened document holds just that."""

    def test_edits_reach_the_saved_document(self):
        self.office.new_document(self.doc, THREE)
        before = self.office.frames(self.doc)
        p = self.run_macro("""
# Caption (anchored to page 1): height At Least, then Paragraph with Move.
expect WidthDDB.text "Auto"
tab TabSet1 " Height "
expect HeightLabel.caption "= 1.50"
pick HeightDDB "At Least"
tab TabSet1 "  Vert  "
expect VertPosDDB.text "Bottom"
pick VertRelDDB "Paragraph"
expect VertMoveCB.checked true
click BtnApply
expect VertRelDDB.text "Paragraph"
click BtnNext
# Picture: its width with the spin buttons, its position Center.
tab TabSet1 " Width "
expect WidthLabel.caption "= 3.81"
click WidthBtn
spin NumSB3 up
spin NumSB2 up
click NumSetBtn
expect WidthLabel.caption "= 3.92"
tab TabSet1 "  Horz  "
expect HorzPosDDB.text "Outside"
pick HorzPosDDB "Center"
click BtnApply
click BtnNext
# Note: an exact position in centimetres, and a gap.
expect HorzPosDDB.text "-1.5"
click HorzPosLbl
spin NumSB1 up
spin NumSB1 up
spin NumSB1 up
click NumSetBtn
expect HorzPosDDB.text "1.50"
tab TabSet1 " Height "
click HeightGapBtn
spin NumSB2 up
spin NumSB2 up
click NumSetBtn
expect HeightGapLabel.caption "= 0.30"
click BtnApply
click BtnExit
""")
        self.assertEqual(visited(p.stdout), ["Caption", "Caption", "Picture", "Picture", "Note", "Note"])
        after = self.office.frames(self.doc)
        expected = {n: dict(v) for n, v in before.items()}

        caption = expected["Caption"]
        caption.update(SizeType=MIN, AnchorType="AT_PARAGRAPH", VertOrient=V["NONE"], VertOrientPosition=0,
                       VertOrientRelation=R["FRAME"])
        del caption["AnchorPageNo"]
        caption["anchor paragraph"] = after["Caption"].get("anchor paragraph")
        self.assertTrue(caption["anchor paragraph"].startswith("Paragraph "), caption["anchor paragraph"])

        self.assertNear(after["Picture"]["Width"], 3920, "Picture width")
        expected["Picture"].update(Width=after["Picture"]["Width"], HoriOrient=H["CENTER"], PageToggle=False)

        note = expected["Note"]
        self.assertNear(after["Note"]["HoriOrientPosition"], 1500, "Note position")
        self.assertNear(after["Note"]["TopMargin"], 300, "Note gap")
        note.update(HoriOrientPosition=after["Note"]["HoriOrientPosition"], TopMargin=after["Note"]["TopMargin"],
                    BottomMargin=after["Note"]["TopMargin"])
        self.assertFramesEqual(after, expected)

    def test_previous_next_and_remove(self):
        self.office.new_document(self.doc, THREE)
        before = self.office.frames(self.doc)
        p = self.run_macro("""
click BtnPrev
click BtnNext
click BtnNext
click BtnNext
click BtnPrev
expect WidthLabel.caption "= 3.81"
click BtnRemove
expect message "Confirm" "Remove selected frame"
click MessageDlg.No
expect WidthLabel.caption "= 3.81"
click BtnRemove
click MessageDlg.Yes
expect WidthLabel.caption "= 4.45"
click BtnPrev
click BtnExit
""")
        self.assertEqual(visited(p.stdout),
                         ["Caption", "Caption", "Picture", "Note", "Note", "Picture", "Note", "Caption"])
        self.assertIn("no previous frame", p.stdout)
        self.assertIn("no next frame", p.stdout)
        del before["Picture"]
        self.assertFramesEqual(self.office.frames(self.doc), before)

    def test_marks_switch_the_view(self):
        self.office.new_document(self.doc, THREE)
        doc = self.office.open(self.doc)
        self.addCleanup(doc.close, True)
        view = doc.getCurrentController().getViewSettings()
        self.assertFalse(view.ShowNonprintingCharacters)
        # Open in the office: the macro works on that document and leaves it open.
        self.run_macro("click TextMarksCB\nclick BtnExit\n")
        self.assertTrue(view.ShowNonprintingCharacters)
        self.assertFalse(doc.isModified())
        self.run_macro("expect TextMarksCB.checked false\nclick BtnExit\n")
        self.assertFalse(view.ShowNonprintingCharacters)


# Frames with settings that the dialog cannot show: Odd has several, By
# character is anchored to a character.
UNSHOWN = [
    ("Odd", 3, {"WidthType": FIX, "Width": 3000, "RelativeWidth": 50, "SizeType": FIX, "Height": 2000,
                "TextWrap": enum("WrapTextMode", "THROUGH"), "HoriOrient": H["LEFT"],
                "HoriOrientRelation": R["PRINT_AREA"], "LeftMargin": 100, "RightMargin": 300,
                "VertOrient": V["TOP"], "VertOrientRelation": R["PAGE_PRINT_AREA"]}),
    ("By character", 5, {"AnchorType": enum("TextContentAnchorType", "AT_CHARACTER"),
                         "TextWrap": enum("WrapTextMode", "PARALLEL"), "WidthType": FIX, "Width": 3000,
                         "HoriOrientRelation": R["FRAME"], "VertOrientRelation": R["FRAME"]}),
]
ODD_WORDS = ("its width is 50% of the paragraph area", "text runs through it (wrap Through)",
             "its left and right spacing differ (0.1 cm, 0.3 cm)")
BY_CHARACTER_WORDS = "it is anchored to a character (kept while Move with text stays checked)"


# The dialog's reference for each relation the office offers: (horizontal,
# vertical) for a frame anchored to a paragraph, then for one anchored to the
# page. 0 Margin, 1 Page, 2 Column or Paragraph.
REFERENCES = {
    "FRAME": (2, 2, 1, 1), "PRINT_AREA": (2, 2, 0, 0), "CHAR": (2, 2, 1, 1), "PAGE_LEFT": (1, 1, 1, 1),
    "PAGE_RIGHT": (1, 1, 1, 1), "FRAME_LEFT": (2, 2, 1, 1), "FRAME_RIGHT": (2, 2, 1, 1),
    "PAGE_FRAME": (1, 1, 1, 1), "PAGE_PRINT_AREA": (0, 0, 0, 0), "TEXT_LINE": (2, 2, 1, 1),
    "PAGE_PRINT_AREA_BOTTOM": (0, 0, 0, 0), "PAGE_PRINT_AREA_TOP": (0, 0, 0, 0)}
# What a picked reference writes.
PICKED = {0: "PAGE_PRINT_AREA", 1: "PAGE_FRAME", 2: "FRAME"}
# Orientations and the position word shown for each; with PageToggle, LEFT
# and RIGHT are Inside and Outside.
HORI_WORDS = [("LEFT", "Left"), ("RIGHT", "Right"), ("CENTER", "Center"), ("INSIDE", "Inside"),
              ("OUTSIDE", "Outside"), ("FULL", "Left"), ("LEFT_AND_WIDTH", "Left"), ("NONE", "0.50")]
VERT_WORDS = [("TOP", "Top"), ("CENTER", "Center"), ("BOTTOM", "Bottom"), ("CHAR_TOP", "Top"),
              ("CHAR_CENTER", "Center"), ("CHAR_BOTTOM", "Bottom"), ("LINE_TOP", "Top"), ("LINE_CENTER", "Center"),
              ("LINE_BOTTOM", "Bottom"), ("NONE", "0.50")]


def relation_frames():
    """A frame for every relation on both sides, anchored to a paragraph and
    to the page, each with another orientation; a first paragraph frame
    takes the Move box's first tick."""
    frames = [("Starter", 1, {"VertOrientRelation": const("RelOrientation", "FRAME")})]
    for i, name in enumerate(REFERENCES):
        hori, vert = HORI_WORDS[i % len(HORI_WORDS)][0], VERT_WORDS[i % len(VERT_WORDS)][0]
        props = {"HoriOrientRelation": const("RelOrientation", name), "VertOrientRelation":
                 const("RelOrientation", name), "HoriOrient": const("HoriOrientation", hori),
                 "VertOrient": const("VertOrientation", vert), "HoriOrientPosition": 500,
                 "VertOrientPosition": 500, "WidthType": FIX, "Width": 2000}
        frames.append(("Para " + name, 2 + i % 10, dict(props)))
        frames.append(("Page " + name, None, dict(props)))
    return frames


def printed(stdout):
    """{frame: {control.property: value}} of the print lines, by the frame shown."""
    out, frame = {}, None
    for line in stdout.splitlines():
        title = re.match(r'^frame \d+ of \d+: "([^"]*)"', line)
        if title:
            frame = title.group(1)
        value = re.match(r"^\s*= (\w+\.\w+) (.*)$", line)
        if value and frame:
            out.setdefault(frame, {})[value.group(1)] = value.group(2).strip('"')
    return out


class RelationsAndOrientations(OfficeTest):
    """Every relation and orientation of the office is shown as the nearest
    reference and word, goes back exactly as it was when left alone, and a
    reference the user picks is written."""

    def setUp(self):
        super().setUp()
        self.office.new_document(self.doc, relation_frames())
        self.before = self.office.frames(self.doc)
        self.count = len(self.before)

    def walk(self, each):
        return self.run_macro((each + "click BtnNext\n") * self.count + "click BtnExit\n")

    def wanted(self, frame, side):
        """The reference the table gives for the relation the frame holds:
        the office keeps in a file only the relations it offers there."""
        names = {v: k for k, v in R_ALL.items()}
        held = self.before[frame]["HoriOrientRelation" if side == "Horz" else "VertOrientRelation"]
        return REFERENCES[names[held]][2 * (self.before[frame]["AnchorType"] == "AT_PAGE") + (side == "Vert")]

    def framed(self):
        return [f for f in self.before if f != "Starter"]

    def test_shown_as_the_nearest_and_kept_when_left_alone(self):
        p = self.walk("print HorzRelDDB.itemindex\nprint VertRelDDB.itemindex\nprint HorzPosDDB.text\n"
                      "print VertPosDDB.text\nclick BtnApply\n")
        seen = printed(p.stdout)
        hori = {const("HoriOrientation", n): w for n, w in HORI_WORDS}
        vert = {const("VertOrientation", n): w for n, w in VERT_WORDS}
        relations = {"Horz": set(), "Vert": set()}
        for frame in self.framed():
            got, held = seen[frame], self.before[frame]
            for side in ("Horz", "Vert"):
                self.assertEqual(int(got[side + "RelDDB.itemindex"]), self.wanted(frame, side), (frame, side))
                relations[side].add(held[side[:4].replace("Horz", "Hori") + "OrientRelation"])
            self.assertEqual(got["HorzPosDDB.text"], hori[held["HoriOrient"]], frame)
            self.assertEqual(got["VertPosDDB.text"], vert[held["VertOrient"]], frame)
        # Every relation the office offers on each side was among them.
        self.assertEqual(len(relations["Horz"]), 9, relations)
        self.assertEqual(len(relations["Vert"]), 8, relations)
        # Nothing to name, nothing to tell.
        self.assertNotIn("not in the dialog", p.stdout)
        self.assertNotIn("zemtar_frames:", p.stderr)
        self.assertFramesEqual(self.office.frames(self.doc), self.before)

    def test_a_picked_reference_is_written(self):
        # Each reference picked on every frame in turn; a frame that showed
        # it already keeps its relation exactly (nothing changed).
        for side, prop in (("Horz", "HoriOrientRelation"), ("Vert", "VertOrientRelation")):
            page = '"  Horz  "' if side == "Horz" else '"  Vert  "'
            for ref in (0, 1, 2):
                with self.subTest(side=side, ref=ref):
                    self.office.new_document(self.doc, relation_frames())
                    # Picking Margin or Page clears Move: the next frame
                    # should find it ticked again, as the first one did.
                    again = "click VertMoveCB\n" if side == "Vert" and ref != 2 else ""
                    self.walk("tab TabSet1 %s\npick %sRelDDB %d\nclick BtnApply\n%s" % (page, side, ref, again))
                    after = self.office.frames(self.doc)
                    for frame in self.framed():
                        # On a page the office writes the paragraph's areas
                        # as the page's, which they are there.
                        same = {R_ALL["FRAME"]: R_ALL["PAGE_FRAME"], R_ALL["PRINT_AREA"]: R_ALL["PAGE_PRINT_AREA"]} \
                            if after[frame]["AnchorType"] == "AT_PAGE" else {}
                        meaning = lambda rel: same.get(rel, rel)
                        wanted = self.before[frame][prop] if self.wanted(frame, side) == ref else R_ALL[PICKED[ref]]
                        self.assertEqual(meaning(after[frame][prop]), meaning(wanted), frame)
                        if side == "Horz":
                            other = "VertOrientRelation"
                            self.assertEqual(meaning(after[frame][other]), meaning(self.before[frame][other]), frame)


def title_line(output, name):
    """The first title line of the frame of that name."""
    found = re.search(r'^frame \d+ of \d+: "%s".*$' % re.escape(name), output, re.M)
    return found.group(0) if found else ""


class SettingsTheDialogCannotShow(OfficeTest):
    def test_shown_reported_and_kept(self):
        self.office.new_document(self.doc, UNSHOWN)
        before = self.office.frames(self.doc)
        p = self.run_macro("""
expect WidthDDB.text "Exactly"
expect TextWrapCB.checked false
click WidthBtn
spin NumSB2 up
click NumSetBtn
pick WidthDDB "Auto"
click TextWrapCB
tab TabSet1 "  Horz  "
expect HorzRelDDB.text "Column"
expect HorzPosDDB.text "Left"
pick HorzRelDDB "Page"
tab TabSet1 " Height "
pick HeightDDB "At Least"
click BtnApply
click BtnNext
# Anchored to a character: shown as moving with the text, and kept so.
tab TabSet1 "  Vert  "
expect VertMoveCB.checked true
click TextWrapCB
click BtnApply
click BtnExit
""")
        # Named once, in the frame's first title line; no box before the
        # dialog. A change the user made to it is told after Apply.
        odd = title_line(p.stdout, "Odd")
        self.assertTrue(odd.startswith('frame 1 of 2: "Odd"; not in the dialog, kept: '), odd)
        for words in ODD_WORDS:
            self.assertIn(words, odd)
            self.assertNotIn(words, p.stderr)
        self.assertEqual(len(re.findall(r'^frame 1 of 2: "Odd"', p.stdout, re.M)), 2)
        self.assertEqual(len(re.findall(r'^frame 1 of 2: "Odd"; not in the dialog', p.stdout, re.M)), 1)
        self.assertEqual(title_line(p.stdout, "By character"),
                         'frame 2 of 2: "By character"; not in the dialog, kept: ' + BY_CHARACTER_WORDS)
        self.assertNotIn("The dialog cannot show this", p.stderr)
        self.assertIn('Frame "Odd": the wrap and width are left as they are', p.stderr)
        # The reference picked is written; the settings not shown are kept.
        before["Odd"].update(SizeType=MIN, HoriOrientRelation=R["PAGE_FRAME"])
        before["By character"]["TextWrap"] = "NONE"
        self.assertFramesEqual(self.office.frames(self.doc), before)


class NothingToDo(OfficeTest):
    """Failures say why and leave the document file as it was."""

    def assertUntouched(self, p, message, stat):
        self.assertEqual(p.returncode, 1, p.stdout + p.stderr)
        self.assertIn(message, p.stderr)
        now = os.stat(self.doc)
        self.assertEqual((now.st_size, now.st_mtime_ns), stat)

    def test_failures(self):
        script = 'expect WidthDDB.text "Exactly"\nclick BtnApply\nclick BtnExit\n'
        no_display = {"DISPLAY": None, "WAYLAND_DISPLAY": None}
        # A display that nothing serves: the library can show no dialog there.
        dead_display = {"DISPLAY": ":65535", "WAYLAND_DISPLAY": None, "ZEMTAR_BACKEND": None}
        headless = dict(dead_display, ZEMTAR_BACKEND="headless")
        cases = [
            ("no frames", [], None, script, None, "The document has no text frames; nothing was changed."),
            ("office unreachable", THREE, free_port(), script, None, "Cannot reach LibreOffice at 127.0.0.1:"),
            ("script fails", THREE, None, script, None,
             'user.script:1: expected WidthDDB.text "Exactly", shown "Auto"'),
            # A NUL would end the text handed over there, unseen.
            ("script with a NUL byte", THREE, None, "click BtnApply\r\n  click \0BtnExit\n", None,
             'user.script:2: "click" holds a NUL byte at column 9'),
            ("no display", THREE, None, None, no_display,
             "There is no display to show the Zemtar dialog on (neither DISPLAY nor WAYLAND_DISPLAY is set), so "
             "nothing was changed. To play the user with an automation script instead, name one with --script"),
            # Each with what the user can do about it.
            ("no dialog without the module", THREE, None, None, dead_display,
             "The Zemtar dialog could not be shown here: its GTK back-end, %s, is missing beside the library; "
             "build ZEMTAR with GTK 3's development packages installed (libgtk-3-dev, libxtst-dev) and keep "
             "ZEMTAR-gtk.so beside ZEMTAR.so. So nothing was changed. To play the user with an automation script "
             "instead, name one with --script" % os.path.join(self.dir, "lib", "ZEMTAR-gtk.so")),
            ("no dialog when headless is asked for", THREE, None, None, headless,
             "The Zemtar dialog could not be shown here: ZEMTAR_BACKEND is set to headless, which shows no "
             "window; unset it. So nothing was changed."),
        ]
        for what, frames, port, script, env, message in cases:
            with self.subTest(what):
                self.office.new_document(self.doc, frames)
                stat = os.stat(self.doc)
                stat = (stat.st_size, stat.st_mtime_ns)
                started = time.monotonic()
                p = self.run_macro(script, port=port, expect_ok=False, env=env)
                self.assertUntouched(p, message, stat)
                self.assertLess(time.monotonic() - started, 30)
                self.assertFalse(os.path.exists(os.path.join(self.dir, "lib", "ZEMTAR.INI")))


IN_OFFICE_MACRO = "vnd.sun.star.script:zemtar_frames.py$zemtar_frames?language=Python&location=user"


def frames_of(doc):
    """Every frame's mapped properties, as the open document has them now."""
    return {n: snapshot(doc.TextFrames.getByName(n)) for n in doc.TextFrames.getElementNames()}


class InTheOffice(OfficeTest):
    """Run as Tools > Macros runs it: from the user's macro folder, on the open document."""

    @classmethod
    def setUpClass(cls):
        cls.script = os.path.join(tempfile.mkdtemp(prefix="zemtar-script-"), "in-office.script")
        cls.office = Office(cls.unit, env={"ZEMTAR_SCRIPT": cls.script}, user_scripts=True)

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(os.path.dirname(cls.script), ignore_errors=True)

    def open_shown(self, frames, selected):
        self.office.new_document(self.doc, frames)
        # Shown, so that it is the office's current document, as the one a user works in.
        doc = self.office.open(self.doc, hidden=False)
        self.addCleanup(doc.close, True)
        doc.getCurrentController().select(doc.TextFrames.getByName(selected))
        return doc, doc.getScriptProvider().getScript(IN_OFFICE_MACRO)

    def invoke(self, macro, script):
        """Runs the macro as a caller over UNO does; the office's output of that run."""
        with open(self.script, "w") as f:
            f.write(script)
        mark = len(self.office.output())
        macro.invoke((), (), ())
        return self.office.output()[mark:]

    def test_runs_on_the_selected_frame_twice(self):
        doc, macro = self.open_shown(THREE, "Note")
        # The second run loads the library again into the same office.
        for wrap in ("NONE", "PARALLEL"):
            out = self.invoke(macro, "click TextWrapCB\nclick BtnApply\nclick BtnExit\n")
            self.assertEqual(doc.TextFrames.getByName("Note").TextWrap.value, wrap)
            self.assertEqual(visited(out), ["Note", "Note"])
            # A caller over UNO runs on a thread of the office's bridge; the
            # dialog is shown from the office's main thread.
            self.assertIn("called on another thread; runs on the office's main thread", out)
        self.assertTrue(doc.isModified())
        self.assertEqual(doc.TextFrames.getByName("Picture").TextWrap.value, "PARALLEL")
        # The undo steps live in the office: each run's Apply is one.
        um = doc.getUndoManager()
        self.assertEqual(um.getAllUndoActionTitles(), ('Zemtar: frame "Note"',) * 2)
        um.undo()
        self.assertEqual(doc.TextFrames.getByName("Note").TextWrap.value, "NONE")

    def test_unshown_named_once_and_no_box(self):
        doc, macro = self.open_shown(UNSHOWN, "Odd")
        out = self.invoke(macro, "click BtnNext\nclick BtnPrev\nclick BtnExit\n")
        self.assertEqual(visited(out), ["Odd", "By character", "Odd"])
        self.assertEqual(len(re.findall(r'"Odd"; not in the dialog, kept: ', out)), 1)
        self.assertIn('"By character"; not in the dialog, kept: ' + BY_CHARACTER_WORDS, out)
        self.assertNotIn("zemtar_frames: Frame", out)
        self.assertFalse(doc.isModified())


class NoDisplayInTheOffice(OfficeTest):
    """Inside an office with no display, and no script to play the user."""

    @classmethod
    def setUpClass(cls):
        cls.office = Office(cls.unit, user_scripts=True, unset=("DISPLAY", "WAYLAND_DISPLAY", "ZEMTAR_SCRIPT"))

    def test_says_why_and_changes_nothing(self):
        self.office.new_document(self.doc, THREE)
        doc = self.office.open(self.doc, hidden=False)
        self.addCleanup(doc.close, True)
        before = frames_of(doc)
        doc.getScriptProvider().getScript(IN_OFFICE_MACRO).invoke((), (), ())
        out = self.office.output()
        self.assertIn("zemtar_frames: There is no display to show the Zemtar dialog on (neither DISPLAY nor "
                      "WAYLAND_DISPLAY is set), so nothing was changed. To play the user with an automation "
                      "script instead, start the office with ZEMTAR_SCRIPT naming it", out)
        self.assertNotIn("ODZEMTARDLG", out)
        self.assertFalse(doc.isModified())
        self.assertFramesEqual(frames_of(doc), before)
        self.assertEqual(doc.getUndoManager().getAllUndoActionTitles(), ())


class Undo(OfficeTest):
    """Each Apply that writes, and each removal, is one step of the office's
    Undo list, named after the frame; the macro runs from outside, on a
    document open in the office, and has ended before Undo is asked for."""

    def run_on_open(self, script):
        self.office.new_document(self.doc, THREE)
        doc = self.office.open(self.doc)
        self.addCleanup(doc.close, True)
        before = frames_of(doc)
        self.run_macro(script)
        return doc, doc.getUndoManager(), before, frames_of(doc)

    def test_one_undo_takes_back_one_apply(self):
        doc, um, before, applied = self.run_on_open("""
# Caption, anchored to the page: At Least, and moved with the paragraph.
tab TabSet1 " Height "
pick HeightDDB "At Least"
tab TabSet1 "  Vert  "
pick VertRelDDB "Paragraph"
expect VertMoveCB.checked true
click BtnApply
click BtnNext
# Picture: no wrap, wider, centred, its anchor not locked, and on the page.
click TextWrapCB
tab TabSet1 " Width "
click WidthBtn
spin NumSB3 up
click NumSetBtn
tab TabSet1 "  Horz  "
pick HorzPosDDB "Center"
tab TabSet1 "  Vert  "
click VertAnchorCB
click VertMoveCB
click BtnApply
# An Apply that changes nothing is no step.
click BtnApply
click BtnExit
""")
        for name, keys in (("Caption", ("SizeType", "AnchorType", "VertOrientRelation")),
                           ("Picture", ("TextWrap", "Width", "HoriOrient", "PageToggle", "lock", "AnchorType"))):
            for key in keys:
                self.assertNotEqual(applied[name].get(key), before[name].get(key), "%s: %s" % (name, key))
        self.assertEqual(um.getAllUndoActionTitles(), ('Zemtar: frame "Picture"', 'Zemtar: frame "Caption"'))
        um.undo()
        self.assertFramesEqual(frames_of(doc), dict(before, Caption=applied["Caption"]))
        self.assertEqual(um.getAllRedoActionTitles(), ('Zemtar: frame "Picture"',))
        um.redo()
        self.assertFramesEqual(frames_of(doc), applied)
        um.undo()
        um.undo()
        self.assertFramesEqual(frames_of(doc), before)

    def test_removal_is_one_step(self):
        doc, um, before, after = self.run_on_open("""
click BtnNext
click TextWrapCB
click BtnApply
click BtnRemove
click MessageDlg.Yes
click BtnExit
""")
        self.assertNotIn("Picture", after)
        self.assertEqual(um.getAllUndoActionTitles(),
                         ('Zemtar: remove frame "Picture"', 'Zemtar: frame "Picture"'))
        um.undo()
        applied = dict(before["Picture"], TextWrap="NONE")
        self.assertFramesEqual(frames_of(doc), dict(before, Picture=applied))
        # The frame that came back is a new object; its Apply's step finds it.
        um.undo()
        self.assertFramesEqual(frames_of(doc), before)
        um.redo()
        um.redo()
        self.assertFramesEqual(frames_of(doc), after)


_MACRO_MODULE = []


def macro_module():
    """The macro, imported into this process."""
    if not _MACRO_MODULE:
        spec = importlib.util.spec_from_file_location("zemtar_frames_here", MACRO)
        module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(module)
        _MACRO_MODULE.append(module)
    return _MACRO_MODULE[0]


class WhileTheDialogWaits(OfficeTest):
    """The office runs other callers while the dialog waits; the macro reads
    the document again after the showing. Here another caller changes the
    document inside the first showing, after the user's command."""

    def session(self, doc, script, during):
        zf = macro_module()

        class Interrupted(zf.ZemtarLibrary):
            def __init__(self, path):
                super().__init__(path)
                showing, calls = self.ODZEMTARDLG, []

                def dlg(keep):
                    result = showing(keep)
                    if not calls:
                        calls.append(keep)
                        during(doc)
                    return result
                self.ODZEMTARDLG = dlg

        said, logged = [], []
        with mock.patch.object(zf, "ZemtarLibrary", Interrupted):
            outcome = zf.edit_frames(doc, self.library, script, "user.script", say=said.append, log=logged.append,
                                     undo=zf.UndoSteps(self.office.ctx))
        return outcome, "\n".join(said), logged

    def test_changes_by_another_caller(self):
        def remove(doc):
            doc.TextFrames.getByName("Picture").dispose()

        def wrap_through(doc):
            doc.TextFrames.getByName("Picture").TextWrap = enum("WrapTextMode", "THROUGH")

        # (what, during the showing, script, the outcome's message, what the user is told, Picture afterwards)
        cases = [
            ("frame removed", remove, 'click TextWrapCB\nclick BtnApply\nexpect WidthLabel.caption "= 4.45"\n'
             'click BtnExit\n', "", 'Frame "Picture" went while the dialog was open; nothing was applied to it.',
             None),
            ("frame changed", wrap_through, 'click TextWrapCB\ntab TabSet1 "  Horz  "\npick HorzPosDDB "Center"\n'
             'click BtnApply\nclick BtnExit\n', "", 'Frame "Picture": the wrap is left as it is',
             {"TextWrap": "THROUGH", "HoriOrient": H["CENTER"], "PageToggle": False}),
            ("document closed", lambda doc: doc.close(True), "click TextWrapCB\nclick BtnApply\nclick BtnExit\n",
             "The document was closed while Zemtar worked on it; nothing more was changed.",
             "The document was closed", ()),
        ]
        for what, during, script, message, told, picture in cases:
            with self.subTest(what):
                self.office.new_document(self.doc, THREE)
                doc = self.office.open(self.doc)
                doc.getCurrentController().select(doc.TextFrames.getByName("Picture"))
                before = frames_of(doc)
                outcome, said, _ = self.session(doc, script, during)
                self.assertEqual(outcome.message, message)
                self.assertIn(told, said)
                if picture == ():
                    continue  # closed
                expected = dict(before)
                if picture is None:
                    del expected["Picture"]
                else:
                    expected["Picture"] = dict(before["Picture"], **picture)
                self.assertFramesEqual(frames_of(doc), expected)
                doc.close(True)


EXTENSION_ID = "org.zemtar.frames"
UNOPKG_SECONDS = 120


def unopkg(profile, *args):
    """unopkg on a test profile, as the profile's user would run it. It
    refuses root without --shared, which would install for the whole
    machine, so root runs it as nobody, who gets the profile's folder."""
    kwargs = {}
    if os.geteuid() == 0:
        nobody = pwd.getpwnam("nobody")
        top = os.path.dirname(profile)
        for root, dirs, files in os.walk(top):
            for name in [root] + [os.path.join(root, n) for n in dirs + files]:
                os.lchown(name, nobody.pw_uid, nobody.pw_gid)
        kwargs = dict(user=nobody.pw_uid, group=nobody.pw_gid, extra_groups=[])
    return subprocess.run(["unopkg", *args, "-env:UserInstallation=" + uno.systemPathToFileUrl(profile)],
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=UNOPKG_SECONDS,
                          env=dict(os.environ, HOME=os.path.dirname(profile)), **kwargs)


def menu_entries(office):
    """(merge point, command URL) of each menu entry that the extension adds."""
    provider = office.ctx.ServiceManager.createInstanceWithContext(
        "com.sun.star.configuration.ConfigurationProvider", office.ctx)
    merging = provider.createInstanceWithArguments(
        "com.sun.star.configuration.ConfigurationAccess",
        (prop("nodepath", "/org.openoffice.Office.Addons/AddonUI/OfficeMenuBarMerging"),))
    if not merging.hasByName(EXTENSION_ID):
        return []
    entries = []
    for part in (merging.getByName(EXTENSION_ID).getByName(n) for n in
                 merging.getByName(EXTENSION_ID).getElementNames()):
        items = part.getByName("MenuItems")
        entries += [(part.getByName("MergePoint"), items.getByName(n).getByName("URL"))
                    for n in items.getElementNames()]
    return entries


def macro_libraries(office):
    """The path of each library of the user's macros (My Macros in the macro
    selector), to the depth of a package's macro files."""
    factory = office.ctx.getValueByName("/singletons/com.sun.star.script.browse.theBrowseNodeFactory")
    places = []

    def walk(node, path):
        for child in node.getChildNodes():
            place = path + (child.getName(),)
            places.append(place)
            if len(place) < 3 and place[0] == "user":
                walk(child, place)

    walk(factory.createView(0), ())  # BrowseNodeFactoryViewTypes.MACROSELECTOR
    return places


class SecondRequest(unittest.TestCase):
    """A request while a session edits frames changes nothing and says where
    the open dialog is."""

    def test_names_the_document_being_edited(self):
        zf = macro_module()

        class Doc:
            def __init__(self, title):
                self.title = title

            def getTitle(self):
                if self.title is None:
                    raise RuntimeError("no title")
                return self.title

        cases = [("Report.odt", 'Zemtar is already editing frames of "Report.odt"; finish that first: its dialog '
                                "stands over that document's window."),
                 (None, "Zemtar is already editing frames; finish that first.")]
        for title, message in cases:
            with self.subTest(title=title):
                logged = []
                inner = []

                def edit(*_args, **_kwargs):
                    zf._session(Doc("Other.odt"), logged.append)
                    inner.append(True)

                with mock.patch.object(zf, "edit_frames", edit), mock.patch.object(zf, "has_display", lambda: False):
                    zf._session(Doc(title), logged.append)
                self.assertEqual(inner, [True])
                self.assertEqual(logged, ["zemtar_frames: " + message])
                self.assertEqual(zf._SESSION_STATE.title, "")
                self.assertTrue(zf._SESSION.acquire(blocking=False))
                zf._SESSION.release()


class Extension(unittest.TestCase):
    """zemtar.oxt as a user installs it: unopkg add into a fresh profile, the
    macro run through its menu entry's command, unopkg remove."""

    def setUp(self):
        if not os.path.isfile(EXTENSION):
            self.fail("no extension package at %s; build it first" % EXTENSION)
        self.dir = tempfile.mkdtemp(prefix="zemtar-oxt-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.profile = os.path.join(self.dir, "profile")
        make_profile(self.profile, "cm")
        # Renamed, as a browser renames a second download. (The office
        # cannot install a package of macros from a file name with a blank.)
        self.oxt = os.path.join(self.dir, "zemtar(1).oxt")
        shutil.copy(EXTENSION, self.oxt)
        self.script = os.path.join(self.dir, "user.script")
        self.doc = os.path.join(self.dir, "frames.odt")

    def test_installed_run_from_its_menu_entry_and_removed(self):
        added = unopkg(self.profile, "add", self.oxt)
        self.assertEqual(added.returncode, 0, added.stdout + added.stderr)
        self.assertIn("Identifier: " + EXTENSION_ID, unopkg(self.profile, "list").stdout)
        with open(self.script, "w") as f:
            f.write("click TextWrapCB\nclick BtnApply\nclick BtnExit\n")
        office = Office(env={"ZEMTAR_SCRIPT": self.script}, unset=("ZEMTAR_LIBRARY",), profile=self.profile)
        try:
            [(merge_point, url)] = menu_entries(office)
            self.assertTrue(merge_point.startswith(".uno:FormatMenu\\"), merge_point)
            self.assertEqual(url, "service:org.zemtar.frames.Command?edit")
            office.new_document(self.doc, THREE)
            doc = office.open(self.doc, hidden=False)
            doc.getCurrentController().select(doc.TextFrames.getByName("Note"))
            # Where Tools > Macros > Run Macro lists it: My Macros, the
            # package under its file's name, the macro file.
            self.assertIn(("user", os.path.basename(self.oxt), "zemtar_frames"), macro_libraries(office))
            helper = office.ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.DispatchHelper",
                                                                         office.ctx)
            helper.executeDispatch(doc.getCurrentController().getFrame(), url, "", 0, ())
            self.assertEqual(visited(office.output()), ["Note", "Note"])
            self.assertEqual(doc.TextFrames.getByName("Note").TextWrap.value, "NONE")
            self.assertEqual(doc.getUndoManager().getAllUndoActionTitles(), ('Zemtar: frame "Note"',))
            doc.close(True)
        finally:
            office.stop()
        # The library that ran is the package's: its settings file and its
        # help are beside it, in the profile's copy of the package.
        [lib] = glob.glob(os.path.join(self.profile, "user", "uno_packages", "cache", "uno_packages", "*",
                                       "zemtar(1).oxt", "lib"))
        self.assertTrue(os.path.isfile(os.path.join(lib, "ZEMTAR.INI")))
        if os.path.isdir(os.path.join(os.path.dirname(LIBRARY), "help")):
            self.assertTrue(os.path.isfile(os.path.join(lib, "help", "pages.txt")))

        removed = unopkg(self.profile, "remove", EXTENSION_ID)
        self.assertEqual(removed.returncode, 0, removed.stdout + removed.stderr)
        self.assertNotIn(EXTENSION_ID, unopkg(self.profile, "list").stdout)
        office = Office(profile=self.profile)
        try:
            self.assertEqual(menu_entries(office), [])
        finally:
            office.stop()


def round_trip_case(unit):
    per_unit, step, default = UNITS[unit][1:]

    class RoundTrip(OfficeTest):
        def test_apply_at_once_keeps_every_setting(self):
            self.office.new_document(self.doc, THREE)
            before = self.office.frames(self.doc)
            length = lambda name, key: shown(before[name][key], per_unit)
            width = length("Picture", "Width")
            self.run_macro("""
expect WidthLabel.caption "= %s"
tab TabSet1 " Height "
expect HeightLabel.caption "= %s"
tab TabSet1 "  Vert  "
expect VertPosDDB.text "Bottom"
expect VertRelDDB.text "Margin"
click BtnApply
click BtnNext
expect VertRelDDB.text "Paragraph"
expect VertPosDDB.text "%s"
tab TabSet1 " Width "
expect WidthLabel.caption "= %s"
click WidthBtn
spin NumSB3 up
click NumSetBtn
click BtnApply
click BtnNext
tab TabSet1 "  Horz  "
expect HorzPosDDB.text "%s"
expect HorzRelDDB.text "Column"
click BtnApply
click BtnExit
""" % (default, length("Caption", "Height"), length("Picture", "VertOrientPosition"), width,
       length("Note", "HoriOrientPosition")))
            after = self.office.frames(self.doc)
            self.assertNear(after["Picture"]["Width"], round((float(width) + step) * per_unit), "Picture width")
            before["Picture"]["Width"] = after["Picture"]["Width"]
            self.assertFramesEqual(after, before)

        def test_sizes_count_the_border_spacing(self):
            # As the office's own frame dialog shows them: with the spacing
            # to the contents and the lines on both sides.
            line = uno.createUnoStruct("com.sun.star.table.BorderLine2")
            line.LineWidth, line.OuterLineWidth = 35, 35
            self.office.new_document(self.doc, [("Boxed", 3, {
                "WidthType": FIX, "Width": 3000, "SizeType": MIN, "Height": 800, "LeftBorderDistance": 250,
                "RightBorderDistance": 300, "TopBorderDistance": 200, "BottomBorderDistance": 150,
                "LeftBorder": line, "RightBorder": line, "TopBorder": line, "BottomBorder": line})])
            before = self.office.frames(self.doc)
            doc = self.office.open(self.doc)
            sides = {"Width": 250 + 300 + 2 * 35, "Height": 200 + 150 + 2 * 35}
            # What the office keeps of them, rounded to twips.
            box = doc.TextFrames.getByName("Boxed")
            space = lambda side: box.getPropertyValue(side + "BorderDistance") + \
                box.getPropertyValue(side + "Border").LineWidth
            kept = {"Width": space("Left") + space("Right"), "Height": space("Top") + space("Bottom")}
            doc.close(True)
            self.assertLessEqual(abs(kept["Width"] - sides["Width"]), 4, kept)
            width, height = (shown(before["Boxed"][k] + kept[k], per_unit) for k in ("Width", "Height"))
            self.run_macro("""
expect WidthLabel.caption "= %s"
click BtnApply
tab TabSet1 " Height "
expect HeightLabel.caption "= %s"
click HeightBtn
spin NumSB3 up
click NumSetBtn
click BtnApply
click BtnExit
""" % (width, height))
            after = self.office.frames(self.doc)
            # Left alone, the width stays exactly; the height is written
            # without the border, as the property holds it.
            self.assertEqual(after["Boxed"]["Width"], before["Boxed"]["Width"])
            self.assertNear(after["Boxed"]["Height"], round((float(height) + step) * per_unit) - kept["Height"],
                            "Boxed height")

    RoundTrip.unit = unit
    RoundTrip.__name__ = RoundTrip.__qualname__ = "RoundTrip_" + unit
    return RoundTrip


for _unit in UNITS:
    globals()["RoundTrip_" + _unit] = round_trip_case(_unit)


# ---------------------------------------------------------------- on the desktop

class DesktopOffice(Office):
    """An office with its GTK interface on the test display, no first-start
    boxes. It opens its document itself, in a Writer window: one opened over
    UNO in a fresh profile came up a few pixels small, and the office's main
    thread once waited for good on a menu that the caller's thread set up."""

    MODE = ("--writer",)

    def document(self, path):
        """The document the office opened, once it has."""
        url = uno.systemPathToFileUrl(path)
        deadline = time.monotonic() + OFFICE_START_SECONDS
        while time.monotonic() < deadline:
            components = self.desktop.getComponents().createEnumeration()
            while components.hasMoreElements():
                doc = components.nextElement()
                if getattr(doc, "URL", None) == url and doc.getCurrentController() is not None:
                    return doc
            time.sleep(0.2)
        raise RuntimeError("the office did not open %s within %d s" % (path, OFFICE_START_SECONDS))
    def cpu_share(self, seconds):
        """The share of one core that the office's process used over the seconds."""
        def used():
            total = 0
            for stat in glob.glob("/proc/[0-9]*/stat"):
                try:
                    with open(stat) as f:
                        fields = f.read().rsplit(")", 1)[1].split()
                except OSError:
                    continue
                # After the name: [3] the session, [11] and [12] user and system ticks.
                if int(fields[3]) == self.process.pid:
                    total += int(fields[11]) + int(fields[12])
            return total
        start = used()
        time.sleep(seconds)
        return (used() - start) / os.sysconf("SC_CLK_TCK") / seconds

    PROFILE_ITEMS = ('<item oor:path="/org.openoffice.Office.Common/Misc">'
                     '<prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>\n'
                     '<item oor:path="/org.openoffice.Office.Common/Misc">'
                     '<prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>\n')


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


IS_VIEWABLE = 2


class X11:
    """What the X server says of toplevel windows, through Xlib itself, and
    a person's pointer through XTEST."""

    def __init__(self, display):
        import ctypes.util
        self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.POINTER(ctypes.c_ulong)] * 2 + [
            ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)), ctypes.POINTER(ctypes.c_uint)]
        self.x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
        self.x.XGetTransientForHint.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)]
        self.x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
        self.x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                                 ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                                                 ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
        self.x.XInternAtom.restype = ctypes.c_ulong
        self.x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
            ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        self.x.XSetErrorHandler.restype = ctypes.c_void_p
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.display = self.x.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError("cannot open the display " + display)
        # A window that goes while it is looked at is no reason to end.
        self._ignore = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda _d, _e: 0)
        self.x.XSetErrorHandler(self._ignore)
        self.root = self.x.XDefaultRootWindow(self.display)

    def close(self):
        self.x.XCloseDisplay(self.display)

    def _children(self, window):
        root, parent, children, count = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.POINTER(ctypes.c_ulong)(), \
            ctypes.c_uint()
        if not self.x.XQueryTree(self.display, window, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(count)):
            return []
        windows = [children[i] for i in range(count.value)]
        if children:
            self.x.XFree(children)
        return windows

    def client_list(self):
        """The window manager's managed windows (_NET_CLIENT_LIST); None without one."""
        atom = self.x.XInternAtom(self.display, b"_NET_CLIENT_LIST", 0)
        kind, fmt, count, after, data = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong(), \
            ctypes.c_void_p()
        if self.x.XGetWindowProperty(self.display, self.root, atom, 0, 4096, 0, 0, ctypes.byref(kind),
                                     ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(after),
                                     ctypes.byref(data)) != 0 or not data.value:
            return None
        windows = list(ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[:count.value]) if fmt.value == 32 else []
        self.x.XFree(data)
        return windows if kind.value else None

    def toplevels(self):
        """{window: (name, the window it stands over or 0)} of every toplevel:
        the managed ones under a window manager, the root's children without."""
        windows = self.client_list()
        if windows is None:
            windows = self._children(self.root)
        out = {}
        for w in windows:
            name, owner = ctypes.c_char_p(), ctypes.c_ulong(0)
            # The name's memory is Xlib's; it is not given back (a few bytes per look).
            self.x.XFetchName(self.display, w, ctypes.byref(name))
            self.x.XGetTransientForHint(self.display, w, ctypes.byref(owner))
            out[w] = ((name.value or b"").decode("latin-1"), owner.value)
        return out

    def managed(self, window):
        """The window manager's window that holds the window (itself, or one
        it lies in), or None."""
        clients = set(self.client_list() or ())
        for _ in range(64):
            if window in clients:
                return window
            root, parent, children, count = ctypes.c_ulong(), ctypes.c_ulong(), \
                ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
            if not self.x.XQueryTree(self.display, window, ctypes.byref(root), ctypes.byref(parent),
                                     ctypes.byref(children), ctypes.byref(count)):
                return None
            if children:
                self.x.XFree(children)
            if parent.value in (0, root.value):
                return None
            window = parent.value
        return None

    def popups(self):
        """The viewable override-redirect children of the root: menus, hints."""
        shown = set()
        for w in self._children(self.root):
            a = XWindowAttributes()
            if self.x.XGetWindowAttributes(self.display, w, ctypes.byref(a)) and a.map_state == IS_VIEWABLE \
                    and a.override_redirect:
                shown.add(w)
        return shown

    def geometry(self, window):
        """(x, y, width, height) of the window on the screen."""
        a = XWindowAttributes()
        if not self.x.XGetWindowAttributes(self.display, window, ctypes.byref(a)):
            return None
        x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        self.x.XTranslateCoordinates(self.display, window, self.root, 0, 0, ctypes.byref(x), ctypes.byref(y),
                                     ctypes.byref(child))
        return x.value, y.value, a.width, a.height

    def key(self, keysym):
        code = self.x.XKeysymToKeycode(self.display, keysym)
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x.XSync(self.display, 0)

    def click(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1, 0)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 0, 0)
        self.x.XSync(self.display, 0)


class Desktop:
    """A display of the tests' own with a window manager on it, as a person's
    desktop has: Xvfb and openbox, ended with the tests."""

    SIZE = "1024x768x24"

    def __init__(self):
        self.processes = []
        read, write = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", self.SIZE, "-nolisten", "tcp"],
                                pass_fds=(write,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        self.processes.append(xvfb)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            self.stop()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=dict(os.environ, DISPLAY=self.display),
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              start_new_session=True)
        self.processes.append(wm)
        x = X11(self.display)
        try:
            deadline = time.monotonic() + 10
            while x.client_list() is None:
                if time.monotonic() > deadline or wm.poll() is not None:
                    self.stop()
                    raise RuntimeError("openbox did not start on " + self.display)
                time.sleep(0.05)
        finally:
            x.close()

    def stop(self):
        for p in reversed(self.processes):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        self.processes = []


DIALOG_TITLE = "Ondrik Zemtar"

# The office's desktop interfaces the sessions run under: its name for
# SAL_USE_VCLPLUGIN, the module it loads and the package that holds it.
OFFICE_INTERFACES = {"gtk3": ("libvclplug_gtk3lo.so", "libreoffice-gtk3"),
                     "kf5": ("libvclplug_kf5lo.so", "libreoffice-kf5")}


def interface_installed(name):
    return os.path.exists(os.path.join("/usr/lib/libreoffice/program", OFFICE_INTERFACES[name][0]))


class OnTheDesktop(OfficeTest):
    """A person's session in a desktop office: the macro from the user's macro
    folder through the script provider, on the document in the office's
    window; the user played through the GTK back-end's real input by the
    script ZEMTAR_SCRIPT names; the document saved, and checked reopened.
    Under the office's GTK 3 interface here; the subclasses below run the
    same under its other interfaces."""

    INTERFACE = "gtk3"
    # Whether a caller from outside is served while the dialog shows: the
    # office's lock is let go in our loop only where its interface hands
    # GTK the lock (gtk3).
    SERVED_WHILE_SHOWN = True
    MENUS_BLOCKED = True
    MENU_SEEN_AFTER = True

    @classmethod
    def setUpClass(cls):
        if not interface_installed(cls.INTERFACE):
            raise unittest.SkipTest("the office's %s interface is not installed (%s)"
                                    % (cls.INTERFACE, OFFICE_INTERFACES[cls.INTERFACE][1]))
        cls.work = tempfile.mkdtemp(prefix="zemtar-desktop-")
        cls.script = os.path.join(cls.work, "desktop.script")
        # The desktop's browser: a stand-in that notes each page it is asked for.
        cls.opened = os.path.join(cls.work, "opened.txt")
        viewer = os.path.join(cls.work, "bin", "xdg-open")
        os.makedirs(os.path.dirname(viewer))
        with open(viewer, "w") as f:
            f.write("#!/bin/sh\necho \"$@\" >> '%s'\n" % cls.opened)
        os.chmod(viewer, 0o755)
        cls.desktop = Desktop()
        cls.env = {"ZEMTAR_SCRIPT": cls.script, "ZEMTAR_BACKEND": "gtk", "SAL_USE_VCLPLUGIN": cls.INTERFACE,
                   "DISPLAY": cls.desktop.display,
                   "PATH": os.path.dirname(viewer) + os.pathsep + os.environ.get("PATH", "")}
        # The test documents are made and read back by a headless office: a
        # desktop office aborted on a hidden document closed over UNO while
        # its main thread still set up that document's menu.
        cls.files = Office(cls.unit)

    @classmethod
    def tearDownClass(cls):
        cls.files.stop()
        cls.desktop.stop()
        shutil.rmtree(cls.work, ignore_errors=True)

    def desktop_office(self, *documents, person=False):
        """The office with the documents open; with person, no script plays
        the user: the test does, through XTEST."""
        env = {k: v for k, v in self.env.items() if not (person and k == "ZEMTAR_SCRIPT")}
        unset = ("WAYLAND_DISPLAY", "ZEMTAR_LIBRARY") + (("ZEMTAR_SCRIPT",) if person else ())
        self.office = DesktopOffice(self.unit, env=env, user_scripts=True, documents=documents, unset=unset)
        self.addCleanup(self.office.stop)
        found = [self.office.document(d) for d in documents]
        return found[0] if len(found) == 1 else found

    def test_no_office_window_takes_input_while_the_dialog_shows(self):
        other = os.path.join(self.work, "other.odt")
        self.files.new_document(self.doc, THREE)
        self.files.new_document(other, [])
        doc, second = self.desktop_office(self.doc, other, person=True)
        x = X11(self.desktop.display)
        self.addCleanup(x.close)
        # Side by side, so that a click can reach each.
        for d, bounds in ((doc, (0, 0, 600, 700)), (second, (620, 0, 400, 700))):
            window = d.getCurrentController().getFrame().getContainerWindow()
            window.IsMaximized = False
            window.setPosSize(*bounds, 15)  # 15: POSSIZE
        handle = lambda d: d.getCurrentController().getFrame().getContainerWindow().getWindowHandle(
            uno.ByteSequence(b""), 6).WindowHandle
        time.sleep(1.0)
        # The window manager's windows: under the Qt interface the handle is
        # a child of the document's window, below its menu bar.
        top = lambda d: x.managed(handle(d)) or handle(d)
        doc_box, second_box = x.geometry(top(doc)), x.geometry(top(second))
        # The macro works on the office's current document: the first.
        window = doc.getCurrentController().getFrame().getContainerWindow()
        for _ in range(50):
            window.toFront()
            window.setFocus()
            time.sleep(0.1)
            if self.office.desktop.getCurrentComponent() == doc:
                break
        def state():
            ctl = doc.getCurrentController()
            selection = ctl.getSelection()
            return {"undo": doc.getUndoManager().getAllUndoActionTitles(), "text": hash(doc.Text.getString()),
                    "selected": getattr(selection, "Name", None) if selection.supportsService(
                        "com.sun.star.text.TextFrame") else "not a frame",
                    "other cursor": second.getCurrentController().getViewCursor().getPosition().Y,
                    "current": self.office.desktop.getCurrentComponent() == doc}

        seen = {}
        enabled = lambda: [d.getCurrentController().getFrame().getContainerWindow().isEnabled()
                           for d in (doc, second)]

        def person():
            deadline = time.monotonic() + 30
            dialog = None
            while dialog is None and time.monotonic() < deadline:
                dialog = next((w for w, (name, _) in x.toplevels().items() if name == DIALOG_TITLE), None)
                time.sleep(0.05)
            if dialog is None:
                return
            time.sleep(1.0)
            if self.SERVED_WHILE_SHOWN:
                seen["before"] = state()
            box = x.geometry(dialog)
            if box is None:
                seen["gone"] = dialog
                return
            outside = lambda px, py: not (box[0] - 10 <= px <= box[0] + box[2] + 10 and
                                          box[1] - 40 <= py <= box[1] + box[3] + 10)
            popups = x.popups()
            # The document's menu bar (File, then Edit), its text below the
            # dialog, and the second document's text.
            targets = [(doc_box[0] + 20, doc_box[1] + 10), (doc_box[0] + 60, doc_box[1] + 10),
                       (doc_box[0] + doc_box[2] // 2, doc_box[1] + doc_box[3] - 60),
                       (second_box[0] + second_box[2] // 2, second_box[1] + second_box[3] // 2)]
            seen["targets"] = [t for t in targets if outside(*t)]
            seen["boxes"] = (doc_box, second_box, box)
            for t in seen["targets"]:
                x.click(*t)
                time.sleep(0.6)
                seen.setdefault("menus", set()).update(x.popups() - popups)
            # Typed after a click on the document: still the dialog's.
            x.click(*seen["targets"][2])
            time.sleep(0.3)
            for keysym in (0x71, 0x77, 0x65):  # q w e
                x.key(keysym)
            time.sleep(0.3)
            if self.SERVED_WHILE_SHOWN:
                seen["during"] = state()
                seen["enabled during"] = enabled()
            # Typing still goes to the dialog: Esc on its first page leaves.
            x.key(0xFF1B)  # XK_Escape

        looker = threading.Thread(target=person)
        looker.start()
        if not self.SERVED_WHILE_SHOWN:
            seen["before"] = state()
        mark = len(self.office.output())
        macro = threading.Thread(target=lambda: doc.getScriptProvider().getScript(IN_OFFICE_MACRO).invoke(
            (), (), ()), daemon=True)
        macro.start()
        looker.join()
        macro.join(30)
        out = self.office.output()[mark:]
        self.assertFalse(macro.is_alive(), "the dialog did not end with Esc (%s):\n%s" % (seen, out))
        self.assertIn("targets", seen, "the dialog did not show (%s):\n%s" % (seen, out))
        # The office's main thread is idle after the showing: no pump of ours
        # is left running on the office's own pending work.
        busy = self.office.cpu_share(2.0)
        self.assertLess(busy, 0.2, "the office keeps %d %% of a core after the showing" % (busy * 100))
        self.assertEqual(len(seen["targets"]), 4, "a click target lies under the dialog (%s)" % seen)
        if self.MENUS_BLOCKED:
            self.assertEqual(seen["menus"], set(), "a menu opened under the dialog")
        if self.SERVED_WHILE_SHOWN:
            self.assertEqual(seen["during"], seen["before"])
            self.assertEqual(seen["enabled during"], [False, False])
        # Esc left without applying: what changed, the clicks and keys did
        # (the frame shown stays selected).
        after = state()
        self.assertEqual({k: v for k, v in after.items() if k != "selected"},
                         {k: v for k, v in seen["before"].items() if k != "selected"})
        self.assertEqual(visited(out), ["Caption"], out)
        self.assertEqual(enabled(), [True, True])
        # After the showing the office takes a person's input again: the
        # document's File menu opens.
        time.sleep(0.5)
        popups = x.popups()
        for _ in range(20):
            x.click(doc_box[0] + 20, doc_box[1] + 10)
            time.sleep(0.5)
            if x.popups() - popups:
                break
        if self.MENU_SEEN_AFTER:
            self.assertTrue(x.popups() - popups, "the office's menu does not open after the showing")

    def test_session_in_the_office_window(self):
        self.files.new_document(self.doc, THREE)
        before = self.files.frames(self.doc)
        # In the office's window until the office ends. No frame is selected:
        # the macro starts at the first.
        doc = self.desktop_office(self.doc)
        window = doc.getCurrentController().getFrame().getContainerWindow()
        office_window = window.getWindowHandle(uno.ByteSequence(b""), 6).WindowHandle  # 6: SYSTEM_XWINDOW
        self.assertTrue(office_window)
        with open(self.script, "w") as f:
            # A moment at the start for the look at the dialog's window below.
            f.write("""wait 1500
expect active ZemtarDlg
click BtnNext
tab TabSet1 " Width "
expect WidthLabel.caption "= 3.81"
click WidthBtn
spin NumSB3 up
spin NumSB2 up
click NumSetBtn
expect WidthLabel.caption "= 3.92"
tab TabSet1 "  Horz  "
pick HorzPosDDB "Center"
key F1
print help
click BtnApply
click BtnNext
# Note: no wrap.
click TextWrapCB
click BtnApply
click BtnExit
""")
        # The dialog's toplevel, as the X server has it while it shows: mapped
        # first, then made modal over its owner. Then a call posted to the
        # office's main thread, which also paints the office's windows: it
        # runs while the dialog still shows.
        seen, stop, served = {}, threading.Event(), threading.Event()

        def look():
            x = X11(self.desktop.display)
            try:
                while not stop.is_set() and not seen.get("owner"):
                    for w, (name, owner) in x.toplevels().items():
                        if name == DIALOG_TITLE:
                            seen.update(window=w, owner=owner)
                    stop.wait(0.02)
                if seen.get("owner"):
                    self.office.ctx.ServiceManager.createInstanceWithContext(
                        "com.sun.star.awt.AsyncCallback", self.office.ctx).addCallback(_Served(served), None)
                    served.wait(1.0)
                    seen["served while shown"] = served.is_set() and seen["window"] in x.toplevels()
            finally:
                x.close()

        looker = threading.Thread(target=look)
        looker.start()
        mark = len(self.office.output())
        try:
            doc.getScriptProvider().getScript(IN_OFFICE_MACRO).invoke((), (), ())
        except Exception as e:
            self.fail("the macro's call failed (%s); the office wrote:\n%s" % (e, self.office.output()[mark:]))
        finally:
            stop.set()
            looker.join()
        out = self.office.output()[mark:]
        self.assertEqual(visited(out), ["Caption", "Picture", "Picture", "Note", "Note"], out)
        self.assertIn("the dialog stands over window 0x%x" % office_window, out)
        # The window the window manager manages: a toolkit may hand over one
        # inside it (the Qt interface does).
        x = X11(self.desktop.display)
        top = x.managed(office_window)
        x.close()
        self.assertTrue(top, "the office's window 0x%x is in none the window manager manages" % office_window)
        self.assertEqual(seen.get("owner"), top, "the dialog's WM_TRANSIENT_FOR (%s)" % seen)
        if self.SERVED_WHILE_SHOWN:
            self.assertTrue(seen.get("served while shown"), "the office's main thread ran nothing while the dialog "
                                                            "waited (%s)" % seen)
        # Help was asked for, and no browser opened for the script.
        self.assertIn('= help HELP_CONTEXT 501 "${MODULEDIR}ZEMTAR.HLP"', out)
        self.assertFalse(os.path.exists(self.opened))
        try:
            titles = doc.getUndoManager().getAllUndoActionTitles()
            doc.store()
        except Exception as e:
            self.fail("the office failed after the macro (%s); it wrote:\n%s" % (e, self.office.output()[mark:]))
        self.assertEqual(titles, ('Zemtar: frame "Note"', 'Zemtar: frame "Picture"'))

        after = self.files.frames(self.doc)
        self.assertNear(after["Picture"]["Width"], 3920, "Picture width")
        before["Picture"].update(Width=after["Picture"]["Width"], HoriOrient=H["CENTER"], PageToggle=False)
        before["Note"]["TextWrap"] = "NONE"
        self.assertFramesEqual(after, before)


class OnTheDesktopKf5(OnTheDesktop):
    """The same sessions in the office's KDE interface: our GTK dialog in a Qt
    process, over windows that GTK does not know."""

    INTERFACE = "kf5"
    # The Qt interface gives GTK no lock to let go: a caller from outside
    # waits until the dialog ends.
    SERVED_WHILE_SHOWN = False


class _Served(unohelper.Base, XCallback):
    def __init__(self, event):
        self.event = event

    def notify(self, _data):
        self.event.set()


def desktop_missing():
    """Why the desktop office's tests cannot run here, or None."""
    for program, package in (("Xvfb", "xvfb"), ("openbox", "openbox")):
        if not shutil.which(program):
            return "no desktop for the office (%s is missing: install %s)" % (program, package)
    if not glob.glob("/usr/lib/libreoffice/program/libvclplug_gtk3lo.so"):
        return "no desktop office (the office's GTK 3 interface, libreoffice-gtk3, is not installed)"
    if not shutil.which("soffice"):
        return "no desktop office (soffice is missing)"
    return None


class Result(unittest.TextTestResult):
    current = None

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.passed = 0
        Result.current = self

    def addSuccess(self, test):
        super().addSuccess(test)
        self.passed += 1


def main():
    global LIBRARY, EXTENSION
    parser = argparse.ArgumentParser(description="Words after the options pick the tests whose names hold them.")
    parser.add_argument("--library", required=True)
    parser.add_argument("--extension", help="zemtar.oxt (default: the one beside the library's lib/ folder)")
    parser.add_argument("--budget", type=int, default=900, help="seconds before the whole run is stopped")
    parser.add_argument("--desktop", action="store_true",
                        help="the desktop office's tests, on a display of their own with a window manager, in "
                             "place of the others")
    args, rest = parser.parse_known_args()
    if args.desktop:
        why = desktop_missing()
        if why:
            print("skipped: " + why)
            return 0
    LIBRARY = os.path.abspath(args.library)
    EXTENSION = os.path.abspath(args.extension or os.path.join(os.path.dirname(LIBRARY), "..", "zemtar.oxt"))

    def stop(signum, _frame):
        raise KeyboardInterrupt("stopped by signal %d" % signum)

    # A stop ends the run where it is; the offices are ended below.
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGALRM, stop)
    signal.alarm(args.budget)
    suite = unittest.defaultTestLoader.loadTestsFromModule(sys.modules[__name__])
    # The desktop office's tests run on their own, under that display.
    suite = unittest.TestSuite(t for group in suite for t in group if isinstance(t, OnTheDesktop) == args.desktop
                               and (not rest or any(r in t.id() for r in rest)))
    stopped = 0
    try:
        result = unittest.TextTestRunner(stream=sys.stdout, verbosity=2, resultclass=Result).run(suite)
    except KeyboardInterrupt as e:
        print("\nthe run was stopped: %s" % e)
        result, stopped = Result.current, 1
    finally:
        for office in list(RUNNING):
            office.stop()
    passed = result.passed if result else 0
    failed = stopped + (len(result.failures) + len(result.errors) + len(result.unexpectedSuccesses) if result else 0)
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 and passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
