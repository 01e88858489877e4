// What a screen reader reads from our windows. Each window answers
// WM_GETOBJECT for its client area with an object of ours laid over the
// system's one for the window: the name is the layer's (a glyph-only
// button's is its hint), the role its control's kind, and the labels, shapes
// and images that the window draws are children of its object, as they have
// no window of their own to be asked. The rest is the system object's.
//
// The system's accessibility DLLs are loaded when the first question comes,
// so that a session without assistive tools never loads them, and the
// library still imports only the DLLs it did. The objects answer on their
// window's thread only: they are handed out where that thread is in a
// single-threaded apartment, whose calls from other processes COM brings to
// it; elsewhere the system's object answers alone.
#include "vcl/win32/Win32Backend.h"

#include <ole2.h>
#include <oleacc.h>

#include <unordered_map>

#include "vcl/AccessibleName.h"

namespace vcl::win32 {

namespace {

template <class F>
F Entry(HMODULE module, const char* name)
{
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// The entries of oleacc, ole32 and oleaut32 that we use, loaded once and
// kept: they are the system's and cost nothing once in.
struct TOleApi {
    decltype(&::LresultFromObject) LresultFromObject = nullptr;
    decltype(&::CreateStdAccessibleObject) CreateStdAccessibleObject = nullptr;
    decltype(&::AccessibleObjectFromWindow) AccessibleObjectFromWindow = nullptr;
    decltype(&::CoInitializeEx) CoInitializeEx = nullptr;
    decltype(&::CoUninitialize) CoUninitialize = nullptr;
    decltype(&::CoDisconnectObject) CoDisconnectObject = nullptr;
    decltype(&::SysAllocStringLen) SysAllocStringLen = nullptr;

    TOleApi()
    {
        HMODULE oleacc = LoadLibraryA("oleacc.dll"), ole32 = LoadLibraryA("ole32.dll");
        HMODULE oleaut32 = LoadLibraryA("oleaut32.dll");
        LresultFromObject = Entry<decltype(LresultFromObject)>(oleacc, "LresultFromObject");
        CreateStdAccessibleObject = Entry<decltype(CreateStdAccessibleObject)>(oleacc, "CreateStdAccessibleObject");
        AccessibleObjectFromWindow = Entry<decltype(AccessibleObjectFromWindow)>(oleacc, "AccessibleObjectFromWindow");
        CoInitializeEx = Entry<decltype(CoInitializeEx)>(ole32, "CoInitializeEx");
        CoUninitialize = Entry<decltype(CoUninitialize)>(ole32, "CoUninitialize");
        CoDisconnectObject = Entry<decltype(CoDisconnectObject)>(ole32, "CoDisconnectObject");
        SysAllocStringLen = Entry<decltype(SysAllocStringLen)>(oleaut32, "SysAllocStringLen");
    }
    bool Usable() const
    {
        return LresultFromObject && CreateStdAccessibleObject && AccessibleObjectFromWindow && CoInitializeEx &&
            CoUninitialize && CoDisconnectObject && SysAllocStringLen;
    }
};

const TOleApi& Ole()
{
    static const TOleApi api;
    return api;
}

// Whether the calling thread is in a single-threaded apartment; asking
// changes nothing.
bool InSingleThreadedApartment()
{
    const HRESULT hr = Ole().CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(hr))
        Ole().CoUninitialize();
    // S_OK: it was in none, and is again.
    return hr == S_FALSE;
}

HRESULT Text(const std::string& text, BSTR* out)
{
    *out = nullptr;
    if (text.empty())
        return S_FALSE;
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    *out = Ole().SysAllocStringLen(wide.data(), static_cast<UINT>(n));
    return *out ? S_OK : E_OUTOFMEMORY;
}

void SetI4(VARIANT* v, LONG value)
{
    v->vt = VT_I4;
    v->lVal = value;
}

bool IsI4(const VARIANT& v) { return v.vt == VT_I4; }

// One child of a window's object that no window of its own answers for: a
// control its parent draws, a tab of a tab strip, or a half of a spin button.
struct TChild {
    TPeer* Peer = nullptr; // its own peer: a window of ours or a drawn control
    int Tab = -1; // or the index of a tab of this window's strip
    int Half = -1; // or 0 for the upper half of this spin button, 1 the lower
    bool Windowed() const { return Peer && Peer->Windowed(); }
};

VARIANT ChildId(long id)
{
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

// An element of a window's object (a drawn label) as an object of its own,
// for a relation that must hand it out: every question goes to the
// window's object, about that element.
class TElement final : public IAccessible {
public:
    TElement(IAccessible* window, long id) : window_(window), id_(id) {}
    TElement(const TElement&) = delete;
    TElement& operator=(const TElement&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (!IsEqualIID(iid, __uuidof(IUnknown)) && !IsEqualIID(iid, __uuidof(IDispatch)) &&
            !IsEqualIID(iid, __uuidof(IAccessible))) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG n = InterlockedDecrement(&refs_);
        if (n == 0)
            delete this;
        return static_cast<ULONG>(n);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override
    {
        if (!n)
            return E_POINTER;
        *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override
    {
        if (!out)
            return E_POINTER;
        return window_->QueryInterface(__uuidof(IDispatch), reinterpret_cast<void**>(out));
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* out) override
    {
        if (!out)
            return E_POINTER;
        *out = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** out) override
    {
        if (out)
            *out = nullptr;
        return E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT id, BSTR* out) override
    {
        return Self(id) ? window_->get_accName(ChildId(id_), out) : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT id, BSTR* out) override
    {
        return Self(id) ? window_->get_accValue(ChildId(id_), out) : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT id, BSTR* out) override
    {
        return Self(id) ? window_->get_accDescription(ChildId(id_), out) : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT id, VARIANT* out) override
    {
        return Self(id) ? window_->get_accRole(ChildId(id_), out) : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT id, VARIANT* out) override
    {
        return Self(id) ? window_->get_accState(ChildId(id_), out) : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* out) override
    {
        if (out)
            *out = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override
    {
        if (file)
            *file = nullptr;
        if (topic)
            *topic = 0;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* out) override
    {
        if (out)
            *out = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override
    {
        if (!out)
            return E_POINTER;
        out->vt = VT_EMPTY;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override { return get_accFocus(out); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT id, BSTR* out) override
    {
        return Self(id) ? window_->get_accDefaultAction(ChildId(id_), out) : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT id) override
    {
        return Self(id) ? window_->accLocation(left, top, width, height, ChildId(id_)) : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT from, VARIANT* out) override
    {
        return Self(from) ? window_->accNavigate(direction, ChildId(id_), out) : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long, long, VARIANT* out) override { return get_accFocus(out); }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT id) override
    {
        return Self(id) ? window_->accDoDefaultAction(ChildId(id_)) : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    ~TElement() { window_->Release(); }
    static bool Self(const VARIANT& id) { return id.vt == VT_I4 && id.lVal == CHILDID_SELF; }

    LONG refs_ = 1;
    IAccessible* window_;
    long id_;
};

bool ObjectOf(const TControl& control, HWND& hwnd, LONG& child);

class TAccessible final : public IAccessible, public IOleWindow {
public:
    TAccessible(HWND hwnd, IAccessible* system) : hwnd_(hwnd), system_(system), thread_(GetCurrentThreadId()) {}
    TAccessible(const TAccessible&) = delete;
    TAccessible& operator=(const TAccessible&) = delete;

    // The window is going: every question from now on fails.
    void Disconnect()
    {
        hwnd_ = nullptr;
        if (system_)
            system_->Release();
        system_ = nullptr;
    }

    // IUnknown, for both interfaces.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(IDispatch)) ||
            IsEqualIID(iid, __uuidof(IAccessible))) {
            *out = static_cast<IAccessible*>(this);
        } else if (IsEqualIID(iid, __uuidof(IOleWindow))) {
            *out = static_cast<IOleWindow*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG n = InterlockedDecrement(&refs_);
        if (n == 0)
            delete this;
        return static_cast<ULONG>(n);
    }

    // IDispatch: no type information; clients call the interface itself.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override
    {
        if (!n)
            return E_POINTER;
        *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // IOleWindow
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override
    {
        if (!out)
            return E_POINTER;
        *out = hwnd_;
        return hwnd_ ? S_OK : RPC_E_DISCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override
    {
        return Answer(out, [&](TPeer&) { return system_ ? system_->get_accParent(out) : S_FALSE; });
    }

    HRESULT STDMETHODCALLTYPE get_accChildCount(long* out) override
    {
        return Answer(out, [&](TPeer& self) {
            if (!OwnChildren(self))
                return system_ ? system_->get_accChildCount(out) : S_FALSE;
            *out = static_cast<long>(Children(self).size());
            return S_OK;
        });
    }

    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT id, IDispatch** out) override
    {
        return Answer(out, [&](TPeer& self) {
            if (!OwnChildren(self))
                return system_ ? system_->get_accChild(id, out) : E_INVALIDARG;
            const std::vector<TChild> children = Children(self);
            if (!IsI4(id) || id.lVal < 1 || id.lVal > static_cast<long>(children.size()))
                return E_INVALIDARG;
            const TChild& child = children[static_cast<std::size_t>(id.lVal - 1)];
            // A window of ours is an object of its own; the rest are elements of this one.
            if (child.Windowed())
                return Ole().AccessibleObjectFromWindow(child.Peer->Hwnd(), OBJID_WINDOW, __uuidof(IDispatch),
                                                        reinterpret_cast<void**>(out));
            return S_FALSE;
        });
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT id, BSTR* out) override
    {
        return About(
            id, out, [&](TControl& c) { return Text(AccessibleFacts(c).Name, out); },
            [&](TTabSet& tabs, int i) { return Text(SpokenText(tabs.Tabs()[static_cast<std::size_t>(i)]), out); },
            [&](TSpinButton& spin, bool up) { return Text(SpinHalfName(spin, up), out); });
    }

    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT id, BSTR* out) override
    {
        return About(
            id, out,
            [&](TControl& c) {
                const TAccessibleFacts facts = AccessibleFacts(c);
                if (!facts.Value.empty() || dynamic_cast<TComboBox*>(&c))
                    return Text(facts.Value, out);
                return IsSelf(id) && system_ ? system_->get_accValue(id, out) : S_FALSE;
            },
            [&](TTabSet&, int) { return S_FALSE; });
    }

    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT id, BSTR* out) override
    {
        return About(
            id, out, [&](TControl& c) { return Text(AccessibleFacts(c).Description, out); },
            [&](TTabSet&, int) { return S_FALSE; });
    }

    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT id, VARIANT* out) override
    {
        return About(
            id, out,
            [&](TControl& c) {
                if (const LONG role = RoleOf(c)) {
                    SetI4(out, role);
                    return S_OK;
                }
                return IsSelf(id) && system_ ? system_->get_accRole(id, out) : E_INVALIDARG;
            },
            [&](TTabSet&, int) {
                SetI4(out, ROLE_SYSTEM_PAGETAB);
                return S_OK;
            },
            [&](TSpinButton&, bool) {
                SetI4(out, ROLE_SYSTEM_PUSHBUTTON);
                return S_OK;
            });
    }

    HRESULT STDMETHODCALLTYPE get_accState(VARIANT id, VARIANT* out) override
    {
        return About(
            id, out,
            [&](TControl& c) {
                const TAccessibleFacts facts = AccessibleFacts(c);
                LONG state = 0;
                if (IsSelf(id)) {
                    if (system_ && SUCCEEDED(system_->get_accState(id, out)) && IsI4(*out))
                        state = out->lVal;
                    if (auto* box = dynamic_cast<TCheckBox*>(&c); box && box->Checked())
                        state |= STATE_SYSTEM_CHECKED;
                    // The system's object takes a button's outline for the
                    // default, which the focused one shows too.
                    state &= ~STATE_SYSTEM_DEFAULT;
                    if (facts.Default)
                        state |= STATE_SYSTEM_DEFAULT;
                } else {
                    state = STATE_SYSTEM_READONLY;
                    if (!c.EffectivelyEnabled())
                        state |= STATE_SYSTEM_UNAVAILABLE;
                }
                // What an overlay covers is not there for assistive tools.
                if (facts.Hidden)
                    state = (state | STATE_SYSTEM_INVISIBLE) & ~(STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED);
                SetI4(out, state);
                return S_OK;
            },
            [&](TTabSet& tabs, int i) {
                LONG state = STATE_SYSTEM_SELECTABLE;
                if (tabs.TabIndex() == i)
                    state |= STATE_SYSTEM_SELECTED;
                if (!tabs.Showing())
                    state |= STATE_SYSTEM_INVISIBLE;
                if (!tabs.EffectivelyEnabled())
                    state |= STATE_SYSTEM_UNAVAILABLE;
                SetI4(out, state);
                return S_OK;
            },
            [&](TSpinButton& spin, bool) {
                LONG state = 0;
                if (!spin.EffectivelyEnabled())
                    state |= STATE_SYSTEM_UNAVAILABLE;
                if (AccessibleFacts(spin).Hidden)
                    state |= STATE_SYSTEM_INVISIBLE;
                SetI4(out, state);
                return S_OK;
            });
    }

    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT id, BSTR* out) override
    {
        return ForSelf(id, out, [&] { return system_ ? system_->get_accHelp(id, out) : S_FALSE; });
    }

    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT id, long* topic) override
    {
        if (file)
            *file = nullptr;
        if (topic)
            *topic = 0;
        return ForSelf(id, topic, [&] { return system_ ? system_->get_accHelpTopic(file, id, topic) : S_FALSE; });
    }

    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT id, BSTR* out) override
    {
        return ForSelf(id, out, [&] { return system_ ? system_->get_accKeyboardShortcut(id, out) : S_FALSE; });
    }

    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override
    {
        return Answer(out, [&](TPeer&) { return system_ ? system_->get_accFocus(out) : S_FALSE; });
    }

    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override
    {
        return Answer(out, [&](TPeer&) { return system_ ? system_->get_accSelection(out) : S_FALSE; });
    }

    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT id, BSTR* out) override
    {
        return About(
            id, out,
            [&](TControl&) { return IsSelf(id) && system_ ? system_->get_accDefaultAction(id, out) : S_FALSE; },
            [&](TTabSet&, int) { return Text("Switch", out); }, [&](TSpinButton&, bool) { return Text("Press", out); });
    }

    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT id) override
    {
        return Answer(&id, [&](TPeer&) { return IsSelf(id) && system_ ? system_->accSelect(flags, id) : S_FALSE; });
    }

    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT id) override
    {
        if (!left || !top || !width || !height)
            return E_POINTER;
        *left = *top = *width = *height = 0;
        return Answer(&id, [&](TPeer& self) {
            if (IsSelf(id))
                return system_ ? system_->accLocation(left, top, width, height, id) : S_FALSE;
            const TChild* child = nullptr;
            const std::vector<TChild> children = Children(self);
            if (IsI4(id) && id.lVal >= 1 && id.lVal <= static_cast<long>(children.size()))
                child = &children[static_cast<std::size_t>(id.lVal - 1)];
            if (!child || child->Windowed())
                return E_INVALIDARG;
            RECT r{};
            if (child->Peer) {
                r = child->Peer->ScreenRect();
            } else if (child->Half >= 0) {
                r = HalfRect(child->Half);
                MapWindowPoints(hwnd_, nullptr, reinterpret_cast<POINT*>(&r), 2);
            } else {
                SendMessageA(hwnd_, ZM_GETITEMRECT, static_cast<WPARAM>(child->Tab), reinterpret_cast<LPARAM>(&r));
                MapWindowPoints(hwnd_, nullptr, reinterpret_cast<POINT*>(&r), 2);
            }
            *left = r.left;
            *top = r.top;
            *width = r.right - r.left;
            *height = r.bottom - r.top;
            return S_OK;
        });
    }

    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT from, VARIANT* out) override
    {
        if (!out)
            return E_POINTER;
        out->vt = VT_EMPTY;
        return Answer(out, [&](TPeer& self) {
            if (direction == ZNAV_LABEL_FOR || direction == ZNAV_LABELLED_BY)
                return Related(self, direction, from, out);
            const std::vector<TChild> children = Children(self);
            const long n = static_cast<long>(children.size());
            long to = 0;
            if (!OwnChildren(self) || !IsI4(from)) {
                to = 0;
            } else if (from.lVal == CHILDID_SELF && (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD)) {
                to = direction == NAVDIR_FIRSTCHILD ? 1 : n;
            } else if (from.lVal >= 1 && from.lVal <= n) {
                if (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN || direction == NAVDIR_RIGHT)
                    to = from.lVal + 1;
                else if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP || direction == NAVDIR_LEFT)
                    to = from.lVal - 1;
                else
                    return E_INVALIDARG;
                if (to < 1 || to > n)
                    return S_FALSE;
            }
            if (to == 0)
                return IsSelf(from) && system_ ? system_->accNavigate(direction, from, out) : S_FALSE;
            if (to > n)
                return S_FALSE;
            return AsVariant(children[static_cast<std::size_t>(to - 1)], to, out);
        });
    }

    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override
    {
        if (!out)
            return E_POINTER;
        out->vt = VT_EMPTY;
        return Answer(out, [&](TPeer& self) {
            POINT pt{x, y};
            ScreenToClient(hwnd_, &pt);
            const std::vector<TChild> children = Children(self);
            for (std::size_t i = children.size(); i-- > 0;) {
                const TChild& child = children[i];
                bool hit = false;
                if (auto* drawn = dynamic_cast<TGraphicPeer*>(child.Peer)) {
                    hit = drawn->Shows(pt, false);
                } else if (child.Half >= 0) {
                    const RECT r = HalfRect(child.Half);
                    hit = PtInRect(&r, pt) != FALSE;
                } else if (child.Tab >= 0) {
                    RECT r{};
                    SendMessageA(hwnd_, ZM_GETITEMRECT, static_cast<WPARAM>(child.Tab), reinterpret_cast<LPARAM>(&r));
                    hit = PtInRect(&r, pt) != FALSE;
                }
                if (hit)
                    return AsVariant(child, static_cast<long>(i + 1), out);
            }
            return system_ ? system_->accHitTest(x, y, out) : S_FALSE;
        });
    }

    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT id) override
    {
        return About(
            id, &id,
            [&](TControl&) { return IsSelf(id) && system_ ? system_->accDoDefaultAction(id) : DISP_E_MEMBERNOTFOUND; },
            [&](TTabSet& tabs, int i) {
                // An assistive tool's press is the user's click on the tab.
                UserInput([&] { tabs.UserClickTab(i); });
                return S_OK;
            },
            [&](TSpinButton& spin, bool up) {
                // One step, as a click on the half that is let go at once.
                if (!spin.EffectivelyEnabled())
                    return S_FALSE;
                UserInput([&] {
                    spin.UserPress(up);
                    spin.UserRelease();
                });
                return S_OK;
            });
    }

    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    ~TAccessible() { Disconnect(); }

    static bool IsSelf(const VARIANT& id) { return IsI4(id) && id.lVal == CHILDID_SELF; }

