// Colours, fonts, the layer's palette bitmaps, cursors and our window classes.
#include <cstdlib>
#include <map>
#include <tuple>

#include "vcl/win32/Win32Backend.h"

namespace vcl::win32 {

namespace {

std::map<std::tuple<std::string, int, bool, int>, HFONT> fonts;
std::map<std::pair<HFONT, int>, HFONT> narrowed;
HBRUSH faceBrush = nullptr;
HCURSOR dragCursor = nullptr;
bool classesRegistered = false;

// Builds a two-colour cursor from two masks. AND 1 with XOR 0 leaves the screen as it is, AND 0
// with XOR 0 gives black, and AND 0 with XOR 1 gives white.
HCURSOR MakeDragCursor()
{
    const TBitmap picture = DragCursorBitmap();
    const int w = GetSystemMetrics(SM_CXCURSOR), h = GetSystemMetrics(SM_CYCURSOR);
    // Mask rows are padded to whole 16-bit words: 32 pixels take 4 bytes, 33 would take 6.
    const int stride = (w + 15) / 16 * 2;
    // Starts out wholly transparent, so pixels outside the picture, or ones it reports as absent,
    // need no work.
    std::vector<BYTE> andMask(static_cast<size_t>(stride) * h, 0xFF), xorMask(static_cast<size_t>(stride) * h, 0);
    for (int y = 0; y < picture.Height && y < h; ++y)
        for (int x = 0; x < picture.Width && x < w; ++x) {
            std::uint32_t rgb = 0;
            if (!picture.Pixel(x, y, rgb))
                continue;
            // The leftmost pixel is the highest bit: x = 10 lands in byte 1 with mask 0x20.
            BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
            andMask[y * stride + x / 8] &= static_cast<BYTE>(~bit);
            // Any colour other than pure white comes out black.
            if (rgb == 0xFFFFFF)
                xorMask[y * stride + x / 8] |= bit;
        }
    return CreateCursor(Module(), 0, 0, w, h, andMask.data(), xorMask.data());
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(hwnd, msg, wp, lp); }

// The library's reference to itself while it may have windows; see HoldModule.
HMODULE heldModule = nullptr;

// Drops the reference, on the host's call that ends the back-end: the host
// holds a reference of its own while it calls, so this one is never the last.
void ReleaseModule()
{
    if (HMODULE module = heldModule) {
        heldModule = nullptr;
        FreeLibrary(module);
    }
}

void RegisterClasses()
{
    HoldModule();
    if (classesRegistered)
        return;
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = Module();
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "ZemtarContainer";
    RegisterClassA(&wc);
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = "ZemtarSpin";
    RegisterClassA(&wc);
    wc.lpszClassName = "ZemtarTabs";
    RegisterClassA(&wc);
    classesRegistered = true;
}

} // namespace

void HoldModule()
{
    if (!heldModule)
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&PlainProc), &heldModule);
}

HINSTANCE Module()
{
    // Asks for the module that holds PlainProc's address, which is right in a DLL as well as in a
    // program. The reference count stays unchanged, so no release is owed.
    static HINSTANCE module = [] {
        HMODULE m = nullptr;
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(&PlainProc), &m);
        return m;
    }();
    return module;
}

const char* ContainerClass()
{
    RegisterClasses();
    return "ZemtarContainer";
}

const char* SpinClass()
{
    RegisterClasses();
    return "ZemtarSpin";
}

const char* TabClass()
{
    RegisterClasses();
    return "ZemtarTabs";
}

// A colour of 0x8000000F is negative as a signed number; its low byte, 15, is the index of the
// button face colour.
COLORREF ColorRef(TColor color)
{
    // Negative colours name a system colour by its index.
    if (color < 0)
        return GetSysColor(color & 0xFF);
    return static_cast<COLORREF>(color);
}

namespace {

// A scalable face that every Windows since the dialog's has, and Wine too.
const char kScalableFace[] = "Tahoma";

HFONT MakeFont(const std::string& face, int height, bool bold)
{
    return CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       face.c_str());
}

struct TMetrics {
    int Height = 0;
    bool Scalable = true;
};

