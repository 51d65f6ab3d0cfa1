// "Input": a one-line text dialog of the file manager (a new file name or a
// memo). It edits the caller's text and writes it back only on OK.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <string>

class TEdit;
class TBitBtn;

class TCFManaI : public TForm {
public:
    TCFManaI(TComponent* Owner, std::string* text);

    TEdit* Edit1 = nullptr;
    TBitBtn* BitBtn1 = nullptr; // OK
    TBitBtn* BitBtn2 = nullptr; // Cancel

    void FormShow(TObject* Sender);
    void BitBtnClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

private:
    std::string* text_;
};

void BuildCFManaI(TCFManaI* f);

extern FormRef<TCFManaI> CFManaI;
