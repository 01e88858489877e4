// zemtar-host: a stand-in for the word processor and its macro. It loads the
// library by path, as the word processor loads an add-in, and walks the frames
// of a document with the dialog.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "Document.h"
#include "ScriptText.h"
#include "words/Words.h"
#include "zemtar/Zemtar.h"
#include "zemtar/ZemtarExports.h"

#if defined(_WIN32)
#include <objbase.h>
#endif

namespace {

using words::Quote;

// Binary mode keeps the bytes as they are in the file. An empty file counts as read and gives an
// empty text; if the file cannot be opened, text is left alone.
bool ReadFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// Handed to ScriptStart as the callback for the script's output; the first argument is the context
// pointer, which is not needed here.
void PrintLine(void*, const char* line) { std::printf("%s\n", line); }

// Looks relative to the program's own path, not the working directory: build/bin/zemtar-host gives
// build/bin/../lib/ZEMTAR.so. On Windows the library is expected beside the program. A name
// without a slash counts as being in the current directory.
std::string DefaultLibrary(const char* argv0)
{
    std::string self = argv0;
    auto slash = self.find_last_of("/\\");
    std::string dir = slash == std::string::npos ? std::string(".") : self.substr(0, slash);
#if defined(_WIN32)
    return dir + "\\ZEMTAR.DLL";
#else
    return dir + "/../lib/ZEMTAR.so";
#endif
}

// Returns 2 so that main can pass it on as the exit code, apart from the 1 used for failures while
// running.
int Usage()
{
    std::fprintf(stderr,
                 "usage: zemtar-host [--library FILE] [--script FILE [--check-shown]] DOCUMENT\n"
                 "  Walks the frames of DOCUMENT with the frame dialog. With --script a\n"
                 "  user is played by that automation script; with --check-shown the\n"
                 "  script also fails where, before or after any of its lines, the dialog\n"
                 "  shows other settings than ODZEMTARPARAMSOUT would hand back.\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string libraryPath, scriptPath, documentPath;
    bool checkShown = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--library" && i + 1 < argc)
            libraryPath = argv[++i];
        else if (a == "--script" && i + 1 < argc)
            scriptPath = argv[++i];
        else if (a == "--check-shown")
            checkShown = true;
        else if (!a.empty() && a[0] == '-')
            return Usage();
        else if (documentPath.empty())
            documentPath = a;
        else
            return Usage();
    }
    if (documentPath.empty())
        return Usage();
    if (libraryPath.empty())
        libraryPath = DefaultLibrary(argv[0]);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    std::string documentText, scriptText, error;
    THostDocument doc;
    if (!ReadFile(documentPath, documentText)) {
        std::fprintf(stderr, "zemtar-host: cannot read %s\n", documentPath.c_str());
        return 1;
    }
    if (!ParseDocument(documentText, documentPath, doc, error)) {
        std::fprintf(stderr, "zemtar-host: %s\n", error.c_str());
        return 1;
    }
    if (!scriptPath.empty() && !ReadFile(scriptPath, scriptText)) {
        std::fprintf(stderr, "zemtar-host: cannot read %s\n", scriptPath.c_str());
        return 1;
    }
    if (!scriptPath.empty()) {
        const std::string name = scriptPath.substr(scriptPath.find_last_of("/\\") + 1);
        if (const std::string why = ScriptTextError(scriptText, name); !why.empty()) {
            std::fprintf(stderr, "zemtar-host: %s\n", why.c_str());
            return 1;
        }
    }
    // After the script's own lines, so that their numbers stay as written.
    if (checkShown)
        scriptText += "\ncheck shown\n";

#if defined(_WIN32)
    // A word processor's thread is in a single-threaded apartment before it
    // loads an add-in; screen readers reach the dialog's own objects only so.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    struct TApartment {
        bool Entered;
        ~TApartment()
        {
            if (Entered)
                CoUninitialize();
        }
    } apartment{SUCCEEDED(com)};
#endif
    TZemtarLibrary lib;
    if (!lib.Load(libraryPath, error)) {
        std::fprintf(stderr, "zemtar-host: %s\n", error.c_str());
        return 1;
    }
    if (!scriptPath.empty()) {
        std::string name = scriptPath.substr(scriptPath.find_last_of("/\\") + 1);
        if (lib.ScriptStart(scriptText.c_str(), name.c_str(), PrintLine, nullptr) != 0) {
            std::fprintf(stderr, "zemtar-host: %s\n", lib.ScriptError());
            lib.Unload();
            return 1;
        }
    }

