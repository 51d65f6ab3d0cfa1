// TListView: sorting through OnCompare, check boxes, selection state and its
// notifications, updates in bulk, hidden columns, caption editing and the
// custom font colour of a sub-item.
#include "platform/ui/ListView.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtBridge.h"
#include "tests/ui/UiTestSupport.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Report style shows the columns as table columns. Three 60-pixel columns fit easily in the
// 400x300 bounds, so every cell can be painted and hit-tested.
std::unique_ptr<TListView> MakeList(int columns) {
    auto lv = std::make_unique<TListView>(nullptr);
    lv->SetViewStyle(vsReport);
    for (int c = 0; c < columns; ++c) {
        TListColumn* col = lv->Columns()->Add();
        col->SetCaption("C" + std::to_string(c));
        col->SetWidth(60);
    }
    lv->SetBounds(0, 0, 400, 300);
    return lv;
}

// texts[0] becomes the caption and the rest become sub-items in order. at(0) throws on an empty
// vector, and data defaults to 0.
TListItem* AddRow(TListView& lv, const std::vector<std::string>& texts, std::intptr_t data = 0) {
    TListItem* item = lv.Items()->Add();
    item->SetCaption(texts.at(0));
    for (std::size_t i = 1; i < texts.size(); ++i)
        item->SubItems()->Add(texts[i]);
    item->SetData(data);
    return item;
}

QTableView* Table(TListView& lv) {
    // The cast depends on the list's widget being a QTableView; the tests use it to reach the
    // model, header and selection model.
    return static_cast<QTableView*>(lv.Widget());
}

// Lists the Data values in the current item order, so a sort or delete can be checked as a plain
// vector.
std::vector<std::intptr_t> DataOrder(TListView& lv) {
    std::vector<std::intptr_t> out;
    for (int i = 0; i < lv.Items()->Count(); ++i)
        out.push_back(lv.Items()->Item(i)->Data());
    return out;
}

} // namespace

// The comparison the result viewer uses: column = parameter % 100, text or
// number, descending from 100 on. Numbers compare by value (10.5 after 9.8).
TEST(ListView, CustomSortUsesOnCompareWithItsParameter) {
    auto lv = MakeList(3);
    AddRow(*lv, {"a", "9.8", "x"}, 0);
    AddRow(*lv, {"b", "10.5", "y"}, 1);
    AddRow(*lv, {"c", "abc", "x"}, 2);
    AddRow(*lv, {"d", "9.8", "w"}, 3);
    std::vector<std::intptr_t> params;
    // For parameter 1, col is 1 and compares sub-item 0 as numbers. For parameter 101, col is
    // again 1, but the result is negated. For parameter 2, col is 2 and compares the text of
    // sub-item 1. Sub-item column n is read at Strings(n - 1) because SubItems does not hold the
    // caption.
    lv->OnCompare = [&](TObject*, TListItem* a, TListItem* b, std::intptr_t data, int& cmp) {
        params.push_back(data);
        const int col = int(data % 100);
        const std::string& ta = col == 0 ? a->Caption() : a->SubItems()->Strings(col - 1);
        const std::string& tb = col == 0 ? b->Caption() : b->SubItems()->Strings(col - 1);
        if (col == 2) {
            cmp = ta.compare(tb);
        } else {
            // atof returns 0 for "abc", which is why row c sorts first when ascending.
            const double x = std::atof(ta.c_str()), y = std::atof(tb.c_str());
            cmp = x < y ? -1 : (x > y ? 1 : 0);
        }
        if (data >= 100)
            cmp = -cmp;
    };
    struct Case {
        std::intptr_t param;
        std::vector<std::intptr_t> order;
    };
    // Trace for parameter 1: the values 9.8, 10.5, 0, 9.8 sort to c(2), a(0), d(3), b(1), and a
    // stays before d because they tie. Each case sorts the order left by the one before it. For
    // parameter 2, the order 1, 0, 3, 2 carries the texts y, x, w, x and sorts to w, x, x, y,
    // which is {3, 0, 2, 1}.
    const Case cases[] = {
        {1, {2, 0, 3, 1}},   // "abc" counts as 0; equal values keep their order
        {101, {1, 0, 3, 2}}, // descending
        {2, {3, 0, 2, 1}},   // text
    };
    for (const Case& c : cases) {
        params.clear();
        // With a null first argument, the comparison is left to OnCompare. The first comparison
        // must receive the parameter unchanged.
        ASSERT_TRUE(lv->CustomSort(nullptr, c.param));
        EXPECT_EQ(DataOrder(*lv), c.order) << "param " << c.param;
        ASSERT_FALSE(params.empty());
        EXPECT_EQ(params.front(), c.param);
        // After every sort, each item's Index must match its new position.
        for (int i = 0; i < lv->Items()->Count(); ++i)
            EXPECT_EQ(lv->Items()->Item(i)->Index(), i);
    }
    // The screen shows the sorted order.
    EXPECT_EQ(Table(*lv)->model()->index(0, 0).data().toString().toStdString(), "d");
}

