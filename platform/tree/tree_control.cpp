// The tree-view control: items linked to their siblings and parent, so that
// walking, inserting and deleting cost no more than the items they touch.
#include "platform/tree/tree_control.h"

#include <algorithm>
#include <utility>

#include "platform/core/host_error.h"
#include "platform/core/host_faults.h"
#include "platform/core/utf8_text.h"
#include "platform/core/window_controls.h"

namespace zarvento {

namespace {

// Maps the kTreeRoot handle to kNoTreeItem, under which the top-level items hang from firstRoot_
// and lastRoot_ instead of from an item's child links, so callers may name the top level either
// way.
TreeItem TopLevelAsZero(TreeItem parent) { return parent == kTreeRoot ? kNoTreeItem : parent; }

// Encodes one code point as UTF-8 in one to four bytes; for example 0xE9 gives 0xC3 then 0xA9.
// Values of 0x110000 and above append nothing.
void AppendUtf8(std::string& text, std::uint32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

const char* TreeHitPartName(TreeHitPart part) {
    switch (part) {
        case TreeHitPart::Nowhere: return "nowhere";
        case TreeHitPart::Indent: return "indent";
        case TreeHitPart::Button: return "button";
        case TreeHitPart::StateIcon: return "state icon";
        case TreeHitPart::Icon: return "icon";
        case TreeHitPart::Label: return "label";
        case TreeHitPart::Right: return "right";
        case TreeHitPart::Above: return "above";
        case TreeHitPart::ToLeft: return "to the left";
        case TreeHitPart::ToRight: return "to the right";
    }
    // Reached only for a value outside the listed enumerators, such as one made by a cast.
    return "?";
}

// --- the label edit box ---

LabelEditBox::LabelEditBox(TreeControl& tree, std::string text)
    : HostWindow(&tree), tree_(tree), text_(std::move(text)) {}

// Return commits and Escape cancels through the tree; since EndEditLabelNow returns false when no
// edit is open, the key then counts as unhandled. Other keys are left to the caller.
bool LabelEditBox::WindowProc(HostMessage& message) {
    switch (message.kind) {
        case MessageKind::KeyDown:
            if (message.code == vk::Return) return tree_.EndEditLabelNow(false);
            if (message.code == vk::Escape) return tree_.EndEditLabelNow(true);
            return false;
        case MessageKind::Char:
            if (message.code == '\b') {
                // Drops the last character, continuation bytes and all.
                while (!text_.empty() && (static_cast<unsigned char>(text_.back()) & 0xC0) == 0x80) text_.pop_back();
                if (!text_.empty()) text_.pop_back();
                return true;
            }
            // Control characters below space are refused, as is any character once the text holds
            // kMaxLabelEditChars as Utf8Length counts them; a refused character returns false.
            if (message.code < 0x20 || Utf8Length(text_) >= TreeControl::kMaxLabelEditChars) return false;
            AppendUtf8(text_, static_cast<std::uint32_t>(message.code));
            return true;
        default: return false;
    }
}

// Losing the focus commits rather than cancels. When the tree itself moved the focus away,
// EndEditLabelNow has already cleared editItem_, so this call finds no edit and does nothing.
void LabelEditBox::OnKillFocus(HostWindow*) { tree_.EndEditLabelNow(false); }

// --- items ---

TreeControl::TreeControl(HostWindow* parent, int controlId) : HostWindow(parent, controlId) {
    NoteWindowControlMade(WindowControlKind::Tree);
}

// With owner_ cleared, the owner callbacks below, each guarded by an owner_ check, are skipped
// from here on, including any reached while the members are destroyed.
TreeControl::~TreeControl() { owner_ = nullptr; }

// Yields null when the handle's window is not a TreeControl.
TreeControl* TreeControl::FromHandle(WindowHandle handle) {
    return dynamic_cast<TreeControl*>(HostWindow::FromHandle(handle));
}

const TreeControl::Item* TreeControl::Find(TreeItem item) const {
    auto it = items_.find(item);
    return it == items_.end() ? nullptr : &it->second;
}

// Throws HostError for an unknown handle, so callers holding a handle that may have gone stale
// test Exists first.
const TreeControl::Item& TreeControl::Get(TreeItem item) const {
    const Item* entry = Find(item);
    if (!entry) throw HostError(E_INVALIDARG_, "no such tree item");
    return *entry;
}

TreeControl::Item& TreeControl::Get(TreeItem item) {
    return const_cast<Item&>(static_cast<const TreeControl&>(*this).Get(item));
}

// Threads item into parent's child chain just before `before`, or at the end when before is
// kNoTreeItem. The item's own prev and next are overwritten, so it must not be in a chain already,
// and before must be a child of parent. Example: with siblings A, B, linking X before B sets
// A.next = X, X.prev = A, X.next = B and B.prev = X.
void TreeControl::Link(TreeItem item, TreeItem parent, TreeItem before) {
    Item& entry = Get(item);
    entry.parent = parent;
    // References to either the parent's end links or the top-level ones let one path serve both
    // cases.
    TreeItem& first = parent != kNoTreeItem ? Get(parent).firstChild : firstRoot_;
    TreeItem& last = parent != kNoTreeItem ? Get(parent).lastChild : lastRoot_;
    if (before == kNoTreeItem) {
        entry.prev = last;
        entry.next = kNoTreeItem;
        if (last != kNoTreeItem) Get(last).next = item;
        if (first == kNoTreeItem) first = item;
        last = item;
        return;
    }
    Item& b = Get(before);
    entry.next = before;
    entry.prev = b.prev;
    // Only the front can change here: the new item sits ahead of before, so last stays.
    if (b.prev != kNoTreeItem) {
        Get(b.prev).next = item;
    } else {
        first = item;
    }
    b.prev = item;
}

// Takes item out of its sibling chain, mending its neighbours or the chain's ends; its parent
// field and its own children stay as they are, so Link can put it back with its subtree.
void TreeControl::Unlink(TreeItem item) {
    Item& entry = Get(item);
    TreeItem& first = entry.parent != kNoTreeItem ? Get(entry.parent).firstChild : firstRoot_;
    TreeItem& last = entry.parent != kNoTreeItem ? Get(entry.parent).lastChild : lastRoot_;
    if (entry.prev != kNoTreeItem) {
        Get(entry.prev).next = entry.next;
    } else {
        first = entry.next;
    }
    if (entry.next != kNoTreeItem) {
        Get(entry.next).prev = entry.prev;
    } else {
        last = entry.prev;
    }
    entry.prev = entry.next = kNoTreeItem;
}

TreeItem TreeControl::Insert(TreeItem parent, TreeItem insertAfter, std::string text, int image, int selectedImage,
                             std::int64_t data) {
    HostFaults::Check("TreeControl.InsertItem");
    parent = TopLevelAsZero(parent);
    // An unknown parent inserts nothing and returns kNoTreeItem.
    if (parent != kNoTreeItem && !Exists(parent)) return kNoTreeItem;
    const TreeItem first = parent != kNoTreeItem ? Get(parent).firstChild : firstRoot_;
    TreeItem before = kNoTreeItem;  // none: last
    if (insertAfter == kTreeFirst) {
        before = first;
    } else if (insertAfter == kTreeSort) {
        // After every sibling whose label does not come later.
        for (TreeItem c = first; c != kNoTreeItem; c = Get(c).next) {
            // The comparison ignores case: inserting "banana" among "apple", "Banana", "cherry"
            // passes the first two (neither compares greater) and lands before "cherry", so equal
            // labels keep their insertion order.
            if (CompareNoCase(Get(c).text, text) > 0) {
                before = c;
                break;
            }
        }
    } else if (const Item* after = Find(insertAfter); after && after->parent == parent) {
        before = after->next;
    }
    const TreeItem item = next_++;
    Item entry;
    entry.text = std::move(text);
    entry.image = image;
    entry.selectedImage = selectedImage;
    entry.data = data;
    // The entry must be in items_ before Link, which looks the item up through Get.
    items_.emplace(item, std::move(entry));
    Link(item, parent, before);
    return item;
}

TreeItem TreeControl::InsertItem(TreeItem parent, std::string text, int image, int selectedImage) {
    return Insert(parent, kTreeLast, std::move(text), image, selectedImage);
}

TreeItem TreeControl::InsertItemAfter(TreeItem parent, TreeItem after, std::string text, int image, int selectedImage) {
    // Here kNoTreeItem as the predecessor means the front of the list.
    return Insert(parent, after == kNoTreeItem ? kTreeFirst : after, std::move(text), image, selectedImage);
}

// Walks up the parent links, so the cost is the item's depth; an unknown item has no ancestors.
bool TreeControl::IsDescendant(TreeItem item, TreeItem ancestor) const {
    // Parent links end at the top level: an item is never its own ancestor.
    for (const Item* entry = Find(item); entry && entry->parent != kNoTreeItem; entry = Find(entry->parent))
        if (entry->parent == ancestor) return true;
    return false;
}

bool TreeControl::DeleteItem(TreeItem item) {
    // Deleting kTreeRoot clears the whole tree and reports success.
    if (item == kTreeRoot) {
        DeleteAllItems();
        return true;
    }
    if (!Exists(item)) return false;
    // An edit inside the doomed subtree is cancelled first, while its item still exists for the
    // owner's end-of-edit callback.
    if (editItem_ != kNoTreeItem && (editItem_ == item || IsDescendant(editItem_, item))) EndEditLabelNow(true);
    // The edit's owner may have deleted the item meanwhile.
    if (!Exists(item)) return true;
    const bool caretGoes = caret_ != kNoTreeItem && (caret_ == item || IsDescendant(caret_, item));
    TreeItem newCaret = caret_;
    if (caretGoes) {
        const Item& entry = Get(item);
        // The caret falls to the next sibling, else the previous one, else the parent: deleting B
        // from A, B, C puts it on C, and deleting a lone top-level item leaves no caret.
        newCaret = entry.next != kNoTreeItem ? entry.next : entry.prev != kNoTreeItem ? entry.prev : entry.parent;
    }
    if (dropTarget_ == item || IsDescendant(dropTarget_, item)) dropTarget_ = kNoTreeItem;
    // Unlinking first leaves no neighbour pointing at an entry about to be erased.
    Unlink(item);
    // Depth-first over an explicit stack: the subtree is finite and acyclic.
    std::vector<TreeItem> pending{item};
    while (!pending.empty()) {
        const TreeItem current = pending.back();
        pending.pop_back();
        auto found = items_.find(current);
        // Skipping a missing handle keeps the walk going instead of throwing.
        if (found == items_.end()) continue;
        // The children's sibling links are read before their own entries go, since each entry is
        // erased only after it is popped.
        for (TreeItem c = found->second.firstChild; c != kNoTreeItem; c = Get(c).next) pending.push_back(c);
        items_.erase(found);
    }
    // Moved only after the erase, so the owner's OnSelChanged sees the final tree; the old handle
    // it receives no longer exists.
    if (caretGoes) SetCaret(newCaret, TreeCause::Unknown);
    return true;
}

void TreeControl::DeleteAllItems() {
    // The edit is cancelled before the clear so its item still exists when the owner hears of it.
    if (editItem_ != kNoTreeItem) EndEditLabelNow(true);
    items_.clear();
    firstRoot_ = lastRoot_ = kNoTreeItem;
    dropTarget_ = kNoTreeItem;
    // SetCaret notifies the owner only if there was a caret.
    SetCaret(kNoTreeItem, TreeCause::Unknown);
}

// These accessors throw through Get on an unknown handle.
const std::string& TreeControl::ItemText(TreeItem item) const { return Get(item).text; }
void TreeControl::SetItemText(TreeItem item, std::string text) { Get(item).text = std::move(text); }
std::int64_t TreeControl::ItemData(TreeItem item) const { return Get(item).data; }
void TreeControl::SetItemData(TreeItem item, std::int64_t data) { Get(item).data = data; }
int TreeControl::ItemImage(TreeItem item) const { return Get(item).image; }
int TreeControl::ItemSelectedImage(TreeItem item) const { return Get(item).selectedImage; }

void TreeControl::SetItemImage(TreeItem item, int image, int selectedImage) {
    Item& entry = Get(item);
    entry.image = image;
    entry.selectedImage = selectedImage;
}

// Top-level items answer kNoTreeItem, not kTreeRoot.
TreeItem TreeControl::Parent(TreeItem item) const { return Get(item).parent; }

// Returns a copy of the handles in sibling order, so callers may relink the tree while walking it,
// as SortSiblings does; kTreeRoot or kNoTreeItem lists the top level.
std::vector<TreeItem> TreeControl::Children(TreeItem parent) const {
    parent = TopLevelAsZero(parent);
    std::vector<TreeItem> children;
    for (TreeItem c = parent != kNoTreeItem ? Get(parent).firstChild : firstRoot_; c != kNoTreeItem; c = Get(c).next)
        children.push_back(c);
    return children;
}

TreeItem TreeControl::PreviousSibling(TreeItem item) const { return Get(item).prev; }

// --- walking ---

bool TreeControl::IsVisible(TreeItem item) const {
    // Visible here means every ancestor is expanded, whatever the scroll position; top-level items
    // always are, and an unknown item is not.
    const Item* entry = Find(item);
    if (!entry) return false;
    for (TreeItem p = entry->parent; p != kNoTreeItem; p = Get(p).parent)
        if (!Get(p).expanded) return false;
    return true;
}

// Top-level items have depth 0; each parent link adds one.
int TreeControl::Depth(TreeItem item) const {
    int depth = 0;
    for (TreeItem p = Get(item).parent; p != kNoTreeItem; p = Get(p).parent) ++depth;
    return depth;
}

// Steps to the next row in display order: into the first child of an expanded item, else to the
// next sibling of the nearest item, itself or above, that has one. With A expanded over A1, A2 and
// then B, the row after A2 is B. A hidden item gives kNoTreeItem.
TreeItem TreeControl::NextVisible(TreeItem item) const {
    if (!IsVisible(item)) return kNoTreeItem;
    const Item& entry = Get(item);
    if (entry.expanded && entry.firstChild != kNoTreeItem) return entry.firstChild;
    for (TreeItem t = item; t != kNoTreeItem; t = Get(t).parent)
        if (Get(t).next != kNoTreeItem) return Get(t).next;
    return kNoTreeItem;
}

// The row above is the previous sibling's deepest last visible descendant, or else the parent: in
// the tree above, the row before B is A2.
TreeItem TreeControl::PreviousVisible(TreeItem item) const {
    if (!IsVisible(item)) return kNoTreeItem;
    const Item& entry = Get(item);
    if (entry.prev == kNoTreeItem) return entry.parent;
    TreeItem t = entry.prev;
    while (Get(t).expanded && Get(t).lastChild != kNoTreeItem) t = Get(t).lastChild;
    return t;
}

// The display's last row, found by descending last children from the last top-level item while
// they are expanded; an empty tree gives kNoTreeItem.
TreeItem TreeControl::LastVisible() const {
    TreeItem t = lastRoot_;
    while (t != kNoTreeItem && Get(t).expanded && Get(t).lastChild != kNoTreeItem) t = Get(t).lastChild;
    return t;
}

// code is cast to TreeNext; the relative codes give kNoTreeItem for an unknown item, and
// FirstVisible equals Root because no scroll position is kept here.
TreeItem TreeControl::GetNextItem(TreeItem item, int code) const {
    const Item* entry = Find(item);
    switch (static_cast<TreeNext>(code)) {
        case TreeNext::Root: return firstRoot_;
        case TreeNext::Next: return entry ? entry->next : kNoTreeItem;
        case TreeNext::Previous: return entry ? entry->prev : kNoTreeItem;
        case TreeNext::Parent: return entry ? entry->parent : kNoTreeItem;
        case TreeNext::Child:
            // Asking for the child of kNoTreeItem or kTreeRoot gives the first top-level item.
            if (item == kNoTreeItem || item == kTreeRoot) return firstRoot_;
            return entry ? entry->firstChild : kNoTreeItem;
        case TreeNext::FirstVisible: return firstRoot_;
        case TreeNext::NextVisible: return NextVisible(item);
        case TreeNext::PreviousVisible: return PreviousVisible(item);
        case TreeNext::DropHilite: return dropTarget_;
        case TreeNext::Caret: return caret_;
    }
    // Reached for a code outside the enumerators.
    return kNoTreeItem;
}

// --- expansion and selection ---

bool TreeControl::Expand(TreeItem item, TreeExpand action) {
    // Programmatic expansion: the owner is not told, and an item without children may still be
    // marked expanded.
    if (!Exists(item)) return false;
    Item& entry = Get(item);
    entry.expanded = action == TreeExpand::Toggle ? !entry.expanded : action == TreeExpand::Expand;
    // A caret hidden by the collapse moves up to the collapsed item.
    if (!entry.expanded && IsDescendant(caret_, item)) SetCaret(item, TreeCause::Unknown);
    return true;
}

void TreeControl::ExpandByUser(TreeItem item, TreeExpand action) {
    // Items without children do nothing here, unlike Expand.
    if (!Exists(item) || Get(item).firstChild == kNoTreeItem) return;
    // Toggle is resolved first so the owner hears the direction actually taken.
    const bool expand = action == TreeExpand::Toggle ? !Get(item).expanded : action == TreeExpand::Expand;
    Expand(item, expand ? TreeExpand::Expand : TreeExpand::Collapse);
    // Exists is checked again because the caret move inside Expand calls the owner, which may
    // delete the item.
    if (owner_ && Exists(item)) owner_->OnItemExpanded(item, expand ? TreeExpand::Expand : TreeExpand::Collapse);
}

bool TreeControl::IsExpanded(TreeItem item) const { return Get(item).expanded; }

void TreeControl::SetCaret(TreeItem item, TreeCause cause) {
    const TreeItem old = caret_;
    if (old == item) return;
    // caret_ is updated before the callback so an owner reading the caret sees the new item.
    caret_ = item;
    if (owner_) owner_->OnSelChanged(old, item, cause);
}

bool TreeControl::SelectItem(TreeItem item, TreeCause cause) {
    // kNoTreeItem clears the selection; an unknown item changes nothing and gives false.
    if (item != kNoTreeItem && !Exists(item)) return false;
    if (item != kNoTreeItem)
        for (TreeItem p = Get(item).parent; p != kNoTreeItem; p = Get(p).parent) Get(p).expanded = true;
    SetCaret(item, cause);
    return true;
}

bool TreeControl::SelectDropTarget(TreeItem item) {
    if (item != kNoTreeItem && !Exists(item)) return false;
    // Only records the highlight: no owner callback is made, and kNoTreeItem clears it.
    dropTarget_ = item;
    return true;
}

// --- sorting ---

void TreeControl::SortSiblings(TreeItem parent, const std::function<bool(TreeItem, TreeItem)>& after) {
    // Stable bottom-up merge sort over a copy of the children; after(a, b) true means a must
    // follow b.
    std::vector<TreeItem> order = Children(parent);
    const std::size_t n = order.size();
    std::vector<TreeItem> merged(n);
    // Bottom-up merge: the left run's item is asked about first, and the right
    // one goes ahead only when the left must come after it.
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            // Runs are clamped at n, so a trailing short run merges with a shorter one or is
            // copied alone; with n = 5 the passes use widths 1, 2 and 4.
            const std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            std::size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) merged[k++] = after(order[i], order[j]) ? order[j++] : order[i++];
            while (i < mid) merged[k++] = order[i++];
            while (j < hi) merged[k++] = order[j++];
        }
        // Each pass writes every position of merged, so after the swap its stale contents are
        // never read. Lists of 0 or 1 item skip the loop entirely.
        order.swap(merged);
    }
    // Detaching every child and appending each in turn rebuilds the chain in sorted order; the
    // children keep their subtrees.
    for (TreeItem c : order) Unlink(c);
    for (TreeItem c : order) Link(c, parent, kNoTreeItem);
}

