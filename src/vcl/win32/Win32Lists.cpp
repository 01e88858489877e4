// COMBOBOX drop-down lists. The list shows the layer's items and selection;
// a user's pick is put back at once and handed to the layer, which decides.
#include "vcl/win32/Win32Backend.h"

#include <algorithm>

namespace vcl::win32 {

namespace {

constexpr int kItemHeight = 13;
constexpr int kVisibleItems = 8;

class TComboPeer final : public TPeer {
public:
    // Each change of a list's place or field moves its drop-down too, a
    // window of its own: the window is made as high as it is when dropped,
    // with room for every item at the items' height, and a list whose items
    // all fit it when its peer is made has no scroll bar.
    explicit TComboPeer(TComboBox& box) : TPeer(box), box_(box)
    {
        const bool scrolls = box.Items().size() > static_cast<std::size_t>(kVisibleItems);
        Define("COMBOBOX", CBS_DROPDOWNLIST | (scrolls ? WS_VSCROLL : 0));
    }

    void Command(WORD code) override
    {
        // The layer learns that the list opened or closed, whoever did it.
        if (code == CBN_DROPDOWN || code == CBN_CLOSEUP) {
            const bool dropped = code == CBN_DROPDOWN;
            Guarded([&] { box_.UserDropDown(dropped); });
            return;
        }
        if (code != CBN_SELCHANGE)
            return;
        const int picked = static_cast<int>(SendMessageA(Hwnd(), CB_GETCURSEL, 0, 0));
        // The pick is put back: the layer decides.
        ApplyIndex(true);
        if (picked >= 0)
            UserInput([&] {
                box_.SetFocus();
                box_.UserPick(picked);
            });
    }

