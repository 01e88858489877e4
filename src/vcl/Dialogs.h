#pragma once
// The message box of the layer: a form like any other, so every back-end
// shows it and automation answers it as a user would.
#include <string>
#include <string_view>

#include "vcl/Controls.h"

namespace vcl {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };
enum TMsgDlgBtn : unsigned { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbHelp = 16 };
using TMsgDlgButtons = unsigned;

// The style of the message boxes' buttons.
extern TButtonStyle MsgDlgButtonStyle;

// Asks the user; returns the modal result of the button pressed (mrYes, mrNo,
// ...), mrCancel when the box was closed, 0 when input ran out. The Help
// button asks for the help context and leaves the box open.
TModalResult MessageDlg(std::string_view text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext);

// The error box: the text, a stop icon and an OK button.
void ShowErrorBox(std::string_view text);

} // namespace vcl
