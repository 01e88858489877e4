// Random sequences of export calls with random arguments, texts and buffers,
// into the library linked in-process (the same Exports.cpp as ZEMTAR.so).
//
// Each input is a program of calls: WDAUTOOPEN with any value,
// WDAUTOREMOVE, message dispatch, ODZEMTARPARAMSIN with any 16-bit values
// and texts (null, words, numbers with units, random bytes, 255/256/300
// bytes without a zero at the end of their allocation), ODZEMTARDLG with
// any flag and a user played by a random script of the dialog's own
// controls, ODZEMTARPARAMSOUT into 14 buffers of exactly 8 bytes each (or
// null), form queries, fault injection, and hostile settings files put in
// place before the forms are made. Nothing may crash, no exception may leave
// an export, and every buffer comes back terminated within its 8 bytes.
// WEP is left out: after it the library stays closed for good in this
// process, by design (the export tests cover it).
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "FuzzLibrary.h"
#include "zemtar/Zemtar.h"

namespace {

constexpr const char* kTarget = "fuzz_exports";
namespace fs = std::filesystem;

const std::string* directory = nullptr;

const char* const kWords[] = {
    "Left",     "left",      "Right", "Center", "Inside", "Outside",  "Top",     "Bottom", "Exact",
    "Auto",     "Paragraph", "0",     "0\"",    "1.5\"",  "-1.5\"",   "3.81 cm", "2 cm",   "100 pt",
    "15840 pt", "1e2",       "-",     ".",      "0.125",  "  2 cm",   "12pt",    "1,5 cm", "\"",
    " ",        "",          "1e308", "1e309",  "-1e309", "99999999", "0x20",    "-0",
};

// A text of the host's, kept alive until the call is made.
class THostTexts {
public:
    const char* Draw(fuzz::TInput& in)
    {
        switch (in.InRange(0, 5)) {
        case 0:
            return nullptr;
        case 1:
        case 2:
            return in.Pick(kWords);
        case 3:
            return Keep(in.Text(40), true);
        case 4: {
            // 255, 256 or more bytes with no zero: the library may read 255.
            const std::size_t length = 255 + static_cast<std::size_t>(in.InRange(0, 45));
            std::string bytes(length, static_cast<char>(in.InRange('0', 'z')));
            if (in.Bool())
                bytes[0] = ' ';
            return Keep(bytes, false);
        }
        default:
            return Keep(std::string(in.Pick(kWords)) + in.Text(8), true);
        }
    }

private:
    // The bytes end their allocation, so that a read past them is caught.
    const char* Keep(const std::string& bytes, bool terminate)
    {
        std::size_t room = bytes.size() + (terminate ? 1 : 0);
        if (room == 0)
            room = 1;
        auto text = std::make_unique<char[]>(room);
        std::memcpy(text.get(), bytes.data(), bytes.size());
        if (terminate)
            text[bytes.size()] = '\0';
        else if (bytes.empty())
            text[0] = '\0';
        texts_.push_back(std::move(text));
        return texts_.back().get();
    }
    std::vector<std::unique_ptr<char[]>> texts_;
};

const char* const kControls[] = {
    "BtnApply",       "BtnExit",       "BtnPrev",       "BtnNext",      "BtnRemove",   "TextWrapCB",
    "TextMarksCB",    "TabSet1",       "WidthDDB",      "WidthBtn",     "WidthGapBtn", "HeightDDB",
    "HeightBtn",      "HeightGapBtn",  "HorzRelDDB",    "HorzPosDDB",   "HorzPosLbl",  "VertRelDDB",
    "VertPosDDB",     "VertPosLbl",    "VertMoveCB",    "VertAnchorCB", "NumSB1",      "NumSB2",
    "NumSB3",         "NumSetBtn",     "HintsCB",       "HelpBtn",      "AboutBtn",    "AboutBox.OKButton",
    "MessageDlg.Yes", "MessageDlg.No", "MessageDlg.OK", "ZemtarDlg",    "AboutBox",    "MessageDlg",
    "NumBox",         "WidthLabel",    "Nothing",
};
const char* const kKeys[] = {"Enter",     "Esc",   "Tab",   "Shift+Tab", "Space",          "Up",
                             "Down",      "Left",  "Right", "F1",        "Alt+A",          "Alt+H",
                             "Alt+Y",     "Alt+N", "x",     "Ctrl+Tab",  "Ctrl+Shift+Tab", "Ctrl+PgDn",
                             "Ctrl+PgUp", "1",     ".",     "-",         "Backspace"};
const char* const kProperties[] = {"caption",   "text",  "checked", "enabled", "visible",
                                   "itemindex", "items", "cursor",  "bounds"};

// A user: a few lines of the script language over the dialog's controls.
std::string DrawScript(fuzz::TInput& in)
{
    if (in.InRange(0, 15) == 0)
        return in.Text(200); // any text at all: the parser must refuse it cleanly
    std::string script;
    if (in.InRange(0, 7) == 0)
        script += "screen " + std::to_string(in.InRange(1, 2000)) + " " + std::to_string(in.InRange(1, 2000)) + "\n";
    const int lines = in.InRange(0, 12);
    for (int i = 0; i < lines; ++i) {
        const std::string control = in.Pick(kControls);
        switch (in.InRange(0, 11)) {
        case 0:
        case 1:
            script += "click " + control;
            break;
        case 2:
            script += "pick " + control + " " + std::to_string(in.InRange(-1, 6));
            break;
        case 3:
            script += "spin NumSB" + std::to_string(in.InRange(1, 3)) + (in.Bool() ? " up" : " down") +
                (in.Bool() ? " " + std::to_string(in.InRange(0, 3000)) : "");
            break;
        case 4:
            script += "tab TabSet1 " + std::to_string(in.InRange(-1, 5));
            break;
        case 5:
            script += std::string("key ") + in.Pick(kKeys);
            break;
        case 6:
            script += "rest " + control;
            break;
        case 7:
            script += "wait " + std::to_string(in.InRange(0, 5000));
            break;
        case 8:
            script += std::string(in.Bool() ? "close " : "activate ") + control;
            break;
        case 9:
            script += "move " + control + " " + std::to_string(in.InRange(-40000, 40000)) + " " +
                std::to_string(in.InRange(-40000, 40000));
            break;
        case 10:
            script += "print " + control + "." + in.Pick(kProperties);
            break;
        default:
            script += in.Bool() ? "print message" : in.Bool() ? "print help" : "print focus";
            break;
        }
        script += "\n";
    }
    // Most showings end with a command, so that the dialog is left as a user leaves it.
    if (in.InRange(0, 3) != 0) {
        static const char* const endings[] = {"click BtnApply", "click BtnExit",
                                              "key Esc",        "click BtnNext",
                                              "click BtnPrev",  "click BtnRemove\nclick MessageDlg.Yes"};
        script += std::string(in.Pick(endings)) + "\n";
    }
    return script;
}

const char* const kSettings[] = {
    "[Zemtar]\nTextMarks=1\nShowHints=0\nLeft=100\nTop=100\n",
    "[Zemtar]\r\nLeft=0x20\r\nTop=$20\r\n",
    "[Zemtar]\nLeft=-1\nTop=99999999999\n",
    "\xEF\xBB\xBF[Zemtar]\rLeft=428\rTop=332\r",
    "Left=5\n[Zemtar]\n[Zemtar]\nLeft=6\nLeft=7\n",
};

void PutSettings(fuzz::TInput& in)
{
    const std::string file = *directory + "/ZEMTAR.INI";
    std::error_code error;
    fs::remove_all(file, error);
    switch (in.InRange(0, 3)) {
    case 0:
        break; // none
    case 1:
        fs::create_directory(file, error); // no write can replace it
        break;
    case 2: {
        std::ofstream out(file, std::ios::binary);
        out << in.Pick(kSettings);
        break;
    }
    default: {
        std::ofstream out(file, std::ios::binary);
        out << in.Text(300);
        break;
    }
    }
}

std::int16_t Value(fuzz::TInput& in)
{
    static const std::int16_t classes[] = {0, 1, 2, 3, 255, 256, -1, 32767, -32768};
    return in.Bool() ? classes[in.InRange(0, 8)] : in.Integral<std::int16_t>();
}

void PrintNothing(void*, const char*) {}

void ParamsOut(fuzz::TInput& in)
{
    std::unique_ptr<char[]> buffers[ZEMTAR_OUT_BUFFERS];
    char* b[ZEMTAR_OUT_BUFFERS];
    for (int i = 0; i < ZEMTAR_OUT_BUFFERS; ++i) {
        if (in.InRange(0, 15) == 0) {
            b[i] = nullptr;
            continue;
        }
        // Exactly 8 bytes, full of a mark: a write past them is caught.
        buffers[i] = std::make_unique<char[]>(ZEMTAR_OUT_BUFFER_SIZE);
        std::memset(buffers[i].get(), 0x5A, ZEMTAR_OUT_BUFFER_SIZE);
        b[i] = buffers[i].get();
    }
    ODZEMTARPARAMSOUT(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13]);
    for (int i = 0; i < ZEMTAR_OUT_BUFFERS; ++i)
        if (b[i])
            FUZZ_CHECK(kTarget, std::memchr(b[i], '\0', ZEMTAR_OUT_BUFFER_SIZE) != nullptr,
                       "buffer " + std::to_string(i + 1) + " not terminated within 8 bytes");
}

