/*
 * Lists the regions of a backup check, one row for each line, with FillRows splitting each
 * "\"name\",count" line into a name cell and a count cell. The constructor builds, translates,
 * restores placement and shows, so FormShow fills from the given lines. ShowRows swaps in a later
 * check's lines and refills, and closing saves placement and frees the window.
 */
#include "maintenance/ZTQMasterCBackL.h"

#include "core/services/Language.h"
#include "platform/ui/ListView.h"

#include <string>
#include <vector>

FormRef<TCBackL> CBackL;

namespace {

constexpr const char* kBackLSection = "CBackL";

} // namespace

TCBackL::TCBackL(const TStringList& lines, TComponent* Owner) : TForm(Owner), lines_(lines) {
    BuildCBackL(this);
    if (Language)
        Language->TranslateForm(this);
    RestorePlacement(this, kBackLSection);
    SetFormStyle(fsMDIChild);
    Show();
}

void TCBackL::FormShow(TObject*) {
    FillRows();
}

void TCBackL::ShowRows(const TStringList& lines) {
    lines_ = lines;
    FillRows();
}

void TCBackL::FillRows() {
    TListItems* rows = ListView1->Items();
    rows->BeginUpdate();
    rows->Clear();
    for (const std::string& line : lines_) {
        const std::vector<std::string> items = SplitCommaText(line);
        TListItem* row = rows->Add();
        // A line without fields or without a count gives empty cells.
        row->SetCaption(items.empty() ? std::string() : items[0]);
        row->SubItems()->Add(items.size() > 1 ? items[1] : std::string());
    }
    rows->EndUpdate();
}

void TCBackL::BitBtnClick(TObject*) {
    Close();
}

void TCBackL::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCBackL::FormCloseQuery(TObject*, bool&) {
    SaveSettings();
}

void TCBackL::SaveSettings() {
    SavePlacement(this, kBackLSection);
}
