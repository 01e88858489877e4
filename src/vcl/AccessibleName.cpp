#include "vcl/AccessibleName.h"

#include <algorithm>

#include "vcl/Forms.h"

namespace vcl {

namespace {

// The label of the control's form that belongs to it.
const TLabel* LabelOf(const TControl& control)
{
    const TForm* form = control.ParentForm();
    const TLabel* found = nullptr;
    if (form)
        ForEachControl(*form, [&](TControl& c) {
            if (auto* label = dynamic_cast<const TLabel*>(&c); !found && label && label->FocusControl == &control)
                found = label;
        });
    return found;
}

// Spin buttons step the value of the group they stand in.
const TControl* SteppedGroup(const TControl& control)
{
    return dynamic_cast<const TSpinButton*>(&control) && control.Parent() ? control.Parent() : nullptr;
}

void Add(std::vector<TAccessibleEvent>& out, const TControl* c, TAccessibleChange change)
{
    const TAccessibleEvent e{c, change};
    if (c && std::find(out.begin(), out.end(), e) == out.end())
        out.push_back(e);
}

// The spin buttons whose name and value are the group's.
void AddSteppers(std::vector<TAccessibleEvent>& out, const TControl& group, TAccessibleChange change)
{
    if (auto* w = dynamic_cast<const TWinControl*>(&group))
        for (TControl* c : w->Controls())
            if (SteppedGroup(*c) == &group)
                Add(out, c, change);
}

} // namespace

TAccessibleFacts AccessibleFacts(const TControl& control)
{
    TAccessibleFacts facts;
    const TLabel* label = LabelOf(control);
    facts.LabelledBy = label;
    if (auto* self = dynamic_cast<const TLabel*>(&control))
        facts.LabelFor = self->FocusControl;
    if (const TControl* group = SteppedGroup(control)) {
        const TAccessibleFacts of = AccessibleFacts(*group);
        facts.Name = of.Name;
        facts.Value = of.Value;
    } else {
        const std::string own = SpokenText(control.Caption());
        if (!own.empty()) {
            facts.Name = own;
            if (label)
                facts.Value = SpokenText(label->Caption());
        } else {
            facts.Name = label ? SpokenText(label->Caption()) : control.Hint();
        }
    }
    if (auto* box = dynamic_cast<const TComboBox*>(&control))
        facts.Value = box->Text();
    if (control.Hint() != facts.Name)
        facts.Description = control.Hint();
    const TForm* form = control.ParentForm();
    facts.Hidden = !control.Showing() || (form && form->UnderOverlay(control));
    if (auto* button = dynamic_cast<const TBitBtn*>(&control))
        facts.Default = form && form->FindDialogButton(false) == button;
    return facts;
}

std::vector<TAccessibleEvent> AccessibleEvents(const TControl& control, TProp what)
{
    std::vector<TAccessibleEvent> out;
    switch (what) {
    case TProp::Caption:
        Add(out, &control, TAccessibleChange::Name);
        AddSteppers(out, control, TAccessibleChange::Name);
        if (auto* label = dynamic_cast<const TLabel*>(&control); label && label->FocusControl) {
            const TControl& target = *label->FocusControl;
            const bool names = SpokenText(target.Caption()).empty();
            Add(out, &target, names ? TAccessibleChange::Name : TAccessibleChange::Value);
            AddSteppers(out, target, names ? TAccessibleChange::Name : TAccessibleChange::Value);
        }
        break;
    case TProp::Hint:
        Add(out, &control, TAccessibleChange::Description);
        break;
    case TProp::Items:
    case TProp::ItemIndex:
        Add(out, &control, TAccessibleChange::Value);
        break;
    case TProp::Checked:
    case TProp::Default:
        Add(out, &control, TAccessibleChange::State);
        break;
    case TProp::StepText:
        Add(out, &control, TAccessibleChange::Name);
        break;
    case TProp::Visible:
        // An overlay hides what lies under it from assistive tools, and
        // gives it back.
        if (auto* w = dynamic_cast<const TWinControl*>(&control); w && w->Overlay && control.Parent())
            Add(out, control.Parent(), TAccessibleChange::Children);
        break;
    default:
        break;
    }
    return out;
}

} // namespace vcl
