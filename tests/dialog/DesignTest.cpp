// The two forms as designed: every control's place, texts, tab order, help
// context, font and settings, checked from tables before any creation handler
// runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "about/About.h"
#include "dialog/MainDlg.h"

using namespace vcl;

namespace vcl {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in TFont's own namespace.
// It lets a failed font comparison show the face, height, weight and colour in words instead of a
// dump of raw bytes.
static void PrintTo(const TFont& f, std::ostream* os)
{
    *os << f.Name << ' ' << f.Height << (f.Bold ? " bold" : " regular") << " colour " << f.Color;
}
} // namespace vcl

namespace {

// Size of the whole bitmap in pixels. CheckRow compares it with the glyph's full width, undivided,
// so a bitmap holding two images is given here at its combined width.
struct GlyphSize {
    int width = 0, height = 0;
};

// Expected settings of a TBitBtn. A row names only what differs from the defaults below. The rows
// use designated initialisers, which must follow the declaration order, so moving a member here
// means reordering them in the tables. A glyph left out expects a 0 by 0 bitmap.
struct ButtonSpec {
    bool isDefault = false;
    bool cancel = false;
    TModalResult modalResult = mrNone;
    GlyphSize glyph;
    int numGlyphs = 1;
    int margin = -1; // the component's defaults where the form sets nothing
    int spacing = 4;
};

// Expected settings of a TLabel. A label row without one is still checked, against these defaults.
struct LabelSpec {
    TAlignment alignment = TAlignment::taLeftJustify;
    bool transparent = false;
};

// One control as the form should build it. The tables fill this by position, so a new member
// belongs at the end with a default, or every row has to change. Members from button on may be
// left out, but a row that needs a later one has to fill those before it, as the label rows do
// with std::nullopt and {}.
struct ControlRow {
    const char* name;
    const char* className;
    // Name of the direct parent, which may be the form, a notebook page or another row's control.
    const char* parent;
    int left, top, width, height;
    const char* caption; // nullptr: the wording is the implementer's
    // Must not be null, unlike caption: CheckRow compares it without testing it first. An empty
    // text demands that the control has no hint.
    const char* hint;
    int tabOrder; // -1: not in the tab order
    int helpContext;
    bool visible;
    // The choice decides two checks at once: whether ParentFont is off or on, and whether the font
    // must equal this one or the parent's.
    std::optional<TFont> font; // nullopt: no font of its own, the parent's
    std::optional<ButtonSpec> button = std::nullopt;
    // Expected list of a combo box, in order. It must stay empty for other classes, which CheckRow
    // enforces.
    std::vector<std::string> items = {};
    std::optional<LabelSpec> label = std::nullopt;
};

// Makes GoogleTest show a row by its control's name when it prints the test parameter.
void PrintTo(const ControlRow& row, std::ostream* os) { *os << row.name; }

// clang-format off
const std::optional<TFont> Inherited = std::nullopt;
// These constants have to stay above the tables. The rows copy them, and objects in one source
// file are initialised from top to bottom. Plain and PlainText differ only in colour constant, and
// the font comparison tells them apart even where they look alike on screen.
const TFont Plain = SansSerif(false, clBlack);
const TFont PlainText = SansSerif(false, clWindowText);
const TFont BoldBlack = SansSerif(true, clBlack);

// The two pairs go with numGlyphs 2: FramePair's 36 pixels hold two images of 18 by 14 side by
// side. The others are used with a single image.
const GlyphSize Arrow{9, 9}, FramePair{36, 14}, Tick{16, 14}, UpDown{11, 7}, Bin{11, 14}, Question{13, 12},
    PageOfText{12, 14}, CheckPair{36, 18};

// Shared by the Exact and Gap buttons of both the Width and the Height box; changing it changes
// what all four expect.
const ButtonSpec ArrowButton{.glyph = Arrow, .margin = 3, .spacing = 1};
const LabelSpec RightJustified{.alignment = TAlignment::taRightJustify};
// Used by the two labels in WidthBox only. Their counterparts in HeightBox carry no label settings
// and so are expected to be opaque.
const LabelSpec Transparent{.transparent = true};

// In creation order within each parent.
const std::vector<ControlRow> DialogRows = {
    {"TabSet1", "TTabSet", "ZemtarDlg", 0, 249, 204, 19, "", "Select settings group", -1, 0, true, Plain},
    {"Notebook1", "TNotebook", "ZemtarDlg", 0, 0, 204, 249, "", "", 1, 201, true, Inherited},
    {"BtnApply", "TBitBtn", "ZemtarDlg", 139, 33, 30, 26, "", "Apply current settings to the selected frame", 2, 0,
     true, Plain, ButtonSpec{.isDefault = true, .modalResult = 1, .glyph = FramePair, .numGlyphs = 2, .spacing = 0}},
    {"BtnExit", "TBitBtn", "ZemtarDlg", 139, 4, 30, 26, "", "Exit Pelmora Zemtar", 3, 0, true, PlainText,
     ButtonSpec{.cancel = true, .modalResult = 2, .glyph = Tick, .spacing = 1}},
    {"BtnPrev", "TBitBtn", "ZemtarDlg", 172, 4, 30, 16, "", "Go to the previous frame", 4, 0, true, PlainText,
     ButtonSpec{.glyph = UpDown, .spacing = 2}},
    {"BtnNext", "TBitBtn", "ZemtarDlg", 172, 20, 30, 16, "", "Go to the next frame", 5, 0, true, Plain,
     ButtonSpec{.glyph = UpDown, .spacing = 2}},
    {"TextWrapCB", "TCheckBox", "ZemtarDlg", 141, 63, 49, 17, "Wrap", "Wrap text around frame", 7, 0, true, Plain},
    {"TextMarksCB", "TCheckBox", "ZemtarDlg", 141, 81, 53, 17, "Marks", "Show Word's text marks", 8, 0, true, Plain},
    {"NumBox", "TGroupBox", "ZemtarDlg", 6, 150, 128, 93, " Set ", "", 9, 0, false, Inherited},
    {"BtnRemove", "TBitBtn", "ZemtarDlg", 172, 39, 30, 20, "", "Remove the selected frame", 6, 0, true, Inherited,
     ButtonSpec{.glyph = Bin}},

    {"WidthBox", "TGroupBox", "Page0", 6, 4, 128, 93, " Width ", "", 0, 301, true, Inherited},
    {"HeightBox", "TGroupBox", "Page1", 6, 4, 128, 93, " Height ", "", 0, 401, true, Inherited},
    {"HorzBox", "TGroupBox", "Page2", 6, 4, 128, 93, " Horizontal ", "", 0, 501, true, BoldBlack},
    {"VertBox", "TGroupBox", "Page3", 6, 4, 128, 93, " Vertical ", "", 0, 601, true, Inherited},
    {"HelpBox", "TGroupBox", "Page4", 6, 4, 128, 93, " Info ", "", 0, 104, true, Inherited},

    // The Width trio gets its help context only from creation on.
    {"WidthGapLabel", "TLabel", "WidthBox", 72, 69, 30, 13, "= 0.00", "Current horizontal gap", -1, 0, true, PlainText,
     std::nullopt, {}, Transparent},
    {"WidthLabel", "TLabel", "WidthBox", 72, 47, 30, 13, "= 1.00", "Current width", -1, 0, true, PlainText,
     std::nullopt, {}, Transparent},
    {"WidthGapBtn", "TBitBtn", "WidthBox", 20, 66, 48, 19, "Gap", "Set distance from sides of frame to surrounding text",
     2, 0, true, Inherited, ArrowButton},
    {"WidthBtn", "TBitBtn", "WidthBox", 20, 44, 48, 19, "Exact", "Set width of frame", 1, 0, true, Inherited,
     ArrowButton},
    {"WidthDDB", "TComboBox", "WidthBox", 20, 18, 80, 21, "", "Select width formatting", 0, 0, true, Plain,
     std::nullopt, {"Auto", "Exactly"}},

    {"HeightLabel", "TLabel", "HeightBox", 72, 47, 30, 13, "= 1.00", "Current height", -1, 0, true, PlainText},
    {"HeightGapLabel", "TLabel", "HeightBox", 72, 69, 30, 13, "= 0.00", "Current vertical gap", -1, 0, true,
     PlainText},
    {"HeightBtn", "TBitBtn", "HeightBox", 20, 44, 48, 19, "Exact", "Set height of frame", 1, 0, true, Inherited,
     ArrowButton},
    {"HeightGapBtn", "TBitBtn", "HeightBox", 20, 66, 48, 19, "Gap",
     "Set distance from top and bottom of frame to surrounding text", 2, 0, true, Inherited, ArrowButton},
    {"HeightDDB", "TComboBox", "HeightBox", 20, 18, 80, 21, "", "Select height formatting", 0, 0, true, Plain,
     std::nullopt, {"Auto", "At Least", "Exactly"}},

    {"HorzLabel1", "TLabel", "HorzBox", 8, 22, 24, 13, "Rel:", "", -1, 0, true, Plain, std::nullopt, {},
     RightJustified},
    {"HorzPosLbl", "TLabel", "HorzBox", 11, 48, 21, 13, "Pos:", "", -1, 0, true, Plain, std::nullopt, {},
     RightJustified},
    {"HorzRelDDB", "TComboBox", "HorzBox", 36, 18, 80, 21, "", "Select reference object for horizontal position", 0, 0,
     true, Plain, std::nullopt, {"Margin", "Page", "Column"}},
    {"HorzPosDDB", "TComboBox", "HorzBox", 36, 44, 80, 21, "",
     "Select horizontal position relative to reference object", 1, 0, true, Plain, std::nullopt,
     {"Left", "Right", "Center", "Inside", "Outside", "Exact"}},

    {"VertLabel1", "TLabel", "VertBox", 8, 22, 24, 13, "Rel:", "", -1, 0, true, Plain, std::nullopt, {},
     RightJustified},
    {"VertPosLbl", "TLabel", "VertBox", 8, 48, 24, 13, "Pos:", "", -1, 0, true, Plain, std::nullopt, {},
     RightJustified},
    {"VertRelDDB", "TComboBox", "VertBox", 36, 18, 80, 21, "", "Select reference object for vertical position", 0, 0,
     true, Plain, std::nullopt, {"Margin", "Page", "Paragraph"}},
    {"VertAnchorCB", "TCheckBox", "VertBox", 72, 70, 42, 17, "Lock", "Lock frame to paragraph that contains its anchor",
     3, 0, true, Plain},
    {"VertPosDDB", "TComboBox", "VertBox", 36, 44, 80, 21, "", "Select vertical position relative to reference object",
     1, 0, true, Plain, std::nullopt, {"Top", "Bottom", "Center", "Exact"}},
    {"VertMoveCB", "TCheckBox", "VertBox", 20, 70, 46, 17, "Move",
     "Move vertically with paragraph (select paragraph as reference object)", 2, 0, true, Plain},

    {"HintsCB", "TCheckBox", "HelpBox", 28, 16, 85, 17, " Show Hints", "Turn these hints on and off", 0, 0, true,
     Plain},
    {"HelpBtn", "TBitBtn", "HelpBox", 28, 37, 65, 22, "&Help", "Access on-line help", 1, 101, true, Inherited,
     ButtonSpec{.glyph = Question}},
    {"AboutBtn", "TBitBtn", "HelpBox", 28, 63, 65, 22, "About", "Access About Dialog Box", 2, 0, true, Inherited,
     ButtonSpec{.cancel = true, .glyph = PageOfText}},

    {"NumText", "TLabel", "NumBox", 33, 21, 31, 16, "##.##", "", -1, 0, true, SansSerif(false, clBlack, -13),
     std::nullopt, {}, RightJustified},
    {"Shape1", "TShape", "NumBox", 35, 56, 3, 3, "", "", -1, 0, true, Inherited},
    {"NumSB1", "TSpinButton", "NumBox", 14, 42, 19, 31, "", "+-1.0", 0, 0, true, Inherited},
    {"NumSB2", "TSpinButton", "NumBox", 41, 42, 19, 31, "", "+-0.10", 1, 0, true, Inherited},
    {"NumSB3", "TSpinButton", "NumBox", 63, 42, 19, 31, "", "+-0.01", 2, 0, true, Inherited},
    {"NumSetBtn", "TBitBtn", "NumBox", 91, 34, 25, 24, "", "Return to settings group", 3, 0, true, Inherited,
     ButtonSpec{.isDefault = true, .glyph = Tick}},
};

// The null captions skip the text comparison. For RightsLabel, the form test further down still
// requires that some text is there.
const std::vector<ControlRow> AboutRows = {
    {"Panel1", "TPanel", "AboutBox", 8, 8, 180, 69, nullptr, "", 0, 0, true, Inherited},
    {"ProgramIcon", "TImage", "Panel1", 8, 8, 32, 32, "", "", -1, 0, true, Inherited},
    {"ProductName", "TLabel", "Panel1", 48, 8, 86, 13, "Ondrik Zemtar", "", -1, 0, true, BoldBlack},
    {"Version", "TLabel", "Panel1", 48, 24, 53, 13, "Version 1.0", "", -1, 0, true, Plain},
    {"RightsLabel", "TLabel", "Panel1", 48, 44, 120, 13, nullptr, "", -1, 0, true, Plain},
    {"OKButton", "TBitBtn", "AboutBox", 68, 84, 60, 23, "Exit", "", 1, 0, true, BoldBlack,
     ButtonSpec{.isDefault = true, .glyph = CheckPair, .numGlyphs = 2}},
};
// clang-format on

// Pages are owned by the notebook, not the form: search the parent tree.
const TControl* FindInTree(const TControl& root, const std::string& name)
{
    // The root itself is tried first, so asking for the form's own name returns the form. That
    // matters because the tables name the form as a parent.
    if (root.Name == name)
        return &root;
    // Only windowed controls have children, so a label or other graphic control ends the descent
    // here. The search goes depth first and returns the first match.
    if (auto* w = dynamic_cast<const TWinControl*>(&root))
        for (auto* c : w->Controls())
            if (auto* found = FindInTree(*c, name))
                return found;
    return nullptr;
}

// Comparing names instead of pointers makes a failure readable. The order is kept, since callers
// check it as well.
std::vector<std::string> NamesOf(const std::vector<TControl*>& controls)
{
    std::vector<std::string> names;
    for (auto* c : controls)
        names.push_back(c->Name);
    return names;
}

// Checks one control against its row. The lookup goes through the form's own components, so
// notebook pages cannot be given as rows; they have a test of their own.
void CheckRow(const TForm& form, const ControlRow& row)
{
    auto* c = dynamic_cast<TControl*>(form.FindComponent(row.name));
    // A fatal assertion returns from this function, which guards the dereferences below. It
    // compiles only in a function returning void, so CheckRow cannot be made to return a result.
    // The EXPECT checks carry on, so one run reports all the differences of a control.
    ASSERT_NE(c, nullptr) << "no control named " << row.name;

    EXPECT_STREQ(c->ClassName(), row.className);
    ASSERT_NE(c->Parent(), nullptr);
    EXPECT_EQ(c->Parent()->Name, row.parent);
    EXPECT_EQ(c->Left(), row.left);
    EXPECT_EQ(c->Top(), row.top);
    EXPECT_EQ(c->Width(), row.width);
    EXPECT_EQ(c->Height(), row.height);
    if (row.caption) {
        EXPECT_EQ(c->Caption(), row.caption);
    }
    EXPECT_EQ(c->Hint(), row.hint);
    EXPECT_EQ(c->HelpContext, row.helpContext);
    EXPECT_EQ(c->Visible(), row.visible);

    // Tab order exists only on windowed controls. For the others the row itself is checked, so
    // that a number entered by mistake does not go unnoticed.
    auto* w = dynamic_cast<TWinControl*>(c);
    if (w) {
        EXPECT_EQ(w->TabOrder, row.tabOrder);
    } else {
        EXPECT_EQ(row.tabOrder, -1) << "a non-windowed control cannot be in the tab order";
    }

    // Inheritance is checked one level at a time. WidthBtn is compared with WidthBox, and WidthBox
    // has its own row that compares it with Page0. A control that holds an equal font but has
    // ParentFont off still fails, because it would not follow a later change of its parent's font.
    if (row.font) {
        EXPECT_FALSE(c->ParentFont()) << "should have a font of its own";
        EXPECT_EQ(c->Font(), *row.font);
    } else {
        EXPECT_TRUE(c->ParentFont()) << "should take its parent's font";
        EXPECT_EQ(c->Font(), c->Parent()->Font());
    }

    auto* b = dynamic_cast<TBitBtn*>(c);
    // Works in both directions: a TBitBtn without button settings fails, and so do button settings
    // on another class. As the check does not stop the function, the condition below must test
    // both again before using them.
    EXPECT_EQ(b != nullptr, row.button.has_value());
    if (b && row.button) {
        const ButtonSpec& s = *row.button;
        EXPECT_EQ(b->Default(), s.isDefault);
        EXPECT_EQ(b->Cancel, s.cancel);
        EXPECT_EQ(b->ModalResult, s.modalResult);
        // Only the bitmap's dimensions are compared, not its picture.
        EXPECT_EQ(b->Glyph.Width, s.glyph.width);
        EXPECT_EQ(b->Glyph.Height, s.glyph.height);
        EXPECT_EQ(b->NumGlyphs, s.numGlyphs);
        EXPECT_EQ(b->Margin, s.margin);
        EXPECT_EQ(b->Spacing, s.spacing);
        // Not part of the row, because all bitmap buttons on both forms share this style.
        EXPECT_EQ(b->Style, TButtonStyle::bsNew);
    }

    // The list is compared as a whole, so a missing, extra or swapped entry fails. The order
    // matters because a combo's selection is an index into it.
    if (auto* combo = dynamic_cast<TComboBox*>(c)) {
        EXPECT_EQ(combo->Items(), row.items);
        EXPECT_EQ(combo->ItemIndex(), -1) << "nothing is picked until a frame is loaded";
    } else {
        EXPECT_TRUE(row.items.empty());
    }

    if (auto* l = dynamic_cast<TLabel*>(c)) {
        // A label without settings of its own is held to the defaults, left-justified and opaque,
        // rather than skipped.
        const LabelSpec s = row.label.value_or(LabelSpec{});
        EXPECT_EQ(l->Alignment, s.alignment);
        EXPECT_EQ(l->Transparent, s.transparent);
    } else {
        EXPECT_FALSE(row.label.has_value());
    }
}

// Rows that share a parent must be its children in exactly the table's order,
// and every control the form owns must have a row.
void CheckTreeAgainstRows(const TForm& form, const std::vector<ControlRow>& rows)
{
    // Collects each parent once, in order of first appearance. The comparison is between a
    // std::string and a C string, so it goes by text and not by address. Rows of one parent need
    // not stand together in the table.
    std::vector<std::string> parents;
    for (const auto& r : rows)
        if (std::find(parents.begin(), parents.end(), r.parent) == parents.end())
            parents.push_back(r.parent);
    for (const auto& p : parents) {
        SCOPED_TRACE("children of " + p);
        // A cast of a null pointer gives null, so this one assertion covers both a parent that is
        // not in the tree and one that cannot have children. When it fails, the remaining parents
        // and the ownership check below are not reached.
        auto* parent = dynamic_cast<const TWinControl*>(FindInTree(form, p));
        ASSERT_NE(parent, nullptr);
        std::vector<std::string> expected;
        for (const auto& r : rows)
            if (r.parent == p)
                expected.push_back(r.name);
        // The complete child list is compared, so an extra, missing or reordered child fails.
        // Page0, for example, must hold exactly WidthBox.
        EXPECT_EQ(NamesOf(parent->Controls()), expected);
    }

    // The loop above sees only parents that some row names. This pass goes by ownership instead,
    // and so finds a control placed under a parent without rows. Components that are not controls
    // are passed over.
    std::set<std::string> named;
    for (const auto& r : rows)
        named.insert(r.name);
    for (auto* comp : form.Components())
        if (dynamic_cast<TControl*>(comp)) {
            EXPECT_TRUE(named.count(comp->Name)) << "control without a row: " << comp->Name;
        }
}

// Gives each generated test its control's name. GoogleTest accepts only letters, digits and
// underscores there and requires the names to be unique, so a table may not list a control twice.
std::string RowName(const testing::TestParamInfo<ControlRow>& info) { return info.param.name; }

// True only if the event holds the plain function NoEvent. target returns null when the stored
// callable has another type, such as a lambda, and also when the event is empty, so an empty event
// gives false.
bool IsNoEvent(const TNotifyEvent& e)
{
    auto* f = e.target<void (*)(TObject*)>();
    return f && *f == &NoEvent;
}

// An empty event is neither handled nor NoEvent, which is why its emptiness is tested separately
// here.
bool IsHandled(const TNotifyEvent& e) { return e && !IsNoEvent(e); }

} // namespace

