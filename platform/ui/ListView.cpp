#include "platform/ui/ListView.h"

#include "platform/ui/ImgList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtBridge.h"

#include <QContextMenuEvent>

#include <QIcon>

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>

namespace {
// Returned by reference for sub-item indices outside the list, so it must outlive every call.
const std::string kNoText;
// Columns from a form description or a settings file are bounded.
constexpr int kMaxColumns = 256;
// Widths are first bounded to 0..kMaxColumnWidth, before a column's own minimum and maximum apply.
constexpr int kMaxColumnWidth = 10000;
} // namespace

namespace ndui {

// The table model over the control's items. rowCount() is the number of
// rows the view has been told of, which lags behind the items between
// BeginUpdate and EndUpdate.
class ListModel : public QAbstractTableModel {
public:
    explicit ListModel(TListView* lv) : lv_(lv) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // Reports published_, not the item count, so the view only learns of rows once their
        // insert or reset notification has run. The table is flat: a valid parent has no rows.
        return parent.isValid() ? 0 : published_;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        // At least one column is always reported, so items still show their captions when no
        // columns are defined.
        return parent.isValid() ? 0 : std::max(1, lv_->columns_.Count());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Out-of-range rows give nullptr. In owner-data mode this call fills a ring slot through
        // OnData.
        const TListItem* item = lv_->items_.Item(index.row());
        if (!item)
            return {};
        const int c = index.column();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // Column 0 is the caption and column c is sub-item c - 1; a missing sub-item shows as
            // empty text.
            return Qs(item->ColumnText(c));
        case Qt::DecorationRole:
            // An icon appears only in column 0, and only when the item's image index lies inside
            // the small image list.
            if (c == 0 && lv_->smallImages_ && item->ImageIndex() >= 0 &&
                item->ImageIndex() < lv_->smallImages_->Count())
                return lv_->smallImages_->Icon(item->ImageIndex());
            return {};
        case Qt::CheckStateRole:
            if (c == 0 && lv_->checkboxes_)
                return item->Checked() ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::TextAlignmentRole: {
            const TListColumn* col = lv_->columns_.Items(c);
            const TAlignment a = col ? col->Alignment() : taLeftJustify;
            // taRightJustify and taCenter map to Qt alignments, and everything else aligns left;
            // vertical centring is always added.
            const Qt::Alignment h = a == taRightJustify ? Qt::AlignRight
                                    : a == taCenter     ? Qt::AlignHCenter
                                                        : Qt::AlignLeft;
            return QVariant::fromValue(h | Qt::AlignVCenter);
        }
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal)
            return {};
        const TListColumn* col = lv_->columns_.Items(section);
        if (!col)
            return {};
        if (role == Qt::DisplayRole)
            return Qs(col->Caption());
        if (role == Qt::TextAlignmentRole) {
            const TAlignment a = col->Alignment();
            const Qt::Alignment h = a == taRightJustify ? Qt::AlignRight
                                    : a == taCenter     ? Qt::AlignHCenter
                                                        : Qt::AlignLeft;
            return QVariant::fromValue(h | Qt::AlignVCenter);
        }
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // Only column 0 can be checked or edited; ListTable::edit applies further conditions
        // before an editor opens.
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.column() == 0) {
            if (lv_->checkboxes_)
                f |= Qt::ItemIsUserCheckable;
            if (!lv_->readOnly_)
                f |= Qt::ItemIsEditable;
        }
        return f;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        TListItem* item = lv_->items_.Item(index.row());
        if (!item || index.column() != 0)
            return false;
        if (role == Qt::CheckStateRole) {
            // Returning true without emitting dataChanged here is enough, because SetChecked
            // triggers RowChanged, which refreshes the row.
            const bool on = value.toInt() == Qt::Checked;
            Dispatch(lv_, [item, on] { item->SetChecked(on); });
            return true;
        }
        if (role == Qt::EditRole) {
            std::string s = Ss(value.toString());
            // OnEdited runs before the caption is stored, and whatever s holds once the handler
            // returns becomes the caption.
            Dispatch(lv_, [this, item, &s] {
                if (lv_->OnEdited)
                    lv_->OnEdited(lv_, item, s);
                item->SetCaption(s);
            });
            return true;
        }
        return false;
    }

    // The protected notifications, for the control.
    void beginInsert(int first, int last) { beginInsertRows(QModelIndex(), first, last); }
    // published_ grows only here, after the item is already in the list, so between beginInsert
    // and endInsert the view still sees the old count. Callers insert one row at a time.
    void endInsert(int count) {
        published_ += count;
        endInsertRows();
    }
    void beginRemove(int row) { beginRemoveRows(QModelIndex(), row, row); }
    // Removes exactly one row, matching beginRemove(row).
    void endRemove() {
        --published_;
        endRemoveRows();
    }
    // Used after batch updates, Clear and SetCount: published_ jumps straight to the real item
    // count.
    void reset(int rows) {
        beginResetModel();
        published_ = rows;
        endResetModel();
    }
    void rowChanged(int row) {
        // Rows not yet published are skipped; the reset at EndUpdate covers them.
        if (row >= 0 && row < published_)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    void allChanged() {
        if (published_ > 0)
            emit dataChanged(index(0, 0), index(published_ - 1, columnCount() - 1));
    }
    void headerChanged(int first, int last) { emit headerDataChanged(Qt::Horizontal, first, last); }
    void aboutToSort() { emit layoutAboutToBeChanged(); }
    // newRowOfOld[old] is the new row of each old row. For example, [2, 0, 1] moves old row 0 to
    // row 2. Persistent indexes (current cell, selection, open editor) are remapped so they follow
    // their items, and indexes outside the map become invalid.
    void sorted(const std::vector<int>& newRowOfOld) {
        const QModelIndexList old = persistentIndexList();
        QModelIndexList now;
        now.reserve(old.size());
        for (const QModelIndex& i : old) {
            const int r = i.row();
            now.push_back(r >= 0 && std::size_t(r) < newRowOfOld.size()
                              ? index(newRowOfOld[std::size_t(r)], i.column())
                              : QModelIndex());
        }
        changePersistentIndexList(old, now);
        emit layoutChanged();
    }
    int published() const { return published_; }

private:
    TListView* lv_;
    int published_ = 0;
};

