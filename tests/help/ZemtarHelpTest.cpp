// The dialog's own help as the build makes it: every context number the
// dialog asks for leads to its topic, in ZEMTAR.HLP and in the HTML pages
// that the Linux help engine finds for a request.
#include "HelpFile.h"
#include "platform/HelpEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#include <thread>

#include "support/Files.h"
#include "support/TempDir.h"

namespace {

struct TTopic {
    std::uint32_t Number;
    const char* Title;
};

// The numbers of the dialog's controls and of the removal question.
const TTopic DialogTopics[] = {
    {101, "Getting help"},   {104, "The ? page"},      {201, "The pages of the dialog"}, {206, "Removing a frame"},
    {301, "The Width page"}, {401, "The Height page"}, {501, "The Horz page"},           {601, "The Vert page"},
};

const std::string LibraryHelpFile = std::string(ZEMTAR_LIB_DIR) + "/ZEMTAR.HLP";

TEST(ZemtarHelpFile, EveryContextNumberOfTheDialogOpensItsTopic)
{
    auto help = hlpmap::THelpFile::Load(ZEMTAR_HLP);
    auto titles = help.TopicTitles();
    auto map = help.ContextMap();
    ASSERT_EQ(map.size(), std::size(DialogTopics));
    for (const TTopic& topic : DialogTopics) {
        auto entry = std::find_if(map.begin(), map.end(), [&](auto& e) { return e.Number == topic.Number; });
        ASSERT_NE(entry, map.end()) << topic.Number;
        ASSERT_TRUE(titles.contains(entry->TopicOffset)) << topic.Number;
        // WinHelp titles carry the chapter's number: "Chapter 2: The Width page".
        std::string title = titles[entry->TopicOffset];
        EXPECT_TRUE(title.ends_with(std::string(": ") + topic.Title)) << topic.Number << " opens " << title;
    }
    // The contents is the first topic, which HELP_CONTENTS opens.
    EXPECT_EQ(help.Title(), "Ondrik Zemtar Help");
    EXPECT_EQ(titles.begin()->first, 0u);
    EXPECT_EQ(titles.begin()->second, "Contents");
}

std::string PageTitle(const std::string& file)
{
    std::string text = zemtar_test::ReadBytes(file);
    auto start = text.find("<title>"), end = text.find("</title>");
    return start == std::string::npos || end == std::string::npos ? "" : text.substr(start + 7, end - start - 7);
}

class HelpEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetHelpViewerEnabled(false);
        platform::ClearHelpRequests();
    }
    void TearDown() override
    {
        platform::SetHelpViewerEnabled(true);
        platform::ClearHelpRequests();
    }
};

TEST_F(HelpEngine, EachRequestOfTheDialogMapsToAnExistingPageAndAnchor)
{
    const char* file = LibraryHelpFile.c_str();
    EXPECT_TRUE(platform::WinHelp(5, file, platform::HelpCommandContents, 0));
    for (const TTopic& topic : DialogTopics)
        EXPECT_TRUE(platform::WinHelp(5, file, platform::HelpCommandContext, topic.Number));

    // Requests are recorded as they came; the pages go beside them.
    const auto& requests = platform::HelpRequests();
    const auto& pages = platform::HelpPages();
    ASSERT_EQ(requests.size(), 1 + std::size(DialogTopics));
    ASSERT_EQ(pages.size(), requests.size());
    EXPECT_EQ(requests[0], (platform::THelpRequest{5, LibraryHelpFile, platform::HelpCommandContents, 0}));

    std::string helpDir = std::string(ZEMTAR_LIB_DIR) + "/help/";
    EXPECT_EQ(pages[0], (platform::THelpPage{helpDir + "index.html", ""}));
    EXPECT_EQ(PageTitle(pages[0].File), "Ondrik Zemtar Help");
    for (std::size_t i = 0; i < std::size(DialogTopics); ++i) {
        const TTopic& topic = DialogTopics[i];
        const platform::THelpPage& page = pages[i + 1];
        EXPECT_EQ(requests[i + 1].Data, topic.Number);
        ASSERT_TRUE(std::filesystem::is_regular_file(page.File)) << topic.Number << ": " << page.File;
        EXPECT_EQ(page.File.rfind(helpDir, 0), 0u) << page.File;
        EXPECT_EQ(PageTitle(page.File), topic.Title) << topic.Number;
        ASSERT_FALSE(page.Anchor.empty()) << topic.Number;
        EXPECT_NE(zemtar_test::ReadBytes(page.File).find("name=\"" + page.Anchor + "\""), std::string::npos)
            << topic.Number << ": no anchor " << page.Anchor;
    }
}