// Adds nothing to the base class. Each table needs a fixture of its own so that its rows run only
// against the form they describe.
class DialogControl : public testing::TestWithParam<ControlRow> {};

TEST_P(DialogControl, MatchesDesign)
{
    // Every row gets a newly built form, so no test can depend on what another did. With no owner,
    // the form lives and dies with this scope.
    TZemtarDlg dlg(nullptr);
    CheckRow(dlg, GetParam());
}

// Produces one test per row, such as Design/DialogControl.MatchesDesign/BtnApply. A new row needs
// no further registration.
INSTANTIATE_TEST_SUITE_P(Design, DialogControl, testing::ValuesIn(DialogRows), RowName);

class AboutControl : public testing::TestWithParam<ControlRow> {};

TEST_P(AboutControl, MatchesDesign)
{
    TAboutBox about(nullptr);
    CheckRow(about, GetParam());
}

// The prefix Design can be used again because the fixture name keeps the two sets apart.
INSTANTIATE_TEST_SUITE_P(Design, AboutControl, testing::ValuesIn(AboutRows), RowName);

TEST(DialogDesign, FormAsDesigned)
{
    TZemtarDlg dlg(nullptr);
    EXPECT_EQ(dlg.Name, "ZemtarDlg");
    EXPECT_EQ(dlg.Caption(), "Ondrik Zemtar");
    EXPECT_EQ(dlg.BorderStyle, TFormBorderStyle::bsDialog);
    EXPECT_FALSE(dlg.BorderIcons);
    EXPECT_EQ(dlg.Left(), 339);
    EXPECT_EQ(dlg.Top(), 208);
    EXPECT_EQ(dlg.ClientWidth(), 204);
    // The two aligned children fill this height exactly: Notebook1 takes 249 pixels and TabSet1
    // the 19 below it. Changing one of the three means changing the others.
    EXPECT_EQ(dlg.ClientHeight(), 268);
    // This is the font that controls marked Inherited end up with, unless a parent in between,
    // such as HorzBox, sets its own.
    EXPECT_EQ(dlg.Font(), SansSerif(true, clWindowText));
    EXPECT_EQ(dlg.PixelsPerInch, 96);
    EXPECT_TRUE(dlg.ShowHint());
    EXPECT_EQ(dlg.HelpContext, 0);
    // The designed focus only; once the creation handler has run, the dialog opens with WidthBox
    // active instead.
    EXPECT_EQ(dlg.ActiveControl(), dlg.BtnExit);
    EXPECT_EQ(dlg.Icon.Width, 32);
    EXPECT_EQ(dlg.Icon.Height, 32);
    EXPECT_FALSE(dlg.Visible()) << "hidden until a frame is edited";
    // Checks that a handler is attached, not that it has run. The empty tab list tested further
    // down depends on it not having run.
    EXPECT_TRUE(IsHandled(dlg.OnCreate));
    EXPECT_TRUE(IsHandled(dlg.OnActivate));
}

