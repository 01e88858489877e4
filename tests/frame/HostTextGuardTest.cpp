// Host texts need not be terminated within the bytes that count; these tests
// put a text against an inaccessible page so that any read past it faults.
#ifndef _WIN32

#include "frame/Measure.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "TextPrinting.h"

namespace {

class HostTextGuard : public testing::Test {
protected:
    void SetUp() override
    {
        PageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* pages = mmap(nullptr, 2 * PageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(pages, MAP_FAILED);
        Pages = static_cast<char*>(pages);
        ASSERT_EQ(mprotect(Pages + PageSize, PageSize, PROT_NONE), 0);
    }

    void TearDown() override
    {
        if (Pages != nullptr) {
            munmap(Pages, 2 * PageSize);
        }
    }

    // Copies the bytes so that the last one is the last readable byte.
    const char* PlaceAtPageEnd(const std::string& bytes)
    {
        char* start = Pages + PageSize - bytes.size();
        std::memcpy(start, bytes.data(), bytes.size());
        return start;
    }

    std::size_t PageSize = 0;
    char* Pages = nullptr;
};

TEST_F(HostTextGuard, ReadsNoFurtherThanTheCountingBytes)
{
    struct TCase {
        std::string Bytes;
        const char* Expected;
    };
    const TCase cases[] = {
        {std::string(300, 'x'), "xxxxxxx"},
        {std::string(256, '1'), "1.11111"},
        {std::string(255, 'x'), "xxxxxxx"},
        {std::string(250, ' ') + "1.5cm", "1.5cm"},
        {std::string(252, ' ') + "1.5cm", "1.50"},
        {std::string(250, ' ') + "0.125", "0.13"},
        {std::string(254, ' ') + "5", "5.00"},
        {std::string("Left") + '\0', "Left"},
        {std::string(1, '\0'), ""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(CleanMeasure(PlaceAtPageEnd(c.Bytes)), c.Expected) << c.Bytes.size() << " bytes";
    }
}

} // namespace

#endif
