// A host that never calls WEP: it loads the library by path, opens the
// add-in, makes some calls and then leaves one way or another, without a
// message dispatch in between.
//   zemtar-exit-probe LIBRARY CALLS WAY
// CALLS is any of: p (a frame in and out), s (a showing in which the user
// opens help and applies), r (WDAUTOREMOVE). WAY is return (from main),
// exit (the C library's exit) or unload (dlclose, FreeLibrary, then return).
// Exits 0 unless a call went wrong; what the library does at its exit shows
// only as a crash or as the memory checker's complaint.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "zemtar/ZemtarExports.h"

namespace {

int Fail(const std::string& why)
{
    std::fprintf(stderr, "zemtar-exit-probe: %s\n", why.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return Fail("usage: zemtar-exit-probe LIBRARY CALLS WAY");
    const std::string calls = argv[2], way = argv[3];
    if (way != "return" && way != "exit" && way != "unload")
        return Fail("no way out named " + way);

    TZemtarLibrary lib;
    if (std::string error; !lib.Load(argv[1], error))
        return Fail(error);
    if (lib.AutoOpen(0) != 1)
        return Fail("WDAUTOOPEN did not return 1");
    for (char call : calls) {
        switch (call) {
        case 'p': {
            lib.ParamsIn(1, 1, 1, "3.81 cm", 0, "Auto", "Left", 0, "0.32 cm", "2.5 cm", 2, "0 cm", 1, 0);
            char b[ZEMTAR_OUT_BUFFERS][ZEMTAR_OUT_BUFFER_SIZE] = {};
            lib.ParamsOut(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13]);
            if (std::string(b[2]) != "3.81")
                return Fail("ODZEMTARPARAMSOUT handed back width " + std::string(b[2]));
            break;
        }
        case 's': {
            const char* script = "tab TabSet1 4\nclick HelpBtn\ntab TabSet1 0\nclick WidthBtn\nspin NumSB3 up\n"
                                 "click BtnApply\nexpect help HELP_CONTENTS 0 \"${MODULEDIR}ZEMTAR.HLP\"";
            if (lib.ScriptStart(script, "probe", nullptr, nullptr) != 0)
                return Fail(lib.ScriptError());
            const int result = lib.Dlg(0);
            if (lib.ScriptFinish() != 0 || result != ZemtarResultApply)
                return Fail("the showing ended with " + std::to_string(result) + ": " + lib.ScriptError());
            break;
        }
        case 'r':
            lib.AutoRemove();
            break;
        default:
            return Fail(std::string("no call named ") + call);
        }
    }
    if (way == "exit")
        std::exit(0);
    if (way == "unload")
        lib.Unload();
    return 0;
}