    std::printf("WDAUTOOPEN(0) -> %d\n", lib.AutoOpen(0));
    std::size_t current = 0;
    int keep = 0;
    bool failed = false;
    while (!doc.Frames.empty()) {
        THostFrame& f = doc.Frames[current];
        std::printf("frame %zu of %zu: %s\n", current + 1, doc.Frames.size(), Quote(f.Name).c_str());
        std::printf("ODZEMTARPARAMSIN(%d, %d, %d, %s, %d, %s, %s, %d, %s, %s, %d, %s, %d, %d)\n", doc.Unit, f.Wrap,
                    f.WidthRule, Quote(f.Width).c_str(), f.HeightRule, Quote(f.Height).c_str(),
                    Quote(f.HorzPos).c_str(), f.HorzRel, Quote(f.HorzGap).c_str(), Quote(f.VertPos).c_str(), f.VertRel,
                    Quote(f.VertGap).c_str(), f.MoveWithText, f.LockAnchor);
        lib.ParamsIn(static_cast<int16_t>(doc.Unit), static_cast<int16_t>(f.Wrap), static_cast<int16_t>(f.WidthRule),
                     f.Width.c_str(), static_cast<int16_t>(f.HeightRule), f.Height.c_str(), f.HorzPos.c_str(),
                     static_cast<int16_t>(f.HorzRel), f.HorzGap.c_str(), f.VertPos.c_str(),
                     static_cast<int16_t>(f.VertRel), f.VertGap.c_str(), static_cast<int16_t>(f.MoveWithText),
                     static_cast<int16_t>(f.LockAnchor));
        std::printf("ODZEMTARDLG(%d)\n", keep);
        int result = lib.Dlg(static_cast<int16_t>(keep));
        std::printf("  -> %d\n", result);
        char out[14][ZEMTAR_OUT_BUFFER_SIZE];
        std::memset(out, 0, sizeof out);
        lib.ParamsOut(out[0], out[1], out[2], out[3], out[4], out[5], out[6], out[7], out[8], out[9], out[10], out[11],
                      out[12], out[13]);
        std::printf("ODZEMTARPARAMSOUT ->");
        for (auto& b : out)
            std::printf(" %s", Quote(std::string(b, strnlen(b, sizeof b))).c_str());
        std::printf("\n");
        bool marks = std::strcmp(out[13], "0") != 0;
        if (marks != doc.TextMarks) {
            doc.TextMarks = marks;
            std::printf("text marks %s\n", marks ? "shown" : "hidden");
        }

        keep = 0;
        if (result == ZemtarResultApply) {
            auto num = [](const char* s) { return std::atoi(s); };
            f.Wrap = num(out[0]);
            f.WidthRule = num(out[1]);
            f.Width = WithUnitMark(out[2], doc.Unit);
            f.HeightRule = num(out[3]);
            f.Height = WithUnitMark(out[4], doc.Unit);
            f.HorzPos = WithUnitMark(out[5], doc.Unit);
            f.HorzRel = num(out[6]);
            f.HorzGap = WithUnitMark(out[7], doc.Unit);
            f.VertPos = WithUnitMark(out[8], doc.Unit);
            f.VertRel = num(out[9]);
            f.VertGap = WithUnitMark(out[10], doc.Unit);
            f.MoveWithText = num(out[11]);
            f.LockAnchor = num(out[12]);
            std::printf("applied to frame %zu\n", current + 1);
            keep = 1;
        } else if (result == ZemtarResultExit) {
            std::printf("exit\n");
            break;
        } else if (result == ZemtarResultRemove) {
            std::printf("removed frame %zu\n", current + 1);
            doc.Frames.erase(doc.Frames.begin() + static_cast<std::ptrdiff_t>(current));
            if (current >= doc.Frames.size() && current > 0)
                --current;
        } else if (result == ZemtarResultPrevFrame) {
            if (current > 0)
                --current;
            else
                std::printf("no previous frame\n");
        } else if (result == ZemtarResultNextFrame) {
            if (current + 1 < doc.Frames.size())
                ++current;
            else
                std::printf("no next frame\n");
        } else {
            std::printf("the dialog ended without a command\n");
            failed = true;
            break;
        }
    }
    if (doc.Frames.empty())
        std::printf("no frames left\n");

    if (!scriptPath.empty() && lib.ScriptFinish() != 0)
        failed = true;
    lib.AutoRemove();
    std::printf("WDAUTOREMOVE\n");
    lib.Dispatch();
    std::printf("WEP(0) -> %d\n", lib.Wep(0));
    std::string scriptFailure = scriptPath.empty() ? std::string() : std::string(lib.ScriptError());
    lib.Unload();

    std::printf("document:\n%s", FormatDocument(doc).c_str());
    if (!scriptFailure.empty()) {
        std::fprintf(stderr, "zemtar-host: %s\n", scriptFailure.c_str());
        return 1;
    }
    if (failed) {
        std::fprintf(stderr, "zemtar-host: the dialog was left waiting for input\n");
        return 1;
    }
    return 0;
}
