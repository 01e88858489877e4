#pragma once
// The number editor's state: what it edits, the bounds and value of the edit,
// the text that an unconfirmed edit goes back to, and what is being typed.
// Like the frame record it outlives the forms.
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/BoundedText.h"
#include "frame/FrameParams.h"

// What the number editor edits.
enum class TEditTarget : std::uint8_t { etNone, etWidth, etHorzGap, etHeight, etVertGap, etHorzPos, etVertPos };

class TNumberEditor {
public:
    TEditTarget Target() const { return target_; }
    double Low() const { return low_; }
    double High() const { return high_; }
    double Value() const { return value_; }
    // What the editor's number field shows.
    std::string_view Shown() const { return shown_.View(); }
    // The target's text in the frame record; null while nothing is edited.
    TMeasureText* TargetText() const;

    // Makes target, whose text in the frame record is text, the edit's
    // target, and keeps that text to go back to. An edit that was not
    // confirmed is taken over: its target's text goes back.
    void Begin(TEditTarget target, TMeasureText TFrameParams::*text);
    void SetBounds(double low, double high);
    // The edit starts from start on the editor's grid; typing ends.
    void Open(double start);
    // One spin step; the target follows.
    void Step(double step);
    // A character typed: digits, one point, a leading minus where the lower
    // bound is below 0, and Backspace edit a number that replaces the value
    // shown. False when the character does nothing.
    bool KeyPress(char key);
    // Typing ends: the editor shows its value as a step shows it, and the
    // next character starts a new number.
    void EndTyping();
    // Writes the value shown into the target and closes; returns that text.
    std::string Confirm();
    // Writes the value into the target in the editor's format, leaving the
    // edit open.
    void Apply();
    // Ends an edit that was not confirmed: the target's text goes back to
    // what it was when the edit began.
    void Cancel();
    // Whoever stores a new text into the edit's target while the editor is
    // open (the host, a reference's bounds) says so, and the edit goes back
    // to that text. True when target is the one edited.
    bool TargetTextStored(TEditTarget target);

    // The step of a spin button: one unit of the last decimal shown, times
    // scale, and its text in the unit in force.
    static double SpinStep(int scale);
    static std::string SpinStepText(int scale);

private:
    TEditTarget target_ = TEditTarget::etNone;
    TMeasureText TFrameParams::*text_ = nullptr;
    double low_ = 0;
    double high_ = 0;
    double value_ = 0;
    TMeasureText startText_;
    // Bounded texts, so that the editor is constant-initialised like the
    // frame record and is closed before any code runs.
    TShortString shown_;
    // The text typed so far, no longer than a measurement text; empty while
    // not typing.
    TMeasureText typed_;
    // What typing began from, which a text without a number goes back to.
    double typedFromValue_ = 0;
    TMeasureText typedFromText_;
    TShortString typedFromShown_;

    // A value the editor may take: on its grid, then inside its bounds.
    double InBounds(double value) const;
};

extern TNumberEditor NumberEditor;
