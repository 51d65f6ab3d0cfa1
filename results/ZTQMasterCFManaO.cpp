/*
 * Prunes the memo list of one file kind on demand, and stores the kind and the start flag in
 * DBase->Maintenance. The constructor copies the file manager's kind names, each with its kind
 * bit, into Syu, and show selects the stored kind. Start (tag 0) saves the manager's lists through
 * saveAll, runs DBase->FileManage for the kind, then reloads the lists through loadAll. Close (tag
 * 1) stores the checkbox and any chosen kind, then closes.
 */
#include "results/ZTQMasterCFManaO.h"

#include "core/services/Language.h"
#include "core/store/DBase.h"
#include "core/store/DBaseMaintenance.h"
#include "platform/ui/StdCtrls.h"

FormRef<TCFManaO> CFManaO;

namespace {

constexpr int kMessageTransferDone = 8;
constexpr int kMessageInputError = 12;
constexpr int kMessageAskOptimize = 98;

} // namespace

TCFManaO::TCFManaO(TComponent* Owner, const TStringItems* kinds, MemoListCallbacks callbacks)
    : TForm(Owner), callbacks_(std::move(callbacks)) {
    BuildCFManaO(this);
    if (Language)
        Language->TranslateForm(this);
    if (kinds)
        for (int i = 0; i < kinds->Count(); ++i)
            Syu->Items()->AddObject(kinds->Strings(i), kinds->Objects(i));
}

unsigned ChosenFileKind(TComboBox* kinds) {
    const int i = kinds ? kinds->ItemIndex() : -1;
    if (i < 0)
        return 0;
    // Each item's object holds its kind bit; a value that FileKindIndex rejects, such as an item
    // added without one, counts as no choice.
    const auto bit = static_cast<unsigned>(kinds->Items()->Objects(i));
    return FileKindIndex(bit) < 0 ? 0 : bit;
}

unsigned TCFManaO::SelectedKind() const {
    return ChosenFileKind(Syu);
}

void TCFManaO::FormShow(TObject*) {
    if (!DBase)
        return;
    Ows->SetChecked(DBase->Maintenance[kMaintOptimizationStarting] != 0);
    const auto stored = static_cast<unsigned>(DBase->Maintenance[kMaintOptimizationFileType]);
    // A stored value that is no kind bit chooses nothing.
    Syu->SetItemIndex(FileKindIndex(stored) < 0
                          ? -1
                          : Syu->Items()->IndexOfObject(static_cast<std::intptr_t>(stored)));
}

void TCFManaO::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    const unsigned kind = SelectedKind();
    if (button->Tag == 0) {
        // Start: prune the chosen kind's memo list now.
        if (kind == 0) {
            if (Msge)
                Msge->ShowWarningMessage(kMessageInputError);
            return;
        }
        // Without Msge the question cannot be asked, so nothing is pruned.
        if (!Msge || Msge->AskMessage(kMessageAskOptimize) != IDYES)
            return;
        // Loading the lists again would drop memos that are only in memory.
        if (callbacks_.saveAll && !callbacks_.saveAll())
            return;
        // The manager's lists are loaded again after the store's pass so that its window shows the
        // pruned memos.
        if (DBase)
            DBase->FileManage(kind);
        if (callbacks_.loadAll)
            callbacks_.loadAll();
        // Msge is not null here, because the question above returns when it is missing.
        Msge->ShowInfoMessage(kMessageTransferDone);
    } else if (button->Tag == 1) {
        if (DBase) {
            DBase->Maintenance[kMaintOptimizationStarting] = Ows->Checked() ? 1 : 0;
            // Without a chosen kind the stored one stays.
            if (kind != 0)
                DBase->Maintenance[kMaintOptimizationFileType] = static_cast<std::int32_t>(kind);
        }
        SetModalResult(mrOk);
    }
}

void TCFManaO::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}
