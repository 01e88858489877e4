// The native dialog's first paint, each row beside a template dialog of the
// same controls made from an in-memory template, alternating run by run:
//   Showing        from calling ODZEMTARDLG, with the forms made by
//                  WDAUTOOPEN as a host has them and a frame exchanged
//                  before (the two frames alternate), until the form and
//                  every control it shows have painted; beside
//   TemplateShown  a template dialog made once, hidden, and then only shown
//                  (ShowWindow and its own loop) until the same holds.
//   OpenShowing    from WDAUTOOPEN, then ODZEMTARPARAMSIN and ODZEMTARDLG,
//                  so that the windows are made inside the time; beside
//   Template       from calling DialogBoxIndirectParam until the same holds.
// Each template has the windows the native dialog has when it shows: as
// many, of the same kinds (the nearest standard class for the library's
// own), at the same places. The rows ...Full beside them are templates of
// every control a window, labels and the pages not shown yet included.
//   OpenOnly       WDAUTOOPEN alone, which makes the windows of the dialog;
//   page switches  after WDAUTOOPEN, a click on each tab (no baseline): the
//                  first showing of each page, then each again.
// The full templates' controls copy the native dialog's, each control a
// window, as the dialog describes them (ZM_DESCRIBE): classes (the nearest
// standard one for the library's own), styles, texts, places and
// visibility; the controls it draws without a window of their own (labels,
// shapes) as the STATIC windows they would be, and those whose windows it
// makes only once they show (the pages not shown) as they will be made.
// "Painted" is seen from the message queue, the same way for all: a hook on
// the thread's message retrieval notes each WM_PAINT and posts a marker
// behind it, which is retrieved once that paint has been handled; at a
// marker, the dialog is painted when it is visible and no visible window of
// it has anything left to paint. The dialog is then ended as a user would,
// with Esc, outside the time.
//   paint_bench [--runs N] [--trace]
// Prints the median, lowest and highest of N runs of each, and each row's
// ratios to its template (median to median, lowest to lowest); --trace
// prints each WM_PAINT as it comes. Exits 1 when a dialog never painted.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BenchFrames.h"
#include "BenchLibrary.h"
#include "vcl/win32/Win32Messages.h"

