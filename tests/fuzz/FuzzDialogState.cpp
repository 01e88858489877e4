// Random host calls and a random user, against one rule: whenever the number
// editor is closed, what ODZEMTARPARAMSOUT would hand back is what the dialog
// shows. The host's calls go through the exports linked in-process, with
// values a host may pass (every unit code class, rules and references in and
// out of their lists, words, numbers with units, negatives, "Exact"); the
// user plays one line at a time through the back-end's input path, lines
// that fail included (a hidden control, a covered list). The rule is checked
// after every call and every line; a break names both sides and the steps
// that led there.
#include <string>

#include "FuzzInput.h"
#include "FuzzLibrary.h"
#include "automation/Script.h"
#include "dialog/ShownParams.h"
#include "platform/HelpEngine.h"
#include "vcl/EventLoop.h"
#include "zemtar/Zemtar.h"

namespace {

constexpr const char* kTarget = "fuzz_dialog_state";

const std::string* directory = nullptr;
std::string steps; // what led to the present state, for the report
// The rule is the host's protocol: a dialog shows a frame once one came in.
bool loaded = false;

void MakeDirectory()
{
    directory = &fuzz::UseLibraryDirectory(kTarget);
    platform::SetHelpViewerEnabled(false);
}

void Check(const char* when)
{
    if (!loaded)
        return;
    const std::string why = ShownParamsMismatch();
    FUZZ_CHECK(kTarget, why.empty(), std::string(when) + ": " + why + "\nsteps:\n" + steps);
}

const char* const kPositions[] = {"Left",   "left",  "Right",  "Center", "Inside",  "Outside",  "Top",
                                  "Bottom", "Exact", "Foo",    "",       "0",       "0\"",      "1.5\"",
                                  "-1.5\"", "-1",    "1",      "2.5 cm", "3.81 cm", "-2000 pt", "72.25 pt",
                                  "30\"",   "0.3\"", "-0.125", "12pt"};
const char* const kSizes[] = {"Auto", "1.5\"", "0.5\"", "21.5\"", "3.81 cm",  "72.25 pt", "1 pt",
                              "0",    "-1",    "",      "12pt",   "99999999", "0.005",    "1e2"};
const std::int16_t kUnits[] = {0, 1, 2, 3, 7, 255};
const std::int16_t kSmall[] = {0, 1, 2, 3, 5, 255, -1};
const std::int16_t kFlags[] = {0, 1, -1, 2};

void ParamsIn(fuzz::TInput& in)
{
    const std::int16_t unit = in.Pick(kUnits), wrap = in.Pick(kFlags), widthRule = in.Pick(kSmall);
    const char* width = in.Pick(kSizes);
    const std::int16_t heightRule = in.Pick(kSmall);
    const char* height = in.Pick(kSizes);
    const char* horzPos = in.Pick(kPositions);
    const std::int16_t horzRel = in.Pick(kSmall);
    const char* horzGap = in.Pick(kSizes);
    const char* vertPos = in.Pick(kPositions);
    const std::int16_t vertRel = in.Pick(kSmall);
    const char* vertGap = in.Pick(kSizes);
    const std::int16_t move = in.Pick(kFlags), lock = in.Pick(kFlags);
    steps += "ODZEMTARPARAMSIN(" + std::to_string(unit) + ", " + std::to_string(wrap) + ", " +
        std::to_string(widthRule) + ", \"" + width + "\", " + std::to_string(heightRule) + ", \"" + height + "\", \"" +
        horzPos + "\", " + std::to_string(horzRel) + ", \"" + horzGap + "\", \"" + vertPos + "\", " +
        std::to_string(vertRel) + ", \"" + vertGap + "\", " + std::to_string(move) + ", " + std::to_string(lock) +
        ")\n";
    ODZEMTARPARAMSIN(unit, wrap, widthRule, width, heightRule, height, horzPos, horzRel, horzGap, vertPos, vertRel,
                     vertGap, move, lock);
    loaded = true;
    Check("after ODZEMTARPARAMSIN");
}

const char* const kClicks[] = {"BtnApply",    "BtnPrev",    "BtnNext",        "BtnRemove",     "TextWrapCB",
                               "TextMarksCB", "WidthBtn",   "WidthGapBtn",    "HeightBtn",     "HeightGapBtn",
                               "HorzPosLbl",  "VertPosLbl", "VertMoveCB",     "VertAnchorCB",  "NumSetBtn",
                               "HintsCB",     "AboutBtn",   "MessageDlg.Yes", "MessageDlg.No", "AboutBox.OKButton",
                               "WidthDDB",    "HorzPosDDB"};
const char* const kLists[] = {"WidthDDB", "HeightDDB", "HorzRelDDB", "HorzPosDDB", "VertRelDDB", "VertPosDDB"};
const char* const kKeys[] = {"Tab", "Shift+Tab", "Space",     "Up", "Down", "Enter", "Esc", "Left",
                             "F1",  "Ctrl+Tab",  "Ctrl+PgUp", "1",  "5",    ".",     "-",   "Backspace"};

std::string DrawLine(fuzz::TInput& in)
{
    switch (in.InRange(0, 9)) {
    case 0:
    case 1:
        return std::string("click ") + in.Pick(kClicks);
    case 2:
    case 3:
        return std::string("pick ") + in.Pick(kLists) + " " + std::to_string(in.InRange(0, 5));
    case 4:
    case 5:
        return "spin NumSB" + std::to_string(in.InRange(1, 3)) + (in.Bool() ? " up" : " down") +
            (in.InRange(0, 7) == 0 ? " 700" : "");
    case 6:
        return "tab TabSet1 " + std::to_string(in.InRange(0, 4));
    case 7:
    case 8:
        return std::string("key ") + in.Pick(kKeys);
    default:
        return "activate ZemtarDlg";
    }
}

// A user who plays one line at a time and may fail at any; the rule holds
// after each line all the same.
class TRandomUser final : public vcl::IUserInputSource {
public:
    TRandomUser(fuzz::TInput& in, int lines) : in_(in), left_(lines) {}