TEST(ListView, SelectionFollowsItemsThroughSort) {
    auto lv = MakeList(2);
    lv->SetMultiSelect(true);
    for (int i = 0; i < 5; ++i)
        AddRow(*lv, {std::string(1, char('e' - i)), ""}, i);
    lv->Items()->Item(1)->SetSelected(true); // "d"
    // After the alphabetical sort, "d" moves from index 1 to index 3. Its selection must move with
    // it in both the item and the table's selection model.
    lv->AlphaSort();
    EXPECT_EQ(lv->Items()->Item(1)->Caption(), "b");
    EXPECT_TRUE(lv->Items()->Item(3)->Selected());
    EXPECT_TRUE(Table(*lv)->selectionModel()->isRowSelected(3, QModelIndex()));
    EXPECT_FALSE(Table(*lv)->selectionModel()->isRowSelected(1, QModelIndex()));
}

TEST(ListView, CheckboxesReadAndWriteBothWays) {
    auto lv = MakeList(2);
    lv->SetCheckboxes(true);
    TListItem* a = AddRow(*lv, {"a", "1"});
    TListItem* b = AddRow(*lv, {"b", "2"});
    QAbstractItemModel* m = Table(*lv)->model();
    // Check state is read through Qt::CheckStateRole on column 0; an item that was never checked
    // reads as Unchecked.
    EXPECT_EQ(m->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    b->SetChecked(true);
    EXPECT_EQ(m->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The user ticks row 0.
    ASSERT_TRUE(m->setData(m->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(a->Checked());
    EXPECT_TRUE(m->flags(m->index(0, 0)) & Qt::ItemIsUserCheckable);
    // With checkboxes off, the role returns an invalid QVariant, but each item keeps its Checked
    // state.
    lv->SetCheckboxes(false);
    EXPECT_FALSE(m->index(0, 0).data(Qt::CheckStateRole).isValid());
    EXPECT_TRUE(a->Checked()); // the state is kept
}

TEST(ListView, MultiSelectStateAndNotifications) {
    auto lv = MakeList(2);
    lv->SetMultiSelect(true);
    for (int i = 0; i < 5; ++i)
        AddRow(*lv, {"r" + std::to_string(i), ""}, i);
    std::vector<std::pair<std::intptr_t, bool>> events;
    lv->OnSelectItem = [&](TObject*, TListItem* item, bool on) {
        events.emplace_back(item->Data(), on);
    };
    // The user selects rows 1 and 3.
    QItemSelectionModel* sm = Table(*lv)->selectionModel();
    QAbstractItemModel* m = Table(*lv)->model();
    // Selecting through the selection model acts as the user would. Each newly selected row fires
    // OnSelectItem once, which makes the two events checked below.
    sm->select(m->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sm->select(m->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(lv->SelCount(), 2);
    // Selected() gives the first selected item in item order, which here is row 1 rather than the
    // last one clicked.
    EXPECT_EQ(lv->Selected(), lv->Items()->Item(1));
    // A null start makes GetNextItem search from the first item, and it returns null after the
    // last match.
    TListItem* next = lv->GetNextItem(nullptr, sdAll, isSelected);
    ASSERT_EQ(next, lv->Items()->Item(1));
    next = lv->GetNextItem(next, sdAll, isSelected);
    ASSERT_EQ(next, lv->Items()->Item(3));
    EXPECT_EQ(lv->GetNextItem(next, sdAll, isSelected), nullptr);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], std::make_pair(std::intptr_t(1), true));
    // Code deselects row 1: the screen and the window hear of it.
    lv->Items()->Item(1)->SetSelected(false);
    EXPECT_FALSE(sm->isRowSelected(1, QModelIndex()));
    EXPECT_EQ(lv->SelCount(), 1);
    EXPECT_EQ(events.back(), std::make_pair(std::intptr_t(1), false));
    // Deleting the selected rows from the last to the first.
    for (int i = lv->Items()->Count() - 1; i >= 0; --i)
        if (lv->Items()->Item(i)->Selected())
            lv->Items()->Delete(i);
    EXPECT_EQ(lv->SelCount(), 0);
    EXPECT_EQ(DataOrder(*lv), (std::vector<std::intptr_t>{0, 1, 2, 4}));
    EXPECT_EQ(lv->Items()->Item(3)->Index(), 3);
    EXPECT_EQ(m->rowCount(), 4);
}

// Owner data: the rows of a vector the test owns, "r<n>" with sub-item
// "s<n>" and the data n.
struct OwnedRows {
    // Maps a row index to n, and is read at the index of the item being filled.
    std::vector<int> rows;
    // Counts OnData calls so the tests can check how many rows were asked for.
    int asked = 0;
    // The handler captures this, so the OwnedRows must outlive any request the list makes. rows.at
    // throws if the list asks for a row beyond the vector.
    void Attach(TListView& lv) {
        lv.SetOwnerData(true);
        lv.OnData = [this](TObject*, TListItem* item) {
            ++asked;
            const int n = rows.at(std::size_t(item->Index()));
            item->SetCaption("r" + std::to_string(n));
            item->SubItems()->Add("s" + std::to_string(n));
            item->SetData(n);
        };
    }
};

TEST(ListView, OwnerDataAsksOnlyForTheRowsItShowsOrHandsOut) {
    auto lv = MakeList(2);
    // The viewport height limits how many rows can be painted, which bounds the count checked
    // below.
    lv->Widget()->resize(300, 200);
    OwnedRows owned;
    owned.Attach(*lv);
    owned.rows.resize(100000);
    for (int i = 0; i < 100000; ++i)
        owned.rows[std::size_t(i)] = i;
    // Setting the count fills no rows up front, so OnData has not been called yet.
    lv->Items()->SetCount(100000);
    EXPECT_EQ(lv->Items()->Count(), 100000);
    EXPECT_EQ(owned.asked, 0);
    QAbstractItemModel* m = Table(*lv)->model();
    EXPECT_EQ(m->rowCount(), 100000);
    // Reading the last row through the model fills only that row, here with "s99999".
    EXPECT_EQ(m->index(99999, 1).data().toString().toStdString(), "s99999");
    // The screen draws the rows in view, each asked for once.
    owned.asked = 0;
    lv->Widget()->grab();
    EXPECT_GT(owned.asked, 0);
    // Only the rows in view are painted, so far fewer than 100 of the 100000 rows are requested.
    EXPECT_LT(owned.asked, 100);
    // Items handed out are filled and stay apart for a few rows.
    TListItem* a = lv->Items()->Item(5);
    TListItem* b = lv->Items()->Item(7);
    EXPECT_EQ(a->Caption(), "r5");
    EXPECT_EQ(b->ColumnText(1), "s7");
    EXPECT_EQ(a->Index(), 5);
    // Asking again for row 5 returns the same item, so a and b stay distinct.
    EXPECT_EQ(lv->Items()->Item(5), a);
    // The owner sorts: the list neither adds nor sorts rows itself.
    EXPECT_EQ(lv->Items()->Add(), nullptr);
    EXPECT_FALSE(lv->AlphaSort());
    EXPECT_EQ(lv->Items()->Count(), 100000);
}

TEST(ListView, OwnerDataKeepsTheSelectionOnItsRowsThroughReorderAndDelete) {
    auto lv = MakeList(2);
    lv->SetMultiSelect(true);
    OwnedRows owned;
    owned.Attach(*lv);
    owned.rows = {0, 1, 2, 3, 4};
    lv->Items()->SetCount(5);
    std::vector<std::pair<std::intptr_t, bool>> events;
    lv->OnSelectItem = [&](TObject*, TListItem* item, bool on) {
        events.emplace_back(item->Data(), on);
    };
    QItemSelectionModel* sm = Table(*lv)->selectionModel();
    QAbstractItemModel* m = Table(*lv)->model();
    // The user selects row 1, code selects row 3.
    sm->select(m->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // A user selection and a code selection both notify, in the order they happened.
    lv->Items()->Item(3)->SetSelected(true);
    EXPECT_EQ(lv->SelCount(), 2);
    EXPECT_EQ(events, (std::vector<std::pair<std::intptr_t, bool>>{{1, true}, {3, true}}));
    EXPECT_EQ(lv->Selected()->Data(), 1);
    EXPECT_TRUE(sm->isRowSelected(3, QModelIndex()));

    // Reversed by the owner: the selection goes with its rows.
    owned.rows = {4, 3, 2, 1, 0};
    lv->Items()->Reordered({4, 3, 2, 1, 0});
    EXPECT_EQ(m->index(0, 0).data().toString().toStdString(), "r4");
    std::vector<std::intptr_t> selected;
    for (TListItem* it = lv->GetNextItem(nullptr, sdAll, isSelected); it;
         it = lv->GetNextItem(it, sdAll, isSelected))
        selected.push_back(it->Data());
    EXPECT_EQ(selected, (std::vector<std::intptr_t>{3, 1}));
    EXPECT_TRUE(sm->isRowSelected(1, QModelIndex()));
    EXPECT_TRUE(sm->isRowSelected(3, QModelIndex()));
    EXPECT_FALSE(sm->isRowSelected(0, QModelIndex()));
    // Not a permutation of the rows: nothing moves.
    lv->Items()->Reordered({0, 0, 1, 2, 3});
    EXPECT_TRUE(lv->Items()->Item(1)->Selected());

    // A row deleted by the owner takes its selection with it.
    owned.rows.erase(owned.rows.begin() + 1);
    lv->Items()->Delete(1);
    EXPECT_EQ(lv->SelCount(), 1);
    EXPECT_EQ(m->rowCount(), 4);
    EXPECT_EQ(lv->Selected()->Data(), 1);
    // A new count starts without a selection.
    lv->Items()->SetCount(4);
    EXPECT_EQ(lv->SelCount(), 0);
    EXPECT_EQ(lv->Selected(), nullptr);
}

TEST(ListView, SingleSelectKeepsOneSelected) {
    auto lv = MakeList(1);
    for (int i = 0; i < 3; ++i)
        AddRow(*lv, {"r"}, i);
    lv->Items()->Item(0)->SetSelected(true);
    // In single-select mode, selecting row 2 deselects row 0.
    lv->Items()->Item(2)->SetSelected(true);
    EXPECT_EQ(lv->SelCount(), 1);
    EXPECT_EQ(lv->ItemIndex(), 2);
    // An index of -1 clears the selection.
    lv->SetItemIndex(-1);
    EXPECT_EQ(lv->Selected(), nullptr);
}

TEST(ListView, BulkUpdateShowsTheListAtEndKeepingSelection) {
    auto lv = MakeList(3);
    lv->SetMultiSelect(true);
    AddRow(*lv, {"keep", "", ""}, 7)->SetSelected(true);
    QAbstractItemModel* m = Table(*lv)->model();
    // Between BeginUpdate and EndUpdate the model is not notified. It keeps showing 1 row while
    // the list already holds 1001.
    lv->Items()->BeginUpdate();
    for (int i = 0; i < 1000; ++i)
        AddRow(*lv, {std::to_string(i), "s1", "s2"}, i);
    EXPECT_EQ(m->rowCount(), 1); // not told yet
    EXPECT_EQ(lv->Items()->Count(), 1001);
    // EndUpdate publishes all the rows at once and keeps the selection on row 0.
    lv->Items()->EndUpdate();
    EXPECT_EQ(m->rowCount(), 1001);
    EXPECT_EQ(lv->SelCount(), 1);
    EXPECT_TRUE(Table(*lv)->selectionModel()->isRowSelected(0, QModelIndex()));
    EXPECT_EQ(m->index(1000, 2).data().toString().toStdString(), "s2");
    lv->Items()->BeginUpdate();
    // A Clear inside an update also drops the selection once the update ends.
    lv->Items()->Clear();
    lv->Items()->EndUpdate();
    EXPECT_EQ(m->rowCount(), 0);
    EXPECT_EQ(lv->SelCount(), 0);
}

TEST(ListView, ColumnWidthZeroHidesAndLimitsHold) {
    auto lv = MakeList(3);
    TListColumn* c1 = lv->Columns()->Items(1);
    // A minimum of 0 and a maximum of 1 allow a width of 0, which hides the column.
    c1->SetMinWidth(0);
    c1->SetMaxWidth(1);
    c1->SetWidth(0);
    EXPECT_EQ(c1->Width(), 0);
    EXPECT_TRUE(Table(*lv)->isColumnHidden(1));
    // Raising the maximum before the minimum keeps the minimum at or below the maximum at every
    // step.
    c1->SetMaxWidth(80);
    c1->SetMinWidth(80);
    c1->SetWidth(80);
    EXPECT_FALSE(Table(*lv)->isColumnHidden(1));
    EXPECT_EQ(Table(*lv)->columnWidth(1), 80);
    // The user cannot drag it past its limits.
    Table(*lv)->horizontalHeader()->resizeSection(1, 200);
    EXPECT_EQ(c1->Width(), 80);
    EXPECT_EQ(Table(*lv)->columnWidth(1), 80);
    // Hidden extra sub-items are kept.
    TListItem* it = AddRow(*lv, {"a", "b", "c", "hidden"});
    EXPECT_EQ(it->SubItems()->Count(), 3);
    EXPECT_EQ(it->SubItems()->Strings(2), "hidden");
    // With fewer captions than columns, only the leading columns are renamed, so column 2 keeps
    // "C2".
    lv->Columns()->SetCaptions({"X", "Y"});
    EXPECT_EQ(lv->Columns()->Items(1)->Caption(), "Y");
    EXPECT_EQ(lv->Columns()->Items(2)->Caption(), "C2");
}

TEST(ListView, CaptionEditingCanBeRefused) {
    auto lv = MakeList(1);
    lv->SetReadOnly(false);
    TListItem* sep = AddRow(*lv, {"----"}, 1);
    TListItem* btn = AddRow(*lv, {"Open"}, 2);
    // Editing is refused for the separator row, whose data is 1, and EditCaption reports whether
    // editing started.
    lv->OnEditing = [](TObject*, TListItem* item, bool& allow) { allow = item->Data() != 1; };
    std::string edited;
    // The handler receives the new text by reference, and what it leaves there is stored: "Close"
    // becomes "Close!".
    lv->OnEdited = [&](TObject*, TListItem*, std::string& s) {
        edited = s;
        s += "!";
    };
    EXPECT_FALSE(sep->EditCaption());
    EXPECT_TRUE(btn->EditCaption());
    // The editor commits a new text through the model.
    QAbstractItemModel* m = Table(*lv)->model();
    ASSERT_TRUE(m->setData(m->index(1, 0), QString("Close"), Qt::EditRole));
    EXPECT_EQ(edited, "Close");
    EXPECT_EQ(btn->Caption(), "Close!");
    lv->SetReadOnly(true);
    // Read-only removes the ItemIsEditable flag from the model.
    EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
}

TEST(ListView, CustomDrawColoursOneSubItem) {
    auto lv = MakeList(3);
    lv->SetGridLines(true);
    lv->Font()->SetColor(clBlack);
    AddRow(*lv, {"MMMM", "MMMM", "MMMM"});
    std::vector<int> subItems;
    lv->OnCustomDrawSubItem = [&](TObject*, TListItem*, int sub, TCustomDrawState, bool&) {
        subItems.push_back(sub);
        // The canvas font colour is set before each sub-item is drawn, so the red for sub-item 2
        // must not carry over to sub-item 1 or the caption.
        lv->Canvas()->Font()->SetColor(sub == 2 ? clRed : clBlack);
    };
    lv->Widget()->resize(400, 300);
    const QImage img = lv->Widget()->grab().toImage();
    QTableView* t = Table(*lv);
    auto redPixels = [&](int col) {
        // visualRect is in viewport coordinates; it is shifted by the viewport's offset in the
        // table so it matches the grabbed image.
        QRect r = t->visualRect(t->model()->index(0, col));
        r.translate(t->viewport()->mapTo(t, QPoint(0, 0)));
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // Only strongly red pixels are counted, so black text, grid lines and antialiasing
                // do not count.
                if (c.red() > 180 && c.green() < 80 && c.blue() < 80)
                    ++n;
            }
        return n;
    };
    EXPECT_GT(redPixels(2), 5);
    EXPECT_EQ(redPixels(1), 0);
    EXPECT_EQ(redPixels(0), 0);
    EXPECT_NE(std::find(subItems.begin(), subItems.end(), 1), subItems.end());
}

// A right click opens the list's pop-up menu at the pointer; the menu's
// OnPopup runs first (the viewer enables its items there).
TEST(ListView, RightClickOpensPopupMenu) {
    auto lv = MakeList(1);
    AddRow(*lv, {"a"});
    TPopupMenu menu(nullptr);
    // The item is created with the menu as its owner.
    auto* item = new TMenuItem(&menu);
    item->SetCaption("JudgeTable");
    menu.Items()->Add(item);
    int popups = 0, clicks = 0;
    menu.OnPopup = [&](TObject*) { ++popups; };
    item->OnClick = [&](TObject*) { ++clicks; };
    lv->SetPopupMenu(&menu);
    GTestSeam seam;
    // The test expects the seam to choose the JudgeTable item from the popped-up menu, which gives
    // one click, and Done confirms the seam was used.
    seam.Popup("JudgeTable");
    QWidget* vp = Table(*lv)->viewport();
    // The event goes to the viewport, where a right click lands.
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), vp->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(vp, &e);
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(seam.Done());
    // The menu is destroyed before the list, so the list is detached from it first.
    lv->SetPopupMenu(nullptr);
}

TEST(ListView, DoubleClickReachesTheWindow) {
    auto lv = MakeList(1);
    AddRow(*lv, {"a"});
    int dbl = 0;
    lv->OnDblClick = [&](TObject*) { ++dbl; };
    QWidget* vp = Table(*lv)->viewport();
    const QPointF at(5, 5);
    QMouseEvent e(QEvent::MouseButtonDblClick, at, vp->mapToGlobal(at), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    // A double click on the viewport must reach OnDblClick exactly once.
    QApplication::sendEvent(vp, &e);
    EXPECT_EQ(dbl, 1);
}

// A click on a column header names the column; the viewer sorts there.
TEST(ListView, HeaderClickNamesTheColumnAndFocusFollowsCode) {
    auto lv = MakeList(3);
    AddRow(*lv, {"b", "2", "x"}, 0);
    AddRow(*lv, {"a", "1", "y"}, 1);
    std::vector<int> clicked;
    lv->OnColumnClick = [&](TObject*, TListColumn* col) {
        clicked.push_back(col->Index());
        lv->AlphaSort();
    };
    QHeaderView* header = Table(*lv)->horizontalHeader();
    // The point is 5 pixels into section 2 at mid-height, in header viewport coordinates.
    const QPointF at(header->sectionViewportPosition(2) + 5, header->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, header->viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, header->viewport()->mapToGlobal(at),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // A press and release at the same point make a click. The handler sorts "b", "a" into "a",
    // "b", which gives the data {1, 0}.
    QApplication::sendEvent(header->viewport(), &press);
    QApplication::sendEvent(header->viewport(), &release);
    EXPECT_EQ(clicked, (std::vector<int>{2}));
    EXPECT_EQ(DataOrder(*lv), (std::vector<std::intptr_t>{1, 0}));

    TListItem* second = lv->Items()->Item(1);
    // Focus is set without selecting, so SelCount stays 0.
    second->SetFocused(true);
    EXPECT_TRUE(second->Focused());
    EXPECT_EQ(lv->ItemFocused(), second);
    EXPECT_EQ(lv->GetNextItem(nullptr, sdAll, isFocused), second);
    EXPECT_EQ(lv->SelCount(), 0); // focus is not selection
    // MakeVisible scrolls the item into view. A point 2 pixels below the top of its display rect
    // then finds the item.
    second->MakeVisible(false);
    EXPECT_EQ(lv->GetItemAt(5, second->DisplayRect().top + 2), second);
}
