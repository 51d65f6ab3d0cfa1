/*
 * Shows the disagreement list, and starts it from VerifyAgainstController. That function gives up
 * when kit::CloseForReplace refuses to close the open list. Otherwise it lets
 * TDBase::CollateRecords fill the editor's list, and either shows message 92 or opens a new MDI
 * child window on that list and stores it in CCollationList. Each line of the list is comma text,
 * and on show its first three fields fill the caption and two columns. Placement is kept under the
 * "CCollationList" section.
 */
#include "core/services/ZTQMasterCCollationList.h"

#include "core/services/Language.h"
#include "core/services/WindowKit.h"
#include "core/store/DBase.h"
#include "platform/Paths.h"
#include "platform/Strings.h"
#include "platform/ui/ListView.h"

#include <vector>

FormRef<TCCollationList> CCollationList;

namespace {

constexpr const char* kCollationListSection = "CCollationList";
constexpr int kNoDifference = 92;

} // namespace

TCCollationList::TCCollationList(TComponent* Owner) : TForm(Owner) {
    BuildCCollationList(this);
}

TCCollationList* TCCollationList::CreateForList(TComponent* owner, TStringList* list) {
    auto* f = new TCCollationList(owner);
    f->list_ = list;
    f->SetFormStyle(fsMDIChild);
    RestorePlacement(f, kCollationListSection);
    if (Language)
        Language->TranslateForm(f);
    return f;
}

void TCCollationList::FormShow(TObject*) {
    TListItems* rows = ListView1->Items();
    rows->BeginUpdate();
    rows->Clear();
    // A null list shows an empty view. Missing fields show as empty text, so "A,1" fills "A", "1"
    // and "".
    for (int i = 0; list_ && i < list_->Count(); ++i) {
        const std::vector<std::string> items = SplitCommaText((*list_)[i]);
        auto item = [&items](std::size_t n) { return n < items.size() ? items[n] : std::string(); };
        TListItem* row = rows->Add();
        row->SetCaption(item(0));
        row->SubItems()->Add(item(1));
        row->SubItems()->Add(item(2));
    }
    rows->EndUpdate();
}

void TCCollationList::BitBtnClick(TObject*) {
    Close();
}

void TCCollationList::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCCollationList::FormCloseQuery(TObject*, bool&) {
    // The close query only saves the placement and never refuses the close.
    SaveSettings();
}

void TCCollationList::SaveSettings() {
    SavePlacement(this, kCollationListSection);
}

void TCCollationList::FormDestroy(TObject*) {
    // The global reads null from here on by itself; a window that is not the
    // one in CCollationList leaves it alone.
    if (CCollationList == this)
        CCollationList = nullptr;
}

bool VerifyAgainstController(TForm* editor, const std::string& checkFileName,
                             const void* editorRecord, const void* controllerRecord, int words,
                             TStringList* list) {
    // Once the system has asked the program to end, no new list comes.
    if (!kit::CloseForReplace(CCollationList))
        return false;
    if (TDBase::CollateRecords(ShippedFile(checkFileName), editorRecord, controllerRecord, list,
                               words)) {
        if (Msge)
            Msge->ShowInfoMessage(kNoDifference);
        return true;
    }
    // The editor owns the window, so the list and its window go together; the previous window was
    // already closed above.
    TCCollationList* window = TCCollationList::CreateForList(editor, list);
    CCollationList = window;
    window->Show();
    return false;
}
