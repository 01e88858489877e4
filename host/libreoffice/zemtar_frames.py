# zemtar_frames: edits the text frames of a LibreOffice Writer document with
# the ZEMTAR frame dialog, walking them as a word processor's macro does.
#
# In the office: install the extension zemtar.oxt that the build makes
# (unopkg add zemtar.oxt; Format > Frame and Object > Zemtar Frame Dialog), or
# put this file in the user's Python macro folder with ZEMTAR.so (ZEMTAR.DLL
# on Windows) and its help beside it, open a document and run Tools > Macros >
# Run Macro > My Macros > zemtar_frames > zemtar_frames. ZEMTAR_LIBRARY names
# another library file; ZEMTAR_SCRIPT names an automation script that plays
# the user (see docs/automation.md).
#
# From outside, over a UNO connection (soffice --accept="socket,host=...;urp;"):
#   /usr/bin/python3 zemtar_frames.py [--connect HOST:PORT] [--library FILE]
#                                     [--script FILE] [--document FILE]
#
# The mapping between a frame's properties and the dialog's 14 arguments
# (also in docs/host-interface.md). Measures are 1/100 mm in the office and
# go to the dialog in the unit code's unit, two decimals, with the office's
# mark: '1.5"', "3.81 cm", "12 pt", "1.25 pc".
#
# | #     | Argument             | Frame property                 | Frame -> dialog                                   | Dialog -> frame                                 | Left as it is                                  |
# |-------|----------------------|--------------------------------|---------------------------------------------------|-------------------------------------------------|------------------------------------------------|
# | 1     | unit code            | the view's ruler unit (HorizontalRulerMetric), which follows Tools > Options > Writer > General > Measurement unit | inch 0; cm, mm, m, km 1 (no mm in the dialog); point, twip 2; pica 3; others 0 | -                                               | -                                              |
# | 2     | wrap                 | TextWrap                       | NONE 0; PARALLEL, DYNAMIC, LEFT, RIGHT 1          | 0 NONE, 1 PARALLEL                              | THROUGH (shown as 0)                           |
# | 3, 4  | width rule, width    | WidthType, Width, the left and right border (spacing and lines) | FIX 1 Exactly; MIN, VARIABLE 0 Auto; Width with the border, as the office's Frame dialog shows it | 1: FIX and Width (the shown width less the border); 0: MIN (the office's auto width), Width kept | RelativeWidth not 0 (shown as Exactly, current width) |
# | 5, 6  | height rule, height  | SizeType, Height, the top and bottom border | VARIABLE 0 Auto, MIN 1 At Least, FIX 2 Exactly; Height with the border | the same; Auto keeps Height. A saved file has no automatic height: the office saves VARIABLE as MIN, so Auto reopens as At Least | RelativeHeight not 0 (shown with the current rule and height) |
# | 7     | horizontal position  | HoriOrient, PageToggle, HoriOrientPosition | LEFT "Left", RIGHT "Right", CENTER "Center"; LEFT or INSIDE with PageToggle "Inside", RIGHT or OUTSIDE with PageToggle "Outside"; FULL, LEFT_AND_WIDTH "Left" ("Inside" with PageToggle); NONE: the distance (with PageToggle, from the inside) | changed only: Inside, Outside: LEFT, RIGHT with PageToggle (what a file keeps); Left, Right, Center: without it; a number or "Exact" (0): NONE at that distance, without PageToggle | - |
# | 8     | horizontal reference | HoriOrientRelation             | the nearest reference (table below) | changed only: 0 PAGE_PRINT_AREA, 1 PAGE_FRAME, 2 FRAME (a frame anchored to the page measures that from the page) | - |
# | 9     | horizontal gap       | LeftMargin, RightMargin        | both, when equal                                  | both                                            | different left and right spacing (shown: left) |
# | 10    | vertical position    | VertOrient, VertOrientPosition | TOP, CHAR_TOP, LINE_TOP "Top"; BOTTOM, CHAR_BOTTOM, LINE_BOTTOM "Bottom"; CENTER, CHAR_CENTER, LINE_CENTER "Center"; NONE: the distance | changed only: Top, Bottom, Center: TOP, BOTTOM, CENTER; a number or "Exact" (0): NONE | - |
# | 11    | vertical reference   | VertOrientRelation             | the nearest reference (table below) | changed only: 0 PAGE_PRINT_AREA, 1 PAGE_FRAME, 2 FRAME | - |
# | 12    | vertical gap         | TopMargin, BottomMargin        | both, when equal                                  | both                                            | different top and bottom spacing (shown: top)  |
# | 13    | move with text       | AnchorType                     | AT_PARAGRAPH, AT_CHARACTER 1; AT_PAGE 0           | 1: AT_PARAGRAPH where the frame stands; 0: AT_PAGE on its page; then the positions are set again | AS_CHARACTER (shown as 1), AT_FRAME (shown as 0) |
# | 14    | lock anchor          | UserDefinedAttributes "zemtar:lock-anchor" (namespace urn:zemtar:frame); the office has no such property | "true" 1, anything else 0 | "true" or "false"                          | -                                              |
# | Marks | (buffer 14)          | ShowNonprintingCharacters of the document's view | -                                      | the view follows the box after every showing   | -                                              |
#
# A text that comes back as it went in is not written: the frame keeps its own
# value, since the office rounds to twips and the dialog to two decimals. A
# size that leaves Auto is written as the dialog shows it. Every relation is
# shown as the nearest reference (REFERENCE_OF_RELATION) and goes back exactly
# as it was unless the user picks a reference. A setting that the last column
# names is shown as said there, named once in the frame's first title line,
# and never written, whatever the dialog hands back for it. A frame anchored
# to a character is named too: it keeps that anchor while Move with text
# stays checked. While the dialog shows, no window of the office takes input.
#
# Results of the dialog: 1 applies and shows the same frame again (with the
# dialog as it was left), 2 ends, 3 removes the frame (the user has
# confirmed), 101 and 102 select the previous and the next frame in document
# order: by the page of the anchor, frames anchored to a page before those
# anchored in its text, then by the anchor's place in the text. Each Apply
# that writes and each removal is one step of the office's Undo list, named
# after the frame. The office may run other callers while the dialog waits:
# the frame is looked up again after each showing, and one that went is not
# written.

import argparse
import ctypes
import os
import re
import sys
import threading
from decimal import ROUND_HALF_UP, Decimal
from functools import cmp_to_key

import uno
import unohelper
from com.sun.star.awt import XCallback
from com.sun.star.document import UndoFailedException, XUndoAction
from com.sun.star.task import XJobExecutor
from com.sun.star.lang import DisposedException
from com.sun.star.uno import RuntimeException

