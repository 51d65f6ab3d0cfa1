// TListView in report style: columns, items with sub-items, check boxes,
// several selected rows, in-place caption editing, custom sorting and
// custom font colours per row or sub-item. The items live in the control
// and a table model shows them, so a list of 100,000 rows costs one small
// object per row and the screen asks only for the rows in view.
//
// Owner data (SetOwnerData): the list keeps no texts at all. It has
// Items()->SetCount(n) rows and a selection flag per row, and asks OnData
// for a row's caption, sub-items and data whenever the row is drawn or
// handed out (Items()->Item(i), Selected(), the item of an event). The
// last few rows asked for are kept, so such an item stays valid while only
// a few other rows are asked for; take what is needed from it at once.
// Sorting is the owner's: it puts its rows in a new order and calls
// Items()->Reordered, which keeps the selection and focus on their rows.
#pragma once

#include "platform/ui/Controls.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TListView;
class TListItem;
class TListItems;
class TImageList;

class TPopupMenu;

namespace ndui {
class ListModel;
class ListTable;
class ListDelegate;
} // namespace ndui

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
enum TSortType { stNone, stData, stText, stBoth };
enum TSearchDirection { sdLeft, sdRight, sdAbove, sdBelow, sdAll };
using TItemStates = unsigned;
constexpr TItemStates isNone = 0;
constexpr TItemStates isCut = 1;
constexpr TItemStates isDropHilited = 2;
constexpr TItemStates isFocused = 4;
constexpr TItemStates isSelected = 8;
using TCustomDrawState = unsigned;
constexpr TCustomDrawState cdsSelected = 1;
constexpr TCustomDrawState cdsFocused = 16;
enum TItemChange { ctText, ctImage, ctState };

class TListColumn {
public:
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& s);
    // Width 0 hides the column. A width is kept within MinWidth and MaxWidth
    // when they are set (non-zero).
    int Width() const { return width_; }
    void SetWidth(int w);
    int MinWidth() const { return minWidth_; }
    void SetMinWidth(int w);
    int MaxWidth() const { return maxWidth_; }
    void SetMaxWidth(int w);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    int Index() const { return index_; }
    int Tag = 0;

private:
    friend class TListColumns;
    friend class TListView;
    friend class ndui::ListModel;
    explicit TListColumn(TListView* view) : view_(view) {}
    int Clamp(int w) const;
    TListView* view_;
    std::string caption_;
    int width_ = 50, minWidth_ = 0, maxWidth_ = 0, index_ = 0;
    TAlignment alignment_ = taLeftJustify;
};

class TListColumns {
public:
    int Count() const { return int(columns_.size()); }
    TListColumn* Items(int index) const; // null outside the list
    TListColumn* operator[](int index) const { return Items(index); }
    TListColumn* Add();
    void Delete(int index);
    void Clear();
    // Captions laid on the existing columns in order (the rest keep theirs).
    void SetCaptions(const std::vector<std::string>& captions);

private:
    friend class TListView;
    explicit TListColumns(TListView* view) : view_(view) {}
    TListView* view_;
    std::vector<std::unique_ptr<TListColumn>> columns_;
};

// The sub-item texts of one row (columns 1 onward; texts beyond the last
// column are kept but not shown).
class TListSubItems {
public:
    int Count() const { return int(texts_.size()); }
    const std::string& Strings(int index) const; // empty outside the list
    const std::string& operator[](int index) const { return Strings(index); }
    void SetString(int index, const std::string& s);
    int Add(const std::string& s);
    void Insert(int index, const std::string& s);
    void Delete(int index);
    void Clear();
    void Reserve(int n) { texts_.reserve(std::size_t(n < 0 ? 0 : n)); }

private:
    friend class TListItem;
    explicit TListSubItems(TListItem* item) : item_(item) {}
    TListItem* item_;
    std::vector<std::string> texts_;
};

