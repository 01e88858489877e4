#pragma once
// The About box: a small modeless window over the running dialog.
#include "vcl/Forms.h"

class TAboutBox : public vcl::TForm {
public:
    explicit TAboutBox(vcl::TComponent* owner);
    ~TAboutBox() override;

    vcl::TPanel* Panel1;
    vcl::TImage* ProgramIcon;
    vcl::TLabel* ProductName;
    vcl::TLabel* Version;
    vcl::TLabel* RightsLabel;
    vcl::TBitBtn* OKButton;

    void OKButtonClick(vcl::TObject* sender);
};

// The one About box.
extern TAboutBox* AboutBox;
