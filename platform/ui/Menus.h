// Menus: the main menu bar, pop-up menus and their items, built at design
// time in a form description or at run time.
#pragma once

#include "platform/ui/Component.h"

#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class TImageList;
class TMenu;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    // Deletes its sub-items too.
    ~TMenuItem() override;

    // A caption of "-" makes a separator.
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& s);
    bool Checked() const { return checked_; }
    // Checking a radio item unchecks the radio items of its group index
    // under the same parent.
    void SetChecked(bool v);
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool v);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int g) { groupIndex_ = g; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& s);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i);
    int HelpContext = 0;
    // Toggles Checked on each click when set.
    bool AutoCheck = false;

    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const;
    TMenuItem* Parent() const { return parent_; }
    int MenuIndex() const;
    int IndexOf(const TMenuItem* item) const;
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    // Takes the item out of this one (it is not deleted).
    void Remove(TMenuItem* item);
    void Delete(int index);
    // Deletes every sub-item.
    void Clear();
    // The first direct sub-item with this caption.
    TMenuItem* Find(const std::string& caption) const;
    TMenu* GetParentMenu() const;

    // Fires OnClick (toggling Checked first when AutoCheck is set).
    void Click();
    TNotifyEvent OnClick;

    // Qt boundary.
    QAction* Action() const { return action_; }
    QWidget* Container(); // where sub-items go (created on demand)
    void UpdateIcon();

private:
    friend class TMenu;
    void SyncAction();
    std::string caption_;
    std::string hint_;
    bool checked_ = false;
    bool radioItem_ = false;
    bool visible_ = true;
    bool enabled_ = true;
    int groupIndex_ = 0;
    int imageIndex_ = -1;
    TMenuItem* parent_ = nullptr;
    std::vector<TMenuItem*> items_;
    QAction* action_ = nullptr;
    QMenu* menu_ = nullptr;
    QWidget* rootContainer_ = nullptr; // the bar or pop-up of a root item
    TMenu* rootMenu_ = nullptr;
};

class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;
    // The invisible root item whose sub-items are the menu's items.
    TMenuItem* Items() const { return items_; }
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images);
    // Depth-first search of all items for a caption.
    TMenuItem* FindItemByCaption(const std::string& caption) const;

protected:
    void SetRoot(QWidget* container);
    TMenuItem* items_ = nullptr;
    TImageList* images_ = nullptr;
};

class TMainMenu : public TMenu {
public:
    explicit TMainMenu(TComponent* AOwner);
    ~TMainMenu() override;
    QMenuBar* Bar() const { return bar_; }

private:
    QMenuBar* bar_ = nullptr;
};

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;
    // Shows the menu at a screen point; the chosen item's OnClick runs
    // before Popup returns. Passes through the dialog seam.
    void Popup(int x, int y);
    TNotifyEvent OnPopup;
    bool InPopup() const { return inPopup_; }
    QMenu* QtMenu() const { return menu_; }

private:
    QMenu* menu_ = nullptr;
    bool inPopup_ = false;
};