public:
    // The children that this object answers for: the controls its window
    // draws or holds, or the tabs of its strip. A window without them (a
    // list box, a button) keeps the system's children.
    static std::vector<TChild> Children(TPeer& self)
    {
        std::vector<TChild> out;
        if (dynamic_cast<TSpinButton*>(&self.Control())) {
            out.push_back(TChild{nullptr, -1, 0});
            out.push_back(TChild{nullptr, -1, 1});
            return out;
        }
        if (auto* tabs = dynamic_cast<TTabSet*>(&self.Control())) {
            for (int i = 0; i < static_cast<int>(tabs->Tabs().size()); ++i)
                out.push_back(TChild{nullptr, i});
            return out;
        }
        if (auto* w = dynamic_cast<TWinControl*>(&self.Control()))
            for (TControl* c : w->Controls())
                if (TPeer* p = TPeer::Of(c); p && (!p->Windowed() || p->Hwnd()))
                    out.push_back(TChild{p, -1});
        return out;
    }
    static bool OwnChildren(TPeer& self) { return !Children(self).empty(); }

private:
    static LONG RoleOf(const TControl& c)
    {
        if (dynamic_cast<const TBitBtn*>(&c))
            return ROLE_SYSTEM_PUSHBUTTON;
        if (dynamic_cast<const TCheckBox*>(&c))
            return ROLE_SYSTEM_CHECKBUTTON;
        if (dynamic_cast<const TComboBox*>(&c))
            return ROLE_SYSTEM_COMBOBOX;
        if (dynamic_cast<const TGroupBox*>(&c))
            return ROLE_SYSTEM_GROUPING;
        if (dynamic_cast<const TSpinButton*>(&c))
            return ROLE_SYSTEM_SPINBUTTON;
        if (dynamic_cast<const TTabSet*>(&c))
            return ROLE_SYSTEM_PAGETABLIST;
        if (dynamic_cast<const TPage*>(&c))
            return ROLE_SYSTEM_PROPERTYPAGE;
        if (dynamic_cast<const TForm*>(&c))
            return ROLE_SYSTEM_DIALOG;
        if (dynamic_cast<const TLabel*>(&c))
            return ROLE_SYSTEM_STATICTEXT;
        if (dynamic_cast<const TImage*>(&c) || dynamic_cast<const TShape*>(&c))
            return ROLE_SYSTEM_GRAPHIC;
        return 0;
    }

    // The half of this spin button's window, in its client area.
    RECT HalfRect(int half) const
    {
        RECT r{};
        GetClientRect(hwnd_, &r);
        const LONG mid = (r.bottom - r.top) / 2;
        if (half == 0)
            r.bottom = mid;
        else
            r.top = mid;
        return r;
    }

    // The label that belongs to a control, or the control that a label
    // belongs to: a window's object, or the element of its parent's object
    // that a drawn label is. Only a window's object can be handed out, so
    // a drawn label is reached through its parent's object.
    HRESULT Related(TPeer& self, long relation, const VARIANT& from, VARIANT* out)
    {
        if (!IsI4(from))
            return E_INVALIDARG;
        TControl* about = &self.Control();
        if (from.lVal != CHILDID_SELF) {
            const std::vector<TChild> children = Children(self);
            if (from.lVal < 1 || from.lVal > static_cast<long>(children.size()) ||
                !children[static_cast<std::size_t>(from.lVal - 1)].Peer)
                return S_FALSE;
            about = &children[static_cast<std::size_t>(from.lVal - 1)].Peer->Control();
        }
        const TAccessibleFacts facts = AccessibleFacts(*about);
        const TControl* to = relation == ZNAV_LABEL_FOR ? facts.LabelFor : facts.LabelledBy;
        TPeer* peer = TPeer::Of(to);
        if (!peer)
            return S_FALSE;
        if (peer->Windowed()) {
            if (!peer->Hwnd())
                return S_FALSE;
            out->vt = VT_DISPATCH;
            return Ole().AccessibleObjectFromWindow(peer->Hwnd(), OBJID_CLIENT, __uuidof(IDispatch),
                                                    reinterpret_cast<void**>(&out->pdispVal));
        }
        // A drawn label: its element here, or elsewhere as an object.
        HWND hwnd = nullptr;
        LONG child = CHILDID_SELF;
        if (!ObjectOf(*to, hwnd, child))
            return S_FALSE;
        if (hwnd == hwnd_) {
            SetI4(out, child);
            return S_OK;
        }
        IAccessible* window = nullptr;
        if (FAILED(Ole().AccessibleObjectFromWindow(hwnd, OBJID_CLIENT, __uuidof(IAccessible),
                                                    reinterpret_cast<void**>(&window))) ||
            !window)
            return S_FALSE;
        out->vt = VT_DISPATCH;
        out->pdispVal = new TElement(window, child);
        return S_OK;
    }

    HRESULT AsVariant(const TChild& child, long id, VARIANT* out) const
    {
        if (child.Windowed()) {
            out->vt = VT_DISPATCH;
            return Ole().AccessibleObjectFromWindow(child.Peer->Hwnd(), OBJID_WINDOW, __uuidof(IDispatch),
                                                    reinterpret_cast<void**>(&out->pdispVal));
        }
        SetI4(out, id);
        return S_OK;
    }

    // Runs a question on the window's thread while the window is ours;
    // nothing thrown leaves through COM.
    template <class P, class F>
    HRESULT Answer(P* out, F&& answer)
    {
        if (!out)
            return E_POINTER;
        if (GetCurrentThreadId() != thread_)
            return RPC_E_WRONG_THREAD;
        TPeer* self = hwnd_ ? TPeer::From(hwnd_) : nullptr;
        if (!self)
            return RPC_E_DISCONNECTED;
        try {
            return answer(*self);
        } catch (...) {
            return E_FAIL;
        }
    }

    // A question about this window's control (CHILDID_SELF) or about one of
    // its elements without a window: a drawn control or a tab.
    template <class P, class FControl, class FTab>
    HRESULT About(const VARIANT& id, P* out, FControl&& control, FTab&& tab)
    {
        return About(id, out, control, tab, [](TSpinButton&, bool) { return S_FALSE; });
    }

    // The same, where a half of a spin button has an answer of its own.
    template <class P, class FControl, class FTab, class FHalf>
    HRESULT About(const VARIANT& id, P* out, FControl&& control, FTab&& tab, FHalf&& half)
    {
        return Answer(out, [&](TPeer& self) -> HRESULT {
            if (!IsI4(id))
                return E_INVALIDARG;
            if (id.lVal == CHILDID_SELF)
                return control(self.Control());
            const std::vector<TChild> children = OwnChildren(self) ? Children(self) : std::vector<TChild>();
            if (id.lVal < 1 || id.lVal > static_cast<long>(children.size()))
                return E_INVALIDARG;
            const TChild& child = children[static_cast<std::size_t>(id.lVal - 1)];
            if (child.Windowed())
                return E_INVALIDARG; // asked of its own object
            if (child.Peer)
                return control(child.Peer->Control());
            if (child.Half >= 0)
                return half(static_cast<TSpinButton&>(self.Control()), child.Half == 0);
            return tab(static_cast<TTabSet&>(self.Control()), child.Tab);
        });
    }

    // A question only the system's object answers, for the window itself.
    template <class P, class F>
    HRESULT ForSelf(const VARIANT& id, P* out, F&& answer)
    {
        return Answer(out, [&](TPeer&) { return IsSelf(id) ? answer() : S_FALSE; });
    }

    LONG refs_ = 1;
    HWND hwnd_;
    IAccessible* system_;
    DWORD thread_;
};