TMetrics MetricsOf(HFONT font)
{
    TMetrics m;
    HDC dc = GetDC(nullptr);
    if (!dc)
        return m;
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm{};
    if (GetTextMetricsA(dc, &tm)) {
        m.Height = tm.tmHeight;
        m.Scalable = (tm.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE)) != 0;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return m;
}

// A bitmap face has a few sizes only: at another scale its text would not
// grow with the form. The scalable face is taken at the height whose text is
// nearest to the designed text height scaled; the designed one is the
// scalable face's at the designed height, which for the dialog's faces is
// what the bitmap face shows at 96.
HFONT ScaledStandIn(const TFont& font, int ppi)
{
    const int designed = MulDiv(font.Height, 96, ppi);
    HFONT at96 = MakeFont(kScalableFace, designed, font.Bold);
    const int text96 = MetricsOf(at96).Height;
    DeleteObject(at96);
    if (text96 <= 0)
        return nullptr;
    HFONT best = nullptr;
    int bestMiss = 0;
    for (int delta = -2; delta <= 2; ++delta) {
        const int height = font.Height < 0 ? font.Height - delta : font.Height + delta;
        if (height == 0 || (height < 0) != (font.Height < 0))
            continue;
        HFONT f = MakeFont(kScalableFace, height, font.Bold);
        // In 96ths of a pixel, so that halves count.
        const int miss = std::abs(96 * MetricsOf(f).Height - text96 * ppi);
        if (!best || miss < bestMiss) {
            if (best)
                DeleteObject(best);
            best = f;
            bestMiss = miss;
        } else {
            DeleteObject(f);
        }
    }
    return best;
}

} // namespace

HFONT FontFor(const TFont& font, int ppi)
{
    const bool scaled = ppi > 0 && ppi != 96;
    auto key = std::make_tuple(font.Name, font.Height, font.Bold, scaled ? ppi : 96);
    auto it = fonts.find(key);
    if (it != fonts.end())
        return it->second;
    HFONT f = MakeFont(font.Name, font.Height, font.Bold);
    if (scaled && f && !MetricsOf(f).Scalable)
        if (HFONT standIn = ScaledStandIn(font, ppi)) {
            DeleteObject(f);
            f = standIn;
        }
    fonts.emplace(key, f);
    return f;
}

HFONT FontFor(const TControl& control) { return FontFor(control.Font(), PpiOf(control)); }

HFONT NarrowedFor(HFONT font, int averageWidth)
{
    auto key = std::make_pair(font, averageWidth);
    auto it = narrowed.find(key);
    if (it != narrowed.end())
        return it->second;
    LOGFONTA lf{};
    if (!GetObjectA(font, sizeof lf, &lf))
        return font;
    lf.lfWidth = averageWidth;
    HFONT f = CreateFontIndirectA(&lf);
    narrowed.emplace(key, f);
    return f ? f : font;
}

// The colour is read at the first call and kept until FreeDrawingObjects. The brush stays owned
// here.
HBRUSH FaceBrush()
{
    if (!faceBrush)
        faceBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    return faceBrush;
}

namespace {

// Pixels over what the DC shows, blended where they are partly transparent.
void DrawPixels(HDC dc, const TPixels& px, int x, int y)
{
    for (int row = 0; row < px.Height; ++row)
        for (int col = 0; col < px.Width; ++col) {
            const std::uint32_t p = px.At(col, row);
            const unsigned a = p >> 24;
            if (a == 0)
                continue;
            unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // The colours are not premultiplied, so each side is weighted here, and 127 rounds to
            // nearest: red 255 at alpha 128 over 0 gives 32767 / 255 = 128. Where the DC can't be
            // read, as outside its clip region, the pixel goes out unblended.
            if (a < 255) {
                const COLORREF under = GetPixel(dc, x + col, y + row);
                if (under != CLR_INVALID) {
                    r = (r * a + GetRValue(under) * (255 - a) + 127) / 255;
                    g = (g * a + GetGValue(under) * (255 - a) + 127) / 255;
                    b = (b * a + GetBValue(under) * (255 - a) + 127) / 255;
                }
            }
            SetPixelV(dc, x + col, y + row, RGB(r, g, b));
        }
}

} // namespace