bool TreeControl::SortChildren(TreeItem parent, bool recurse) {
    parent = TopLevelAsZero(parent);
    if (parent != kNoTreeItem && !Exists(parent)) return false;
    std::vector<TreeItem> pending{parent};
    while (!pending.empty()) {
        const TreeItem p = pending.back();
        pending.pop_back();
        SortSiblings(p, [this](TreeItem a, TreeItem b) { return CompareNoCase(Get(a).text, Get(b).text) > 0; });
        // Without recurse only the given level is sorted.
        if (!recurse) break;
        // Children are pushed after their level is sorted, each to be sorted in turn as a parent.
        for (TreeItem c : Children(p)) pending.push_back(c);
    }
    return true;
}

bool TreeControl::SortChildrenCB(TreeItem parent, const ItemCompare& compare, std::int64_t sortParam) {
    parent = TopLevelAsZero(parent);
    // A null compare or an unknown parent fails with false.
    if (!compare || (parent != kNoTreeItem && !Exists(parent))) return false;
    // The callback sees the items' data values, not their handles, and answers above zero when the
    // first belongs after the second; only one level is sorted.
    SortSiblings(parent, [&](TreeItem a, TreeItem b) { return compare(Get(a).data, Get(b).data, sortParam) > 0; });
    return true;
}

