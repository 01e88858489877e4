// The built library, loaded by path as the host loads an add-in and driven
// through its exports only. Every test loads its own copy in a fresh
// directory, so settings files land there and no state is shared.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zemtar/Zemtar.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// ---- What differs between the platforms

#if defined(_WIN32)
constexpr char kLibrarySuffix[] = ".DLL";
constexpr char kLibraryName[] = "ZEMTAR.DLL";
// LoadLibraryA appends ".dll" to a file name without a point.
constexpr bool kLoadsNamesWithoutPoint = false;
// Upper bound for the long-directory case of the module name test, which needs a path above 79
// characters that the system still accepts.
constexpr std::size_t kPathMax = MAX_PATH;

using ModuleHandle = HMODULE;

// Throws instead of returning null, so code that runs after it can rely on a usable handle.
// Library's constructor lets the exception through, and the test then fails with the system's
// error number in the message.
ModuleHandle OpenModule(const fs::path& file)
{
    HMODULE module = LoadLibraryA(file.string().c_str());
    if (!module)
        throw std::runtime_error("cannot load " + file.string() + " (error " + std::to_string(GetLastError()) + ")");
    return module;
}
void* ModuleSymbol(ModuleHandle module, const char* name)
{
    // GetProcAddress returns a function pointer type. Casting it to void* gives this function the
    // same signature as the dlsym version, so Bind needs no platform switch.
    return reinterpret_cast<void*>(GetProcAddress(module, name));
}
void CloseModule(ModuleHandle module) { FreeLibrary(module); }

// A readable and writable page followed by one that faults on any access.
class PageEnd {
public:
    // Commits two adjacent pages as one region and then takes all access away from the second, so
    // the byte after the first page is known to fault.
    PageEnd()
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        size_ = info.dwPageSize;
        pages_ = static_cast<char*>(VirtualAlloc(nullptr, 2 * size_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        // If the second page can't be protected, the region is given back and pages_ goes null.
        // Ok() then reports the failure, rather than the tests running against a guard that would
        // not catch anything.
        if (pages_ && !VirtualProtect(pages_ + size_, size_, PAGE_NOACCESS, &old)) {
            VirtualFree(pages_, 0, MEM_RELEASE);
            pages_ = nullptr;
        }
    }
    ~PageEnd()
    {
        if (pages_)
            VirtualFree(pages_, 0, MEM_RELEASE);
    }
    // The destructor frees the region, so a copy would free it twice.
    PageEnd(const PageEnd&) = delete;
    PageEnd& operator=(const PageEnd&) = delete;
    // Check this before using Last, which computes its pointer from pages_ without looking at it.
    // Last also expects a count no larger than one page.
    bool Ok() const { return pages_ != nullptr; }
    // The last count bytes of the accessible page.
    char* Last(std::size_t count) const { return pages_ + size_ - count; }

private:
    std::size_t size_ = 0;
    char* pages_ = nullptr;
};

// One page that faults on any access.
class GuardPage {
public:
    // Asks for one byte; the system rounds that up to a whole page, and the protection change
    // covers the same page. Address() is null if either step fails.
    GuardPage()
    {
        page_ = VirtualAlloc(nullptr, 1, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        DWORD old = 0;
        if (page_ && !VirtualProtect(page_, 1, PAGE_NOACCESS, &old)) {
            VirtualFree(page_, 0, MEM_RELEASE);
            page_ = nullptr;
        }
    }
    ~GuardPage()
    {
        if (page_)
            VirtualFree(page_, 0, MEM_RELEASE);
    }
    GuardPage(const GuardPage&) = delete;
    GuardPage& operator=(const GuardPage&) = delete;
    // The pointer is meant to be passed on, not followed: reading even one byte through it ends
    // the process.
    const char* Address() const { return static_cast<const char*>(page_); }

private:
    void* page_ = nullptr;
};
#else
constexpr char kLibrarySuffix[] = ".so";
constexpr char kLibraryName[] = "ZEMTAR.so";
// dlopen opens a path containing a slash exactly as given, so the module name test can also run
// its cases whose file name has no point.
constexpr bool kLoadsNamesWithoutPoint = true;
constexpr std::size_t kPathMax = PATH_MAX;

using ModuleHandle = void*;

ModuleHandle OpenModule(const fs::path& file)
{
    // RTLD_NOW resolves the library's undefined functions here, so a missing one is reported as a
    // load error and not in the middle of a test. RTLD_LOCAL keeps its symbols out of the global
    // scope; they are reached through the handle.
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        throw std::runtime_error(dlerror());
    return module;
}
void* ModuleSymbol(ModuleHandle module, const char* name) { return dlsym(module, name); }
void CloseModule(ModuleHandle module) { dlclose(module); }

// A readable and writable page followed by one that faults on any access.
class PageEnd {
public:
    // The page size is set in the initialiser list because the body needs it at once, for the
    // length of the mapping and for the place where the second page starts.
    PageEnd() : size_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)))
    {
        void* pages = mmap(nullptr, 2 * size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // mmap reports failure as MAP_FAILED, which is not null. Turning it into null here lets
        // Ok() and the destructor test for one value.
        pages_ = pages == MAP_FAILED ? nullptr : static_cast<char*>(pages);
        if (pages_ && mprotect(pages_ + size_, size_, PROT_NONE) != 0) {
            munmap(pages_, 2 * size_);
            pages_ = nullptr;
        }
    }
    ~PageEnd()
    {
        // munmap takes a length, and the mapping is two pages long even though the second one is
        // inaccessible.
        if (pages_)
            munmap(pages_, 2 * size_);
    }
    PageEnd(const PageEnd&) = delete;
    PageEnd& operator=(const PageEnd&) = delete;
    bool Ok() const { return pages_ != nullptr; }
    // The last count bytes of the accessible page.
    char* Last(std::size_t count) const { return pages_ + size_ - count; }

private:
    std::size_t size_;
    char* pages_ = nullptr;
};

// One page that faults on any access.
class GuardPage {
public:
    GuardPage() : size_(static_cast<size_t>(sysconf(_SC_PAGESIZE)))
    {
        // The page is mapped without any access from the start, so there is no second protection
        // step that could fail.
        page_ = mmap(nullptr, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page_ == MAP_FAILED)
            page_ = nullptr;
    }
    ~GuardPage()
    {
        if (page_)
            munmap(page_, size_);
    }
    GuardPage(const GuardPage&) = delete;
    GuardPage& operator=(const GuardPage&) = delete;
    const char* Address() const { return static_cast<const char*>(page_); }

private:
    // Kept because munmap in the destructor needs the length of the mapping.
    size_t size_;
    void* page_ = nullptr;
};
#endif

// Bits of zemtar_form_state (4 is "visible": no form shows outside a showing).
constexpr int kExists = 1, kWindow = 2, kMainForm = 8, kReferenced = 16;
// The dialog right after WDAUTOOPEN: 1 + 2 + 8 + 16 = 27. After WDAUTOREMOVE the tests expect the
// same value without the 16, until the messages are dispatched.
constexpr int kOpenDialog = kExists | kWindow | kMainForm | kReferenced;
// The About box right after WDAUTOOPEN: 1 + 16 = 17, so it exists and is referenced but has no
// window yet.
constexpr int kOpenAbout = kExists | kReferenced;

using Texts = std::array<std::string, ZEMTAR_OUT_BUFFERS>;

// What a freshly loaded library hands back: zeros and empty texts.
const Texts kLoadState = {"0", "0", "", "0", "", "", "0", "", "", "0", "", "0", "0", "0"};

