#include "dialog/MainDlg.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "about/About.h"
#include "dialog/Glyphs.h"
#include "frame/FrameParams.h"
#include "frame/Measure.h"
#include "platform/HelpEngine.h"
#include "settings/Settings.h"
#include "zemtar/Zemtar.h"

using namespace vcl;

static_assert(mrNone == ZemtarResultNone && mrApply == ZemtarResultApply && mrExit == ZemtarResultExit &&
                  mrRemove == ZemtarResultRemove && mrPrevFrame == ZemtarResultPrevFrame &&
                  mrNextFrame == ZemtarResultNextFrame,
              "the host reads the dialog's results as its own");

// TabClick, HintsCBClick and DlgHelp work through this pointer and not through their own object,
// so it must be set before any of them runs.
TZemtarDlg* ZemtarDlg = nullptr;

namespace {

// Indexed by the selected item of HeightDDB: 1, At Least, gives "Min" and 2, Exactly, gives
// "Exact". Entry 0 only holds the place of Auto, for which HeightDDBChange leaves the caption
// alone.
const char* const HeightBtnCaptions[3] = {"", "Min", "Exact"};

// Brings the Exact item of a position list inside the bounds of its reference.
// The position text follows only while that item is the one selected, so it
// never names a number while the list shows a word. True when it wrote the
// position text.
bool KeepExactInBounds(TComboBox& list, int exactItem, TMeasureText& positionText, double low, double high)
{
    const double x = ParseNumber(list.Items()[exactItem]);
    const int k = list.ItemIndex();
    bool written = false;
    auto bringTo = [&](double bound) {
        list.SetItem(exactItem, FormatMeasure(bound).View());
        if (k == exactItem) {
            positionText = LeftChars(FormatNumber(bound, 6, 2, 255).View(), 7).View();
            list.SetItemIndex(exactItem);
            written = true;
        }
    };
    // Each bound is tested against the value as read, also when the two
    // are equal (both 0 before the host's first unit).
    if (x > high)
        bringTo(high);
    if (x < low)
        bringTo(low);
    return written;
}

// The host's texts as the position pickers show them.
bool SameText(std::string_view a, std::string_view b)
{
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a has. The casts are needed because std::tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool IsPositionNumber(std::string_view text)
{
    // Zero and negative distances fail the first test, so their first character decides: "0.00"
    // and "-1.50" both count as numbers.
    return ParseNumber(text) > 0 || (!text.empty() && (text[0] == '0' || text[0] == '-'));
}

// A number goes into the Exact item; then the list selects the item that
// reads as the text, if any.
void LoadPositionPicker(TComboBox& list, int exactItem, std::string_view text)
{
    // The number has to be in the list before the search, or no item would match it. For "1.50"
    // the Exact item becomes "1.50" and is then found and selected. A word leaves that item as it
    // was, possibly with an earlier frame's number, and a word not in the list selects nothing.
    if (IsPositionNumber(text))
        list.SetItem(exactItem, text);
    const auto& items = list.Items();
    auto it = std::find_if(items.begin(), items.end(), [&](const std::string& item) { return SameText(item, text); });
    list.SetItemIndex(it == items.end() ? -1 : static_cast<int>(it - items.begin()));
}

} // namespace

const TZemtarDlg::TAxis TZemtarDlg::HorzAxis{.Name = "Horz",
                                             .RelDDB = &TZemtarDlg::HorzRelDDB,
                                             .PosDDB = &TZemtarDlg::HorzPosDDB,
                                             .PosLbl = &TZemtarDlg::HorzPosLbl,
                                             .ExactItem = HorzExactItem,
                                             .Rel = &TFrameParams::HorzRel,
                                             .PosText = &TFrameParams::HorzPosText,
                                             .Target = TEditTarget::etHorzPos,
                                             .MoveCB = nullptr};
const TZemtarDlg::TAxis TZemtarDlg::VertAxis{.Name = "Vert",
                                             .RelDDB = &TZemtarDlg::VertRelDDB,
                                             .PosDDB = &TZemtarDlg::VertPosDDB,
                                             .PosLbl = &TZemtarDlg::VertPosLbl,
                                             .ExactItem = VertExactItem,
                                             .Rel = &TFrameParams::VertRel,
                                             .PosText = &TFrameParams::VertPosText,
                                             .Target = TEditTarget::etVertPos,
                                             .MoveCB = &TZemtarDlg::VertMoveCB};

const TZemtarDlg::TEditTargetRow TZemtarDlg::EditTargets[6] = {
    {TEditTarget::etWidth, &TFrameParams::WidthText, &TZemtarDlg::WidthLabel, nullptr, " Exact Width ", true},
    {TEditTarget::etHorzGap, &TFrameParams::HorzGapText, &TZemtarDlg::WidthGapLabel, nullptr, " Horz Gap ", false},
    {TEditTarget::etHeight, &TFrameParams::HeightText, &TZemtarDlg::HeightLabel, nullptr, nullptr, true},
    {TEditTarget::etVertGap, &TFrameParams::VertGapText, &TZemtarDlg::HeightGapLabel, nullptr, " Vert Gap ", false},
    {TEditTarget::etHorzPos, &TFrameParams::HorzPosText, nullptr, &HorzAxis, nullptr, false},
    {TEditTarget::etVertPos, &TFrameParams::VertPosText, nullptr, &VertAxis, nullptr, false},
};

const TZemtarDlg::TEditTargetRow* TZemtarDlg::EditTargetRow(TEditTarget target)
{
    for (const TEditTargetRow& row : EditTargets)
        if (row.Target == target)
            return &row;
    return nullptr;
}

TZemtarDlg::TZemtarDlg(TComponent* owner) : TForm(owner)
{
    Name = "ZemtarDlg";
    CreateControls();
    BindHandlers();
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
}

TZemtarDlg::~TZemtarDlg()
{
    // Typing lives in this window's number field and ends with it.
    NumberEditor.EndTyping();
    if (ZemtarDlg == this)
        ZemtarDlg = nullptr;
}

void TZemtarDlg::CreateControls()
{
    SetCaption("Ondrik Zemtar");
    BorderStyle = TFormBorderStyle::bsDialog;
    BorderIcons = false;
    SetFont(SansSerif(true, clWindowText));
    SetBounds(339, 208, 0, 0);
    SetClientSize(204, 268);
    PixelsPerInch = 96;
    Icon = glyphs::DialogIcon();

    const TFont plain = SansSerif(false, clBlack);
    const TFont plainText = SansSerif(false, clWindowText);
    auto place = [](TControl* c, int l, int t, int w, int h) { c->SetBounds(l, t, w, h); };
    auto bitBtn = [&](TWinControl* parent, const char* name, int l, int t, int w, int h, const char* caption,
                      const char* hint, int tabOrder) {
        auto* b = Make<TBitBtn>(this, parent, name);
        place(b, l, t, w, h);
        b->SetCaption(caption);
        b->SetHint(hint);
        b->TabOrder = tabOrder;
        b->Style = TButtonStyle::bsNew;
        return b;
    };
    auto combo = [&](TWinControl* parent, const char* name, int l, int t, const char* hint, int tabOrder,
                     std::vector<std::string> items) {
        auto* c = Make<TComboBox>(this, parent, name);
        place(c, l, t, 80, 21);
        c->SetHint(hint);
        c->TabOrder = tabOrder;
        c->SetFont(plain);
        c->SetItems(std::move(items));
        return c;
    };
    auto label = [&](TWinControl* parent, const char* name, int l, int t, int w, int h, const char* caption,
                     const char* hint, const TFont& font) {
        auto* c = Make<TLabel>(this, parent, name);
        place(c, l, t, w, h);
        c->SetCaption(caption);
        c->SetHint(hint);
        c->SetFont(font);
        return c;
    };
    auto check = [&](TWinControl* parent, const char* name, int l, int t, int w, int h, const char* caption,
                     const char* hint, int tabOrder) {
        auto* c = Make<TCheckBox>(this, parent, name);
        place(c, l, t, w, h);
        c->SetCaption(caption);
        c->SetHint(hint);
        c->TabOrder = tabOrder;
        c->SetFont(plain);
        return c;
    };
    auto group = [&](TWinControl* parent, const char* name, const char* caption, int helpContext) {
        auto* g = Make<TGroupBox>(this, parent, name);
        place(g, 6, 4, 128, 93);
        g->SetCaption(caption);
        g->HelpContext = helpContext;
        g->TabOrder = 0;
        return g;
    };

    TabSet1 = Make<TTabSet>(this, this, "TabSet1");
    place(TabSet1, 0, 249, 204, 19);
    TabSet1->SetHint("Select settings group");
    TabSet1->SetAlign(TAlign::alBottom);
    TabSet1->StartMargin = 0;
    TabSet1->EndMargin = 0;
    TabSet1->SetFont(plain);

    Notebook1 = Make<TNotebook>(this, this, "Notebook1");
    place(Notebook1, 0, 0, 204, 249);
    Notebook1->SetAlign(TAlign::alClient);
    Notebook1->HelpContext = 201;
    Notebook1->TabOrder = 1;
    TPage* pages[5];
    const char* captions[5] = {" Width ", " Height ", "  Horz  ", "  Vert  ", " ? "};
    for (int i = 0; i < 5; ++i) {
        pages[i] = Notebook1->AddPage(captions[i]);
        pages[i]->Name = std::string("Page") + std::to_string(i);
    }

    // " Width "
    WidthBox = group(pages[0], "WidthBox", " Width ", 301);
    WidthGapLabel = label(WidthBox, "WidthGapLabel", 72, 69, 30, 13, "= 0.00", "Current horizontal gap", plainText);
    WidthGapLabel->Transparent = true;
    WidthLabel = label(WidthBox, "WidthLabel", 72, 47, 30, 13, "= 1.00", "Current width", plainText);
    WidthLabel->Transparent = true;
    WidthGapBtn = bitBtn(WidthBox, "WidthGapBtn", 20, 66, 48, 19, "Gap",
                         "Set distance from sides of frame to surrounding text", 2);
    WidthBtn = bitBtn(WidthBox, "WidthBtn", 20, 44, 48, 19, "Exact", "Set width of frame", 1);
    WidthDDB = combo(WidthBox, "WidthDDB", 20, 18, "Select width formatting", 0, {"Auto", "Exactly"});

    // " Height "
    HeightBox = group(pages[1], "HeightBox", " Height ", 401);
    HeightLabel = label(HeightBox, "HeightLabel", 72, 47, 30, 13, "= 1.00", "Current height", plainText);
    HeightGapLabel = label(HeightBox, "HeightGapLabel", 72, 69, 30, 13, "= 0.00", "Current vertical gap", plainText);
    HeightBtn = bitBtn(HeightBox, "HeightBtn", 20, 44, 48, 19, "Exact", "Set height of frame", 1);
    HeightGapBtn = bitBtn(HeightBox, "HeightGapBtn", 20, 66, 48, 19, "Gap",
                          "Set distance from top and bottom of frame to surrounding text", 2);
    HeightDDB = combo(HeightBox, "HeightDDB", 20, 18, "Select height formatting", 0, {"Auto", "At Least", "Exactly"});
    for (auto* b : {WidthGapBtn, WidthBtn, HeightBtn, HeightGapBtn}) {
        b->SetGlyph(glyphs::Arrow());
        b->SetMargin(3);
        b->SetSpacing(1);
    }

    // "  Horz  "
    HorzBox = group(pages[2], "HorzBox", " Horizontal ", 501);
    HorzBox->SetFont(SansSerif(true, clBlack));
    HorzLabel1 = label(HorzBox, "HorzLabel1", 8, 22, 24, 13, "Rel:", "", plain);
    HorzLabel1->Alignment = TAlignment::taRightJustify;
    HorzPosLbl = label(HorzBox, "HorzPosLbl", 11, 48, 21, 13, "Pos:", "", plain);
    HorzPosLbl->Alignment = TAlignment::taRightJustify;
    HorzPosLbl->Color = clBtnFace;
    HorzRelDDB = combo(HorzBox, "HorzRelDDB", 36, 18, "Select reference object for horizontal position", 0,
                       {"Margin", "Page", "Column"});
    HorzPosDDB = combo(HorzBox, "HorzPosDDB", 36, 44, "Select horizontal position relative to reference object", 1,
                       {"Left", "Right", "Center", "Inside", "Outside", "Exact"});

    // "  Vert  "
    VertBox = group(pages[3], "VertBox", " Vertical ", 601);
    VertLabel1 = label(VertBox, "VertLabel1", 8, 22, 24, 13, "Rel:", "", plain);
    VertLabel1->Alignment = TAlignment::taRightJustify;
    VertPosLbl = label(VertBox, "VertPosLbl", 8, 48, 24, 13, "Pos:", "", plain);
    VertPosLbl->Alignment = TAlignment::taRightJustify;
    VertRelDDB = combo(VertBox, "VertRelDDB", 36, 18, "Select reference object for vertical position", 0,
                       {"Margin", "Page", "Paragraph"});
    VertAnchorCB =
        check(VertBox, "VertAnchorCB", 72, 70, 42, 17, "Lock", "Lock frame to paragraph that contains its anchor", 3);
    VertPosDDB = combo(VertBox, "VertPosDDB", 36, 44, "Select vertical position relative to reference object", 1,
                       {"Top", "Bottom", "Center", "Exact"});
    VertMoveCB = check(VertBox, "VertMoveCB", 20, 70, 46, 17, "Move",
                       "Move vertically with paragraph (select paragraph as reference object)", 2);

    // " ? "
    HelpBox = group(pages[4], "HelpBox", " Info ", 104);
    HintsCB = check(HelpBox, "HintsCB", 28, 16, 85, 17, " Show Hints", "Turn these hints on and off", 0);
    HintsCB->SetChecked(true, TCallback::Skip); // as designed
    HelpBtn = bitBtn(HelpBox, "HelpBtn", 28, 37, 65, 22, "&Help", "Access on-line help", 1);
    HelpBtn->HelpContext = 101;
    HelpBtn->SetGlyph(glyphs::Question());
    AboutBtn = bitBtn(HelpBox, "AboutBtn", 28, 63, 65, 22, "About", "Access About Dialog Box", 2);
    AboutBtn->Cancel = true;
    AboutBtn->SetGlyph(glyphs::Page());
    Notebook1->SetPageIndex(4);

    // The right-hand column and the number editor.
    BtnApply = bitBtn(this, "BtnApply", 139, 33, 30, 26, "", "Apply current settings to the selected frame", 2);
    BtnApply->SetDefault(true);
    BtnApply->ModalResult = mrApply;
    BtnApply->SetFont(plain);
    BtnApply->SetGlyph(glyphs::Frame());
    BtnApply->SetNumGlyphs(2);
    BtnApply->SetSpacing(0);
    BtnExit = bitBtn(this, "BtnExit", 139, 4, 30, 26, "", "Exit Pelmora Zemtar", 3);
    BtnExit->Cancel = true;
    BtnExit->ModalResult = mrExit;
    BtnExit->SetFont(plainText);
    BtnExit->SetGlyph(glyphs::Tick());
    BtnExit->SetSpacing(1);
    BtnPrev = bitBtn(this, "BtnPrev", 172, 4, 30, 16, "", "Go to the previous frame", 4);
    BtnPrev->SetFont(plainText);
    BtnPrev->SetGlyph(glyphs::Up());
    BtnPrev->SetSpacing(2);
    BtnNext = bitBtn(this, "BtnNext", 172, 20, 30, 16, "", "Go to the next frame", 5);
    BtnNext->SetFont(plain);
    BtnNext->SetGlyph(glyphs::Down());
    BtnNext->SetSpacing(2);
    TextWrapCB = check(this, "TextWrapCB", 141, 63, 49, 17, "Wrap", "Wrap text around frame", 7);
    TextMarksCB = check(this, "TextMarksCB", 141, 81, 53, 17, "Marks", "Show Word's text marks", 8);

    NumBox = Make<TGroupBox>(this, this, "NumBox");
    place(NumBox, 6, 150, 128, 93);
    NumBox->SetCaption(" Set ");
    NumBox->TabOrder = 9;
    NumBox->SetVisible(false);
    // The page's controls under the open editor are out of the keyboard's reach.
    NumBox->Overlay = true;
    NumText = label(NumBox, "NumText", 33, 21, 31, 16, "##.##", "", SansSerif(false, clBlack, -13));
    NumText->Alignment = TAlignment::taRightJustify;
    Shape1 = Make<TShape>(this, NumBox, "Shape1");
    place(Shape1, 35, 56, 3, 3);
    Shape1->BrushColor = clBlack;
    const char* spinHints[3] = {"+-1.0", "+-0.10", "+-0.01"};
    const int spinLeft[3] = {14, 41, 63};
    TSpinButton* spins[3];
    for (int i = 0; i < 3; ++i) {
        spins[i] = Make<TSpinButton>(this, NumBox, "NumSB" + std::to_string(i + 1));
        place(spins[i], spinLeft[i], 42, 19, 31);
        spins[i]->SetHint(spinHints[i]);
        spins[i]->TabOrder = i;
        spins[i]->SetUpGlyph(glyphs::SpinUp());
        spins[i]->SetDownGlyph(glyphs::SpinDown());
    }
    NumSB1 = spins[0];
    NumSB2 = spins[1];
    NumSB3 = spins[2];
    NumSetBtn = bitBtn(NumBox, "NumSetBtn", 91, 34, 25, 24, "", "Return to settings group", 3);
    NumSetBtn->SetDefault(true);
    NumSetBtn->SetGlyph(glyphs::Tick());

    BtnRemove = bitBtn(this, "BtnRemove", 172, 39, 30, 20, "", "Remove the selected frame", 6);
    BtnRemove->SetGlyph(glyphs::Bin());

    // Each label belongs to what it names or measures, for assistive tools.
    for (auto [label, control] : std::initializer_list<std::pair<TLabel*, TWinControl*>>{{WidthLabel, WidthBtn},
                                                                                         {WidthGapLabel, WidthGapBtn},
                                                                                         {HeightLabel, HeightBtn},
                                                                                         {HeightGapLabel, HeightGapBtn},
                                                                                         {HorzLabel1, HorzRelDDB},
                                                                                         {HorzPosLbl, HorzPosDDB},
                                                                                         {VertLabel1, VertRelDDB},
                                                                                         {VertPosLbl, VertPosDDB},
                                                                                         {NumText, NumBox}})
        label->FocusControl = control;
    ShowSpinSteps();

    SetActiveControl(BtnExit);
}

void TZemtarDlg::BindHandlers()
{
    auto bind = [this](void (TZemtarDlg::*h)(TObject*)) { return [this, h](TObject* s) { (this->*h)(s); }; };
    TabSet1->OnClick = bind(&TZemtarDlg::TabClick);
    BtnApply->OnClick = bind(&TZemtarDlg::BtnApplyClick);
    BtnExit->OnClick = bind(&TZemtarDlg::BtnExitClick);
    BtnPrev->OnClick = bind(&TZemtarDlg::BtnPrevClick);
    BtnNext->OnClick = bind(&TZemtarDlg::BtnNextClick);
    BtnRemove->OnClick = bind(&TZemtarDlg::BtnRemoveClick);
    TextWrapCB->OnClick = bind(&TZemtarDlg::TextWrapCBClick);
    HintsCB->OnClick = bind(&TZemtarDlg::HintsCBClick);
    HelpBtn->OnClick = bind(&TZemtarDlg::HelpBtnClick);
    AboutBtn->OnClick = bind(&TZemtarDlg::AboutBtnClick);
    WidthDDB->OnChange = bind(&TZemtarDlg::WidthDDBChange);
    HeightDDB->OnChange = bind(&TZemtarDlg::HeightDDBChange);
    HorzRelDDB->OnChange = bind(&TZemtarDlg::HorzRelDDBChange);
    HorzPosDDB->OnChange = bind(&TZemtarDlg::HorzPosDDBChange);
    HorzPosLbl->OnClick = bind(&TZemtarDlg::HorzPosLblClick);
    VertRelDDB->OnChange = bind(&TZemtarDlg::VertRelDDBChange);
    VertPosDDB->OnChange = bind(&TZemtarDlg::VertPosDDBChange);
    VertPosLbl->OnClick = bind(&TZemtarDlg::VertPosLblClick);
    VertMoveCB->OnClick = bind(&TZemtarDlg::VertMoveCBClick);
    VertAnchorCB->OnClick = bind(&TZemtarDlg::VertAnchorCBClick);
    WidthBtn->OnClick = bind(&TZemtarDlg::WidthBtnClick);
    WidthGapBtn->OnClick = bind(&TZemtarDlg::WidthGapBtnClick);
    HeightBtn->OnClick = bind(&TZemtarDlg::HeightBtnClick);
    HeightGapBtn->OnClick = bind(&TZemtarDlg::HeightGapBtnClick);
    NumSB1->OnUpClick = bind(&TZemtarDlg::NumSB1UpClick);
    NumSB1->OnDownClick = bind(&TZemtarDlg::NumSB1DownClick);
    NumSB2->OnUpClick = bind(&TZemtarDlg::NumSB2UpClick);
    NumSB2->OnDownClick = bind(&TZemtarDlg::NumSB2DownClick);
    NumSB3->OnUpClick = bind(&TZemtarDlg::NumSB3UpClick);
    NumSB3->OnDownClick = bind(&TZemtarDlg::NumSB3DownClick);
    NumSetBtn->OnClick = bind(&TZemtarDlg::NumSetBtnClick);
    NumBox->OnKeyPress = [this](TObject* s, char key) { NumBoxKeyPress(s, key); };
}

// ---- Creation and activation

void TZemtarDlg::FormCreate(TObject*)
{
    const std::string& exeName = Application().ExeName();
    ModuleDir = DirectoryOf(exeName);
    const std::string stem = ModuleStemOf(exeName);
    Application().HelpFile = stem + "HLP";
    SettingsFile = std::make_unique<TIniFile>(stem + "INI");

    MsgDlgButtonStyle = TButtonStyle::bsNew;

    for (TControl* c : std::initializer_list<TControl*>{WidthDDB, WidthBtn, WidthGapBtn})
        c->HelpContext = WidthBox->HelpContext;

    std::vector<std::string> tabs;
    for (auto* page : Notebook1->Pages())
        tabs.push_back(page->Caption());
    TabSet1->SetTabs(std::move(tabs));

    // One reading of the file for every value: a file that another program
    // keeps locked costs the opening one wait.
    SettingsFile->BeginRead();
    TextMarksCB->SetChecked(SettingsFile->ReadBool(SettingsSection, "TextMarks", false));
    HintsCB->SetChecked(SettingsFile->ReadBool(SettingsSection, "ShowHints", true));

    SetHeight(Scaled(148));
    SetWidth(Scaled(212));

    SetLeft(Low16(SettingsFile->ReadInteger(SettingsSection, "Left", -1)));
    SetTop(Low16(SettingsFile->ReadInteger(SettingsSection, "Top", -1)));
    SettingsFile->EndRead();
    if (!FitsOnScreen(Left(), Top(), Width(), Height(), Screen().Width(), Screen().Height()))
        Position = TPosition::poScreenCenter;
}

void TZemtarDlg::FormActivate(TObject*)
{
    // Coming back to this dialog dismisses the About box by pressing its OK button from code.
    if (AboutBox)
        AboutBox->OKButtonClick(this);
}

// ---- Tabs and commands

void TZemtarDlg::TabClick(TObject*)
{
    int tab = TabSet1->TabIndex();
    Notebook1->SetPageIndex(tab);
    // Leaving the page ends an edit that was not confirmed: a later Apply
    // must not write a value the user no longer sees.
    EndEdit();
    TGroupBox* boxes[5] = {WidthBox, HeightBox, HorzBox, VertBox, HelpBox};
    if (tab >= 0 && tab < 5)
        SetActiveControl(boxes[tab]);
    ToggleGlobalControls(tab != HelpTabIndex);
}

void TZemtarDlg::ToggleGlobalControls(bool enable)
{
    // BtnExit is left out on purpose of this list's effect: the dialog can still be closed while
    // the commands that act on a frame are disabled.
    for (TControl* c : std::initializer_list<TControl*>{BtnApply, BtnPrev, BtnNext, BtnRemove, TextWrapCB, TextMarksCB})
        c->SetEnabled(enable);
}

void TZemtarDlg::BtnApplyClick(TObject*)
{
    const TShortString before = NumberEditor.Shown();
    NumberEditor.Apply();
    ShowChangedNumText(before);
}

void TZemtarDlg::BtnExitClick(TObject*)
{
    // One change of the file: two hosts leaving at once never leave the
    // place of one with the other's Top.
    SettingsFile->WriteIntegers(SettingsSection,
                                {{"Left", Left()}, {"Top", Top()}, {"ShowHints", HintsCB->Checked() ? 1 : 0}});
}

void TZemtarDlg::BtnRemoveClick(TObject*)
{
    if (MessageDlg("Remove selected frame", TMsgDlgType::mtConfirmation, mbYes | mbNo | mbHelp, RemoveHelpContext) ==
        mrYes)
        ModalResult = mrRemove;
}

// This and BtnNextClick do not move between frames themselves; the result only tells the code
// running the dialog which way to go.
void TZemtarDlg::BtnPrevClick(TObject*) { ModalResult = mrPrevFrame; }

void TZemtarDlg::BtnNextClick(TObject*) { ModalResult = mrNextFrame; }

void TZemtarDlg::TextWrapCBClick(TObject*) { FrameParams.Wrap = TextWrapCB->Checked() ? 1 : 0; }

void TZemtarDlg::HintsCBClick(TObject*) { SetShowHint(HintsCB->Checked()); }

void TZemtarDlg::HelpBtnClick(TObject*) { DlgHelp(platform::HelpCommandContents, 0); }

void TZemtarDlg::DlgHelp(std::uint16_t command, std::uint32_t data)
{
    // The whole help file name goes to the engine: today's paths are long.
    HelpCommand(Application().HelpFile, command, data);
}

void TZemtarDlg::AboutBtnClick(TObject*)
{
    if (AboutBox)
        AboutBox->Show();
}

// ---- The number editor

void TZemtarDlg::WidthBtnClick(TObject*) { OpenEditor(TEditTarget::etWidth); }

void TZemtarDlg::WidthGapBtnClick(TObject*) { OpenEditor(TEditTarget::etHorzGap); }

void TZemtarDlg::HeightBtnClick(TObject*) { OpenEditor(TEditTarget::etHeight); }

void TZemtarDlg::HeightGapBtnClick(TObject*) { OpenEditor(TEditTarget::etVertGap); }

std::optional<std::string> TZemtarDlg::EditorCaption(const TEditTargetRow& row) const
{
    if (row.Caption)
        return row.Caption;
    if (row.Axis)
        return std::string(" ") + row.Axis->Name + " / " + (this->*row.Axis->RelDDB)->Text() + " ";
    // A rule the list does not know keeps the caption shown before.
    if (FrameParams.HeightRule == HeightAtLeast)
        return " Minimum Height ";
    if (FrameParams.HeightRule == HeightExactly)
        return " Exact Height ";
    return std::nullopt;
}

void TZemtarDlg::OpenEditor(TEditTarget target)
{
    const TEditTargetRow& row = *EditTargetRow(target);
    NumberEditor.Begin(row.Target, row.Text);
    if (const auto caption = EditorCaption(row))
        NumBox->SetCaption(*caption);
    const TBounds bounds =
        row.Axis ? AxisBounds(*row.Axis) : TBounds{row.AtLeastMinSize ? FrameParams.MinSize : 0, FrameParams.MaxSize};
    NumberEditor.SetBounds(bounds.Low, bounds.High);
    NumberEditor.Open(ParseNumber((FrameParams.*row.Text).View()));
    ShowNumText();
    ShowSpinSteps();
    NumBox->SetTop(WidthBox->Top());
    NumBox->SetVisible(true);
}

void TZemtarDlg::ShowNumText() { NumText->SetCaption(NumberEditor.Shown()); }

void TZemtarDlg::ShowChangedNumText(const TShortString& before)
{
    // A window made while an edit stayed open keeps its own text until the
    // editor opens in it.
    if (NumberEditor.Shown() != before.View())
        ShowNumText();
}

void TZemtarDlg::ShowSpinSteps()
{
    const int scale[3] = {100, 10, 1};
    TSpinButton* spins[3] = {NumSB1, NumSB2, NumSB3};
    for (int i = 0; i < 3; ++i)
        spins[i]->SetStepText(TNumberEditor::SpinStepText(scale[i]));
}

void TZemtarDlg::NumSBClick(double step)
{
    NumberEditor.Step(step);
    ShowNumText();
}

void TZemtarDlg::NumSB1UpClick(TObject*) { NumSBClick(TNumberEditor::SpinStep(100)); }
void TZemtarDlg::NumSB1DownClick(TObject*) { NumSBClick(-TNumberEditor::SpinStep(100)); }
void TZemtarDlg::NumSB2UpClick(TObject*) { NumSBClick(TNumberEditor::SpinStep(10)); }
void TZemtarDlg::NumSB2DownClick(TObject*) { NumSBClick(-TNumberEditor::SpinStep(10)); }
void TZemtarDlg::NumSB3UpClick(TObject*) { NumSBClick(TNumberEditor::SpinStep(1)); }
void TZemtarDlg::NumSB3DownClick(TObject*) { NumSBClick(-TNumberEditor::SpinStep(1)); }

void TZemtarDlg::NumBoxKeyPress(TObject*, char key)
{
    if (NumBox->Visible() && NumberEditor.KeyPress(key))
        ShowNumText();
}

void TZemtarDlg::NumSetBtnClick(TObject*)
{
    const TEditTarget target = NumberEditor.Target();
    const TShortString before = NumberEditor.Shown();
    const std::string s = NumberEditor.Confirm();
    ShowChangedNumText(before);
    if (const TEditTargetRow* row = EditTargetRow(target)) {
        if (row->Label) {
            (this->*row->Label)->SetCaption("= " + s);
        } else {
            TComboBox* list = this->*row->Axis->PosDDB;
            list->SetItem(row->Axis->ExactItem, s);
            list->SetItemIndex(row->Axis->ExactItem);
        }
    }
    NumBox->SetVisible(false);
}

void TZemtarDlg::EndEdit()
{
    const TShortString before = NumberEditor.Shown();
    NumberEditor.Cancel();
    ShowChangedNumText(before);
    NumBox->SetVisible(false);
}

void TZemtarDlg::TargetTextStored(TEditTarget target)
{
    const TShortString before = NumberEditor.Shown();
    NumberEditor.TargetTextStored(target);
    ShowChangedNumText(before);
}

void TargetTextStored(TEditTarget target)
{
    if (ZemtarDlg)
        ZemtarDlg->TargetTextStored(target);
    else
        NumberEditor.TargetTextStored(target);
}

// ---- Size rules

void TZemtarDlg::WidthDDBChange(TObject*)
{
    // Index 0 is Auto, where there is no width to set, so the button works only for Exactly.
    // ShowFrameParams also calls this directly to bring the button into line with a loaded frame.
    int index = WidthDDB->ItemIndex();
    // A rule the list does not know stays as the host gave it.
    WidthBtn->SetEnabled(index > 0);
    if (index >= 0)
        FrameParams.WidthRule = static_cast<std::int8_t>(index);
}

void TZemtarDlg::HeightDDBChange(TObject*)
{
    int index = HeightDDB->ItemIndex();
    HeightBtn->SetEnabled(index > 0);
    // Also keeps -1, which means no selection, from being used as an index into the captions.
    if (index > 0)
        HeightBtn->SetCaption(HeightBtnCaptions[index]);
    if (index >= 0)
        FrameParams.HeightRule = static_cast<std::uint8_t>(index);
}

// ---- Position pickers

void TZemtarDlg::HorzRelDDBChange(TObject*) { RelDDBChange(HorzAxis); }
void TZemtarDlg::HorzPosDDBChange(TObject*) { PosDDBChange(HorzAxis); }
void TZemtarDlg::HorzPosLblClick(TObject*) { PosLblClick(HorzAxis); }
void TZemtarDlg::VertRelDDBChange(TObject*) { RelDDBChange(VertAxis); }
void TZemtarDlg::VertPosDDBChange(TObject*) { PosDDBChange(VertAxis); }
void TZemtarDlg::VertPosLblClick(TObject*) { PosLblClick(VertAxis); }

TZemtarDlg::TBounds TZemtarDlg::AxisBounds(const TAxis& axis)
{
    return {FrameParams.*axis.Rel == RelPage ? 0 : -FrameParams.MaxSize, FrameParams.MaxSize};
}

void TZemtarDlg::RelDDBChange(const TAxis& axis)
{
    TComboBox* rel = this->*axis.RelDDB;
    FrameParams.*axis.Rel = static_cast<std::uint8_t>(rel->ItemIndex());
    const TBounds bounds = AxisBounds(axis);
    // An open edit of this position steps inside its new reference's bounds.
    if (NumberEditor.Target() == axis.Target)
        NumberEditor.SetBounds(bounds.Low, bounds.High);
    if (KeepExactInBounds(*(this->*axis.PosDDB), axis.ExactItem, FrameParams.*axis.PosText, bounds.Low, bounds.High))
        TargetTextStored(axis.Target);
    if (!axis.MoveCB)
        return;
    TCheckBox* move = this->*axis.MoveCB;
    if (rel->ItemIndex() == RelParagraph) {
        SelectParagraphTop(axis);
        move->SetChecked(true);
        FrameParams.MoveWithText = 1;
    } else {
        move->SetChecked(false);
        FrameParams.MoveWithText = 0;
    }
}

void TZemtarDlg::PosDDBChange(const TAxis& axis)
{
    TComboBox* pos = this->*axis.PosDDB;
    // A pick in the list ends an edit of its exact position left unconfirmed.
    if (NumberEditor.Target() == axis.Target)
        EndEdit();
    FrameParams.*axis.PosText = LeftChars(TrimLeading(pos->Text()).View(), 7).View();
    if (pos->ItemIndex() == axis.ExactItem) {
        OpenEditor(axis.Target);
    } else if (axis.MoveCB) {
        LeaveParagraph(axis);
        (this->*axis.MoveCB)->SetChecked(false);
        FrameParams.MoveWithText = 0;
    }
    ShowPosLbl(axis);
}

void TZemtarDlg::PosLblClick(const TAxis& axis)
{
    if ((this->*axis.PosDDB)->ItemIndex() == axis.ExactItem)
        PosDDBChange(axis);
}

void TZemtarDlg::ShowPosLbl(const TAxis& axis)
{
    const bool exact = (this->*axis.PosDDB)->ItemIndex() == axis.ExactItem;
    TLabel* label = this->*axis.PosLbl;
    label->SetCursor(exact ? crDrag : crDefault);
    label->SetHint(exact ? "Set distance from " + (this->*axis.RelDDB)->Text() : std::string());
}

void TZemtarDlg::SelectParagraphTop(const TAxis& axis)
{
    TComboBox* pos = this->*axis.PosDDB;
    if (pos->Items()[axis.ExactItem] == "Exact")
        pos->SetItem(axis.ExactItem, FormatMeasure(0).View());
    pos->SetItemIndex(axis.ExactItem);
    FrameParams.*axis.PosText = LeftChars(TrimLeading(pos->Items()[axis.ExactItem]).View(), 7).View();
    TargetTextStored(axis.Target);
}

void TZemtarDlg::LeaveParagraph(const TAxis& axis)
{
    TComboBox* rel = this->*axis.RelDDB;
    if (rel->ItemIndex() == RelParagraph) {
        rel->SetItemIndex(RelMargin);
        FrameParams.*axis.Rel = RelMargin;
    }
}

void TZemtarDlg::VertMoveCBClick(TObject*)
{
    FrameParams.MoveWithText = VertMoveCB->Checked() ? 1 : 0;
    if (VertMoveCB->Checked()) {
        // Store what the lists are made to show, as picking Paragraph does.
        VertRelDDB->SetItemIndex(RelParagraph);
        FrameParams.VertRel = RelParagraph;
        SelectParagraphTop(VertAxis);
        FrameParams.MoveWithText = 1;
    } else {
        LeaveParagraph(VertAxis);
        FrameParams.MoveWithText = 0;
    }
}

void TZemtarDlg::VertAnchorCBClick(TObject*) { FrameParams.LockAnchor = VertAnchorCB->Checked() ? 1 : 0; }

void TZemtarDlg::ShowFrameParams(const TFrameParams& p)
{
    TextWrapCB->SetChecked(p.Wrap != 0);
    WidthDDB->SetItemIndex(p.WidthRule);
    WidthDDBChange(WidthDDB);
    WidthLabel->SetCaption("= " + p.WidthText.Str());
    WidthGapLabel->SetCaption("= " + p.HorzGapText.Str());
    HeightDDB->SetItemIndex(p.HeightRule);
    HeightDDBChange(HeightDDB);
    HeightLabel->SetCaption("= " + p.HeightText.Str());
    HeightGapLabel->SetCaption("= " + p.VertGapText.Str());
    for (const TAxis* axis : {&HorzAxis, &VertAxis}) {
        LoadPositionPicker(*(this->*axis->PosDDB), axis->ExactItem, (p.*axis->PosText).View());
        (this->*axis->RelDDB)->SetItemIndex(p.*axis->Rel);
    }
    // Ticking Move selects the Exact item; with a word for this frame's
    // position that item may still show another frame's distance, which
    // must not reach the host unseen: the frame sits at its paragraph's top.
    if (p.MoveWithText != 0 && !VertMoveCB->Checked() && !IsPositionNumber(p.VertPosText.View()))
        VertPosDDB->SetItem(VertExactItem, FormatMeasure(0).View());
    VertMoveCB->SetChecked(p.MoveWithText != 0);
    VertAnchorCB->SetChecked(p.LockAnchor != 0);
    ShowPosLbl(HorzAxis);
    ShowPosLbl(VertAxis);
    ShowSpinSteps();
}

bool TZemtarDlg::TextMarksShown() const { return TextMarksCB->Checked(); }
