#include "platform/ModuleFile.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "TempDir.h"

namespace {

namespace fs = std::filesystem;
using platform_test::TempDir;

TEST(ModuleFileName, NamesTheTestProgramWhenLinkedIntoIt) {
    const fs::path name = platform::ModuleFileName();
    EXPECT_TRUE(name.is_absolute()) << name;
    EXPECT_TRUE(fs::is_regular_file(name)) << name;
    EXPECT_EQ(name.filename(), "platform_tests");
}

// Loads the probe library from path and asks it for its own file name.
std::string NameReportedByProbeAt(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return std::string("dlopen failed: ") + dlerror();
    using Probe = std::size_t (*)(char*, std::size_t);
    auto probe = reinterpret_cast<Probe>(dlsym(handle, "ProbeModuleFileName"));
    std::string name = "ProbeModuleFileName missing";
    if (probe != nullptr) {
        char buffer[4096];
        probe(buffer, sizeof buffer);
        name = buffer;
    }
    dlclose(handle);
    return name;
}

class ModuleFileNameOfLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        library_ = dir_ / "ZEMTAR.DLL";
        fs::copy_file(PLATFORM_MODULE_PROBE, library_);
    }
    TempDir dir_;
    std::string library_;
};

TEST_F(ModuleFileNameOfLibrary, NamesTheLibraryNotTheHost) {
    EXPECT_EQ(NameReportedByProbeAt(library_), library_);
}

TEST_F(ModuleFileNameOfLibrary, FollowsTheNameItWasLoadedUnder) {
    const std::string link = dir_ / "OTHER.DLL";
    fs::create_symlink(library_, link);
    EXPECT_EQ(NameReportedByProbeAt(link), link);
}

TEST_F(ModuleFileNameOfLibrary, IsAbsoluteWhenLoadedThroughARelativePath) {
    const fs::path before = fs::current_path();
    fs::current_path(dir_.Path());
    const std::string name = NameReportedByProbeAt("./ZEMTAR.DLL");
    fs::current_path(before);
    EXPECT_EQ(fs::path(name), fs::canonical(dir_.Path()) / "ZEMTAR.DLL");
}

} // namespace
