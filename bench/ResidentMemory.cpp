// Resident memory of the process before the library is loaded, after it is
// loaded, after WDAUTOOPEN, after one showing and after WDAUTOREMOVE with
// its dispatch. Not a benchmark: one pass, figures in KiB.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>

#include "BenchLibrary.h"

#if defined(_WIN32)
#include <psapi.h>
#endif

namespace {

// Gives -1 where there is no figure: on Windows when the query fails, elsewhere when no status
// line begins with VmRSS:. std::stol skips the blanks before the number and stops at the unit
// behind it.
long ResidentKiB()
{
#if defined(_WIN32)
    PROCESS_MEMORY_COUNTERS counters{};
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return -1;
    return static_cast<long>(counters.WorkingSetSize / 1024);
#else
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, 6, "VmRSS:") == 0)
            return std::stol(line.substr(6));
    return -1;
#endif
}

// What of the process is the library's own image, mapped from its file.
long ImageKiB()
{
#if defined(_WIN32)
    return -1;
#else
    std::ifstream maps("/proc/self/smaps");
    long total = 0;
    // In smaps a mapping is a header line followed by its attribute lines, so the flag set at a
    // header holds for the Rss line below it. A header begins with an address range, and an
    // address has at most 16 hex digits, so the dash is at index 16 or earlier. The first
    // character alone would not do, since attribute names such as Anonymous also begin with a hex
    // digit.
    bool ours = false;
    for (std::string line; std::getline(maps, line);) {
        if (line.compare(0, 4, "Rss:") == 0) {
            if (ours)
                total += std::stol(line.substr(4));
        } else if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 17) {
            ours = line.size() > 10 && line.compare(line.size() - 10, 10, "/ZEMTAR.so") == 0;
        }
    }
    return total;
#endif
}

// Whether a library whose file name holds the text is mapped (Linux only):
// the SVG loader of a GTK showing, for one.
bool Mapped(const char* name)
{
#if defined(_WIN32)
    (void)name;
    return false;
#else
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(name) != std::string::npos)
            return true;
    return false;
#endif
}

} // namespace

int main()
{
    const long start = ResidentKiB();
    long previous = start;
    const auto report = [&](const char* step) {
        const long now = ResidentKiB();
        std::printf("%-34s %8ld KiB  %+7ld KiB", step, now, now - previous);
        if (const long image = ImageKiB(); image >= 0)
            std::printf("   (library image %ld KiB)", image);
        std::printf("\n");
        previous = now;
    };
    std::printf("%-34s %8ld KiB\n", "start", start);
    try {
        bench::TBenchLibrary lib;
        report("library loaded");
        lib.AutoOpen(0);
        report("after WDAUTOOPEN");
        lib.ParamsIn(1, 1, 1, "3.81 cm", 0, "Auto", "Left", 0, "0.32 cm", "2.5 cm", 2, "0 cm", 1, 0);
        if (lib.ScriptStart("click BtnApply\n", "rss", nullptr, nullptr) != 0 || lib.Dlg(0) != ZemtarResultApply ||
            lib.ScriptFinish() != 0) {
            std::fprintf(stderr, "the showing failed: %s\n", lib.ScriptError());
            return 1;
        }
        report("after one showing");
        if (Mapped("libgtk-3"))
            std::printf("GTK's SVG loader %s, librsvg %s\n", Mapped("libpixbufloader-svg") ? "mapped" : "not mapped",
                        Mapped("librsvg") ? "mapped" : "not mapped");
        lib.AutoRemove();
        lib.Dispatch();
        report("after WDAUTOREMOVE and dispatch");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    report("library unloaded");
    return 0;
}
