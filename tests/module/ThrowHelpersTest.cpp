// The DLL's own throw helpers (src/exports/ThrowHelpers.cpp), linked into
// this program as into the DLL: what the standard library throws through
// them is still a std::exception with the library's message, formatted.
#include <gtest/gtest.h>

#include <exception>
#include <new>
#include <string>
#include <vector>

namespace {

template <typename TAction>
std::string MessageOf(TAction action)
{
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

TEST(ThrowHelpers, ThrowTheStandardLibrarysMessages)
{
    const std::string text = "abc";
    EXPECT_EQ(MessageOf([&] { (void)text.substr(5); }),
              "basic_string::substr: __pos (which is 5) > this->size() (which is 3)");
    const std::vector<int> numbers(2);
    EXPECT_EQ(MessageOf([&] { (void)numbers.at(7); }),
              "vector::_M_range_check: __n (which is 7) >= this->size() (which is 2)");
    EXPECT_EQ(MessageOf([] {
                  const char* none = nullptr;
                  std::string fromNull(none);
              }),
              "basic_string: construction from null is not valid");
}

TEST(ThrowHelpers, KeepTheAllocationFailuresTypes)
{
    EXPECT_THROW(std::__throw_bad_alloc(), std::bad_alloc);
    EXPECT_THROW(std::__throw_bad_array_new_length(), std::bad_array_new_length);
    // Too long to allocate is out of memory, which the error box names as such.
    EXPECT_THROW(
        {
            std::string huge;
            huge.reserve(huge.max_size() + 1);
        },
        std::bad_alloc);
}

} // namespace
