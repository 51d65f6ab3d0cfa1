// "Receive/Del": the zones a spindle holds; picks one to receive and deletes
// zones in the controller.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

class TBitBtn;
class TComboBox;
class TLabel;
class TListView;
class TPanel;
class TStatusBar;

class TCZoneR : public TForm {
public:
    // `zone` gets the zone chosen for receiving (result 1).
    TCZoneR(TComponent* Owner, int spindle, int* zone);

    // Controls (form description in forms/CZoneR.cpp).
    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr; // "SP No.:"
    TComboBox* Sp_ = nullptr; // left empty
    TListView* ListView = nullptr;
    TBitBtn* BitBtn1 = nullptr; // "Receive"
    TBitBtn* BitBtn2 = nullptr; // "Delete"
    TBitBtn* BitBtn3 = nullptr; // "Cancel"
    TStatusBar* StatusBar = nullptr;

    void FormShow(TObject* Sender);
    void BitBtnClick(TObject* Sender);
    void ListViewDblClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

private:
    void ReceiveSelected();
    void DeleteSelected();
    int spindle_;
    int* zone_;
};

// The form description (forms/CZoneR.cpp).
void BuildCZoneR(TCZoneR* f);

extern FormRef<TCZoneR> CZoneR;
