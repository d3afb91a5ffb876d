// The property manager of the headless host: the panel's calls, the user's
// actions and the host's habits in answering them.
#include "platform/dialogs/property_manager.h"

#include <cmath>
#include <utility>

#include "platform/core/host_faults.h"
#include "platform/core/host_major_version.h"
#include "platform/core/process_state.h"
#include "platform/documents/host_application.h"

namespace zarvento {

namespace {

// The one manager that every ApplicationPropertyManager call hands out. It is made on the first
// request and lives until the state reset drops it.
std::shared_ptr<PropertyManager> applicationManager;

// Drops the shared manager, so the next request builds a fresh one with no tabs, caption or
// subscriber. Callers still holding the old shared_ptr keep that object alive.
ZARVENTO_STATE_RESET { applicationManager.reset(); }

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// On hosts of major version 17 and later, tabs open and close and are reported by
// OnTabStateChanged. Earlier hosts only switch tabs and report it by OnChangeTab.
bool TabsOpenAndClose() { return HostMajorVersion() >= 17; }

// A panel that answers a selection or a tab's change by making another one
// is notified again from inside its handler; one that does so without end
// is stopped here rather than by the stack.
constexpr int kMaxNesting = 64;
// How many Nested guards are alive at once, across SelectRow, SelectCell and TabStateChanged.
int nesting = 0;

// Scope guard around each notification. The constructor throws before counting, so a throw leaves
// nesting unchanged and no destructor runs for it. With nesting at 64, the 65th level throws and
// nesting stays at 64.
class Nested {
public:
    Nested() {
        if (nesting >= kMaxNesting) throw HostError(E_FAIL_, "the panel's notifications nest too deep");
        ++nesting;
    }
    ~Nested() { --nesting; }
    // Not copyable, because each copy would decrement the shared depth once more.
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;
};

// Strips only spaces and tabs from both ends, so "  42\t" gives "42". Text of nothing but blanks
// gives empty, and newlines are kept.
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    // find_last_not_of cannot return npos here, since the branch above proved a non-blank
    // character exists.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Why a control cannot take a user's action now, or empty.
std::string Unusable(const PropertyControl& control) {
    // A hidden tab makes every control on it hidden, even one whose own Visible flag is set.
    if (!control.Visible() || !control.Tab().Visible()) return "the control is hidden";
    if (!control.Enabled()) return "the control is disabled";
    return {};
}

std::string RangeText(const PropertyControl& control) {
    // Used only in range refusals. Both bounds are allowed values, since the checks reject only
    // values below the minimum or above the maximum.
    return FormatDouble(control.Minimum()) + " .. " + FormatDouble(control.Maximum());
}

}  // namespace

// The default tab gets index -1, so it never shares an index with added tabs, which count from 0.
PropertyManager::PropertyManager() : defaultTab_(std::make_unique<PropertyTab>(*this, std::string(), -1)) {}

std::shared_ptr<PropertyManager> ApplicationPropertyManager() {
    // The fault check runs before the application check, so an injected fault wins even when no
    // application exists.
    HostFaults::Check("Application.PropertyManager");
    if (!HostApplicationObject()) throw HostError(E_POINTER_, "no host application");
    // Made lazily. Later calls return this same manager until the state reset.
    if (!applicationManager) applicationManager = std::make_shared<PropertyManager>();
    return applicationManager;
}

void PropertyManager::Setup(int value) {
    HostFaults::Check("PropertyManager.Setup");
    // Any value other than 0 is only recorded. 0 wipes the layout, caption, prompt and cached
    // button states, but keeps the subscriber and the script name.
    if (value == 0) {
        // A new panel: nothing of the one shown before stays.
        current_ = nullptr;
        // current_ is cleared before the tabs it may point at are destroyed. Pointers to old tabs,
        // the old default tab included, must not be kept across Setup(0).
        tabs_.clear();
        defaultTab_ = std::make_unique<PropertyTab>(*this, std::string(), -1);
        setupCalls_.clear();
        tabsSetupCalls_.clear();
        caption_.clear();
        prompt_.clear();
        buttons_.clear();
    }
    // Recorded after the clear, so after Setup(0) the list of set-up calls begins with that 0.
    setupCalls_.push_back(value);
}

void PropertyManager::SetCaption(std::string caption) {
    HostFaults::Check("PropertyManager.Caption");
    caption_ = std::move(caption);
}

int PropertyManager::TabCount() const {
    HostFaults::Check("PropertyTabs.Count");
    return static_cast<int>(tabs_.size());
}

PropertyTab& PropertyManager::Tab(int i) const {
    HostFaults::Check("PropertyTabs.Item");
    // Positions in tabs_ equal the indices AddTab gave, because tabs are only ever appended or all
    // cleared together.
    if (i < 0 || i >= static_cast<int>(tabs_.size())) throw HostError(DISP_E_BADINDEX_, "no tab " + std::to_string(i));
    return *tabs_[static_cast<std::size_t>(i)];
}

PropertyTab& PropertyManager::AddTab(std::string caption) {
    HostFaults::Check("PropertyTabs.Add");
    // The new tab's index is the size before the push: the first tab gets 0, the second 1.
    tabs_.push_back(std::make_unique<PropertyTab>(*this, std::move(caption), static_cast<int>(tabs_.size())));
    return *tabs_.back();
}

PropertyTab& PropertyManager::DefaultTab() {
    HostFaults::Check("PropertyTabs.Default");
    return *defaultTab_;
}

void PropertyManager::TabsSetup(int value) {
    HostFaults::Check("PropertyTabs.Setup");
    tabsSetupCalls_.push_back(value);
}

void PropertyManager::Subscribe(int kind, PropertyManagerNotify* notify) {
    HostFaults::Check("PropertyManager.Subscribe");
    // A new subscriber replaces any earlier one without telling it; only one panel listens at a
    // time. A null notify is refused like a wrong kind.
    if (kind != kPropertyManagerNotifications || notify == nullptr)
        throw HostError(E_INVALIDARG_, "subscription of kind " + std::to_string(kind));
    subscriber_ = notify;
}

void PropertyManager::Unsubscribe(int kind, PropertyManagerNotify* notify) {
    HostFaults::Check("PropertyManager.Unsubscribe");
    if (kind != kPropertyManagerNotifications)
        throw HostError(E_INVALIDARG_, "subscription of kind " + std::to_string(kind));
    // Unsubscribing a notify that is not the current subscriber changes nothing, but the kind is
    // still checked.
    if (subscriber_ == notify) subscriber_ = nullptr;
}

void PropertyManager::Activate() {
    // OnFirstActivate runs before the buttons are asked, so the panel can first set up the state
    // its answers depend on.
    if (subscriber_) subscriber_->OnFirstActivate();
    RefreshButtons();
}

void PropertyManager::RefreshButtons() {
    for (int id : {kPanelButtonOK, kPanelButtonCancel, kPanelButtonHelp}) {
        std::int32_t state = 0;
        // enabled starts at 1, so a subscriber that does not write it leaves the button enabled.
        std::int16_t enabled = 1;
        if (subscriber_) subscriber_->IsButtonEnabled(id, state, enabled);
        // After a refresh, buttons_ holds an answer for each of OK, Cancel and Help, replacing
        // earlier ones.
        buttons_[id] = enabled != 0;
    }
}

bool PropertyManager::ButtonEnabled(int id) const {
    const auto it = buttons_.find(id);
    // An id that was never asked counts as enabled, for example before Activate or with no
    // subscriber.
    return it == buttons_.end() || it->second;
}

UserActionResult PropertyManager::UserClick(int buttonId) {
    if (subscriber_) {
        std::int32_t state = 0;
        std::int16_t enabled = 1;
        // Only the clicked button is asked again, just before the click, so a stale cached answer
        // does not decide it.
        subscriber_->IsButtonEnabled(buttonId, state, enabled);
        buttons_[buttonId] = enabled != 0;
    }
    // With no subscriber, the cached state from the last refresh decides.
    if (!ButtonEnabled(buttonId))
        return UserActionResult::Refused("the button " + std::to_string(buttonId) + " is disabled");
    if (subscriber_) subscriber_->OnButtonClick(buttonId);
    // The subscriber is checked again because OnButtonClick may have unsubscribed.
    if (subscriber_) RefreshButtons();
    return {};
}

UserActionResult PropertyManager::UserSetValue(PropertyControl& control, const std::string& typed) {
    // Usability is checked before the kind, so even a check box or list gets the hidden or
    // disabled reason first.
    if (std::string why = Unusable(control); !why.empty()) return UserActionResult::Refused(why);
    // The trimmed text is used for parsing. Text edits and drop-down lists use `typed` as it came,
    // and refusals quote it untrimmed.
    const std::string text = Trimmed(typed);
    switch (control.Kind()) {
        case PropertyControlKind::IntegerEdit:
        case PropertyControlKind::Slide: {
            if (control.ReadOnly()) return UserActionResult::Refused("the control is read-only");
            std::int32_t v = 0;
            if (!ParseInt(text, v)) return UserActionResult::Refused("\"" + typed + "\" is not a whole number");
            // The range is inclusive: with a range of 0 .. 10, 10 is stored and 11 refused.
            // Without a range, any parsed number passes.
            if (control.HasRange() && (v < control.Minimum() || v > control.Maximum()))
                return UserActionResult::Refused(text + " is outside " + RangeText(control));
            control.StoreValue(Variant::I4(v));
            break;
        }
        case PropertyControlKind::RealEdit: {
            if (control.ReadOnly()) return UserActionResult::Refused("the control is read-only");
            // The host's edit takes the decimal comma of its users' locale too.
            std::string number = text;
            // Every comma is replaced, not only the first, so "1,5" becomes "1.5".
            for (char& c : number)
                if (c == ',') c = '.';
            double v = 0;
            // Infinities and NaN are refused even when the text parses.
            if (!ParseDouble(number, v) || !std::isfinite(v))
                return UserActionResult::Refused("\"" + typed + "\" is not a number");
            if (control.HasRange() && (v < control.Minimum() || v > control.Maximum()))
                return UserActionResult::Refused(text + " is outside " + RangeText(control));
            control.StoreValue(Variant::R8(v));
            break;
        }
        case PropertyControlKind::TextEdit:
            if (control.ReadOnly()) return UserActionResult::Refused("the control is read-only");
            // Stored exactly as typed, with leading and trailing blanks kept.
            control.StoreValue(Variant::BStr(typed));
            break;
        case PropertyControlKind::CheckBox: {
            bool on = false;
            // Matched case-sensitively against the trimmed text: "on" passes and "On" is refused.
            if (text == "1" || text == "on" || text == "yes" || text == "true") {
                on = true;
            } else if (!(text == "0" || text == "off" || text == "no" || text == "false")) {
                return UserActionResult::Refused("a check box is set on or off, not \"" + typed + "\"");
            }
            control.StoreValue(Variant::Bool(on));
            break;
        }
        case PropertyControlKind::DropDownList: {
            // Matched against the untrimmed text. No such item is Missing, a script error, not a
            // refusal. The item is stored directly, with no OnSelectListItem; the panel hears only
            // OnChangeControlValue.
            const int index = control.IndexOfValue(typed);
            if (index < 0) return UserActionResult::Missing("the list has no item \"" + typed + "\"");
            control.StoreCurrentItem(index);
            break;
        }
        default:
            return UserActionResult::Refused(std::string("a ") + PropertyControlKindName(control.Kind()) +
                                             " takes no typed value");
    }
    // Every refusal above returns before this, so the panel hears only of values that were stored.
    if (subscriber_) subscriber_->OnChangeControlValue(control);
    if (subscriber_) RefreshButtons();
    return {};
}

UserActionResult PropertyManager::UserPress(PropertyControl& control) {
    if (std::string why = Unusable(control); !why.empty()) return UserActionResult::Refused(why);
    if (control.Kind() != PropertyControlKind::Button) return UserActionResult::Refused("the control is no button");
    // A plain button sends its own id as the command.
    return Command(control, control.Id());
}

UserActionResult PropertyManager::UserCommand(PropertyControl& control, int id) {
    if (std::string why = Unusable(control); !why.empty()) return UserActionResult::Refused(why);
    const PropertyButton* button = control.Button(id);
    // A bar or group without that button id is Missing; a button that is there but disabled is
    // Refused.
    if (!button) return UserActionResult::Missing("the control has no button " + std::to_string(id));
    if (!button->enabled) return UserActionResult::Refused("the button " + std::to_string(id) + " is disabled");
    return Command(control, id);
}

UserActionResult PropertyManager::Command(PropertyControl& control, int id) {
    // Cleared first, so a refusal from an earlier press cannot leak into this one. The panel sets
    // it through RefuseAction during OnControlCommand.
    actionRefusal_.clear();
    if (subscriber_) subscriber_->OnControlCommand(control, id);
    if (subscriber_) RefreshButtons();
    // std::exchange returns the reason and empties the field. The result is done, but carries the
    // panel's refusal.
    if (!actionRefusal_.empty()) return UserActionResult::ActionRefused(std::exchange(actionRefusal_, {}));
    return {};
}

UserActionResult PropertyManager::UserSelect(PropertyControl& control, int row) {
    if (std::string why = Unusable(control); !why.empty()) return UserActionResult::Refused(why);
    const bool textList = control.Kind() == PropertyControlKind::TextList;
    if (!textList && control.Kind() != PropertyControlKind::ListWithButtons &&
        control.Kind() != PropertyControlKind::ImageList)
        return UserActionResult::Refused("rows are selected in lists only");
    // A text list counts the lines of its ListControl; the other list kinds count their items.
    const int count = static_cast<int>(textList ? control.Lines().Lines().size() : control.Items().size());
    // -1 is allowed and clears the selection. With 3 rows, -1 .. 2 are accepted and 3 is Missing.
    if (row < -1 || row >= count) return UserActionResult::Missing("the list has no row " + std::to_string(row));
    const bool kept = SelectRow(control, row);
    // Buttons are asked again even when the panel refused the selection.
    if (subscriber_) RefreshButtons();
    if (!kept) return UserActionResult::Refused("the panel kept its selection");
    return {};
}

UserActionResult PropertyManager::UserSelectCell(PropertyControl& control, int row, int column) {
    if (std::string why = Unusable(control); !why.empty()) return UserActionResult::Refused(why);
    if (control.Kind() != PropertyControlKind::Grid) return UserActionResult::Refused("the control is no grid");
    if (row < 0 || row >= control.Grid().RowCount() || column < 0 || column >= control.ColumnCount())
        return UserActionResult::Missing("the grid has no cell " + std::to_string(row) + ", " + std::to_string(column));
    const bool kept = SelectCell(control, row, column);
    if (subscriber_) RefreshButtons();
    if (!kept) return UserActionResult::Refused("the panel kept its selection");
    return {};
}

UserActionResult PropertyManager::UserEditCell(PropertyControl& control, int row, int column, const std::string& text) {
    if (std::string why = Unusable(control); !why.empty()) return UserActionResult::Refused(why);
    if (control.Kind() != PropertyControlKind::Grid) return UserActionResult::Refused("the control is no grid");
    if (control.ReadOnly()) return UserActionResult::Refused("the control is read-only");
    // Fixed rows and the wider of the fixed and read-only columns cannot be edited. With 1 fixed
    // and 2 read-only columns, column 1 is refused and column 2 is the first editable one.
    if (row < control.FixedRows() || column < std::max(control.FixedColumns(), control.ReadOnlyColumns()))
        return UserActionResult::Refused("the cell " + std::to_string(row) + ", " + std::to_string(column) +
                                         " cannot be edited");
    // Selecting first sends the selection notifications. If the panel keeps its old selection, no
    // text is written and that refusal is returned.
    if (UserActionResult selected = UserSelectCell(control, row, column); !selected.done) return selected;
    control.Grid().SetCellText(row, column, text);
    if (subscriber_) subscriber_->OnChangeControlValue(control);
    if (subscriber_) RefreshButtons();
    return {};
}

UserActionResult PropertyManager::UserOpenTab(PropertyTab& tab) {
    if (!tab.Visible()) return UserActionResult::Refused("the tab is hidden");
    // The tab becomes current on every host, even when it already was.
    current_ = &tab;
    if (TabsOpenAndClose()) {
        // An already expanded tab sends nothing; only a change of state is reported.
        if (!tab.Expanded()) {
            tab.StoreExpanded(true);
            TabStateChanged(tab);
        }
    } else if (subscriber_) {
        // Older hosts report every choice, even of the tab that is already current.
        subscriber_->OnChangeTab(tab.Index());
    }
    if (subscriber_) RefreshButtons();
    return {};
}

UserActionResult PropertyManager::UserCloseTab(PropertyTab& tab) {
    if (!tab.Visible()) return UserActionResult::Refused("the tab is hidden");
    // On older hosts a close is refused, and current_ never changes on a close.
    if (!TabsOpenAndClose()) return UserActionResult::Refused("tabs of this host do not close");
    if (tab.Expanded()) {
        tab.StoreExpanded(false);
        TabStateChanged(tab);
    }
    if (subscriber_) RefreshButtons();
    return {};
}

bool PropertyManager::SelectRow(PropertyControl& control, int index) {
    const Nested nested;
    const int previous = control.CurrentItem();
    // Choosing the current row sends nothing and counts as kept.
    if (previous == index) return true;
    if (!subscriber_) {
        control.StoreCurrentItem(index);
        return true;
    }
    if (previous >= 0) {
        // -1 is stored before the deselect is sent, so during that notification the panel sees no
        // current row. The deselect's answer is ignored.
        control.StoreCurrentItem(-1);
        subscriber_->OnSelectListItem(control, previous, 0);
    }
    control.StoreCurrentItem(index);
    // The deselect handler may have unsubscribed, hence the second check. A target of -1 ends
    // after the deselect.
    if (index < 0 || !subscriber_) return true;
    if (subscriber_->OnSelectListItem(control, index, 1)) return true;
    // The previous row is put back silently: no new select is sent for it. From 2 to 5 answered
    // false, the panel saw (2,0) and (5,1), and the row is 2 again.
    control.StoreCurrentItem(previous);
    return false;
}

bool PropertyManager::SelectCell(PropertyControl& control, int row, int column) {
    const Nested nested;
    const int previousRow = control.CurrentRow(), previousColumn = control.CurrentColumn();
    if (previousRow == row && previousColumn == column) return true;
    if (!subscriber_) {
        control.StoreCurrentCell(row, column);
        return true;
    }
    // Only the row decides whether there was a selection, so a previous cell with column -1 is
    // still deselected.
    if (previousRow >= 0) {
        control.StoreCurrentCell(-1, -1);
        // The column is clamped to 0 so a cell with column -1 still gives an index. Row 3, column
        // 2 gives (2 << 8) | 3 = 515.
        subscriber_->OnSelectListItem(control, GridSelectionIndex(previousRow, std::max(previousColumn, 0)), 0);
    }
    control.StoreCurrentCell(row, column);
    if (row < 0 || !subscriber_) return true;
    if (subscriber_->OnSelectListItem(control, GridSelectionIndex(row, std::max(column, 0)), 1)) return true;
    // Restored silently as in SelectRow, with no new select sent.
    control.StoreCurrentCell(previousRow, previousColumn);
    return false;
}

void PropertyManager::TabStateChanged(PropertyTab& tab) {
    const Nested nested;
    // The nesting depth is counted even when nothing is sent.
    if (TabsOpenAndClose() && subscriber_) subscriber_->OnTabStateChanged(tab.Index());
}

PropertyControl* PropertyManager::FindControl(std::string_view name, int occurrence) const {
    std::vector<PropertyControl*> visible, hidden;
    auto scan = [&](const PropertyTab& tab) {
        for (const auto& control : tab.Controls()) {
            // Hint and caption are both compared exactly, so either one may name the control.
            if (!name.empty() && control->Hint() != name && control->Caption() != name) continue;
            (control->Visible() && tab.Visible() ? visible : hidden).push_back(control.get());
        }
    };
    // The default tab is scanned before the added tabs, so its controls come first in both orders.
    scan(*defaultTab_);
    for (const auto& tab : tabs_) scan(*tab);
    if (name.empty()) {
        // By position: visible or not, in order.
        std::vector<PropertyControl*> all;
        auto collect = [&all](const PropertyTab& tab) {
            for (const auto& control : tab.Controls()) all.push_back(control.get());
        };
        collect(*defaultTab_);
        for (const auto& tab : tabs_) collect(*tab);
        // Position counts every control, hidden ones included. Occurrence 1 is the first control
        // of the default tab, or of the first added tab when the default tab has none.
        if (occurrence < 1 || occurrence > static_cast<int>(all.size())) return nullptr;
        return all[static_cast<std::size_t>(occurrence - 1)];
    }
    // With one visible and two hidden matches, occurrence 2 is null: hidden matches count only
    // when no visible one exists.
    const std::vector<PropertyControl*>& found = visible.empty() ? hidden : visible;
    if (occurrence < 1 || occurrence > static_cast<int>(found.size())) return nullptr;
    return found[static_cast<std::size_t>(occurrence - 1)];
}

PropertyTab* PropertyManager::FindTab(std::string_view caption) const {
    for (const auto& tab : tabs_)
        if (tab->Caption() == caption) return tab.get();
    return nullptr;
}

std::string PropertyManager::Dump() const {
    std::string out = "panel";
    if (!scriptName_.empty()) out += " [" + scriptName_ + "]";
    out += " " + Quoted(caption_) + "\n";
    if (!prompt_.empty()) out += "  prompt " + Quoted(prompt_) + "\n";
    // Only OK and Cancel are listed; Help is left out.
    out += "  buttons: OK " + std::string(ButtonEnabled(kPanelButtonOK) ? "enabled" : "disabled") + ", Cancel " +
           (ButtonEnabled(kPanelButtonCancel) ? "enabled" : "disabled") + "\n";
    auto dumpTab = [&out](const PropertyTab& tab, const std::string& title) {
        out += "  " + title;
        if (tab.Image().IsSet()) out += " (" + tab.Image().Text() + ")";
        if (!tab.Visible()) out += " hidden";
        if (tab.IsCurrent()) out += " current";
        if (tab.Expanded()) out += " expanded";
        out += "\n";
        // Controls are numbered from 0 within each tab.
        for (std::size_t i = 0; i < tab.Controls().size(); ++i)
            out += "    " + std::to_string(i) + ": " + tab.Controls()[i]->Dump() + "\n";
    };
    // The default tab is listed only when it is hidden or holds controls, so a visible, empty
    // default tab is left out.
    if (!defaultTab_->Visible() || !defaultTab_->Controls().empty()) dumpTab(*defaultTab_, "default tab");
    // Added tabs are titled with their index and their quoted caption, in the order of tabs_.
    for (const auto& tab : tabs_) dumpTab(*tab, "tab " + std::to_string(tab->Index()) + " " + Quoted(tab->Caption()));
    return out;
}

}  // namespace zarvento