UNIT_INCH, UNIT_CM, UNIT_POINT, UNIT_PICA = 0, 1, 2, 3
HMM_PER_UNIT = {UNIT_INCH: 2540.0, UNIT_CM: 1000.0, UNIT_POINT: 2540.0 / 72.0, UNIT_PICA: 2540.0 / 6.0}
UNIT_MARK = {UNIT_INCH: '"', UNIT_CM: " cm", UNIT_POINT: " pt", UNIT_PICA: " pc"}
# FieldUnit values of the ruler: MM 1, CM 2, M 3, KM 4, TWIP 5, POINT 6, PICA 7, INCH 8.
UNIT_OF_FIELD_UNIT = {1: UNIT_CM, 2: UNIT_CM, 3: UNIT_CM, 4: UNIT_CM, 5: UNIT_POINT, 6: UNIT_POINT,
                      7: UNIT_PICA, 8: UNIT_INCH}

RESULT_APPLY, RESULT_EXIT, RESULT_REMOVE, RESULT_PREV, RESULT_NEXT = 1, 2, 3, 101, 102
OUT_FIELDS = ("wrap", "width_rule", "width", "height_rule", "height", "horz_pos", "horz_rel", "horz_gap",
              "vert_pos", "vert_rel", "vert_gap", "move", "lock", "marks")
MEASURES = ("width", "height", "horz_gap", "vert_gap")
LOCK_NAME, LOCK_NAMESPACE = "zemtar:lock-anchor", "urn:zemtar:frame"
ENCODING = "cp1252"


def _const(group, name):
    return uno.getConstantByName("com.sun.star.text.%s.%s" % (group, name))


def _enum(group, name):
    return uno.Enum("com.sun.star.text.%s" % group, name)


SIZE = {n: _const("SizeType", n) for n in ("VARIABLE", "FIX", "MIN")}
HORI = {n: _const("HoriOrientation", n)
        for n in ("NONE", "RIGHT", "CENTER", "LEFT", "INSIDE", "OUTSIDE", "FULL", "LEFT_AND_WIDTH")}
VERT = {n: _const("VertOrientation", n) for n in ("NONE", "TOP", "CENTER", "BOTTOM", "CHAR_TOP", "CHAR_CENTER",
                                                  "CHAR_BOTTOM", "LINE_TOP", "LINE_CENTER", "LINE_BOTTOM")}
REL = {n: _const("RelOrientation", n)
       for n in ("FRAME", "PRINT_AREA", "CHAR", "PAGE_LEFT", "PAGE_RIGHT", "FRAME_LEFT", "FRAME_RIGHT",
                 "PAGE_FRAME", "PAGE_PRINT_AREA", "TEXT_LINE", "PAGE_PRINT_AREA_BOTTOM", "PAGE_PRINT_AREA_TOP")}
REL_NAME = {REL["FRAME"]: "paragraph area", REL["PRINT_AREA"]: "paragraph text area", REL["CHAR"]: "character",
            REL["PAGE_LEFT"]: "left page border", REL["PAGE_RIGHT"]: "right page border",
            REL["FRAME_LEFT"]: "left paragraph border", REL["FRAME_RIGHT"]: "right paragraph border",
            REL["PAGE_FRAME"]: "entire page", REL["PAGE_PRINT_AREA"]: "page text area",
            REL["TEXT_LINE"]: "line of text", REL["PAGE_PRINT_AREA_BOTTOM"]: "bottom page margin",
            REL["PAGE_PRINT_AREA_TOP"]: "top page margin"}
REL_OF_REFERENCE = {0: REL["PAGE_PRINT_AREA"], 1: REL["PAGE_FRAME"], 2: REL["FRAME"]}
HORZ_WORDS = ("left", "right", "center", "inside", "outside")
# The nearest position word for each orientation (and mirrored pages); a
# distance (NONE) is shown as the number. (Also in docs/host-interface.md.)
HORZ_WORD_OF = {(HORI["LEFT"], False): "Left", (HORI["LEFT"], True): "Inside",
                (HORI["RIGHT"], False): "Right", (HORI["RIGHT"], True): "Outside",
                (HORI["CENTER"], False): "Center", (HORI["CENTER"], True): "Center",
                (HORI["INSIDE"], False): "Inside", (HORI["INSIDE"], True): "Inside",
                (HORI["OUTSIDE"], False): "Outside", (HORI["OUTSIDE"], True): "Outside",
                (HORI["FULL"], False): "Left", (HORI["FULL"], True): "Inside",
                (HORI["LEFT_AND_WIDTH"], False): "Left", (HORI["LEFT_AND_WIDTH"], True): "Inside"}
VERT_WORD_OF = {VERT["TOP"]: "Top", VERT["CENTER"]: "Center", VERT["BOTTOM"]: "Bottom",
                VERT["CHAR_TOP"]: "Top", VERT["CHAR_CENTER"]: "Center", VERT["CHAR_BOTTOM"]: "Bottom",
                VERT["LINE_TOP"]: "Top", VERT["LINE_CENTER"]: "Center", VERT["LINE_BOTTOM"]: "Bottom"}
VERT_WORDS = ("top", "bottom", "center")


class ZemtarError(Exception):
    """A reason to stop before anything was changed."""


# ---------------------------------------------------------------- measures

_NUMBER = re.compile(r"^ *[+-]?(\d+\.?\d*|\.\d*)([eE][+-]?\d+)?$")


def parse_number(text):
    """The library's reading of a number text; None when it is no number."""
    if not _NUMBER.match(text):
        return None
    try:
        value = float(text.strip(" "))
    except ValueError:
        return None
    return value if value not in (float("inf"), float("-inf")) else None


def _round2(value):
    return Decimal(repr(value)).quantize(Decimal("0.01"), rounding=ROUND_HALF_UP)


def measure_text(hmm, unit):
    """A measure as the office writes it: '1.5"', '3.81 cm', '12 pt'."""
    text = "%f" % _round2(hmm / HMM_PER_UNIT[unit])
    text = text.rstrip("0").rstrip(".")
    if text in ("-0", ""):
        text = "0"
    return text + UNIT_MARK[unit]


def measure_hmm(value, unit):
    return int(Decimal(repr(value * HMM_PER_UNIT[unit])).quantize(Decimal(1), rounding=ROUND_HALF_UP))


def position_value(text):
    """A position text back from the dialog: a word in lower case, or a number."""
    t = text.lstrip(" ")
    if t.lower() == "exact":
        return 0.0  # the Exact item before any value was set reads as 0
    if t.lower() in HORZ_WORDS + VERT_WORDS:
        return t.lower()
    return parse_number(t)


def _same(field, before, after):
    if field in MEASURES or field in ("horz_pos", "vert_pos"):
        a, b = position_value(before), position_value(after)
        if a is not None and b is not None:
            return a == b
    return before.lstrip(" ") == after.lstrip(" ")


# ---------------------------------------------------------------- the library

_PRINT = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_char_p)


