// zemtar-shots: pictures of the native dialog. It loads the library as a
// host would, shows one frame with a user played by a script, and each time
// a line marked "# shot: NAME" comes up it copies the part of the screen that
// our windows cover into NAME.bmp: what the user sees after the lines before.
//   zemtar-shots --library ZEMTAR.DLL --script FILE --out DIR
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zemtar/Zemtar.h"

namespace {

struct TContext {
    std::string OutDir;
    int Taken = 0;
    std::string Failure;
};

BOOL CALLBACK AddVisible(HWND hwnd, LPARAM lp)
{
    if (IsWindowVisible(hwnd) && !(GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW)) {
        auto* rects = reinterpret_cast<std::vector<RECT>*>(lp);
        RECT r;
        GetWindowRect(hwnd, &r);
        rects->push_back(r);
    }
    return TRUE;
}

// Paints what is pending, then copies the union of the shown windows (with a
// margin) from the screen.
bool Shoot(const std::string& file, std::string& why)
{
    std::vector<RECT> rects;
    EnumThreadWindows(GetCurrentThreadId(), AddVisible, reinterpret_cast<LPARAM>(&rects));
    if (rects.empty()) {
        why = "no window shows";
        return false;
    }
    // The active window in front, its caption drawn as active, as a person
    // would see it; under automation the library leaves the foreground alone.
    for (int round = 0; round < 4; ++round) {
        if (HWND active = GetActiveWindow()) {
            SetForegroundWindow(active);
            SendMessageA(active, WM_NCACTIVATE, TRUE, 0);
        }
        RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
            DispatchMessageA(&msg);
        GdiFlush();
        Sleep(150);
    }
    RECT all = rects[0];
    for (auto& r : rects)
        UnionRect(&all, &all, &r);
    InflateRect(&all, 8, 8);
    RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    IntersectRect(&all, &all, &screen);
    const int w = all.right - all.left, h = all.bottom - all.top;

    HDC screenDc = GetDC(nullptr);
    HDC memDc = CreateCompatibleDC(screenDc);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h; // bottom-up, as a BMP file keeps its rows
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screenDc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memDc, dib);
    BitBlt(memDc, 0, 0, w, h, screenDc, all.left, all.top, SRCCOPY);
    GdiFlush();
    const int stride = (w * 3 + 3) & ~3;
    auto* px = static_cast<unsigned char*>(bits);
    // The empty screen around the windows in a quiet grey, not the display's black.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            POINT p{all.left + x, all.bottom - 1 - y};
            bool covered = false;
            for (auto& r : rects)
                covered = covered || PtInRect(&r, p);
            if (!covered) {
                unsigned char* q = px + y * stride + x * 3;
                q[0] = 0xE8, q[1] = 0xE4, q[2] = 0xE0;
            }
        }
    // A picture of one colour means nothing was drawn.
    bool varied = false;
    for (int i = 3; i < stride * h && !varied; ++i)
        varied = px[i] != px[i % 3];
    BITMAPFILEHEADER fh{};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
    fh.bfSize = fh.bfOffBits + static_cast<DWORD>(stride * h);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&fh), sizeof fh);
    out.write(reinterpret_cast<const char*>(&bi.bmiHeader), sizeof bi.bmiHeader);
    out.write(static_cast<const char*>(bits), static_cast<std::streamsize>(stride) * h);
    SelectObject(memDc, old);
    DeleteObject(dib);
    DeleteDC(memDc);
    ReleaseDC(nullptr, screenDc);
    if (!out) {
        why = "cannot write " + file;
        return false;
    }
    if (!varied) {
        why = file + " shows nothing";
        return false;
    }
    return true;
}

void OnLine(void* context, const char* line)
{
    auto* c = static_cast<TContext*>(context);
    std::printf("%s\n", line);
    std::string s = line;
    auto mark = s.find("# shot: ");
    if (mark == std::string::npos || s.rfind("    > ", 0) != 0)
        return;
    std::string name = s.substr(mark + 8);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\r'))
        name.pop_back();
    std::string why;
    if (Shoot(c->OutDir + "\\" + name + ".bmp", why))
        ++c->Taken;
    else if (c->Failure.empty())
        c->Failure = why;
}

template <class F>
bool Bind(HMODULE m, F& f, const char* name)
{
    f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name)));
    return f != nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    std::string library, scriptPath;
    TContext context;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--library")
            library = argv[i + 1];
        else if (a == "--script")
            scriptPath = argv[i + 1];
        else if (a == "--out")
            context.OutDir = argv[i + 1];
    }
    if (library.empty() || scriptPath.empty() || context.OutDir.empty()) {
        std::fprintf(stderr, "usage: zemtar-shots --library ZEMTAR.DLL --script FILE --out DIR\n");
        return 2;
    }
    std::ifstream in(scriptPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    CreateDirectoryA(context.OutDir.c_str(), nullptr);

    HMODULE m = LoadLibraryA(library.c_str());
    decltype(&WDAUTOOPEN) open = nullptr;
    decltype(&WDAUTOREMOVE) remove = nullptr;
    decltype(&WEP) wep = nullptr;
    decltype(&ODZEMTARPARAMSIN) paramsIn = nullptr;
    decltype(&ODZEMTARDLG) dialog = nullptr;
    decltype(&zemtar_automation_start) start = nullptr;
    decltype(&zemtar_automation_finish) finish = nullptr;
    decltype(&zemtar_automation_error) error = nullptr;
    decltype(&zemtar_dispatch_messages) dispatch = nullptr;
    if (!m || !Bind(m, open, "WDAUTOOPEN") || !Bind(m, remove, "WDAUTOREMOVE") || !Bind(m, wep, "WEP") ||
        !Bind(m, paramsIn, "ODZEMTARPARAMSIN") || !Bind(m, dialog, "ODZEMTARDLG") ||
        !Bind(m, start, "zemtar_automation_start") || !Bind(m, finish, "zemtar_automation_finish") ||
        !Bind(m, error, "zemtar_automation_error") || !Bind(m, dispatch, "zemtar_dispatch_messages")) {
        std::fprintf(stderr, "zemtar-shots: cannot load %s\n", library.c_str());
        return 1;
    }
    if (start(text.str().c_str(), "shots", OnLine, &context) != 0) {
        std::fprintf(stderr, "zemtar-shots: %s\n", error());
        return 1;
    }
    open(0);
    paramsIn(ZemtarUnitCentimetre, 1, 1, "3.81 cm", 2, "2.5 cm", "Left", 0, "0.32 cm", "2.5 cm", 2, "0 cm", 1, 0);
    // The host shows the frame again after Apply; the script ends with Exit.
    for (int result = dialog(0); result == ZemtarResultApply; result = dialog(1))
        paramsIn(ZemtarUnitCentimetre, 1, 1, "3.81 cm", 2, "2.5 cm", "Left", 0, "0.32 cm", "2.5 cm", 2, "0 cm", 1,
                 0);
    const bool played = finish() == 0;
    std::string failure = error();
    remove();
    dispatch();
    wep(0);
    FreeLibrary(m);
    if (!played) {
        std::fprintf(stderr, "zemtar-shots: %s\n", failure.c_str());
        return 1;
    }
    if (!context.Failure.empty()) {
        std::fprintf(stderr, "zemtar-shots: %s\n", context.Failure.c_str());
        return 1;
    }
    std::printf("%d pictures\n", context.Taken);
    return context.Taken > 0 ? 0 : 1;
}
