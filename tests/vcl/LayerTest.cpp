// The component layer's behaviours, on small fixture forms. Where a user's
// action triggers a behaviour, automation plays it through the back-end.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "automation/Script.h"
#include "platform/HelpEngine.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Robot.h"
#include "vcl/UserInput.h"
#include "vcl/VirtualClock.h"
#include "vcl/headless/HeadlessBackend.h"

using namespace vcl;

namespace {

// A form with two Default and two Cancel buttons, one of each inside a panel
// that comes first in creation order, as the frame dialog has them.
class TFixture : public TForm {
public:
    // TabOrder runs against creation order on purpose: Tab visits InnerDefault, InnerCancel, List
    // (2), Check (3), Ok, Quit, Spin, while Check is made before List. Tests that count Tab
    // presses rely on these numbers, and tests of Enter and Esc rely on the order of the Make
    // calls, so a new control can break either.
    explicit TFixture(TComponent* owner) : TForm(owner)
    {
        Name = "Fixture";
        SetBounds(0, 0, 300, 200);
        Panel = Make<TPanel>(this, this, "Panel");
        Panel->SetBounds(0, 0, 150, 100);
        // The one help context on the form. F1 finds it from the panel's buttons by going
        // outwards, and finds none from Check, whose parent is the form.
        Panel->HelpContext = 42;
        Panel->TabOrder = 0;
        InnerDefault = Make<TBitBtn>(this, Panel, "InnerDefault");
        InnerDefault->SetDefault(true);
        // Differs from mrOk, so the result of ShowModal tells which of the two Default buttons was
        // pressed.
        InnerDefault->ModalResult = 11;
        InnerDefault->TabOrder = 0;
        InnerCancel = Make<TBitBtn>(this, Panel, "InnerCancel");
        InnerCancel->Cancel = true;
        InnerCancel->TabOrder = 1;
        // InnerCancel gets no ModalResult, so pressing it leaves the form open; the count is the
        // trace that Esc reached it.
        InnerCancel->OnClick = [this](TObject*) { ++innerCancelClicks; };
        Check = Make<TCheckBox>(this, this, "Check");
        Check->TabOrder = 3;
        Check->SetHint("A check box");
        // Stores the state read inside the handler, not just the fact of a call, so a handler run
        // before the change would record the old value.
        Check->OnClick = [this](TObject*) { clicks.push_back(Check->Checked()); };
        List = Make<TComboBox>(this, this, "List");
        List->TabOrder = 2;
        List->SetItems({"One", "Two", "Three"});
        List->OnChange = [this](TObject*) { ++changes; };
        Ok = Make<TBitBtn>(this, this, "Ok");
        Ok->SetDefault(true);
        Ok->ModalResult = mrOk;
        Ok->TabOrder = 4;
        // Copies the form's ModalResult while the handler runs, which shows whether the button's
        // result was stored before or after OnClick.
        Ok->OnClick = [this](TObject*) { resultSeenInClick = ModalResult; };
        Quit = Make<TBitBtn>(this, this, "Quit");
        Quit->Cancel = true;
        Quit->ModalResult = mrCancel;
        Quit->TabOrder = 5;
        Spin = Make<TSpinButton>(this, this, "Spin");
        Spin->TabOrder = 6;
        Spin->OnUpClick = [this](TObject*) { ++ups; };
        Spin->OnDownClick = [this](TObject*) { --ups; };
        Tabs = Make<TTabSet>(this, this, "Tabs");
        Tabs->OnClick = [this](TObject*) { tabClicks.push_back(Tabs->TabIndex()); };
    }

    TPanel* Panel;
    TBitBtn *InnerDefault, *InnerCancel, *Ok, *Quit;
    TCheckBox* Check;
    TComboBox* List;
    TSpinButton* Spin;
    TTabSet* Tabs;
    std::vector<bool> clicks;
    std::vector<int> tabClicks;
    int changes = 0, ups = 0, innerCancelClicks = 0;
    // Starts at -1, a value that neither mrNone nor mrOk has, so a test can tell that Ok's handler
    // never ran.
    TModalResult resultSeenInClick = -1;
};

// Gives each test a new TFixture as the application's main form. A test either calls setters
// directly or passes script text to Modal, which plays it while the form is showing and returns
// the form's result; Error then explains an unexpected one.
class LayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The back-end's state and the recorded help requests outlive a test, so both are cleared
        // before the form is created.
        headless::Reset();
        platform::ClearHelpRequests();
        // No help viewer may open in a test; the one that checks the call sets its own.
        platform::SetHelpViewerEnabled(false);
        // CreateForm fills the pointer through its reference. As the first form created it becomes
        // the main form, which the Release and CreateForm tests check.
        Application().CreateForm(form);
    }
    void TearDown() override
    {
        // The event loop holds a bare pointer to the script, and the script member lives until the
        // test object is destroyed. The pointer is withdrawn before the application is torn down;
        // after that, form must not be used.
        EventLoop().SetUserInputSource(nullptr);
        DestroyApplication();
    }

    // Plays a script as the user; the form is shown modally while it runs.
    TModalResult Modal(const std::string& text)
    {
        Load(text);
        return form->ShowModal();
    }
    // Returns void because ASSERT_TRUE leaves the function with a plain return. The name "test" is
    // what the expected messages begin with, as in "test:1:".
    void Load(const std::string& text)
    {
        script = std::make_unique<automation::TScript>();
        script->SetPrint([this](const std::string& line) { transcript.push_back(line); });
        ASSERT_TRUE(script->Load(text, "test")) << script->Error();
        EventLoop().SetUserInputSource(script.get());
    }
    // Tests stream this after the expectation on Modal, so it reads the script that has just been
    // played. It is empty when no script was loaded.
    std::string Error() const { return script ? script->Error() : std::string(); }

    TFixture* form = nullptr;
    std::unique_ptr<automation::TScript> script;
    std::vector<std::string> transcript;
};

