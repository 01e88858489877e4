// zemtar-shots' windowing part: pictures of the native dialog as BMP files,
// copied from the screen where our windows cover it.
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "Shooter.h"

namespace shots {

const char* const kToolName = "zemtar-shots";
const char* const kPictureSuffix = ".bmp";

bool StartDisplay(int&, char**&, std::string&) { return true; }

namespace {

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

} // namespace

// Paints what is pending, then copies the union of the shown windows (with a
// margin) from the screen.
bool Shoot(const std::string& file, bool& drawn, std::string& why)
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
        RedrawWindow(nullptr, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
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
    drawn = varied;
    return true;
}

} // namespace shots
