#pragma once
// The frame dialog: one compact window in which the user edits the settings of
// one frame, with a number editor for sizes, gaps and exact positions.
#include <cstdint>
#include <memory>
#include <string>

#include "frame/BoundedText.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/IniFile.h"

struct TFrameParams;

// What the number editor edits.
constexpr std::uint8_t etNone = 0, etWidth = 1, etHorzGap = 2, etHeight = 3, etVertGap = 4, etHorzPos = 5,
                       etVertPos = 6;

constexpr int HelpTabIndex = 4;
constexpr vcl::TModalResult mrPrevFrame = 101, mrNextFrame = 102;
constexpr int RemoveHelpContext = 206;

// Item indices of the lists.
constexpr int HorzExactItem = 5, VertExactItem = 3;
constexpr int RelPage = 1, RelMargin = 0, RelParagraph = 2;
constexpr int HeightAtLeast = 1, HeightExactly = 2;

class TZemtarDlg : public vcl::TForm {
public:
    explicit TZemtarDlg(vcl::TComponent* owner);
    ~TZemtarDlg() override;

    vcl::TBitBtn *BtnApply, *BtnExit, *BtnPrev, *BtnNext;
    vcl::TCheckBox *TextWrapCB, *TextMarksCB;
    vcl::TNotebook* Notebook1;
    vcl::TTabSet* TabSet1;
    vcl::TGroupBox* WidthBox;
    vcl::TBitBtn* WidthBtn;
    vcl::TLabel* WidthLabel;
    vcl::TBitBtn* WidthGapBtn;
    vcl::TLabel* WidthGapLabel;
    vcl::TGroupBox* HeightBox;
    vcl::TComboBox* HeightDDB;
    vcl::TBitBtn* HeightBtn;
    vcl::TLabel* HeightLabel;
    vcl::TBitBtn* HeightGapBtn;
    vcl::TLabel* HeightGapLabel;
    vcl::TGroupBox* VertBox;
    vcl::TComboBox* VertRelDDB;
    vcl::TLabel* VertLabel1;
    vcl::TComboBox* VertPosDDB;
    vcl::TLabel* VertPosLbl;
    vcl::TCheckBox *VertMoveCB, *VertAnchorCB;
    vcl::TGroupBox* HorzBox;
    vcl::TLabel* HorzLabel1;
    vcl::TComboBox* HorzRelDDB;
    vcl::TLabel* HorzPosLbl;
    vcl::TComboBox* HorzPosDDB;
    vcl::TGroupBox* NumBox;
    vcl::TLabel* NumText;
    vcl::TSpinButton *NumSB1, *NumSB2, *NumSB3;
    vcl::TBitBtn* NumSetBtn;
    vcl::TGroupBox* HelpBox;
    vcl::TCheckBox* HintsCB;
    vcl::TBitBtn *HelpBtn, *AboutBtn;
    vcl::TComboBox* WidthDDB;
    vcl::TShape* Shape1;
    vcl::TBitBtn* BtnRemove;

    // The settings file, made by the creation handler; it goes with the
    // dialog and with nothing else.
    std::unique_ptr<vcl::TIniFile> SettingsFile;

    // Creation and activation.
    void FormCreate(vcl::TObject* sender);
    void FormActivate(vcl::TObject* sender);

    // Tabs and commands.
    void TabClick(vcl::TObject* sender);
    void ToggleGlobalControls(bool enable);
    void BtnApplyClick(vcl::TObject* sender);
    void BtnExitClick(vcl::TObject* sender);
    void BtnRemoveClick(vcl::TObject* sender);
    void BtnPrevClick(vcl::TObject* sender);
    void BtnNextClick(vcl::TObject* sender);
    void TextWrapCBClick(vcl::TObject* sender);
    void HintsCBClick(vcl::TObject* sender);
    void HelpBtnClick(vcl::TObject* sender);
    void AboutBtnClick(vcl::TObject* sender);

    // The number editor.
    void WidthBtnClick(vcl::TObject* sender);
    void WidthGapBtnClick(vcl::TObject* sender);
    void HeightBtnClick(vcl::TObject* sender);
    void HeightGapBtnClick(vcl::TObject* sender);
    void NumBoxPrep();
    void NumSBClick(double step);
    void NumSB1UpClick(vcl::TObject* sender);
    void NumSB1DownClick(vcl::TObject* sender);
    void NumSB2UpClick(vcl::TObject* sender);
    void NumSB2DownClick(vcl::TObject* sender);
    void NumSB3UpClick(vcl::TObject* sender);
    void NumSB3DownClick(vcl::TObject* sender);
    void NumSetBtnClick(vcl::TObject* sender);
    // A character typed on any control of the editor: digits, one point, a
    // leading minus where the lower bound is below 0, and Backspace edit a
    // number that replaces the value shown.
    void NumBoxKeyPress(vcl::TObject* sender, char key);
    // Typing ends: the editor shows its value as a step shows it, and the
    // next character starts a new number.
    void EndTyping();
    // Ends an edit that was not confirmed: the editor hides and its target
    // text goes back to what it was when the edit began, which is what the
    // target's label or list item still shows.
    void EndEdit();
    // The position labels' cursor and hint, from what the lists show.
    void ShowHorzPosLbl();
    void ShowVertPosLbl();

    // What the exchange with the host reads and writes. The controls show
    // the frame's settings as the host passed them.
    void ShowFrameParams(const TFrameParams& p);
    // Tells each spin button how far its steps go in the unit in force.
    void ShowSpinSteps();
    bool TextMarksShown() const;

    // Size rules and position pickers.
    void WidthDDBChange(vcl::TObject* sender);
    void HeightDDBChange(vcl::TObject* sender);
    void HorzRelDDBChange(vcl::TObject* sender);
    void HorzPosDDBChange(vcl::TObject* sender);
    void HorzPosLblClick(vcl::TObject* sender);
    void VertRelDDBChange(vcl::TObject* sender);
    void VertPosDDBChange(vcl::TObject* sender);
    void VertPosLblClick(vcl::TObject* sender);
    void VertMoveCBClick(vcl::TObject* sender);
    void VertAnchorCBClick(vcl::TObject* sender);

private:
    void CreateControls();
    // The text typed so far, shown in NumText; empty while not typing.
    std::string typed_;
    // What typing began from, which a text without a number goes back to.
    double typedFromValue_ = 0;
    TMeasureText typedFromText_;
    std::string typedFromCaption_;
    // Makes target the edit's target and keeps its text to go back to.
    void BeginEdit(std::uint8_t target);
};

// The one frame dialog; names it from before its creation handler runs.
extern TZemtarDlg* ZemtarDlg;

// Asks the help engine to carry out one command for the dialog.
void DlgHelp(std::uint16_t command, std::uint32_t data);

void HorzBounds();
void VertBounds();

// The text that an edit in progress goes back to when it ends unconfirmed.
// Like the editor's state in FrameParams it outlives the forms.
extern TMeasureText EditStartText;
// Whoever stores a new text into the edit's target while the editor is open
// (the host, a reference's bounds) calls this, so that the edit goes back
// to that text.
void TargetTextStored(std::uint8_t target);

extern const char* const HeightBtnCaptions[3];