// A directory that lives as long as the object and is removed with everything in it. Declare it
// before the Library that uses it: objects are destroyed in reverse order, and Windows refuses to
// delete a DLL file that is still loaded.
class TempDir {
public:
    // Creating the directory is what claims a name, so parallel runs that
    // draw the same one just draw again.
    TempDir()
    {
        // Counts the directories made in this process, so that two seeds differ even if the random
        // device and the clock were to give the same values. It is atomic because the counter is
        // shared by every instance.
        static std::atomic<unsigned> serial{0};
        std::mt19937_64 draw(std::random_device{}() ^
                             static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                             serial++);
        // The number of attempts is bounded so that a persistent clash ends in the exception below
        // and not in an endless loop.
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = fs::temp_directory_path() / ("zemtar-exports-" + std::to_string(draw()));
            // create_directory returns false when the name already exists, which leads to another
            // draw. Other failures, such as a missing permission, throw from here.
            if (fs::create_directory(path_))
                return;
        }
        throw std::runtime_error("no fresh directory in " + fs::temp_directory_path().string());
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir()
    {
        // The overload taking an error code is used because a destructor must not throw. A
        // directory that can't be removed is left behind without failing the test.
        std::error_code error;
        fs::remove_all(path_, error);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

void WriteText(const fs::path& file, const std::string& text)
{
    // Binary mode writes the line ends exactly as the test gives them, so the settings files have
    // the same bytes on both platforms.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// Windows' profile functions end the lines they write with CR LF.
std::vector<std::string> ReadLines(const fs::path& file)
{
    // Binary mode leaves a CR in the line on Windows too, so one piece of code below strips it on
    // either platform and tests can compare plain lines.
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::set<std::string> FileNames(const fs::path& dir)
{
    // Names without their directory, in a set, so tests can compare the whole content of a
    // directory whatever order the system lists it in. Subdirectories are listed by name but not
    // entered.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// The arguments of ODZEMTARPARAMSIN after the unit code, in their order.
struct Frame {
    // The defaults describe an ordinary frame with an exact width and an automatic height, so a
    // test names just the fields it is about. Designated initialisers must follow the declaration
    // order, so moving a member here breaks the tests that set it.
    int16_t unit = 0;
    int16_t wrap = 0;
    int16_t widthRule = 1;
    // The texts are borrowed pointers. A test that passes its own buffer must keep it alive until
    // the call is over.
    const char* width = "1.5\"";
    int16_t heightRule = 0;
    const char* height = "Auto";
    const char* horzPos = "Left";
    int16_t horzRel = 0;
    const char* horzGap = "0.13\"";
    const char* vertPos = "Top";
    int16_t vertRel = 0;
    const char* vertGap = "0\"";
    int16_t move = 0;
    int16_t lock = 0;
};

// One loaded copy of the library as a host sees it. The constructor copies the built file to the
// given path, loads it and binds the exports; tests then call them through the function pointers,
// or through In, Out and Show. Destruction takes the host's way out.
class Library {
public:
    explicit Library(fs::path file) : file_(std::move(file))
    {
        // Some paths given here lie in subdirectories that may not exist yet, and copy_file does
        // not create them.
        fs::create_directories(file_.parent_path());
        fs::copy_file(ZEMTAR_LIBRARY, file_, fs::copy_options::overwrite_existing);
        Load();
    }
    // Two objects with the same handle would each run the exit calls and close the module, the
    // second one through pointers into code already unloaded.
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library() { Unload(); }

    // Binds the pointers again on each load, because the system may place the module at another
    // address. Call Unload first when a copy is loaded: the old handle is overwritten here without
    // being closed.
    void Load()
    {
        handle_ = OpenModule(file_);
        Bind(AutoOpen, "WDAUTOOPEN");
        Bind(AutoRemove, "WDAUTOREMOVE");
        Bind(Wep, "WEP");
        Bind(ParamsIn, "ODZEMTARPARAMSIN");
        Bind(Dlg, "ODZEMTARDLG");
        Bind(ParamsOut, "ODZEMTARPARAMSOUT");
        Bind(ScriptStart, "zemtar_automation_start");
        Bind(ScriptFinish, "zemtar_automation_finish");
        Bind(ScriptError, "zemtar_automation_error");
        Bind(Dispatch, "zemtar_dispatch_messages");
        Bind(FormState, "zemtar_form_state");
        Bind(FailNextForm, "zemtar_fail_next_form");
    }

    // The host's way out, so that the next load starts afresh.
    void Unload()
    {
        // Makes a second call harmless, so a test may unload the library itself and still leave
        // the destructor to run.
        if (!handle_)
            return;
        // The order matters. WDAUTOREMOVE requests the release of the forms, dispatching delivers
        // that request, and WEP comes after both. The module is closed last because all three
        // calls run code inside it.
        AutoRemove();
        Dispatch();
        Wep(0);
        CloseModule(handle_);
        // Marks the library as unloaded. The function pointers keep their old values and must not
        // be called again before Load has rebound them.
        handle_ = nullptr;
    }

    fs::path Dir() const { return file_.parent_path(); }
    int DialogState() { return FormState("ZemtarDlg"); }
    int AboutState() { return FormState("AboutBox"); }

    // Passes the members in the order of the export's parameters. Several neighbours share a type,
    // so the compiler would not notice two of them swapped here.
    void In(const Frame& f)
    {
        ParamsIn(f.unit, f.wrap, f.widthRule, f.width, f.heightRule, f.height, f.horzPos, f.horzRel, f.horzGap,
                 f.vertPos, f.vertRel, f.vertGap, f.move, f.lock);
    }

    // Returns the settings by buffer number, counted from 0: wrap, width rule, width, height rule,
    // height, horizontal position, reference and gap, vertical position, reference and gap, move,
    // lock, marks. Tests index the result with these numbers, so out[2] is the width and out[13]
    // the marks box.
    Texts Out()
    {
        char b[ZEMTAR_OUT_BUFFERS][ZEMTAR_OUT_BUFFER_SIZE];
        std::memset(b, 0, sizeof b);
        ParamsOut(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13]);
        Texts t;
        for (int i = 0; i < ZEMTAR_OUT_BUFFERS; ++i)
            t[i] = std::string(b[i], strnlen(b[i], ZEMTAR_OUT_BUFFER_SIZE));
        return t;
    }

    // One showing of the dialog with the user played by the script.
    int Show(const std::string& script, int16_t keepEditor = 0)
    {
        // The script has to be in place before the call that shows the dialog, since that call
        // does not return until the script has ended the showing. A script failure is recorded as
        // a test failure, and the dialog's result is still returned so the caller can check it as
        // well.
        StartScript(script);
        const int result = Dlg(keepEditor);
        FinishScript();
        return result;
    }

    void StartScript(const std::string& script)
    {
        // Emptied for each script, so a failure message shows the lines of the current showing and
        // not those of earlier ones.
        transcript_.clear();
        // The library gets the address of transcript_ as the callback's context, so this object
        // has to stay where it is while the script plays.
        EXPECT_EQ(ScriptStart(script.c_str(), "exports", &Collect, &transcript_), 0) << ScriptError();
    }

    void FinishScript()
    {
        // Finishing comes before reading the error text. Both the return code and the text must be
        // clean for the script to count as played through, and the transcript is printed when
        // either is not.
        const int rc = ScriptFinish();
        const std::string error = ScriptError();
        EXPECT_TRUE(rc == 0 && error.empty()) << error << "\n" << transcript_;
    }

    // The types come from the declarations in the header, so a changed signature there shows up as
    // a compile error in the calls here. decltype doesn't evaluate its operand, so naming the
    // functions does not link the tests against the library.
    decltype(&WDAUTOOPEN) AutoOpen = nullptr;
    decltype(&WDAUTOREMOVE) AutoRemove = nullptr;
    decltype(&WEP) Wep = nullptr;
    decltype(&ODZEMTARPARAMSIN) ParamsIn = nullptr;
    decltype(&ODZEMTARDLG) Dlg = nullptr;
    decltype(&ODZEMTARPARAMSOUT) ParamsOut = nullptr;
    decltype(&zemtar_automation_start) ScriptStart = nullptr;
    decltype(&zemtar_automation_finish) ScriptFinish = nullptr;
    decltype(&zemtar_automation_error) ScriptError = nullptr;
    decltype(&zemtar_dispatch_messages) Dispatch = nullptr;
    decltype(&zemtar_form_state) FormState = nullptr;
    decltype(&zemtar_fail_next_form) FailNextForm = nullptr;

private:
    // F is deduced from the member passed in, so the cast always matches the type of the pointer
    // being filled. A missing export throws with its name, which keeps a null pointer from being
    // called later.
    template <class F>
    void Bind(F& fn, const char* name)
    {
        fn = reinterpret_cast<F>(ModuleSymbol(handle_, name));
        if (!fn)
            throw std::runtime_error(file_.string() + " does not export " + name);
    }
    // Static because the library takes a plain function pointer. The string to append to arrives
    // through the context argument.
    static void Collect(void* context, const char* line)
    {
        *static_cast<std::string*>(context) += std::string(line) + "\n";
    }

    // Kept after loading so that Load can open the same copy again after an Unload, and so that
    // Dir can tell where the settings file lands.
    fs::path file_;
    ModuleHandle handle_ = nullptr;
    std::string transcript_;
};

// For tests that need a single library. The forms are not opened during setup, because some tests
// look at the state before the first WDAUTOOPEN or make that call fail on purpose.
class Exports : public ::testing::Test {
protected:
    void OpenForms() { ASSERT_EQ(lib.AutoOpen(0), 1); }

    // Has to stay above lib: members are built in this order and destroyed in reverse, so the
    // directory exists before the copy is made and goes after the library is unloaded.
    TempDir dir;
    Library lib{dir.Path() / kLibraryName};
};

// ---- Taking a frame in

TEST(ExportsAutoSize, TakesTheDefaultSizeOfTheUnitInForce)
{
    struct Case {
        std::vector<int16_t> unitCodes; // one call each, in order
        const char* size;
    };
    // The codes are passed one call at a time to one library. For {2, 7} the first call selects a
    // unit whose automatic size is 70.00, and the unknown 7 leaves that in force. 0x0102 has the
    // low byte 2 and so gives 70.00 as well.
    const Case cases[] = {
        {{0}, "1.00"},
        {{1}, "2.00"},
        {{2}, "70.00"},
        {{3}, "6.00"},
        {{0x0102}, "70.00"}, // only the low byte counts
        {{0x0100}, "1.00"},
        {{7}, "0.00"},       // no unit yet
        {{2, 7}, "70.00"},   // an unknown code keeps the unit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("last unit code " + std::to_string(c.unitCodes.back()));
        TempDir dir;
        Library lib(dir.Path() / kLibraryName);
        ASSERT_EQ(lib.AutoOpen(0), 1);
        // Writable arrays, not literals, so that a library writing into the host's text would
        // change them and be caught by the two comparisons at the end of the loop.
        char width[] = "12.5 cm";
        char height[] = "9 cm";
        for (int16_t code : c.unitCodes)
            lib.In(Frame{.unit = code, .widthRule = 0, .width = width, .heightRule = 0, .height = height});
        // The script language takes the caption in quotes, so the quotes are part of this string:
        // the size 70.00 becomes "= 70.00" with its quotes.
        const std::string label = std::string("\"= ") + c.size + "\"";
        EXPECT_EQ(lib.Show("expect WidthLabel.caption " + label + "\nexpect HeightLabel.caption " + label +
                           "\nclick BtnApply"),
                  ZemtarResultApply);
        const Texts out = lib.Out();
        EXPECT_EQ(out[2], c.size);
        EXPECT_EQ(out[4], c.size);
        EXPECT_STREQ(width, "12.5 cm");
        EXPECT_STREQ(height, "9 cm");
    }
}

// An Auto size must not touch the host's text at all: here it lies on a page
// that cannot be read.
TEST(ExportsAutoSizeDeathTest, DoesNotReadTheHostsSizeText)
{
    const GuardPage guard;
    ASSERT_NE(guard.Address(), nullptr);
    const char* unreadable = guard.Address();
    // Commas inside braces would split the macro's arguments. The directory
    // is the child's own, so that it is gone before the child exits: on
    // Windows the child is a new process that reruns this test.
    auto child = [&] {
        // Declared outside the inner block so the verdict survives it. The block ends the library
        // and its directory before _Exit, which runs no destructors.
        bool autoSizes = false;
        {
            TempDir dir;
            Library lib(dir.Path() / kLibraryName);
            lib.AutoOpen(0);
            lib.In(Frame{.widthRule = 0, .width = unreadable, .heightRule = 0, .height = unreadable});
            const Texts out = lib.Out();
            autoSizes = out[2] == "1.00" && out[4] == "1.00";
        }
        // _Exit leaves without running destructors of static objects or exit handlers. Status 3
        // separates wrong sizes from a fault, which would end the child in another way.
        std::_Exit(autoSizes ? 0 : 3);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

TEST_F(Exports, WritesAllFourteenTextsAndShowsThemInTheDialog)
{
    OpenForms();
    lib.In(Frame{.unit = 1,
                 .wrap = 1,
                 .widthRule = 1,
                 .width = "3.81 cm",
                 .heightRule = 2,
                 .height = "2 cm",
                 .horzPos = "Center",
                 .horzRel = 2,
                 .horzGap = "0.32 cm",
                 .vertPos = "2.5 cm",
                 .vertRel = 1,
                 .vertGap = "0 cm",
                 .move = 0,
                 .lock = 1});
    EXPECT_EQ(lib.Show(R"(expect WidthDDB.text "Exactly"
expect WidthLabel.caption "= 3.81"
expect WidthGapLabel.caption "= 0.32"
expect HeightDDB.text "Exactly"
expect HeightLabel.caption "= 2.00"
expect HeightGapLabel.caption "= 0.00"
expect HorzPosDDB.text "Center"
expect HorzRelDDB.text "Column"
expect VertPosDDB.itemindex 3
expect VertPosDDB.text "2.50"
expect VertRelDDB.text "Page"
expect TextWrapCB.checked true
expect VertMoveCB.checked false
expect VertAnchorCB.checked true
expect TextMarksCB.checked false
click BtnApply)"),
              ZemtarResultApply);
    // In buffer order. Distances come back without their unit and with two decimals, so "2 cm" is
    // handed back as 2.00, and a vertical position of "2.5 cm" as 2.50. The last text is the marks
    // box, which no argument sets.
    const Texts expected = {"1", "1", "3.81", "2", "2.00", "Center", "2", "0.32", "2.50", "1", "0.00", "0", "1", "0"};
    EXPECT_EQ(lib.Out(), expected);
    EXPECT_EQ(lib.Out(), expected) << "a second call must hand back the same";
}

TEST(ExportsPositionPicker, LoadsFromTheHostsPositionText)
{
    struct Case {
        bool vertical;
        std::vector<const char*> positions; // one call each, in order
        // The caption of the list's last item after all the calls: the word Exact until a distance
        // has been passed, and that distance afterwards.
        const char* exactItem;
        int selected;
        const char* stored;
    };
    // The item's caption and the selection are checked apart, since one can change without the
    // other. After 1.5" and then Center the last item still reads 1.50 while item 2 is selected. A
    // word that matches no item gives index -1, yet comes back as passed. Matching ignores case,
    // but the stored text keeps the host's spelling.
    const Case cases[] = {
        {false, {"Left"}, "Exact", 0, "Left"},
        {false, {"left"}, "Exact", 0, "left"},
        {false, {"exact"}, "Exact", 5, "exact"}, // a word that names the exact item
        {false, {"0"}, "0.00", 5, "0.00"},
        {false, {"-1.5\""}, "-1.5", 5, "-1.5"},
        {false, {"-abc"}, "-abc", 5, "-abc"}, // a leading "-" counts as a number
        {false, {"1.5\""}, "1.50", 5, "1.50"},
        {false, {"1.5\"", "Center"}, "1.50", 2, "Center"},
        {false, {"Foo"}, "Exact", -1, "Foo"},
        {false, {"1.5\"", "Foo"}, "1.50", -1, "Foo"},
        {true, {"3.81 cm"}, "3.81", 3, "3.81"},
        {true, {"3.81 cm", "bottom"}, "3.81", 1, "bottom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vertical ? "vertical" : "horizontal") + " ending with " + c.positions.back());
        TempDir dir;
        Library lib(dir.Path() / kLibraryName);
        ASSERT_EQ(lib.AutoOpen(0), 1);
        for (const char* position : c.positions)
            lib.In(c.vertical ? Frame{.vertPos = position} : Frame{.horzPos = position});
        const std::string list = c.vertical ? "VertPosDDB" : "HorzPosDDB";
        // Both strings end with the opening quote of the last item. The script below adds the
        // expected caption and the closing quote.
        const std::string items = c.vertical ? R"("Top" "Bottom" "Center" ")"
                                             : R"("Left" "Right" "Center" "Inside" "Outside" ")";
        EXPECT_EQ(lib.Show("expect " + list + ".items " + items + c.exactItem + "\"\nexpect " + list +
                           ".itemindex " + std::to_string(c.selected) + "\nclick BtnApply"),
                  ZemtarResultApply);
        EXPECT_EQ(lib.Out()[c.vertical ? 8 : 5], c.stored);
    }
}

// Setting a box from code runs its click handler only when its state changes;
// the handler stores 0 or 1, otherwise the host's byte comes back.
TEST(ExportsCheckBoxes, StoreTheHandlersValueOnlyWhenTheBoxChanges)
{
    struct Case {
        const char* what;
        // A pointer to the member under test, so one loop body can serve wrap, move and lock. The
        // number in buffer has to name the matching output text.
        int16_t Frame::*field;
        const char* box;
        int buffer;
        std::vector<int16_t> values; // one call each, in order
        bool checked;
        const char* stored;
    };
    // For {1, -1} the first call ticks the box and the second leaves it ticked, so no handler runs
    // and -1 comes back. A single -1 changes a clear box, so the handler's 1 replaces it. 256 has
    // the low byte 0 and leaves the box clear.
    const Case cases[] = {
        {"wrap -1 into a clear box", &Frame::wrap, "TextWrapCB", 0, {-1}, true, "1"},
        {"wrap -1 into a ticked box", &Frame::wrap, "TextWrapCB", 0, {1, -1}, true, "-1"},
        {"wrap 2 into a clear box", &Frame::wrap, "TextWrapCB", 0, {2}, true, "1"},
        {"wrap 256 is 0", &Frame::wrap, "TextWrapCB", 0, {256}, false, "0"},
        {"lock -1 into a clear box", &Frame::lock, "VertAnchorCB", 12, {-1}, true, "1"},
        {"lock -1 into a ticked box", &Frame::lock, "VertAnchorCB", 12, {1, -1}, true, "-1"},
        {"move -1 into a clear box", &Frame::move, "VertMoveCB", 11, {-1}, true, "1"},
        {"move -1 into a ticked box", &Frame::move, "VertMoveCB", 11, {1, -1}, true, "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Library lib(dir.Path() / kLibraryName);
        ASSERT_EQ(lib.AutoOpen(0), 1);
        for (int16_t v : c.values) {
            Frame f;
            // Sets the one field the case is about; the others keep Frame's defaults.
            f.*c.field = v;
            lib.In(f);
        }
        EXPECT_EQ(lib.Show(std::string("expect ") + c.box + ".checked " + (c.checked ? "true" : "false") +
                           "\nclick BtnApply"),
                  ZemtarResultApply);
        EXPECT_EQ(lib.Out()[c.buffer], c.stored);
    }
}

// The Move box's handler runs after the vertical lists were loaded, and what
// it makes them show is what is stored.
TEST(ExportsMoveWithText, TheMoveBoxOverridesTheVerticalListsOnlyWhenItChanges)
{
    struct Case {
        const char* what;
        // The first frame puts the Move box into its starting state, and the second is the one
        // whose effect is checked.
        Frame first, second;
        int relShown, posShown;
        const char* posText;
        Texts::value_type vertPos, vertRel, move;
    };
    // In the first case the second frame asks for Top relative to Page, but ticking the box
    // selects Paragraph (item 2) and the exact item (3) with 0.00. In the third case the box is
    // ticked already, so the same frame keeps Page (1) and Top (0).
    const Case cases[] = {
        {"ticking it shows Paragraph and the exact item, at the paragraph's top for a word",
         Frame{.vertPos = "3.81 cm", .vertRel = 0, .move = 0},
         Frame{.vertPos = "Top", .vertRel = 1, .move = 1}, 2, 3, "0.00", "0.00", "2", "1"},
        {"ticking it for a distance shows that distance",
         Frame{.vertPos = "Top", .vertRel = 0, .move = 0},
         Frame{.vertPos = "3.81 cm", .vertRel = 1, .move = 1}, 2, 3, "3.81", "3.81", "2", "1"},
        {"already ticked, the lists show what was passed",
         Frame{.vertPos = "3.81 cm", .move = 1},
         Frame{.vertPos = "Top", .vertRel = 1, .move = 1}, 1, 0, "Top", "Top", "1", "1"},
        {"clearing it from Paragraph shows and stores Margin",
         Frame{.move = 1},
         Frame{.vertPos = "3.81 cm", .vertRel = 2, .move = 0}, 0, 3, "3.81", "3.81", "0", "0"},
        {"clearing it leaves Page alone",
         Frame{.move = 1},
         Frame{.vertPos = "Top", .vertRel = 1, .move = 0}, 1, 0, "Top", "Top", "1", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Library lib(dir.Path() / kLibraryName);
        ASSERT_EQ(lib.AutoOpen(0), 1);
        lib.In(c.first);
        lib.In(c.second);
        EXPECT_EQ(lib.Show("expect VertRelDDB.itemindex " + std::to_string(c.relShown) +
                           "\nexpect VertPosDDB.itemindex " + std::to_string(c.posShown) +
                           "\nexpect VertPosDDB.text \"" + c.posText + "\"\nclick BtnApply"),
                  ZemtarResultApply);
        const Texts out = lib.Out();
        EXPECT_EQ(out[8], c.vertPos);
        EXPECT_EQ(out[9], c.vertRel);
        EXPECT_EQ(out[11], c.move);
    }
}

// A rule outside its list is kept as passed, signed or unsigned as its field,
// with the size button disabled; references outside their lists likewise.
TEST(ExportsOutOfListValues, ComeBackAsPassedInTheirFieldsSignedness)
{
    struct Case {
        const char* what;
        Frame frame;
        int buffer;
        const char* stored;
        const char* script;
    };
    // 255 and -1 share the low byte 0xFF, which the width rule hands back as -1 and the height
    // rule as 255. A width rule of 2 is outside its list although 2 is a valid height rule, as the
    // width list has one item fewer.
    const Case cases[] = {
        {"width rule -1", Frame{.widthRule = -1, .width = "3 cm"}, 1, "-1",
         "expect WidthDDB.itemindex -1\nexpect WidthBtn.enabled false\nexpect WidthLabel.caption \"= 3.00\""},
        {"width rule 255", Frame{.widthRule = 255}, 1, "-1", "expect WidthBtn.enabled false"},
        {"width rule 2", Frame{.widthRule = 2}, 1, "2", "expect WidthDDB.itemindex -1\nexpect WidthBtn.enabled false"},
        {"width rule 256 is Auto", Frame{.widthRule = 256, .width = "3 cm"}, 2, "1.00",
         "expect WidthDDB.itemindex 0\nexpect WidthLabel.caption \"= 1.00\""},
        {"height rule -1", Frame{.heightRule = -1, .height = "2 cm"}, 3, "255",
         "expect HeightDDB.itemindex -1\nexpect HeightBtn.enabled false\nexpect HeightLabel.caption \"= 2.00\""},
        {"height rule 255", Frame{.heightRule = 255}, 3, "255", "expect HeightBtn.enabled false"},
        {"height rule 3", Frame{.heightRule = 3}, 3, "3", "expect HeightBtn.enabled false"},
        {"horizontal reference 255", Frame{.horzRel = 255}, 6, "255", "expect HorzRelDDB.itemindex -1"},
        {"horizontal reference -1", Frame{.horzRel = -1}, 6, "255", "expect HorzRelDDB.itemindex -1"},
        {"vertical reference 3", Frame{.vertRel = 3}, 9, "3", "expect VertRelDDB.itemindex -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Library lib(dir.Path() / kLibraryName);
        ASSERT_EQ(lib.AutoOpen(0), 1);
        lib.In(c.frame);
        EXPECT_EQ(lib.Show(std::string(c.script) + "\nclick BtnApply"), ZemtarResultApply);
        EXPECT_EQ(lib.Out()[c.buffer], c.stored);
    }
}

// ---- Handing the settings back

TEST_F(Exports, WritesAtMostEightBytesIntoEachBuffer)
{
    OpenForms();
    // Far longer than a buffer, to show that the gap text is cut on the way out and not just when
    // the host passes something slightly too long.
    const std::string longWord(300, 'x');
    lib.In(Frame{.widthRule = 1,
                 .width = "1234567",
                 .heightRule = 1,
                 .height = "7654321",
                 .horzPos = "Paragraph",
                 .horzGap = longWord.c_str(),
                 .vertPos = "-1.23456",
                 .vertGap = "Outside!"});
    // Seven characters and a zero fill the eight bytes, so Paragraph is cut to Paragra and
    // -1.23456 to -1.2345. The cut takes the first characters and doesn't round.
    const Texts expected = {"0",       "1", "1234567", "1", "7654321", "Paragra", "0",
                            "xxxxxxx", "-1.2345", "0", "Outside", "0", "0", "0"};
    // Each buffer is given 32 bytes although the library may use 8, so the other 24 can show a
    // stray write without harming the test's own memory.
    constexpr std::size_t kRoom = 32;
    constexpr char kSentinel = '\xA5';
    // The second call starts from refilled buffers, which shows that handing the texts out does
    // not use them up or shorten them further.
    for (int call = 1; call <= 2; ++call) {
        SCOPED_TRACE("call " + std::to_string(call));
        char b[ZEMTAR_OUT_BUFFERS][kRoom];
        std::memset(b, kSentinel, sizeof b);
        lib.ParamsOut(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13]);
        for (int i = 0; i < ZEMTAR_OUT_BUFFERS; ++i) {
            SCOPED_TRACE("buffer " + std::to_string(i + 1));
            // strnlen stops at 8. A text without a zero therefore gives exactly 8, which the next
            // assertion rejects before a string is built from it.
            const std::size_t length = strnlen(b[i], ZEMTAR_OUT_BUFFER_SIZE);
            ASSERT_LT(length, std::size_t{ZEMTAR_OUT_BUFFER_SIZE}) << "not terminated within 8 bytes";
            EXPECT_EQ(std::string(b[i], length), expected[i]);
            for (std::size_t k = ZEMTAR_OUT_BUFFER_SIZE; k < kRoom; ++k)
                ASSERT_EQ(b[i][k], kSentinel) << "byte " << k + 1 << " written";
        }
    }
}

TEST_F(Exports, SkipsANullBufferAndWritesTheOthers)
{
    OpenForms();
    lib.In(Frame{.wrap = 1, .horzRel = 2, .lock = 1});
    // The same settings read with every buffer present serve as the reference for the call with
    // gaps.
    const Texts expected = lib.Out();
    char b[ZEMTAR_OUT_BUFFERS][ZEMTAR_OUT_BUFFER_SIZE] = {};
    // Leaves out buffers 1, 7 and 14, so the first, one in the middle and the last are covered.
    // The wrap and reference values set above are not 0, so a text that slipped into a
    // neighbouring buffer would stand out.
    lib.ParamsOut(nullptr, b[1], b[2], b[3], b[4], b[5], nullptr, b[7], b[8], b[9], b[10], b[11], b[12], nullptr);
    for (int i : {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12})
        EXPECT_EQ(std::string(b[i]), expected[i]) << "buffer " << i + 1;
}

TEST_F(Exports, ReadsANullTextAsEmpty)
{
    OpenForms();
    // Both rules are 1 because an automatic size would replace the missing text with the unit's
    // default, and the null pointer would have no visible effect.
    lib.ParamsIn(0, 0, 1, nullptr, 1, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, 0, 0);
    EXPECT_EQ(lib.Show(R"(expect WidthLabel.caption "= "
expect HeightLabel.caption "= "
expect HorzPosDDB.itemindex -1
expect VertPosDDB.itemindex -1
click BtnApply)"),
              ZemtarResultApply);
    EXPECT_EQ(lib.Out(), (Texts{"0", "1", "", "1", "", "", "0", "", "", "0", "", "0", "0", "0"}));
}

// ---- Showing the dialog

TEST_F(Exports, ReturnsTheResultOfTheCommandThatEndedTheDialog)
{
    OpenForms();
    struct Case {
        const char* script;
        int result;
    };
    // Answering No in the confirmation returns to the dialog, so that script needs a further click
    // to end the showing, and the result is then that of Apply.
    const Case cases[] = {
        {"click BtnApply", ZemtarResultApply},
        {"click BtnExit", ZemtarResultExit},
        {"key Esc", ZemtarResultExit},
        {"click BtnRemove\nclick MessageDlg.Yes", ZemtarResultRemove},
        {"click BtnRemove\nclick MessageDlg.No\nclick BtnApply", ZemtarResultApply},
        {"click BtnPrev", ZemtarResultPrevFrame},
        {"click BtnNext", ZemtarResultNextFrame},
    };
    // One library serves all the cases, so the dialog also has to open again after each way of
    // ending it, Remove included.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        lib.In(Frame{});
        EXPECT_EQ(lib.Show(c.script), c.result);
    }
}

// The editor left open at the last close: a non-zero flag shows it again with
// its target and value; a flag whose low byte is 0 ends the unconfirmed edit,
// so a later Apply writes nothing.
TEST(ExportsKeepEditor, ShowsTheOpenEditorAgainOnlyWhenAsked)
{
    struct Case {
        int16_t keep;
        const char* script;
        const char* width;
    };
    // The first showing leaves the editor at 3.82 without confirming it, and the next frame has
    // the width 2. With the flag 1 the editor returns at 3.82, one step makes it 3.83, and Set
    // writes that over the 2. With 0 the width stays 2.00, and 256 counts as 0 because its low
    // byte is 0.
    const Case cases[] = {
        {1, R"(expect NumBox.visible true
expect NumBox.caption " Exact Width "
expect NumText.caption "3.82"
spin NumSB3 up
expect NumText.caption "3.83"
click NumSetBtn
expect WidthLabel.caption "= 3.83"
click BtnApply)",
         "3.83"},
        {0, R"(expect NumBox.visible false
expect WidthLabel.caption "= 2.00"
click BtnApply)",
         "2.00"},
        {256, "expect NumBox.visible false\nclick BtnApply", "2.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("flag " + std::to_string(c.keep));
        TempDir dir;
        Library lib(dir.Path() / kLibraryName);
        ASSERT_EQ(lib.AutoOpen(0), 1);
        lib.In(Frame{.widthRule = 1, .width = "3.81"});
        // Ends by Next without NumSetBtn, which is what leaves the editor open with an unconfirmed
        // value for the second showing.
        ASSERT_EQ(lib.Show("click WidthBtn\nspin NumSB3 up\nexpect NumText.caption \"3.82\"\nclick BtnNext"),
                  ZemtarResultNextFrame);
        lib.In(Frame{.widthRule = 1, .width = "2"});
        EXPECT_EQ(lib.Show(c.script, c.keep), ZemtarResultApply);
        EXPECT_EQ(lib.Out()[2], c.width);
    }
}

TEST_F(Exports, TakingAFrameInKeepsThePageShownAndTheMarksBox)
{
    OpenForms();
    lib.In(Frame{});
    // Changes the page and the marks box and leaves by Next, as a user moving from frame to frame
    // would. Neither is part of the frame's arguments, so the next frame must not reset them.
    ASSERT_EQ(lib.Show("click TextMarksCB\ntab TabSet1 2\nclick BtnNext"), ZemtarResultNextFrame);
    lib.In(Frame{.horzPos = "Right"});
    EXPECT_EQ(lib.Show(R"(expect TabSet1.itemindex 2
expect HorzBox.visible true
expect HorzPosDDB.text "Right"
expect TextMarksCB.checked true
click BtnApply)"),
              ZemtarResultApply);
    EXPECT_EQ(lib.Out()[13], "1");
}

// ---- Lifecycle

TEST_F(Exports, FormsFollowTheHostsAddInCalls)
{
    // The pair is created by WDAUTOOPEN, not by loading the library, so both states must still be
    // 0 here.
    EXPECT_EQ(lib.DialogState(), 0);
    EXPECT_EQ(lib.AboutState(), 0);
    EXPECT_EQ(FileNames(dir.Path()), (std::set<std::string>{kLibraryName})) << "loading wrote a file";

    // Written after the load, read by WDAUTOOPEN.
    WriteText(dir.Path() / "ZEMTAR.INI", "[Zemtar]\nTextMarks=1\n");
    ASSERT_EQ(lib.AutoOpen(0), 1);
    EXPECT_EQ(lib.DialogState(), kOpenDialog);
    EXPECT_EQ(lib.AboutState(), kOpenAbout);
    EXPECT_EQ(lib.Out()[13], "1");

    lib.AutoRemove();
    // The reference is dropped at once, but the form itself stays until the messages are
    // dispatched.
    EXPECT_EQ(lib.DialogState(), kExists | kWindow | kMainForm) << "destroyed before the host dispatched";
    EXPECT_EQ(lib.AboutState(), kExists | kWindow) << "a never shown About box gets its window to be released";

    // Delivers the release requests. Only now may both forms be gone.
    lib.Dispatch();
    EXPECT_EQ(lib.DialogState(), 0);
    EXPECT_EQ(lib.AboutState(), 0);

    // The value differs from the one read the first time, so a 0 below shows that the second open
    // reads the file again and does not reuse what the first pair held.
    WriteText(dir.Path() / "ZEMTAR.INI", "[Zemtar]\nTextMarks=0\n");
    ASSERT_EQ(lib.AutoOpen(0), 1);
    EXPECT_EQ(lib.DialogState(), kOpenDialog);
    EXPECT_EQ(lib.AboutState(), kOpenAbout);
    EXPECT_EQ(lib.Out()[13], "0");
    EXPECT_EQ(lib.Show("click BtnApply"), ZemtarResultApply);
}

TEST(ExportsAutoOpen, IgnoresTheValueItIsPassed)
{
    // The ends of the 16-bit range are included, and each value gets a library of its own so that
    // an earlier open cannot hide a failing one.
    for (int16_t value : {int16_t{0}, int16_t{1}, int16_t{-1}, int16_t{0x7FFF}, int16_t{-0x8000}}) {
        SCOPED_TRACE("WDAUTOOPEN(" + std::to_string(value) + ")");
        TempDir dir;
        Library lib(dir.Path() / kLibraryName);
        EXPECT_EQ(lib.AutoOpen(value), 1);
        EXPECT_EQ(lib.DialogState(), kOpenDialog);
        EXPECT_EQ(lib.AboutState(), kOpenAbout);
        lib.In(Frame{.wrap = 1});
        EXPECT_EQ(lib.Show("expect TextWrapCB.checked true\nclick BtnApply"), ZemtarResultApply);
    }
}

TEST_F(Exports, StateDoesNotOutliveAnUnload)
{
    OpenForms();
    // Sets values unlike those of a fresh library in the unit, texts, references and boxes, so
    // that whatever survived the unload would show up in the comparison with kLoadState.
    lib.In(Frame{.unit = 2, .wrap = 1, .widthRule = 1, .width = "100 pt", .horzPos = "1.5", .vertRel = 2,
                 .move = 1, .lock = 1});
    // Also leaves the marks box ticked and an editor open. The later check for a clear box holds
    // only if this tick was neither kept in memory nor saved to the settings file, which is in the
    // same directory.
    ASSERT_EQ(lib.Show("click TextMarksCB\nclick WidthBtn\nspin NumSB1 up\nclick BtnNext"), ZemtarResultNextFrame);
    lib.Unload();

    lib.Load();
    EXPECT_EQ(lib.DialogState(), 0);
    EXPECT_EQ(lib.AboutState(), 0);
    // Checked before WDAUTOOPEN, while no dialog exists, so these are the library's own initial
    // settings and nothing a handler has stored.
    EXPECT_EQ(lib.Out(), kLoadState);
    ASSERT_EQ(lib.AutoOpen(0), 1);
    // Code 7 selects no unit, so the automatic width reveals which one is in force. It has to be
    // 0.00; a unit left from code 2 would give 70.00.
    lib.In(Frame{.unit = 7, .widthRule = 0});
    // With the flag 1 an editor left over from the last load would show and
    // Apply would write into the width.
    EXPECT_EQ(lib.Show(R"(expect NumBox.visible false
expect TextMarksCB.checked false
expect HorzPosDDB.items "Left" "Right" "Center" "Inside" "Outside" "Exact"
click BtnApply)",
                       1),
              ZemtarResultApply);
    const Texts out = lib.Out();
    EXPECT_EQ(out[2], "0.00") << "the unit of the last load is still in force";
    EXPECT_EQ(out[13], "0");
}

// ---- Hostile texts, buffers and values

// Texts are read up to their zero or 255 characters, whichever comes first;
// what lies beyond the 255th is never read. Each text goes into every text
// argument at once.
TEST(ExportsLongTexts, CountOnlyTheFirst255Characters)
{
    struct Case {
        const char* what;
        std::string text;
        const char* stored;
    };
    // The cases sit on both sides of the limit. 254 blanks put the 5 in place 255, where it counts
    // and gives 5.00; 255 blanks push it to place 256 and the text is empty. 250 blanks and the
    // five characters of 1.5cm fill the limit exactly, so the x behind them is not seen.
    const Case cases[] = {
        {"255 letters", std::string(255, 'x'), "xxxxxxx"},
        {"256 letters", std::string(256, 'y'), "yyyyyyy"},
        {"70000 letters", std::string(70000, 'z'), "zzzzzzz"},
        {"255 digits", std::string(255, '1'), "1.11111"},
        {"256 digits", std::string(256, '2'), "2.22222"},
        {"70000 digits", std::string(70000, '3'), "3.33333"},
        {"a number in the 255th character", std::string(254, ' ') + "5" + std::string(69745, 'x'), "5.00"},
        {"a number just past the 255th", std::string(255, ' ') + "5", ""},
        {"a unit mark past the 255th", std::string(250, ' ') + "1.5cm" + "x", "1.5cm"},
        {"70000 blanks and a quote", std::string(70000, ' ') + "\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Library lib(dir.Path() / kLibraryName);
        ASSERT_EQ(lib.AutoOpen(0), 1);
        const char* t = c.text.c_str();
        // Both size rules are 1, as an automatic size would ignore the texts under test.
        lib.ParamsIn(0, 0, 1, t, 1, t, t, 0, t, t, 0, t, 0, 0);
        const std::string label = std::string("\"= ") + c.stored + "\"";
        EXPECT_EQ(lib.Show("expect WidthLabel.caption " + label + "\nexpect WidthGapLabel.caption " + label +
                           "\nclick BtnApply"),
                  ZemtarResultApply);
        const Texts out = lib.Out();
        for (int i : {2, 4, 5, 7, 8, 10})
            EXPECT_EQ(out[i], c.stored) << "buffer " << i + 1;
    }
}

// A text that ends the readable memory without a zero: the library reads at
// most 255 bytes of it, so one of 255 bytes or more at the end of a page
// must not fault, whatever argument it is passed as.
TEST(ExportsUnterminatedText, IsReadNoFurtherThan255Bytes)
{
    struct Case {
        std::string bytes;
        const char* stored;
    };
    // With 255 bytes, reading a 256th to look for a zero would already fault. The longer texts
    // leave readable bytes behind the limit and check that the result is still right. 252 blanks
    // and 1.5 end exactly at the limit and give 1.50.
    const Case cases[] = {
        {std::string(255, 'x'), "xxxxxxx"},
        {std::string(256, '4'), "4.44444"},
        {std::string(300, ' '), ""},
        {std::string(252, ' ') + "1.5", "1.50"},
    };
    const PageEnd page;
    ASSERT_TRUE(page.Ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes.size()) + " bytes");
        // Places the text so that its last byte is the last of the accessible page.
        char* text = page.Last(c.bytes.size());
        // Copies the bytes without the string's closing zero, which is the point of the test:
        // nothing but the length limit can stop the reader.
        std::memcpy(text, c.bytes.data(), c.bytes.size());
        TempDir dir;
        Library lib(dir.Path() / kLibraryName);
        ASSERT_EQ(lib.AutoOpen(0), 1);
        for (int argument = 0; argument < 7; ++argument) {
            SCOPED_TRACE("text argument " + std::to_string(argument + 1));
            // Ordinary texts for the arguments not under test. The seventh entry is not passed on;
            // it gives the last round a slot to write to, so the assignment below stays inside the
            // array.
            const char* t[7] = {"1\"", "1\"", "Left", "0\"", "Top", "0\"", nullptr};
            t[argument] = text;
            lib.ParamsIn(0, 0, 1, t[0], 1, t[1], t[2], 0, t[3], t[4], 0, t[5], 0, 0);
            // The seventh round passes the text as every argument at once.
            if (argument == 6)
                lib.ParamsIn(0, 0, 1, text, 1, text, text, 0, text, text, 0, text, 0, 0);
            const Texts out = lib.Out();
            // The output buffer for each text argument in order: width, height, horizontal
            // position and gap, vertical position and gap.
            const int buffers[6] = {2, 4, 5, 7, 8, 10};
            if (argument < 6)
                EXPECT_EQ(out[buffers[argument]], c.stored);
            else
                for (int i : buffers)
                    EXPECT_EQ(out[i], c.stored) << "buffer " << i + 1;
        }
        // Shows that the dialog still works after it has taken in all these texts.
        EXPECT_EQ(lib.Show("click BtnApply"), ZemtarResultApply);
    }
}

// Each buffer in turn lies at the end of its page, so that its ninth byte is
// in a page that faults on any access; every text is as long as texts get.
TEST(ExportsBufferAtPageEnd, NoBufferIsWrittenPastItsEighthByte)
{
    const PageEnd page;
    ASSERT_TRUE(page.Ok());
    TempDir dir;
    Library lib(dir.Path() / kLibraryName);
    ASSERT_EQ(lib.AutoOpen(0), 1);
    // Twice, so that the check boxes are ticked already and keep the bytes passed.
    for (int call = 0; call < 2; ++call)
        lib.ParamsIn(0, -1, -1, "1234567", -1, "7654321", "Outside", -1, "-1.2345", "Paragraph", -1, "-9.8765", -1,
                     -1);
    // Every number was passed as -1. The width rule and the three boxes return it signed as -1,
    // the height rule and both references unsigned as 255. The marks box is not an argument and
    // stays 0.
    const Texts expected = {"-1", "-1", "1234567", "255", "7654321", "Outside", "255",
                            "-1.2345", "Paragra", "255", "-9.8765", "-1", "-1", "0"};
    for (int guarded = 0; guarded < ZEMTAR_OUT_BUFFERS; ++guarded) {
        SCOPED_TRACE("buffer " + std::to_string(guarded + 1) + " at the page end");
        char b[ZEMTAR_OUT_BUFFERS][ZEMTAR_OUT_BUFFER_SIZE];
        std::memset(b, 0x5A, sizeof b);
        // The export takes separate pointers, so one of them can be aimed at the guarded page
        // while the others stay on the stack.
        char* at[ZEMTAR_OUT_BUFFERS];
        for (int i = 0; i < ZEMTAR_OUT_BUFFERS; ++i)
            at[i] = b[i];
        // The eighth byte is the last one of the page, so writing a ninth ends the test at once
        // instead of being found by a later comparison.
        at[guarded] = page.Last(ZEMTAR_OUT_BUFFER_SIZE);
        std::memset(at[guarded], 0x5A, ZEMTAR_OUT_BUFFER_SIZE);
        lib.ParamsOut(at[0], at[1], at[2], at[3], at[4], at[5], at[6], at[7], at[8], at[9], at[10], at[11], at[12],
                      at[13]);
        for (int i = 0; i < ZEMTAR_OUT_BUFFERS; ++i) {
            const std::size_t length = strnlen(at[i], ZEMTAR_OUT_BUFFER_SIZE);
            ASSERT_LT(length, std::size_t{ZEMTAR_OUT_BUFFER_SIZE}) << "buffer " << i + 1 << " not terminated";
            EXPECT_EQ(std::string(at[i], length), expected[i]) << "buffer " << i + 1;
        }
    }
}

// Every 16-bit value class for the rules and references: the low byte is
// kept, in its field's signedness; a rule whose low byte is 0 is Auto.
TEST(ExportsValueClasses, RulesAndReferencesKeepTheirLowByte)
{
    struct Case {
        int16_t value;
        const char* asSigned;
        const char* asUnsigned;
    };
    // 32767 is 0x7FFF with the low byte 0xFF, so it acts like 255 and -1. -32768 is 0x8000 with
    // the low byte 0 and acts like 0.
    const Case cases[] = {
        {0, "0", "0"},        {1, "1", "1"},     {2, "2", "2"},         {3, "3", "3"},
        {255, "-1", "255"},   {256, "0", "0"},   {-1, "-1", "255"},     {32767, "-1", "255"},
        {-32768, "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("value " + std::to_string(c.value));
        TempDir dir;
        Library lib(dir.Path() / kLibraryName);
        ASSERT_EQ(lib.AutoOpen(0), 1);
        lib.In(Frame{.widthRule = c.value, .width = "3\"", .heightRule = c.value, .height = "2\"",
                     .horzRel = c.value, .vertRel = c.value});
        const bool automatic = (c.value & 0xFF) == 0;
        // The item the lists should select: the low byte when it is 0 to 2, otherwise none. For
        // 256 that is item 0, for 255 it is -1. The width list has no item 2, so its check below
        // turns that into -1 as well.
        const int index = (c.value & 0xFF) <= 2 ? (c.value & 0xFF) : -1;
        EXPECT_EQ(lib.Show("expect WidthDDB.itemindex " + std::to_string(index < 2 ? index : -1) +
                           "\nexpect HeightDDB.itemindex " + std::to_string(index) +
                           "\nexpect HorzRelDDB.itemindex " + std::to_string(index) +
                           "\nexpect VertRelDDB.itemindex " + std::to_string(index) + "\nclick BtnApply"),
                  ZemtarResultApply);
        const Texts out = lib.Out();
        EXPECT_EQ(out[1], c.asSigned) << "width rule";
        EXPECT_EQ(out[2], automatic ? "1.00" : "3.00") << "width";
        EXPECT_EQ(out[3], c.asUnsigned) << "height rule";
        EXPECT_EQ(out[4], automatic ? "1.00" : "2.00") << "height";
        EXPECT_EQ(out[6], c.asUnsigned) << "horizontal reference";
        EXPECT_EQ(out[9], c.asUnsigned) << "vertical reference";
    }
}

// Every 16-bit value class for the unit code: its low byte chooses a unit
// when it is 0 to 3, and any other leaves the unit in force (points here).
TEST(ExportsValueClasses, UnitCodesChooseByTheirLowByte)
{
    struct Case {
        int16_t unit;
        const char* autoSize;
    };
    // 256 and -32768 have the low byte 0 and select the same unit as 0. The low byte of 255, -1
    // and 32767 is 255, which selects nothing, so the 70.00 of the unit set beforehand remains.
    const Case cases[] = {
        {0, "1.00"},    {1, "2.00"},     {2, "70.00"},     {3, "6.00"},      {255, "70.00"},
        {256, "1.00"},  {-1, "70.00"},   {32767, "70.00"}, {-32768, "1.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("unit code " + std::to_string(c.unit));
        TempDir dir;
        Library lib(dir.Path() / kLibraryName);
        ASSERT_EQ(lib.AutoOpen(0), 1);
        // Puts a known unit in force first, so a code that is ignored gives 70.00 and can't be
        // mistaken for one that chose another unit.
        lib.In(Frame{.unit = ZemtarUnitPoint, .widthRule = 0});
        lib.In(Frame{.unit = c.unit, .widthRule = 0, .heightRule = 0});
        // The gap editor steps in the unit in force and stays within 7 characters.
        EXPECT_EQ(lib.Show("click WidthGapBtn\nspin NumSB1 up\nspin NumSB3 up 2000\nclick NumSetBtn\nclick BtnApply"),
                  ZemtarResultApply);
        const Texts out = lib.Out();
        EXPECT_EQ(out[2], c.autoSize) << "width";
        EXPECT_EQ(out[4], c.autoSize) << "height";
        // The exact gap depends on the unit, so the test asks just for a text that is there and
        // fits a buffer with its closing zero.
        EXPECT_FALSE(out[7].empty());
        EXPECT_LE(out[7].size(), 7u);
    }
}

// Every 16-bit value class for the small numbers that are no rule or
// reference, and for WDAUTOOPEN's and ODZEMTARDLG's arguments.
TEST(ExportsValueClasses, FlagsKeepTheirLowByte)
{
    // Each value is used in five places at once: for WDAUTOOPEN, for the three boxes and as the
    // flag that keeps the editor. No editor has been opened, so the flag must make no difference
    // to the result.
    const int16_t values[] = {0, 1, 2, 3, 255, 256, -1, 32767, -32768};
    for (int16_t v : values) {
        SCOPED_TRACE("value " + std::to_string(v));
        TempDir dir;
        Library lib(dir.Path() / kLibraryName);
        ASSERT_EQ(lib.AutoOpen(v), 1);
        lib.In(Frame{.wrap = v, .move = v, .lock = v});
        const bool ticked = (v & 0xFF) != 0;
        const std::string state = ticked ? "true" : "false";
        EXPECT_EQ(lib.Show("expect TextWrapCB.checked " + state + "\nexpect VertMoveCB.checked " + state +
                               "\nexpect VertAnchorCB.checked " + state + "\nclick BtnApply",
                           v),
                  ZemtarResultApply);
        const Texts out = lib.Out();
        // A box that was clear and is ticked now stored its handler's 1.
        for (int i : {0, 11, 12})
            EXPECT_EQ(out[i], ticked ? "1" : "0") << "buffer " << i + 1;
    }
}

// ---- Calls the host should not make

// Without a live dialog the exports store and hand back settings, no handler
// runs, and nothing is shown.
TEST(ExportsWithoutDialog, StoreAndHandBackTheSettings)
{
    struct Case {
        const char* what;
        // A plain function pointer, so the setups have to be lambdas without captures and get the
        // library as their argument.
        void (*setup)(Library&);
        int dialogState, aboutState;
    };
    const Case cases[] = {
        {"before WDAUTOOPEN", [](Library&) {}, 0, 0},
        {"after WDAUTOREMOVE",
         [](Library& l) {
             l.AutoOpen(0);
             l.AutoRemove();
         },
         kExists | kWindow | kMainForm, kExists | kWindow},
        {"after the release was delivered",
         [](Library& l) {
             l.AutoOpen(0);
             l.AutoRemove();
             l.Dispatch();
         },
         0, 0},
        {"after a failed construction",
         [](Library& l) {
             // The open that follows still returns 1, so the host can't tell from the return value
             // that there is no dialog.
             l.FailNextForm();
             EXPECT_EQ(l.AutoOpen(0), 1);
         },
         0, 0},
        {"after WEP",
         [](Library& l) {
             l.AutoOpen(0);
             // After WEP an open still returns 1 but creates nothing, which is why this case
             // expects both form states to be 0.
             EXPECT_EQ(l.Wep(0), 1);
             EXPECT_EQ(l.AutoOpen(0), 1);
         },
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // A live dialog would tick its Marks box from here.
        WriteText(dir.Path() / "ZEMTAR.INI", "[Zemtar]\nTextMarks=1\n");
        Library lib(dir.Path() / kLibraryName);
        c.setup(lib);
        // With a live dialog the boxes' handlers would turn both -1 values into 1. Getting -1 back
        // below shows that no handler ran.
        lib.In(Frame{.wrap = -1, .widthRule = 1, .width = "3.81 cm", .move = 1, .lock = -1});
        // A dialog that showed would take this click and return 1. After the
        // library's exit no script is taken at all.
        if (std::string(c.what) == "after WEP")
            EXPECT_EQ(lib.ScriptStart("click BtnApply", "exports", nullptr, nullptr), -1);
        else
            lib.StartScript("click BtnApply");
        EXPECT_EQ(lib.Dlg(0), ZemtarResultNone);
        // The texts are still converted without a dialog: 3.81 cm becomes 3.81, and the automatic
        // height becomes 1.00. The last text is 0 although the settings file says 1, because there
        // is no marks box to answer.
        EXPECT_EQ(lib.Out(),
                  (Texts{"-1", "1", "3.81", "0", "1.00", "Left", "0", "0.13", "Top", "0", "0.00", "1", "-1", "0"}));
        // Checked last, so that the calls above are also shown not to create a form or bring one
        // back.
        EXPECT_EQ(lib.DialogState(), c.dialogState);
        EXPECT_EQ(lib.AboutState(), c.aboutState);
    }
}

TEST_F(Exports, AFailedConstructionIsMadeGoodByTheNextOpen)
{
    lib.FailNextForm();
    EXPECT_EQ(lib.AutoOpen(0), 1);
    EXPECT_EQ(lib.DialogState(), 0);
    // Showing must be refused quietly while there is no dialog. The open that follows then has to
    // succeed, so the forced failure applies to a single attempt.
    EXPECT_EQ(lib.Dlg(0), ZemtarResultNone);
    EXPECT_EQ(lib.AutoOpen(0), 1);
    EXPECT_EQ(lib.DialogState(), kOpenDialog);
    EXPECT_EQ(lib.AboutState(), kOpenAbout);
    lib.In(Frame{});
    EXPECT_EQ(lib.Show("click BtnApply"), ZemtarResultApply);
}

TEST_F(Exports, OpeningTwiceReplacesThePair)
{
    OpenForms();
    lib.In(Frame{});
    // Ticks the marks box so the old dialog can be told from the new one: the old would answer 1,
    // while a new one starts at 0.
    ASSERT_EQ(lib.Show("click TextMarksCB\nclick BtnApply"), ZemtarResultApply);
    ASSERT_EQ(lib.Out()[13], "1");

    EXPECT_EQ(lib.AutoOpen(0), 1);
    EXPECT_EQ(lib.DialogState(), kOpenDialog);
    EXPECT_EQ(lib.AboutState(), kOpenAbout);
    EXPECT_EQ(lib.Out()[13], "0") << "the old dialog still answers";
    EXPECT_EQ(lib.Show("expect TextMarksCB.checked false\nclick BtnApply"), ZemtarResultApply);

    // No form of the first pair may be left behind.
    lib.AutoRemove();
    // If the second open had lost track of the first pair, a form would remain here after the
    // release was delivered.
    lib.Dispatch();
    EXPECT_EQ(lib.DialogState(), 0);
    EXPECT_EQ(lib.AboutState(), 0);
}

TEST_F(Exports, OpeningBeforeTheReleaseWasDeliveredKeepsTheNewPair)
{
    OpenForms();
    // The release is requested but not yet delivered, so the old forms still exist when the next
    // open creates new ones.
    lib.AutoRemove();
    EXPECT_EQ(lib.AutoOpen(0), 1);
    // Delivers the request made for the old pair. It must take those forms and leave the new ones
    // alone, even though they have the same names.
    lib.Dispatch();
    EXPECT_EQ(lib.DialogState(), kOpenDialog) << "the old release request took the new dialog";
    EXPECT_EQ(lib.AboutState(), kOpenAbout);
    lib.In(Frame{});
    EXPECT_EQ(lib.Show("click BtnApply"), ZemtarResultApply);
}

TEST_F(Exports, RemovingTwiceDoesNoMore)
{
    OpenForms();
    lib.AutoRemove();
    lib.AutoRemove();
    // The same state as after a single removal, so the second request neither destroys the dialog
    // early nor changes its flags.
    EXPECT_EQ(lib.DialogState(), kExists | kWindow | kMainForm);
    lib.Dispatch();
    EXPECT_EQ(lib.DialogState(), 0);
    EXPECT_EQ(lib.AboutState(), 0);
    // Removing with no forms left must be harmless too, and must leave nothing queued that would
    // take the pair opened next.
    lib.AutoRemove();
    lib.Dispatch();

    EXPECT_EQ(lib.AutoOpen(0), 1);
    EXPECT_EQ(lib.DialogState(), kOpenDialog);
    EXPECT_EQ(lib.AboutState(), kOpenAbout);
    lib.In(Frame{});
    EXPECT_EQ(lib.Show("click BtnApply"), ZemtarResultApply);
}

// ---- Files named after the library

TEST(ExportsModuleName, NamesTheSettingsAndHelpFilesAfterTheLoadedFile)
{
    struct Case {
        std::string library; // relative to a fresh directory
        std::string settings, help;
    };
    const std::string suffix = kLibrarySuffix;
    const std::string longDir(100, 'd');
    // The base name ends at the first point, not the last, so Z.E.M with the platform's suffix
    // gives Z.INI. A name without a point leaves just INI and HLP. Points in a directory's name do
    // not count, since the cut applies to the file name.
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
        TempDir dir;
        const fs::path file = dir.Path() / c.library;
        // Past 79 characters, but short enough for the system to load.
        if (c.library.starts_with(longDir)) {
            // Makes sure the case tests what it is meant to: the temporary directory's length
            // varies between machines, and a path that came out too short or too long would prove
            // nothing.
            ASSERT_TRUE(file.string().size() > 79 && file.string().size() < kPathMax) << file.string().size();
        }
        const fs::path libDir = file.parent_path();
        fs::create_directories(libDir);
        // Written under the expected name before the library opens its forms. The box can then
        // read 1 only if the library looked for exactly this file.
        WriteText(libDir / c.settings, "[Zemtar]\nTextMarks=1\n");
        Library lib(file);
        ASSERT_EQ(lib.AutoOpen(0), 1);
        EXPECT_EQ(lib.Out()[13], "1") << "settings not read from " << c.settings;
        lib.In(Frame{});
        // Opens help from the last page and compares the file it names, then leaves by Exit, the
        // command that writes the settings.
        EXPECT_EQ(lib.Show("tab TabSet1 4\nclick HelpBtn\nexpect help HELP_CONTENTS 0 \"${MODULEDIR}" + c.help +
                           "\"\nclick BtnExit"),
                  ZemtarResultExit);
        // ShowHints was not in the file the test wrote, so finding it shows that the library saved
        // its settings here.
        const std::vector<std::string> written = ReadLines(libDir / c.settings);
        for (const char* line : {"[Zemtar]", "ShowHints=1", "TextMarks=1"})
            EXPECT_NE(std::find(written.begin(), written.end(), line), written.end()) << line << " not written";
        // Only the library and its settings file may be there, so nothing was written under a
        // different name.
        EXPECT_EQ(FileNames(libDir), (std::set<std::string>{file.filename().string(), c.settings}));
    }
}

} // namespace