TEST_F(LayerTest, CheckedRunsOnClickOnlyWhenTheStateChanges)
{
    // The box starts unchecked, so this sets what is already there and must stay silent. Of the
    // two calls with true below, the first changes the state and the second does not, which leaves
    // one entry.
    form->Check->SetChecked(false);
    EXPECT_TRUE(form->clicks.empty());
    form->Check->SetChecked(true);
    form->Check->SetChecked(true);
    // The handler ran inside the assignment and saw the new state.
    EXPECT_EQ(form->clicks, std::vector<bool>{true});
}

TEST_F(LayerTest, ListSelectionsFromCodeRunNoHandlerAndReplacingAnItemDeselectsIt)
{
    form->List->SetItemIndex(1);
    EXPECT_EQ(form->List->Text(), "Two");
    // 7 lies outside the three items (0 to 2): the selection is cleared to -1 and the text becomes
    // empty, with no exception.
    form->List->SetItemIndex(7);
    EXPECT_EQ(form->List->ItemIndex(), -1);
    EXPECT_EQ(form->List->Text(), "");
    form->List->SetItemIndex(2);
    // Replacing the selected item drops the selection. With item 0 selected, replacing item 2
    // further down leaves it alone.
    form->List->SetItem(2, "3.50");
    EXPECT_EQ(form->List->ItemIndex(), -1);
    form->List->SetItemIndex(0);
    form->List->SetItem(2, "4.00"); // another item: the selection stays
    EXPECT_EQ(form->List->ItemIndex(), 0);
    EXPECT_EQ(form->changes, 0);
}

TEST_F(LayerTest, UserPicksAndArrowKeysRunOnChange)
{
    EXPECT_EQ(Modal("pick List \"Two\"\n"
                    "expect List.text \"Two\"\n"
                    "key Down\n"
                    "expect List.itemindex 2\n"
                    "key Down\n" // already the last item: no change
                    "key Up\n"
                    "expect List.text \"Two\"\n"
                    "click Ok\n"),
              mrOk)
        << Error();
    // Counted from no selection: the pick goes to 1, the first Down to 2, the second Down stays at
    // 2, and Up returns to 1. That makes three changes.
    EXPECT_EQ(form->changes, 3);
}

// An open list keeps Enter and Esc; it closes when the focus leaves it, and
// the script's own key for a list is refused on a list without the focus.
TEST_F(LayerTest, AnOpenListKeepsEnterAndEscAndClosesWhenTheFocusLeaves)
{
    EXPECT_EQ(Modal("pick List \"Two\"\n"
                    "drop List\n"
                    "expect List.dropped true\n"
                    "key Esc\n"
                    "expect List.dropped false\n"
                    "key F4\n"
                    "key Down\n"
                    "key Enter\n"
                    "expect List.dropped false\n"
                    "expect List.text \"Three\"\n"
                    "key Alt+Down\n"
                    "key Tab\n"
                    "expect List.dropped false\n"
                    "expect focus Check\n"
                    "drop List\n"),
              mrNone);
    EXPECT_EQ(Error(), "test:15: List does not have the focus");
    EXPECT_EQ(form->changes, 2);
    EXPECT_EQ(form->innerCancelClicks, 0);
}

TEST_F(LayerTest, TabSetSelectsNoTabThenTheFirstAndIgnoresTheSelectedTab)
{
    form->Tabs->SetTabs({" A ", " B "});
    // SetTabs itself selects tab 0 and runs OnClick, so the record begins with 0 before the user
    // does anything.
    EXPECT_EQ(form->tabClicks, std::vector<int>{0});
    EXPECT_EQ(Modal("tab Tabs 0\n"
                    "tab Tabs \" B \"\n"
                    "tab Tabs 1\n"
                    "click Ok\n"),
              mrOk)
        << Error();
    // Of the three tab commands only the middle one changes the tab: 0 is selected already, " B "
    // moves to 1, and 1 is then selected already. A tab is named by its index or by its exact
    // text, spaces included.
    EXPECT_EQ(form->tabClicks, (std::vector<int>{0, 1}));
}

