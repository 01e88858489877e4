// A long session in one process, through the real library as a host loads
// it: N cycles of WDAUTOOPEN, a showing of the dialog with a user played by a
// script, WDAUTOREMOVE and message dispatch; then M pairs of ODZEMTARPARAMSIN
// with random texts and ODZEMTARPARAMSOUT. Memory is measured at the start,
// after a warm-up, and at the end of each part; it must not grow beyond the
// slack. On Linux that is the resident set and the heap's bytes in use; on
// Windows the working set, the private bytes and the C heap's bytes in use,
// and the windows of this thread and the process's USER and GDI objects, which
// the native back-end makes and must give back.
//   zemtar-long-session [--library FILE] [--cycles N] [--pairs M]
//                       [--slack-kb K] [--slack-objects N] [--seed S]
// Prints the figures; exits 0 when memory held, 1 when it grew, 2 on misuse
// or a failed showing.
#if defined(_WIN32)
#include <windows.h>
#include <malloc.h>
#include <psapi.h>
#else
#include <malloc.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>

#include "support/LoadedLibrary.h"
#include "support/TempDir.h"
#include "zemtar/Zemtar.h"
#include "zemtar/ZemtarExports.h"

namespace {

namespace fs = std::filesystem;

struct TMemory {
    long RssKb = 0;
    long HeapKb = 0;
    // Windows only; -1 where nothing is counted.
    long PrivateKb = -1;
    long Windows = -1;
    long UserObjects = -1;
    long GdiObjects = -1;
};

#if defined(_WIN32)

constexpr char kResidentName[] = "working set";
constexpr bool kResidentCounts = true;

BOOL CALLBACK CountChild(HWND, LPARAM count)
{
    ++*reinterpret_cast<long*>(count);
    return TRUE;
}

BOOL CALLBACK CountWindow(HWND hwnd, LPARAM count)
{
    ++*reinterpret_cast<long*>(count);
    EnumChildWindows(hwnd, &CountChild, count); // every descendant, not only the direct ones
    return TRUE;
}

// The library runs on this thread: what its forms leave behind stays here.
long ThreadWindows()
{
    long count = 0;
    EnumThreadWindows(GetCurrentThreadId(), &CountWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

// The C heap that the program and the library share (both use the system's
// C runtime, which holds every block of operator new too).
long HeapInUseKb()
{
    _HEAPINFO entry{};
    unsigned long long bytes = 0;
    int status;
    while ((status = _heapwalk(&entry)) == _HEAPOK)
        if (entry._useflag == _USEDENTRY)
            bytes += entry._size;
    return status == _HEAPEND ? static_cast<long>(bytes / 1024) : -1;
}

// Wine answers 0 for every object count (and ERROR_CALL_NOT_IMPLEMENTED);
// there they are not counted, and the windows are what is counted.
long GuiObjects(DWORD kind)
{
    const DWORD n = GetGuiResources(GetCurrentProcess(), kind);
    return n ? static_cast<long>(n) : -1;
}

TMemory Measure()
{
    TMemory m;
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                sizeof counters)) {
        m.RssKb = static_cast<long>(counters.WorkingSetSize / 1024);
        // Both name the commit charge; Wine fills only the older one.
        const SIZE_T commit = counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
        m.PrivateKb = static_cast<long>(commit / 1024);
    }
    m.HeapKb = HeapInUseKb();
    m.Windows = ThreadWindows();
    m.UserObjects = GuiObjects(GR_USEROBJECTS);
    m.GdiObjects = GuiObjects(GR_GDIOBJECTS);
    return m;
}

bool UnderValgrind() { return false; }

#else

constexpr char kResidentName[] = "resident";

// Under AddressSanitizer the heap is the sanitizer's: its own count of the
// bytes in use replaces malloc's, and the resident set, which its quarantine
// of freed blocks fills, is reported but not held to the slack.
#if defined(__SANITIZE_ADDRESS__)
#define ZEMTAR_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEMTAR_ASAN 1
#endif
#endif
#if defined(ZEMTAR_ASAN)
// The sanitizer runtime's own count (sanitizer/allocator_interface.h, which
// not every compiler installs).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
constexpr bool kResidentCounts = false;
#else
constexpr bool kResidentCounts = true;
#endif

// Under valgrind the heap and the resident set are valgrind's; its own leak
// check is what counts there, and the figures are only reported.
bool UnderValgrind()
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("vgpreload") != std::string::npos)
            return true;
    return false;
}