// Custom drawing: the handlers set the list canvas's font for a row and for
// each of its cells; the delegate paints the cell with it.
class ListDelegate : public QStyledItemDelegate {
public:
    ListDelegate(TListView* lv, QObject* parent) : QStyledItemDelegate(parent), lv_(lv) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Does nothing unless a custom-draw handler is set. Both handlers run for every cell, so
        // OnCustomDrawItem is called once per column of a row.
        if (!lv_->OnCustomDrawItem && !lv_->OnCustomDrawSubItem)
            return;
        TListItem* item = lv_->items_.Item(index.row());
        if (!item)
            return;
        TFont* f = lv_->canvas_.Font();
        // The canvas font is reset to the control's font for every cell, so a font a handler chose
        // for one row does not leak into the next.
        f->Assign(*lv_->Font());
        const TCustomDrawState state = lv_->DrawStateOf(item);
        bool defaultDraw = true;
        Dispatch(lv_, [&] {
            if (lv_->OnCustomDrawItem)
                lv_->OnCustomDrawItem(lv_, item, state, defaultDraw);
            if (lv_->OnCustomDrawSubItem)
                lv_->OnCustomDrawSubItem(lv_, item, index.column(), state, defaultDraw);
        });
        option->font = ToQFont(*f);
        // The text colour comes from the canvas font after the handlers ran, and is used for both
        // Text and WindowText roles.
        const QColor text = ToQColor(f->Color());
        option->palette.setColor(QPalette::Text, text);
        option->palette.setColor(QPalette::WindowText, text);
    }

private:
    TListView* lv_;
};

class ListTable : public NdWidget<QTableView> {
public:
    using QTableView::edit;
    bool editing() const { return state() == QAbstractItemView::EditingState; }

    // Rows have a fixed height of the font height plus 4, e.g. 20 pixels for a 16-pixel font;
    // VisibleRowCount divides by this size. Single row selection is the default, editing starts
    // with the edit key or a click on an already-selected row, and Tab leaves the table instead of
    // moving between cells.
    explicit ListTable(TListView* lv) : NdWidget<QTableView>(lv), lv_(lv) {
        verticalHeader()->hide();
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
        horizontalHeader()->setHighlightSections(false);
        horizontalHeader()->setSectionsClickable(true);
        horizontalHeader()->setMinimumSectionSize(0);
        horizontalHeader()->setStretchLastSection(false);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
        setShowGrid(false);
        setWordWrap(false);
        setTabKeyNavigation(false);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    }

protected:
    // Viewport events (mouse, double click) reach the control's handlers
    // with client coordinates.
    bool viewportEvent(QEvent* e) override {
        // Unless armed with a control, viewport events go straight to QTableView. Otherwise
        // RouteEvent receives the event along with the table's own handler as a fallback.
        if (!armed || !control)
            return QTableView::viewportEvent(e);
        return RouteEvent(control, viewport(), e,
                          [this, e] { return QTableView::viewportEvent(e); });
    }
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override {
        if (!index.isValid() || index.column() != 0 || lv_->readOnly_)
            return QTableView::edit(index, trigger, event) && false;
        if (trigger == QAbstractItemView::NoEditTriggers ||
            !(trigger & (editTriggers() | QAbstractItemView::AllEditTriggers)))
            return false;
        // An editor that is already open is passed to the base class without asking OnEditing
        // again.
        if (state() == QAbstractItemView::EditingState)
            return QTableView::edit(index, trigger, event);
        TListItem* item = lv_->items_.Item(index.row());
        if (!item)
            return false;
        // OnEditing can veto the editor by setting allow to false; a refused edit returns false.
        bool allow = true;
        if (trigger != QAbstractItemView::NoEditTriggers && lv_->OnEditing)
            Dispatch(lv_, [&] { lv_->OnEditing(lv_, item, allow); });
        if (!allow)
            return false;
        return QTableView::edit(index, trigger, event);
    }

private:
    TListView* lv_;
};

} // namespace ndui

using ndui::ListModel;
using ndui::ListTable;

// ---------------------------------------------------------------- columns

