#pragma once
// The built library loaded by path, as a host loads an add-in, and reached
// through its exports only.
#include <filesystem>
#include <vector>

#include "support/TempDir.h"
#include "zemtar/ZemtarExports.h"

namespace zemtar_test {

#if defined(_WIN32)
inline constexpr char kLibraryName[] = "ZEMTAR.DLL";
inline constexpr char kLibrarySuffix[] = ".DLL";
#else
inline constexpr char kLibraryName[] = "ZEMTAR.so";
inline constexpr char kLibrarySuffix[] = ".so";
#endif

// The entries beyond the host's and the automation's that a test may ask for.
enum TExtraEntries : unsigned {
    kHostEntries = 0,
    kFormState = 1, // zemtar_form_state
    kFaultInjection = 2, // zemtar_fail_next_form
    kAllEntries = kFormState | kFaultInjection,
};

class TLoadedLibrary : public TZemtarLibrary {
public:
    TLoadedLibrary() = default;
    explicit TLoadedLibrary(const fs::path& file, unsigned extras = kHostEntries) { Open(file, extras); }
    TLoadedLibrary(const TLoadedLibrary&) = delete;
    TLoadedLibrary& operator=(const TLoadedLibrary&) = delete;
    ~TLoadedLibrary() { Close(); }

    // Throws when the file does not load or lacks an entry asked for.
    void Open(const fs::path& file, unsigned extras = kHostEntries);
    // The careful host's way out: WDAUTOREMOVE, the dispatch of what that
    // posted, WEP, then the unload. Does nothing when nothing is loaded.
    void Close();
    bool IsOpen() const { return Handle != nullptr; }
    void* Symbol(const char* name) const;

    decltype(&zemtar_form_state) FormState = nullptr;
    decltype(&zemtar_fail_next_form) FailNextForm = nullptr;
};

// A copy of a built library in a fresh directory of its own, loaded from
// there: the settings file lands beside it, so nothing of the user's is
// touched and no two copies share state.
class TLibraryCopy : public TLoadedLibrary {
public:
    // The files beside it (a back-end's module) keep their names.
    explicit TLibraryCopy(const fs::path& source, unsigned extras = kHostEntries,
                          const std::vector<fs::path>& beside = {})
        : file_(dir_.Copy(source, kLibraryName))
    {
        for (const fs::path& file : beside)
            dir_.Copy(file);
        Open(file_, extras);
    }
    // Before the directory goes.
    ~TLibraryCopy() { Close(); }

    const fs::path& Dir() const { return dir_.Path(); }
    const fs::path& File() const { return file_; }

private:
    TTempDir dir_;
    fs::path file_;
};

#if !defined(_WIN32)
// Whether the GTK back-end module beside a library in dir is loaded in this
// process.
bool ModuleLoaded(const fs::path& dir);
#endif

} // namespace zemtar_test
