// Contract tests of the headless host's property manager: the panel's calls,
// the user's actions and the host habits the panels rely on, each pinned.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_fault_sweep.h"
#include "platform/core/host_faults.h"
#include "platform/core/host_version.h"
#include "platform/dialogs/property_manager.h"
#include "platform/documents/host_application.h"
#include "test_support.h"

namespace zarvento::test {
namespace {

// A panel that writes down every notification and answers as told.
class RecordingPanel : public PropertyManagerNotify {
public:
    // Each handler records one line in `log` and returns true through `Log`. Tests then compare
    // `log` with the exact order of notifications they expect. A control is named in an entry by
    // its hint, which `Add` sets.
    bool OnFirstActivate() override { return Log("activate"); }
    bool OnButtonClick(int id) override { return Log("button " + std::to_string(id)); }
    bool OnChangeControlValue(PropertyControl& c) override { return Log("value " + c.Hint()); }
    bool OnControlCommand(PropertyControl& c, int id) override {
        return Log("command " + c.Hint() + " " + std::to_string(id));
    }
    // The answer travels in `enabled`, not in the return value, which is always true. Only OK is
    // ever reported disabled, and only while `okEnabled` is false. The middle parameter is
    // ignored.
    bool IsButtonEnabled(int id, std::int32_t&, std::int16_t& enabled) override {
        enabled = id == kPanelButtonOK && !okEnabled ? 0 : 1;
        return true;
    }
    bool OnHelp() override { return Log("help"); }
    // A deselection (state 0) is always accepted. A selection is answered false only for
    // `refusedIndex`, and test 228 shows the manager treats that answer as a refusal.
    bool OnSelectListItem(PropertyControl& c, int index, int state) override {
        Log("select " + c.Hint() + " " + std::to_string(index) + " " + std::to_string(state));
        return state == 0 || index != refusedIndex;
    }
    bool OnChangeTab(int tab) override { return Log("tab " + std::to_string(tab)); }
    bool OnTabStateChanged(int tab) override { return Log("tab state " + std::to_string(tab)); }

    bool Log(std::string s) {
        log.push_back(std::move(s));
        return true;
    }

    std::vector<std::string> log;
    bool okEnabled = true;
    // -100 matches no row, so by default nothing is refused.
    int refusedIndex = -100;
};

class PropertyManagerTest : public CleanStateTest {
protected:
    // The host is connected before its manager is fetched. `Setup(0)` starts an empty layout, and
    // one tab is added so `Add` has somewhere to place controls. That tab is index 0, as the dump
    // below shows.
    void SetUp() override {
        CleanStateTest::SetUp();
        ConnectHostApplication();
        pm = ApplicationPropertyManager();
        pm->Setup(0);
        tab = &pm->AddTab("Tab");
    }

    PropertyControl& Add(PropertyControlKind kind, const std::string& hint) {
        PropertyControl& c = tab->AddControl(kind);
        c.SetHint(hint);
        return c;
    }
    // Tests call this only after building their controls, so building puts nothing in the log.
    void Listen() { pm->Subscribe(kPropertyManagerNotifications, &panel); }