// --- images ---

ImageListHandle TreeControl::SetImageList(ImageListHandle list, int kind) {
    // Returns the list previously set for the kind; an unknown kind stores nothing and returns 0.
    ImageListHandle* slot = kind == kTreeNormalImages  ? &normalImages_
                            : kind == kTreeStateImages ? &stateImages_
                                                       : nullptr;
    if (!slot) return 0;
    return std::exchange(*slot, list);
}

ImageListHandle TreeControl::GetImageList(int kind) const {
    // 0 for an unknown kind or a kind with no list set.
    return kind == kTreeNormalImages ? normalImages_ : kind == kTreeStateImages ? stateImages_ : 0;
}

int TreeControl::AddImage(int iconId) {
    // Each icon id is stored once, found by linear search: adding 7, 9, then 7 gives indexes 0, 1
    // and 0.
    auto it = std::find(images_.begin(), images_.end(), iconId);
    if (it != images_.end()) return static_cast<int>(it - images_.begin());
    images_.push_back(iconId);
    return static_cast<int>(images_.size()) - 1;
}

int TreeControl::ImageIndex(int iconId) const {
    auto it = std::find(images_.begin(), images_.end(), iconId);
    // An unknown id also gives 0, the same as the first icon's index.
    return it == images_.end() ? 0 : static_cast<int>(it - images_.begin());
}

