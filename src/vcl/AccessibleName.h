#pragma once
// What assistive tools hear of a control, the same on every back-end: its
// name, description and value, whether it is there for them at all, which
// label belongs to it, and what a change makes them hear anew. The rules
// are the layer's (AccessibleName.cpp); the GTK module, which does not link
// the layer, asks for them through its host. Only the inline helpers here
// are for both sides directly.
#include <string>
#include <string_view>
#include <vector>

#include "vcl/Controls.h"

namespace vcl {

// A caption as it is spoken: without its access-key mark and the blanks
// around it.
inline std::string SpokenText(std::string_view caption)
{
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // "&&" is a literal ampersand; a lone '&' marks the next character.
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        out += caption[i];
    }
    const auto first = out.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// A half of a spin button, named by what it does and by how far: "Up 0.10".
inline std::string SpinHalfName(const TSpinButton& spin, bool up)
{
    std::string name = up ? "Up" : "Down";
    if (!spin.StepText().empty())
        name += " " + spin.StepText();
    return name;
}

struct TAccessibleFacts {
    // The spoken caption; for a control without one, its label's or else
    // its hint (a button that shows only a glyph says what it does); a spin
    // button's is that of the group whose value it steps.
    std::string Name;
    // The hint, where it is not the name already.
    std::string Description;
    // What it holds now: a list's selected item, the label that gives a
    // control with a name of its own its value, a spin button's group's.
    std::string Value;
    // Not showing, or under a showing overlay, which takes its place.
    bool Hidden = false;
    // The push button that Enter presses where the focus is not on one.
    bool Default = false;
    // The label that names the control or gives its value; for a label,
    // the control it does that for.
    const TControl* LabelledBy = nullptr;
    const TControl* LabelFor = nullptr;
};
TAccessibleFacts AccessibleFacts(const TControl& control);

struct TAccessibleEvent {
    const TControl* Control;
    TAccessibleChange Change;
    bool operator==(const TAccessibleEvent&) const = default;
};
// What assistive tools are to be told after a change of a control: every
// control whose name, description, value or states it changes, its own
// included; Children where a control's parts for them came or went. The
// layer hands each to that control's peer (IControlPeer::Announce).
std::vector<TAccessibleEvent> AccessibleEvents(const TControl& control, TProp what);

} // namespace vcl