class ZemtarLibrary:
    """ZEMTAR.so loaded by path, as a word processor loads an add-in."""

    def __init__(self, path):
        loader = ctypes.WinDLL if os.name == "nt" else ctypes.CDLL
        try:
            self._dll = loader(path)
        except OSError as e:
            raise ZemtarError("Cannot load the ZEMTAR library %s: %s" % (path, e))
        i16, text = ctypes.c_int16, ctypes.c_char_p
        try:
            self._fn("WDAUTOOPEN", ctypes.c_uint8, [i16])
            self._fn("WDAUTOREMOVE", None, [])
            self._fn("ODZEMTARPARAMSIN", None, [i16, i16, i16, text, i16, text, text, i16, text, text, i16, text,
                                                 i16, i16])
            self._fn("ODZEMTARDLG", i16, [i16])
            self._fn("ODZEMTARPARAMSOUT", None, [ctypes.c_char_p] * 14)
            self._fn("zemtar_automation_start", ctypes.c_int, [text, text, _PRINT, ctypes.c_void_p])
            self._fn("zemtar_automation_finish", ctypes.c_int, [])
            self._fn("zemtar_automation_error", ctypes.c_char_p, [])
            self._fn("zemtar_dispatch_messages", None, [])
        except AttributeError as e:
            raise ZemtarError("%s is not the ZEMTAR library: %s" % (path, e))
        # A library older than this entry shows the dialog over no window of ours.
        try:
            self._fn("zemtar_set_host_window", None, [ctypes.c_size_t])
        except AttributeError:
            self.zemtar_set_host_window = lambda _window: None
        self._printer = None

    def _fn(self, name, restype, argtypes):
        f = getattr(self._dll, name)
        f.restype, f.argtypes = restype, argtypes
        setattr(self, name, f)

    def params_in(self, unit, s):
        t = lambda v: v.encode(ENCODING, "replace")
        self.ODZEMTARPARAMSIN(unit, s.wrap, s.width_rule, t(s.width), s.height_rule, t(s.height), t(s.horz_pos),
                              s.horz_rel, t(s.horz_gap), t(s.vert_pos), s.vert_rel, t(s.vert_gap), s.move, s.lock)

    def params_out(self):
        buffers = [ctypes.create_string_buffer(8) for _ in OUT_FIELDS]
        self.ODZEMTARPARAMSOUT(*buffers)
        return dict(zip(OUT_FIELDS, (b.value.decode(ENCODING, "replace") for b in buffers)))

    def start_script(self, text, name, print_line):
        # The library takes the text as a C string, which a NUL byte would
        # end there without a word.
        why = nul_byte_error(text, name)
        if why:
            raise ZemtarError(why)
        self._printer = _PRINT(lambda _ctx, line: print_line(line.decode(ENCODING, "replace")))
        if self.zemtar_automation_start(text.encode(ENCODING, "replace"), name.encode(ENCODING, "replace"),
                                        self._printer, None) != 0:
            raise ZemtarError(self.error())

    def error(self):
        return (self.zemtar_automation_error() or b"").decode(ENCODING, "replace")

    def unload(self):
        # The unload runs the library's exit; WEP is not called, so that any
        # other holder of the library in this process keeps a working one.
        handle, self._dll = self._dll._handle, None
        if os.name == "nt":
            ctypes.windll.kernel32.FreeLibrary(ctypes.c_void_p(handle))
        else:
            import _ctypes
            _ctypes.dlclose(handle)


def default_library():
    """ZEMTAR_LIBRARY, else the library beside this file, else the one in the
    lib/ folder beside this file's folder (the extension's layout)."""
    name = "ZEMTAR.DLL" if os.name == "nt" else "ZEMTAR.so"
    here = os.path.dirname(os.path.abspath(default_library.__code__.co_filename))
    if os.environ.get("ZEMTAR_LIBRARY"):
        return os.environ["ZEMTAR_LIBRARY"]
    beside = os.path.join(here, name)
    packaged = os.path.join(os.path.dirname(here), "lib", name)
    return packaged if not os.path.exists(beside) and os.path.exists(packaged) else beside


def nul_byte_error(text, name):
    """The error naming the script, the line and the column of the first NUL
    byte in text, as the host stand-in says it; empty without one."""
    for number, line in enumerate(re.split(r"\r\n|\r|\n", text), 1):
        at = line.find("\0")
        if at < 0:
            continue
        before = line[:at].lstrip(" \t")
        what = '"%s" holds a NUL byte' % re.split(r"[ \t]", before, 1)[0] if before else "a NUL byte"
        return "%s:%d: %s at column %d" % (name, number, what, at + 1)
    return ""


def host_window(doc):
    """The X11 id of the document's window, for the dialog to stand over; 0
    where the office names none (no X display, a hidden or headless office)."""
    if os.name == "nt" or not os.environ.get("DISPLAY"):
        return 0
    try:
        window = doc.getCurrentController().getFrame().getContainerWindow()
        handle = window.getWindowHandle(uno.ByteSequence(b""), uno.getConstantByName(
            "com.sun.star.lang.SystemDependent.SYSTEM_XWINDOW"))
        return max(0, int(getattr(handle, "WindowHandle", 0) or 0))
    except Exception:
        return 0


class OfficeBlocked:
    """No window of the office takes input while the dialog shows, as under
    the office's own dialogs: a toolkit's grab does not reach the office's
    windows, so every frame's window is disabled for the showing and enabled
    again however it ends. A menu bar a toolkit draws as its own (the Qt
    interface's) is outside the disabled window: its menus are disabled too.
    Only what this disabled is enabled again."""

    MENU_BAR = "private:resource/menubar/menubar"

    def __init__(self, doc, log=lambda _text: None):
        self.doc, self.log, self.disabled, self.menus = doc, log, [], []

    def __enter__(self):
        try:
            frames = self.doc.getCurrentController().getFrame().getCreator().getFrames()
            frames = [frames.getByIndex(i) for i in range(frames.getCount())]
        except Exception as e:
            self.log("the office's windows stay as they are: %s" % getattr(e, "Message", e))
            return self
        for frame in frames:
            try:
                window = frame.getContainerWindow()
                if window is not None and window.isEnabled():
                    window.setEnable(False)
                    self.disabled.append(window)
            except Exception:
                pass  # a window that went meanwhile
            self._disable_menus(frame)
        return self

    def _disable_menus(self, frame):
        try:
            bar = frame.LayoutManager.getElement(self.MENU_BAR)
            menu = bar.getPropertyValue("XMenuBar") if bar is not None else None
            if menu is None:
                return
            for position in range(menu.getItemCount()):
                item = menu.getItemId(position)
                if menu.isItemEnabled(item):
                    menu.enableItem(item, False)
                    self.menus.append((menu, item))
        except Exception:
            pass  # a frame without a menu bar, or one that went

    def __exit__(self, *_exc):
        for window in self.disabled:
            try:
                window.setEnable(True)
            except Exception:
                pass
        for menu, item in self.menus:
            try:
                menu.enableItem(item, True)
            except Exception:
                pass
        self.disabled, self.menus = [], []
        return False