    bool ShownItems(std::vector<std::string>& items, int& index) const override
    {
        const int n = static_cast<int>(SendMessageA(Hwnd(), CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            const int len = static_cast<int>(SendMessageA(Hwnd(), CB_GETLBTEXTLEN, i, 0));
            std::string s(static_cast<size_t>(std::max(0, len)) + 1, '\0');
            SendMessageA(Hwnd(), CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(s.data()));
            s.resize(static_cast<size_t>(std::max(0, len)));
            items.push_back(std::move(s));
        }
        index = static_cast<int>(SendMessageA(Hwnd(), CB_GETCURSEL, 0, 0));
        return true;
    }

    TClickPath ClickPath() const override { return TClickPath::Combo; }

    bool ShownDropped() const override { return SendMessageA(Hwnd(), CB_GETDROPPEDSTATE, 0, 0) != 0; }

    int ShownDroppedItems() const override
    {
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        if (!Hwnd() || !ShownDropped() || !GetComboBoxInfo(Hwnd(), &info) || !info.hwndList)
            return 0;
        RECT r;
        GetClientRect(info.hwndList, &r);
        const int item = static_cast<int>(SendMessageA(info.hwndList, LB_GETITEMHEIGHT, 0, 0));
        const int count = static_cast<int>(SendMessageA(info.hwndList, LB_GETCOUNT, 0, 0));
        const int top = static_cast<int>(SendMessageA(info.hwndList, LB_GETTOPINDEX, 0, 0));
        return item > 0 ? std::min(count - top, static_cast<int>(r.bottom - r.top) / item) : 0;
    }

    int DroppedItem() const override
    {
        if (!Hwnd() || !ShownDropped())
            return -1;
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        if (!GetComboBoxInfo(Hwnd(), &info) || !info.hwndList)
            return -1;
        return static_cast<int>(SendMessageA(info.hwndList, LB_GETCURSEL, 0, 0));
    }

protected:
    int WindowHeight() const override { return DroppedHeight(VisibleItems()); }

    void Created() override
    {
        placed_ = true;
        placedItems_ = VisibleItems();
        {
            TSyncScope sync;
            if (SendMessageA(Hwnd(), CB_GETITEMHEIGHT, 0, 0) != ItemHeight())
                SendMessageA(Hwnd(), CB_SETITEMHEIGHT, 0, ItemHeight());
            FitField();
        }
        ApplyItems();
    }

    void Apply(TProp what) override
    {
        if (what == TProp::Items)
            ApplyItems();
        else if (what == TProp::ItemIndex)
            ApplyIndex();
        else if (what == TProp::DroppedDown)
            ApplyDropped();
        else if (what == TProp::Font || what == TProp::Bounds) {
            TPeer::Apply(what);
            FitItems();
        } else
            TPeer::Apply(what);
    }

    void ApplyBounds(bool force) override
    {
        const int items = VisibleItems();
        const RECT b{box_.Left(), box_.Top(), box_.Width(), box_.Height()};
        if (!force && placed_ && EqualRect(&b, &bounds_) && items == placedItems_)
            return;
        placed_ = true;
        bounds_ = b;
        placedItems_ = items;
        const bool raise = OverlapsSibling();
        TSyncScope sync;
        // The window's height is its list's when dropped; the closed box
        // takes its height from the selection field, fitted to the layer's.
        SetWindowPos(Hwnd(), raise ? HWND_TOP : nullptr, box_.Left(), box_.Top(), box_.Width(), DroppedHeight(items),
                     SWP_NOACTIVATE | (raise ? 0 : SWP_NOZORDER));
        if (raise)
            RaiseLaterSiblings();
        FitField();
    }

    int VisibleItems() const { return std::clamp(static_cast<int>(box_.Items().size()), 1, kVisibleItems); }
    // Room for the items, and half an item to spare: the system rounds the
    // drop-down down to whole items.
    int DroppedHeight(int items) const
    {
        const int item = ShownItemHeight();
        return box_.Height() + items * item + 2 + item / 2;
    }

    // The system may keep an item height of its own (the text's), which is
    // what the room is measured in.
    int ShownItemHeight() const
    {
        const LRESULT shown = Hwnd() ? SendMessageA(Hwnd(), CB_GETITEMHEIGHT, 0, 0) : CB_ERR;
        return shown > 0 ? static_cast<int>(shown) : ItemHeight();
    }

    // An item is as high as designed at the form's scale, and never lower
    // than its text.
    int ItemHeight() const
    {
        int text = 0;
        if (HDC dc = GetDC(nullptr)) {
            HGDIOBJ old = SelectObject(dc, FontFor(box_));
            TEXTMETRICA tm{};
            if (GetTextMetricsA(dc, &tm))
                text = tm.tmHeight;
            SelectObject(dc, old);
            ReleaseDC(nullptr, dc);
        }
        return std::max(ScaledFor(box_, kItemHeight), text);
    }

    // A new scale or font gives the items their height again, and the
    // drop-down the room for all of them.
    void FitItems()
    {
        if (!Hwnd())
            return;
        const int height = ItemHeight();
        if (SendMessageA(Hwnd(), CB_GETITEMHEIGHT, 0, 0) == height)
            return;
        TSyncScope sync;
        SendMessageA(Hwnd(), CB_SETITEMHEIGHT, 0, height);
        ApplyBounds(true);
    }

    // The field's height is the one it was given plus a border that depends
    // on the system; one correction finds it.
    void FitField()
    {
        int field = static_cast<int>(SendMessageA(Hwnd(), CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
        for (int tries = 0; tries < 3; ++tries) {
            RECT r;
            GetWindowRect(Hwnd(), &r);
            const int diff = box_.Height() - (r.bottom - r.top);
            if (diff == 0 || field + diff < 1)
                break;
            field += diff;
            SendMessageA(Hwnd(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
        }
    }

    LRESULT Proc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK)
            UserInput([&] { box_.UserClick(); });
        return TPeer::Proc(msg, wp, lp);
    }

private:
    // Only the items that differ from what the list shows are replaced.
    void ApplyItems()
    {
        const std::vector<std::string>& items = box_.Items();
        if (items != items_) {
            TSyncScope sync;
            std::size_t same = 0;
            while (same < items.size() && same < items_.size() && items[same] == items_[same])
                ++same;
            // One redraw of the drop-down for all the items that change.
            const bool batch = items.size() + items_.size() - 2 * same > 1;
            if (batch)
                SendMessageA(Hwnd(), WM_SETREDRAW, FALSE, 0);
            // A replaced item loses a selection it had, as the layer's does.
            for (std::size_t i = items_.size(); i > same; --i)
                SendMessageA(Hwnd(), CB_DELETESTRING, i - 1, 0);
            for (std::size_t i = same; i < items.size(); ++i)
                SendMessageA(Hwnd(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items[i].c_str()));
            if (batch)
                SendMessageA(Hwnd(), WM_SETREDRAW, TRUE, 0);
            items_ = items;
            index_ = static_cast<int>(SendMessageA(Hwnd(), CB_GETCURSEL, 0, 0));
        }
        ApplyIndex();
        ApplyBounds(false);
    }

    void ApplyDropped()
    {
        if (!Hwnd() || ShownDropped() == box_.DroppedDown())
            return;
        {
            TSyncScope sync;
            SendMessageA(Hwnd(), CB_SHOWDROPDOWN, box_.DroppedDown() ? TRUE : FALSE, 0);
        }
        // Closed, the field shows the layer's item again, not the one the
        // pointer last rested on.
        if (!box_.DroppedDown())
            ApplyIndex(true);
    }

    void ApplyIndex(bool force = false)
    {
        if (!force && box_.ItemIndex() == index_)
            return;
        index_ = box_.ItemIndex();
        TSyncScope sync;
        SendMessageA(Hwnd(), CB_SETCURSEL, static_cast<WPARAM>(index_), 0);
    }

    TComboBox& box_;
    // What the window was last given.
    std::vector<std::string> items_;
    int index_ = -1;
    bool placed_ = false;
    int placedItems_ = 0;
};

} // namespace

std::unique_ptr<TPeer> MakeComboPeer(TComboBox& box) { return std::make_unique<TComboPeer>(box); }

} // namespace vcl::win32
