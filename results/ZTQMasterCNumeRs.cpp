/*
 * Asks for a spindle and a receive count, and on OK writes both through the caller's two pointers.
 * The spindle list holds "01".."32". The chosen index and the count text are read from "Forms.gin"
 * on show and written back on every close query, so Cancel saves them too. The count is typed
 * through the numeric keypad, which a click or Enter opens.
 */
#include "results/ZTQMasterCNumeRs.h"

#include "core/services/Language.h"
#include "core/services/ZTQMasterAKeyN.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"

#include <cstring>

FormRef<TCNumeRs> CNumeRs;

namespace {

constexpr const char* kNumeRsSection = "CNumeRs";

} // namespace

TCNumeRs::TCNumeRs(TComponent* Owner, std::int32_t* spindle, std::int32_t* count)
    : TForm(Owner), spindle_(spindle), count_(count) {
    BuildCNumeRs(this);
    for (int n = 1; n <= 32; ++n)
        Sp->Items()->Add(Format("%2.2d", n));
    if (Language)
        Language->TranslateForm(this);
}

void TCNumeRs::LoadSaveSettings(int mode) {
    TIniFile ini(FormsFile());
    if (mode == 0) {
        // With no saved value, index 0 is chosen, which is spindle "01".
        const int index = ini.ReadInteger(kNumeRsSection, "SpIndex", 0);
        // An index outside the list leaves no selection.
        Sp->SetItemIndex(index >= 0 && index < Sp->Items()->Count() ? index : -1);
        Num->SetText(ini.ReadString(kNumeRsSection, "ReceiveCount", "100"));
    } else if (mode == 1) {
        ini.WriteInteger(kNumeRsSection, "SpIndex", Sp->ItemIndex());
        ini.WriteString(kNumeRsSection, "ReceiveCount", Num->Text());
    }
}

void TCNumeRs::FormShow(TObject*) {
    LoadSaveSettings(0);
}

void TCNumeRs::FormCloseQuery(TObject*, bool& CanClose) {
    LoadSaveSettings(1);
    CanClose = true;
}

void TCNumeRs::NumClick(TObject*) {
    ValueRange range{};
    range.min = 10;
    range.max = 4000;
    range.decimals = 0;
    // strncpy stops one byte short of the buffer; the last byte stays zero from range{}, so the
    // caption is always terminated.
    std::strncpy(range.caption, "Number", sizeof range.caption - 1);
    const std::string entry = RunKeypad(this, &range, Num->Text());
    // An empty entry, as when the keypad gives nothing back, keeps the current text.
    if (!entry.empty())
        Num->SetText(entry);
}

void TCNumeRs::NumKeyPress(TObject* Sender, char& Key) {
    // Key 13 is Enter. Clearing Key swallows it before the keypad opens.
    if (Key == 13) {
        Key = 0;
        NumClick(Sender);
    }
}

void TCNumeRs::BitBtnClick(TObject*) {
    if (spindle_)
        *spindle_ = StrToIntDef(Sp->Text(), 0);
    if (count_)
        *count_ = StrToIntDef(Num->Text(), 0);
    SetModalResult(mrOk);
}

void TCNumeRs::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}