// Ctrl+Tab and Ctrl+PgDn click the next tab of the first tab set that
// takes input, round from the last; with Shift, or PgUp, the previous one.
// A focused control keeps its own keys; other modifiers step nothing.
TEST_F(LayerTest, PageKeysClickTheNextOrPreviousTabRound)
{
    form->Tabs->SetTabs({"A", "B", "C"});
    // Made after Tabs, so it comes second in the search for a tab set. It must stay at 0 while
    // Tabs takes the keys.
    auto* second = Make<TTabSet>(form, form, "Second");
    second->SetTabs({"X", "Y"});
    EXPECT_EQ(Modal("click List\n"
                    "key Ctrl+Tab\n"
                    "key Ctrl+PgDn\n"
                    "key Ctrl+Tab\n"
                    "key Ctrl+Shift+Tab\n"
                    "key Ctrl+PgUp\n"
                    "key PgDn\n"
                    "key Ctrl+Shift+PgDn\n"
                    "key Alt+PgDn\n"
                    "key Ctrl+Alt+Tab\n"
                    "key Shift+PgUp\n"
                    "expect focus List\n"
                    "expect List.itemindex -1\n"
                    "click Ok\n"),
              mrOk)
        << Error();
    // The first 0 comes from SetTabs. Three forward keys give 1, 2 and, round the end, 0; two
    // backward keys give 2, round the start, and 1. The remaining keys add nothing: they lack
    // Ctrl, add Alt, or pair Shift with Ctrl+PgDn.
    EXPECT_EQ(form->tabClicks, (std::vector<int>{0, 1, 2, 0, 2, 1}));
    EXPECT_EQ(second->TabIndex(), 0);
    // A tab set that is disabled or hidden leaves the keys to the next one.
    form->Tabs->SetEnabled(false);
    EXPECT_EQ(Modal("key Ctrl+Tab\nclick Ok\n"), mrOk) << Error();
    EXPECT_EQ(second->TabIndex(), 1);
    form->Tabs->SetEnabled(true);
    form->Tabs->SetVisible(false);
    EXPECT_EQ(Modal("key Ctrl+PgDn\nclick Ok\n"), mrOk) << Error();
    // It stood at 1, the last of its two tabs, so the forward key takes it round to 0.
    EXPECT_EQ(second->TabIndex(), 0);
    EXPECT_EQ(form->tabClicks.size(), 6u);
    // One tab only: it is the selected one, and clicking it runs nothing.
    form->Tabs->SetVisible(true);
    form->Tabs->SetTabs({"A"});
    // SetTabs has just recorded its own click on tab 0; without this the final check would see
    // that one.
    form->tabClicks.clear();
    EXPECT_EQ(Modal("key Ctrl+Tab\nkey Ctrl+PgUp\nclick Ok\n"), mrOk) << Error();
    EXPECT_TRUE(form->tabClicks.empty());
}

// A typed character goes to the first OnKeyPress outwards from the focused
// control, the form's own last; a key held with Ctrl or Alt types none.
TEST_F(LayerTest, TypedCharactersGoOutwardsFromTheFocusToTheFirstHandler)
{
    std::string panel, whole, inner;
    // The sender is the control that owns the handler, here the panel, and not the focused button
    // inside it.
    form->Panel->OnKeyPress = [&](TObject* sender, char c) {
        EXPECT_EQ(sender, form->Panel);
        panel += c;
    };
    form->OnKeyPress = [&](TObject*, char c) { whole += c; };
    EXPECT_EQ(Modal("click InnerCancel\n"
                    "key 1\n"
                    "key .\n"
                    "key Backspace\n"
                    "key Ctrl+2\n"
                    "key Alt+3\n"
                    "click Check\n"
                    "key -\n"
                    "key a\n"
                    "click Ok\n"),
              mrOk)
        << Error();
    // Backspace counts as a typed character, '\b'; Ctrl+2 and Alt+3 leave nothing. Check's parent
    // is the form, so "-" and "a" bypass the panel.
    EXPECT_EQ(panel, "1.\b");
    EXPECT_EQ(whole, "-a");
    form->InnerCancel->OnKeyPress = [&](TObject*, char c) { inner += c; };
    EXPECT_EQ(Modal("click InnerCancel\nkey 7\nclick Ok\n"), mrOk) << Error();
    EXPECT_EQ(inner, "7");
    // Unchanged by the 7: the button's own handler is nearer the focus, and the character stops
    // there.
    EXPECT_EQ(panel, "1.\b");
}