// The row tests check each control's parent by name; this one adds the order among siblings and
// that no control lacks a row.
TEST(DialogDesign, ParentTreeFollowsTables)
{
    TZemtarDlg dlg(nullptr);
    CheckTreeAgainstRows(dlg, DialogRows);
    // Spelled out too: the order decides which Default or Cancel button a key presses.
    EXPECT_EQ(NamesOf(dlg.Controls()),
              (std::vector<std::string>{"TabSet1", "Notebook1", "BtnApply", "BtnExit", "BtnPrev", "BtnNext",
                                        "TextWrapCB", "TextMarksCB", "NumBox", "BtnRemove"}));
}

TEST(DialogDesign, NotebookPagesAsDesigned)
{
    TZemtarDlg dlg(nullptr);
    const auto& pages = dlg.Notebook1->Pages();
    // Has to be fatal, since the loop below indexes the pages up to 4.
    ASSERT_EQ(pages.size(), 5u);
    // The vector is built from a range to turn the page pointers into control pointers. Page order
    // and child order must agree.
    EXPECT_EQ(dlg.Notebook1->Controls(), std::vector<TControl*>(pages.begin(), pages.end()));

    struct PageRow {
        const char* caption;
        TGroupBox* box;
    };
    // The blanks around the captions are part of them. They are copied to the tabs at creation,
    // and the dialog's scripts select a tab by its full text.
    const PageRow rows[5] = {{" Width ", dlg.WidthBox},
                             {" Height ", dlg.HeightBox},
                             {"  Horz  ", dlg.HorzBox},
                             {"  Vert  ", dlg.VertBox},
                             {" ? ", dlg.HelpBox}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("page " + std::to_string(i));
        const TPage* page = pages[i];
        EXPECT_EQ(page->Name, "Page" + std::to_string(i));
        EXPECT_EQ(page->Caption(), rows[i].caption);
        EXPECT_EQ(page->Parent(), dlg.Notebook1);
        EXPECT_EQ(page->Left(), 0);
        EXPECT_EQ(page->Top(), 0);
        EXPECT_EQ(page->Width(), dlg.Notebook1->Width());
        EXPECT_EQ(page->Height(), dlg.Notebook1->Height());
        // Exactly one page is visible, and it must be the one PageIndex names below.
        EXPECT_EQ(page->Visible(), i == 4) << "designed on the ? page";
        EXPECT_EQ(page->Controls(), std::vector<TControl*>{rows[i].box});
    }
    EXPECT_EQ(dlg.Notebook1->PageIndex(), 4);
}