// --- label editing ---

LabelEditBox* TreeControl::EditLabel(TreeItem item) {
    // Gives null for an unknown item, when the owner's OnBeginLabelEdit returns true, or when the
    // item has gone meanwhile.
    if (!Exists(item)) return nullptr;
    // An edit open on any item is committed first.
    if (editItem_ != kNoTreeItem) EndEditLabelNow(false);
    // The owner hears of every step and may delete the item meanwhile.
    if (!Exists(item) || (owner_ && owner_->OnBeginLabelEdit(item)) || !Exists(item)) return nullptr;
    // The box is made once and reused for later edits.
    if (!edit_) edit_ = std::make_unique<LabelEditBox>(*this, std::string());
    edit_->SetText(Get(item).text);
    edit_->Show(true);
    editItem_ = item;
    HostWindow::SetFocus(edit_.get());
    return edit_.get();
}

bool TreeControl::EndEditLabelNow(bool cancel) {
    if (editItem_ == kNoTreeItem) return false;
    // editItem_ is cleared first, so any reentrant call, such as the box's OnKillFocus or one from
    // the owner, finds no edit and returns false.
    const TreeItem item = std::exchange(editItem_, kNoTreeItem);
    const std::string text = edit_->Text();
    edit_->Show(false);
    // The box gives the focus back; its own end-of-edit on losing it finds no edit.
    if (HostWindow::Focus() == edit_.get()) HostWindow::SetFocus(this);
    // The owner gets null text on cancel; the text is stored only if the owner accepts, the edit
    // was not cancelled and the item still exists, so with no owner it is never stored.
    const bool take = owner_ && owner_->OnEndLabelEdit(item, cancel ? nullptr : &text);
    if (take && !cancel && Exists(item)) Get(item).text = text;
    return true;
}

