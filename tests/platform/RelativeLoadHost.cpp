// A host that loads the library by a relative path and then changes its
// current directory, as a host may at any time:
//   platform_relative_host LIBRARY_DIR OTHER_DIR
// loads ./ZEMTAR.so from LIBRARY_DIR, moves to OTHER_DIR, opens the dialog
// once and leaves it with Exit. It prints the Marks box's state as read from
// the settings file, and ends with 0 when every call went as expected.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "zemtar/Zemtar.h"

namespace {

void* library = nullptr;

template <class F>
F Entry(const char* name)
{
    auto entry = reinterpret_cast<F>(dlsym(library, name));
    if (entry == nullptr) {
        std::fprintf(stderr, "no %s\n", name);
        std::_Exit(3);
    }
    return entry;
}

void Print(void*, const char* line) { std::printf("%s\n", line); }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const std::string libraryDir = argv[1];
    if (chdir(libraryDir.c_str()) != 0 || (library = dlopen("./ZEMTAR.so", RTLD_NOW)) == nullptr) {
        std::fprintf(stderr, "cannot load: %s\n", dlerror());
        return 2;
    }
    if (chdir(argv[2]) != 0)
        return 2;

    Entry<decltype(&WDAUTOOPEN)>("WDAUTOOPEN")(0);
    Entry<decltype(&ODZEMTARPARAMSIN)>("ODZEMTARPARAMSIN")(0, 0, 1, "1.5\"", 0, "Auto", "Left", 0, "0.13\"", "Top", 0,
                                                           "0\"", 0, 0);
    char b[ZEMTAR_OUT_BUFFERS][ZEMTAR_OUT_BUFFER_SIZE] = {};
    Entry<decltype(&ODZEMTARPARAMSOUT)>("ODZEMTARPARAMSOUT")(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9],
                                                             b[10], b[11], b[12], b[13]);
    std::printf("marks %s\n", b[13]);

    // The help file named by the library's real directory, not the host's new one.
    const std::string script =
        "tab TabSet1 4\nclick HelpBtn\nexpect help HELP_CONTENTS 0 \"" + libraryDir + "/ZEMTAR.HLP\"\nclick BtnExit\n";
    if (Entry<decltype(&zemtar_automation_start)>("zemtar_automation_start")(script.c_str(), "relative-host", &Print,
                                                                             nullptr) != 0)
        return 4;
    const int result = Entry<decltype(&ODZEMTARDLG)>("ODZEMTARDLG")(0);
    const int played = Entry<decltype(&zemtar_automation_finish)>("zemtar_automation_finish")();
    const char* error = Entry<decltype(&zemtar_automation_error)>("zemtar_automation_error")();
    if (played != 0 || result != ZemtarResultExit) {
        std::fprintf(stderr, "result %d: %s\n", result, error);
        return 1;
    }
    Entry<decltype(&WDAUTOREMOVE)>("WDAUTOREMOVE")();
    Entry<decltype(&zemtar_dispatch_messages)>("zemtar_dispatch_messages")();
    Entry<decltype(&WEP)>("WEP")(0);
    dlclose(library);
    return 0;
}
