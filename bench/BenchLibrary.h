#pragma once
// A copy of the built library in a fresh directory of its own, loaded by path
// as the host loads it and reached through its exports only. The settings
// file would land beside the copy, so nothing of the user's is touched.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/LoadedLibrary.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace bench {

namespace fs = std::filesystem;

#if defined(_WIN32)
// Points the module's import of the C runtime's malloc at the hook, so that
// the allocations of a DLL with its own runtime can be counted; false when
// it imports none.
inline bool RedirectMalloc(HMODULE module, void* (*hook)(std::size_t))
{
    auto* base = reinterpret_cast<unsigned char*>(module);
    const auto* nt =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.Size == 0)
        return false;
    bool redirected = false;
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
        if (_stricmp(reinterpret_cast<const char*>(base + d->Name), "msvcrt.dll") != 0 || !d->OriginalFirstThunk)
            continue;
        auto* name = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; name->u1.AddressOfData; ++name, ++slot) {
            if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal))
                continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), "malloc") != 0)
                continue;
            DWORD old = 0;
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &old);
            slot->u1.Function = reinterpret_cast<ULONG_PTR>(hook);
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, old, &old);
            redirected = true;
        }
    }
    return redirected;
}
#endif

// The library measured: the one ZEMTAR_BENCH_LIBRARY names (another build,
// measured in the same run), else this build's.
inline fs::path ChosenLibrary()
{
    const char* chosen = std::getenv("ZEMTAR_BENCH_LIBRARY");
    return chosen && *chosen ? fs::path(chosen) : fs::path(ZEMTAR_LIBRARY);
}

// The back-end modules that lie beside the chosen library: another build's
// own, else this build's (the GTK module, where it was built).
inline std::vector<fs::path> ModulesBeside()
{
    std::vector<fs::path> modules;
#if defined(ZEMTAR_GTK_MODULE)
    const char* chosen = std::getenv("ZEMTAR_BENCH_LIBRARY");
    const fs::path module = chosen && *chosen ? fs::path(chosen).parent_path() / fs::path(ZEMTAR_GTK_MODULE).filename()
                                              : fs::path(ZEMTAR_GTK_MODULE);
    if (fs::exists(module))
        modules.push_back(module);
#endif
    return modules;
}

class TBenchLibrary : public zemtar_test::TLibraryCopy {
public:
    // On Windows the library's malloc can be sent to a hook that counts.
    explicit TBenchLibrary(void* (*mallocHook)(std::size_t) = nullptr)
        : TLibraryCopy(ChosenLibrary(), zemtar_test::kHostEntries, ModulesBeside())
    {
#if defined(_WIN32)
        if (mallocHook && !RedirectMalloc(Handle, mallocHook))
            throw std::runtime_error(File().string() + " imports no malloc to count");
#else
        (void)mallocHook;
#endif
    }
};

} // namespace bench
