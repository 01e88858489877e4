#pragma once
// A copy of the built library in a fresh directory of its own, loaded by path
// as the host loads it and reached through its exports only. The settings
// file would land beside the copy, so nothing of the user's is touched.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "zemtar/Zemtar.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace bench {

namespace fs = std::filesystem;

#if defined(_WIN32)
constexpr char kLibraryName[] = "ZEMTAR.DLL";
inline int ProcessId() { return static_cast<int>(GetCurrentProcessId()); }

// Points the module's import of the C runtime's malloc at the hook, so that
// the allocations of a DLL with its own runtime can be counted; false when
// it imports none.
inline bool RedirectMalloc(HMODULE module, void* (*hook)(std::size_t))
{
    auto* base = reinterpret_cast<unsigned char*>(module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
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
#else
constexpr char kLibraryName[] = "ZEMTAR.so";
inline int ProcessId() { return static_cast<int>(getpid()); }
#endif

class TLoadedLibrary {
public:
    // ZEMTAR_BENCH_LIBRARY names another build of the library to load. On
    // Windows the library's malloc can be sent to a hook that counts.
    explicit TLoadedLibrary(void* (*mallocHook)(std::size_t) = nullptr)
    {
        const char* chosen = std::getenv("ZEMTAR_BENCH_LIBRARY");
        const fs::path source = chosen && *chosen ? fs::path(chosen) : fs::path(ZEMTAR_LIBRARY);
        dir_ = fs::temp_directory_path() / ("zemtar-bench-" + std::to_string(ProcessId()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const fs::path file = dir_ / kLibraryName;
        fs::copy_file(source, file, fs::copy_options::overwrite_existing);
#if defined(_WIN32)
        handle_ = LoadLibraryA(file.string().c_str());
        if (!handle_)
            throw std::runtime_error("cannot load " + file.string());
        if (mallocHook && !RedirectMalloc(handle_, mallocHook))
            throw std::runtime_error(file.string() + " imports no malloc to count");
#else
        (void)mallocHook;
        handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_)
            throw std::runtime_error(dlerror());
#endif
        Bind(AutoOpen, "WDAUTOOPEN");
        Bind(AutoRemove, "WDAUTOREMOVE");
        Bind(Wep, "WEP");
        Bind(ParamsIn, "ODZEMTARPARAMSIN");
        Bind(Dlg, "ODZEMTARDLG");
        Bind(ParamsOut, "ODZEMTARPARAMSOUT");
        Bind(ScriptStart, "zemtar_automation_start");
        Bind(ScriptFinish, "zemtar_automation_finish");
        Bind(ScriptError, "zemtar_automation_error");
        Bind(Dispatch, "zemtar_dispatch_messages");
    }
    TLoadedLibrary(const TLoadedLibrary&) = delete;
    TLoadedLibrary& operator=(const TLoadedLibrary&) = delete;

    // The host's way out.
    ~TLoadedLibrary()
    {
        AutoRemove();
        Dispatch();
        Wep(0);
#if defined(_WIN32)
        FreeLibrary(handle_);
#else
        dlclose(handle_);
#endif
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    decltype(&WDAUTOOPEN) AutoOpen = nullptr;
    decltype(&WDAUTOREMOVE) AutoRemove = nullptr;
    decltype(&WEP) Wep = nullptr;
    decltype(&ODZEMTARPARAMSIN) ParamsIn = nullptr;
    decltype(&ODZEMTARDLG) Dlg = nullptr;
    decltype(&ODZEMTARPARAMSOUT) ParamsOut = nullptr;
    decltype(&zemtar_automation_start) ScriptStart = nullptr;
    decltype(&zemtar_automation_finish) ScriptFinish = nullptr;
    decltype(&zemtar_automation_error) ScriptError = nullptr;
    decltype(&zemtar_dispatch_messages) Dispatch = nullptr;

private:
    template <class F>
    void Bind(F& fn, const char* name)
    {
#if defined(_WIN32)
        fn = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(handle_, name)));
#else
        fn = reinterpret_cast<F>(dlsym(handle_, name));
#endif
        if (!fn)
            throw std::runtime_error(std::string("the library does not export ") + name);
    }

    fs::path dir_;
#if defined(_WIN32)
    HMODULE handle_ = nullptr;
#else
    void* handle_ = nullptr;
#endif
};

} // namespace bench