// --- geometry ---

int TreeControl::ImageWidth(int kind) const {
    // A kind with no list gives width 0, which leaves that column out of the row.
    const ImageList* list = ImageList::FromHandle(GetImageList(kind));
    return list ? list->Width() : 0;
}

// Rows run left to right as indent, state image, icon and label, with any expand button in the
// last indent slot; HitTest treats a negative left edge as a column not present.
TreeControl::RowLayout TreeControl::Layout(TreeItem item) const {
    RowLayout row;
    const int depth = Depth(item);
    const bool atRoot = (style_ & kTreeLinesAtRoot) != 0;
    // With kTreeLinesAtRoot each level is pushed one indent right: a depth-1 item starts at 2 *
    // kIndent, with its button from kIndent.
    const int levelLeft = (depth + (atRoot ? 1 : 0)) * kIndent;
    // Only items with children get a button, and top-level ones only under kTreeLinesAtRoot.
    if ((style_ & kTreeHasButtons) && Get(item).firstChild != kNoTreeItem && (depth > 0 || atRoot))
        row.buttonLeft = levelLeft - kIndent;
    int x = levelLeft;
    if (const int w = ImageWidth(kTreeStateImages); w > 0) {
        row.stateLeft = x;
        x += w;
    }
    if (const int w = ImageWidth(kTreeNormalImages); w > 0) {
        row.iconLeft = x;
        x += w;
    }
    row.labelLeft = x;
    // Label width is estimated as characters times kCharWidth plus kLabelPadding.
    row.labelRight = x + static_cast<int>(Utf8Length(Get(item).text)) * kCharWidth + kLabelPadding;
    return row;
}

