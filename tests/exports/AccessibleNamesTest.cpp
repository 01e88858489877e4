// What a screen reader reads from the native dialog: the host shows it
// through the exports, and at each stop of the script this test walks the
// dialog's accessible objects from its window down, as an assistive tool
// does (AccessibleObjectFromWindow for every window, the window's children
// for what it draws), and compares role and name of everything that shows
// with a table.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exports/ExportsHarness.h"
#include "support/ShownWindow.h"

#if defined(_WIN32)
#include <windows.h>
#include <ole2.h>
#include <oleacc.h>

#include "vcl/win32/Win32Messages.h"
#endif

namespace {

#if defined(_WIN32)
using namespace exports_test;

struct TComApartment {
    TComApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~TComApartment() { CoUninitialize(); }
};

std::string Narrow(BSTR text)
{
    if (!text)
        return {};
    const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(std::max(0, n - 1)), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), n, nullptr, nullptr);
    SysFreeString(text);
    return out;
}

VARIANT Id(long id)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

std::string RoleName(IAccessible* a, long id)
{
    VARIANT role;
    VariantInit(&role);
    if (FAILED(a->get_accRole(Id(id), &role)) || role.vt != VT_I4)
        return "?";
    switch (role.lVal) {
    case ROLE_SYSTEM_DIALOG:
        return "dialog";
    case ROLE_SYSTEM_PUSHBUTTON:
        return "push button";
    case ROLE_SYSTEM_CHECKBUTTON:
        return "check box";
    case ROLE_SYSTEM_COMBOBOX:
        return "combo box";
    case ROLE_SYSTEM_GROUPING:
        return "grouping";
    case ROLE_SYSTEM_SPINBUTTON:
        return "spin button";
    case ROLE_SYSTEM_PAGETABLIST:
        return "page tab list";
    case ROLE_SYSTEM_PAGETAB:
        return "page tab";
    case ROLE_SYSTEM_PROPERTYPAGE:
        return "property page";
    case ROLE_SYSTEM_STATICTEXT:
        return "static text";
    case ROLE_SYSTEM_GRAPHIC:
        return "graphic";
    case ROLE_SYSTEM_CLIENT:
        return "client";
    default:
        return std::to_string(role.lVal);
    }
}

long State(IAccessible* a, long id)
{
    VARIANT state;
    VariantInit(&state);
    return SUCCEEDED(a->get_accState(Id(id), &state)) && state.vt == VT_I4 ? state.lVal : 0;
}

// The states a person hears beside the name.
std::string Marks(long state)
{
    std::string s;
    if (state & STATE_SYSTEM_UNAVAILABLE)
        s += " (unavailable)";
    if (state & STATE_SYSTEM_SELECTED)
        s += " (selected)";
    if (state & STATE_SYSTEM_CHECKED)
        s += " (checked)";
    if (state & STATE_SYSTEM_DEFAULT)
        s += " (default)";
    return s;
}

std::string Name(IAccessible* a, long id)
{
    BSTR name = nullptr;
    return SUCCEEDED(a->get_accName(Id(id), &name)) ? Narrow(name) : "?";
}

// The value, as " [VALUE]", where there is one.
std::string Value(IAccessible* a, long id)
{
    BSTR value = nullptr;
    if (FAILED(a->get_accValue(Id(id), &value)))
        return {};
    const std::string v = Narrow(value);
    return v.empty() ? v : " [" + v + "]";
}

IAccessible* ClientObject(HWND hwnd)
{
    IAccessible* a = nullptr;
    if (FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&a))))
        return nullptr;
    return a;
}

// The window a child object stands for, if any; releases the child.
HWND WindowOfChild(IDispatch* child)
{
    IAccessible* window = nullptr;
    HWND hwnd = nullptr;
    if (SUCCEEDED(child->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&window)))) {
        WindowFromAccessibleObject(window, &hwnd);
        window->Release();
    }
    child->Release();
    return hwnd;
}

// One thing a screen reader finds, as "role: name", indented by its depth;
// with the place of those that have no window.
struct TNode {
    std::string Line;
    RECT Place{};
    bool Label = false; // drawn by its parent
    std::string Name;
};

