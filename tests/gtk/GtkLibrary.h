#pragma once
// The library as a GTK host loads it in these tests: a copy of ZEMTAR.so with
// the GTK module beside it, in a folder of its own, and our dialog's windows
// as the host's GTK lists them.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/LoadedLibrary.h"
#include "zemtar/Zemtar.h"

namespace {

namespace fs = std::filesystem;

// The copy of the library, with the module beside it unless told not to,
// in the folder named, with the help beside it if asked for.
class TGtkLibrary : public zemtar_test::TLoadedLibrary {
public:
    explicit TGtkLibrary(bool withModule = true, const std::string& folder = {}, bool withHelp = false)
    {
        const fs::path dir = fs::path(folder);
        const fs::path file = dir_.Copy(ZEMTAR_LIBRARY, dir / zemtar_test::kLibraryName);
        if (withModule)
            dir_.Copy(ZEMTAR_GTK_MODULE, dir / fs::path(ZEMTAR_GTK_MODULE).filename());
        if (withHelp)
            fs::copy(fs::path(ZEMTAR_LIBRARY).parent_path() / "help", dir_.Path() / dir / "help",
                     fs::copy_options::recursive);
        Open(file);
    }
    // Unloaded before its folder goes.
    ~TGtkLibrary() { Close(); }

    fs::path Dir() const { return dir_.Path(); }
    void Frame() { ParamsIn(1, 1, 1, "3.81 cm", 0, "Auto", "Left", 0, "0.32 cm", "2.5 cm", 2, "0 cm", 1, 0); }
    int Play(const char* script)
    {
        if (ScriptStart(script, "test", nullptr, nullptr) != 0)
            return -1;
        const int result = Dlg(0);
        Failed = ScriptFinish() != 0;
        Error = ScriptError();
        return result;
    }
    bool Failed = false;
    std::string Error;

private:
    zemtar_test::TTempDir dir_;
};

bool HaveDisplay() { return std::getenv("ZEMTAR_TEST_DISPLAY") && *std::getenv("ZEMTAR_TEST_DISPLAY"); }

// A test on the test command's display, as an X11 host has it: the library
// chooses its back-end itself.
class TOnTheTestDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no display for the GTK tests (ZEMTAR_TEST_DISPLAY is not set)";
        setenv("DISPLAY", std::getenv("ZEMTAR_TEST_DISPLAY"), 1);
        unsetenv("ZEMTAR_BACKEND");
        unsetenv("WAYLAND_DISPLAY");
    }
};

// Our dialog's windows, as the host's GTK lists them.
[[maybe_unused]] GtkWindow* LibraryWindow()
{
    GtkWindow* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next)
        if (g_strcmp0(gtk_widget_get_name(GTK_WIDGET(l->data)), "ZemtarForm") == 0 &&
            gtk_widget_get_visible(GTK_WIDGET(l->data)))
            found = GTK_WINDOW(l->data);
    g_list_free(all);
    return found;
}

} // namespace
