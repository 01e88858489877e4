#pragma once
// The one way native input and the robot hand a user's action to the layer.
// The rule is the same on every back-end: a hint showing ends first, then the
// action runs, and whatever either raises goes to the error box, never back
// through a window procedure, a signal handler or a script. Input that comes
// once the application is gone (a late event at library exit) is dropped.
#include "vcl/Forms.h"

namespace vcl {

// A layer call from native code that is no action of the user's own: a
// scale change, a spin button let go, the mouse at rest (which sees to the
// hint itself).
template <class F>
void Guarded(F&& action)
{
    if (ApplicationExists())
        Application().Guard(action);
}

template <class F>
void UserInput(F&& action)
{
    Guarded([&] {
        Application().CancelHint();
        action();
    });
}

} // namespace vcl