TMemory Measure()
{
    TMemory m;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            m.RssKb = std::strtol(line.c_str() + 6, nullptr, 10);
#if defined(ZEMTAR_ASAN)
    m.HeapKb = static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    const struct mallinfo2 info = mallinfo2();
    m.HeapKb = static_cast<long>((info.uordblks + info.hblkhd) / 1024);
#endif
    return m;
}

#endif

void PrintNothing(void*, const char*) {}

// One showing as a user works it: the width editor, a step and Set, an exact
// position, a confirmation answered No, the help page and its Help button,
// back to the first page; then Apply, or every tenth time Exit, which writes
// the settings file.
std::string ShowingScript(long cycle)
{
    std::string script = "click WidthBtn\nspin NumSB3 up\nspin NumSB2 up 600\nclick NumSetBtn\n"
                         "tab TabSet1 2\npick HorzRelDDB \"Page\"\npick HorzPosDDB 5\n"
                         "click BtnRemove\nclick MessageDlg.No\n"
                         "tab TabSet1 4\nclick HelpBtn\nrest HintsCB\ntab TabSet1 0\n";
    script += cycle % 10 == 9 ? "click BtnExit\n" : "click BtnApply\n";
    return script;
}

void Out(TZemtarLibrary& lib, char (&b)[ZEMTAR_OUT_BUFFERS][ZEMTAR_OUT_BUFFER_SIZE])
{
    lib.ParamsOut(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13]);
}

std::string RandomText(std::mt19937_64& random)
{
    static const char* const words[] = {"Left", "Center", "1.5\"", "3.81 cm", "Auto", "-1.5", "0", "12pt"};
    std::string text;
    switch (random() % 4) {
    case 0:
        return words[random() % 8];
    case 1:
        text.resize(random() % 300);
        break;
    default:
        text.resize(random() % 12);
        break;
    }
    for (char& c : text)
        c = static_cast<char>(1 + random() % 255);
    return text;
}

// A figure of TMemory, in kB or a count of objects, and whether it is held to
// its slack; one that was not counted (-1) is not.
struct TFigure {
    const char* Name;
    long TMemory::*Field;
    bool Kb;
    bool Held;
};

const TFigure kFigures[] = {
    {kResidentName, &TMemory::RssKb, true, kResidentCounts}, {"heap in use", &TMemory::HeapKb, true, true},
    {"private bytes", &TMemory::PrivateKb, true, true},      {"windows of this thread", &TMemory::Windows, false, true},
    {"USER objects", &TMemory::UserObjects, false, true},    {"GDI objects", &TMemory::GdiObjects, false, true},
};

bool Counted(const TFigure& f, const TMemory& m) { return m.*f.Field >= 0; }

std::string Amount(const TFigure& f, long value) { return std::to_string(value) + (f.Kb ? " kB" : ""); }

std::string Change(const TFigure& f, const TMemory& from, const TMemory& to)
{
    const long grown = to.*f.Field - from.*f.Field;
    return (grown >= 0 ? "+" : "") + Amount(f, grown);
}

} // namespace

