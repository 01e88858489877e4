// Memory running out inside the library, through its exports linked
// in-process: no export lets the failure out, reading the settings file
// cannot fail, and the error box speaks of memory in a user's words.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "dialog/MainDlg.h"
#include "support/LoadedLibrary.h"
#include "support/TempDir.h"
#include "vcl/Forms.h"
#include "zemtar/Zemtar.h"

namespace {
// While set, every allocation through operator new fails.
bool allocationsFail = false;
} // namespace

// Out of line, so that the compiler does not pair a new it sees with the free inside.
#define ZEMTAR_REPLACED __attribute__((noinline))
ZEMTAR_REPLACED void* operator new(std::size_t size)
{
    if (allocationsFail)
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
ZEMTAR_REPLACED void* operator new[](std::size_t size) { return ::operator new(size); }
ZEMTAR_REPLACED void operator delete(void* p) noexcept { std::free(p); }
ZEMTAR_REPLACED void operator delete[](void* p) noexcept { std::free(p); }
ZEMTAR_REPLACED void operator delete(void* p, std::size_t) noexcept { std::free(p); }
ZEMTAR_REPLACED void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;
using namespace vcl;

using zemtar_test::kLibraryName;

void Collect(void* context, const char* line) { *static_cast<std::string*>(context) += std::string(line) + "\n"; }

class OutOfMemory : public ::testing::Test {
protected:
    void SetUp() override { Application().SetExeName((dir_.Path() / kLibraryName).string()); }
    void TearDown() override
    {
        WDAUTOREMOVE();
        zemtar_dispatch_messages();
    }

    int Show(const std::string& script)
    {
        transcript_.clear();
        EXPECT_EQ(zemtar_automation_start(script.c_str(), "memory", Collect, &transcript_), 0)
            << zemtar_automation_error();
        const int result = ODZEMTARDLG(0);
        finished_ = zemtar_automation_finish();
        return result;
    }

    zemtar_test::TTempDir dir_;
    std::string transcript_;
    int finished_ = -1;
};

TEST_F(OutOfMemory, TheScriptsErrorIsStillHandedOutWhenItCannotBeCopied)
{
    ASSERT_EQ(WDAUTOOPEN(0), 1);
    // A long error, longer than any copy kept so far, fails at a line of the
    // showing; the export copies it when asked.
    const std::string name = "No" + std::string(400, 'x');
    const std::string script = "expect " + name + ".caption \"x\"";
    ASSERT_EQ(zemtar_automation_start(script.c_str(), "memory", Collect, &transcript_), 0);
    EXPECT_EQ(ODZEMTARDLG(0), ZemtarResultNone);
    allocationsFail = true;
    const char* error = zemtar_automation_error();
    allocationsFail = false;
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(error, "Out of memory");
    EXPECT_EQ(std::string(zemtar_automation_error()), "memory:1: no control named " + name);
    EXPECT_EQ(zemtar_automation_finish(), 1);
}

// What a handler raises when memory runs out shows as words, not as the
// standard library's name for it.
TEST_F(OutOfMemory, TheErrorBoxSaysOutOfMemory)
{
    const struct {
        const char* What;
        void (*Raise)();
    } cases[] = {
        {"bad_alloc", [] { throw std::bad_alloc(); }},
        {"bad_array_new_length", [] { throw std::bad_array_new_length(); }},
        {"length_error", [] { std::string().reserve(std::string().max_size() + 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_EQ(WDAUTOOPEN(0), 1);
        ASSERT_NE(ZemtarDlg, nullptr);
        ZemtarDlg->TextWrapCB->OnClick = [raise = c.Raise](TObject*) { raise(); };
        EXPECT_EQ(Show("click TextWrapCB\nexpect message \"Error\" \"Out of memory.\"\nclick ErrorBox.OK\n"
                       "click BtnApply"),
                  ZemtarResultApply)
            << transcript_;
        EXPECT_EQ(finished_, 0) << zemtar_automation_error();
    }
}

// A settings file of 100 MB under an address space of 200 MB: reading it
// runs out of memory, and the dialog comes all the same, with the defaults.
TEST_F(OutOfMemory, ASettingsFileTooBigToReadGivesTheDefaults)
{
#if defined(_WIN32)
    GTEST_SKIP() << "the address space is limited through setrlimit";
#elif defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
    {
        // The keys come last, behind short lines: any reader must pass them all.
        std::ofstream out(dir_.Path() / "ZEMTAR.INI", std::ios::binary);
        out << "[Zemtar]\n";
        const std::string block(1 << 20, '\n');
        for (int i = 0; i < 100; ++i)
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        out << "TextMarks=1\nShowHints=0\nLeft=0\nTop=0\n";
    }
    auto child = [this] {
        const rlimit limit{200u << 20, 200u << 20};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            std::_Exit(3);
        WDAUTOOPEN(0);
        if (!ZemtarDlg)
            std::_Exit(4);
        // Centred on the screen of 640 x 480, the marks clear, the hints shown.
        const int result = Show("expect ZemtarDlg.bounds 214 166 212 148\nexpect TextMarksCB.checked false\n"
                                "tab TabSet1 4\nexpect HintsCB.checked true\ntab TabSet1 0\nclick BtnApply");
        if (result == ZemtarResultApply && finished_ == 0)
            std::_Exit(0);
        std::fprintf(stderr, "%s\n%s\n", zemtar_automation_error(), transcript_.c_str());
        std::_Exit(5);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
#endif
}

} // namespace