namespace {

// A value no one else posts as a WM_NULL's parameters.
constexpr WPARAM kMarker = 0x5A4D5054;

double Now()
{
    static const double perSecond = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / perSecond;
}

struct TControlCopy {
    std::string Class;
    std::string Text;
    DWORD Style = 0;
    RECT Place{};
};

// One measured showing: the hook's state.
struct TWatch {
    HWND Root = nullptr;
    double Painted = 0;
    bool Done = false;
    bool Ended = false;
    int Paints = 0;
    double Start = 0;
    // Filled once, from the first native showing: every control, and the
    // windows it has.
    std::vector<TControlCopy>* Copy = nullptr;
    std::vector<TControlCopy>* WindowCopy = nullptr;
    SIZE ClientSize{};
    int Windows = 0; // of the native dialog when it was copied
};
TWatch watch;
bool trace = false;

// Whether anything of the thread's windows is left to paint is the queue's
// paint flag: one question, where asking each window would cost as much as
// the painting being measured.
bool Painted(HWND root) { return IsWindowVisible(root) && !(HIWORD(GetQueueStatus(QS_PAINT)) & QS_PAINT); }

// Every control of the dialog as a window, as the dialog describes them:
// those with a window as they are made, labels and shapes as STATIC windows,
// and controls of pages not shown yet, whose windows are made only then.
void CopyControls(HWND root, std::vector<TControlCopy>& into)
{
    vcl::win32::TDrawnControl d{};
    for (WPARAM i = 0; SendMessageA(root, vcl::win32::ZM_DESCRIBE, i, reinterpret_cast<LPARAM>(&d)); ++i) {
        TControlCopy c;
        c.Class = d.Class;
        c.Text = d.Text;
        c.Style = d.Style;
        c.Place = d.Place;
        into.push_back(c);
    }
}

BOOL CALLBACK CountWindow(HWND, LPARAM count)
{
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// A build of the library from before ZM_DESCRIBE made every control a window
// at once: its child windows are its controls.
BOOL CALLBACK CopyWindow(HWND window, LPARAM into)
{
    TControlCopy c;
    char text[256] = {};
    GetClassNameA(window, text, sizeof text);
    c.Class = text;
    GetWindowTextA(window, text, sizeof text);
    c.Text = text;
    c.Style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    if (!IsWindowVisible(window))
        c.Style &= ~WS_VISIBLE;
    GetWindowRect(window, &c.Place);
    MapWindowPoints(nullptr, watch.Root, reinterpret_cast<POINT*>(&c.Place), 2);
    reinterpret_cast<std::vector<TControlCopy>*>(into)->push_back(c);
    return TRUE;
}

void EndWithEscape(HWND root)
{
    HWND target = GetFocus();
    if (!target || GetAncestor(target, GA_ROOT) != root)
        target = root;
    PostMessageA(target, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    PostMessageA(target, WM_KEYUP, VK_ESCAPE, 0xC0010001);
}

LRESULT CALLBACK WatchMessages(int code, WPARAM removal, LPARAM message)
{
    auto* msg = reinterpret_cast<MSG*>(message);
    if (code == HC_ACTION && removal == PM_REMOVE && !watch.Done) {
        if (msg->message == WM_PAINT && msg->hwnd) {
            HWND root = GetAncestor(msg->hwnd, GA_ROOT);
            if (!watch.Root && (GetWindowLongA(root, GWL_STYLE) & WS_CAPTION))
                watch.Root = root;
            if (root == watch.Root) {
                if (trace) {
                    char name[64] = {};
                    GetClassNameA(msg->hwnd, name, sizeof name);
                    std::fprintf(stderr, "  WM_PAINT %-16s at %8.3f ms\n", name, (Now() - watch.Start) * 1000);
                }
                ++watch.Paints;
                PostMessageA(root, WM_NULL, kMarker, 0);
            }
        } else if (msg->message == WM_NULL && msg->wParam == kMarker && msg->hwnd == watch.Root) {
            if (Painted(watch.Root)) {
                watch.Painted = Now();
                watch.Done = true;
                if (watch.Copy && watch.Copy->empty()) {
                    CopyControls(watch.Root, *watch.Copy);
                    EnumChildWindows(watch.Root, CopyWindow, reinterpret_cast<LPARAM>(watch.WindowCopy));
                    if (watch.Copy->empty())
                        *watch.Copy = *watch.WindowCopy;
                    EnumChildWindows(watch.Root, CountWindow, reinterpret_cast<LPARAM>(&watch.Windows));
                    RECT client;
                    GetClientRect(watch.Root, &client);
                    watch.ClientSize = {client.right, client.bottom};
                }
                EndWithEscape(watch.Root);
            }
        }
    }
    return CallNextHookEx(nullptr, code, removal, message);
}

// A dialog that never paints must not hang the run.
void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
    if (watch.Done || watch.Ended)
        return;
    watch.Ended = true;
    if (watch.Root)
        EndWithEscape(watch.Root);
}

template <class F>
double Measure(F&& show)
{
    std::vector<TControlCopy>* copy = watch.Copy;
    std::vector<TControlCopy>* windowCopy = watch.WindowCopy;
    watch = TWatch{};
    watch.Copy = copy;
    watch.WindowCopy = windowCopy;
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, WatchMessages, nullptr, GetCurrentThreadId());
    UINT_PTR timer = SetTimer(nullptr, 0, 10000, GiveUp);
    const double start = Now();
    watch.Start = start;
    show();
    KillTimer(nullptr, timer);
    UnhookWindowsHookEx(hook);
    // Whatever the showing left in the queue goes before the next one.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    return watch.Done ? watch.Painted - start : -1;
}

// The template: a dialog of the native one's client size, in dialog units of
// the system font, and one item per control.
class TTemplate {
public:
    TTemplate(const std::vector<TControlCopy>& controls, SIZE client)
    {
        const LONG units = GetDialogBaseUnits();
        baseX_ = LOWORD(units);
        baseY_ = HIWORD(units);
        DLGTEMPLATE head{};
        head.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_CLIPCHILDREN;
        head.cdit = static_cast<WORD>(controls.size());
        head.cx = X(client.cx);
        head.cy = Y(client.cy);
        Append(&head, sizeof head);
        Word(0); // no menu
        Word(0); // the standard dialog class
        Text("Template");
        for (const TControlCopy& c : controls) {
            Align();
            DLGITEMTEMPLATE item{};
            item.style = StandardStyle(c) | WS_CHILD;
            item.x = X(c.Place.left);
            item.y = Y(c.Place.top);
            item.cx = X(c.Place.right - c.Place.left);
            item.cy = Y(c.Place.bottom - c.Place.top);
            item.id = static_cast<WORD>(100 + count_++);
            Append(&item, sizeof item);
            Text(StandardClass(c).c_str());
            Text(c.Text.c_str());
            Word(0); // no creation data
        }
    }

    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()); }