    std::shared_ptr<PropertyManager> pm;
    PropertyTab* tab = nullptr;
    RecordingPanel panel;
};

// The twelve accepted numbers each give the kind of the same number, and a refused number adds no
// control. Counting the text list, that makes 13 controls at indices 0 to 12, so `Control(13)` is
// one past the end.
TEST_F(PropertyManagerTest, KindsByNumberAndTheTextListByItsOwnCall) {
    for (int number : {1, 2, 3, 4, 7, 8, 9, 10, 11, 13, 18, 24})
        EXPECT_EQ(static_cast<int>(tab->AddControl(number).Kind()), number);
    for (int number : {0, 5, 6, 12, 25})
        EXPECT_EQ(ErrorCodeOf([&] { tab->AddControl(number); }), E_INVALIDARG_) << number;
    PropertyControl& text = tab->AddTextList();
    EXPECT_EQ(text.Kind(), PropertyControlKind::TextList);
    // All the lines in one call, in place of those it had.
    text.SetValue(Variant::Array({Variant::BStr("a"), Variant::BStr("b")}));
    text.SetValue(Variant::Array({Variant::BStr("c")}));
    EXPECT_EQ(text.Lines().Lines(), std::vector<std::string>{"c"});
    EXPECT_EQ(tab->ControlCount(), 13);
    EXPECT_EQ(ErrorCodeOf([&] { tab->Control(13); }), DISP_E_BADINDEX_);
}

// Refused cases are listed right after an accepted one because a refusal leaves the previous
// value. For example, "31" and "-1" both leave the 30 taken just before. "499,99" shows that a
// comma is read as the decimal point.
TEST_F(PropertyManagerTest, ValuesOutsideTheRangeOrNoNumbersAreRefusedWithoutNotification) {
    PropertyControl& integer = Add(PropertyControlKind::IntegerEdit, "n");
    integer.SetRange(0, 30);
    PropertyControl& real = Add(PropertyControlKind::RealEdit, "x");
    real.SetRange(-1, 500);
    PropertyControl& slide = Add(PropertyControlKind::Slide, "s");
    slide.SetRange(1, 5);
    Listen();
    struct Case {
        PropertyControl* control;
        const char* typed;
        bool taken;
        Variant value;
    };
    const Case cases[] = {
        {&integer, "30", true, Variant::I4(30)},      {&integer, "31", false, Variant::I4(30)},
        {&integer, "-1", false, Variant::I4(30)},     {&integer, "2.5", false, Variant::I4(30)},
        {&real, "499,99", true, Variant::R8(499.99)}, {&real, "500.01", false, Variant::R8(499.99)},
        {&real, "abc", false, Variant::R8(499.99)},   {&real, "nan", false, Variant::R8(499.99)},
        {&slide, "5", true, Variant::I4(5)},          {&slide, "6", false, Variant::I4(5)},
    };
    // The log is cleared for each case, so exactly one entry is expected when the value is taken
    // and none when it is refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        panel.log.clear();
        const UserActionResult r = pm->UserSetValue(*c.control, c.typed);
        EXPECT_EQ(r.done, c.taken) << r.refusal;
        EXPECT_EQ(c.control->Value(), c.value);
        EXPECT_EQ(panel.log.size(), c.taken ? 1u : 0u);
    }
    // The panel's own put is not a user's edit: no range, no notification.
    panel.log.clear();
    integer.SetValue(Variant::I4(99));
    EXPECT_EQ(integer.Value(), Variant::I4(99));
    EXPECT_TRUE(panel.log.empty());
}

TEST_F(PropertyManagerTest, HiddenDisabledAndReadOnlyControlsRefuseTheUser) {
    PropertyControl& edit = Add(PropertyControlKind::TextEdit, "t");
    Listen();
    edit.SetEnabled(false);
    EXPECT_FALSE(pm->UserSetValue(edit, "a").done);
    edit.SetEnabled(true);
    edit.SetReadOnly(true);
    EXPECT_FALSE(pm->UserSetValue(edit, "a").done);
    edit.SetReadOnly(false);
    // Hiding the tab hides its controls, and the refusal names that reason.
    tab->SetVisible(false);
    EXPECT_EQ(pm->UserSetValue(edit, "a").refusal, "the control is hidden");
    EXPECT_TRUE(panel.log.empty());
    tab->SetVisible(true);
    EXPECT_TRUE(pm->UserSetValue(edit, "a").done);
    EXPECT_EQ(panel.log, std::vector<std::string>{"value t"});
}

TEST_F(PropertyManagerTest, ChoosingARowFirstDeselectsThePreviousOneAndARefusalSnapsBack) {
    PropertyControl& list = Add(PropertyControlKind::ListWithButtons, "gaps");
    for (const char* item : {"a", "b", "c"}) list.AddItem(item);
    Listen();
    // Selecting 0 with nothing selected gives one entry. Selecting 2 then deselects 0 before
    // selecting 2.
    EXPECT_TRUE(pm->UserSelect(list, 0).done);
    EXPECT_TRUE(pm->UserSelect(list, 2).done);
    EXPECT_EQ(panel.log, (std::vector<std::string>{"select gaps 0 1", "select gaps 0 0", "select gaps 2 1"}));
    // Answered false: the previous row is selected again, without a word.
    panel.log.clear();
    panel.refusedIndex = 1;
    // The deselection of 2 and the refused selection of 1 are both logged. Row 2 comes back as
    // current without a new notification.
    EXPECT_FALSE(pm->UserSelect(list, 1).done);
    EXPECT_EQ(list.CurrentItem(), 2);
    EXPECT_EQ(panel.log, (std::vector<std::string>{"select gaps 2 0", "select gaps 1 1"}));
    // A click beside the rows deselects.
    panel.log.clear();
    EXPECT_TRUE(pm->UserSelect(list, -1).done);
    EXPECT_EQ(panel.log, std::vector<std::string>{"select gaps 2 0"});
    EXPECT_EQ(list.CurrentItem(), -1);
}

TEST_F(PropertyManagerTest, RowsThePanelSelectsAreReportedLikeTheUsersOnlyWhileItListens) {
    PropertyControl& list = Add(PropertyControlKind::ImageList, "tools");
    list.AddItem("T1", HostImage::Library(10075));
    list.AddItem("T2", HostImage::Host(57445));
    // This selection is made before `Listen`, so it is not reported.
    list.SetCurrentItem(0);
    EXPECT_TRUE(panel.log.empty()) << "nobody listens while the panel is built";
    Listen();
    // A refill: cleared, filled again, the first row selected.
    list.ClearItems();
    list.AddItem("T1");
    list.SetCurrentItem(0);
    list.SetCurrentItem(0);
    EXPECT_EQ(panel.log, std::vector<std::string>{"select tools 0 1"});
    // A drop-down list's choice by the panel is no selection.
    PropertyControl& units = Add(PropertyControlKind::DropDownList, "units");
    units.AddItem("мм");
    units.SetCurrentItem(0);
    EXPECT_EQ(panel.log.size(), 1u);
    // The list holds one item, so index 1 is out of range.
    EXPECT_EQ(ErrorCodeOf([&] { units.SetCurrentItem(1); }), E_INVALIDARG_);
}

// A panel that answers each selection by selecting the other row.
class PingPongPanel : public RecordingPanel {
public:
    // Each selection prompts the panel to select the other row. While it listens, that selection
    // is reported again, so the exchange would never end unless the manager cut it off.
    bool OnSelectListItem(PropertyControl& c, int index, int state) override {
        if (state == 1) c.SetCurrentItem(1 - index);
        return true;
    }
};

TEST_F(PropertyManagerTest, NotificationsThatNeverEndAreStopped) {
    PropertyControl& list = Add(PropertyControlKind::ListWithButtons, "list");
    list.AddItem("a");
    list.AddItem("b");
    PingPongPanel pingPong;
    pm->Subscribe(kPropertyManagerNotifications, &pingPong);
    EXPECT_EQ(ErrorCodeOf([&] { pm->UserSelect(list, 0); }), E_FAIL_);
    // The host is itself again afterwards.
    pm->Unsubscribe(kPropertyManagerNotifications, &pingPong);
    Listen();
    EXPECT_TRUE(pm->UserSelect(list, 0).done);
}

// The index is (column << 8) | row. The cell at row 3, column 2 gives 2 × 256 + 3 = 515.
TEST_F(PropertyManagerTest, AGridSelectionIndexCarriesTheRowInItsLowEightBits) {
    PropertyControl& grid = Add(PropertyControlKind::Grid, "table");
    grid.SetGridSize(4, 3);
    // One fixed header row and one read-only leading column, which is why (0, 2) and (2, 0) refuse
    // typing.
    grid.SetFixed(1, 0);
    grid.SetReadOnlyColumns(1);
    Listen();
    EXPECT_TRUE(pm->UserSelectCell(grid, 3, 2).done);
    EXPECT_EQ(panel.log, std::vector<std::string>{"select table " + std::to_string((2 << 8) | 3) + " 1"});
    EXPECT_EQ(PropertyManager::GridSelectionIndex(3, 2) & 0xFF, 3);
    // The header row and the leading columns take no typing.
    EXPECT_FALSE(pm->UserEditCell(grid, 0, 2, "x").done);
    EXPECT_FALSE(pm->UserEditCell(grid, 2, 0, "x").done);
    panel.log.clear();
    // Editing (2, 1) first moves the selection: it deselects 515, then selects (1 << 8) | 2 = 258,
    // and only then reports the value. The grid's value becomes the edited cell's text.
    EXPECT_TRUE(pm->UserEditCell(grid, 2, 1, "1.5").done);
    EXPECT_EQ(panel.log,
              (std::vector<std::string>{"select table " + std::to_string((2 << 8) | 3) + " 0",
                                        "select table " + std::to_string((1 << 8) | 2) + " 1", "value table"}));
    EXPECT_EQ(grid.Grid().CellText(2, 1), "1.5");
    EXPECT_EQ(grid.Value(), Variant::BStr("1.5"));
}

TEST_F(PropertyManagerTest, TabsOpenAndCloseFrom17OnAndArePagesBefore) {
    PropertyTab& second = pm->AddTab("Second");
    // Each pass unsubscribes before `Listen`, so the panel is subscribed once.
    // `StoreExpanded(false)` collapses the tab without being reported.
    for (int major : {16, 23}) {
        SCOPED_TRACE(major);
        SetHostVersion({major, 0, 0, 0});
        panel.log.clear();
        pm->Unsubscribe(kPropertyManagerNotifications, &panel);
        second.StoreExpanded(false);
        Listen();
        // The panel's own opening and closing is reported like the user's on
        // hosts whose tabs open and close.
        second.SetExpanded(true);
        second.SetExpanded(true);
        second.SetExpanded(false);
        EXPECT_TRUE(pm->UserOpenTab(second).done);
        EXPECT_TRUE(second.IsCurrent());
        // From major version 17, the log holds three tab-state entries for index 1 and no
        // tab-change entry, and the tab can be closed. Before 17, only opening is reported, as a
        // tab change, and closing is refused.
        if (major >= 17) {
            EXPECT_EQ(panel.log, (std::vector<std::string>{"tab state 1", "tab state 1", "tab state 1"}));
            EXPECT_TRUE(pm->UserCloseTab(second).done);
        } else {
            EXPECT_EQ(panel.log, std::vector<std::string>{"tab 1"});
            EXPECT_FALSE(pm->UserCloseTab(second).done);
        }
    }
}

TEST_F(PropertyManagerTest, ButtonsAreAskedBeforeUseAndCommandsReachTheirBar) {
    PropertyControl& bar = Add(PropertyControlKind::ListWithButtons, "fixtures");
    bar.AddButton(10671, HostImage::Library(10671), "Добавить");
    bar.AddButton(10672, HostImage::Library(10672), "Удалить");
    bar.EnableButton(10672, false);
    bar.SetButtonSecondText(10671, "Добавить приспособление");
    PropertyControl& button = Add(PropertyControlKind::Button, "refresh");
    button.SetId(7);
    Listen();
    // The OK click is refused after `IsButtonEnabled` answers disabled, and nothing is logged for
    // it. Other button ids are not disabled by the panel.
    panel.okEnabled = false;
    EXPECT_FALSE(pm->UserClick(kPanelButtonOK).done);
    EXPECT_TRUE(pm->UserClick(5).done);
    panel.okEnabled = true;
    EXPECT_TRUE(pm->UserClick(kPanelButtonOK).done);
    // The disabled command 10672 and the unknown 99 are refused and not logged. Pressing a plain
    // button reaches the panel as a command carrying the id set by `SetId`. A list with buttons
    // cannot be pressed.
    EXPECT_TRUE(pm->UserCommand(bar, 10671).done);
    EXPECT_FALSE(pm->UserCommand(bar, 10672).done);
    EXPECT_FALSE(pm->UserCommand(bar, 99).done);
    EXPECT_TRUE(pm->UserPress(button).done);
    EXPECT_FALSE(pm->UserPress(bar).done);
    EXPECT_EQ(panel.log,
              (std::vector<std::string>{"button 5", "button 1", "command fixtures 10671", "command refresh 7"}));
}

// A panel that refuses what a press asks for (a program it will not save):
// the host took the press, and the press says the panel's reason; the next
// press, which the panel takes, says nothing of it.
TEST_F(PropertyManagerTest, APressWhoseActionThePanelRefusesSaysWhy) {
    class RefusingPanel : public RecordingPanel {
    public:
        explicit RefusingPanel(PropertyManager& pm) : pm_(pm) {}
        // `RefuseAction` is called while the notification runs, and the press result then carries
        // the text. The press itself still counts as done.
        bool OnControlCommand(PropertyControl& c, int id) override {
            if (c.Hint() == "save") pm_.RefuseAction("Программа ЧПУ не сохранена");
            return RecordingPanel::OnControlCommand(c, id);
        }

    private:
        PropertyManager& pm_;
    } refusing(*pm);
    PropertyControl& save = Add(PropertyControlKind::Button, "save");
    PropertyControl& bar = Add(PropertyControlKind::ListWithButtons, "bar");
    bar.AddButton(10671, HostImage::Library(10671), "Добавить");
    pm->Subscribe(kPropertyManagerNotifications, &refusing);
    const UserActionResult refused = pm->UserPress(save);
    EXPECT_TRUE(refused.done);
    EXPECT_TRUE(refused.actionRefused);
    EXPECT_FALSE(refused.missing);
    EXPECT_EQ(refused.refusal, "Программа ЧПУ не сохранена");
    // This result has no refusal, so a refusal does not carry over to the next action.
    const UserActionResult taken = pm->UserCommand(bar, 10671);
    EXPECT_TRUE(taken.done);
    EXPECT_FALSE(taken.actionRefused);
    EXPECT_TRUE(taken.refusal.empty());
    pm->Unsubscribe(kPropertyManagerNotifications, &refusing);
}

TEST_F(PropertyManagerTest, ANewLayoutDropsTheOldPanelAndEveryCallCanFail) {
    Add(PropertyControlKind::TextEdit, "old");
    pm->DefaultTab().SetVisible(false);
    // A second `Setup` removes every tab, including the one from `SetUp`. It makes the default tab
    // visible again and forgets the old controls.
    pm->Setup(0);
    EXPECT_EQ(pm->TabCount(), 0);
    EXPECT_TRUE(pm->DefaultTab().Visible());
    EXPECT_EQ(pm->FindControl("old"), nullptr);
    // `t` and `c` stay null until the last lambda assigns them. The body relies on that lambda
    // having run before it uses them.
    PropertyTab* t = nullptr;
    PropertyControl* c = nullptr;
    // Each named host call is made to fail with E_OUTOFMEMORY_, and every run must end with that
    // same code thrown.
    FailEachCall(
        {"PropertyManager.Setup", "PropertyManager.Caption", "PropertyTabs.Add", "PropertyControls.Add",
         "PropertyControl.Caption", "PropertyTab.Expanded"},
        E_OUTOFMEMORY_,
        [&] {
            pm->Setup(1);
            pm->SetCaption("c");
            pm->AddTab("x");
            t->AddControl(4);
            c->SetCaption("c");
            t->SetExpanded(true);
        },
        [](const FaultRun& run) { EXPECT_EQ(run.thrown, E_OUTOFMEMORY_); }, {[&] {
            t = &pm->AddTab("t");
            c = &t->AddControl(4);
        }});
}

TEST_F(PropertyManagerTest, ControlsAreFoundByHintOrCaptionVisibleOnesFirst) {
    PropertyControl& hidden = Add(PropertyControlKind::Button, "Сохранить в файл");
    hidden.SetVisible(false);
    PropertyControl& shown = Add(PropertyControlKind::Button, "Сохранить в файл");
    PropertyControl& third = Add(PropertyControlKind::Button, "Сохранить в файл");
    PropertyControl& captioned = Add(PropertyControlKind::TextEdit, "Система координат ЧПУ");
    captioned.SetCaption("Система координат");
    // Only visible matches count while any exist: "shown" is match 1, "third" is match 2, and
    // there is no match 3.
    EXPECT_EQ(pm->FindControl("Сохранить в файл"), &shown);
    EXPECT_EQ(pm->FindControl("Сохранить в файл", 2), &third);
    EXPECT_EQ(pm->FindControl("Сохранить в файл", 3), nullptr);
    EXPECT_EQ(pm->FindControl("Система координат"), &captioned);
    EXPECT_EQ(pm->FindControl("Система координат ЧПУ"), &captioned);
    shown.SetVisible(false);
    third.SetVisible(false);
    EXPECT_EQ(pm->FindControl("Сохранить в файл"), &hidden) << "a hidden one when none is visible";
    // Without a name, by position.
    EXPECT_EQ(pm->FindControl("", 4), &captioned);
    EXPECT_EQ(pm->FindControl("", 5), nullptr);
}

TEST_F(PropertyManagerTest, TheDumpShowsTheWholePanel) {
    pm->SetScriptName("lsc");
    pm->SetCaption("Выбор");
    pm->SetPrompt("Укажите");
    tab->SetImage(HostImage::Library(1030));
    tab->SetExpanded(true);
    tab->SetCurrent();
    PropertyControl& list = Add(PropertyControlKind::DropDownList, "Система ЧПУ (постпроцессор)");
    list.SetCaption("Система ЧПУ");
    list.SetHelpTopic(70001);
    list.AddItem("ISO_Lathe");
    list.Setup(1);
    list.SetWidth(30);
    list.SetValue(Variant::BStr("ISO_Lathe"));
    Listen();
    panel.okEnabled = false;
    // The button states in the dump come from asking the panel here. With `okEnabled` false, OK
    // shows as disabled.
    pm->RefreshButtons();
    EXPECT_EQ(pm->Dump(),
              "panel [lsc] \"Выбор\"\n"
              "  prompt \"Укажите\"\n"
              "  buttons: OK disabled, Cancel enabled\n"
              "  tab 0 \"Tab\" (library 1030) current expanded\n"
              "    0: drop-down caption \"Система ЧПУ\" hint \"Система ЧПУ (постпроцессор)\" help 70001 width 30 "
              "setup 1 items [\"ISO_Lathe\"] current 0\n");
}

}  // namespace
}  // namespace zarvento::test
