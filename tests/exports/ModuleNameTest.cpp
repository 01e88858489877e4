// The settings and help files are named after the loaded file.
#include <algorithm>
#include <climits>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exports/ExportsHarness.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

using namespace exports_test;

#if defined(_WIN32)
// LoadLibraryA appends ".dll" to a file name without a point.
constexpr bool kLoadsNamesWithoutPoint = false;
constexpr std::size_t kPathMax = MAX_PATH;
#else
constexpr bool kLoadsNamesWithoutPoint = true;
constexpr std::size_t kPathMax = PATH_MAX;
#endif

TEST(ExportsModuleName, NamesTheSettingsAndHelpFilesAfterTheLoadedFile)
{
    struct Case {
        std::string library; // relative to a fresh directory
        std::string settings, help;
    };
    const std::string suffix = kLibrarySuffix;
    const std::string longDir(100, 'd');
    const Case cases[] = {
        {kLibraryName, "ZEMTAR.INI", "ZEMTAR.HLP"},
        {"ZEMTARLIB", "INI", "HLP"},
        {"Z.E.M" + suffix, "Z.INI", "Z.HLP"},
        {"dir.with.points/ZEMTARLIB", "INI", "HLP"},
        {"dir.with.points/" + std::string(kLibraryName), "ZEMTAR.INI", "ZEMTAR.HLP"},
        {longDir + "/" + kLibraryName, "ZEMTAR.INI", "ZEMTAR.HLP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        // LoadLibraryA would look for the name with ".dll" appended, so a file
        // without a point in its name cannot be loaded under that name.
        if (!kLoadsNamesWithoutPoint && !fs::path(c.library).has_extension())
            continue;
        TTempDir dir;
        const fs::path file = dir.Path() / c.library;
        // Past 79 characters, but short enough for the system to load.
        if (c.library.starts_with(longDir)) {
            ASSERT_TRUE(file.string().size() > 79 && file.string().size() < kPathMax) << file.string().size();
        }
        const fs::path libDir = file.parent_path();
        fs::create_directories(libDir);
        WriteBytes(libDir / c.settings, "[Zemtar]\nTextMarks=1\n");
        Library lib(dir, c.library);
        ASSERT_EQ(lib.AutoOpen(0), 1);
        EXPECT_EQ(lib.Out()[13], "1") << "settings not read from " << c.settings;
        lib.In(Frame{});
        EXPECT_EQ(lib.Show("tab TabSet1 4\nclick HelpBtn\nexpect help HELP_CONTENTS 0 \"${MODULEDIR}" + c.help +
                           "\"\nclick BtnExit"),
                  ZemtarResultExit);
        const std::vector<std::string> written = ReadLines(libDir / c.settings);
        for (const char* line : {"[Zemtar]", "ShowHints=1", "TextMarks=1"})
            EXPECT_NE(std::find(written.begin(), written.end(), line), written.end()) << line << " not written";
        EXPECT_EQ(FileNames(libDir), (std::set<std::string>{file.filename().string(), c.settings}));
    }
}

} // namespace
