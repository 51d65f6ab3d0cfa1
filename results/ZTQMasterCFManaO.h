// "Optimization": prunes the memo list of one file kind now, and sets whether
// a memo list is pruned at every start. The file manager's memo lists are
// saved before and loaded again after the pruning.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <functional>

class TLabel;
class TComboBox;
class TCheckBox;
class TBitBtn;
class TStringItems;

// What the open file manager lends the dialog.
struct MemoListCallbacks {
    // Its memo lists to their files; false (after its warning) when one
    // could not be written: then nothing is pruned or loaded again.
    std::function<bool()> saveAll;
    std::function<void()> loadAll; // its memo lists from their files
};

class TCFManaO : public TForm {
public:
    // `kinds`: the file manager's kind list (display names, each with its
    // kind bit as the item's number). Empty callbacks are not called.
    TCFManaO(TComponent* Owner, const TStringItems* kinds, MemoListCallbacks callbacks);

    TLabel* Label1 = nullptr; // "File type:"
    TComboBox* Syu = nullptr;
    TCheckBox* Ows = nullptr;   // "Optimization when starting"
    TBitBtn* BitBtn1 = nullptr; // Start (tag 0)
    TBitBtn* BitBtn2 = nullptr; // Close (tag 1)

    void FormShow(TObject* Sender);
    void BitBtnClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

    // The kind bit chosen; 0 when none is.
    unsigned SelectedKind() const;

private:
    MemoListCallbacks callbacks_;
};

void BuildCFManaO(TCFManaO* f);

// The kind bit of the chosen item of a kind list (the file manager's and the
// dialog's); 0 when nothing, or an item without a kind bit, is chosen.
unsigned ChosenFileKind(TComboBox* kinds);

extern FormRef<TCFManaO> CFManaO;