TreeHit TreeControl::HitTest(int x, int y) const {
    // Positions outside the control are classed first; inside, the row comes from y and the column
    // from x.
    if (y < 0) return {kNoTreeItem, TreeHitPart::Above};
    if (x < 0) return {kNoTreeItem, TreeHitPart::ToLeft};
    // A width of zero, before the control is sized, never reports ToRight.
    if (Rect().width > 0 && x >= Rect().width) return {kNoTreeItem, TreeHitPart::ToRight};
    TreeItem item = firstRoot_;
    // Row y / kItemHeight counts visible rows from the first top-level item with no scroll offset:
    // y = 2 * kItemHeight + 1 lands on the third row.
    for (int row = y / kItemHeight; row > 0 && item != kNoTreeItem; --row) item = NextVisible(item);
    // Below the last row no item is hit.
    if (item == kNoTreeItem) return {kNoTreeItem, TreeHitPart::Nowhere};
    const RowLayout row = Layout(item);
    // The button is tested before the content columns.
    if (row.buttonLeft >= 0 && x >= row.buttonLeft && x < row.buttonLeft + kIndent) return {item, TreeHitPart::Button};
    // Content starts at the first column present.
    const int contentLeft = row.stateLeft >= 0 ? row.stateLeft : row.iconLeft >= 0 ? row.iconLeft : row.labelLeft;
    if (x < contentLeft) return {item, TreeHitPart::Indent};
    if (row.stateLeft >= 0 && x < row.stateLeft + ImageWidth(kTreeStateImages)) return {item, TreeHitPart::StateIcon};
    if (row.iconLeft >= 0 && x < row.iconLeft + ImageWidth(kTreeNormalImages)) return {item, TreeHitPart::Icon};
    if (x < row.labelRight) return {item, TreeHitPart::Label};
    return {item, TreeHitPart::Right};
}

