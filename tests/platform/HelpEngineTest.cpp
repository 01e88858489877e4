#include "platform/HelpEngine.h"

#include <gtest/gtest.h>

namespace {

using platform::THelpRequest;

TEST(HelpEngine, KeepsEveryRequestInOrderUntilCleared)
{
    // A real viewer would open a window; the requests are what is checked.
    platform::SetHelpViewerEnabled(false);
    platform::ClearHelpRequests();
    EXPECT_TRUE(platform::WinHelp(0x1234, "/opt/zemtar/ZEMTAR.HLP", platform::HelpCommandContents, 0));
    EXPECT_TRUE(platform::WinHelp(0x1234, "/opt/zemtar/ZEMTAR.HLP", platform::HelpCommandContext, 301));
    // Nothing can be opened without a file, but the request is still seen.
    EXPECT_FALSE(platform::WinHelp(7, nullptr, platform::HelpCommandContext, 206));

    const std::vector<THelpRequest> expected{
        {0x1234, "/opt/zemtar/ZEMTAR.HLP", 3, 0},
        {0x1234, "/opt/zemtar/ZEMTAR.HLP", 1, 301},
        {7, "", 1, 206},
    };
    EXPECT_EQ(platform::HelpRequests(), expected);

    platform::ClearHelpRequests();
    EXPECT_TRUE(platform::HelpRequests().empty());
}

} // namespace
