// The one guard of the exports: whatever the body throws, the host gets the
// export's fallback, and a failing error record is no way out either.
#include <new>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "GuardedExport.h"

namespace {

// The bodies that only throw spell out their return type, since it would otherwise be deduced as
// void and not match the fallback. The last call has no fallback: it must simply return, and ran
// proves that the body was entered.
TEST(GuardedExport, GivesTheBodysResultOrTheFallbackWhateverIsThrown)
{
    EXPECT_EQ(GuardedExport(-1, [] { return 7; }), 7);
    EXPECT_EQ(GuardedExport(-1, []() -> int { throw std::runtime_error("no"); }), -1);
    EXPECT_EQ(GuardedExport(-1, []() -> int { throw 42; }), -1);
    EXPECT_STREQ(GuardedExport("fallback", []() -> const char* { throw std::bad_alloc(); }), "fallback");
    bool ran = false;
    GuardedExport([&] {
        ran = true;
        throw 1;
    });
    EXPECT_TRUE(ran);
}

TEST(GuardedExport, RecordsTheMessageOfAStandardExceptionOnly)
{
    std::string recorded = "none";
    auto record = [&](const char* what) { recorded = what; };
    EXPECT_EQ(GuardedExport(
                  1, []() -> int { throw std::runtime_error("script failed"); }, record),
              1);
    EXPECT_EQ(recorded, "script failed");
    // Reset, so that the message of the call before cannot hide a wrong record for the thrown int,
    // which has no what() to pass on.
    recorded = "none";
    EXPECT_EQ(GuardedExport(
                  1, []() -> int { throw 3; }, record),
              1);
    EXPECT_EQ(recorded, "none");
    EXPECT_EQ(GuardedExport(
                  1, [] { return 0; }, record),
              0);
    EXPECT_EQ(recorded, "none");
}

TEST(GuardedExport, ARecordThatThrowsStillGivesTheFallback)
{
    // This runs while the first exception is being handled; its own bad_alloc must not replace the
    // fallback -1 or reach the caller.
    auto failingRecord = [](const char*) { throw std::bad_alloc(); };
    EXPECT_EQ(GuardedExport(
                  -1, []() -> int { throw std::runtime_error("x"); }, failingRecord),
              -1);
}

} // namespace