// A setter that leaves a control as it was reports nothing: a native window
// told of it would redraw, or lay itself out again, for nothing. What the
// setters do otherwise stays: a replaced item loses its selection even when
// its text is the same, and new tabs select the first with OnClick.
TEST_F(LayerTest, SettersReportOnlyRealChanges)
{
    // Reads the peer's running count of reports for one property. The counts add up over the
    // peer's life, so each use below compares two readings.
    auto reports = [](TControl* c, TProp what) { return headless::PeerOf(c)->Reported(what); };
    struct TCase {
        const char* Name;
        std::function<void()> Set;
        TControl* Control;
        TProp What;
        int Reports;
    };
    TComboBox* list = form->List;
    form->Tabs->SetTabs({" A ", " B "});
    const TBitmap glyph = MakeBitmap({"X."}, "X.", {0x000000, 0xffffff});
    // The cases run in order and share the form, so each starts from what the one before left.
    // "The same items" is silent only because the case above it renamed "One" to "Uno". Moving,
    // adding or removing a case can change the counts expected later.
    const TCase cases[] = {
        {"an item's text put back", [&] { list->SetItem(0, "One"); }, list, TProp::Items, 0},
        {"an item's new text", [&] { list->SetItem(0, "Uno"); }, list, TProp::Items, 1},
        {"the same items",
         [&] {
             list->SetItems({"Uno", "Two", "Three"});
         },
         list, TProp::Items, 0},
        {"other items",
         [&] {
             list->SetItems({"One", "Two"});
         },
         list, TProp::Items, 1},
        {"no selection cleared",
         [&] {
             list->SetItems({"One", "Two"});
         },
         list, TProp::ItemIndex, 0},
        {"a selection cleared",
         [&] {
             // Two reports: selecting item 1 is the first, and clearing that selection is the
             // second. SetItems clears it although the texts are the same as before.
             list->SetItemIndex(1);
             list->SetItems({"One", "Two"});
         },
         list, TProp::ItemIndex, 2},
        {"the same default", [&] { form->Ok->SetDefault(true); }, form->Ok, TProp::Default, 0},
        {"another default", [&] { form->Ok->SetDefault(false); }, form->Ok, TProp::Default, 1},
        {"the font it shows already", [&] { form->Check->SetFont(form->Check->Font()); }, form->Check, TProp::Font, 0},
        {"another font", [&] { form->Check->SetFont(SansSerif(true)); }, form->Check, TProp::Font, 1},
        {"the same tabs",
         [&] {
             form->Tabs->SetTabs({" A ", " B "});
         },
         form->Tabs, TProp::Tabs, 0},
        {"the first tab again",
         [&] {
             form->Tabs->SetTabs({" A ", " B "});
         },
         form->Tabs, TProp::TabIndex, 0},
        {"back to the first tab",
         [&] {
             // One report for moving to tab 1 and one for the return to 0, although the tab texts
             // do not change.
             form->Tabs->SetTabIndex(1);
             form->Tabs->SetTabs({" A ", " B "});
         },
         form->Tabs, TProp::TabIndex, 2},
        {"other tabs", [&] { form->Tabs->SetTabs({" C "}); }, form->Tabs, TProp::Tabs, 1},
        {"a glyph", [&] { form->Ok->SetGlyph(glyph); }, form->Ok, TProp::Glyph, 1},
        {"the same glyph", [&] { form->Ok->SetGlyph(glyph); }, form->Ok, TProp::Glyph, 0},
        {"its glyph count, margin and spacing",
         [&] {
             // Count, margin and spacing have no property of their own towards the peer. Each
             // change is reported as TProp::Glyph, so three setters give three reports.
             form->Ok->SetNumGlyphs(2);
             form->Ok->SetMargin(3);
             form->Ok->SetSpacing(0);
         },
         form->Ok, TProp::Glyph, 3},
        {"the same glyph count", [&] { form->Ok->SetNumGlyphs(2); }, form->Ok, TProp::Glyph, 0},
        {"a spin button's glyphs",
         [&] {
             // Both glyphs of the spin button are reported under the same property, once for each
             // setter.
             form->Spin->SetUpGlyph(glyph);
             form->Spin->SetDownGlyph(glyph);
         },
         form->Spin, TProp::Glyph, 2},
    };
    for (const TCase& c : cases) {
        const int before = reports(c.Control, c.What);
        c.Set();
        EXPECT_EQ(reports(c.Control, c.What) - before, c.Reports) << c.Name;
    }

    // The cases leave the items as "One" and "Two". Putting "One" back over the selected "One"
    // reports no new items, yet the selection goes from 0 to -1 and that is reported once.
    list->SetItemIndex(0);
    const int selections = reports(list, TProp::ItemIndex);
    list->SetItem(0, "One");
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(reports(list, TProp::ItemIndex) - selections, 1);
    EXPECT_EQ(list->Items()[0], "One");
    // Every SetTabs above ran OnClick for the first tab, the same tabs too.
    form->tabClicks.clear();
    form->Tabs->SetTabs({" C "});
    EXPECT_EQ(form->tabClicks, std::vector<int>{0});
    EXPECT_EQ(form->Tabs->TabIndex(), 0);
    // With no tabs there is nothing to select: the index becomes -1 and OnClick stays silent, so
    // the 0 recorded above remains the sole entry.
    form->Tabs->SetTabs({});
    EXPECT_EQ(form->Tabs->TabIndex(), -1);
    EXPECT_EQ(form->tabClicks, std::vector<int>{0});
}

// A setter runs its handler unless its caller says to skip it; the change
// reaches the peer either way.
TEST_F(LayerTest, ASetterToldToSkipItsHandlerRunsNone)
{
    // Taken before the first setter, so the difference below counts the one change made with the
    // handler skipped.
    const int checks = headless::PeerOf(form->Check)->Reported(TProp::Checked);
    form->Check->SetChecked(true, TCallback::Skip);
    form->Tabs->SetTabs({" A ", " B "}, TCallback::Skip);
    form->Tabs->SetTabIndex(1, TCallback::Skip);
    EXPECT_TRUE(form->clicks.empty());
    EXPECT_TRUE(form->tabClicks.empty());
    EXPECT_TRUE(form->Check->Checked());
    EXPECT_EQ(form->Tabs->TabIndex(), 1);
    EXPECT_EQ(headless::PeerOf(form->Check)->Reported(TProp::Checked) - checks, 1);
    // Skip applies to a single call. The same setters without it run their handlers again, and
    // these two are the first entries in either record.
    form->Check->SetChecked(false);
    form->Tabs->SetTabIndex(0);
    EXPECT_EQ(form->clicks, std::vector<bool>{false});
    EXPECT_EQ(form->tabClicks, std::vector<int>{0});
}

