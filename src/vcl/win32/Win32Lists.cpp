// COMBOBOX drop-down lists. The list shows the layer's items and selection;
// a user's pick is put back at once and handed to the layer, which decides.
#include "vcl/win32/Win32Backend.h"

namespace vcl::win32 {

namespace {

constexpr int kItemHeight = 13;
constexpr int kVisibleItems = 8;

class TComboPeer final : public TPeer {
public:
    explicit TComboPeer(TComboBox& box) : TPeer(box), box_(box)
    {
        CreateNative("COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL);
        ApplyItems();
    }

    void Changed(TProp what) override
    {
        if (!Hwnd())
            return;
        if (what == TProp::Items)
            ApplyItems();
        else if (what == TProp::ItemIndex)
            ApplyIndex();
        else
            TPeer::Changed(what);
    }

    void Command(WORD code) override
    {
        if (code != CBN_SELCHANGE)
            return;
        const int picked = static_cast<int>(SendMessageA(Hwnd(), CB_GETCURSEL, 0, 0));
        ApplyIndex();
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

protected:
    void ApplyBounds() override
    {
        TSyncScope sync;
        // The window's height is its list's when dropped; the closed box
        // takes its height from the selection field, fitted to the layer's.
        const int items = std::clamp(static_cast<int>(box_.Items().size()), 1, kVisibleItems);
        SetWindowPos(Hwnd(), nullptr, box_.Left(), box_.Top(), box_.Width(),
                     box_.Height() + items * kItemHeight + 2, SWP_NOZORDER | SWP_NOACTIVATE);
        // The field's height is the one it was given plus a border that
        // depends on the system; one correction finds it.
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
    void ApplyItems()
    {
        {
            TSyncScope sync;
            SendMessageA(Hwnd(), CB_RESETCONTENT, 0, 0);
            for (const auto& item : box_.Items())
                SendMessageA(Hwnd(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
            SendMessageA(Hwnd(), CB_SETITEMHEIGHT, 0, kItemHeight);
        }
        ApplyIndex();
        ApplyBounds();
    }

    void ApplyIndex()
    {
        TSyncScope sync;
        SendMessageA(Hwnd(), CB_SETCURSEL, static_cast<WPARAM>(box_.ItemIndex()), 0);
    }

    TComboBox& box_;
};

} // namespace

std::unique_ptr<TPeer> MakeComboPeer(TComboBox& box) { return std::make_unique<TComboPeer>(box); }

} // namespace vcl::win32