TEST(DialogDesign, OtherDesignedSettings)
{
    TZemtarDlg dlg(nullptr);
    EXPECT_EQ(dlg.TabSet1->Align(), TAlign::alBottom);
    EXPECT_EQ(dlg.TabSet1->StartMargin, 0);
    EXPECT_EQ(dlg.TabSet1->EndMargin, 0);
    EXPECT_TRUE(dlg.TabSet1->Tabs().empty()) << "creation copies the page captions";
    EXPECT_EQ(dlg.TabSet1->TabIndex(), -1);
    EXPECT_EQ(dlg.Notebook1->Align(), TAlign::alClient);

    EXPECT_TRUE(dlg.HintsCB->Checked());
    EXPECT_FALSE(dlg.TextWrapCB->Checked());
    EXPECT_FALSE(dlg.TextMarksCB->Checked());
    EXPECT_FALSE(dlg.VertMoveCB->Checked());
    EXPECT_FALSE(dlg.VertAnchorCB->Checked());

    EXPECT_EQ(dlg.Shape1->Shape, TShapeType::stRectangle);
    EXPECT_EQ(dlg.Shape1->BrushColor, clBlack);
    // These sizes have no place in a row, so the three spin buttons are checked here together.
    for (TSpinButton* sb : {dlg.NumSB1, dlg.NumSB2, dlg.NumSB3}) {
        SCOPED_TRACE(sb->Name);
        EXPECT_EQ(sb->UpGlyph.Width, 9);
        EXPECT_EQ(sb->UpGlyph.Height, 6);
        EXPECT_EQ(sb->DownGlyph.Width, 9);
        EXPECT_EQ(sb->DownGlyph.Height, 6);
    }
}

