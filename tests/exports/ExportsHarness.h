#pragma once
// The built library as the export tests drive it: copied into a fresh
// directory, loaded by path as a host loads an add-in and reached through its
// exports only, so settings files land beside the copy and no state is shared.
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/Files.h"
#include "support/LoadedLibrary.h"
#include "support/TempDir.h"
#include "zemtar/Zemtar.h"

namespace exports_test {

namespace fs = std::filesystem;
using zemtar_test::kLibraryName;
using zemtar_test::kLibrarySuffix;
using zemtar_test::TTempDir;
using zemtar_test::WriteBytes;

// Bits of zemtar_form_state (no form is visible outside a showing).
constexpr int kExists = 1, kWindow = 2, kVisible = 4, kMainForm = 8, kReferenced = 16;
constexpr int kOpenDialog = kExists | kWindow | kMainForm | kReferenced;
constexpr int kOpenAbout = kExists | kReferenced;

using TTexts = std::array<std::string, ZEMTAR_OUT_BUFFERS>;

// What a freshly loaded library hands back: zeros and empty texts.
inline const TTexts kLoadState = {"0", "0", "", "0", "", "", "0", "", "", "0", "", "0", "0", "0"};

// Windows' profile functions end the lines they write with CR LF.
inline std::vector<std::string> ReadLines(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

inline std::set<std::string> FileNames(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// The arguments of ODZEMTARPARAMSIN after the unit code, in their order.
struct Frame {
    int16_t unit = 0;
    int16_t wrap = 0;
    int16_t widthRule = 1;
    const char* width = "1.5\"";
    int16_t heightRule = 0;
    const char* height = "Auto";
    const char* horzPos = "Left";
    int16_t horzRel = 0;
    const char* horzGap = "0.13\"";
    const char* vertPos = "Top";
    int16_t vertRel = 0;
    const char* vertGap = "0\"";
    int16_t move = 0;
    int16_t lock = 0;
};

// ODZEMTARPARAMSOUT into 14 buffers of 8 bytes, each read up to its zero.
inline TTexts ReadOut(const TZemtarExports& lib)
{
    char b[ZEMTAR_OUT_BUFFERS][ZEMTAR_OUT_BUFFER_SIZE];
    std::memset(b, 'x', sizeof b);
    lib.ParamsOut(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13]);
    TTexts t;
    for (int i = 0; i < ZEMTAR_OUT_BUFFERS; ++i)
        t[i] = std::string(b[i], strnlen(b[i], ZEMTAR_OUT_BUFFER_SIZE));
    return t;
}

// A copy of the library under a name in a test's directory, every entry
// bound; each script it plays must hold.
class Library : public zemtar_test::TLoadedLibrary {
public:
    explicit Library(const TTempDir& dir, const fs::path& name = kLibraryName) : file_(dir.Copy(ZEMTAR_LIBRARY, name))
    {
        Reopen();
    }

    // After Close, as a host that loads the library again.
    void Reopen() { Open(file_, zemtar_test::kAllEntries); }

    fs::path Dir() const { return file_.parent_path(); }
    int DialogState() { return FormState("ZemtarDlg"); }
    int AboutState() { return FormState("AboutBox"); }

    void In(const Frame& f)
    {
        ParamsIn(f.unit, f.wrap, f.widthRule, f.width, f.heightRule, f.height, f.horzPos, f.horzRel, f.horzGap,
                 f.vertPos, f.vertRel, f.vertGap, f.move, f.lock);
    }

    TTexts Out() { return ReadOut(*this); }

    // One showing of the dialog with the user played by the script.
    int Show(const std::string& script, int16_t keepEditor = 0)
    {
        StartScript(script);
        const int result = Dlg(keepEditor);
        FinishScript();
        return result;
    }

    void StartScript(const std::string& script)
    {
        transcript_.clear();
        EXPECT_EQ(ScriptStart(script.c_str(), "exports", &Collect, &transcript_), 0) << ScriptError();
    }

    void FinishScript()
    {
        const int rc = ScriptFinish();
        const std::string error = ScriptError();
        EXPECT_TRUE(rc == 0 && error.empty()) << error << "\n" << transcript_;
    }

private:
    static void Collect(void* context, const char* line)
    {
        *static_cast<std::string*>(context) += std::string(line) + "\n";
    }

    fs::path file_;
    std::string transcript_;
};

class Exports : public ::testing::Test {
protected:
    void OpenForms() { ASSERT_EQ(lib.AutoOpen(0), 1); }

    TTempDir dir;
    Library lib{dir};
};

// A copy of the library in a directory of its own, for the tests of hosts
// that break the rules: what a script reports is kept, not checked.
class TExportsLibrary : public zemtar_test::TLibraryCopy {
public:
    TExportsLibrary() : zemtar_test::TLibraryCopy(ZEMTAR_LIBRARY, zemtar_test::kFormState) {}

    void In(const char* width = "1.5\"", int16_t wrap = 0)
    {
        ParamsIn(0, wrap, 1, width, 1, "2\"", "Left", 0, "0.13\"", "Top", 0, "0\"", 0, 0);
    }

    TTexts Out() { return ReadOut(*this); }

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

    std::function<void(const std::string& line)> OnLine = [](const std::string&) {};
    std::string Transcript;
    std::string Error;
    int Finished = -1;

private:
    static void Collect(void* context, const char* line)
    {
        auto* self = static_cast<TExportsLibrary*>(context);
        self->Transcript += std::string(line) + "\n";
        self->OnLine(line);
    }
};

} // namespace exports_test