int TListColumn::Clamp(int w) const {
    // Zero means no bound for minimum or maximum. The maximum is applied last, so it wins when min
    // > max: with min 50 and max 40, a width of 10 becomes 50 and then 40. A width of 0 hides the
    // column in ColumnChanged.
    w = std::clamp(w, 0, kMaxColumnWidth);
    if (minWidth_ > 0 && w < minWidth_)
        w = minWidth_;
    if (maxWidth_ > 0 && w > maxWidth_)
        w = maxWidth_;
    return w;
}

void TListColumn::SetCaption(const std::string& s) {
    caption_ = s;
    // Every column setter ends in ColumnChanged, so the header text, width, hidden state and
    // resize mode follow at once.
    view_->ColumnChanged(index_);
}
void TListColumn::SetWidth(int w) {
    width_ = Clamp(w);
    view_->ColumnChanged(index_);
}
void TListColumn::SetMinWidth(int w) {
    minWidth_ = std::clamp(w, 0, kMaxColumnWidth);
    // The current width is clamped again, so raising the minimum widens a narrower column straight
    // away.
    width_ = Clamp(width_);
    view_->ColumnChanged(index_);
}
void TListColumn::SetMaxWidth(int w) {
    maxWidth_ = std::clamp(w, 0, kMaxColumnWidth);
    width_ = Clamp(width_);
    view_->ColumnChanged(index_);
}
void TListColumn::SetAlignment(TAlignment a) {
    alignment_ = a;
    view_->ColumnChanged(index_);
}

TListColumn* TListColumns::Items(int index) const {
    return index >= 0 && index < Count() ? columns_[std::size_t(index)].get() : nullptr;
}

// At 256 columns nothing is added and the last column is returned instead. A new column's index_
// is its position, and ColumnsChanged reapplies every column.
TListColumn* TListColumns::Add() {
    if (Count() >= kMaxColumns)
        return columns_.back().get();
    columns_.push_back(std::unique_ptr<TListColumn>(new TListColumn(view_)));
    columns_.back()->index_ = Count() - 1;
    view_->ColumnsChanged();
    return columns_.back().get();
}

void TListColumns::Delete(int index) {
    if (index < 0 || index >= Count())
        return;
    columns_.erase(columns_.begin() + index);
    // Later columns shift down by one, so every remaining column is renumbered to keep index_
    // equal to its position.
    for (int i = 0; i < Count(); ++i)
        columns_[std::size_t(i)]->index_ = i;
    view_->ColumnsChanged();
}

void TListColumns::Clear() {
    columns_.clear();
    view_->ColumnsChanged();
}

void TListColumns::SetCaptions(const std::vector<std::string>& captions) {
    // Only as many captions as both lists hold are set; extra captions are ignored, and extra
    // columns keep their old captions.
    for (int i = 0; i < Count() && std::size_t(i) < captions.size(); ++i)
        columns_[std::size_t(i)]->SetCaption(captions[std::size_t(i)]);
}

// ---------------------------------------------------------------- sub-items

const std::string& TListSubItems::Strings(int index) const {
    return index >= 0 && index < Count() ? texts_[std::size_t(index)] : kNoText;
}
void TListSubItems::SetString(int index, const std::string& s) {
    // An index out of range is ignored; the list never grows here, only through Add or Insert.
    if (index < 0 || index >= Count())
        return;
    texts_[std::size_t(index)] = s;
    item_->Changed();
}
int TListSubItems::Add(const std::string& s) {
    texts_.push_back(s);
    item_->Changed();
    return Count() - 1;
}
void TListSubItems::Insert(int index, const std::string& s) {
    // An out-of-range index is clamped, so -5 inserts at the front and anything past the end
    // appends.
    index = std::clamp(index, 0, Count());
    texts_.insert(texts_.begin() + index, s);
    item_->Changed();
}
void TListSubItems::Delete(int index) {
    if (index < 0 || index >= Count())
        return;
    texts_.erase(texts_.begin() + index);
    item_->Changed();
}
void TListSubItems::Clear() {
    texts_.clear();
    item_->Changed();
}

// ---------------------------------------------------------------- items

TListItem::~TListItem() = default;

void TListItem::Changed() {
    // RowChanged ignores this while the list is updating or while an owner-data row is being
    // filled.
    view_->RowChanged(this);
}

void TListItem::SetCaption(const std::string& s) {
    caption_ = s;
    Changed();
}

const std::string& TListItem::ColumnText(int c) const {
    // Column 3, for example, reads sub-item 2.
    return c == 0 ? caption_ : subItems_.Strings(c - 1);
}

void TListItem::SetChecked(bool on) {
    // Returning on an unchanged value makes OnChange with ctState fire only on a real toggle.
    if (checked_ == on)
        return;
    checked_ = on;
    Changed();
    if (view_->OnChange)
        view_->OnChange(view_, this, ctState);
}

void TListItem::SetSelected(bool on) {
    // Routed through the control so that selCount_, the view's selection and OnSelectItem stay in
    // step with the flag.
    view_->ItemSelectedFromCode(this, on);
}

bool TListItem::Focused() const {
    return view_->ItemFocused() == this;
}

void TListItem::SetFocused(bool on) {
    // Unfocusing clears the current cell only when this item holds it.
    if (on)
        view_->SetItemFocused(this);
    else if (Focused())
        view_->SetItemFocused(nullptr);
}