// A member wired to the wrong control would pass every name-based check.
TEST(DialogDesign, MembersNameTheirControlsInDeclaredOrder)
{
    TZemtarDlg dlg(nullptr);
    // Pairs the place of a member inside the dialog with the control it points to, so that both
    // declaration order and wiring can be checked.
    struct Member {
        const void* address;
        const TControl* control;
        const char* name;
    };
    // The parameter is a reference to the pointer member itself. Taken by value, its address would
    // be that of a temporary copy and the order check below would mean nothing.
    auto m = [](auto* const& member, const char* name) { return Member{&member, member, name}; };
    // Listed in the order the dialog class declares its members, which differs from the creation
    // order in DialogRows. Moving a member in the class means moving its line here.
    const Member members[] = {
        m(dlg.BtnApply, "BtnApply"),
        m(dlg.BtnExit, "BtnExit"),
        m(dlg.BtnPrev, "BtnPrev"),
        m(dlg.BtnNext, "BtnNext"),
        m(dlg.TextWrapCB, "TextWrapCB"),
        m(dlg.TextMarksCB, "TextMarksCB"),
        m(dlg.Notebook1, "Notebook1"),
        m(dlg.TabSet1, "TabSet1"),
        m(dlg.WidthBox, "WidthBox"),
        m(dlg.WidthBtn, "WidthBtn"),
        m(dlg.WidthLabel, "WidthLabel"),
        m(dlg.WidthGapBtn, "WidthGapBtn"),
        m(dlg.WidthGapLabel, "WidthGapLabel"),
        m(dlg.HeightBox, "HeightBox"),
        m(dlg.HeightDDB, "HeightDDB"),
        m(dlg.HeightBtn, "HeightBtn"),
        m(dlg.HeightLabel, "HeightLabel"),
        m(dlg.HeightGapBtn, "HeightGapBtn"),
        m(dlg.HeightGapLabel, "HeightGapLabel"),
        m(dlg.VertBox, "VertBox"),
        m(dlg.VertRelDDB, "VertRelDDB"),
        m(dlg.VertLabel1, "VertLabel1"),
        m(dlg.VertPosDDB, "VertPosDDB"),
        m(dlg.VertPosLbl, "VertPosLbl"),
        m(dlg.VertMoveCB, "VertMoveCB"),
        m(dlg.VertAnchorCB, "VertAnchorCB"),
        m(dlg.HorzBox, "HorzBox"),
        m(dlg.HorzLabel1, "HorzLabel1"),
        m(dlg.HorzRelDDB, "HorzRelDDB"),
        m(dlg.HorzPosLbl, "HorzPosLbl"),
        m(dlg.HorzPosDDB, "HorzPosDDB"),
        m(dlg.NumBox, "NumBox"),
        m(dlg.NumText, "NumText"),
        m(dlg.NumSB1, "NumSB1"),
        m(dlg.NumSB2, "NumSB2"),
        m(dlg.NumSB3, "NumSB3"),
        m(dlg.NumSetBtn, "NumSetBtn"),
        m(dlg.HelpBox, "HelpBox"),
        m(dlg.HintsCB, "HintsCB"),
        m(dlg.HelpBtn, "HelpBtn"),
        m(dlg.AboutBtn, "AboutBtn"),
        m(dlg.WidthDDB, "WidthDDB"),
        m(dlg.Shape1, "Shape1"),
        m(dlg.BtnRemove, "BtnRemove"),
    };
    // Ties the list to the table: a control added to one but not to the other makes the counts
    // differ.
    EXPECT_EQ(std::size(members), DialogRows.size());
    for (std::size_t i = 0; i < std::size(members); ++i) {
        SCOPED_TRACE(members[i].name);
        EXPECT_EQ(members[i].control, dlg.FindComponent(members[i].name));
        if (i > 0) {
            // Members declared later have higher addresses, so each address must exceed the one
            // before. std::less is used because it orders any two pointers, which the built-in
            // comparison does not promise.
            EXPECT_TRUE(std::less<const void*>()(members[i - 1].address, members[i].address));
        }
    }
}

