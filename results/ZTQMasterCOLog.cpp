/*
 * Lists the operation history file in a list view, with the newest line at the top, inside an MDI
 * child that shows itself from the constructor. Each show restores the window's place, size and
 * column widths before it reads the file. Each close saves them and frees the form.
 */
#include "results/ZTQMasterCOLog.h"

#include "core/services/Language.h"
#include "core/store/DBaseHistory.h"
#include "platform/Paths.h"
#include "platform/Strings.h"
#include "platform/ui/ListView.h"

#include <string>

FormRef<TCOLog> COLog;

namespace {

constexpr const char* kOLogSection = "COLog";
constexpr const char* kColumnWidthKey = "ListViewColumns";

} // namespace

TCOLog::TCOLog(TComponent* Owner) : TForm(Owner) {
    BuildCOLog(this);
    // The column widths are remembered against this list view, so Load and Save act on its
    // columns.
    columnWidths_.Remember(ListView);
    if (Language)
        Language->TranslateForm(this);
    SetFormStyle(fsMDIChild);
    Show();
}

void TCOLog::LoadSaveSettings(int mode) {
    if (mode == 0) {
        RestorePlacement(this, kOLogSection, Placement::PositionAndSize);
        columnWidths_.Load(kOLogSection, kColumnWidthKey);
    } else if (mode == 1) {
        SavePlacement(this, kOLogSection, Placement::PositionAndSize);
        columnWidths_.Save(kOLogSection, kColumnWidthKey);
    }
}

void TCOLog::FormShow(TObject*) {
    LoadSaveSettings(0);
    LoadHistory(OperationHistoryPath(ExeDir()));
}

void TCOLog::FormClose(TObject*, TCloseAction& Action) {
    LoadSaveSettings(1);
    Action = caFree;
}

void TCOLog::LoadHistory(const std::string& path) {
    TStringList lines;
    lines.LoadFromFile(path); // a file that cannot be read leaves no lines
    TListItems* rows = ListView->Items();
    // BeginUpdate and EndUpdate bracket the refill, so the view repaints once rather than per row.
    rows->BeginUpdate();
    rows->Clear();
    // Walking from the last line down puts the newest entry first. A line with fewer than four
    // comma fields gets empty cells, and fields past the fourth are dropped.
    for (int i = lines.Count() - 1; i >= 0; --i) {
        const std::vector<std::string> fields = SplitCommaText(lines[i]);
        auto field = [&fields](std::size_t n) { return n < fields.size() ? fields[n] : ""; };
        TListItem* row = rows->Add();
        row->SetCaption(field(0));
        for (std::size_t n = 1; n < kColumns; ++n)
            row->SubItems()->Add(field(n));
    }
    rows->EndUpdate();
}

void TCOLog::BitBtnClick(TObject*) {
    Close();
}