private:
    static std::string StandardClass(const TControlCopy& c)
    {
        const char* standard[] = {"Button", "ComboBox", "Static", "Edit", "ListBox", "ScrollBar"};
        for (const char* s : standard)
            if (_stricmp(c.Class.c_str(), s) == 0)
                return s;
        return "Static";
    }

    // Owner-drawn buttons become push buttons, since the template's dialog
    // draws nothing; the library's own classes become plain statics.
    static DWORD StandardStyle(const TControlCopy& c)
    {
        const std::string cls = StandardClass(c);
        DWORD style = c.Style & ~(WS_POPUP | WS_DISABLED);
        if (cls == "Button" && (style & BS_TYPEMASK) == BS_OWNERDRAW)
            style = (style & ~BS_TYPEMASK) | BS_PUSHBUTTON;
        if (cls == "Static" && _stricmp(c.Class.c_str(), "Static") != 0)
            style = (style & 0xFFFF0000) | SS_LEFT;
        return style;
    }

    short X(LONG pixels) const { return static_cast<short>(MulDiv(pixels, 4, baseX_)); }
    short Y(LONG pixels) const { return static_cast<short>(MulDiv(pixels, 8, baseY_)); }

    void Append(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
    }
    void Word(WORD w) { Append(&w, sizeof w); }
    void Text(const char* text)
    {
        for (; *text; ++text)
            Word(static_cast<unsigned char>(*text));
        Word(0);
    }
    void Align()
    {
        while (bytes_.size() % 4)
            bytes_.push_back(0);
    }

    // The heap's blocks are aligned as the template must be.
    std::vector<unsigned char> bytes_;
    int baseX_ = 8, baseY_ = 16, count_ = 0;
};

