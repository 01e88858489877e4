/* For hosts written in C++ that load the library at run time: the exports as
 * function pointers, bound by name through the host's own symbol lookup. */
#ifndef ZEMTAR_ZEMTAR_EXPORTS_H
#define ZEMTAR_ZEMTAR_EXPORTS_H

#include <string>
#include <type_traits>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "zemtar/Zemtar.h"

struct TZemtarExports {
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
    // Optional: null in a library older than this entry.
    decltype(&zemtar_set_host_window) SetHostWindow = nullptr;

    // lookup(name) gives the address of an export or null. False, with
    // missing naming the first export not found, when one is missing.
    template <class Lookup>
    bool Bind(Lookup&& lookup, std::string& missing)
    {
        bool ok = true;
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(lookup(name));
            if (!fn && ok) {
                missing = name;
                ok = false;
            }
        };
        get(AutoOpen, "WDAUTOOPEN");
        get(AutoRemove, "WDAUTOREMOVE");
        get(Wep, "WEP");
        get(ParamsIn, "ODZEMTARPARAMSIN");
        get(Dlg, "ODZEMTARDLG");
        get(ParamsOut, "ODZEMTARPARAMSOUT");
        get(ScriptStart, "zemtar_automation_start");
        get(ScriptFinish, "zemtar_automation_finish");
        get(ScriptError, "zemtar_automation_error");
        get(Dispatch, "zemtar_dispatch_messages");
        SetHostWindow = reinterpret_cast<decltype(SetHostWindow)>(lookup("zemtar_set_host_window"));
        return ok;
    }
};

/* The library loaded by path with the system's loader, its exports bound. */
struct TZemtarLibrary : TZemtarExports {
#if defined(_WIN32)
    HMODULE Handle = nullptr;
#else
    void* Handle = nullptr;
#endif

    /* False, with error saying why, when the file does not load or lacks an
     * export. */
    bool Load(const std::string& path, std::string& error)
    {
#if defined(_WIN32)
        Handle = LoadLibraryA(path.c_str());
        if (!Handle) {
            error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
            return false;
        }
        auto sym = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(Handle, name)); };
#else
        Handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!Handle) {
            error = dlerror();
            return false;
        }
        auto sym = [&](const char* name) { return dlsym(Handle, name); };
#endif
        std::string missing;
        if (!Bind(sym, missing)) {
            error = path + " does not export " + missing;
            return false;
        }
        return true;
    }

    void Unload()
    {
#if defined(_WIN32)
        FreeLibrary(Handle);
#else
        dlclose(Handle);
#endif
        Handle = nullptr;
    }
};

#endif