class TListItem {
public:
    ~TListItem();
    TListItem(const TListItem&) = delete;
    TListItem& operator=(const TListItem&) = delete;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& s);
    TListSubItems* SubItems() { return &subItems_; }
    const TListSubItems* SubItems() const { return &subItems_; }
    // Text of column c: the caption for 0, else sub-item c - 1.
    const std::string& ColumnText(int c) const;
    std::intptr_t Data() const { return data_; }
    void SetData(std::intptr_t d) { data_ = d; }
    bool Checked() const { return checked_; }
    void SetChecked(bool on);
    bool Selected() const { return selected_; }
    void SetSelected(bool on);
    bool Focused() const;
    void SetFocused(bool on);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i);
    int StateIndex() const { return stateIndex_; }
    void SetStateIndex(int i);
    int Index() const;
    TListView* ListView() const { return view_; }
    TListItems* Owner() const;
    void MakeVisible(bool partialOk);
    // Starts in-place editing of the caption (OnEditing may refuse).
    bool EditCaption();
    // Removes the item from its list and destroys it.
    void Delete();
    // Row rectangle in the list's client coordinates.
    TRect DisplayRect() const;

private:
    friend class TListItems;
    friend class TListSubItems;
    friend class TListView;
    explicit TListItem(TListView* view) : view_(view), subItems_(this) {}
    void Changed();
    TListView* view_;
    std::string caption_;
    TListSubItems subItems_;
    std::intptr_t data_ = 0;
    int imageIndex_ = -1, stateIndex_ = -1;
    mutable int index_ = -1;
    bool checked_ = false;
    bool selected_ = false;
};

class TListItems {
public:
    int Count() const { return ownerCount_ >= 0 ? ownerCount_ : int(items_.size()); }
    TListItem* Item(int index) const; // null outside the list
    TListItem* operator[](int index) const { return Item(index); }
    // Not with owner data (null): the owner sets the count.
    TListItem* Add();
    TListItem* Insert(int index);
    void Delete(int index);
    void Clear();
    int IndexOf(const TListItem* item) const;
    // Owner data: the list has n rows, none selected.
    void SetCount(int n);
    // Owner data: the owner put its rows in a new order; the row that was
    // at r is now at newRowOfOld[r] (a permutation of 0..Count()-1).
    void Reordered(const std::vector<int>& newRowOfOld);
    // Between BeginUpdate and EndUpdate the screen is not told of changes;
    // EndUpdate shows the list as it then is, keeping the selection.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return updating_ > 0; }

private:
    friend class TListView;
    friend class TListItem;
    friend class ndui::ListModel;
    explicit TListItems(TListView* view) : view_(view) {}
    void Renumber() const;
    TListView* view_;
    std::vector<std::unique_ptr<TListItem>> items_;
    int ownerCount_ = -1; // the row count with owner data, else -1
    int updating_ = 0;
    mutable bool indexDirty_ = false;
};

using TLVCompareEvent = std::function<void(TObject* Sender, TListItem* Item1, TListItem* Item2,
                                           std::intptr_t Data, int& Compare)>;
using TLVCompare = int (*)(TListItem* Item1, TListItem* Item2, std::intptr_t Data);
using TLVColumnClickEvent = std::function<void(TObject* Sender, TListColumn* Column)>;
using TLVSelectItemEvent = std::function<void(TObject* Sender, TListItem* Item, bool Selected)>;
using TLVEditingEvent = std::function<void(TObject* Sender, TListItem* Item, bool& AllowEdit)>;
using TLVEditedEvent = std::function<void(TObject* Sender, TListItem* Item, std::string& S)>;
using TLVChangeEvent = std::function<void(TObject* Sender, TListItem* Item, TItemChange Change)>;
using TLVCustomDrawItemEvent = std::function<void(TObject* Sender, TListItem* Item,
                                                  TCustomDrawState State, bool& DefaultDraw)>;
using TLVCustomDrawSubItemEvent = std::function<void(TObject* Sender, TListItem* Item, int SubItem,
                                                     TCustomDrawState State, bool& DefaultDraw)>;
// Owner data: fill Item (caption, sub-items, data) for row Item->Index().
using TLVOwnerDataEvent = std::function<void(TObject* Sender, TListItem* Item)>;

class TListView : public TWinControl {
public:
    explicit TListView(TComponent* AOwner);
    ~TListView() override;

    TListColumns* Columns() { return &columns_; }
    TListItems* Items() { return &items_; }