TEST_F(HelpEngine, RequestsThatLeadToNoPageAreStillRecorded)
{
    zemtar_test::TTempDir elsewhere;
    std::string noHelpBeside = elsewhere / "ZEMTAR.HLP";
    const struct {
        const char* what;
        const char* file;
        unsigned command;
        std::uint32_t data;
    } cases[] = {
        {"a number the help lacks", LibraryHelpFile.c_str(), platform::HelpCommandContext, 999},
        {"another command", LibraryHelpFile.c_str(), 2, 0},
        {"no HTML help beside the file", noHelpBeside.c_str(), platform::HelpCommandContents, 0},
        {"no file", "", platform::HelpCommandContext, 301},
    };
    for (auto& c : cases) {
        platform::WinHelp(1, c.file, c.command, c.data);
        EXPECT_EQ(platform::HelpPages().back(), platform::THelpPage{}) << c.what;
        EXPECT_EQ(platform::HelpRequests().back(), (platform::THelpRequest{1, c.file, c.command, c.data})) << c.what;
    }
    platform::ClearHelpRequests();
    EXPECT_TRUE(platform::HelpPages().empty());
}

// The desktop's viewer is played by a script of the test's own, the only
// program on PATH, which writes down what it was asked to open.
class DesktopViewer : public HelpEngine {
protected:
    void SetUp() override
    {
        HelpEngine::SetUp();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "PATH"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        log_ = bin_ / "opened.txt";
        std::string script = bin_ / "xdg-open";
        zemtar_test::WriteBytes(script, "#!/bin/sh\necho \"$@\" >> '" + log_ + "'\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        setenv("PATH", bin_.Path().c_str(), 1);
    }
    void TearDown() override
    {
        for (auto& [name, value] : saved_)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        HelpEngine::TearDown();
    }

    // Waits, for up to five seconds, until the viewer has been asked count times.
    void Opened(std::size_t count)
    {
        for (int i = 0; i < 500; ++i) {
            std::string text = zemtar_test::ReadBytes(log_);
            if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= count)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    zemtar_test::TTempDir bin_;
    std::string log_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(DesktopViewer, OpensThePageOnlyOnADesktopAndWhenEnabled)
{
    const char* file = LibraryHelpFile.c_str();
    zemtar_test::TTempDir elsewhere;
    std::string noHelpBeside = elsewhere / "ZEMTAR.HLP";

    // None of these may open anything. Without a desktop, or with the viewer
    // off, nothing is told either; on a desktop what is missing is named.
    platform::SetHelpViewerEnabled(true);
    EXPECT_TRUE(platform::WinHelp(0, file, platform::HelpCommandContext, 301)); // no desktop
    EXPECT_EQ(platform::HelpFailure(), "");
    setenv("DISPLAY", ":99", 1);
    zemtar_test::TTempDir pageless;
    std::filesystem::create_directory(pageless / "help");
    zemtar_test::WriteBytes(pageless / "help/pages.txt", "contents index.html\n");
    const std::string pagelessFile = pageless / "ZEMTAR.HLP";
    const struct {
        std::string File;
        unsigned Command;
        std::uint32_t Data;
        std::string Failure;
    } failures[] = {
        {noHelpBeside, platform::HelpCommandContents, 0,
         "Cannot find the help file " + elsewhere / "help/pages.txt" + "."},
        {file, platform::HelpCommandContext, 999,
         "The help file " + std::string(ZEMTAR_LIB_DIR) +
             "/help/pages.txt has no topic for this request (context 999)."},
        {pagelessFile, platform::HelpCommandContents, 0,
         "Cannot find the help page " + pageless / "help/index.html" + "."},
    };
    for (const auto& c : failures) {
        EXPECT_FALSE(platform::WinHelp(0, c.File.c_str(), c.Command, c.Data)) << c.Failure;
        EXPECT_EQ(platform::HelpFailure(), c.Failure);
    }
    EXPECT_TRUE(platform::WinHelp(0, noHelpBeside.c_str(), platform::HelpCommandQuit, 0));
    EXPECT_EQ(platform::HelpFailure(), "");
    platform::SetHelpViewerEnabled(false);
    EXPECT_TRUE(platform::WinHelp(0, noHelpBeside.c_str(), platform::HelpCommandContext, 401));
    EXPECT_EQ(platform::HelpFailure(), "");
    platform::SetHelpViewerEnabled(true);
    unsetenv("PATH");
    EXPECT_FALSE(platform::WinHelp(0, file, platform::HelpCommandContext, 301));
    EXPECT_NE(platform::HelpFailure().find("xdg-open"), std::string::npos) << platform::HelpFailure();
    setenv("PATH", bin_.Path().c_str(), 1);

    // Then on an X desktop and on a Wayland one.
    platform::SetHelpViewerEnabled(true);
    EXPECT_TRUE(platform::WinHelp(0, file, platform::HelpCommandContext, 301));
    unsetenv("DISPLAY");
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    EXPECT_TRUE(platform::WinHelp(0, file, platform::HelpCommandContents, 0));

    std::string helpUrl = "file://" + std::string(ZEMTAR_LIB_DIR) + "/help/";
    Opened(2);
    // A launch that should not have been made would show by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::string opened = zemtar_test::ReadBytes(log_);
    // The two launches run on their own; either may write first.
    EXPECT_NE(opened.find(helpUrl + "width.html#width\n"), std::string::npos) << opened;
    EXPECT_NE(opened.find(helpUrl + "index.html\n"), std::string::npos) << opened;
    EXPECT_EQ(std::count(opened.begin(), opened.end(), '\n'), 2) << opened;
}

// The browser starts clean: none of the host's files stays open in it (an
// office's sockets and documents would), and it gets neither the host's
// blocked signals nor its ignored ones. Only the shell's own words: PATH
// holds the stand-in alone.
TEST_F(DesktopViewer, TheViewerGetsNoneOfTheHostsFilesOrSignals)
{
    zemtar_test::WriteBytes(bin_ / "xdg-open",
                            "#!/bin/sh\n{ [ -e /proc/$$/fd/200 ] && echo open || echo closed; "
                            "while read -r k v; do case $k in SigBlk:|SigIgn:) echo \"$k $v\";; esac; done "
                            "< /proc/$$/status; } >> '" +
                                log_ + "'\n");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(dup2(fds[1], 200), 200);
    sigset_t usr1, old;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &usr1, &old);
    auto oldPipe = signal(SIGPIPE, SIG_IGN);
    setenv("DISPLAY", ":99", 1);
    platform::SetHelpViewerEnabled(true);
    EXPECT_TRUE(platform::WinHelp(0, LibraryHelpFile.c_str(), platform::HelpCommandContext, 301));
    signal(SIGPIPE, oldPipe);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    for (int fd : {200, fds[0], fds[1]})
        close(fd);

    Opened(3);
    std::istringstream lines(zemtar_test::ReadBytes(log_));
    std::string file, blocked, ignored;
    std::getline(lines, file);
    std::getline(lines, blocked);
    std::getline(lines, ignored);
    EXPECT_EQ(file, "closed");
    auto mask = [](const std::string& line) { return std::stoull(line.substr(line.find(':') + 1), nullptr, 16); };
    ASSERT_TRUE(blocked.starts_with("SigBlk:")) << blocked;
    ASSERT_TRUE(ignored.starts_with("SigIgn:")) << ignored;
    EXPECT_EQ(mask(blocked) & (1ull << (SIGUSR1 - 1)), 0u) << blocked;
    EXPECT_EQ(mask(ignored) & (1ull << (SIGPIPE - 1)), 0u) << ignored;
}

} // namespace