void TListItem::SetImageIndex(int i) {
    imageIndex_ = i;
    Changed();
}
void TListItem::SetStateIndex(int i) {
    stateIndex_ = i;
    Changed();
}

int TListItem::Index() const {
    // Indices are refreshed lazily, after inserts or deletes in the middle. Owner-data items keep
    // the row OwnerItem gave them, or -1 once forgotten.
    view_->items_.Renumber();
    return index_;
}

TListItems* TListItem::Owner() const {
    return &view_->items_;
}

void TListItem::MakeVisible(bool) {
    const int row = Index();
    // Rows still hidden by BeginUpdate are not yet known to the view and are skipped.
    if (row < 0 || row >= view_->model_->published())
        return;
    // A row is always brought wholly into view.
    view_->view_->scrollTo(view_->model_->index(row, 0), QAbstractItemView::EnsureVisible);
}

bool TListItem::EditCaption() {
    const int row = Index();
    // Fails for read-only lists and unpublished rows. The result is whether an editor actually
    // opened, so a veto from OnEditing gives false.
    if (row < 0 || row >= view_->model_->published() || view_->readOnly_)
        return false;
    const QModelIndex idx = view_->model_->index(row, 0);
    view_->view_->setCurrentIndex(idx);
    view_->view_->edit(idx);
    return view_->IsEditing();
}

void TListItem::Delete() {
    // For owned items, this object is destroyed by the call, so nothing may use it afterwards.
    view_->items_.Delete(Index());
}

TRect TListItem::DisplayRect() const {
    const int row = Index();
    if (row < 0 || row >= view_->model_->published())
        return {};
    // QRect's bottom is inclusive, so 1 is added: a row at top 40 and bottom 59 gives TRect(0, 40,
    // viewport width, 60).
    const QRect r0 = view_->view_->visualRect(view_->model_->index(row, 0));
    return TRect(0, r0.top(), view_->view_->viewport()->width(), r0.bottom() + 1);
}

TListItem* TListItems::Item(int index) const {
    // ownerCount_ >= 0 marks owner-data mode, where items come from the OwnerItem ring rather than
    // from items_.
    if (ownerCount_ >= 0)
        return view_->OwnerItem(index);
    return index >= 0 && index < Count() ? items_[std::size_t(index)].get() : nullptr;
}

void TListItems::Renumber() const {
    // Walks every item only when an earlier insert or delete left indices stale.
    if (!indexDirty_)
        return;
    for (std::size_t i = 0; i < items_.size(); ++i)
        items_[i]->index_ = int(i);
    indexDirty_ = false;
}

int TListItems::IndexOf(const TListItem* item) const {
    if (!item || item->view_ != view_)
        return -1;
    return item->Index();
}

TListItem* TListItems::Add() {
    return Insert(Count());
}

TListItem* TListItems::Insert(int index) {
    // Owner-data rows cannot be inserted one by one; they come from SetCount.
    if (ownerCount_ >= 0)
        return nullptr;
    index = std::clamp(index, 0, Count());
    const bool atEnd = index == Count();
    view_->RowsInserting(index, index);
    items_.insert(items_.begin() + index, std::unique_ptr<TListItem>(new TListItem(view_)));
    // Appending to an up-to-date list can set the index directly; any other insert marks all
    // indices stale.
    if (atEnd && !indexDirty_)
        items_.back()->index_ = index;
    else
        indexDirty_ = true;
    view_->RowsInserted();
    return items_[std::size_t(index)].get();
}

void TListItems::Delete(int index) {
    if (index < 0 || index >= Count())
        return;
    // The view is told before the list changes, so beginRemoveRows sees the row still present.
    view_->RowRemoving(index);
    if (ownerCount_ >= 0) {
        // Owner-data removal drops the row's selection flag. Ring slots are forgotten because
        // every later row has shifted up.
        std::vector<char>& selected = view_->rowSelected_;
        const bool wasSelected = selected[std::size_t(index)] != 0;
        selected.erase(selected.begin() + index);
        --ownerCount_;
        view_->ForgetOwnerItems();
        view_->RowRemoved(wasSelected);
        return;
    }
    // The item stays alive in gone until RowRemoved has read its selection state; it is destroyed
    // on return.
    std::unique_ptr<TListItem> gone = std::move(items_[std::size_t(index)]);
    items_.erase(items_.begin() + index);
    if (index != Count())
        indexDirty_ = true;
    view_->RowRemoved(gone->selected_);
}

void TListItems::Clear() {
    if (ownerCount_ >= 0) {
        SetCount(0);
        return;
    }
    items_.clear();
    indexDirty_ = false;
    view_->selCount_ = 0;
    view_->ResetRows();
}

void TListItems::SetCount(int n) {
    if (ownerCount_ < 0)
        return;
    // Only meaningful in owner-data mode. A negative count becomes 0, and all selection is
    // cleared.
    ownerCount_ = std::max(n, 0);
    view_->rowSelected_.assign(std::size_t(ownerCount_), 0);
    view_->selCount_ = 0;
    view_->ForgetOwnerItems();
    view_->ResetRows();
}