TEST_F(LayerTest, ButtonsModalResultReachesTheFormBeforeItsHandler)
{
    EXPECT_EQ(Modal("click Ok\n"), mrOk) << Error();
    // Pressing a button stores its ModalResult in the form first and runs OnClick second, so a
    // handler can read the result.
    EXPECT_EQ(form->resultSeenInClick, mrOk);
    EXPECT_FALSE(form->Visible());
}

TEST_F(LayerTest, EnterAndEscPressTheFirstShowingEnabledButtonInCreationOrder)
{
    EXPECT_EQ(Modal("key Esc\n"
                    "expect Fixture.visible true\n"
                    "key Enter\n"),
              11)
        << Error();
    // Esc went to InnerCancel, created before Quit. It carries no result, so the form stayed open
    // for Enter to end it with InnerDefault's 11.
    EXPECT_EQ(form->innerCancelClicks, 1);

    // Hiding the panel takes both its buttons out of the search, though their own Visible is
    // untouched. The keys then fall to Ok and Quit, the later pair.
    form->Panel->SetVisible(false);
    EXPECT_EQ(Modal("key Enter\n"), mrOk) << Error();
    EXPECT_EQ(Modal("key Esc\n"), mrCancel) << Error();
    form->Panel->SetVisible(true);
    form->InnerDefault->SetEnabled(false);
    form->Ok->SetEnabled(false);
    EXPECT_EQ(Modal("key Enter\n" // no Default button takes it
                    "click Quit\n"),
              mrCancel)
        << Error();
}

TEST_F(LayerTest, FocusedButtonTakesEnterAndFocusedCheckBoxTakesSpace)
{
    EXPECT_EQ(Modal("click Check\n"
                    "expect focus Check\n"
                    "key Space\n"
                    "expect Check.checked false\n"
                    "key Shift+Tab\n"
                    "expect focus List\n"
                    "key Tab\n"
                    "key Tab\n"
                    "expect focus Ok\n"
                    "click Quit\n"
                    "key Enter\n"),
              mrCancel)
        << Error();
    // The mouse click checked the box and Space unchecked it. The Tab keys between List, Check and
    // Ok only move the focus and add no entry.
    EXPECT_EQ(form->clicks, (std::vector<bool>{true, false}));
}

TEST_F(LayerTest, TabSkipsControlsThatCannotTakeTheFocus)
{
    // One button disabled and one control hidden cover both reasons for Tab to pass a control
    // over.
    form->InnerCancel->SetEnabled(false);
    form->List->SetVisible(false);
    EXPECT_EQ(Modal("click InnerDefault\n"), 11) << Error();
    // From InnerDefault, Tab skips InnerCancel and List and lands on Check. Four more presses go
    // to Ok, Quit, Spin and round to InnerDefault, so neither the panel nor the tab set is a stop.
    EXPECT_EQ(Modal("key Tab\n"
                    "expect focus Check\n"
                    "key Tab\n"
                    "key Tab\n"
                    "key Tab\n"
                    "key Tab\n" // round to the start
                    "expect focus InnerDefault\n"
                    "click Quit\n"),
              mrCancel)
        << Error();
}

// An overlay over the panel, opened by one of the panel's buttons and closed
// by its own: the panel's buttons are passed over by Tab and by Enter and
// Esc while it shows, and the opener has the focus again once it hides.
TEST_F(LayerTest, AnOverlayKeepsTheKeysOffTheControlsBeneathAndGivesTheFocusBack)
{
    // The places matter here: both buttons must lie under the cover's 150 by 100 area, and List
    // must lie outside it at 200 so that it stays within reach.
    form->InnerDefault->SetBounds(10, 10, 50, 20);
    form->InnerCancel->SetBounds(10, 40, 50, 20);
    form->List->SetBounds(200, 10, 80, 21);
    auto* cover = Make<TPanel>(form, form, "Cover");
    cover->SetBounds(0, 0, 150, 100);
    // Puts the cover after Spin in tab order. From Close, Tab therefore goes round past the
    // covered buttons to List, and Shift+Tab from List goes back to Close.
    cover->TabOrder = 7;
    cover->Overlay = true;
    cover->SetVisible(false);
    auto* close = Make<TBitBtn>(form, cover, "Close");
    close->SetBounds(10, 10, 40, 20);
    close->OnClick = [cover](TObject*) { cover->SetVisible(false); };
    // Replaces the counting handler, so InnerCancel is the opener whose focus must return. In the
    // last step Esc would press it again if it were not covered; instead Quit takes the key and
    // ends the form.
    form->InnerCancel->OnClick = [cover](TObject*) { cover->SetVisible(true); };
    EXPECT_EQ(Modal("click InnerCancel\n"
                    "expect focus Close\n"
                    "key Tab\n"
                    "expect focus List\n"
                    "key Down\n"
                    "key Shift+Tab\n"
                    "expect focus Close\n"
                    "key Enter\n"
                    "expect Cover.visible false\n"
                    "expect focus InnerCancel\n"
                    "key Tab\n"
                    "expect focus List\n"
                    "key Shift+Tab\n"
                    "key Shift+Tab\n"
                    "expect focus InnerDefault\n"
                    "click InnerCancel\n"
                    "key Esc\n"),
              mrCancel)
        << Error();
    // Down reached List while the cover was showing, moving it from no selection to its first
    // item.
    EXPECT_EQ(form->changes, 1);
    // Ok's handler never ran: Enter pressed the focused Close and did not go on to a Default
    // button.
    EXPECT_EQ(form->resultSeenInClick, -1);
}

