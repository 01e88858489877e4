#include "dialog/NumberEditor.h"

#include <type_traits>

#include "frame/Measure.h"

constinit TNumberEditor NumberEditor{};
// A dialog destroyed at the library's unload ends its typing here, after
// static destructors may have run: the editor has none.
static_assert(std::is_trivially_destructible_v<TNumberEditor>);

namespace {

// The editor's format: width 5 and the unit's decimals.
TShortString EditorText(double value) { return FormatNumber(value, 5, FrameParams.Decimals, 255); }

TShortString StepShown(double value) { return TrimLeading(EditorText(value).View()); }

// The value as the editor shows it, rounded to the unit's decimals: a step
// then moves what is shown, and what it writes is the number shown. Adding
// 0 turns a negative zero into zero.
double OnEditorGrid(double value)
{
    return ParseNumber(FormatNumber(value, 0, FrameParams.Decimals, 255).View()) + 0.0;
}

// The longest text that can be typed: a measurement text's.
constexpr std::size_t MaxTypedLength = TMeasureText::Capacity;

bool HasDigit(std::string_view s) { return s.find_first_of("0123456789") != std::string_view::npos; }

} // namespace

TMeasureText* TNumberEditor::TargetText() const
{
    return target_ == TEditTarget::etNone || !text_ ? nullptr : &(FrameParams.*text_);
}

void TNumberEditor::Begin(TEditTarget target, TMeasureText TFrameParams::*text)
{
    if (TMeasureText* previous = TargetText())
        *previous = startText_;
    target_ = target;
    text_ = text;
    if (TMeasureText* now = TargetText())
        startText_ = *now;
}

void TNumberEditor::SetBounds(double low, double high)
{
    low_ = low;
    high_ = high;
}

double TNumberEditor::InBounds(double value) const
{
    // The upper bound is tested first.
    value = OnEditorGrid(value);
    if (value > high_)
        value = high_;
    if (value < low_)
        value = low_;
    return value;
}

void TNumberEditor::Open(double start)
{
    EndTyping();
    value_ = OnEditorGrid(start);
    shown_ = EditorText(value_);
}

void TNumberEditor::Step(double step)
{
    EndTyping();
    value_ = InBounds(value_ + step);
    shown_ = StepShown(value_);
    if (TMeasureText* target = TargetText())
        *target = LeftChars(shown_.View(), 7).View();
}

bool TNumberEditor::KeyPress(char key)
{
    TMeasureText* target = TargetText();
    if (!target)
        return false;
    std::string text = typed_.Str();
    if (key == '\b') {
        // Only what was typed is taken back; the value shown before stays.
        if (text.empty())
            return false;
        text.pop_back();
    } else if (text.size() >= MaxTypedLength) {
        return false;
    } else if ((key >= '0' && key <= '9') || (key == '.' && text.find('.') == std::string::npos) ||
               (key == '-' && text.empty() && low_ < 0)) {
        text += key;
    } else {
        return false;
    }
    if (typed_.Empty()) {
        typedFromValue_ = value_;
        typedFromText_ = *target;
        typedFromShown_ = shown_;
    }
    typed_ = text;
    // The target follows what is typed as it follows a step; a text with no
    // number in it yet (empty, "-", ".") leaves the value typing began from.
    if (HasDigit(text)) {
        value_ = InBounds(ParseNumber(text));
        *target = LeftChars(StepShown(value_).View(), 7).View();
    } else {
        value_ = typedFromValue_;
        *target = typedFromText_;
    }
    if (text.empty())
        shown_ = typedFromShown_;
    else
        shown_ = text;
    return true;
}

void TNumberEditor::EndTyping()
{
    if (typed_.Empty())
        return;
    const bool number = HasDigit(typed_.View());
    typed_ = TMeasureText();
    shown_ = number ? StepShown(value_) : typedFromShown_;
}

std::string TNumberEditor::Confirm()
{
    // What is confirmed is the value, as a step would show it.
    EndTyping();
    std::string s = TrimLeading(shown_.View()).Str();
    // Also when no step was made: a position text never keeps the word
    // "Exact" once confirmed.
    if (TMeasureText* target = TargetText())
        *target = LeftChars(s, 7).View();
    target_ = TEditTarget::etNone;
    return s;
}

void TNumberEditor::Apply()
{
    EndTyping();
    if (TMeasureText* target = TargetText())
        *target = LeftChars(EditorText(value_).View(), 7).View();
}

void TNumberEditor::Cancel()
{
    EndTyping();
    if (TMeasureText* target = TargetText())
        *target = startText_;
    target_ = TEditTarget::etNone;
}

bool TNumberEditor::TargetTextStored(TEditTarget target)
{
    if (target == TEditTarget::etNone || target != target_)
        return false;
    TMeasureText* text = TargetText();
    if (!text)
        return false;
    startText_ = *text;
    // What typing would go back to is gone.
    EndTyping();
    return true;
}

double TNumberEditor::SpinStep(int scale)
{
    double unit = FrameParams.Decimals == 2 ? 0.01 : FrameParams.Decimals == 1 ? 0.1 : 1.0;
    return unit * scale;
}

std::string TNumberEditor::SpinStepText(int scale)
{
    return TrimLeading(FormatNumber(SpinStep(scale), 0, FrameParams.Decimals, 255).View()).Str();
}