void Step(fuzz::TInput& in)
{
    switch (in.InRange(0, 11)) {
    case 0:
        PutSettings(in);
        [[fallthrough]];
    case 1:
        FUZZ_CHECK(kTarget, WDAUTOOPEN(Value(in)) == 1, "WDAUTOOPEN did not return 1");
        break;
    case 2:
        WDAUTOREMOVE();
        break;
    case 3:
        zemtar_dispatch_messages();
        break;
    case 4:
    case 5: {
        THostTexts t;
        const std::int16_t unit = Value(in), wrap = Value(in), widthRule = Value(in);
        const char* width = t.Draw(in);
        const std::int16_t heightRule = Value(in);
        const char* height = t.Draw(in);
        const char* horzPos = t.Draw(in);
        const std::int16_t horzRel = Value(in);
        const char* horzGap = t.Draw(in);
        const char* vertPos = t.Draw(in);
        const std::int16_t vertRel = Value(in);
        const char* vertGap = t.Draw(in);
        const std::int16_t move = Value(in), lock = Value(in);
        ODZEMTARPARAMSIN(unit, wrap, widthRule, width, heightRule, height, horzPos, horzRel, horzGap, vertPos, vertRel,
                         vertGap, move, lock);
        break;
    }
    case 6:
    case 7: {
        const std::string script = DrawScript(in);
        zemtar_automation_start(script.c_str(), "fuzz", PrintNothing, nullptr);
        const int result = ODZEMTARDLG(Value(in));
        FUZZ_CHECK(kTarget, result == 0 || result == 1 || result == 2 || result == 3 || result == 101 || result == 102,
                   "ODZEMTARDLG returned " + std::to_string(result));
        zemtar_automation_finish();
        break;
    }
    case 8:
    case 9:
        ParamsOut(in);
        break;
    case 10: {
        static const char* const names[] = {"ZemtarDlg", "AboutBox", "MessageDlg", "", nullptr};
        const int state = zemtar_form_state(names[in.InRange(0, 4)]);
        FUZZ_CHECK(kTarget, state >= 0 && state < 32, "form state " + std::to_string(state));
        break;
    }
    default:
        zemtar_fail_next_form();
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    directory = &fuzz::UseLibraryDirectory(kTarget);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!directory)
        directory = &fuzz::UseLibraryDirectory(kTarget);
    fuzz::TInput in(data, size);
    try {
        for (int steps = 0; steps < 64 && !in.Empty(); ++steps)
            Step(in);
        // The host's way out, then everything back to the library's load
        // state, so that each input runs the same from whatever came before.
        WDAUTOOPEN(0); // takes up an injected fault that is still waiting
        WDAUTOREMOVE();
        zemtar_dispatch_messages();
        zemtar_automation_start("", "fuzz", nullptr, nullptr);
        fuzz::ResetLibraryState(*directory);
    } catch (const std::exception& e) {
        ::fuzz::Fail(kTarget, std::string("an exception left an export: ") + e.what());
    } catch (...) {
        ::fuzz::Fail(kTarget, "an exception left an export");
    }
    return 0;
}
