// The library beside a back-end module of another build: it reads the
// module's check before it enters it, refuses one whose version, identity or
// sizes differ, says why where ZEMTAR_BACKEND=gtk asks for the module, and
// serves headless. A module of this build is entered, and refuses a library
// of another build in turn.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/ErrorOutput.h"
#include "support/LoadedLibrary.h"
#include "vcl/module/BackendModule.h"
#include "zemtar/Zemtar.h"

namespace {

namespace fs = std::filesystem;
using zemtar_test::ModuleLoaded;

TEST(ModuleCheck, AModuleOfAnotherBuildIsRefusedAndTheLibraryServesHeadless)
{
    const struct {
        const char* Module;
        const char* Said;
    } cases[] = {
        {"same", "the module's entry was called"},
        {"version", "belongs to another build of the library: its check is of version "},
        {"identity", "belongs to another build of the library: it was built from other interface headers"},
        {"size", "belongs to another build of the library: its TForm takes"},
        {"none", "has no check zemtar_backend_module_check, so belongs to another build of the library"},
    };
    // The library looks for the module only where a display is named; this
    // one is never opened, since no module here serves.
    setenv("DISPLAY", ":4095", 1);
    unsetenv("WAYLAND_DISPLAY");
    for (const auto& c : cases)
        for (const bool asked : {true, false}) {
            SCOPED_TRACE(std::string(c.Module) + (asked ? ", asked for by name" : ""));
            if (asked)
                setenv("ZEMTAR_BACKEND", "gtk", 1);
            else
                unsetenv("ZEMTAR_BACKEND");
            zemtar_test::TLibraryCopy lib(ZEMTAR_LIBRARY, zemtar_test::kHostEntries,
                                          {fs::path(ZEMTAR_MODULES) / c.Module / "ZEMTAR-gtk.so"});
            int result = -1;
            const std::string said = zemtar_test::ErrorOutputOf([&] {
                lib.AutoOpen(0);
                lib.ParamsIn(1, 1, 1, "3.81 cm", 0, "Auto", "Left", 0, "0.32 cm", "2.5 cm", 2, "0 cm", 1, 0);
                ASSERT_EQ(lib.ScriptStart("expect focus WidthBox\nclick BtnExit\n", "test", nullptr, nullptr), 0);
                result = lib.Dlg(0);
                EXPECT_EQ(lib.ScriptFinish(), 0) << lib.ScriptError();
            });
            EXPECT_EQ(result, ZemtarResultExit);
            if (asked) {
                EXPECT_NE(said.find(c.Said), std::string::npos) << said;
            } else {
                EXPECT_EQ(said.find("GTK back-end"), std::string::npos) << said;
            }
            if (std::string(c.Module) != "same") {
                EXPECT_EQ(said.find("entry was called"), std::string::npos) << said;
            }
            EXPECT_FALSE(ModuleLoaded(lib.Dir()));
        }
    unsetenv("ZEMTAR_BACKEND");
}

#if defined(ZEMTAR_GTK_MODULE)
// The real module, handed a library's check: one of this build passes (and
// the module then stops at the missing host), one that differs is refused
// with what differs.
TEST(ModuleCheck, TheModuleRefusesALibraryOfAnotherBuild)
{
    void* module = dlopen(ZEMTAR_GTK_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto open = reinterpret_cast<vcl::TBackendModuleOpen>(dlsym(module, ZEMTAR_BACKEND_MODULE_ENTRY));
    const auto* own = static_cast<const vcl::TBackendModuleCheck*>(dlsym(module, ZEMTAR_BACKEND_MODULE_CHECK));
    ASSERT_TRUE(open && own);
    EXPECT_EQ(vcl::BackendModuleMismatch(*own), "");

    const struct {
        void (*Change)(vcl::TBackendModuleCheck&);
        const char* Said;
    } cases[] = {
        {[](vcl::TBackendModuleCheck&) {}, "opened without a library to serve"},
        {[](vcl::TBackendModuleCheck& c) { c.Version = 6; }, "another build of the library: its check is of version 6"},
        {[](vcl::TBackendModuleCheck& c) { c.Identity[5] ^= 1; },
         "another build of the library: it was built from other"},
        {[](vcl::TBackendModuleCheck& c) { c.StringSize *= 2; }, "another build of the library: its std::string takes"},
    };
    for (const auto& c : cases) {
        vcl::TBackendModuleCheck check;
        c.Change(check);
        std::string why;
        EXPECT_FALSE(open(&check, nullptr, nullptr, &why));
        EXPECT_NE(why.find(c.Said), std::string::npos) << why;
    }
}
#endif

} // namespace