bool TreeControl::ItemPoint(TreeItem item, TreeHitPart part, int& x, int& y) const {
    // Finds a point inside the given part of the item's row and confirms it through HitTest, so a
    // true result always hits that part.
    if (!IsVisible(item)) return false;
    int row = 0;
    // Counts the visible rows above the item from the first top-level item; running off the end
    // gives false.
    for (TreeItem t = firstRoot_; t != item; t = NextVisible(t)) {
        if (t == kNoTreeItem) return false;
        ++row;
    }
    const RowLayout layout = Layout(item);
    int px = -1;
    switch (part) {
        // Each point lies one pixel inside its column's left edge, the button's at its centre, and
        // Right just past the label.
        case TreeHitPart::Indent: px = 0; break;
        case TreeHitPart::Button: px = layout.buttonLeft + kIndent / 2; break;
        case TreeHitPart::StateIcon: px = layout.stateLeft + 1; break;
        case TreeHitPart::Icon: px = layout.iconLeft + 1; break;
        case TreeHitPart::Label: px = layout.labelLeft + 1; break;
        case TreeHitPart::Right: px = layout.labelRight + 1; break;
        // Other parts have no point within a row.
        default: return false;
    }
    const int py = row * kItemHeight + kItemHeight / 2;
    const TreeHit hit = HitTest(px, py);
    // A column the row lacks, whose left edge is negative, or a point past the control's width
    // fails this round trip.
    if (hit.item != item || hit.part != part) return false;
    x = px;
    y = py;
    return true;
}