void TListItems::Reordered(const std::vector<int>& newRowOfOld) {
    // Accepted only as a full permutation of the owner-data rows: [1, 0] swaps the selection flags
    // of two rows, while a repeated or out-of-range target rejects the call silently.
    if (ownerCount_ < 0 || newRowOfOld.size() != std::size_t(ownerCount_))
        return;
    std::vector<char> selected(newRowOfOld.size(), 0);
    std::vector<char> taken(newRowOfOld.size(), 0);
    for (std::size_t r = 0; r < newRowOfOld.size(); ++r) {
        const int to = newRowOfOld[r];
        if (to < 0 || to >= ownerCount_ || taken[std::size_t(to)])
            return; // not a permutation of the rows
        taken[std::size_t(to)] = 1;
        selected[std::size_t(to)] = view_->rowSelected_[r];
    }
    // Inside BeginUpdate the model is not told; the reset at EndUpdate reapplies the selection
    // instead.
    const bool live = !Updating();
    if (live)
        view_->model_->aboutToSort();
    view_->rowSelected_.swap(selected);
    view_->ForgetOwnerItems();
    if (live) {
        view_->model_->sorted(newRowOfOld);
        view_->ApplySelectionToView();
    }
}

void TListItems::BeginUpdate() {
    ++updating_;
}

void TListItems::EndUpdate() {
    // Nested updates need matching ends. Only the outermost EndUpdate resets the rows, and an
    // extra EndUpdate at 0 does nothing.
    if (updating_ > 0 && --updating_ == 0)
        view_->ResetRows();
}

// ---------------------------------------------------------------- the control

TListView::TListView(TComponent* AOwner)
    : TWinControl(AOwner, new ListTable(this)), columns_(this), items_(this) {
    view_ = static_cast<ListTable*>(Widget());
    model_ = new ListModel(this);
    // Parented to the table, so the model is deleted along with the view.
    model_->setParent(view_);
    view_->setModel(model_);
    view_->setItemDelegate(new ndui::ListDelegate(this, view_));
    SetColor(clWindow);
    QObject::connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, view_,
                     [this](const QItemSelection&, const QItemSelection&) {
                         // Selection changes that code made while raising syncing_ are not
                         // reported back as user changes.
                         if (!syncing_)
                             Dispatch(this, [this] { SelectionFromModel(); });
                     });
    QObject::connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, view_,
                     [this](int section) {
                         TListColumn* col = columns_.Items(section);
                         if (col && OnColumnClick)
                             Dispatch(this, [this, col] { OnColumnClick(this, col); });
                     });
    QObject::connect(view_->horizontalHeader(), &QHeaderView::sectionResized, view_,
                     [this](int section, int, int size) {
                         TListColumn* col = columns_.Items(section);
                         // Hidden columns are skipped, as are resizes that code made while raising
                         // syncing_.
                         if (!col || syncing_ || view_->isColumnHidden(section))
                             return;
                         // A user drag is held to the column's limits: with a maximum of 120,
                         // dragging to 150 stores 120 and snaps the header back. The snap's own
                         // resize signal returns early because syncing_ is raised.
                         const int w = col->Clamp(size);
                         col->width_ = w;
                         if (w != size) {
                             ++syncing_;
                             view_->setColumnWidth(section, w);
                             --syncing_;
                         }
                     });
    SetHideSelection(true);
}

TListView::~TListView() {
    // The model asks for items while the view goes; detach it first.
    ++syncing_;
    if (view_) {
        QObject::disconnect(view_->selectionModel(), nullptr, view_, nullptr);
        view_->setModel(nullptr);
    }
}

void TListView::SetOwnerData(bool on) {
    // Switching modes drops every owned item and all selection. An ownerCount_ of 0 enters
    // owner-data mode with no rows, and -1 leaves it.
    if (on == ownerData_)
        return;
    items_.items_.clear();
    items_.indexDirty_ = false;
    ownerData_ = on;
    items_.ownerCount_ = on ? 0 : -1;
    rowSelected_.clear();
    selCount_ = 0;
    ForgetOwnerItems();
    ResetRows();
}

TListItem* TListView::OwnerItem(int row) const {
    if (row < 0 || row >= items_.Count())
        return nullptr;
    // A slot already filled for this row is reused, so repeated lookups of one row return the same
    // object.
    for (const auto& kept : ownerItems_)
        if (kept && kept->index_ == row)
            return kept.get();
    // Otherwise the next slot is refilled in turn. A returned pointer therefore may be refilled
    // for another row after kOwnerItems further distinct rows have been requested.
    auto& slot = ownerItems_[nextOwnerItem_];
    nextOwnerItem_ = (nextOwnerItem_ + 1) % kOwnerItems;
    if (!slot)
        slot.reset(new TListItem(const_cast<TListView*>(this)));
    TListItem* item = slot.get();
    // Filling the row is no change of it.
    struct Filling {
        int& depth;
        explicit Filling(int& d) : depth(d) { ++depth; }
        ~Filling() { --depth; }
    } filling(filling_);
    // Every field is reset before OnData runs, so nothing from the slot's previous row remains.
    item->caption_.clear();
    item->subItems_.Clear();
    item->data_ = 0;
    item->imageIndex_ = item->stateIndex_ = -1;
    item->checked_ = false;
    item->index_ = row;
    item->selected_ = rowSelected_[std::size_t(row)] != 0;
    if (OnData)
        OnData(const_cast<TListView*>(this), item);
    return item;
}

