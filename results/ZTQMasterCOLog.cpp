#include "results/ZTQMasterCOLog.h"

#include "core/services/Language.h"
#include "core/store/DBaseHistory.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Strings.h"
#include "platform/ui/ListView.h"

#include <string>

FormRef<TCOLog> COLog;

namespace {

constexpr const char* kSection = "COLog";
constexpr int kMaxColumnWidth = 10000;

} // namespace

TCOLog::TCOLog(TComponent* Owner) : TForm(Owner) {
    BuildCOLog(this);
    for (int i = 0; i < kColumns; ++i)
        designWidths_[i] = ListView->Columns()->Items(i)->Width();
    if (Language)
        Language->TranslateForm(this);
    SetFormStyle(fsMDIChild);
    Show();
}

void TCOLog::LoadSaveSettings(int mode) {
    const std::string file = FormsFile();
    if (mode == 0) {
        RestorePlacement(this, kSection, Placement::PositionAndSize);
        for (int i = 0; i < kColumns; ++i) {
            const int w = GetPrivateProfileInt(kSection, Format("ListViewColumns%d", i),
                                               designWidths_[i], file);
            ListView->Columns()->Items(i)->SetWidth(
                w >= 0 && w <= kMaxColumnWidth ? w : designWidths_[i]);
        }
    } else if (mode == 1) {
        SavePlacement(this, kSection, Placement::PositionAndSize);
        for (int i = 0; i < kColumns; ++i)
            WritePrivateProfileString(kSection, Format("ListViewColumns%d", i),
                                      std::to_string(ListView->Columns()->Items(i)->Width()), file);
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
    rows->BeginUpdate();
    rows->Clear();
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
