#include "about/About.h"

#include "about/AboutGlyphs.h"

using namespace vcl;

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox(TComponent* owner) : TForm(owner)
{
    Name = "AboutBox";
    SetCaption("About");
    BorderStyle = TFormBorderStyle::bsDialog;
    BorderIcons = false;
    SetFont(TFont{"System", -13, false, clWindowText});
    SetBounds(278, 200, 0, 0);
    SetClientSize(196, 113);
    // Over the dialog it is opened from, wherever that stands.
    Position = TPosition::poMainFormCenter;
    PixelsPerInch = 96;

    Panel1 = Make<TPanel>(this, this, "Panel1");
    Panel1->SetBounds(8, 8, 180, 69);
    Panel1->BevelInner = TBevelCut::bvRaised;
    Panel1->BevelOuter = TBevelCut::bvLowered;
    Panel1->TabOrder = 0;

    ProgramIcon = Make<TImage>(this, Panel1, "ProgramIcon");
    ProgramIcon->SetBounds(8, 8, 32, 32);
    ProgramIcon->Stretch = true;
    ProgramIcon->SetPicture(about::Emblem());

    auto label = [this](const char* name, int top, int width, const char* caption, bool bold) {
        auto* l = Make<TLabel>(this, Panel1, name);
        l->SetBounds(48, top, width, 13);
        l->SetCaption(caption);
        l->SetFont(SansSerif(bold, clBlack));
        return l;
    };
    ProductName = label("ProductName", 8, 86, "Ondrik Zemtar", true);
    Version = label("Version", 24, 53, "Version 1.0", false);
    RightsLabel = label("RightsLabel", 44, 120, "Free to use and share.", false);

    OKButton = Make<TBitBtn>(this, this, "OKButton");
    OKButton->SetBounds(68, 84, 60, 23);
    OKButton->SetCaption("Exit");
    OKButton->SetDefault(true);
    OKButton->SetFont(SansSerif(true, clBlack));
    OKButton->TabOrder = 1;
    OKButton->SetGlyph(about::CheckMark());
    OKButton->SetNumGlyphs(2);
    OKButton->Style = TButtonStyle::bsNew;
    OKButton->OnClick = [this](TObject* s) { OKButtonClick(s); };

    SetActiveControl(OKButton);
}

TAboutBox::~TAboutBox()
{
    // The global is cleared only if it still names this form, so destroying another instance
    // leaves it valid.
    if (AboutBox == this)
        AboutBox = nullptr;
}

void TAboutBox::OKButtonClick(TObject*) { AboutBox->Hide(); }
