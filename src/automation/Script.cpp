#include "automation/Script.h"
#include "words/Words.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

#include "platform/HelpEngine.h"
#include "vcl/Forms.h"
#include "vcl/Robot.h"

namespace automation {

using namespace vcl;

namespace {

const std::map<std::string, int, std::less<>> kArity = {
    {"click", 1}, {"key", 1},  {"pick", 2},   {"spin", -2}, {"tab", 2},     {"rest", 1},  {"activate", 1}, {"close", 1},
    {"move", 3},  {"wait", 1}, {"screen", 2}, {"ppi", 1},   {"expect", -2}, {"print", 1}, {"check", 1},    {"drop", 1},
};

using words::IsQuoted;
using words::Quote;
using words::Unquote;

// Accepts a bare word only if the whole of it is a decimal number that fits an int: "-5" passes,
// while "12x", "+5" and an overflowing number fail. A quoted number is refused, which lets pick
// and tab tell the text "3" from the index 3.
bool ToInt(const std::string& w, int& v)
{
    if (IsQuoted(w) || w.empty())
        return false;
    auto r = std::from_chars(w.data(), w.data() + w.size(), v);
    return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

bool ParseKey(std::string spec, TKey& key, TShiftState& shift, char& letter)
{
    for (;;) {
        auto plus = spec.find('+');
        if (plus == std::string::npos || plus + 1 == spec.size())
            break;
        std::string mod = spec.substr(0, plus);
        if (mod == "Shift")
            shift.Shift = true;
        else if (mod == "Ctrl")
            shift.Ctrl = true;
        else if (mod == "Alt")
            shift.Alt = true;
        else
            return false;
        spec = spec.substr(plus + 1);
    }
    static const std::map<std::string, TKey, std::less<>> names = {
        {"Enter", TKey::Enter},
        {"Esc", TKey::Escape},
        {"Tab", TKey::Tab},
        {"Space", TKey::Space},
        {"Up", TKey::Up},
        {"Down", TKey::Down},
        {"Left", TKey::Left},
        {"Right", TKey::Right},
        {"PgUp", TKey::PageUp},
        {"PgDn", TKey::PageDown},
        {"Backspace", TKey::Backspace},
        {"F1", TKey::F1},
        {"F4", TKey::F4},
    };
    if (auto it = names.find(spec); it != names.end()) {
        key = it->second;
        return true;
    }
    if (spec.size() == 1 && (std::isalnum(static_cast<unsigned char>(spec[0])) || spec[0] == '.' || spec[0] == '-')) {
        key = TKey::Letter;
        letter = spec[0];
        return true;
    }
    return false;
}

// Searches depth first: a component is compared before those it owns, and the first match wins.
// The owner itself is not compared.
TComponent* FindIn(const TComponent& owner, std::string_view name)
{
    for (auto* c : owner.Components()) {
        if (c->Name == name)
            return c;
        if (auto* found = FindIn(*c, name))
            return found;
    }
    return nullptr;
}

TForm* FindForm(std::string_view name)
{
    for (auto* f : Screen().Forms())
        if (f->Name == name)
            return f;
    return nullptr;
}

// A control by its name, or FORM.NAME; the active form is searched first.
TControl* FindControl(const std::string& path)
{
    // Splits at the first dot, so the form name cannot contain one. With a form given, no other
    // form is searched.
    auto dot = path.find('.');
    if (dot != std::string::npos) {
        TForm* form = FindForm(path.substr(0, dot));
        return form ? dynamic_cast<TControl*>(FindIn(*form, path.substr(dot + 1))) : nullptr;
    }
    // A form's name wins over a control of the same name.
    if (TForm* form = FindForm(path))
        return form;
    // The active form goes first and is left out of the second pass, so that a name used on
    // several forms means the one in use.
    std::vector<TForm*> order;
    if (TForm* active = Screen().ActiveForm())
        order.push_back(active);
    for (auto* f : Screen().Forms())
        if (std::find(order.begin(), order.end(), f) == order.end())
            order.push_back(f);
    for (auto* f : order)
        if (auto* c = dynamic_cast<TControl*>(FindIn(*f, path)))
            return c;
    return nullptr;
}

std::string CursorName(TCursor c)
{
    if (c == crDefault)
        return "crDefault";
    if (c == crDrag)
        return "crDrag";
    return std::to_string(c);
}

std::string Bool(bool b) { return b ? "true" : "false"; }

std::string HelpText(const platform::THelpRequest& r, const std::function<std::string(std::string)>& out)
{
    std::string command = r.Command == platform::HelpCommandContext ? "HELP_CONTEXT"
        : r.Command == platform::HelpCommandContents                ? "HELP_CONTENTS"
        : r.Command == platform::HelpCommandQuit                    ? "HELP_QUIT"
                                                                    : std::to_string(r.Command);
    return command + " " + std::to_string(r.Data) + " " + Quote(out(r.File));
}

} // namespace

bool TScript::Load(std::string_view text, std::string name, bool applySetup)
{
    name_ = std::move(name);
    lines_.clear();
    next_ = 0;
    failed_ = false;
    checkShown_ = false;
    error_.clear();
    helpSeen_ = platform::HelpRequests().size();
    messagesSeen_ = ApplicationExists() ? Application().ShownMessages.size() : 0;
    int number = 0;
    for (const std::string_view content : words::Lines(text)) {
        ++number;
        TScriptLine line;
        line.Number = number;
        line.Text = std::string(content);
        while (!line.Text.empty() && line.Text.back() == ' ')
            line.Text.pop_back();
        std::string why = words::NulByteIn(line.Text);
        if (!why.empty()) {
            Fail(line, why);
            return false;
        }
        if (!words::Split(line.Text, line.Words, why)) {
            Fail(line, why);
            return false;
        }
        if (!line.Words.empty()) {
            auto it = kArity.find(line.Words[0]);
            int given = static_cast<int>(line.Words.size()) - 1;
            if (it == kArity.end()) {
                Fail(line, "unknown command \"" + line.Words[0] + "\"");
                return false;
            }
            if (it->second >= 0 ? given != it->second : given < -it->second) {
                Fail(line,
                     "\"" + line.Words[0] + "\" takes " + std::to_string(std::abs(it->second)) +
                         (it->second < 0 ? " or more" : "") + " arguments");
                return false;
            }
            // A check holds for the whole script, wherever it is asked for.
            if (line.Words[0] == "check") {
                if (line.Words[1] != "shown") {
                    Fail(line, "check takes shown");
                    return false;
                }
                checkShown_ = true;
            } else {
                lines_.push_back(std::move(line));
            }
        }
    }
    // Set-up lines at the top apply at once, before any form is made.
    auto setup = [this] { return lines_[next_].Words[0] == "screen" || lines_[next_].Words[0] == "ppi"; };
    while (applySetup && next_ < lines_.size() && setup())
        if (!Play(lines_[next_++]))
            return false;
    return true;
}

// Parses into a temporary script with set-up turned off, so no line is played. Empty when the text
// is well-formed, otherwise the error.
std::string TScript::Check(std::string_view text, std::string_view name)
{
    TScript s;
    return s.Load(text, std::string(name), false) ? std::string() : s.Error();
}

// Replaces an earlier error, so callers test failed_ first where the first failure must be kept.
void TScript::Fail(const TScriptLine& line, const std::string& why)
{
    failed_ = true;
    error_ = name_ + ":" + std::to_string(line.Number) + ": " + why;
}

std::string TScript::Out(std::string text) const
{
    // An empty search text matches at every position, so without this return the loop would insert
    // placeholders without end.
    if (moduleDir_.empty())
        return text;
    for (std::size_t p = 0; (p = text.find(moduleDir_, p)) != std::string::npos;) {
        text.replace(p, moduleDir_.size(), "${MODULEDIR}");
        // Skips the 12 characters of the placeholder just written, so a directory name that also
        // occurs inside it is not replaced again.
        p += 12;
    }
    return text;
}

// The reverse of Out: puts the module directory in place of the placeholder, and goes on after the
// inserted path so that it is not searched itself.
std::string TScript::In(std::string text) const
{
    for (std::size_t p = 0; (p = text.find("${MODULEDIR}", p)) != std::string::npos;) {
        text.replace(p, 12, moduleDir_);
        p += moduleDir_.size();
    }
    return text;
}

bool TScript::PlayNext()
{
    if (failed_ || next_ >= lines_.size())
        return false;
    // next_ moves on before the line runs, so a call made while that line is still running takes
    // the following line instead of repeating this one.
    return Play(lines_[next_++]);
}

void TScript::EndedWhileWaiting(TForm& form)
{
    if (failed_)
        return;
    TScriptLine last;
    last.Number = lines_.empty() ? 0 : lines_.back().Number;
    Fail(last, "the script ended while " + form.Name + " waits for input");
    print_("    ! " + error_);
}

bool TScript::Finish()
{
    // Play's result can be ignored here because a failure sets failed_, which ends the loop and
    // gives the return value.
    while (!failed_ && next_ < lines_.size())
        Play(lines_[next_++]);
    return !failed_;
}

// Does nothing unless the script has a check line. If it has one but no checking function is set,
// that is a failure, so the request cannot pass unnoticed.
std::string TScript::CheckShown(const char* when)
{
    if (!checkShown_)
        return {};
    if (!shownCheck_)
        return "check shown: nothing here checks what is shown";
    std::string why = shownCheck_();
    return why.empty() ? why : std::string(when) + ", " + why;
}

bool TScript::Play(const TScriptLine& line)
{
    print_("    > " + line.Text);
    std::string why = CheckShown("before it");
    if (why.empty())
        why = Run(line);
    // A failure may be recorded while Run is still at work; the second check is then skipped so as
    // not to replace its error.
    if (why.empty() && !failed_)
        why = CheckShown("after it");
    if (!why.empty()) {
        Fail(line, why);
        print_("    ! " + error_);
        return false;
    }
    return true;
}

std::string TScript::Run(const TScriptLine& line)
{
    const auto& w = line.Words;
    const std::string& cmd = w[0];
    TRobot& robot = Robot();
    int a = 0, b = 0;

    if (cmd == "wait") {
        if (!ToInt(w[1], a) || a < 0)
            return "wait takes milliseconds";
        robot.Advance(static_cast<unsigned>(a));
        return {};
    }
    if (cmd == "screen") {
        if (!ToInt(w[1], a) || !ToInt(w[2], b) || a <= 0 || b <= 0)
            return "screen takes a width and a height";
        robot.SetScreenSize(a, b);
        return {};
    }
    if (cmd == "ppi") {
        if (!ToInt(w[1], a) || a < 24 || a > 960)
            return "ppi takes pixels per inch from 24 to 960";
        robot.SetScreenPixelsPerInch(a);
        return {};
    }
    if (cmd == "key") {
        TKey key = TKey::None;
        TShiftState shift;
        char letter = 0;
        if (!ParseKey(Unquote(w[1]), key, shift, letter))
            return "unknown key \"" + w[1] + "\"";
        return robot.Key(key, shift, letter);
    }
    if (cmd == "expect" || cmd == "print")
        return Expect(line, cmd == "print");

    TControl* control = FindControl(Unquote(w[1]));
    if (!control)
        return "no control named " + Unquote(w[1]);
    auto* form = dynamic_cast<TForm*>(control);

    if (cmd == "click")
        return robot.Click(*control);
    if (cmd == "drop") {
        // The platform's own key for a list, pressed on the focused list.
        auto* box = dynamic_cast<TComboBox*>(control);
        if (!box)
            return w[1] + " is not a list";
        if (robot.ShownFocus() != box)
            return w[1] + " does not have the focus";
        return robot.Key(TComboBox::ListOpenKey(), TShiftState{}, 0);
    }
    if (cmd == "rest")
        return robot.Rest(*control);
    if (cmd == "activate" || cmd == "close" || cmd == "move") {
        if (!form)
            return w[1] + " is not a form";
        if (cmd == "activate")
            return robot.Activate(*form);
        if (cmd == "close")
            return robot.CloseForm(*form);
        if (!ToInt(w[2], a) || !ToInt(w[3], b))
            return "move takes a left and a top";
        return robot.MoveForm(*form, a, b);
    }
    if (cmd == "pick" || cmd == "tab") {
        std::vector<std::string> items;
        if (auto* box = dynamic_cast<TComboBox*>(control); box && cmd == "pick")
            items = robot.Shown(*box).Items;
        else if (auto* tabs = dynamic_cast<TTabSet*>(control); tabs && cmd == "tab")
            items = robot.Shown(*tabs).Items;
        else
            return w[1] + (cmd == "pick" ? " is not a list" : " is not a tab set");
        int index = -1;
        if (IsQuoted(w[2])) {
            auto it = std::find(items.begin(), items.end(), Unquote(w[2]));
            if (it == items.end())
                return w[1] + " shows no item " + Quote(Unquote(w[2]));
            index = static_cast<int>(it - items.begin());
        } else if (!ToInt(w[2], index)) {
            return cmd + " takes an index or a quoted text";
        }
        if (cmd == "pick")
            return robot.Pick(static_cast<TComboBox&>(*control), index);
        return robot.ClickTab(static_cast<TTabSet&>(*control), index);
    }
    if (cmd == "spin") {
        auto* spin = dynamic_cast<TSpinButton*>(control);
        if (!spin)
            return w[1] + " is not a spin button";
        if (w[2] != "up" && w[2] != "down")
            return "spin takes up or down";
        int hold = 0;
        if (w.size() > 3 && (!ToInt(w[3], hold) || hold < 0))
            return "spin takes a hold time in milliseconds";
        if (auto why = robot.SpinPress(*spin, w[2] == "up"); !why.empty())
            return why;
        if (hold > 0)
            robot.Advance(static_cast<unsigned>(hold));
        return robot.SpinRelease(*spin);
    }
    return "unknown command \"" + cmd + "\"";
}

std::string TScript::Expect(const TScriptLine& line, bool printOnly)
{
    const auto& w = line.Words;
    const std::string target = Unquote(w[1]);
    TRobot& robot = Robot();
    std::string shown;
    // Paths are replaced before quoting, which would double their backslashes.
    auto out = [this](std::string text) { return Out(std::move(text)); };

    if (target == "focus") {
        TControl* c = robot.ShownFocus();
        shown = c ? c->Name : "none";
    } else if (target == "active") {
        TForm* f = robot.ShownActiveForm();
        shown = f ? f->Name : "none";
    } else if (target == "hint") {
        shown = Quote(out(robot.ShownHint()));
    } else if (target == "help") {
        // The oldest help request not yet checked.
        auto& all = platform::HelpRequests();
        if (helpSeen_ > all.size())
            helpSeen_ = all.size();
        shown = helpSeen_ < all.size() ? HelpText(all[helpSeen_], out) : "none";
        if (helpSeen_ < all.size())
            ++helpSeen_;
    } else if (target == "message") {
        auto& all = Application().ShownMessages;
        if (messagesSeen_ > all.size())
            messagesSeen_ = all.size();
        shown = messagesSeen_ < all.size()
            ? Quote(out(all[messagesSeen_].Caption)) + " " + Quote(out(all[messagesSeen_].Text))
            : "none";
        if (messagesSeen_ < all.size())
            ++messagesSeen_;
    } else {
        auto dot = target.rfind('.');
        if (dot == std::string::npos)
            return w[0] + " names CONTROL.PROPERTY, focus, active, hint, help or message, not " + Quote(target);
        std::string path = target.substr(0, dot), prop = target.substr(dot + 1);
        TControl* c = FindControl(path);
        if (!c)
            return "no control named " + path;
        TShownState s = robot.Shown(*c);
        if (prop == "caption" || prop == "text")
            shown = Quote(out(s.Caption));
        else if (prop == "visible")
            shown = Bool(s.Visible);
        else if (prop == "enabled")
            shown = Bool(s.Enabled);
        else if (prop == "checked")
            shown = Bool(s.Checked);
        else if (prop == "itemindex")
            shown = std::to_string(s.ItemIndex);
        else if (prop == "dropped")
            shown = Bool(s.DroppedDown);
        else if (prop == "droppeditems")
            shown = std::to_string(s.DroppedItems);
        else if (prop == "items") {
            for (auto& item : s.Items)
                shown += (shown.empty() ? "" : " ") + Quote(item);
        } else if (prop == "cursor")
            shown = CursorName(s.Cursor);
        else if (prop == "left")
            shown = std::to_string(s.Left);
        else if (prop == "top")
            shown = std::to_string(s.Top);
        else if (prop == "width")
            shown = std::to_string(s.Width);
        else if (prop == "height")
            shown = std::to_string(s.Height);
        else if (prop == "bounds")
            shown = std::to_string(s.Left) + " " + std::to_string(s.Top) + " " + std::to_string(s.Width) + " " +
                std::to_string(s.Height);
        else
            return "unknown property \"" + prop + "\"";
    }

    if (printOnly) {
        print_("    = " + target + " " + shown);
        return {};
    }
    std::string expected;
    for (std::size_t i = 2; i < w.size(); ++i)
        expected += (i > 2 ? " " : "") + (IsQuoted(w[i]) ? Quote(Out(In(Unquote(w[i])))) : w[i]);
    if (expected != shown)
        return "expected " + target + " " + expected + ", shown " + shown;
    return {};
}

} // namespace automation