// Everything under a window that shows, depth first.
void Walk(HWND hwnd, int depth, std::vector<TNode>& out)
{
    IAccessible* a = ClientObject(hwnd);
    if (!a) {
        out.push_back(TNode{std::string(depth * 2, ' ') + "no object", {}, false, {}});
        return;
    }
    if (const long state = State(a, CHILDID_SELF); !(state & STATE_SYSTEM_INVISIBLE)) {
        const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
        out.push_back(TNode{indent + RoleName(a, CHILDID_SELF) + ": " + Name(a, CHILDID_SELF) + Value(a, CHILDID_SELF) +
                                Marks(state),
                            {},
                            false,
                            {}});
        long n = 0;
        a->get_accChildCount(&n);
        for (long i = 1; i <= n; ++i) {
            IDispatch* child = nullptr;
            const HRESULT hr = a->get_accChild(Id(i), &child);
            if (hr == S_OK && child) {
                // A window of its own: its client object speaks for it.
                const HWND childHwnd = WindowOfChild(child);
                if (childHwnd && childHwnd != hwnd)
                    Walk(childHwnd, depth + 1, out);
                else
                    out.push_back(TNode{indent + "  no window", {}, false, {}});
            } else if (hr == S_FALSE) {
                const long state = State(a, i);
                if (state & STATE_SYSTEM_INVISIBLE)
                    continue;
                const std::string role = RoleName(a, i), name = Name(a, i);
                TNode node{
                    indent + "  " + role + ": " + name + Value(a, i) + Marks(state), {}, role == "static text", name};
                long l = 0, t = 0, w = 0, h = 0;
                if (SUCCEEDED(a->accLocation(&l, &t, &w, &h, Id(i))))
                    node.Place = RECT{l, t, l + w, t + h};
                out.push_back(node);
            } else {
                out.push_back(TNode{indent + "  child " + std::to_string(i) + " failed", {}, false, {}});
            }
        }
    }
    a->Release();
}

using zemtar_test::ShownWindow;

// Where the form says each control without a window lies, on the screen.
std::vector<std::pair<std::string, RECT>> DrawnPlaces(HWND form)
{
    std::vector<std::pair<std::string, RECT>> places;
    POINT origin{0, 0};
    ClientToScreen(form, &origin);
    vcl::win32::TDrawnControl c{};
    for (WPARAM i = 0; SendMessageA(form, vcl::win32::ZM_DESCRIBE, i, reinterpret_cast<LPARAM>(&c)); ++i) {
        RECT r = c.Place;
        OffsetRect(&r, origin.x, origin.y);
        places.emplace_back(c.Text, r);
    }
    return places;
}

std::string Joined(const std::vector<TNode>& nodes)
{
    std::string s;
    for (const TNode& n : nodes)
        s += n.Line + "\n";
    return s;
}

// The part of a tree that starts at the line that begins with first: that
// line and those below it, indented deeper.
std::string Subtree(const std::string& tree, const std::string& first)
{
    if (first.empty())
        return tree;
    const std::size_t at = tree.find("\n" + first);
    if (at == std::string::npos)
        return "no " + first + " in\n" + tree;
    const std::size_t begin = at + 1;
    const std::size_t depth = first.find_first_not_of(' ');
    std::size_t end = tree.find('\n', begin) + 1;
    while (end < tree.size() && tree.find_first_not_of(' ', end) - end > depth)
        end = tree.find('\n', end) + 1;
    return tree.substr(begin, end - begin);
}

// Each stop of the script: the form it looks at, the part of its tree that
// is compared (from a line on, or all), and what shows there. Every page is
// visited, the number editor, the About box and a message box.
struct TStop {
    const char* Form;
    const char* From;
    const char* Shows;
};