void TListView::ForgetOwnerItems() const {
    for (const auto& kept : ownerItems_)
        if (kept)
            kept->index_ = -1;
}

bool TListView::RowSelected(int row) const {
    // Owner-data rows answer from their flag without filling an item.
    if (ownerData_)
        return row >= 0 && std::size_t(row) < rowSelected_.size() &&
               rowSelected_[std::size_t(row)] != 0;
    const TListItem* item = items_.Item(row);
    return item && item->selected_;
}

void TListView::SetRowSelected(int row, bool on) {
    if (ownerData_) {
        // row must be in range: callers pass rows below items_.Count(). A ring slot showing the
        // same row gets the flag too, so the item and the flag agree.
        rowSelected_[std::size_t(row)] = on ? 1 : 0;
        for (const auto& kept : ownerItems_)
            if (kept && kept->index_ == row)
                kept->selected_ = on;
        return;
    }
    items_.items_[std::size_t(row)]->selected_ = on;
}

void TListView::SetCheckboxes(bool on) {
    checkboxes_ = on;
    model_->allChanged();
}

void TListView::SetMultiSelect(bool on) {
    multiSelect_ = on;
    view_->setSelectionMode(on ? QAbstractItemView::ExtendedSelection
                               : QAbstractItemView::SingleSelection);
    // Leaving multi-select keeps only the lowest selected row.
    if (!on && selCount_ > 1) {
        TListItem* keep = Selected();
        SetSelected(keep);
    }
}

void TListView::SetRowSelect(bool on) {
    rowSelect_ = on;
}

void TListView::SetGridLines(bool on) {
    gridLines_ = on;
    view_->setShowGrid(on);
}

void TListView::SetHideSelection(bool on) {
    hideSelection_ = on;
    QPalette pal = view_->palette();
    // With HideSelection, the unfocused highlight reverts to the style's standard colour; without
    // it, the active highlight colours are copied into the inactive group.
    if (on) {
        pal.setColor(
            QPalette::Inactive, QPalette::Highlight,
            view_->style()->standardPalette().color(QPalette::Inactive, QPalette::Highlight));
    } else {
        // The selection stays as visible as with the focus.
        pal.setColor(QPalette::Inactive, QPalette::Highlight,
                     pal.color(QPalette::Active, QPalette::Highlight));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     pal.color(QPalette::Active, QPalette::HighlightedText));
    }
    view_->setPalette(pal);
}

void TListView::SetShowColumnHeaders(bool on) {
    showColumnHeaders_ = on;
    view_->horizontalHeader()->setVisible(on);
}

void TListView::SetSortType(TSortType t) {
    sortType_ = t;
    // Any sort type other than stNone sorts by caption at once.
    if (t != stNone)
        AlphaSort();
}

void TListView::SetSmallImages(TImageList* images) {
    smallImages_ = images;
    model_->allChanged();
}

void TListView::SetStateImages(TImageList* images) {
    stateImages_ = images;
    model_->allChanged();
}

void TListView::ColumnsChanged() {
    // The reset comes first, so the model's column count is current before ColumnChanged compares
    // each index against it.
    ResetRows();
    for (int i = 0; i < columns_.Count(); ++i)
        ColumnChanged(i);
}

void TListView::ColumnChanged(int index) {
    TListColumn* col = columns_.Items(index);
    if (!col || index >= model_->columnCount())
        return;
    // syncing_ keeps the sectionResized handler from clamping widths that code sets here.
    ++syncing_;
    model_->headerChanged(index, index);
    // A width of 0 hides the column. A column whose minimum equals a positive maximum cannot be
    // resized by the user.
    view_->setColumnHidden(index, col->width_ == 0);
    if (col->width_ > 0)
        view_->setColumnWidth(index, col->width_);
    const bool fixed = col->minWidth_ > 0 && col->minWidth_ == col->maxWidth_;
    view_->horizontalHeader()->setSectionResizeMode(index, fixed ? QHeaderView::Fixed
                                                                 : QHeaderView::Interactive);
    --syncing_;
    view_->viewport()->update();
}

void TListView::RowChanged(const TListItem* item) {
    if (items_.Updating() || filling_ > 0)
        return;
    model_->rowChanged(item->Index());
}

void TListView::RowsInserting(int first, int last) {
    // syncing_ stays raised from beginInsert to endInsert, so selection signals the insert causes
    // are ignored. RowsInserting and RowsInserted must come in pairs.
    if (!items_.Updating()) {
        ++syncing_;
        model_->beginInsert(first, last);
    }
}

void TListView::RowsInserted() {
    if (!items_.Updating()) {
        model_->endInsert(1);
        --syncing_;
    }
}

void TListView::RowRemoving(int row) {
    if (!items_.Updating()) {
        ++syncing_;
        model_->beginRemove(row);
    }
}

void TListView::RowRemoved(bool wasSelected) {
    // selCount_ drops even inside BeginUpdate, so Selected() stays correct during a batch.
    if (wasSelected)
        --selCount_;
    if (!items_.Updating()) {
        model_->endRemove();
        --syncing_;
    }
}