// Only the listed events are handled; TextMarksCB in particular does nothing on click.
TEST(DialogDesign, HandlersBoundExactlyWhereDesigned)
{
    TZemtarDlg dlg(nullptr);
    // Each control with a row but not listed here must hold NoEvent itself; an event left empty
    // fails too. The names must be spelled as in the table, since the loop looks them up by row.
    const std::set<std::string> clickHandled = {"TabSet1",     "BtnApply",   "BtnExit",      "BtnPrev",      "BtnNext",
                                                "BtnRemove",   "TextWrapCB", "HintsCB",      "HelpBtn",      "AboutBtn",
                                                "HorzPosLbl",  "VertPosLbl", "VertMoveCB",   "VertAnchorCB", "WidthBtn",
                                                "WidthGapBtn", "HeightBtn",  "HeightGapBtn", "NumSetBtn"};
    for (const auto& row : DialogRows) {
        SCOPED_TRACE(row.name);
        auto* c = dynamic_cast<TControl*>(dlg.FindComponent(row.name));
        ASSERT_NE(c, nullptr);
        if (clickHandled.count(row.name)) {
            EXPECT_TRUE(IsHandled(c->OnClick));
        } else {
            EXPECT_TRUE(IsNoEvent(c->OnClick));
        }
        // Combo boxes react to a change of selection and not to a click, so they are missing from
        // the set above.
        if (auto* combo = dynamic_cast<TComboBox*>(c)) {
            EXPECT_TRUE(IsHandled(combo->OnChange));
        }
        // The two halves of a spin button have separate events, and both must be bound while its
        // OnClick stays NoEvent.
        if (auto* sb = dynamic_cast<TSpinButton*>(c)) {
            EXPECT_TRUE(IsHandled(sb->OnUpClick));
            EXPECT_TRUE(IsHandled(sb->OnDownClick));
        }
    }
}