const TStop kStops[] = {
    {"Ondrik Zemtar", "", R"(dialog: Ondrik Zemtar
  page tab list: Select settings group
    page tab: Width (selected)
    page tab: Height
    page tab: Horz
    page tab: Vert
    page tab: ?
  client: 
    property page: Width
      grouping: Width
        static text: = 0.13
        static text: = 1.50
        push button: Gap [= 0.13]
        push button: Exact [= 1.50]
        combo box: Select width formatting [Exactly]
  push button: Apply current settings to the selected frame (default)
  push button: Exit Pelmora Zemtar
  push button: Go to the previous frame
  push button: Go to the next frame
  check box: Wrap
  check box: Marks
  push button: Remove the selected frame
)"},
    // The page under the open editor is not there for a screen reader; each
    // spin half says what it does and how far, its spin button which value
    // it steps and what that value is now.
    {"Ondrik Zemtar", "", R"(dialog: Ondrik Zemtar
  page tab list: Select settings group
    page tab: Width (selected)
    page tab: Height
    page tab: Horz
    page tab: Vert
    page tab: ?
  push button: Apply current settings to the selected frame (default)
  push button: Exit Pelmora Zemtar
  push button: Go to the previous frame
  push button: Go to the next frame
  check box: Wrap
  check box: Marks
  grouping: Exact Width [1.50]
    static text: 1.50
    graphic: 
    spin button: Exact Width [1.50]
      push button: Up 1.00
      push button: Down 1.00
    spin button: Exact Width [1.50]
      push button: Up 0.10
      push button: Down 0.10
    spin button: Exact Width [1.50]
      push button: Up 0.01
      push button: Down 0.01
    push button: Return to settings group
  push button: Remove the selected frame
)"},
    {"Ondrik Zemtar", "    property page: Height", R"(    property page: Height
      grouping: Height
        static text: = 2.00
        static text: = 0.00
        push button: Min [= 2.00]
        push button: Gap [= 0.00]
        combo box: Select height formatting [At Least]
)"},
    // The lists are named by the labels before them.
    {"Ondrik Zemtar", "    property page: Horz", R"(    property page: Horz
      grouping: Horizontal
        static text: Rel:
        static text: Pos:
        combo box: Rel: [Margin]
        combo box: Pos: [Left]
)"},
    {"Ondrik Zemtar", "    property page: Vert", R"(    property page: Vert
      grouping: Vertical
        static text: Rel:
        static text: Pos:
        combo box: Rel: [Margin]
        check box: Lock
        combo box: Pos: [Top]
        check box: Move
)"},
    // Only the button that Enter presses is the default: none here.
    {"Ondrik Zemtar", "", R"(dialog: Ondrik Zemtar
  page tab list: Select settings group
    page tab: Width
    page tab: Height
    page tab: Horz
    page tab: Vert
    page tab: ? (selected)
  client: 
    property page: ?
      grouping: Info
        check box: Show Hints (checked)
        push button: Help
        push button: About
  push button: Apply current settings to the selected frame (unavailable)
  push button: Exit Pelmora Zemtar
  push button: Go to the previous frame (unavailable)
  push button: Go to the next frame (unavailable)
  check box: Wrap (unavailable)
  check box: Marks (unavailable)
  push button: Remove the selected frame (unavailable)
)"},
    {"About", "", R"(dialog: About
  client: 
    graphic: 
    static text: Ondrik Zemtar
    static text: Version 1.0
    static text: Free to use and share.
  push button: Exit (default)
)"},
    {"Confirm", "", R"(dialog: Confirm
  graphic: 
  static text: Remove selected frame
  push button: Yes (default)
  push button: No
  push button: Help
)"},
};

const char kScript[] = R"(expect active ZemtarDlg
click WidthBtn
expect active ZemtarDlg
click NumSetBtn
tab TabSet1 1
expect active ZemtarDlg
tab TabSet1 2
expect active ZemtarDlg
tab TabSet1 3
expect active ZemtarDlg
tab TabSet1 4
expect active ZemtarDlg
click AboutBtn
expect active AboutBox
click OKButton
tab TabSet1 0
click BtnRemove
expect active MessageDlg
click MessageDlg.No
click BtnExit)";

