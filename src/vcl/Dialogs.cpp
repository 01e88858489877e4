/*
 * Builds modal message boxes in code and returns the button that closed them as a modal result.
 * MessageDlg and ShowErrorBox follow the same path: create the form with its icon and text, add
 * the buttons, call Arrange, then hand it to Run, which scales and shows it. Arrange has to come
 * after the last AddButton, since the row and the form's width follow from the number of buttons.
 */
#include "vcl/Dialogs.h"

#include <algorithm>
#include <memory>

#include "vcl/Forms.h"

namespace vcl {

// Read as each button is made, so a change affects only boxes built afterwards.
TButtonStyle MsgDlgButtonStyle = TButtonStyle::bsAutoDetect;

namespace {

// Icons drawn in a few colours; back-ends may show their own in their place.
TBitmap QuestionIcon()
{
    return MakeBitmap({"....wwww....", "..wwbbbbww..", ".wwbw..wbww.", ".wwwwwwbbww.", ".wwwwwbbwww.", ".wwwwbbwwww.",
                       ".wwwwbbwwww.", ".wwwwwwwwww.", "..wwwbbwww..", "....wbbw....", "......ww....", ".......w...."},
                      "wb", {0xFFFFFF, 0x0000FF});
}

TBitmap StopIcon()
{
    return MakeBitmap({"...rrrrrr...", "..rrrrrrrr..", ".rrwrrrrwrr.", "rrrwwrrwwrrr", "rrrrwwwwrrrr", "rrrrrwwrrrrr",
                       "rrrrwwwwrrrr", "rrrwwrrwwrrr", ".rrwrrrrwrr.", "..rrrrrrrr..", "...rrrrrr..."},
                      "rw", {0xFF0000, 0xFFFFFF});
}

class TMessageForm : public TForm {
public:
    TMessageForm(std::string_view name, std::string_view caption, std::string_view text, TBitmap icon,
                 TSystemIcon systemIcon)
        : TForm(&Application())
    {
        Name = std::string(name);
        SetCaption(caption);
        BorderIcons = true; // a message box has its close box
        SetFont(SansSerif(false));
        Position = TPosition::poScreenCenter;
        auto* image = Make<TImage>(this, this, "Image");
        image->SetPicture(std::move(icon));
        image->SystemIcon = systemIcon;
        image->SetBounds(12, 12, 32, 32);
        message = Make<TLabel>(this, this, "Message");
        message->SetCaption(text);
        // An estimate of 6 units per byte of text, at least 120: 50 bytes give 300, while 10 would
        // give 60 and get 120.
        textWidth = std::max(120, static_cast<int>(text.size()) * 6);
        message->SetBounds(56, 20, textWidth, 13);
    }

    TBitBtn* AddButton(std::string_view name, std::string_view caption, TModalResult result)
    {
        auto* b = Make<TBitBtn>(this, this, name);
        b->SetCaption(caption);
        b->ModalResult = result;
        b->Style = MsgDlgButtonStyle;
        b->TabOrder = static_cast<int>(buttons.size());
        buttons.push_back(b);
        return b;
    }

    // Lays the buttons out in a row under the text.
    void Arrange()
    {
        const int bw = 75, bh = 25, gap = 8;
        // Three buttons make a row of 3 * 75 + 2 * 8 = 241. With the minimum text width the text
        // needs 56 + 120 + 16 = 192 and the row 241 + 24 = 265, so the form is 265 wide and the
        // row starts at x = 12.
        int row = static_cast<int>(buttons.size()) * bw + (static_cast<int>(buttons.size()) - 1) * gap;
        int width = std::max(56 + textWidth + 16, row + 24);
        SetClientSize(width, 56 + bh + 12);
        int x = (width - row) / 2;
        for (auto* b : buttons) {
            b->SetBounds(x, 56, bw, bh);
            x += bw + gap;
        }
        if (!buttons.empty())
            SetActiveControl(buttons.front());
    }

    TLabel* message = nullptr;
    int textWidth = 0;
    std::vector<TBitBtn*> buttons;
};

TModalResult Run(TMessageForm& form)
{
    // Recorded before ShowModal, so the entry is already there while the box is open.
    Application().ShownMessages.push_back({form.Caption(), form.message->Caption()});
    // The positions above are in design units, so scaling must wait until the layout is complete.
    form.ChangeScale(Screen().PixelsPerInch());
    return form.ShowModal();
}

} // namespace

TModalResult MessageDlg(std::string_view text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext)
{
    // The order must match TMsgDlgType, and TSystemIcon must keep the same order after None. For
    // mtError, the value 1 picks "Error" here and 1 + 1 = 2, TSystemIcon::Error, below.
    static const char* const captions[] = {"Warning", "Error", "Information", "Confirm"};
    // Application owns the form too, but the component destructor takes it off the owner's list,
    // so deleting it through this pointer does not lead to a second delete.
    auto form = std::make_unique<TMessageForm>("MessageDlg", captions[static_cast<int>(type)], text,
                                               type == TMsgDlgType::mtError ? StopIcon() : QuestionIcon(),
                                               static_cast<TSystemIcon>(static_cast<int>(type) + 1));
    form->HelpContext = helpContext;
    // Becomes the default button: Yes if present, otherwise OK. A box with neither has no default.
    TBitBtn* first = nullptr;
    if (buttons & mbYes)
        first = form->AddButton("Yes", "&Yes", mrYes);
    if (buttons & mbNo)
        form->AddButton("No", "&No", mrNo)->Cancel = true;
    if (buttons & mbOK)
        first = first ? first : form->AddButton("OK", "OK", mrOk);
    if (buttons & mbCancel)
        form->AddButton("Cancel", "Cancel", mrCancel)->Cancel = true;
    if (buttons & mbHelp) {
        // With mrNone a click gives the form no closing result, so the box stays open while help
        // is shown.
        auto* help = form->AddButton("Help", "&Help", mrNone);
        help->OnClick = [helpContext](TObject*) { Application().HelpContext(helpContext); };
    }
    if (first)
        first->SetDefault(true);
    form->Arrange();
    TModalResult result = Run(*form);
    form.reset();
    return result;
}

void ShowErrorBox(std::string_view text)
{
    auto form = std::make_unique<TMessageForm>("ErrorBox", Application().Title, text, StopIcon(), TSystemIcon::Error);
    auto* ok = form->AddButton("OK", "OK", mrOk);
    ok->SetDefault(true);
    // The only button answers Esc as well as Enter, so the result tells nothing and is dropped.
    ok->Cancel = true;
    form->Arrange();
    Run(*form);
}

} // namespace vcl