INT_PTR CALLBACK TemplateProc(HWND dialog, UINT msg, WPARAM wp, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wp) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// The template dialog made once: Esc only hides it.
INT_PTR CALLBACK ShownTemplateProc(HWND dialog, UINT msg, WPARAM wp, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wp) == IDCANCEL) {
            ShowWindow(dialog, SW_HIDE);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// Makes the template's dialog and runs it until it ends.
void ShowTemplate(const TTemplate& dialogTemplate)
{
    DialogBoxIndirectParamA(GetModuleHandleA(nullptr), dialogTemplate.Get(), nullptr, TemplateProc, 0);
}

// Shows the dialog made once and runs its loop until it is hidden again.
void ShowMadeOnce(HWND dialog)
{
    ShowWindow(dialog, SW_SHOW);
    MSG msg;
    while (IsWindowVisible(dialog) && GetMessageA(&msg, nullptr, 0, 0) > 0)
        if (!IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
}

struct TFigures {
    std::vector<double> Ms;
    void Add(double seconds) { Ms.push_back(seconds * 1000); }
    double Median()
    {
        std::sort(Ms.begin(), Ms.end());
        return Ms.empty() ? 0 : Ms[Ms.size() / 2];
    }
    double Lowest()
    {
        std::sort(Ms.begin(), Ms.end());
        return Ms.empty() ? 0 : Ms.front();
    }
};

void Print(const char* name, TFigures& f, int paints)
{
    const double median = f.Median();
    std::printf("%-30s median %8.3f ms  lowest %8.3f  highest %8.3f  (%zu runs, %d paints)\n", name, median, f.Lowest(),
                f.Ms.empty() ? 0 : f.Ms.back(), f.Ms.size(), paints);
}

void PrintRatio(const char* name, TFigures& product, TFigures& baseline)
{
    if (baseline.Median() > 0 && baseline.Lowest() > 0)
        std::printf("ratio %-24s median %.2f  lowest %.2f\n", name, product.Median() / baseline.Median(),
                    product.Lowest() / baseline.Lowest());
}

void FrameIn(bench::TBenchLibrary& lib, int which) { bench::CallParamsIn(lib.ParamsIn, bench::Frames[which % 2]); }

// The dialog's page switches as a person's clicks on its tabs: each from the
// click until the queue holds nothing more, paints included. Made by
// WDAUTOOPEN just before, the dialog shows each page a first time, then again.
struct TTabClicks {
    HWND Tabs = nullptr;
    TFigures First, Again;
};
TTabClicks tabClicks;

BOOL CALLBACK FindTabs(HWND window, LPARAM)
{
    char name[32] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::strcmp(name, "ZemtarTabs") == 0)
        tabClicks.Tabs = window;
    return TRUE;
}

void ClickTab(int tab, TFigures& into)
{
    RECT r{};
    SendMessageA(tabClicks.Tabs, vcl::win32::ZM_GETITEMRECT, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&r));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    const double start = Now();
    PostMessageA(tabClicks.Tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(tabClicks.Tabs, WM_LBUTTONUP, 0, at);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    into.Add(Now() - start);
}

void CALLBACK SwitchPages(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    HWND root = GetActiveWindow();
    EnumChildWindows(root, FindTabs, 0);
    if (tabClicks.Tabs) {
        // The dialog opens on its first page.
        for (TFigures* f : {&tabClicks.First, &tabClicks.Again})
            for (int tab : {1, 2, 3, 4, 0})
                ClickTab(tab, tab == 0 ? tabClicks.Again : *f);
    }
    EndWithEscape(root);
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 31;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--trace") == 0)
            trace = true;
        else if (std::strncmp(argv[i], "--benchmark_min_time", 20) == 0)
            runs = 3; // the brief run that keeps the benchmark working
    }
    try {
        bench::TBenchLibrary lib;
        std::vector<TControlCopy> controls, windowed;
        watch.Copy = &controls;
        watch.WindowCopy = &windowed;
        lib.AutoOpen(0);
        FrameIn(lib, 0);
        // The first showing loads fonts and classes; it also gives the copy.
        int result = 0;
        if (Measure([&] { result = lib.Dlg(0); }) < 0 || controls.empty()) {
            std::fprintf(stderr, "paint_bench: the native dialog never painted\n");
            return 1;
        }
        watch.Copy = nullptr;
        watch.WindowCopy = nullptr;
        const SIZE client = watch.ClientSize;
        const int windows = watch.Windows;
        // [0]: the windows the dialog has; [1]: every control a window.
        const TTemplate templates[2] = {TTemplate(windowed, client), TTemplate(controls, client)};
        HWND madeOnce[2] = {};
        for (int k = 0; k < 2; ++k) {
            madeOnce[k] = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), templates[k].Get(), nullptr,
                                                     ShownTemplateProc, 0);
            if (!madeOnce[k] || Measure([&] { ShowTemplate(templates[k]); }) < 0 ||
                Measure([&] { ShowMadeOnce(madeOnce[k]); }) < 0) {
                std::fprintf(stderr, "paint_bench: the template dialog never painted\n");
                return 1;
            }
        }

        TFigures showing, shownTemplate[2], openShowing, baseline[2], opening;
        int paints[6] = {};
        bool failed = false;
        auto record = [&](TFigures& into, int& paintCount, double t) {
            failed |= t < 0;
            paintCount = watch.Paints;
            into.Add(t);
        };
        // The rows of a run in turn, in an order that turns every run, so
        // that none always goes first.
        auto inTurn = [](int run, const std::vector<std::function<void()>>& rows) {
            for (std::size_t k = 0; k < rows.size(); ++k)
                rows[(k + static_cast<std::size_t>(run)) % rows.size()]();
        };
        for (int i = 0; i < runs; ++i) {
            FrameIn(lib, i + 1);
            inTurn(i,
                   {[&] { record(showing, paints[0], Measure([&] { result = lib.Dlg(0); })); },
                    [&] { record(shownTemplate[0], paints[1], Measure([&] { ShowMadeOnce(madeOnce[0]); })); },
                    [&] { record(shownTemplate[1], paints[4], Measure([&] { ShowMadeOnce(madeOnce[1]); })); }});

            lib.AutoRemove();
            lib.Dispatch();
            const double openStart = Now();
            lib.AutoOpen(0);
            opening.Add(Now() - openStart);
            lib.AutoRemove();
            lib.Dispatch();
            inTurn(i,
                   {[&] {
                        record(openShowing, paints[2], Measure([&] {
                                   lib.AutoOpen(0);
                                   FrameIn(lib, i);
                                   result = lib.Dlg(0);
                               }));
                    },
                    [&] { record(baseline[0], paints[3], Measure([&] { ShowTemplate(templates[0]); })); },
                    [&] { record(baseline[1], paints[5], Measure([&] { ShowTemplate(templates[1]); })); }});
        }
        for (HWND made : madeOnce)
            DestroyWindow(made);
        for (int i = 0; i < std::max(1, runs / 4); ++i) {
            lib.AutoRemove();
            lib.Dispatch();
            lib.AutoOpen(0);
            FrameIn(lib, 0);
            SetTimer(nullptr, 0, 50, SwitchPages);
            lib.Dlg(0);
        }
        if (failed) {
            std::fprintf(stderr, "paint_bench: a dialog never painted\n");
            return 1;
        }
        std::printf("controls: %zu, each a window in the full templates; the native dialog showed with %d child "
                    "windows, as many in the templates; client area %ld x %ld pixels\n",
                    controls.size(), windows, static_cast<long>(client.cx), static_cast<long>(client.cy));
        Print("BM_NativePaint_Showing", showing, paints[0]);
        Print("BM_NativePaint_TemplateShown", shownTemplate[0], paints[1]);
        Print("BM_NativePaint_TemplateFullShown", shownTemplate[1], paints[4]);
        Print("BM_NativePaint_OpenShowing", openShowing, paints[2]);
        Print("BM_NativePaint_Template", baseline[0], paints[3]);
        Print("BM_NativePaint_TemplateFull", baseline[1], paints[5]);
        Print("BM_NativePaint_OpenOnly", opening, 0);
        PrintRatio("Showing/TemplateShown", showing, shownTemplate[0]);
        PrintRatio("Showing/TemplateFullShown", showing, shownTemplate[1]);
        PrintRatio("OpenShowing/Template", openShowing, baseline[0]);
        PrintRatio("OpenShowing/TemplateFull", openShowing, baseline[1]);
        if (!tabClicks.First.Ms.empty())
            std::printf("page switches by a click on a tab: first showing of a page median %.3f ms (lowest %.3f), "
                        "again %.3f ms (lowest %.3f); %zu and %zu clicks\n",
                        tabClicks.First.Median(), tabClicks.First.Lowest(), tabClicks.Again.Median(),
                        tabClicks.Again.Lowest(), tabClicks.First.Ms.size(), tabClicks.Again.Ms.size());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "paint_bench: %s\n", e.what());
        return 1;
    }
}