    TViewStyle ViewStyle() const { return viewStyle_; }
    void SetViewStyle(TViewStyle v) { viewStyle_ = v; } // shown as a report always
    bool Checkboxes() const { return checkboxes_; }
    void SetCheckboxes(bool on);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool on);
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool on);
    bool GridLines() const { return gridLines_; }
    void SetGridLines(bool on);
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool on);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on) { readOnly_ = on; }
    // Switching empties the list (see the top of this file).
    bool OwnerData() const { return ownerData_; }
    void SetOwnerData(bool on);
    bool ShowColumnHeaders() const { return showColumnHeaders_; }
    void SetShowColumnHeaders(bool on);
    TSortType SortType() const { return sortType_; }
    void SetSortType(TSortType t);
    TImageList* SmallImages() const { return smallImages_; }
    void SetSmallImages(TImageList* images);
    TImageList* StateImages() const { return stateImages_; }
    void SetStateImages(TImageList* images);
    // Canvas whose font a custom-draw handler sets for the row or sub-item.
    TCanvas* Canvas() { return &canvas_; }

    // The first selected item (null when none); setting selects only it.
    TListItem* Selected() const;
    void SetSelected(TListItem* item);
    int SelCount() const { return selCount_; }
    int ItemIndex() const;
    void SetItemIndex(int index);
    TListItem* ItemFocused() const;
    void SetItemFocused(TListItem* item);
    TListItem* TopItem() const;
    int VisibleRowCount() const;
    // The next item after `start` (from the first when null) in the
    // direction that has all of `states` (isNone: any item).
    TListItem* GetNextItem(TListItem* start, TSearchDirection direction, TItemStates states) const;
    TListItem* GetItemAt(int x, int y) const;
    void ClearSelection();
    void SelectAll();

    // Sorts with OnCompare (compare == null) or with the function; the
    // order of equal items is kept. False with owner data: the owner sorts.
    bool CustomSort(TLVCompare compare, std::intptr_t data);
    bool AlphaSort();

    bool IsEditing() const;

    // Shown at the pointer on a right click (context menu request).
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu) { popupMenu_ = menu; }
    bool EventBefore(QObject* receiver, QEvent* e) override;

    TLVColumnClickEvent OnColumnClick;
    TLVCompareEvent OnCompare;
    TLVSelectItemEvent OnSelectItem;
    TLVEditingEvent OnEditing;
    TLVEditedEvent OnEdited;
    TLVChangeEvent OnChange;
    TLVCustomDrawItemEvent OnCustomDrawItem;
    TLVCustomDrawSubItemEvent OnCustomDrawSubItem;
    TLVOwnerDataEvent OnData;

private:
    friend class TListColumn;
    friend class TListColumns;
    friend class TListItem;
    friend class TListItems;
    friend class TListSubItems;
    friend class ndui::ListModel;
    friend class ndui::ListTable;
    friend class ndui::ListDelegate;
    // Notifications from the lists.
    void ColumnsChanged();
    void ColumnChanged(int index);
    void RowChanged(const TListItem* item);
    void RowsInserting(int first, int last);
    void RowsInserted();
    void RowRemoving(int row);
    void RowRemoved(bool wasSelected);
    void ResetRows();
    void SelectionFromModel();
    void ItemSelectedFromCode(TListItem* item, bool on);
    void ApplySelectionToView();
    void SortItems(const std::function<int(TListItem*, TListItem*)>& cmp);
    TCustomDrawState DrawStateOf(const TListItem* item) const;
    // Owner data: the item of a row, filled by OnData (null outside).
    TListItem* OwnerItem(int row) const;
    // Owner data: the kept items no longer stand for their rows.
    void ForgetOwnerItems() const;
    bool RowSelected(int row) const;
    void SetRowSelected(int row, bool on);

    TListColumns columns_;
    TListItems items_;
    // Owner data: the selection flag of each row and the rows last asked for.
    std::vector<char> rowSelected_;
    static constexpr int kOwnerItems = 8;
    mutable std::unique_ptr<TListItem> ownerItems_[kOwnerItems];
    mutable int nextOwnerItem_ = 0;
    mutable int filling_ = 0;
    ndui::ListTable* view_ = nullptr;
    TPopupMenu* popupMenu_ = nullptr;
    ndui::ListModel* model_ = nullptr;
    TCanvas canvas_;
    TViewStyle viewStyle_ = vsIcon;
    TSortType sortType_ = stNone;
    TImageList* smallImages_ = nullptr;
    TImageList* stateImages_ = nullptr;
    int selCount_ = 0;
    int syncing_ = 0;
    bool checkboxes_ = false, multiSelect_ = false, rowSelect_ = false, gridLines_ = false;
    bool hideSelection_ = true, readOnly_ = false, showColumnHeaders_ = true;
    bool ownerData_ = false;
};