    bool PlayNext() override
    {
        if (left_-- <= 0 || in_.Empty())
            return false;
        const std::string line = DrawLine(in_);
        steps += "    " + line + "\n";
        automation::TScript script;
        if (script.Load(line, "fuzz"))
            script.Finish();
        Check(("after \"" + line + "\"").c_str());
        return true;
    }

private:
    fuzz::TInput& in_;
    int left_;
};

void Step(fuzz::TInput& in)
{
    switch (in.InRange(0, 9)) {
    case 0:
        steps += "WDAUTOOPEN\n";
        WDAUTOOPEN(0);
        loaded = false;
        break;
    case 1:
        if (in.InRange(0, 3) == 0) {
            steps += "WDAUTOREMOVE, dispatch\n";
            WDAUTOREMOVE();
            zemtar_dispatch_messages();
        }
        break;
    case 2:
    case 3:
    case 4:
        ParamsIn(in);
        break;
    default: {
        if (!loaded) {
            ParamsIn(in);
            break;
        }
        const std::int16_t keep = in.Bool() ? 0 : 1;
        steps += "ODZEMTARDLG(" + std::to_string(keep) + ")\n";
        TRandomUser user(in, in.InRange(1, 16));
        vcl::EventLoop().SetUserInputSource(&user);
        ODZEMTARDLG(keep);
        vcl::EventLoop().SetUserInputSource(nullptr);
        Check("after ODZEMTARDLG");
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MakeDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!directory)
        MakeDirectory();
    fuzz::TInput in(data, size);
    steps = "WDAUTOOPEN\n";
    WDAUTOOPEN(0);
    loaded = false;
    for (int n = 0; n < 48 && !in.Empty(); ++n)
        Step(in);
    // Back to the library's load state, so that each input runs the same.
    WDAUTOREMOVE();
    zemtar_dispatch_messages();
    fuzz::ResetLibraryState(*directory);
    return 0;
}