void DrawBitmap(HDC dc, const TBitmap& bitmap, int x, int y, int srcX, int width, TGlyphLook look, int ppi)
{
    if (look == TGlyphLook::Greyed) {
        // The system's colours, as 0xRRGGBB.
        auto rgb = [](COLORREF c) {
            // COLORREF keeps red in the low byte, so the order is turned round: 0x00C08040 becomes
            // 0x4080C0.
            return static_cast<std::uint32_t>(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c));
        };
        const TBitmap greyed =
            GreyedBitmap(bitmap, srcX, width, rgb(GetSysColor(COLOR_BTNHIGHLIGHT)), rgb(GetSysColor(COLOR_BTNSHADOW)));
        // The greyed copy already holds just the wanted strip, hence source 0 and its own width.
        // The Normal look ends the recursion after one level.
        DrawBitmap(dc, greyed, x, y, 0, greyed.Width, TGlyphLook::Normal, ppi);
        return;
    }
    DrawPixels(dc, ScaledPixels(bitmap, srcX, width, ppi, 96), x, y);
}

void StretchBitmap(HDC dc, const TBitmap& bitmap, const RECT& to)
{
    if (bitmap.Empty())
        return;
    // Proportion is tested by cross-multiplying, without rounding. A 16x16 picture drawn at 24x24
    // goes the smooth way; 32x32 (a whole multiple) and 24x30 (out of proportion) are filled cell
    // by cell below.
    const int w = to.right - to.left, h = to.bottom - to.top;
    // In proportion and not by a whole multiple: drawn smoothly.
    if (w > 0 && w % bitmap.Width != 0 && w * bitmap.Height == h * bitmap.Width) {
        DrawPixels(dc, ScaledPixels(bitmap, 0, bitmap.Width, w, bitmap.Width), to.left, to.top);
        return;
    }
    for (int row = 0; row < bitmap.Height; ++row)
        for (int col = 0; col < bitmap.Width; ++col) {
            std::uint32_t rgb = 0;
            if (!bitmap.Pixel(col, row, rgb))
                continue;
            // A cell's right edge uses the same formula as its neighbour's left edge, so rounding
            // leaves no gaps or overlaps: 3 columns over 10 pixels have edges at 0, 3, 6 and 10.
            RECT r{to.left + col * w / bitmap.Width, to.top + row * h / bitmap.Height,
                   to.left + (col + 1) * w / bitmap.Width, to.top + (row + 1) * h / bitmap.Height};
            HBRUSH b = CreateSolidBrush(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
            FillRect(dc, &r, b);
            DeleteObject(b);
        }
}

HCURSOR CursorFor(TCursor cursor)
{
    if (cursor == crDrag) {
        if (!dragCursor)
            dragCursor = MakeDragCursor();
        return dragCursor;
    }
    // A shared system cursor, which must not be destroyed; FreeDrawingObjects destroys the drag
    // cursor alone.
    return LoadCursor(nullptr, IDC_ARROW);
}

void FreeDrawingObjects()
{
    for (auto& [key, font] : narrowed)
        if (font)
            DeleteObject(font);
    narrowed.clear();
    for (auto& [key, font] : fonts)
        DeleteObject(font);
    fonts.clear();
    if (faceBrush)
        DeleteObject(faceBrush);
    faceBrush = nullptr;
    if (dragCursor)
        DestroyCursor(dragCursor);
    dragCursor = nullptr;
    // Classes of a library outlive its unloading unless it ends them. A class
    // with a window left cannot go: every window of ours lies in a window of
    // our classes, so while one is left the library stays loaded.
    bool windowsGone = true;
    if (classesRegistered) {
        for (const char* name : {"ZemtarContainer", "ZemtarSpin", "ZemtarTabs"})
            if (!UnregisterClassA(name, Module()))
                windowsGone = false;
        classesRegistered = false;
    }
    if (windowsGone)
        ReleaseModule();
}

} // namespace vcl::win32
