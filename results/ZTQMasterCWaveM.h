// "Manual": the manual scale of one chart of the wave window (the Y and X
// limits, the X scale mode and the "X All CH" flag of its scale record).
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

struct ChartScale;
class TPanel;
class TLabel;
class TEdit;
class TComboBox;
class TCheckBox;
class TBitBtn;

class TCWaveM : public TForm {
public:
    // Keeps the record; it is read when shown and written only on OK.
    TCWaveM(TComponent* Owner, ChartScale* record);

    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr; // "Input the scale of X and Y "
    TLabel* Label2 = nullptr; // "X scale:"
    TEdit* YMax = nullptr;
    TEdit* YMin = nullptr;
    TEdit* XMin = nullptr;
    TEdit* XMax = nullptr;
    TComboBox* XAuto = nullptr; // "Manual", "Auto", "Data"
    TCheckBox* All = nullptr;   // "X All CH"
    TBitBtn* BitBtn1 = nullptr; // OK
    TBitBtn* BitBtn2 = nullptr; // Cancel

    void FormShow(TObject* Sender);
    void EditClick(TObject* Sender);
    void EditKeyPress(TObject* Sender, char& Key);
    void BitBtnClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

private:
    ChartScale* record_;
};

void BuildCWaveM(TCWaveM* f);

extern FormRef<TCWaveM> CWaveM;