TEST(AccessibleNames, EveryControlThatShowsIsNamed)
{
    TComApartment com;
    TExportsLibrary lib;
    ASSERT_EQ(lib.AutoOpen(0), 1);
    lib.In();
    std::vector<std::string> found;
    lib.OnLine = [&](const std::string& line) {
        const char* caption = line == "    > expect active ZemtarDlg" ? "Ondrik Zemtar"
            : line == "    > expect active AboutBox"                  ? "About"
            : line == "    > expect active MessageDlg"                ? "Confirm"
                                                                      : nullptr;
        if (!caption)
            return;
        HWND form = ShownWindow(caption);
        ASSERT_NE(form, nullptr) << caption;
        std::vector<TNode> nodes;
        Walk(form, 0, nodes);
        found.push_back(Joined(nodes));
        // Each drawn label is where its form has it.
        const std::vector<std::pair<std::string, RECT>> places = DrawnPlaces(form);
        for (const TNode& n : nodes) {
            if (!n.Label)
                continue;
            const std::string& name = n.Name;
            const bool placed = std::any_of(places.begin(), places.end(), [&](const auto& p) {
                return p.first.find(name) != std::string::npos && EqualRect(&p.second, &n.Place);
            });
            EXPECT_TRUE(placed) << n.Line << " at " << n.Place.left << "," << n.Place.top;
        }
    };
    EXPECT_EQ(lib.Show(kScript), ZemtarResultExit) << lib.Transcript << lib.Error;
    std::string all;
    for (const std::string& f : found)
        all += f + "--\n";
    ASSERT_EQ(found.size(), std::size(kStops)) << lib.Transcript << all;
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(std::string(kStops[i].Form) + ", stop " + std::to_string(i + 1));
        EXPECT_EQ(found[i].rfind(std::string("dialog: ") + kStops[i].Form + "\n", 0), 0u) << found[i];
        EXPECT_EQ(Subtree(found[i], kStops[i].From), kStops[i].Shows);
    }
}

// The object of the first window under form whose role is role.
IAccessible* ChildWindowObject(HWND form, const std::string& role)
{
    IAccessible* a = ClientObject(form);
    IAccessible* found = nullptr;
    long n = 0;
    if (a)
        a->get_accChildCount(&n);
    for (long i = 1; i <= n && !found; ++i) {
        IDispatch* child = nullptr;
        if (a->get_accChild(Id(i), &child) != S_OK || !child)
            continue;
        const HWND hwnd = WindowOfChild(child);
        if (IAccessible* client = hwnd ? ClientObject(hwnd) : nullptr) {
            if (RoleName(client, CHILDID_SELF) == role)
                found = client;
            else
                client->Release();
        }
    }
    if (a)
        a->Release();
    return found;
}

// An assistive tool's press of a tab is a user's click on it: the page
// changes as the click's handler has it.
TEST(AccessibleNames, ATabPressedByAnAssistiveToolIsClicked)
{
    TComApartment com;
    TExportsLibrary lib;
    ASSERT_EQ(lib.AutoOpen(0), 1);
    lib.In();
    std::string action;
    HRESULT pressed = E_FAIL;
    lib.OnLine = [&](const std::string& line) {
        if (line != "    > expect active ZemtarDlg")
            return;
        IAccessible* tabs = ChildWindowObject(ShownWindow("Ondrik Zemtar"), "page tab list");
        ASSERT_NE(tabs, nullptr);
        BSTR text = nullptr;
        if (SUCCEEDED(tabs->get_accDefaultAction(Id(4), &text)))
            action = Narrow(text);
        pressed = tabs->accDoDefaultAction(Id(4));
        tabs->Release();
    };
    EXPECT_EQ(lib.Show("expect active ZemtarDlg\nexpect VertBox.visible true\nexpect WidthBox.visible false\n"
                       "expect focus VertBox\nclick BtnExit"),
              ZemtarResultExit)
        << lib.Transcript << lib.Error;
    EXPECT_EQ(action, "Switch");
    EXPECT_EQ(pressed, S_OK);
}

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM windows)
{
    reinterpret_cast<std::vector<HWND>*>(windows)->push_back(hwnd);
    return TRUE;
}

