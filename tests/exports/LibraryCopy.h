#pragma once
// A copy of the built library in a fresh directory of its own, loaded by
// path as a host loads an add-in, with the automation entries bound too.
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/TempDir.h"
#include "zemtar/Zemtar.h"
#include "zemtar/ZemtarExports.h"

namespace exports_test {

namespace fs = std::filesystem;

#if defined(_WIN32)
constexpr char kLibraryName[] = "ZEMTAR.DLL";
#else
constexpr char kLibraryName[] = "ZEMTAR.so";
#endif

// Bits of zemtar_form_state.
constexpr int kExists = 1, kWindow = 2, kVisible = 4, kMainForm = 8, kReferenced = 16;
constexpr int kOpenDialog = kExists | kWindow | kMainForm | kReferenced;

using TTexts = std::array<std::string, ZEMTAR_OUT_BUFFERS>;

class TLibraryCopy : public TZemtarLibrary {
public:
    TLibraryCopy()
    {
        fs::copy_file(ZEMTAR_LIBRARY, File());
        if (std::string error; !Load(File().string(), error))
            throw std::runtime_error(error);
        FormState = reinterpret_cast<decltype(FormState)>(Symbol("zemtar_form_state"));
        if (!FormState)
            throw std::runtime_error("no zemtar_form_state");
    }
    TLibraryCopy(const TLibraryCopy&) = delete;
    TLibraryCopy& operator=(const TLibraryCopy&) = delete;
    // The careful host's way out, so that the copy can be removed.
    ~TLibraryCopy()
    {
        AutoRemove();
        Dispatch();
        Wep(0);
        Unload();
    }

    fs::path Dir() const { return dir_.Path(); }
    fs::path File() const { return dir_.Path() / kLibraryName; }

    void In(const char* width = "1.5\"", int16_t wrap = 0)
    {
        ParamsIn(0, wrap, 1, width, 1, "2\"", "Left", 0, "0.13\"", "Top", 0, "0\"", 0, 0);
    }

    TTexts Out()
    {
        char b[ZEMTAR_OUT_BUFFERS][ZEMTAR_OUT_BUFFER_SIZE];
        std::memset(b, 'x', sizeof b);
        ParamsOut(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13]);
        TTexts t;
        for (int i = 0; i < ZEMTAR_OUT_BUFFERS; ++i)
            t[i] = std::string(b[i], strnlen(b[i], ZEMTAR_OUT_BUFFER_SIZE));
        return t;
    }

    // Loads a script whose every echoed line also goes to OnLine.
    int Start(const std::string& script)
    {
        Transcript.clear();
        return ScriptStart(script.c_str(), "exports", &Collect, this);
    }

    // One showing with the user played by the script; Error holds what the
    // script reported, empty when every line held.
    int Show(const std::string& script, int16_t keepEditor = 0)
    {
        if (Start(script) != 0) {
            Error = ScriptError();
            return -1;
        }
        const int result = Dlg(keepEditor);
        Finished = ScriptFinish();
        Error = ScriptError();
        return result;
    }

    decltype(&zemtar_form_state) FormState = nullptr;
    std::function<void(const std::string& line)> OnLine = [](const std::string&) {};
    std::string Transcript;
    std::string Error;
    int Finished = -1;

private:
    void* Symbol(const char* name)
    {
#if defined(_WIN32)
        return reinterpret_cast<void*>(GetProcAddress(Handle, name));
#else
        return dlsym(Handle, name);
#endif
    }
    static void Collect(void* context, const char* line)
    {
        auto* self = static_cast<TLibraryCopy*>(context);
        self->Transcript += std::string(line) + "\n";
        self->OnLine(line);
    }

    platform_test::TempDir dir_;
};

} // namespace exports_test