// The object handed out for each window, made on the first question; the
// map holds a reference until the window goes.
std::unordered_map<HWND, TAccessible*>& Objects()
{
    static std::unordered_map<HWND, TAccessible*> objects;
    return objects;
}

// The window and child that an assistive tool knows a control by.
bool ObjectOf(const TControl& control, HWND& hwnd, LONG& child)
{
    TPeer* peer = TPeer::Of(&control);
    if (!peer)
        return false;
    if (peer->Windowed()) {
        hwnd = peer->Hwnd();
        child = CHILDID_SELF;
        return hwnd != nullptr;
    }
    TPeer* parent = TPeer::Of(control.Parent());
    if (!parent || !parent->Hwnd())
        return false;
    const std::vector<TChild> children = TAccessible::Children(*parent);
    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i].Peer == peer) {
            hwnd = parent->Hwnd();
            child = static_cast<LONG>(i + 1);
            return true;
        }
    return false;
}

DWORD EventOf(TAccessibleChange change)
{
    switch (change) {
    case TAccessibleChange::Name:
        return EVENT_OBJECT_NAMECHANGE;
    case TAccessibleChange::Description:
        return EVENT_OBJECT_DESCRIPTIONCHANGE;
    case TAccessibleChange::Value:
        return EVENT_OBJECT_VALUECHANGE;
    case TAccessibleChange::State:
        return EVENT_OBJECT_STATECHANGE;
    case TAccessibleChange::Children:
        return EVENT_OBJECT_REORDER;
    }
    return 0;
}

} // namespace

