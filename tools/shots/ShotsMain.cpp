// The screenshot tools' shared part: it loads the library as a host would,
// shows one frame with a user played by a script, and each time a line
// marked "# shot: NAME" comes up it takes the picture NAME: what the user
// sees after the lines before.
//   zemtar-shots --library ZEMTAR.DLL --script FILE --out DIR
//   zemtar-gtk-shots --library ZEMTAR.so --script FILE --out DIR
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "Shooter.h"
#include "support/Files.h"
#include "support/LoadedLibrary.h"
#include "zemtar/Zemtar.h"

namespace {

struct TContext {
    std::string OutDir;
    int Taken = 0;
    std::string Failure;
};

void OnLine(void* context, const char* line)
{
    auto* c = static_cast<TContext*>(context);
    std::printf("%s\n", line);
    std::string s = line;
    auto mark = s.find("# shot: ");
    if (mark == std::string::npos || s.rfind("    > ", 0) != 0)
        return;
    std::string name = s.substr(mark + 8);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\r'))
        name.pop_back();
    const std::string file = (std::filesystem::path(c->OutDir) / (name + shots::kPictureSuffix)).string();
    std::string why;
    bool drawn = false;
    // A picture of one colour means nothing was drawn.
    if (shots::Shoot(file, drawn, why) && !drawn)
        why = file + " shows nothing";
    if (why.empty())
        ++c->Taken;
    else if (c->Failure.empty())
        c->Failure = why;
}

int Fail(const std::string& why)
{
    std::fprintf(stderr, "%s: %s\n", shots::kToolName, why.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string library, scriptPath;
    TContext context;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--library")
            library = argv[i + 1];
        else if (a == "--script")
            scriptPath = argv[i + 1];
        else if (a == "--out")
            context.OutDir = argv[i + 1];
    }
    if (library.empty() || scriptPath.empty() || context.OutDir.empty()) {
        std::fprintf(stderr, "usage: %s --library %s --script FILE --out DIR\n", shots::kToolName,
                     zemtar_test::kLibraryName);
        return 2;
    }
    if (std::string why; !shots::StartDisplay(argc, argv, why))
        return Fail(why);
    const std::string script = zemtar_test::ReadBytes(scriptPath);
    std::error_code ignored;
    std::filesystem::create_directories(context.OutDir, ignored);

    zemtar_test::TLoadedLibrary lib;
    try {
        lib.Open(library);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    if (lib.ScriptStart(script.c_str(), "shots", OnLine, &context) != 0)
        return Fail(lib.ScriptError());
    lib.AutoOpen(0);
    auto frameIn = [&] {
        lib.ParamsIn(ZemtarUnitCentimetre, 1, 1, "3.81 cm", 2, "2.5 cm", "Left", 0, "0.32 cm", "2.5 cm", 2, "0 cm", 1,
                     0);
    };
    frameIn();
    // The host shows the frame again after Apply; the script ends with Exit.
    for (int result = lib.Dlg(0); result == ZemtarResultApply; result = lib.Dlg(1))
        frameIn();
    const bool played = lib.ScriptFinish() == 0;
    std::string failure = lib.ScriptError();
    lib.Close();
    if (!played)
        return Fail(failure);
    if (!context.Failure.empty())
        return Fail(context.Failure);
    std::printf("%d pictures\n", context.Taken);
    return context.Taken > 0 ? 0 : 1;
}