int main(int argc, char** argv)
{
    std::string library = ZEMTAR_LIBRARY;
    long cycles = 300, pairs = 20000, slackKb = 256, slackObjects = 0;
    std::uint64_t seed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "zemtar-long-session: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--library")
            library = value();
        else if (a == "--cycles")
            cycles = std::atol(value());
        else if (a == "--pairs")
            pairs = std::atol(value());
        else if (a == "--slack-kb")
            slackKb = std::atol(value());
        else if (a == "--slack-objects")
            slackObjects = std::atol(value());
        else if (a == "--seed")
            seed = std::strtoull(value(), nullptr, 10);
        else {
            std::fprintf(stderr,
                         "usage: zemtar-long-session [--library FILE] [--cycles N] [--pairs M] "
                         "[--slack-kb K] [--slack-objects N] [--seed S]\n");
            return 2;
        }
    }
    // Windows' C runtime has no line buffering.
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    // The library in a directory of its own, with its settings file beside it.
    const zemtar_test::TTempDir dir("zemtar-long-session-", zemtar_test::MemoryBase());
    const fs::path copy = dir.Copy(library, zemtar_test::kLibraryName);
    zemtar_test::TLoadedLibrary lib;
    try {
        lib.Open(copy);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zemtar-long-session: %s\n", e.what());
        return 2;
    }

    int status = 0;
    const auto started = std::chrono::steady_clock::now();
    const TMemory atLoad = Measure();
    // Allocator caches and the first settings file settle in the first cycles.
    const long warmUp = std::max(20L, cycles / 10);
    TMemory cyclesFrom = atLoad;
    char b[ZEMTAR_OUT_BUFFERS][ZEMTAR_OUT_BUFFER_SIZE];
    for (long cycle = 0; cycle < cycles + warmUp; ++cycle) {
        if (cycle == warmUp)
            cyclesFrom = Measure();
        lib.AutoOpen(0);
        lib.ParamsIn(0, 1, 1, "1.5\"", 2, "2\"", "Left", 0, "0.13\"", "Top", 1, "0\"", 0, 1);
        const std::string script = ShowingScript(cycle);
        lib.ScriptStart(script.c_str(), "long-session", PrintNothing, nullptr);
        const int result = lib.Dlg(0);
        const bool held = lib.ScriptFinish() == 0;
        Out(lib, b);
        lib.AutoRemove();
        lib.Dispatch();
        const int expected = cycle % 10 == 9 ? ZemtarResultExit : ZemtarResultApply;
        if (result != expected || !held) {
            std::fprintf(stderr, "zemtar-long-session: cycle %ld ended with %d: %s\n", cycle, result,
                         lib.ScriptError());
            return 2;
        }
    }
    const TMemory cyclesTo = Measure();
    if (cycles == 0)
        cyclesFrom = cyclesTo; // only the warm-up ran
    const double cycleSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // The pairs, with the forms open as a host has them.
    lib.AutoOpen(0);
    std::mt19937_64 random(seed);
    const long pairWarmUp = std::max(1000L, pairs / 100);
    TMemory pairsFrom = Measure();
    const auto pairsStarted = std::chrono::steady_clock::now();
    for (long pair = 0; pair < pairs + pairWarmUp; ++pair) {
        if (pair == pairWarmUp)
            pairsFrom = Measure();
        std::string t[7];
        for (auto& text : t)
            text = RandomText(random);
        auto v = [&] { return static_cast<std::int16_t>(random()); };
        lib.ParamsIn(v(), v(), v(), t[0].c_str(), v(), t[1].c_str(), t[2].c_str(), v(), t[3].c_str(), t[4].c_str(), v(),
                     t[5].c_str(), v(), v());
        std::memset(b, 'x', sizeof b);
        Out(lib, b);
        for (auto& buffer : b)
            if (!std::memchr(buffer, '\0', sizeof buffer)) {
                std::fprintf(stderr, "zemtar-long-session: pair %ld: a buffer is not terminated\n", pair);
                return 2;
            }
    }
    const TMemory pairsTo = Measure();
    const double pairSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - pairsStarted).count();
    lib.Close();

    const long allCycles = cycles + warmUp;
    std::printf("cycles: %ld after %ld to warm up, %.1f s (%.2f ms a cycle)\n", cycles, warmUp, cycleSeconds,
                allCycles ? 1000 * cycleSeconds / allCycles : 0.0);
    for (const TFigure& f : kFigures)
        if (Counted(f, atLoad))
            std::printf("  %s: %s at load, %s after warm-up, %s at the end (%s)\n", f.Name,
                        Amount(f, atLoad.*f.Field).c_str(), Amount(f, cyclesFrom.*f.Field).c_str(),
                        Amount(f, cyclesTo.*f.Field).c_str(), Change(f, cyclesFrom, cyclesTo).c_str());
    std::printf("pairs: %ld after %ld to warm up, %.1f s\n", pairs, pairWarmUp, pairSeconds);
    for (const TFigure& f : kFigures)
        if (Counted(f, pairsFrom))
            std::printf("  %s: %s to %s (%s)\n", f.Name, Amount(f, pairsFrom.*f.Field).c_str(),
                        Amount(f, pairsTo.*f.Field).c_str(), Change(f, pairsFrom, pairsTo).c_str());
#if defined(_WIN32)
    if (atLoad.UserObjects < 0 || atLoad.GdiObjects < 0)
        std::printf("USER and GDI objects not counted: this system reports none\n");
#endif
    const bool valgrind = UnderValgrind();
    if (valgrind) {
        std::printf("under valgrind: memory is left to its leak check\n");
        return 0;
    }
    for (const TFigure& f : kFigures) {
        if (!f.Held)
            continue;
        const long slack = f.Kb ? slackKb : slackObjects;
        for (const auto& [from, to] : {std::pair{cyclesFrom, cyclesTo}, std::pair{pairsFrom, pairsTo}})
            if (Counted(f, from) && Counted(f, to) && to.*f.Field - from.*f.Field > slack) {
                std::printf("%s grew by more than %s\n", f.Name, Amount(f, slack).c_str());
                status = 1;
            }
    }
    if (status == 0) {
#if defined(_WIN32)
        std::printf("memory held within %ld kB, windows and objects within %ld\n", slackKb, slackObjects);
#else
        std::printf("memory held within %ld kB\n", slackKb);
#endif
    }
    return status;
}
