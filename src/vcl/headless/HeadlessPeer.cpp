// What the headless back-end shows: a peer per control that records what the
// layer reported, and the hint.
#include "vcl/headless/HeadlessBackend.h"

#include <typeinfo>
#include <vector>

#include "vcl/Forms.h"

namespace vcl::headless {

// Every change of every control reaches its peer, and dynamic_cast compares
// type names: what a class is gets found once per class.
struct TKinds {
    const std::type_info* Type;
    bool ComboBox, TabSet, Form, CheckBox;
};

namespace {

// Classes are told apart by the address of their type_info, which is one per
// class within the library; a second address for a class costs a second entry.
TKinds KindsOf(TControl& control)
{
    // The list grows by one entry for each new class and is searched in order. An entry is
    // returned by value because a later push_back may move the stored ones.
    static std::vector<TKinds> known;
    const std::type_info* type = &typeid(control);
    for (const TKinds& k : known)
        if (k.Type == type)
            return k;
    known.push_back({type, dynamic_cast<TComboBox*>(&control) != nullptr, dynamic_cast<TTabSet*>(&control) != nullptr,
                     dynamic_cast<TForm*>(&control) != nullptr, dynamic_cast<TCheckBox*>(&control) != nullptr});
    return known.back();
}

} // namespace

// typeid and dynamic_cast see only the class constructed so far, so the control must be fully
// constructed when its peer is made.
THeadlessPeer::THeadlessPeer(TControl& control, std::uintptr_t handle)
    : THeadlessPeer(control, handle, KindsOf(control))
{
}

THeadlessPeer::THeadlessPeer(TControl& control, std::uintptr_t handle, const TKinds& kinds)
    : control_(control),
      handle_(handle),
      box_(kinds.ComboBox ? static_cast<TComboBox*>(&control) : nullptr),
      tabs_(kinds.TabSet ? static_cast<TTabSet*>(&control) : nullptr),
      form_(kinds.Form ? static_cast<TForm*>(&control) : nullptr),
      checkBox_(kinds.CheckBox ? static_cast<TCheckBox*>(&control) : nullptr)
{
    // The first state comes through the same path as later changes, so each kind listed here
    // already counts 1 in Reports before the layer reports anything. TabIndex is not listed: Tabs
    // reads the index too.
    for (TProp p : {TProp::Bounds, TProp::Caption, TProp::Visible, TProp::Enabled, TProp::Checked, TProp::Items,
                    TProp::ItemIndex, TProp::Cursor, TProp::Focus, TProp::Tabs, TProp::Active})
        Changed(p);
}

void THeadlessPeer::Changed(TProp what)
{
    ++Reports[static_cast<int>(what) & 31];
    switch (what) {
    case TProp::Bounds:
        Shown.Left = control_.Left();
        Shown.Top = control_.Top();
        Shown.Width = control_.Width();
        Shown.Height = control_.Height();
        break;
    case TProp::Caption:
    case TProp::ItemIndex:
    case TProp::Items:
    case TProp::Tabs:
    case TProp::TabIndex:
        if (auto* box = box_) {
            Shown.Items = box->Items();
            Shown.ItemIndex = box->ItemIndex();
            Shown.Caption = box->Text();
        } else if (auto* tabs = tabs_) {
            Shown.Items = tabs->Tabs();
            Shown.ItemIndex = tabs->TabIndex();
            Shown.Caption = tabs->TabIndex() >= 0 ? tabs->Tabs()[tabs->TabIndex()] : std::string();
        } else {
            Shown.Caption = control_.Caption();
        }
        break;
    case TProp::Visible:
        OwnVisible = control_.Visible();
        break;
    case TProp::Enabled: {
        auto* form = form_;
        OwnEnabled = control_.Enabled() && !(form && form->TaskDisabled);
        break;
    }
    case TProp::Checked:
        if (auto* box = checkBox_)
            Shown.Checked = box->Checked();
        break;
    case TProp::Cursor:
        Shown.Cursor = control_.Cursor();
        break;
    case TProp::DroppedDown:
        if (auto* box = box_) {
            Shown.DroppedDown = box->DroppedDown();
            Shown.DroppedItems = box->DroppedDown() ? static_cast<int>(box->Items().size()) : 0;
        }
        break;
    case TProp::Focus:
        if (auto* form = form_)
            Focus = form->ActiveControl();
        break;
    case TProp::Active:
        if (auto* form = form_)
            Active = form->Active();
        break;
    default:
        break;
    }
}

THeadlessPeer* PeerOf(const TControl* c) { return c ? dynamic_cast<THeadlessPeer*>(c->Peer()) : nullptr; }

bool ShownVisible(const TControl& c)
{
    // The walk starts at the control itself and reads what the peers recorded, not the live
    // properties. A missing peer anywhere on the way counts as hidden.
    for (const TControl* p = &c; p; p = p->Parent()) {
        auto* peer = PeerOf(p);
        if (!peer || !peer->OwnVisible)
            return false;
    }
    return true;
}

bool ShownEnabled(const TControl& c)
{
    for (const TControl* p = &c; p; p = p->Parent()) {
        auto* peer = PeerOf(p);
        if (!peer || !peer->OwnEnabled)
            return false;
    }
    return true;
}

std::unique_ptr<IControlPeer> THeadlessWindowDriver::CreatePeer(TControl& control)
{
    return std::make_unique<THeadlessPeer>(control, nextHandle_++);
}

void THeadlessWindowDriver::ShowHintFor(TControl* control, const std::string& text)
{
    // A null control clears the hint, whatever the text.
    HintText = control ? text : std::string();
}

} // namespace vcl::headless