// The objects of the form's windows with this role and name, in window order.
std::vector<IAccessible*> WindowObjects(HWND form, const std::string& role, const std::string& name)
{
    std::vector<HWND> windows;
    EnumChildWindows(form, CollectWindow, reinterpret_cast<LPARAM>(&windows));
    std::vector<IAccessible*> out;
    for (HWND hwnd : windows)
        if (IAccessible* a = ClientObject(hwnd)) {
            if (RoleName(a, CHILDID_SELF) == role && Name(a, CHILDID_SELF) == name)
                out.push_back(a);
            else
                a->Release();
        }
    return out;
}

void ReleaseAll(std::vector<IAccessible*>& objects)
{
    for (IAccessible* a : objects)
        a->Release();
    objects.clear();
}

// What a screen reader hears as the user works: every change of a value
// the user sees comes as an event, and the object it names then says the
// new name or value. The hook is called on the dialog's thread, as the
// events come, from the dialog's own loop.
std::vector<std::string>* heard = nullptr;

void CALLBACK Hear(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD)
{
    if (!heard || object != OBJID_CLIENT || (event != EVENT_OBJECT_NAMECHANGE && event != EVENT_OBJECT_VALUECHANGE))
        return;
    IAccessible* a = nullptr;
    VARIANT id;
    VariantInit(&id);
    if (FAILED(AccessibleObjectFromEvent(hwnd, static_cast<DWORD>(object), static_cast<DWORD>(child), &a, &id)) || !a)
        return;
    const long i = id.vt == VT_I4 ? id.lVal : CHILDID_SELF;
    heard->push_back(std::string(event == EVENT_OBJECT_NAMECHANGE ? "name " : "value ") + RoleName(a, i) + ": " +
                     Name(a, i) + Value(a, i));
    a->Release();
}

// Whether every line of wanted comes in lines, in this order.
bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted)
{
    auto at = lines.begin();
    for (const std::string& w : wanted) {
        at = std::find(at, lines.end(), w);
        if (at == lines.end())
            return false;
        ++at;
    }
    return true;
}

TEST(AccessibleNames, EveryChangeOfAValueShownIsAnnounced)
{
    TComApartment com;
    TExportsLibrary lib;
    ASSERT_EQ(lib.AutoOpen(0), 1);
    lib.In();
    std::vector<std::string> lines;
    heard = &lines;
    const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr, Hear,
                                               GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(lib.Show("click WidthBtn\nspin NumSB3 up\nwait 50\nspin NumSB1 down\nwait 50\nclick NumSetBtn\n"
                       "wait 50\npick WidthDDB 0\nwait 50\ntab TabSet1 2\nwait 50\npick HorzPosDDB 5\nwait 50\n"
                       "spin NumSB2 up\nwait 50\nclick BtnExit"),
              ZemtarResultExit)
        << lib.Transcript << lib.Error;
    UnhookWinEvent(hook);
    heard = nullptr;
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    // The editor's number, where the user sees it and in each spin button
    // that steps it; the value it gives the label on the page and the
    // button that opened it; a list's new item; a position's editor.
    EXPECT_TRUE(InOrder(lines,
                        {
                            "name static text: 1.51",
                            "value grouping: Exact Width [1.51]",
                            "value spin button: Exact Width [1.51]",
                            "name static text: 0.51",
                            "value spin button: Exact Width [0.51]",
                            "name static text: = 0.51",
                            "value push button: Exact [= 0.51]",
                            "value combo box: Select width formatting [Auto]",
                            "value combo box: Pos: [Exact]",
                            "name spin button: Horz / Margin [0.00]",
                            "name push button: Up 0.10",
                            "name static text: 0.10",
                            "value spin button: Horz / Margin [0.10]",
                        }))
        << all;
}

