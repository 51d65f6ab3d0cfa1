// "Folder": the data folder into which the collection writes its files.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <string>

class TLabel;
class TEdit;
class TBitBtn;

class TCFold : public TForm {
public:
    // `dataFolder` is the store's data folder; OK writes it directly.
    TCFold(TComponent* Owner, std::string& dataFolder);

    TLabel* Label1 = nullptr; // "Data save folder:"
    TEdit* DataSave = nullptr;
    TBitBtn* BitBtn1 = nullptr; // "..." (tag 0)
    // The tool table folder is laid out but hidden and does nothing.
    TLabel* Label2 = nullptr; // "Tool table folder:"
    TEdit* ToolTable = nullptr;
    TBitBtn* BitBtn2 = nullptr; // "..." (tag 1)
    TBitBtn* BitBtn3 = nullptr; // OK (tag 2)
    TBitBtn* BitBtn4 = nullptr; // Cancel (tag 3)

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    // Its place in "Forms.gin", as the close keeps it.
    void SaveSettings();
    void BitBtnClick(TObject* Sender);

    // Takes the field's folder, creating it when missing; false (message 29
    // shown, nothing changed) when it cannot be created.
    bool AcceptFolder();

private:
    std::string& dataFolder_;
};

void BuildCFold(TCFold* f);

extern FormRef<TCFold> CFold;