// Tells the view of the whole list as it now is and selects again the
// items that are selected.
void TListView::ResetRows() {
    if (items_.Updating())
        return;
    const TListItem* focused = nullptr;
    const QModelIndex cur = view_->currentIndex();
    // The focused item is remembered only for owned items, since owner-data items are refilled. It
    // is found again by identity after the reset, because its row may have moved, e.g. after
    // batched inserts above it.
    if (cur.isValid() && cur.row() < model_->published() && !ownerData_)
        focused = items_.Item(cur.row());
    ++syncing_;
    model_->reset(items_.Count());
    ApplySelectionToView();
    if (focused) {
        const int row = focused->Index();
        if (row >= 0 && items_.Item(row) == focused)
            view_->selectionModel()->setCurrentIndex(model_->index(row, 0),
                                                     QItemSelectionModel::NoUpdate);
    }
    --syncing_;
}

void TListView::ApplySelectionToView() {
    QItemSelection sel;
    const int n = items_.Count();
    const int lastCol = model_->columnCount() - 1;
    // Consecutive selected rows are merged into ranges spanning every column: rows 2, 3, 4 and 7
    // give two ranges, 2..4 and 7..7. ClearAndSelect then replaces whatever the view had selected.
    for (int r = 0; r < n;) {
        if (!RowSelected(r)) {
            ++r;
            continue;
        }
        int e = r;
        while (e + 1 < n && RowSelected(e + 1))
            ++e;
        sel.select(model_->index(r, 0), model_->index(e, lastCol));
        r = e + 1;
    }
    ++syncing_;
    view_->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    --syncing_;
}

// The user changed the selection: bring the items' flags in line and tell
// the window of each change.
void TListView::SelectionFromModel() {
    // The new state is built from the view's ranges, capped at the item count, and compared row by
    // row with the stored flags. Only rows whose flag differs are updated, counted and reported.
    std::vector<bool> now(std::size_t(items_.Count()), false);
    for (const QItemSelectionRange& range : view_->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom() && r < items_.Count(); ++r)
            now[std::size_t(r)] = true;
    std::vector<std::pair<int, bool>> changes;
    for (int r = 0; r < items_.Count(); ++r) {
        const bool on = now[std::size_t(r)];
        if (RowSelected(r) != on) {
            SetRowSelected(r, on);
            selCount_ += on ? 1 : -1;
            changes.emplace_back(r, on);
        }
    }
    // Deselections first, as the platform reports them.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const auto& a, const auto& b) { return !a.second && b.second; });
    for (auto& [row, on] : changes)
        if (OnSelectItem)
            OnSelectItem(this, items_.Item(row), on);
}