// --- the user's keys and clicks ---

bool TreeControl::WindowProc(HostMessage& message) {
    // The owner sees every message before it is handled but cannot stop it.
    if (owner_) owner_->OnTreeMessage(message);
    switch (message.kind) {
        case MessageKind::Null: return true;
        case MessageKind::KeyDown: {
            TreeItem target = kNoTreeItem;
            switch (message.code) {
                // With no caret, Up and Down both go to the first top-level item.
                case vk::Up: target = caret_ != kNoTreeItem ? PreviousVisible(caret_) : firstRoot_; break;
                case vk::Down: target = caret_ != kNoTreeItem ? NextVisible(caret_) : firstRoot_; break;
                case vk::Home: target = firstRoot_; break;
                case vk::End: target = LastVisible(); break;
                case vk::Left:
                    if (caret_ == kNoTreeItem) return true;
                    // Left first collapses an expanded item with children and only then moves to
                    // the parent; at the top level the parent is kNoTreeItem and nothing moves.
                    if (Get(caret_).expanded && Get(caret_).firstChild != kNoTreeItem) {
                        ExpandByUser(caret_, TreeExpand::Collapse);
                        return true;
                    }
                    target = Get(caret_).parent;
                    break;
                case vk::Right:
                    // Right does nothing on a leaf, expands a collapsed item, and moves into the
                    // first child once expanded.
                    if (caret_ == kNoTreeItem || Get(caret_).firstChild == kNoTreeItem) return true;
                    if (!Get(caret_).expanded) {
                        ExpandByUser(caret_, TreeExpand::Expand);
                        return true;
                    }
                    target = Get(caret_).firstChild;
                    break;
                default: return false;
            }
            // Moves that find no item, as below the last row, leave the caret where it is.
            if (target != kNoTreeItem) SelectItem(target, TreeCause::ByKeyboard);
            return true;
        }
        case MessageKind::LButtonDown: {
            // Taking the focus may end an open label edit through the box's OnKillFocus before the
            // click is handled.
            HostWindow::SetFocus(this);
            const TreeHit hit = HitTest(message.x, message.y);
            // Clicks in the indent, right of the label or below the rows select nothing.
            if (hit.part == TreeHitPart::Button) {
                ExpandByUser(hit.item, TreeExpand::Toggle);
            } else if (hit.part == TreeHitPart::Label || hit.part == TreeHitPart::Icon ||
                       hit.part == TreeHitPart::StateIcon) {
                SelectItem(hit.item, TreeCause::ByMouse);
            }
            return true;
        }
        case MessageKind::LButtonDblClk: {
            const TreeHit hit = HitTest(message.x, message.y);
            // Double clicks toggle on the label or icon, not the state icon; ExpandByUser ignores
            // items without children.
            if (hit.part == TreeHitPart::Label || hit.part == TreeHitPart::Icon)
                ExpandByUser(hit.item, TreeExpand::Toggle);
            return true;
        }
        case MessageKind::RButtonUp:
            // Right-button release only notifies the owner.
            if (owner_) owner_->OnRightClick();
            return true;
        default: return false;
    }
}

}  // namespace zarvento
