// A long session in one process, through the real shared object as a host
// loads it: N cycles of WDAUTOOPEN, a showing of the dialog with a user
// played by a script, WDAUTOREMOVE and message dispatch; then M pairs of
// ODZEMTARPARAMSIN with random texts and ODZEMTARPARAMSOUT. Memory (the
// process's resident set and the heap's bytes in use) is measured at the
// start, after a warm-up, and at the end of each part; it must not grow
// beyond the slack.
//   zemtar-long-session [--library FILE] [--cycles N] [--pairs M]
//                       [--slack-kb K] [--seed S]
// Prints the figures; exits 0 when memory held, 1 when it grew, 2 on misuse
// or a failed showing.
#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "zemtar/Zemtar.h"
#include "zemtar/ZemtarExports.h"

namespace {

namespace fs = std::filesystem;

struct TLibrary : TZemtarExports {
    void* Handle = nullptr;

    bool Load(const std::string& path)
    {
        Handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!Handle) {
            std::fprintf(stderr, "zemtar-long-session: %s\n", dlerror());
            return false;
        }
        std::string missing;
        if (!Bind([this](const char* name) { return dlsym(Handle, name); }, missing)) {
            std::fprintf(stderr, "zemtar-long-session: %s does not export %s\n", path.c_str(), missing.c_str());
            return false;
        }
        return true;
    }
};

struct TMemory {
    long RssKb = 0;
    long HeapKb = 0;
};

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

void Out(TLibrary& lib, char (&b)[ZEMTAR_OUT_BUFFERS][ZEMTAR_OUT_BUFFER_SIZE])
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

long Grown(const TMemory& from, const TMemory& to, bool heap) { return heap ? to.HeapKb - from.HeapKb : to.RssKb - from.RssKb; }

} // namespace

int main(int argc, char** argv)
{
    std::string library = ZEMTAR_LIBRARY;
    long cycles = 300, pairs = 20000, slackKb = 256;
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
        else if (a == "--seed")
            seed = std::strtoull(value(), nullptr, 10);
        else {
            std::fprintf(stderr, "usage: zemtar-long-session [--library FILE] [--cycles N] [--pairs M] "
                                 "[--slack-kb K] [--seed S]\n");
            return 2;
        }
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    // The library in a directory of its own, with its settings file beside it.
    // Every Exit syncs the settings file to disk: in memory that costs nothing.
    std::error_code shm;
    const fs::path base = fs::is_directory("/dev/shm", shm) ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path dir = base / ("zemtar-long-session-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path copy = dir / "ZEMTAR.so";
    fs::copy_file(library, copy, fs::copy_options::overwrite_existing);
    TLibrary lib;
    if (!lib.Load(copy.string()))
        return 2;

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
    const double cycleSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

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
        lib.ParamsIn(v(), v(), v(), t[0].c_str(), v(), t[1].c_str(), t[2].c_str(), v(), t[3].c_str(), t[4].c_str(),
                     v(), t[5].c_str(), v(), v());
        std::memset(b, 'x', sizeof b);
        Out(lib, b);
        for (auto& buffer : b)
            if (!std::memchr(buffer, '\0', sizeof buffer)) {
                std::fprintf(stderr, "zemtar-long-session: pair %ld: a buffer is not terminated\n", pair);
                return 2;
            }
    }
    const TMemory pairsTo = Measure();
    const double pairSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - pairsStarted).count();
    lib.AutoRemove();
    lib.Dispatch();
    lib.Wep(0);
    dlclose(lib.Handle);
    std::error_code error;
    fs::remove_all(dir, error);

    std::printf("cycles: %ld after %ld to warm up, %.1f s; resident %ld kB at load, %ld kB after warm-up, %ld kB at "
                "the end (%+ld kB); heap in use %ld kB after warm-up, %ld kB at the end (%+ld kB)\n",
                cycles, warmUp, cycleSeconds, atLoad.RssKb, cyclesFrom.RssKb, cyclesTo.RssKb,
                Grown(cyclesFrom, cyclesTo, false), cyclesFrom.HeapKb, cyclesTo.HeapKb,
                Grown(cyclesFrom, cyclesTo, true));
    std::printf("pairs: %ld after %ld to warm up, %.1f s; resident %ld kB to %ld kB (%+ld kB); heap in use %ld kB to "
                "%ld kB (%+ld kB)\n",
                pairs, pairWarmUp, pairSeconds, pairsFrom.RssKb, pairsTo.RssKb, Grown(pairsFrom, pairsTo, false),
                pairsFrom.HeapKb, pairsTo.HeapKb, Grown(pairsFrom, pairsTo, true));
    const bool valgrind = UnderValgrind();
    if (valgrind)
        std::printf("under valgrind: memory is left to its leak check\n");
    for (bool heap : {false, true}) {
        if (valgrind || (!heap && !kResidentCounts))
            continue;
        if (Grown(cyclesFrom, cyclesTo, heap) > slackKb || Grown(pairsFrom, pairsTo, heap) > slackKb) {
            std::printf("memory grew by more than %ld kB\n", slackKb);
            status = 1;
        }
    }
    if (status == 0 && !valgrind)
        std::printf("memory held within %ld kB\n", slackKb);
    return status;
}
