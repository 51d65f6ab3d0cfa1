/*
 * Lets the user choose the data folder. Show restores the window's placement and fills the field
 * from the caller's folder string. "..." (tag 0) browses for a folder into the field. OK (tag 2)
 * takes the field only when the folder exists or can be created; Cancel (tag 3) closes without
 * changes. Every close saves the placement.
 */
#include "results/ZTQMasterCFold.h"

#include "core/services/Language.h"
#include "platform/Files.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"

FormRef<TCFold> CFold;

namespace {

constexpr const char* kFoldSection = "CFold";
constexpr int kFolderNotCreated = 29;

} // namespace

// dataFolder_ is a reference, so the caller's string must outlive the window.
TCFold::TCFold(TComponent* Owner, std::string& dataFolder) : TForm(Owner), dataFolder_(dataFolder) {
    BuildCFold(this);
    if (Language)
        Language->TranslateForm(this);
    SetFormStyle(fsMDIChild);
    Show();
}

void TCFold::FormShow(TObject*) {
    RestorePlacement(this, kFoldSection);
    DataSave->SetText(dataFolder_);
}

void TCFold::FormClose(TObject*, TCloseAction& Action) {
    SaveSettings();
    Action = caFree;
}

void TCFold::SaveSettings() {
    SavePlacement(this, kFoldSection);
}

bool TCFold::AcceptFolder() {
    const std::string folder = DataSave->Text();
    if (folder.empty() || (!DirectoryExists(folder) && !ForceDirectories(folder))) {
        if (Msge)
            Msge->ShowWarningMessage(kFolderNotCreated);
        return false;
    }
    // The collected-file names and the file manager read the folder anew
    // each time, so the next file already goes here.
    dataFolder_ = folder.back() == '/' ? folder : folder + '/';
    return true;
}

void TCFold::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    switch (button->Tag) {
    case 0: {
        // When there is no shared Utils, a local TUtils serves for this one browse.
        TUtils fallback;
        TUtils& utils = Utils ? *Utils : fallback;
        const std::string chosen = utils.BrowseForFolder(this, "Select folder", DataSave->Text());
        if (!chosen.empty())
            DataSave->SetText(chosen);
        break;
    }
    case 2:
        if (AcceptFolder())
            Close();
        break;
    case 3:
        Close();
        break;
    default: // the hidden tool table folder does nothing
        break;
    }
}
