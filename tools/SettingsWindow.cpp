/*
 * Builds and drives the controller settings windows: it fills the spindle list, translates and
 * shows the window, keeps its placement and chosen spindle, builds the three-button row and runs a
 * transmit. A window calls BecomeSettingsWindow when it is created, RestoreSettings when it is
 * shown and SaveSettings when it closes. ButtonRowClick dispatches on the Tags 0..2 that
 * MakeButtonRow gives, so the two must agree.
 */
#include "tools/SettingsWindow.h"

#include "core/services/Language.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/StdCtrls.h"

namespace settings {

void BecomeSettingsWindow(TForm* window, TComboBox* spindles, bool withAll) {
    if (spindles) {
        if (withAll)
            spindles->Items()->AddObject("ALL", kAllSpindles);
        kit::AddNumberItems(spindles, true);
    }
    if (Language)
        Language->TranslateForm(window);
    window->SetFormStyle(fsMDIChild);
    window->Show();
}

void RestoreSettings(TForm* window, const std::string& section, TComboBox* spindles,
                     const char* key, TControl* transmit) {
    RestorePlacement(window, section);
    // The stored index is checked against the list's current count, so an index saved with a
    // longer list falls back to item 0.
    spindles->SetItemIndex(kit::ReadListIndex(section, key, spindles->Items()->Count(), 0));
    transmit->SetVisible(DBase && DBase->IsUserLevel1());
}

void SaveSettings(TForm* window, const std::string& section, TComboBox* spindles, const char* key) {
    SavePlacement(window, section);
    // With nothing selected (index -1), nothing is written and the last stored index stays.
    if (spindles->ItemIndex() >= 0)
        WritePrivateProfileString(section, key, IntToStr(spindles->ItemIndex()), FormsFile());
}

void MakeButtonRow(TForm* form, const std::array<TBitBtn**, 3>& slots,
                   const std::array<const char*, 3>& captions, int left, int top, int width,
                   const std::function<void(TObject*)>& onClick) {
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string name = "BitBtn" + std::to_string(i + 1);
        auto* b = MakeControl<TBitBtn>(form, form, name.c_str(),
                                       left + static_cast<int>(i) * (width + 6), top, width, 27);
        b->SetCaption(captions[i]);
        b->Tag = static_cast<int>(i);
        b->OnClick = onClick;
        *slots[i] = b;
    }
}

void ButtonRowClick(TForm* window, TObject* sender, const std::function<void()>& transmit,
                    const std::function<void()>& receive) {
    auto* button = dynamic_cast<TComponent*>(sender);
    if (!button)
        return;
    if (button->Tag == 0)
        transmit();
    else if (button->Tag == 1)
        receive();
    else if (button->Tag == 2)
        window->Close();
}

bool RunTransmit(TForm* window, int spindle, Ask ask, const std::function<bool()>& write,
                 int done) {
    // Only Ask::Question asks; a declined question returns before anything is written or logged.
    if (ask == Ask::Question && !kit::AskTransmit())
        return false;
    const bool ok = write();
    if (ok)
        kit::ShowInfo(done);
    else
        kit::ShowWarning(kit::kCommError);
    // The history line is written after both a good and a failed write.
    kit::LogTransmit(window, spindle);
    return ok;
}

} // namespace settings
