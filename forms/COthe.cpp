// Form description of "Others setting".
#include "platform/ui/UI.h"
#include "tools/SettingsWindow.h"
#include "tools/ZTQMasterCOthe.h"

#include <string>
#include <vector>

namespace {

// Row r puts its label at top 14 + 32r and its field at 10 + 32r. The 4-pixel offset lines the
// 16-high text up with the 24-high field.
constexpr int kOtheRowHeight = 32;
constexpr int kOtheFieldLeft = 250;

TLabel* MakeRowLabel(TCOthe* f, const char* name, int row, const char* caption) {
    auto* label = MakeControl<TLabel>(f, f, name, 12, 14 + row * kOtheRowHeight, 230, 16);
    label->SetCaption(caption);
    return label;
}

TComboBox* MakeRowList(TCOthe* f, const char* name, int row,
                       const std::vector<std::string>& items) {
    auto* box =
        MakeControl<TComboBox>(f, f, name, kOtheFieldLeft, 10 + row * kOtheRowHeight, 100, 24);
    box->SetStyle(csDropDownList);
    // Sixteen visible entries let Trmt's full 1 to 16 range show without scrolling.
    box->SetDropDownCount(16);
    for (const std::string& item : items)
        box->Items()->Add(item);
    return box;
}

// Returns "1" through last as strings. A last below 1 gives an empty list.
std::vector<std::string> Numbers(int last) {
    std::vector<std::string> out;
    for (int n = 1; n <= last; ++n)
        out.push_back(std::to_string(n));
    return out;
}

} // namespace

void BuildCOthe(TCOthe* f) {
    f->SetName("COthe");
    f->SetCaption("Others setting");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(364);
    f->SetClientHeight(250);

    f->Label1 = MakeRowLabel(f, "Label1", 0, "SP No.:");
    // Sp gets no items here, and its visible count of 12 replaces the 16 set by MakeRowList.
    f->Sp = MakeRowList(f, "Sp", 0, {});
    f->Sp->SetDropDownCount(12);
    f->Label2 = MakeRowLabel(f, "Label2", 1, "Loadrate sampling interval (mS):");
    f->Trci = MakeRowList(f, "Trci", 1, Numbers(10));
    f->Label3 = MakeRowLabel(f, "Label3", 2, "Loadrate mean times:");
    f->Trmt = MakeRowList(f, "Trmt", 2, Numbers(16));
    f->Label4 = MakeRowLabel(f, "Label4", 3, "Load/Stroke interval (mS):");
    // Row 3 (top 106) is a read-only edit rather than a list. Its value changes only through
    // EditClick and EditKeyPress.
    f->Lsi = MakeControl<TEdit>(f, f, "Lsi", kOtheFieldLeft, 10 + 3 * kOtheRowHeight, 100, 24);
    f->Lsi->SetReadOnly(true);
    f->Lsi->SetAlignment(taRightJustify);
    f->Lsi->Tag = 0;
    f->Lsi->OnClick = [f](TObject* s) { f->EditClick(s); };
    f->Lsi->OnKeyPress = [f](TObject* s, char& k) { f->EditKeyPress(s, k); };
    f->Label5 = MakeRowLabel(f, "Label5", 4, "ZERO,CAL execution:");
    // The two yes/no lists are ordered differently: Zeca index 0 is Yes, while OperateHistory
    // index 0 is No.
    f->Zeca = MakeRowList(f, "Zeca", 4, {"Yes", "No"});
    f->Label6 = MakeRowLabel(f, "Label6", 5, "Update of operation history:");
    f->OperateHistory = MakeRowList(f, "OperateHistory", 5, {"No", "Yes"});

    // The button row sits at top 14 + 6 * 32 + 8 = 214, below the six rows and inside the 250-high
    // client area.
    settings::MakeButtonRow(f, {&f->BitBtn1, &f->BitBtn2, &f->BitBtn3},
                            {"Transmit", "Receive", "Close"}, 8, 14 + 6 * kOtheRowHeight + 8, 112,
                            [f](TObject* s) { f->BitBtnClick(s); });

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    // Saving settings calls SaveSettings.
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->Loaded();
}