TEST_F(LayerTest, F1AsksForTheFirstHelpContextOutwardsFromTheFocus)
{
    // The four Tabs from Check go to Ok, Quit, Spin and InnerDefault. Only there does the walk
    // outwards meet a context, the panel's 42. Shift+F1 asks for nothing.
    EXPECT_EQ(Modal("click Check\n"
                    "key F1\n"
                    "expect help none\n"
                    "key Tab\n"
                    "key Tab\n"
                    "key Tab\n"
                    "key Tab\n" // round to the panel's first button
                    "expect focus InnerDefault\n"
                    "key F1\n"
                    "expect help HELP_CONTEXT 42 \"\"\n"
                    "key Shift+F1\n"
                    "expect help none\n"
                    "click Quit\n"),
              mrCancel)
        << Error();
}

TEST_F(LayerTest, ActiveControlRefusesHiddenAndDisabledControls)
{
    form->Check->SetEnabled(false);
    try {
        form->SetActiveControl(form->Check);
        // FAIL records a failure and returns; it throws nothing, so the catch below cannot mistake
        // it for the expected exception.
        FAIL() << "a disabled control took the focus";
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Cannot focus a disabled or invisible window");
    }
    form->Panel->SetVisible(false);
    // InnerDefault is itself visible and enabled; its hidden parent is what makes it unfit for the
    // focus.
    EXPECT_THROW(form->SetActiveControl(form->InnerDefault), EInvalidOperation);
    // The form itself need not show yet.
    EXPECT_NO_THROW(form->SetActiveControl(form->List));
}

TEST_F(LayerTest, HintsFollowTheFormsShowHint)
{
    EXPECT_EQ(Modal("rest Check\n"
                    "expect hint \"A check box\"\n"
                    "click List\n"
                    "expect hint \"\"\n"
                    "click Ok\n"),
              mrOk)
        << Error();
    // The check box keeps its hint text; the form's switch alone stops it from appearing.
    form->SetShowHint(false);
    EXPECT_EQ(Modal("rest Check\n"
                    "expect hint \"\"\n"
                    "click Ok\n"),
              mrOk)
        << Error();
}

