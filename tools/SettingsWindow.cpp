#include "tools/SettingsWindow.h"

#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/StdCtrls.h"

namespace settings {

void AddSpindleItems(TComboBox* box, bool withAll) {
    if (withAll)
        box->Items()->AddObject("ALL", kAllSpindles);
    kit::AddNumberItems(box, true);
}

void RestoreListIndex(TComboBox* box, const std::string& section, const char* key) {
    box->SetItemIndex(kit::ReadListIndex(section, key, box->Items()->Count(), 0));
}

void SaveListIndex(TComboBox* box, const std::string& section, const char* key) {
    if (box->ItemIndex() >= 0)
        WritePrivateProfileString(section, key, IntToStr(box->ItemIndex()), FormsFile());
}

void ShowAtUserLevel1(TControl* button) {
    button->SetVisible(DBase && DBase->IsUserLevel1());
}

void OpenFieldKeypad(TComponent* owner, TObject* sender, std::span<const ValueRange> ranges) {
    auto* edit = dynamic_cast<TEdit*>(sender);
    if (!edit || edit->Tag < 0 || static_cast<std::size_t>(edit->Tag) >= ranges.size())
        return;
    const std::string entry =
        RunKeypad(owner, &ranges[static_cast<std::size_t>(edit->Tag)], edit->Text());
    if (!entry.empty())
        edit->SetText(entry);
}

void FieldKeyPress(TComponent* owner, TObject* sender, char& key,
                   std::span<const ValueRange> ranges) {
    if (key != '\r')
        return;
    key = 0;
    OpenFieldKeypad(owner, sender, ranges);
}

std::array<TBitBtn*, 3> MakeButtonRow(TForm* form, const std::array<const char*, 3>& captions,
                                      int left, int top, int width,
                                      const std::function<void(TObject*)>& onClick) {
    std::array<TBitBtn*, 3> row{};
    for (int i = 0; i < 3; ++i) {
        const std::string name = "BitBtn" + std::to_string(i + 1);
        auto* b =
            MakeControl<TBitBtn>(form, form, name.c_str(), left + i * (width + 6), top, width, 27);
        b->SetCaption(captions[static_cast<std::size_t>(i)]);
        b->Tag = i;
        b->OnClick = onClick;
        row[static_cast<std::size_t>(i)] = b;
    }
    return row;
}

bool RunTransmit(TForm* window, int spindle, Ask ask, const std::function<bool()>& write,
                 int done) {
    if (ask == Ask::Question && !kit::AskTransmit())
        return false;
    const bool ok = write();
    if (ok)
        kit::ShowInfo(done);
    else
        kit::ShowWarning(kit::kCommError);
    kit::LogTransmit(window, spindle);
    return ok;
}

} // namespace settings
