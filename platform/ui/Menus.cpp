/*
 * Builds menus as a tree of items, each owning a QAction that mirrors its caption, check state,
 * visibility, enabled state and hint, plus a QMenu made only once it gets sub-items. A TMenu holds
 * an invisible root item whose container is the menu bar or the pop-up QMenu, so inserting an item
 * puts its action into the parent's container at the same position. Icons come from the image list
 * of the menu at the top of the tree and are refreshed down a subtree when it is inserted or the
 * list changes. Clicks reach Click through the action's triggered signal or, for a pop-up, from
 * Popup after the menu closes.
 */
#include "platform/ui/Menus.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/QtBridge.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

// ---- TMenuItem -------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), action_(new QAction(nullptr)) {
    QObject::connect(action_, &QAction::triggered, [this](bool) {
        // Restore the check state: only AutoCheck or the program changes it.
        action_->setChecked(checked_);
        TMenu* m = GetParentMenu();
        // While a pop-up is open the signal is ignored, so the chosen item is clicked once, by
        // Popup, after the menu has closed.
        if (auto* pm = dynamic_cast<TPopupMenu*>(m); pm && pm->InPopup())
            return; // Popup runs the click itself
        Dispatch(this, [this] { Click(); });
    });
}

// Sub-items go first; leaving the parent then makes it drop this item's action from its container
// before the action is deleted.
TMenuItem::~TMenuItem() {
    Clear();
    if (parent_)
        parent_->Remove(this);
    delete menu_;
    delete action_;
}

// Every setter ends here, so the action always shows the whole current state rather than just the
// changed field.
void TMenuItem::SyncAction() {
    action_->setSeparator(caption_ == "-");
    QString text = Qs(caption_);
    action_->setText(text);
    // Only checked or radio items are checkable, so a plain unchecked item shows no check mark.
    action_->setCheckable(checked_ || radioItem_);
    action_->setChecked(checked_);
    action_->setVisible(visible_);
    action_->setEnabled(enabled_);
    action_->setStatusTip(Qs(hint_));
    if (menu_)
        menu_->setTitle(text);
}

void TMenuItem::SetCaption(const std::string& s) {
    caption_ = s;
    SyncAction();
}

void TMenuItem::SetChecked(bool v) {
    checked_ = v;
    // Only the parent's direct sub-items are scanned: a radio item in group 1 elsewhere in the
    // tree stays checked when this group-1 item is checked.
    if (v && radioItem_ && parent_) {
        for (TMenuItem* other : parent_->items_)
            if (other != this && other->radioItem_ && other->groupIndex_ == groupIndex_ &&
                other->checked_) {
                other->checked_ = false;
                other->SyncAction();
            }
    }
    SyncAction();
}

void TMenuItem::SetRadioItem(bool v) {
    radioItem_ = v;
    SyncAction();
}

void TMenuItem::SetVisible(bool v) {
    visible_ = v;
    SyncAction();
}

void TMenuItem::SetEnabled(bool v) {
    enabled_ = v;
    SyncAction();
}

void TMenuItem::SetHint(const std::string& s) {
    hint_ = s;
    SyncAction();
}

void TMenuItem::SetImageIndex(int i) {
    imageIndex_ = i;
    UpdateIcon();
}

void TMenuItem::UpdateIcon() {
    TMenu* m = GetParentMenu();
    // The index must lie in 0..Count()-1 of the top menu's image list; the default -1, an
    // out-of-range index or an item outside any menu clears the icon.
    if (m && m->Images() && imageIndex_ >= 0 && imageIndex_ < m->Images()->Count())
        action_->setIcon(m->Images()->Icon(imageIndex_));
    else
        action_->setIcon(QIcon());
    for (TMenuItem* c : items_)
        c->UpdateIcon();
}

TMenuItem* TMenuItem::Items(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return items_[static_cast<size_t>(index)];
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int TMenuItem::MenuIndex() const {
    return parent_ ? parent_->IndexOf(this) : -1;
}

// The root item returns the bar or pop-up given by SetRoot; any other item makes its QMenu on
// first use and attaches it to its action, which turns the action into a submenu entry.
QWidget* TMenuItem::Container() {
    if (rootContainer_)
        return rootContainer_;
    if (!menu_) {
        menu_ = new QMenu(Qs(caption_));
        action_->setMenu(menu_);
    }
    return menu_;
}

void TMenuItem::Add(TMenuItem* item) {
    Insert(Count(), item);
}

// A null item or the item itself is ignored; an item that already has a parent is moved, not
// shared.
void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item || item == this)
        return;
    if (item->parent_)
        item->parent_->Remove(item);
    // The index is clamped after the item leaves any old parent: with 3 sub-items, Insert(10, x)
    // puts x at 3, and a null before makes insertAction append.
    index = std::clamp(index, 0, Count());
    QWidget* c = Container();
    // The action is read before items_ grows, so it is the one currently at index and the new
    // action lands just ahead of it.
    QAction* before = index < Count() ? items_[static_cast<size_t>(index)]->action_ : nullptr;
    c->insertAction(before, item->action_);
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    item->UpdateIcon();
}