// The one way every back-end and the robot hand over the user's actions.
TEST_F(LayerTest, UserInputEndsTheHintThenRunsTheActionAndShowsWhatItRaises)
{
    form->Show();
    const auto restOnCheck = [&] {
        Application().UserMouseRest(form->Check);
        ASSERT_EQ(Robot().ShownHint(), "A check box");
    };
    std::string hintSeen = "unset";
    restOnCheck();
    UserInput([&] {
        hintSeen = Robot().ShownHint();
        throw Exception("Disk full");
    });
    EXPECT_EQ(hintSeen, "");
    ASSERT_EQ(Application().ShownMessages.size(), 1u);
    EXPECT_EQ(Application().ShownMessages.back().Text, "Disk full.");

    // A call that is no action of the user's own leaves the hint, and is guarded too.
    restOnCheck();
    Guarded([&] {
        hintSeen = Robot().ShownHint();
        throw std::runtime_error("late");
    });
    EXPECT_EQ(hintSeen, "A check box");
    EXPECT_EQ(Application().ShownMessages.size(), 2u);

    // Input that comes once the application is gone is dropped and makes none.
    DestroyApplication();
    bool ran = false;
    UserInput([&] { ran = true; });
    Guarded([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_FALSE(ApplicationExists());
}

TEST_F(LayerTest, HeldSpinButtonRepeatsAfter400AndThenEvery100Ms)
{
    struct Case {
        const char* hold;
        int steps;
    } cases[] = {{"0", 1}, {"399", 1}, {"400", 2}, {"499", 2}, {"500", 3}, {"1000", 8}};
    // The press itself counts one step, then one comes at 400 ms and one at each full 100 ms after
    // that. For 1000 ms: 1 + 1 + (1000 - 400) / 100 = 8. The pairs 399/400 and 499/500 check both
    // edges.
    for (const auto& c : cases) {
        form->ups = 0;
        // The wait after release gives a timer left running time to add steps, which would show in
        // the count.
        EXPECT_EQ(Modal(std::string("spin Spin up ") + c.hold + "\nwait 1000\nclick Ok\n"), mrOk) << Error();
        EXPECT_EQ(form->ups, c.steps) << "held " << c.hold << " ms";
    }
    EXPECT_EQ(Clock().ActiveTimers(), 0u);
}

TEST_F(LayerTest, ModalLoopDisablesOtherFormsAndActivationReturns)
{
    TForm* other = nullptr;
    Application().CreateForm(other);
    other->Name = "Other";
    auto* button = Make<TBitBtn>(other, other, "OtherButton");
    other->Show();
    int activations = 0;
    // Set before the first showing, so the activation by ShowModal is counted too.
    form->OnActivate = [&](TObject*) { ++activations; };
    // Clicking a disabled form's button is a script error. That ends the showing with mrNone, and
    // the other form must be enabled again afterwards.
    EXPECT_EQ(Modal("click OtherButton\n"), mrNone);
    EXPECT_EQ(Error(), "test:1: OtherButton is disabled");
    EXPECT_EQ(activations, 1);
    EXPECT_FALSE(other->TaskDisabled);
    (void)button;

    // A message box over the form: activation comes back when it closes.
    form->Ok->OnClick = [&](TObject*) { MessageDlg("Sure?", TMsgDlgType::mtConfirmation, mbYes | mbNo, 0); };
    // Without a result of its own Ok leaves the form open, so the script can go on after the
    // message box has closed.
    form->Ok->ModalResult = mrNone;
    activations = 0;
    EXPECT_EQ(Modal("click Ok\n"
                    "expect active MessageDlg\n"
                    "key Esc\n"
                    "expect active Fixture\n"
                    "click Quit\n"),
              mrCancel)
        << Error();
    // Once when the form is shown, and once when the message box closes and hands activation back.
    EXPECT_EQ(activations, 2);
}

TEST_F(LayerTest, MessageDlgHelpStaysOpenAndItsAnswersAreTheButtonsResults)
{
    std::vector<TModalResult> answers;
    form->Ok->ModalResult = mrNone;
    // MessageDlg waits for its answer inside this handler, so the script lines after "click Ok"
    // are played to the box. When it closes, the handler stores the answer and the form takes the
    // next line.
    form->Ok->OnClick = [&](TObject*) {
        answers.push_back(MessageDlg("Remove it", TMsgDlgType::mtConfirmation, mbYes | mbNo | mbHelp, 206));
    };
    Application().HelpFile = "H.HLP";
    EXPECT_EQ(Modal("click Ok\n"
                    "expect MessageDlg.caption \"Confirm\"\n"
                    "expect MessageDlg.Message.caption \"Remove it\"\n"
                    "expect focus Yes\n"
                    "key Enter\n"
                    "click Ok\n"
                    "click MessageDlg.Help\n"
                    "expect help HELP_CONTEXT 206 \"H.HLP\"\n"
                    "expect MessageDlg.visible true\n"
                    "key F1\n"
                    "expect help HELP_CONTEXT 206 \"H.HLP\"\n"
                    "close MessageDlg\n"
                    "click Ok\n"
                    "click MessageDlg.No\n"
                    "click Quit\n"),
              mrCancel)
        << Error();
    // Enter on the focused Yes, closing the box, and No each give one answer. Closing gives
    // mrCancel although the box has no Cancel button. Help and F1 add none, as they leave the box
    // open.
    EXPECT_EQ(answers, (std::vector<TModalResult>{mrYes, mrCancel, mrNo}));
}

TEST_F(LayerTest, ExceptionInAHandlerShowsTheErrorBoxAndTheLoopGoesOn)
{
    // The message has no full stop, while the expected box text ends with one: the error box adds
    // it. Ok working afterwards shows that the exception ended neither the loop nor the showing.
    form->Check->OnClick = [](TObject*) { throw Exception("Unable to write to X.INI"); };
    EXPECT_EQ(Modal("click Check\n"
                    "expect active ErrorBox\n"
                    "expect message \"Error\" \"Unable to write to X.INI.\"\n"
                    "key Enter\n"
                    "expect message none\n"
                    "click Ok\n"),
              mrOk)
        << Error();
}

TEST_F(LayerTest, ScreenCentredFormIsPlacedAtItsFirstShowingOnly)
{
    form->SetBounds(5, 5, 301, 201);
    form->Position = TPosition::poScreenCenter;
    form->Show();
    EXPECT_EQ(form->Left(), 169); // (640 - 301) / 2, halved downwards
    EXPECT_EQ(form->Top(), 139);
    // The later Hide and Show must leave the form where the user put it; centring again would
    // bring Left back to 169.
    form->UserMove(10, 20);
    form->Hide();
    form->Show();
    EXPECT_EQ(form->Left(), 10);
    form->Hide();

    TForm* wide = nullptr;
    Application().CreateForm(wide);
    wide->SetBounds(0, 0, 700, 100);
    wide->Position = TPosition::poScreenCenter;
    wide->Show();
    // Centring would give (640 - 700) / 2 = -30; a form wider than the screen is held at the left
    // edge.
    EXPECT_EQ(wide->Left(), 0);
}

TEST_F(LayerTest, ReleaseDestroysTheFormWhenMessagesAreDispatched)
{
    EXPECT_EQ(Application().MainForm(), form);
    EXPECT_TRUE(form->HandleAllocated());
    // Release only queues the destruction, so a form can call it from its own handler. The form is
    // still the main form until messages are dispatched; after that the test's pointer is dead and
    // is not used again.
    form->Release();
    EXPECT_EQ(Application().MainForm(), form);
    Application().ProcessMessages();
    EXPECT_EQ(Application().MainForm(), nullptr);
    EXPECT_TRUE(Screen().Forms().empty());
}

// Throws from OnCreate, not from the constructor, so the form is already complete when creation
// fails and CreateForm has to dispose of it.
struct TFailingForm : TForm {
    explicit TFailingForm(TComponent* owner) : TForm(owner)
    {
        OnCreate = [](TObject*) { throw Exception("no resource"); };
    }
};

TEST_F(LayerTest, CreateFormNamesTheFormDuringCreationAndEmptiesTheReferenceOnFailure)
{
    TForm* second = nullptr;
    TForm* seen = nullptr;
    struct TProbe : TForm {
        TProbe(TComponent* owner, TForm*& ref, TForm*& seen) : TForm(owner)
        {
            OnCreate = [&ref, &seen](TObject*) { seen = ref; };
        }
    };
    // CreateForm takes the class only; wrap the probe so it can see the reference.
    static TForm** refPtr;
    // Static because a local class may not use its function's automatic variables, and TWrapped's
    // constructor, which can take only an owner, needs both addresses.
    static TForm** seenPtr;
    refPtr = &second;
    seenPtr = &seen;
    struct TWrapped : TProbe {
        explicit TWrapped(TComponent* owner) : TProbe(owner, *refPtr, *seenPtr) {}
    };
    TWrapped* wrapped = nullptr;
    refPtr = reinterpret_cast<TForm**>(&wrapped);
    Application().CreateForm(wrapped);
    // The caller's pointer was filled before OnCreate ran, so a handler can already reach the form
    // through it.
    EXPECT_EQ(seen, wrapped);
    EXPECT_EQ(Application().MainForm(), form); // only the first form is the main form

    // Starts as a non-null value that is never followed, so the null afterwards proves that
    // CreateForm emptied it.
    TFailingForm* failing = reinterpret_cast<TFailingForm*>(form);
    std::size_t before = Screen().Forms().size();
    EXPECT_THROW(Application().CreateForm(failing), Exception);
    EXPECT_EQ(failing, nullptr);
    // The failed form was taken off the screen's list again and did not stay behind half created.
    EXPECT_EQ(Screen().Forms().size(), before);

    TFixture* hooked = form;
    // Makes the next creation fail from outside, with a class that otherwise builds without error.
    // The caller's pointer must be emptied in this case as well.
    Application().FailNextCreateForm();
    EXPECT_THROW(Application().CreateForm(hooked), Exception);
    EXPECT_EQ(hooked, nullptr);
}

TEST_F(LayerTest, ScriptErrorsNameTheLineAndNothingHangs)
{
    automation::TScript s;
    EXPECT_FALSE(s.Load("click Ok\nfrobnicate\n", "bad"));
    EXPECT_EQ(s.Error(), "bad:2: unknown command \"frobnicate\"");
    EXPECT_FALSE(s.Load("click\n", "bad"));
    EXPECT_EQ(s.Error(), "bad:1: \"click\" takes 1 arguments");
    EXPECT_FALSE(s.Load("expect X.caption \"open\n", "bad"));
    EXPECT_EQ(s.Error(), "bad:1: unterminated text");

    EXPECT_EQ(Modal("# a comment\n\nclick Nowhere\n"), mrNone);
    EXPECT_EQ(Error(), "test:3: no control named Nowhere");
    // A script that ends while the form waits: the showing ends with 0.
    EXPECT_EQ(Modal("expect Check.checked false\n"), mrNone);
    // Running out of lines counts as an error, reported at the last line played; otherwise the
    // modal loop would wait for ever.
    EXPECT_EQ(Error(), "test:1: the script ended while Fixture waits for input");
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(Modal("expect Check.checked true\n"), mrNone);
    EXPECT_EQ(Error(), "test:1: expected Check.checked true, shown false");
}

// Each error names the line, the command and what is wrong; a lone CR ends
// a line as LF and CR LF do.
TEST_F(LayerTest, ScriptErrorsNameTheCommandTheLineAndWhatIsWrong)
{
    using namespace std::string_literals;
    struct TCase {
        const char* Name;
        std::string Text;
        std::string Error;
    } cases[] = {
        {"print of no property", "print foo\n",
         "test:1: print names CONTROL.PROPERTY, focus, active, hint, help or message, not \"foo\""},
        {"expect of no property", "expect foo 1\n",
         "test:1: expect names CONTROL.PROPERTY, focus, active, hint, help or message, not \"foo\""},
        {"lone CR", "expect Check.checked false\rclick Nowhere\r", "test:2: no control named Nowhere"},
        {"CR LF", "expect Check.checked false\r\nclick Nowhere\r\n", "test:2: no control named Nowhere"},
        {"lone CR before a comment", "# note\rprint foo\r",
         "test:2: print names CONTROL.PROPERTY, focus, "
         "active, hint, help or message, not \"foo\""},
        {"NUL after a command", "click Ok\nclick \0Quit\n"s, "test:2: \"click\" holds a NUL byte at column 7"},
        {"NUL on a line of its own", "expect Check.checked false\r\0\nclick Ok\n"s, "test:2: a NUL byte at column 1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        automation::TScript s;
        if (s.Load(c.Text, "test")) {
            EventLoop().SetUserInputSource(&s);
            EXPECT_EQ(form->ShowModal(), mrNone);
            EventLoop().SetUserInputSource(nullptr);
        }
        EXPECT_EQ(s.Error(), c.Error);
    }
}

} // namespace