TEST(AboutDesign, FormAsDesigned)
{
    TAboutBox about(nullptr);
    EXPECT_EQ(about.Name, "AboutBox");
    EXPECT_EQ(about.Caption(), "About");
    EXPECT_EQ(about.BorderStyle, TFormBorderStyle::bsDialog);
    EXPECT_FALSE(about.BorderIcons);
    EXPECT_EQ(about.Left(), 278);
    EXPECT_EQ(about.Top(), 200);
    EXPECT_EQ(about.ClientWidth(), 196);
    EXPECT_EQ(about.ClientHeight(), 113);
    EXPECT_EQ(about.Position, TPosition::poMainFormCenter);
    EXPECT_EQ(about.Font(), (TFont{"System", -13, false, clWindowText}));
    EXPECT_EQ(about.PixelsPerInch, 96);
    EXPECT_EQ(about.ActiveControl(), about.OKButton);
    EXPECT_FALSE(about.Visible()) << "created hidden";
    EXPECT_TRUE(IsNoEvent(about.OnCreate));
    EXPECT_TRUE(IsNoEvent(about.OnActivate));
    EXPECT_TRUE(IsHandled(about.OKButton->OnClick));

    EXPECT_EQ(about.Panel1->BevelInner, TBevelCut::bvRaised);
    EXPECT_EQ(about.Panel1->BevelOuter, TBevelCut::bvLowered);
    EXPECT_TRUE(about.ProgramIcon->Stretch);
    EXPECT_EQ(about.ProgramIcon->Picture.Width, 32);
    EXPECT_EQ(about.ProgramIcon->Picture.Height, 32);
    EXPECT_FALSE(about.RightsLabel->Caption().empty()) << "holds a rights notice";
}

// Covers both parents in the table, the form with its panel and button, and the panel with its
// icon and three labels.
TEST(AboutDesign, ParentTreeFollowsTable)
{
    TAboutBox about(nullptr);
    CheckTreeAgainstRows(about, AboutRows);
}
