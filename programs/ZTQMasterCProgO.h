// The program editor's "Option" dialog: whether the checker holds loads to
// the tool's maximum load.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

class TCheckBox;
class TBitBtn;

class TCProgO : public TForm {
public:
    // Edits *loadInputCheck (1 or 0) on OK; frees itself when closed.
    TCProgO(TComponent* owner, int* loadInputCheck);

    TCheckBox* LoadInputCheck = nullptr;
    TBitBtn* BitBtn1 = nullptr; // OK

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void BitBtn1Click(TObject* Sender);

private:
    int* flag_;
};

void BuildCProgO(TCProgO* f);

extern FormRef<TCProgO> CProgO;