def why_no_dialog(library):
    """Why the library showed no dialog, in words a user can act on."""
    if os.name == "nt":
        return "the library showed no window"
    if os.environ.get("ZEMTAR_BACKEND") == "headless":
        return "ZEMTAR_BACKEND is set to headless, which shows no window; unset it"
    module = os.path.join(os.path.dirname(os.path.abspath(library)), "ZEMTAR-gtk.so")
    if not os.path.isfile(module):
        return ("its GTK back-end, %s, is missing beside the library; build ZEMTAR with GTK 3's development "
                "packages installed (libgtk-3-dev, libxtst-dev) and keep ZEMTAR-gtk.so beside ZEMTAR.so" % module)
    return ("the GTK back-end could not open the display %s; start with ZEMTAR_BACKEND=gtk to see why"
            % (os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY")))


def has_display():
    """Whether a dialog has anything to be shown on."""
    return os.name == "nt" or bool(os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY"))


# ---------------------------------------------------------------- frames

class Shown:
    """A frame's settings as the dialog gets them, and what it cannot show."""

    def __init__(self):
        self.alone = {}  # field -> why it is left as it is
        self.kept = {}  # field -> a setting the dialog cannot show, kept while the user leaves the field

    def unshown(self):
        """What the dialog cannot show, in words; empty when it shows all."""
        return list(self.alone.values()) + list(self.kept.values())


def _anchor(frame):
    return frame.AnchorType.value


# The nearest reference of the dialog for every relation the office offers,
# by direction and by what the frame is anchored to (also in
# docs/host-interface.md). A frame anchored to the page measures FRAME from
# the whole page and PRINT_AREA from its text area; one anchored to a frame,
# from that frame. What the user leaves alone goes back as it was.
_PAGE_REFERENCE = {"FRAME": 1, "PRINT_AREA": 0, "PAGE_FRAME": 1, "PAGE_PRINT_AREA": 0, "PAGE_LEFT": 1,
                   "PAGE_RIGHT": 1, "PAGE_PRINT_AREA_TOP": 0, "PAGE_PRINT_AREA_BOTTOM": 0}
REFERENCE_OF_RELATION = {
    # (direction, anchored to the page) -> relation -> reference
    ("horz", False): {"FRAME": 2, "PRINT_AREA": 2, "CHAR": 2, "FRAME_LEFT": 2, "FRAME_RIGHT": 2, "TEXT_LINE": 2,
                      "PAGE_FRAME": 1, "PAGE_LEFT": 1, "PAGE_RIGHT": 1, "PAGE_PRINT_AREA": 0,
                      "PAGE_PRINT_AREA_TOP": 0, "PAGE_PRINT_AREA_BOTTOM": 0},
    ("vert", False): {"FRAME": 2, "PRINT_AREA": 2, "CHAR": 2, "FRAME_LEFT": 2, "FRAME_RIGHT": 2, "TEXT_LINE": 2,
                      "PAGE_FRAME": 1, "PAGE_LEFT": 1, "PAGE_RIGHT": 1, "PAGE_PRINT_AREA": 0,
                      "PAGE_PRINT_AREA_TOP": 0, "PAGE_PRINT_AREA_BOTTOM": 0},
    ("horz", True): dict(_PAGE_REFERENCE, CHAR=1, FRAME_LEFT=1, FRAME_RIGHT=1, TEXT_LINE=1),
    ("vert", True): dict(_PAGE_REFERENCE, CHAR=1, FRAME_LEFT=1, FRAME_RIGHT=1, TEXT_LINE=1),
}


def _reference(frame, side, relation, on_page=None):
    """The dialog's reference nearest to the frame's relation on that side
    (for a frame anchored to the page or not, by default as it is now)."""
    on_page = _anchor(frame) == "AT_PAGE" if on_page is None else on_page
    name = next((n for n, v in REL.items() if v == relation), None)
    return REFERENCE_OF_RELATION[(side, on_page)].get(name, 1 if on_page else 2)


def _anchor_words(frame):
    if _anchor(frame) == "AS_CHARACTER":
        return "anchored as a character"
    if _anchor(frame) == "AT_FRAME":
        return "anchored to a frame"
    return None


def _line_width(line):
    if line is None:
        return 0
    width = getattr(line, "LineWidth", 0) or 0
    return width or (line.OuterLineWidth + line.InnerLineWidth + (line.LineDistance if line.InnerLineWidth else 0))


def border_space(frame, size):
    """What the frame's border takes on both sides, in 1/100 mm: the spacing
    to its contents, and the lines. The office's frame dialog shows a size
    with it; the Width and Height properties leave it out."""
    sides = ("Left", "Right") if size == "width" else ("Top", "Bottom")
    return sum(frame.getPropertyValue(side + "BorderDistance") + _line_width(frame.getPropertyValue(side + "Border"))
               for side in sides)


def read_frame(frame, unit):
    s = Shown()
    m = lambda hmm: measure_text(hmm, unit)

    wrap = frame.TextWrap.value
    s.wrap = 0 if wrap in ("NONE", "THROUGH") else 1
    if wrap == "THROUGH":
        s.alone["wrap"] = "text runs through it (wrap Through)"

    # Sizes as the office's frame dialog shows them: with the border's
    # spacing and lines.
    s.width_rule = 1 if frame.WidthType == SIZE["FIX"] else 0
    s.width = m(frame.Width + border_space(frame, "width"))
    if frame.RelativeWidth:
        s.width_rule = 1
        s.alone["width"] = "its width is %d%% of the %s" % (frame.RelativeWidth,
                                                             REL_NAME.get(frame.RelativeWidthRelation, "page"))
    s.height_rule = {SIZE["VARIABLE"]: 0, SIZE["MIN"]: 1, SIZE["FIX"]: 2}.get(frame.SizeType, 1)
    s.height = m(frame.Height + border_space(frame, "height"))
    if frame.RelativeHeight:
        s.alone["height"] = "its height is %d%% of the %s" % (frame.RelativeHeight,
                                                               REL_NAME.get(frame.RelativeHeightRelation, "page"))

    hori, toggle = frame.HoriOrient, frame.PageToggle
    if hori == HORI["NONE"]:
        s.horz_pos = m(frame.HoriOrientPosition)
    else:
        s.horz_pos = HORZ_WORD_OF.get((hori, bool(toggle)), "Left")
    vert = frame.VertOrient
    s.vert_pos = m(frame.VertOrientPosition) if vert == VERT["NONE"] else VERT_WORD_OF.get(vert, "Top")
    s.horz_rel = _reference(frame, "horz", frame.HoriOrientRelation)
    s.vert_rel = _reference(frame, "vert", frame.VertOrientRelation)

    for field, a, b, what in (("horz_gap", "LeftMargin", "RightMargin", "left and right"),
                              ("vert_gap", "TopMargin", "BottomMargin", "top and bottom")):
        first, second = getattr(frame, a), getattr(frame, b)
        setattr(s, field, m(first))
        if first != second:
            s.alone[field] = "its %s spacing differ (%s, %s)" % (what, m(first), m(second))

    anchor = _anchor(frame)
    s.move = 1 if anchor in ("AT_PARAGRAPH", "AT_CHARACTER", "AS_CHARACTER") else 0
    if _anchor_words(frame):
        s.alone["move"] = "it is %s" % _anchor_words(frame)
    elif anchor == "AT_CHARACTER":
        s.kept["move"] = "it is anchored to a character (kept while Move with text stays checked)"

    uda = frame.UserDefinedAttributes
    s.lock = 1 if uda.hasByName(LOCK_NAME) and uda.getByName(LOCK_NAME).Value == "true" else 0
    return s


FIELD_WORDS = {"wrap": "wrap", "width": "width", "height": "height", "horz_pos": "horizontal position",
               "horz_rel": "horizontal reference", "horz_gap": "horizontal gap", "vert_pos": "vertical position",
               "vert_rel": "vertical reference", "vert_gap": "vertical gap", "move": "anchor"}


# What an Apply may write besides the anchor, in the order in which its undo
# step puts the values back: a position before the orientation it belongs to.
WRITTEN = ("TextWrap", "WidthType", "Width", "SizeType", "Height", "HoriOrientRelation", "HoriOrientPosition",
           "HoriOrient", "PageToggle", "LeftMargin", "RightMargin", "VertOrientRelation", "VertOrientPosition",
           "VertOrient", "TopMargin", "BottomMargin", "UserDefinedAttributes")


class _Writes:
    """The frame's property changes, counted so that the document can be
    marked changed, and handed to step(restore, replay) as an undo step.

    A new anchor is written first, and the office keeps a step of its own for
    it, which knows the anchor's place in the text and puts back what the
    office moved with it. The macro's step holds the rest: undo puts back what
    it wrote before the office's step is undone, and redo writes it again
    after the anchor."""

    def __init__(self, frame, step):
        self.frame, self.count, self.step = frame, 0, step
        self.before, self.writes = {}, []

    def put(self, name, value):
        if name not in self.before:
            self.before[name] = self.frame.getPropertyValue(name)
        self.frame.setPropertyValue(name, value)
        self.writes.append((name, value))
        self.count += 1

    def put_anchor(self, value):  # before any put()
        self.frame.setPropertyValue("AnchorType", value)
        self.count += 1

    def finish(self):
        if self.writes:
            self.step([(n, self.before[n]) for n in WRITTEN if n in self.before], self.writes)


def _orient(w, side, shown, base, out, anchor_changed, unit, raw):
    """Sets one side's reference and position from the dialog's texts."""
    prefix = "Hori" if side == "horz" else "Vert"
    rel_f, pos_f = side + "_rel", side + "_pos"
    # The office's relation stays exactly as it was unless the user picked
    # a reference, or a new anchor gives the old relation another meaning:
    # then the reference the dialog shows is written.
    ref, relation = int(out[rel_f]), raw[prefix + "OrientRelation"]
    if not _same(rel_f, base[rel_f], out[rel_f]):
        if ref in REL_OF_REFERENCE:
            w.put(prefix + "OrientRelation", REL_OF_REFERENCE[ref])
    elif anchor_changed:
        on_page = _anchor(w.frame) == "AT_PAGE"
        if _reference(w.frame, side, relation, on_page) == ref:
            w.put(prefix + "OrientRelation", relation)
        elif ref in REL_OF_REFERENCE:
            w.put(prefix + "OrientRelation", REL_OF_REFERENCE[ref])
    none = HORI["NONE"] if side == "horz" else VERT["NONE"]
    changed = not _same(pos_f, base[pos_f], out[pos_f])
    if pos_f in shown.alone or not changed:
        if anchor_changed:
            # The office moved the position with the new anchor; it goes back.
            w.put(prefix + "Orient", raw[prefix + "Orient"])
            if raw[prefix + "Orient"] == none:
                w.put(prefix + "OrientPosition", raw[prefix + "OrientPosition"])
        return
    value = position_value(out[pos_f])
    if value is None or (isinstance(value, str) and value not in (HORZ_WORDS if side == "horz" else VERT_WORDS)):
        return
    if isinstance(value, str) and side == "horz":
        orient = {"left": "LEFT", "inside": "LEFT", "right": "RIGHT", "outside": "RIGHT", "center": "CENTER"}
        w.put("HoriOrient", HORI[orient[value]])
        w.put("PageToggle", value in ("inside", "outside"))
    elif isinstance(value, str):
        w.put("VertOrient", VERT[value.upper()])
    else:
        w.put(prefix + "Orient", none)
        w.put(prefix + "OrientPosition", measure_hmm(value, unit))
        if side == "horz":
            w.put("PageToggle", False)


def apply_frame(frame, shown, base, out, unit, step=lambda restore, replay: None):
    """Writes what the user changed. Returns the number of properties written
    and the settings left alone that the user changed; step(restore, replay)
    gets the undo steps, as (property, value) lists."""
    changed = lambda f: not _same(f, base[f], out[f])
    raw = {p: frame.getPropertyValue(p) for p in ("HoriOrient", "HoriOrientPosition", "HoriOrientRelation",
                                                  "VertOrient", "VertOrientPosition", "VertOrientRelation")}
    w = _Writes(frame, step)
    refused = []

    def alone(field, *fields):
        if field in shown.alone:
            if any(changed(f) for f in fields or (field,)):
                refused.append(field)
            return True
        return False

    anchor_changed = False
    if not alone("move") and changed("move"):
        anchor = "AT_PARAGRAPH" if int(out["move"]) else "AT_PAGE"
        if _anchor(frame) != anchor:
            w.put_anchor(_enum("TextContentAnchorType", anchor))
            anchor_changed = True

    if not alone("wrap") and changed("wrap"):
        w.put("TextWrap", _enum("WrapTextMode", "PARALLEL" if int(out["wrap"]) else "NONE"))

    # A size is written when its text changed, or when it leaves Auto, whose
    # text was the dialog's default and not the frame's.
    for field, rules, rule_prop, size_prop in (
            ("width", {0: SIZE["MIN"], 1: SIZE["FIX"]}, "WidthType", "Width"),
            ("height", {0: SIZE["VARIABLE"], 1: SIZE["MIN"], 2: SIZE["FIX"]}, "SizeType", "Height")):
        rule_f = field + "_rule"
        if alone(field, rule_f, field):
            continue
        rule, was = int(out[rule_f]), int(base[rule_f])
        if changed(rule_f) and rule in rules:
            w.put(rule_prop, rules[rule])
        if rule in rules and rule != 0 and (changed(field) or was == 0):
            value = parse_number(out[field])
            if value is not None:
                w.put(size_prop, max(0, measure_hmm(value, unit) - border_space(frame, field)))

    for field, props in (("horz_gap", ("LeftMargin", "RightMargin")), ("vert_gap", ("TopMargin", "BottomMargin"))):
        if not alone(field) and changed(field):
            value = parse_number(out[field])
            if value is not None:
                for p in props:
                    w.put(p, measure_hmm(value, unit))

    for side in ("horz", "vert"):
        alone(side + "_rel")
        alone(side + "_pos")
        _orient(w, side, shown, base, out, anchor_changed, unit, raw)

    if changed("lock"):
        uda = frame.UserDefinedAttributes
        data = uno.createUnoStruct("com.sun.star.xml.AttributeData")
        data.Namespace, data.Type, data.Value = LOCK_NAMESPACE, "CDATA", "true" if int(out["lock"]) else "false"
        if uda.hasByName(LOCK_NAME):
            uda.replaceByName(LOCK_NAME, data)
        else:
            uda.insertByName(LOCK_NAME, data)
        w.put("UserDefinedAttributes", uda)
    w.finish()
    return w.count, refused


# ---------------------------------------------------------------- undo

UNDO_IMPLEMENTATION = "org.zemtar.frames.FrameUndo"


class FrameUndo(unohelper.Base, XUndoAction):
    """One step of an Apply on the office's Undo list: undo() puts back the
    values the frame had, redo() writes the Apply's values again. It lives in
    the office's own process, so that it outlasts a caller from outside, and
    finds its frame by name: a removal that was taken back brings the frame
    back as a new object."""

    def __init__(self, _ctx, doc, name, title, restore, replay):
        self.doc, self.name, self.Title = doc, name, title
        self.restore = [(p.Name, p.Value) for p in restore]
        self.replay = [(p.Name, p.Value) for p in replay]

    def _write(self, values):
        frames = self.doc.TextFrames
        if not frames.hasByName(self.name):
            raise UndoFailedException('Frame "%s" is no longer in the document.' % self.name, self, None)
        frame = frames.getByName(self.name)
        for name, value in values:
            frame.setPropertyValue(name, value)

    def undo(self):
        self._write(self.restore)

    def redo(self):
        self._write(self.replay)


g_ImplementationHelper = unohelper.ImplementationHelper()
g_ImplementationHelper.addImplementation(FrameUndo, UNDO_IMPLEMENTATION, ())


def _property(name, value):
    p = uno.createUnoStruct("com.sun.star.beans.PropertyValue")
    p.Name, p.Value = name, value
    return p


class UndoSteps:
    """Makes the undo steps of a session: FrameUndo objects in this process,
    which must be the office's; a caller from outside hands the office's
    context, and the office makes them from this file with its Python loader."""

    def __init__(self, office_ctx=None):
        self.factory, self.ctx, self.error, self.told = None, office_ctx, None, False
        if office_ctx is None:
            return
        try:
            loader = office_ctx.ServiceManager.createInstanceWithContext("com.sun.star.loader.Python", office_ctx)
            url = uno.systemPathToFileUrl(os.path.abspath(UndoSteps.__init__.__code__.co_filename))
            self.factory = loader.activate(UNDO_IMPLEMENTATION, "", url, None)
            if self.factory is None:
                raise RuntimeError("no factory")
        except Exception as e:
            self.error = getattr(e, "Message", None) or str(e)

    def make(self, doc, name, title, restore, replay):
        # No frame crosses to the office: the office ended when its own frame
        # came back to it as an argument here.
        args = (doc, name, title, tuple(_property(n, v) for n, v in restore),
                tuple(_property(n, v) for n, v in replay))
        if self.ctx is None:
            return FrameUndo(None, *args)
        if self.factory is None:
            return None
        return self.factory.createInstanceWithArgumentsAndContext(args, self.ctx)


# ---------------------------------------------------------------- the document

def document_unit(doc):
    try:
        metric = doc.getCurrentController().getViewSettings().HorizontalRulerMetric
    except Exception:
        return UNIT_INCH
    return UNIT_OF_FIELD_UNIT.get(metric, UNIT_INCH)


def frames_in_order(doc):
    frames = [doc.TextFrames.getByName(n) for n in doc.TextFrames.getElementNames()]
    index = {f.Name: i for i, f in enumerate(frames)}
    ctl = doc.getCurrentController()
    pages = {}
    cursor = None
    if ctl is not None:
        try:
            ctl.select(doc.Text.getStart())  # a selected frame keeps the view cursor from moving
            cursor = ctl.getViewCursor()
        except Exception:
            cursor = None
    for f in frames:
        if _anchor(f) == "AT_PAGE":
            pages[f.Name] = f.AnchorPageNo
        else:
            try:
                cursor.gotoRange(f.Anchor.getStart(), False)
                pages[f.Name] = cursor.getPage()
            except Exception:
                pages[f.Name] = 0

    def compare(a, b):
        ka = (pages[a.Name], 0 if _anchor(a) == "AT_PAGE" else 1)
        kb = (pages[b.Name], 0 if _anchor(b) == "AT_PAGE" else 1)
        if ka != kb:
            return -1 if ka < kb else 1
        if ka[1] == 1:
            try:
                order = a.Anchor.getText().compareRegionStarts(a.Anchor, b.Anchor)
                if order:
                    return -order
            except Exception:
                pass
        return index[a.Name] - index[b.Name]

    return sorted(frames, key=cmp_to_key(compare))


def current_frame_name(doc):
    ctl = doc.getCurrentController()
    if ctl is None:
        return None
    try:
        sel = ctl.getSelection()
        if sel is not None and sel.supportsService("com.sun.star.text.TextFrame"):
            return sel.Name
        frame = ctl.getViewCursor().TextFrame
        return frame.Name if frame is not None else None
    except Exception:
        return None


class Outcome:
    def __init__(self, ok, message="", changes=0):
        self.ok, self.message, self.changes = ok, message, changes


SCRIPT_HINT = "name one with --script (docs/automation.md in ZEMTAR's sources tells how to write one)"


def _frame_named(doc, name):
    """The frame of that name as the document has it now, or None."""
    frames = doc.TextFrames
    return frames.getByName(name) if frames.hasByName(name) else None


def _closed(doc):
    try:
        doc.getArgs()
        return False
    except DisposedException:
        return True


def _one_step(um, title, action):
    """Whatever action() writes is one entry of the office's Undo list."""
    um.enterUndoContext(title)
    try:
        return action()
    finally:
        um.leaveUndoContext()


def edit_frames(doc, library=None, script=None, script_name="script", say=print, log=print,
                script_hint=SCRIPT_HINT, undo=None):
    """Walks the document's frames with the dialog; say() tells the user, log()
    keeps a transcript, script_hint tells how to name a script that plays the
    user, undo (UndoSteps) makes the undo steps of each Apply."""
    def fail(text):
        say(text)
        return Outcome(False, text)

    if doc is None or not doc.supportsService("com.sun.star.text.TextDocument"):
        return fail("Zemtar works on a Writer document; this is none.")
    if not doc.TextFrames.getElementNames():
        return fail("The document has no text frames; nothing was changed.")
    if script is None and not has_display():
        return fail("There is no display to show the Zemtar dialog on (neither DISPLAY nor WAYLAND_DISPLAY is "
                    "set), so nothing was changed. To play the user with an automation script instead, %s."
                    % script_hint)
    unit = document_unit(doc)
    start = current_frame_name(doc)
    names = [f.Name for f in frames_in_order(doc)]
    current = names.index(start) if start in names else 0
    ctl = doc.getCurrentController()
    um = doc.getUndoManager()
    undo = undo or UndoSteps()

    try:
        lib = ZemtarLibrary(library or default_library())
    except ZemtarError as e:
        return fail(str(e))
    outcome = Outcome(True)
    try:
        if script is not None:
            lib.start_script(script, script_name, log)
    except ZemtarError as e:
        lib.unload()
        return fail(str(e))
    told, keep, changes = set(), 0, 0
    try:
        lib.WDAUTOOPEN(0)
        window = host_window(doc)
        if window:
            lib.zemtar_set_host_window(window)
            log("the dialog stands over window 0x%x" % window)
        while names:
            name = names[current]
            frame = _frame_named(doc, name)
            if frame is None:
                log('frame "%s" is gone' % name)
                del names[current]
                current, keep = max(0, min(current, len(names) - 1)), 0
                continue
            if ctl is not None:
                ctl.select(frame)
            shown = read_frame(frame, unit)
            # What the dialog cannot show is named once per frame, in its
            # title line; the office's value stays.
            unshown = shown.unshown() if name not in told else []
            told.add(name)
            log('frame %d of %d: "%s"%s' % (current + 1, len(names), name,
                                           "; not in the dialog, kept: " + "; ".join(unshown) if unshown else ""))
            lib.params_in(unit, shown)
            base = lib.params_out()
            with OfficeBlocked(doc, log):
                result = lib.ODZEMTARDLG(keep)
            out = lib.params_out()
            log("ODZEMTARDLG(%d) -> %d" % (keep, result))
            _follow_marks(ctl, out["marks"] != "0", log)
            keep = 0
            if result == RESULT_EXIT:
                log("exit")
                break
            if result not in (RESULT_APPLY, RESULT_REMOVE, RESULT_PREV, RESULT_NEXT):
                if script is None:
                    outcome = Outcome(False, "The Zemtar dialog could not be shown here: %s. So %s. To play the "
                                             "user with an automation script instead, %s." % (
                                                 why_no_dialog(library or default_library()),
                                                 "nothing more was changed" if changes else "nothing was changed",
                                                 script_hint))
                else:
                    outcome = Outcome(False, "The dialog ended without a command.")
                break
            # Other callers may have run while the dialog waited: the frame is
            # looked up again, and what it holds now is read again.
            frame = _frame_named(doc, name)
            if frame is None:
                if result in (RESULT_APPLY, RESULT_REMOVE):
                    say('Frame "%s" went while the dialog was open; nothing was %s.' % (
                        name, "applied to it" if result == RESULT_APPLY else "removed"))
                else:
                    log('frame "%s" went while the dialog was open' % name)
                del names[current]
                if result == RESULT_PREV:
                    current -= 1
                current = max(0, min(current, len(names) - 1))
                continue
            if result == RESULT_APPLY:
                now = read_frame(frame, unit)
                for field, why in shown.alone.items():
                    now.alone.setdefault(field, why)
                if undo.error and not undo.told:
                    undo.told = True
                    say("The office could not keep the macro's undo steps (%s): Undo takes back only what the "
                        "office records itself, a new anchor." % undo.error)

                def step(restore, replay, name=name):
                    action = undo.make(doc, name, 'Zemtar: frame "%s"' % name, restore, replay)
                    if action is not None:
                        um.addUndoAction(action)

                written, refused = _one_step(um, 'Zemtar: frame "%s"' % name,
                                             lambda: apply_frame(frame, now, base, out, unit, step))
                changes += written
                log("applied to frame %d" % (current + 1))
                if refused:
                    say('Frame "%s": the %s %s left as %s: the dialog cannot show %s.' % (
                        name, _listing([FIELD_WORDS[f] for f in refused]),
                        *(("is", "it is", "it") if len(refused) == 1 else ("are", "they are", "them"))))
                keep = 1
            elif result == RESULT_REMOVE:
                log('removed frame %d: "%s"' % (current + 1, name))
                _one_step(um, 'Zemtar: remove frame "%s"' % name, frame.dispose)
                changes += 1
                del names[current]
                current = min(current, len(names) - 1)
            elif result == RESULT_PREV:
                if current > 0:
                    current -= 1
                else:
                    log("no previous frame")
            elif current + 1 < len(names):
                current += 1
            else:
                log("no next frame")
        if not names:
            log("no frames left")
        if script is not None and lib.zemtar_automation_finish() != 0:
            outcome = Outcome(False, lib.error())
        elif script is not None and lib.error():
            outcome = Outcome(False, lib.error())
    except RuntimeException:
        if not _closed(doc):
            raise
        outcome = Outcome(False, "The document was closed while Zemtar worked on it; nothing more was changed.")
    finally:
        lib.WDAUTOREMOVE()
        lib.zemtar_dispatch_messages()
        lib.unload()
        # The office does not count property changes through its API as edits.
        if changes and not _closed(doc):
            doc.setModified(True)
    outcome.changes = changes
    if not outcome.ok:
        say(outcome.message)
    return outcome


def _listing(words):
    return words[0] if len(words) == 1 else ", ".join(words[:-1]) + " and " + words[-1]


def _follow_marks(ctl, wanted, log):
    if ctl is None:
        return
    settings = ctl.getViewSettings()
    if settings.ShowNonprintingCharacters != wanted:
        settings.ShowNonprintingCharacters = wanted
        log("formatting marks %s" % ("shown" if wanted else "hidden"))


# ---------------------------------------------------------------- in the office

def _message_box(doc, text):
    try:
        window = doc.getCurrentController().getFrame().getContainerWindow()
        box = window.getToolkit().createMessageBox(
            window, uno.Enum("com.sun.star.awt.MessageBoxType", "INFOBOX"), 1, "Zemtar", text)
        box.execute()
    except Exception:
        pass  # the text is in the log already


OFFICE_SCRIPT_HINT = ("start the office with ZEMTAR_SCRIPT naming it (docs/automation.md in ZEMTAR's sources tells "
                      "how to write one)")
MAIN_THREAD_SECONDS = 60
# One session at a time in an office, whichever of the office's loaders
# (the script provider's, the component loader's) loaded this file.
_SESSION_STATE = sys.modules.setdefault("zemtar_frames_session", type(sys)("zemtar_frames_session"))
_SESSION_STATE.__dict__.setdefault("lock", threading.Lock())
# The title of the document being edited, for a second request meanwhile.
_SESSION_STATE.__dict__.setdefault("title", "")
_SESSION = _SESSION_STATE.lock


def _title_of(doc):
    try:
        return doc.getTitle() or ""
    except Exception:
        return ""


def busy_text(title):
    """What a second request hears while a session edits frames: where the
    open dialog is, since another document's window may hide it."""
    if not title:
        return "Zemtar is already editing frames; finish that first."
    return ('Zemtar is already editing frames of "%s"; finish that first: its dialog stands over that '
            "document's window." % title)


class _Callback(unohelper.Base, XCallback):
    def __init__(self, run):
        self.run = run

    def notify(self, _data):
        self.run()


def _on_main_thread():
    """Whether this thread may show the dialog: the office's main thread, on
    Linux the process's first one. Elsewhere the dialog runs on any thread."""
    if not sys.platform.startswith("linux"):
        return True
    return threading.get_native_id() == os.getpid()


def _run_on_main_thread(ctx, run):
    """Runs run() on the office's main thread and waits for its end; False when
    the main thread did not take it in time (it is not run then)."""
    started, done, lock, failure, given_up = threading.Event(), threading.Event(), threading.Lock(), [], []

    def call():
        with lock:
            if given_up:
                return
            started.set()
        try:
            run()
        except BaseException as e:
            failure.append(e)
        finally:
            done.set()

    ctx.ServiceManager.createInstanceWithContext("com.sun.star.awt.AsyncCallback", ctx).addCallback(
        _Callback(call), None)
    if not started.wait(MAIN_THREAD_SECONDS):
        with lock:
            if not started.is_set():
                given_up.append(True)
                return False
    done.wait()  # as long as the user keeps the dialog open
    if failure:
        raise failure[0]
    return True


def _session(doc, log, library=None):
    script, name = None, "script"

    def say(text):
        log("zemtar_frames: " + text)
        # A message box waits for a person: none while a script plays the
        # user, nor where nothing can show it.
        if script is None and has_display():
            _message_box(doc, text)

    if not _SESSION.acquire(blocking=False):
        say(busy_text(_SESSION_STATE.title))
        return
    _SESSION_STATE.title = _title_of(doc)
    try:
        path = os.environ.get("ZEMTAR_SCRIPT")
        if path:
            try:
                with open(path, encoding=ENCODING) as f:
                    text = f.read()
            except OSError as e:
                say("Cannot read the script %s: %s" % (path, e.strerror))
                return
            script, name = text, os.path.basename(path)
        edit_frames(doc, library, script=script, script_name=name, say=say, log=log, script_hint=OFFICE_SCRIPT_HINT,
                    undo=UndoSteps())
    finally:
        _SESSION_STATE.title = ""
        _SESSION.release()


def _start(ctx, doc, library=None):
    log = lambda t: print(t, file=sys.stderr, flush=True)
    if _on_main_thread():
        _session(doc, log, library)
        return
    # Called over UNO, on a thread of the office's bridge: a dialog there
    # would fight the office's own event loop.
    log("zemtar_frames: called on another thread; runs on the office's main thread")
    if not _run_on_main_thread(ctx, lambda: _session(doc, log, library)):
        log("zemtar_frames: the office's main thread did not take the call within %d s; nothing was changed."
            % MAIN_THREAD_SECONDS)


def zemtar_frames(*_args):
    """Tools > Macros entry: the document of the macro's call."""
    _start(XSCRIPTCONTEXT.getComponentContext(), XSCRIPTCONTEXT.getDocument())  # noqa: F821 (the script provider's)


g_exportedScripts = (zemtar_frames,)


EXTENSION_ID = "org.zemtar.frames"
COMMAND_IMPLEMENTATION = "org.zemtar.frames.Command"


def packaged_library(ctx):
    """The library of the installed extension, found by the extension's
    identifier: its folder is named after the file it was installed from,
    which a browser may have renamed. None when it is not installed."""
    try:
        info = ctx.getValueByName("/singletons/com.sun.star.deployment.PackageInformationProvider")
        url = info.getPackageLocation(EXTENSION_ID)
    except Exception:
        return None
    if not url:
        return None
    name = "ZEMTAR.DLL" if os.name == "nt" else "ZEMTAR.so"
    return os.path.join(uno.fileUrlToSystemPath(url), "lib", name)


class FramesCommand(unohelper.Base, XJobExecutor):
    """The extension's menu command (service:org.zemtar.frames.Command): the
    office's current document, with the extension's library unless
    ZEMTAR_LIBRARY names another."""

    def __init__(self, ctx):
        self.ctx = ctx

    def trigger(self, _argument):
        desktop = self.ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", self.ctx)
        library = None if os.environ.get("ZEMTAR_LIBRARY") else packaged_library(self.ctx)
        _start(self.ctx, desktop.getCurrentComponent(), library)


g_ImplementationHelper.addImplementation(FramesCommand, COMMAND_IMPLEMENTATION, (COMMAND_IMPLEMENTATION,))


# ---------------------------------------------------------------- over a UNO connection

def connect(host, port):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    try:
        return resolver.resolve("uno:socket,host=%s,port=%d;urp;StarOffice.ComponentContext" % (host, port))
    except Exception as e:
        raise ZemtarError("Cannot reach LibreOffice at %s:%d (%s). Start it with "
                          "soffice --accept=\"socket,host=%s,port=%d;urp;\"." % (
                              host, port, getattr(e, "Message", str(e)), host, port))


def main(argv=None):
    parser = argparse.ArgumentParser(description="Edits the text frames of a Writer document with the ZEMTAR "
                                                 "dialog, over a UNO connection to a running LibreOffice.")
    parser.add_argument("--connect", default="127.0.0.1:2002", metavar="HOST:PORT")
    parser.add_argument("--library", help="the ZEMTAR library (default: beside this file)")
    parser.add_argument("--script", help="an automation script that plays the user")
    parser.add_argument("--document", help="the document; one the office has not open is opened, saved when "
                                           "changed and closed (default: the office's current document)")
    args = parser.parse_args(argv)
    host, _, port = args.connect.rpartition(":")
    if not host or not port.isdigit():
        parser.error("--connect takes HOST:PORT")
    say = lambda t: print("zemtar_frames: " + t, file=sys.stderr)
    try:
        script = None
        if args.script:
            try:
                with open(args.script, encoding=ENCODING) as f:
                    script = f.read()
            except OSError as e:
                raise ZemtarError("Cannot read the script %s: %s" % (args.script, e.strerror))
        ctx = connect(host, int(port))
        desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        doc, opened = _document(desktop, args.document)
    except ZemtarError as e:
        say(str(e))
        return 1
    try:
        outcome = edit_frames(doc, args.library, script, os.path.basename(args.script or "script"), say=say,
                              log=lambda t: print(t, flush=True), undo=UndoSteps(ctx))
        if opened and doc.isModified():  # the macro marks what it changed
            doc.store()
            print("saved " + args.document)
    finally:
        if opened:
            doc.close(True)
        _end_bridges()
    return 0 if outcome.ok else 1


def _end_bridges():
    """Ends the connection to the office before the process exits: a call
    from the office still being read while the exit takes the UNO runtime
    down crashed the process now and then."""
    local = uno.getComponentContext()
    try:
        factory = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.BridgeFactory", local)
        for bridge in factory.getExistingBridges():
            bridge.dispose()
    except Exception:
        pass  # gone already


def _document(desktop, path):
    if not path:
        doc = desktop.getCurrentComponent()
        if doc is None:
            raise ZemtarError("The office has no current document; name one with --document.")
        return doc, False
    url = uno.systemPathToFileUrl(os.path.abspath(path))
    components = desktop.getComponents().createEnumeration()
    while components.hasMoreElements():
        doc = components.nextElement()
        if getattr(doc, "URL", None) == url:
            return doc, False
    if not os.path.isfile(path):
        raise ZemtarError("No such document: %s" % path)
    try:
        doc = desktop.loadComponentFromURL(url, "_blank", 0, (_property("Hidden", True),))
    except Exception as e:
        raise ZemtarError("Cannot open %s: %s" % (path, getattr(e, "Message", e)))
    if doc is None:
        raise ZemtarError("Cannot open %s" % path)
    return doc, True


if __name__ == "__main__":
    sys.exit(main())