// A label and what it belongs to find each other, as a screen reader's
// relations do: the opener and the value it opens, a list and its label.
TEST(AccessibleNames, ALabelAndItsControlAreRelated)
{
    TComApartment com;
    TExportsLibrary lib;
    ASSERT_EQ(lib.AutoOpen(0), 1);
    lib.In();
    std::vector<std::string> found;
    auto related = [&](IAccessible* from, long relation) {
        VARIANT to;
        VariantInit(&to);
        if (from->accNavigate(relation, Id(CHILDID_SELF), &to) != S_OK)
            return std::string("none");
        std::string line;
        if (to.vt == VT_DISPATCH && to.pdispVal) {
            IAccessible* a = nullptr;
            to.pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&a));
            to.pdispVal->Release();
            if (!a)
                return std::string("no object");
            line = RoleName(a, CHILDID_SELF) + ": " + Name(a, CHILDID_SELF);
            // And back again.
            VARIANT back;
            VariantInit(&back);
            const long reverse =
                relation == vcl::win32::ZNAV_LABELLED_BY ? vcl::win32::ZNAV_LABEL_FOR : vcl::win32::ZNAV_LABELLED_BY;
            if (a->accNavigate(reverse, Id(CHILDID_SELF), &back) == S_OK && back.vt == VT_DISPATCH) {
                IAccessible* b = nullptr;
                back.pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&b));
                back.pdispVal->Release();
                if (b) {
                    line += " -> " + Name(b, CHILDID_SELF);
                    b->Release();
                }
            }
            a->Release();
        }
        return line;
    };
    lib.OnLine = [&](const std::string& line) {
        if (line != "    > expect active ZemtarDlg")
            return;
        HWND form = ShownWindow("Ondrik Zemtar");
        for (auto [role, name] : {std::pair{"push button", "Exact"}, std::pair{"combo box", "Rel:"}}) {
            std::vector<IAccessible*> objects = WindowObjects(form, role, name);
            for (IAccessible* a : objects) {
                if (!(State(a, CHILDID_SELF) & STATE_SYSTEM_INVISIBLE))
                    found.push_back(Name(a, CHILDID_SELF) + " labelled by " + related(a, vcl::win32::ZNAV_LABELLED_BY));
            }
            ReleaseAll(objects);
        }
    };
    EXPECT_EQ(lib.Show("expect active ZemtarDlg\ntab TabSet1 2\nexpect active ZemtarDlg\nclick BtnExit"),
              ZemtarResultExit)
        << lib.Transcript << lib.Error;
    // On the Width page, then on the Horz page; the Height page's Exact
    // button and the Vert page's list do not show.
    EXPECT_EQ(found,
              (std::vector<std::string>{
                  "Exact labelled by static text: = 1.50 -> Exact",
                  "Rel: labelled by static text: Rel: -> Rel:",
              }));
}

// A spin half that an assistive tool presses steps once, as a click does.
TEST(AccessibleNames, ASpinHalfPressedByAnAssistiveToolSteps)
{
    TComApartment com;
    TExportsLibrary lib;
    ASSERT_EQ(lib.AutoOpen(0), 1);
    lib.In();
    std::string action;
    HRESULT pressed = E_FAIL;
    lib.OnLine = [&](const std::string& line) {
        if (line != "    > wait 500")
            return;
        std::vector<IAccessible*> spins = WindowObjects(ShownWindow("Ondrik Zemtar"), "spin button", "Exact Width");
        ASSERT_EQ(spins.size(), 3u);
        IAccessible* spin = spins[1];
        spin->AddRef();
        ReleaseAll(spins);
        BSTR text = nullptr;
        if (SUCCEEDED(spin->get_accDefaultAction(Id(2), &text)))
            action = Narrow(text) + " " + Name(spin, 2);
        pressed = spin->accDoDefaultAction(Id(2));
        spin->Release();
    };
    EXPECT_EQ(lib.Show("click WidthBtn\nexpect NumText.caption \" 1.50\"\nwait 500\nexpect NumText.caption \"1.40\"\n"
                       "click BtnExit"),
              ZemtarResultExit)
        << lib.Transcript << lib.Error;
    EXPECT_EQ(action, "Press Down 0.10");
    EXPECT_EQ(pressed, S_OK);
}

