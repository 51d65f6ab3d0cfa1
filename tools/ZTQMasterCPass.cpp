/*
 * Holds the user level in DBase and the level-2 password in "Forms.gin". The window opens with
 * only the user tab. OK there runs SwitchLevel, which checks the password through Admits and then
 * shows the password tab (All operations only) and the start tab, with as many level names as the
 * new level may choose. registered_ holds the stored hash or the default, and pas2Edited_ tells
 * the save whether Pas2 holds a new password. Both the password OK and the close go through
 * LoadSaveSettings(1).
 */
#include "tools/ZTQMasterCPass.h"

#include "core/services/WindowKit.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/PasswordHash.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tools/SettingsWindow.h"

#include <cstddef>

FormRef<TCPass> CPass;

namespace {

constexpr const char* kPassSection = "CPass";
constexpr const char* kPasswordKey = "Level2Password";
constexpr int kMonitorOnly = 0;
constexpr int kAllOperations = 1;
constexpr int kLevels = 2;
// Warning: the password is incorrect.
constexpr int kWrongPassword = 30;

} // namespace

TCPass::TCPass(TComponent* Owner) : TForm(Owner) {
    BuildCPass(this);
    settings::BecomeSettingsWindow(this, nullptr, false);
    // The names as translated, for refilling Sta.
    for (int i = 0; i < Sta->Items()->Count(); ++i)
        levelNames_.push_back(Sta->Items()->Strings(i));
}

void TCPass::FormShow(TObject*) {
    LoadSaveSettings(0);
    // The password and start tabs stay hidden until an OK succeeds, even for a user already at All
    // operations.
    TabSheet2->SetTabVisible(false);
    TabSheet3->SetTabVisible(false);
    const int level = DBase ? DBase->UserLevel : kMonitorOnly;
    // Any stored level other than All operations is shown as Monitor only.
    Usr->SetItemIndex(level == kAllOperations ? kAllOperations : kMonitorOnly);
    UsrClick(Usr);
}

void TCPass::FormCloseQuery(TObject*, bool&) {
    LoadSaveSettings(1);
}

void TCPass::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCPass::SaveSettings() {
    SavePlacement(this, kPassSection);
}

bool TCPass::LoadSaveSettings(int mode) {
    const std::string file = FormsFile();
    if (mode == 0) {
        RestorePlacement(this, kPassSection);
        const bool stored = ProfileKeyExists(kPassSection, kPasswordKey, file);
        registered_ = GetPrivateProfileString(kPassSection, kPasswordKey, kDefaultPassword, file);
        if (stored) {
            // An older program kept the password itself: it is replaced by
            // its hash.
            if (!IsPasswordHash(registered_)) {
                const std::string hash = HashPassword(registered_);
                // registered_ takes the hash only once it is written, so a failed write keeps the
                // clear text and Admits still compares it directly.
                if (!hash.empty() &&
                    WritePrivateProfileString(kPassSection, kPasswordKey, hash, file))
                    registered_ = hash;
            }
        }
        Pas2->Clear();
        // pas2Edited_ is reset after the clear, so the clear itself never counts as an edit.
        pas2Edited_ = false;
        return true;
    }
    SaveSettings();
    // Without an edit the stored password is left alone, so closing never rehashes or overwrites
    // it.
    if (!pas2Edited_)
        return true;
    const std::string hash = HashPassword(Pas2->Text());
    if (hash.empty() || !WritePrivateProfileString(kPassSection, kPasswordKey, hash, file))
        return false;
    registered_ = hash;
    pas2Edited_ = false;
    return true;
}

bool TCPass::Admits(const std::string& password) const {
    if (IsPasswordHash(registered_))
        return VerifyPassword(password, registered_);
    // The default, or an older clear text whose hash could not be stored.
    return SameSecret(password, registered_);
}

void TCPass::FillStartLevels(int count) {
    Sta->Items()->BeginUpdate();
    Sta->Items()->Clear();
    // The count is capped at the number of names read in the constructor.
    for (int i = 0; i < count && i < static_cast<int>(levelNames_.size()); ++i)
        Sta->Items()->Add(levelNames_[static_cast<std::size_t>(i)]);
    Sta->Items()->EndUpdate();
}

void TCPass::UsrClick(TObject*) {
    const bool all = Usr->ItemIndex() == kAllOperations;
    Label1->SetVisible(all);
    Pas->SetVisible(all);
}

void TCPass::Pas2Change(TObject*) {
    pas2Edited_ = true;
}

void TCPass::SwitchLevel() {
    const int level = Usr->ItemIndex();
    if (level == kMonitorOnly) {
        TabSheet2->SetTabVisible(false);
        Label2->SetVisible(false);
        Pas2->SetVisible(false);
        // Monitor only needs no password, and it may choose only itself as the start level.
        FillStartLevels(1);
    } else if (level == kAllOperations) {
        // A wrong password leaves DBase's level unchanged and hides the two tabs again.
        if (!Admits(Pas->Text())) {
            kit::ShowWarning(kWrongPassword);
            TabSheet2->SetTabVisible(false);
            TabSheet3->SetTabVisible(false);
            return;
        }
        Label2->SetVisible(true);
        Pas2->SetVisible(true);
        FillStartLevels(kLevels);
    } else {
        // With no mode selected, nothing changes.
        return;
    }
    if (DBase)
        DBase->UserLevel = level;
    TabSheet2->SetTabVisible(level == kAllOperations);
    TabSheet3->SetTabVisible(true);
    const int start = DBase ? DBase->StartLevel : kMonitorOnly;
    // A stored start level outside the refilled list falls back to Monitor only: with start 1 and
    // a single name, index 0 is chosen.
    Sta->SetItemIndex(start >= 0 && start < Sta->Items()->Count() ? start : kMonitorOnly);
}

void TCPass::RegisterPassword() {
    if (LoadSaveSettings(1))
        kit::ShowInfo(settings::kSettingsStored);
    else
        kit::ShowFileWarning(FormsFile());
}

void TCPass::StoreStartLevel() {
    const int level = Sta->ItemIndex();
    if (level < 0)
        return;
    if (DBase)
        DBase->StartLevel = level;
    // The store never writes this key: it is written here at once.
    const std::string file = TDBase::MainSettingsFile();
    if (WritePrivateProfileString("System", "UserLevel", IntToStr(level), file))
        kit::ShowInfo(settings::kSettingsStored);
    else
        kit::ShowFileWarning(file);
}

void TCPass::BitBtnClick(TObject* Sender) {
    // Buttons are told apart by identity, not by Tag.
    const auto* button = dynamic_cast<TComponent*>(Sender);
    if (button == BitBtn1)
        SwitchLevel();
    else if (button == BitBtn2)
        RegisterPassword();
    else if (button == BitBtn3)
        StoreStartLevel();
    else if (button == BitBtn4)
        Close();
}