void TPeer::Announce(TAccessibleChange change)
{
    HWND hwnd = nullptr;
    LONG child = CHILDID_SELF;
    if (HeldBack() || !ObjectOf(control_, hwnd, child) || !IsWindowVisible(GetAncestor(hwnd, GA_ROOT)))
        return;
    NotifyWinEvent(EventOf(change), hwnd, OBJID_CLIENT, child);
    // A spin button's halves are named by its step.
    if (change == TAccessibleChange::Name && dynamic_cast<const TSpinButton*>(&control_))
        for (LONG half = 1; half <= 2; ++half)
            NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd, OBJID_CLIENT, half);
}

LRESULT AnswerGetObject(HWND hwnd, WPARAM wp, LPARAM lp)
{
    if (static_cast<DWORD>(lp) != static_cast<DWORD>(OBJID_CLIENT))
        return 0;
    const TOleApi& ole = Ole();
    if (!ole.Usable() || !InSingleThreadedApartment())
        return 0;
    TAccessible*& object = Objects()[hwnd];
    if (!object) {
        IAccessible* system = nullptr;
        if (FAILED(ole.CreateStdAccessibleObject(hwnd, OBJID_CLIENT, __uuidof(IAccessible),
                                                 reinterpret_cast<void**>(&system))))
            system = nullptr;
        object = new TAccessible(hwnd, system);
    }
    const LRESULT result = ole.LresultFromObject(__uuidof(IAccessible), wp, static_cast<IAccessible*>(object));
    // A failure is an HRESULT below zero: the system's object answers instead.
    return result > 0 ? result : 0;
}

void ForgetAccessible(HWND hwnd)
{
    auto& objects = Objects();
    const auto found = objects.find(hwnd);
    if (found == objects.end())
        return;
    TAccessible* object = found->second;
    objects.erase(found);
    if (!object)
        return; // its making failed
    object->Disconnect();
    // Clients in other processes lose it now, not when our code is gone.
    Ole().CoDisconnectObject(static_cast<IAccessible*>(object), 0);
    object->Release();
}

} // namespace vcl::win32