void TListView::ItemSelectedFromCode(TListItem* item, bool on) {
    // Setting the current value does nothing. A forgotten owner-data item has row -1 and is
    // ignored.
    if (item->selected_ == on)
        return;
    const int row = item->Index();
    if (row < 0)
        return;
    // In single-select mode, every other selected row is deselected first, each with its own
    // OnSelectItem.
    if (on && !multiSelect_) {
        for (int r = 0; r < items_.Count(); ++r)
            if (r != row && RowSelected(r))
                ItemSelectedFromCode(items_.Item(r), false);
        // With owner data that may have taken the item for another row.
        item = items_.Item(row);
    }
    SetRowSelected(row, on);
    selCount_ += on ? 1 : -1;
    // Rows not yet published are left for the reset at EndUpdate. syncing_ keeps this change from
    // coming back through SelectionFromModel.
    if (!items_.Updating() && row < model_->published()) {
        ++syncing_;
        view_->selectionModel()->select(
            model_->index(row, 0),
            (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                QItemSelectionModel::Rows);
        --syncing_;
    }
    if (OnSelectItem)
        OnSelectItem(this, item, on);
}

TListItem* TListView::Selected() const {
    // selCount_ of zero answers at once without scanning. Otherwise the lowest selected row is
    // returned.
    if (selCount_ <= 0)
        return nullptr;
    for (int r = 0; r < items_.Count(); ++r)
        if (RowSelected(r))
            return items_.Item(r);
    return nullptr;
}

void TListView::SetSelected(TListItem* item) {
    // A null item gives keep = -1, so every row is deselected and items_.Item(-1) selects nothing.
    const int keep = item ? item->Index() : -1;
    for (int r = 0; r < items_.Count(); ++r)
        if (r != keep && RowSelected(r))
            ItemSelectedFromCode(items_.Item(r), false);
    if (TListItem* chosen = items_.Item(keep))
        ItemSelectedFromCode(chosen, true);
}

int TListView::ItemIndex() const {
    const TListItem* s = Selected();
    return s ? s->Index() : -1;
}

void TListView::SetItemIndex(int index) {
    SetSelected(items_.Item(index));
}

TListItem* TListView::ItemFocused() const {
    // This follows the view's current cell, which can differ from the selection.
    const QModelIndex cur = view_->currentIndex();
    return cur.isValid() ? items_.Item(cur.row()) : nullptr;
}

void TListView::SetItemFocused(TListItem* item) {
    ++syncing_;
    if (!item) {
        // NoUpdate moves only the focus mark and leaves the selection as it was; rows the view
        // does not yet know are ignored.
        view_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        const int row = item->Index();
        if (row < model_->published())
            view_->selectionModel()->setCurrentIndex(model_->index(row, 0),
                                                     QItemSelectionModel::NoUpdate);
    }
    --syncing_;
}

TListItem* TListView::TopItem() const {
    // rowAt returns -1 for an empty list, and Item then gives nullptr.
    return items_.Item(view_->rowAt(0));
}

int TListView::VisibleRowCount() const {
    const int h = view_->verticalHeader()->defaultSectionSize();
    // A partly shown row is not counted: a 200-pixel viewport with 20-pixel rows gives 10.
    return h > 0 ? view_->viewport()->height() / h : 0;
}

TListItem* TListView::GetNextItem(TListItem* start, TSearchDirection direction,
                                  TItemStates states) const {
    // The states are read from the rows, so owner data fills only the row
    // that is found.
    const QModelIndex cur = view_->currentIndex();
    const int focusedRow = cur.isValid() ? cur.row() : -1;
    // The requested states must all hold. With no states, every row matches, so the nearest row in
    // the direction is returned.
    const auto matches = [&](int r) {
        return ((states & isSelected) == 0 || RowSelected(r)) &&
               ((states & isFocused) == 0 || r == focusedRow);
    };
    if (direction == sdAbove || direction == sdLeft) {
        // The search excludes the start item. Without a start, sdAbove and sdLeft search from the
        // last row upward, and every other direction searches from the first row downward.
        for (int r = (start ? start->Index() : items_.Count()) - 1; r >= 0; --r)
            if (matches(r))
                return items_.Item(r);
        return nullptr;
    }
    for (int r = start ? start->Index() + 1 : 0; r < items_.Count(); ++r)
        if (matches(r))
            return items_.Item(r);
    return nullptr;
}

TListItem* TListView::GetItemAt(int x, int y) const {
    // x and y are viewport pixels.
    const QModelIndex idx = view_->indexAt(QPoint(x, y));
    return idx.isValid() ? items_.Item(idx.row()) : nullptr;
}

void TListView::ClearSelection() {
    SetSelected(nullptr);
}

void TListView::SelectAll() {
    // Only in multi-select mode; each row newly selected raises OnSelectItem.
    if (!multiSelect_)
        return;
    for (int r = 0; r < items_.Count(); ++r)
        if (!RowSelected(r))
            ItemSelectedFromCode(items_.Item(r), true);
}

TCustomDrawState TListView::DrawStateOf(const TListItem* item) const {
    TCustomDrawState s = 0;
    if (item->selected_)
        s |= cdsSelected;
    if (item->Focused())
        s |= cdsFocused;
    return s;
}

bool TListView::IsEditing() const {
    return view_->editing();
}

void TListView::SortItems(const std::function<int(TListItem*, TListItem*)>& cmp) {
    const bool live = !items_.Updating();
    // Indices are made current first, so each item's index_ still holds its old row while the map
    // is built.
    items_.Renumber();
    if (live)
        model_->aboutToSort();
    // The sort is stable, so equal items keep their order; cmp returns a negative value for
    // "less".
    std::stable_sort(
        items_.items_.begin(), items_.items_.end(),
        [&cmp](const std::unique_ptr<TListItem>& a, const std::unique_ptr<TListItem>& b) {
            return cmp(a.get(), b.get()) < 0;
        });
    // For captions C, A, B in rows 0, 1, 2, the sorted order is A, B, C, and newRowOfOld becomes
    // [2, 0, 1].
    std::vector<int> newRowOfOld(items_.items_.size());
    for (std::size_t i = 0; i < items_.items_.size(); ++i) {
        TListItem* it = items_.items_[i].get();
        if (it->index_ >= 0 && std::size_t(it->index_) < newRowOfOld.size())
            newRowOfOld[std::size_t(it->index_)] = int(i);
        it->index_ = int(i);
    }
    items_.indexDirty_ = false;
    if (live)
        model_->sorted(newRowOfOld);
}

bool TListView::CustomSort(TLVCompare compare, std::intptr_t data) {
    // Owner-data lists cannot be sorted here and return false. A compare function takes precedence
    // over OnCompare, and with neither the list sorts by caption.
    if (ownerData_)
        return false;
    if (compare) {
        SortItems([compare, data](TListItem* a, TListItem* b) { return compare(a, b, data); });
        return true;
    }
    if (OnCompare) {
        SortItems([this, data](TListItem* a, TListItem* b) {
            int c = 0;
            OnCompare(this, a, b, data, c);
            return c;
        });
        return true;
    }
    return AlphaSort();
}

bool TListView::AlphaSort() {
    if (ownerData_)
        return false;
    // std::string::compare orders by bytes, so the sort is case-sensitive: "B" comes before "a".
    SortItems([](TListItem* a, TListItem* b) { return a->Caption().compare(b->Caption()); });
    return true;
}

bool TListView::EventBefore(QObject* receiver, QEvent* e) {
    // With a popup menu, the menu opens at the event's screen position and the event is consumed;
    // without one, the base class handles it.
    if (e->type() == QEvent::ContextMenu && popupMenu_) {
        const QPoint at = static_cast<QContextMenuEvent*>(e)->globalPos();
        popupMenu_->Popup(at.x(), at.y());
        return true;
    }
    return TWinControl::EventBefore(receiver, e);
}
