#pragma once
// The frame dialog: one compact window in which the user edits the settings of
// one frame, with a number editor for sizes, gaps and exact positions.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dialog/NumberEditor.h"
#include "frame/BoundedText.h"
#include "frame/FrameParams.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/IniFile.h"

constexpr int HelpTabIndex = 4;
// The dialog's results, as the host receives them.
constexpr vcl::TModalResult mrApply = 1, mrExit = 2, mrRemove = 3, mrPrevFrame = 101, mrNextFrame = 102;
constexpr int RemoveHelpContext = 206;

// Item indices of the lists.
constexpr int HorzExactItem = 5, VertExactItem = 3;
constexpr int RelPage = 1, RelMargin = 0, RelParagraph = 2;
constexpr int HeightAtLeast = 1, HeightExactly = 2;

class TZemtarDlg : public vcl::TForm {
public:
    explicit TZemtarDlg(vcl::TComponent* owner);
    ~TZemtarDlg() override;

    // The controls, in the order of the design; scripts name them so.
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

    // What the exchange with the host reads and writes. The controls show
    // the frame's settings as the host passed them.
    void ShowFrameParams(const TFrameParams& p);
    bool TextMarksShown() const;
    // Ends an edit that was not confirmed: the editor hides and its target
    // text goes back to what it was when the edit began, which is what the
    // target's label or list item still shows.
    void EndEdit();
    // The edit's target got a new text from outside the editor.
    void TargetTextStored(TEditTarget target);

private:
    // One position axis: its lists and label, its fields in the frame record
    // and its editor target. Only the vertical one has Paragraph, which ties
    // an exact position to the Move box.
    struct TAxis {
        const char* Name;
        vcl::TComboBox* TZemtarDlg::*RelDDB;
        vcl::TComboBox* TZemtarDlg::*PosDDB;
        vcl::TLabel* TZemtarDlg::*PosLbl;
        int ExactItem;
        std::uint8_t TFrameParams::*Rel;
        TMeasureText TFrameParams::*PosText;
        TEditTarget Target;
        vcl::TCheckBox* TZemtarDlg::*MoveCB;
    };
    static const TAxis HorzAxis, VertAxis;

    // What the editor edits for each target: the text in the frame record,
    // where a confirmed value shows (a size's label, a position's axis), the
    // editor's caption (none: by the height rule, or from the axis) and
    // whether a size's lower bound is the unit's smallest rather than 0.
    struct TEditTargetRow {
        TEditTarget Target;
        TMeasureText TFrameParams::*Text;
        vcl::TLabel* TZemtarDlg::*Label;
        const TAxis* Axis;
        const char* Caption;
        bool AtLeastMinSize;
    };
    static const TEditTargetRow EditTargets[6];
    // Null for etNone.
    static const TEditTargetRow* EditTargetRow(TEditTarget target);

    struct TBounds {
        double Low, High;
    };

    // The settings file, made by the creation handler; it goes with the
    // dialog and with nothing else.
    std::unique_ptr<vcl::TIniFile> SettingsFile;

    void CreateControls();
    void BindHandlers();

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
    // Asks the help engine to carry out one command for the dialog.
    void DlgHelp(std::uint16_t command, std::uint32_t data);

    // The number editor.
    void WidthBtnClick(vcl::TObject* sender);
    void WidthGapBtnClick(vcl::TObject* sender);
    void HeightBtnClick(vcl::TObject* sender);
    void HeightGapBtnClick(vcl::TObject* sender);
    void OpenEditor(TEditTarget target);
    std::optional<std::string> EditorCaption(const TEditTargetRow& row) const;
    void NumSBClick(double step);
    void NumSB1UpClick(vcl::TObject* sender);
    void NumSB1DownClick(vcl::TObject* sender);
    void NumSB2UpClick(vcl::TObject* sender);
    void NumSB2DownClick(vcl::TObject* sender);
    void NumSB3UpClick(vcl::TObject* sender);
    void NumSB3DownClick(vcl::TObject* sender);
    void NumSetBtnClick(vcl::TObject* sender);
    // A character typed on any control of the editor.
    void NumBoxKeyPress(vcl::TObject* sender, char key);
    // NumText shows what the editor shows; after an action, only where the
    // action changed it.
    void ShowNumText();
    void ShowChangedNumText(const TShortString& before);
    // Tells each spin button how far its steps go in the unit in force.
    void ShowSpinSteps();

    // Size rules.
    void WidthDDBChange(vcl::TObject* sender);
    void HeightDDBChange(vcl::TObject* sender);

    // Position pickers, each over its axis.
    void HorzRelDDBChange(vcl::TObject* sender);
    void HorzPosDDBChange(vcl::TObject* sender);
    void HorzPosLblClick(vcl::TObject* sender);
    void VertRelDDBChange(vcl::TObject* sender);
    void VertPosDDBChange(vcl::TObject* sender);
    void VertPosLblClick(vcl::TObject* sender);
    void VertMoveCBClick(vcl::TObject* sender);
    void VertAnchorCBClick(vcl::TObject* sender);
    // The bounds of a position from its reference.
    static TBounds AxisBounds(const TAxis& axis);
    void RelDDBChange(const TAxis& axis);
    void PosDDBChange(const TAxis& axis);
    void PosLblClick(const TAxis& axis);
    // The position label's cursor and hint, from what the lists show.
    void ShowPosLbl(const TAxis& axis);
    // With Paragraph the frame sits at an exact distance, 0 unless one is
    // shown; leaving an exact position leaves Paragraph for Margin.
    void SelectParagraphTop(const TAxis& axis);
    void LeaveParagraph(const TAxis& axis);
};

// The one frame dialog; names it from before its creation handler runs.
extern TZemtarDlg* ZemtarDlg;

// The host stored a new text into the edit's target while the editor is open,
// with or without a dialog: the edit goes back to that text.
void TargetTextStored(TEditTarget target);
