#pragma once
// What a control of a hidden form holds back until the form shows, the
// same on every native back-end: each kind of change once, since only the
// last state matters, applied then in one order. Inline, so that the GTK
// module, which does not link the layer, shares it.
#include "vcl/Controls.h"
#include "vcl/Driver.h"

namespace vcl {

class THeldChanges {
public:
    // Changes a control shows; the others (the form's focus and activation)
    // are the form's and never wait.
    static constexpr bool Holds(TProp what)
    {
        for (TProp p : kOrder)
            if (p == what)
                return true;
        return false;
    }

    void Hold(TProp what) { held_ |= Bit(what); }
    void Clear() { held_ = 0; }

    // Hands each held change to apply, in order; nothing is held after.
    template <typename TApply>
    void Release(const TApply& apply)
    {
        const unsigned held = held_;
        held_ = 0;
        for (TProp what : kOrder)
            if (held & Bit(what))
                apply(what);
    }

private:
    // What a control's size depends on (its font, a list's items) before
    // its place, its state before its showing.
    static constexpr TProp kOrder[] = {TProp::Font,      TProp::Items,    TProp::Tabs,    TProp::Bounds, TProp::Caption,
                                       TProp::ItemIndex, TProp::TabIndex, TProp::Checked, TProp::Glyph,  TProp::Default,
                                       TProp::Hint,      TProp::Cursor,   TProp::Enabled, TProp::Visible};

    static constexpr unsigned Bit(TProp what) { return 1u << static_cast<unsigned>(what); }

    unsigned held_ = 0;
};

// The walks that release what controls hold, for a back-end whose peer type
// finds a control's peer (Of) and applies what that peer held (Flush).
// Every control of a form, parents first: the form is about to show.
template <class TNativePeer>
void FlushHeldInForm(TControl& form)
{
    if (TNativePeer* p = TNativePeer::Of(&form))
        p->Flush();
    if (TWinControl* w = form.AsWinControl())
        for (TControl* child : w->Controls())
            FlushHeldInForm<TNativePeer>(*child);
}

// A control and its parents, itself first: automation reads what it shows.
template <class TNativePeer>
void FlushHeldWithParents(TControl& control)
{
    for (TControl* c = &control; c; c = c->Parent())
        if (TNativePeer* p = TNativePeer::Of(c))
            p->Flush();
}

} // namespace vcl