// A client that keeps an object past its window hears that the window is
// gone, and may let it go then; the object is the library's, still loaded.
TEST(AccessibleNames, AnObjectKeptPastItsWindowSaysItIsGone)
{
    TComApartment com;
    TExportsLibrary lib;
    ASSERT_EQ(lib.AutoOpen(0), 1);
    lib.In();
    IAccessible* kept = nullptr;
    lib.OnLine = [&](const std::string& line) {
        if (line == "    > expect active ZemtarDlg" && !kept)
            kept = ClientObject(ShownWindow("Ondrik Zemtar"));
    };
    EXPECT_EQ(lib.Show("expect active ZemtarDlg\nclick BtnExit"), ZemtarResultExit) << lib.Error;
    ASSERT_NE(kept, nullptr);
    // The hidden dialog still answers.
    EXPECT_EQ(Name(kept, CHILDID_SELF), "Ondrik Zemtar");
    lib.AutoRemove();
    lib.Dispatch();
    ASSERT_EQ(lib.FormState("ZemtarDlg"), 0);
    BSTR name = nullptr;
    EXPECT_EQ(kept->get_accName(Id(CHILDID_SELF), &name), RPC_E_DISCONNECTED);
    EXPECT_EQ(name, nullptr);
    long n = -1;
    EXPECT_EQ(kept->get_accChildCount(&n), RPC_E_DISCONNECTED);
    HWND hwnd = nullptr;
    EXPECT_EQ(WindowFromAccessibleObject(kept, &hwnd), RPC_E_DISCONNECTED);
    EXPECT_EQ(kept->Release(), 0u);
}

#if defined(ZEMTAR_HOST)
// The host stand-in, as a person runs it, read from another process as a
// screen reader reads it: its thread is in an apartment, as a word
// processor's is, so the library's own objects answer, across processes.
TEST(AccessibleNames, TheHostStandInServesTheLibrarysObjects)
{
    TComApartment com;
    zemtar_test::TTempDir dir;
    // The build's paths, from a current directory on another drive.
    auto dos = [](std::string path) { return path.rfind('/', 0) == 0 ? "Z:" + path : path; };
    const std::string command =
        "\"" + dos(ZEMTAR_HOST) + "\" --library \"" + dos(ZEMTAR_LIBRARY) + "\" \"" + dos(ZEMTAR_DOCUMENT) + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::string line = command;
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.Path().string().c_str(),
                               &startup, &process));
    HWND form = nullptr;
    for (int i = 0; i < 300 && !form; ++i) {
        form = FindWindowA(nullptr, "Ondrik Zemtar");
        if (form && !IsWindowVisible(form))
            form = nullptr;
        if (!form)
            Sleep(50);
    }
    std::string role, exit;
    if (IAccessible* a = form ? ClientObject(form) : nullptr) {
        role = RoleName(a, CHILDID_SELF);
        a->Release();
        std::vector<IAccessible*> buttons = WindowObjects(form, "push button", "Exit Pelmora Zemtar");
        exit = buttons.empty() ? "" : Name(buttons[0], CHILDID_SELF);
        ReleaseAll(buttons);
    }
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(role, "dialog");
    EXPECT_EQ(exit, "Exit Pelmora Zemtar");
}
#endif

// A host whose thread never started COM cannot hand out objects of ours:
// the system's own object answers from the window, and the dialog goes on.
TEST(AccessibleNames, WithoutComTheSystemsObjectAnswers)
{
    TExportsLibrary lib;
    ASSERT_EQ(lib.AutoOpen(0), 1);
    lib.In();
    std::string role, name;
    lib.OnLine = [&](const std::string& line) {
        if (line != "    > expect active ZemtarDlg")
            return;
        IAccessible* a = ClientObject(ShownWindow("Ondrik Zemtar"));
        ASSERT_NE(a, nullptr);
        role = RoleName(a, CHILDID_SELF);
        name = Name(a, CHILDID_SELF);
        a->Release();
    };
    EXPECT_EQ(lib.Show("expect active ZemtarDlg\nclick BtnApply"), ZemtarResultApply) << lib.Error;
    EXPECT_EQ(role, "client");
    EXPECT_EQ(name, "Ondrik Zemtar");
}
#endif

} // namespace