void TMenuItem::Remove(TMenuItem* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end())
        return;
    items_.erase(it);
    if (QWidget* c = rootContainer_ ? rootContainer_ : static_cast<QWidget*>(menu_))
        c->removeAction(item->action_);
    item->parent_ = nullptr;
}

void TMenuItem::Delete(int index) {
    if (TMenuItem* item = Items(index))
        Remove(item);
}

// Taking items from the back keeps each erase cheap; removal comes before delete, so the item's
// destructor finds parent_ null.
void TMenuItem::Clear() {
    while (!items_.empty()) {
        TMenuItem* item = items_.back();
        Remove(item);
        delete item;
    }
}

TMenuItem* TMenuItem::Find(const std::string& caption) const {
    for (TMenuItem* i : items_)
        if (i->caption_ == caption)
            return i;
    return nullptr;
}

// Only a root item has rootMenu_ set, so an item tree not attached under a menu gives null.
TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* i = this;
    while (i->parent_)
        i = i->parent_;
    return i->rootMenu_;
}

void TMenuItem::Click() {
    // Checked is toggled before OnClick, so the handler sees the new state.
    if (AutoCheck)
        SetChecked(!checked_);
    if (OnClick)
        OnClick(this);
}

// ---- TMenu -----------------------------------------------------------------

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner) {
    items_ = new TMenuItem(nullptr);
    items_->rootMenu_ = this;
}

TMenu::~TMenu() {
    delete items_;
}

void TMenu::SetRoot(QWidget* container) {
    items_->rootContainer_ = container;
}

void TMenu::SetImages(TImageList* images) {
    images_ = images;
    items_->UpdateIcon();
}

// Pre-order search: an item is tested before its sub-items, and an earlier sibling's whole subtree
// before a later sibling.
static TMenuItem* FindDepthFirst(const TMenuItem* item, const std::string& caption) {
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem* c = item->Items(i);
        if (c->Caption() == caption)
            return c;
        if (TMenuItem* found = FindDepthFirst(c, caption))
            return found;
    }
    return nullptr;
}

TMenuItem* TMenu::FindItemByCaption(const std::string& caption) const {
    return FindDepthFirst(items_, caption);
}

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner), bar_(new QMenuBar(nullptr)) {
    bar_->setNativeMenuBar(false);
    SetRoot(bar_);
}

TMainMenu::~TMainMenu() {
    // Forms still showing this menu are detached first, so none keeps a bar that is about to be
    // deleted.
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (Screen->Forms(i)->Menu() == this)
            Screen->Forms(i)->SetMenu(nullptr);
    // Items are cleared while the bar still exists, so their actions are removed from a live
    // container.
    items_->Clear();
    delete bar_;
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner), menu_(new QMenu(nullptr)) {
    SetRoot(menu_);
}

TPopupMenu::~TPopupMenu() {
    items_->Clear();
    delete menu_;
}

void TPopupMenu::Popup(int x, int y) {
    if (OnPopup)
        OnPopup(this);
    inPopup_ = true;
    TMenuItem* chosen = nullptr;
    EndHeldPresses(); // the menu takes the mouse
    // The count is taken before the modal menu runs; a change during it means a request to end the
    // program came in.
    const int ends = Application->EndRequests();
    try {
        chosen = DialogSeam().PopupMenu(*this, x, y);
    } catch (...) {
        // The flag is reset before rethrowing, so later triggered signals are not ignored.
        inPopup_ = false;
        throw;
    }
    inPopup_ = false;
    if (Application->EndRequests() != ends)
        chosen = nullptr; // the system ends the program: nothing was chosen
    // A chosen item that is disabled is never clicked.
    if (chosen && chosen->Enabled())
        chosen->Click();
}

// ---- the form's menu -------------------------------------------------------

void TForm::SetMenu(TMainMenu* menu) {
    // The old bar is hidden and unparented so the form's widget does not show or delete it; the
    // TMainMenu still owns it.
    if (menuBar_) {
        menuBar_->hide();
        menuBar_->setParent(nullptr);
    }
    menu_ = menu;
    menuBar_ = menu ? menu->Bar() : nullptr;
    if (menuBar_) {
        menuBar_->setParent(Widget());
        menuBar_->show();
    }
    LayoutFrame();
}
