// "Manual": the four manual scale limits of the zone editor's chart.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

class TBitBtn;
class TEdit;
class TLabel;

class TCZoneOm : public TForm {
public:
    // `limits`: load minimum, load maximum, stroke minimum, stroke maximum;
    // written on OK only.
    TCZoneOm(TComponent* Owner, float (*limits)[4]);

    // Controls (form description in forms/CZoneOm.cpp).
    TLabel* Label1 = nullptr; // "Load max"
    TEdit* LMax = nullptr;
    TLabel* Label2 = nullptr; // "Load min"
    TEdit* LMin = nullptr;
    TLabel* Label3 = nullptr; // "Stroke min"
    TEdit* SMin = nullptr;
    TLabel* Label4 = nullptr; // "Stroke max"
    TEdit* SMax = nullptr;
    TBitBtn* BitBtn1 = nullptr; // "OK"
    TBitBtn* BitBtn2 = nullptr; // "Cancel"

    void FormShow(TObject* Sender);
    void EditClick(TObject* Sender);
    void EditKeyPress(TObject* Sender, char& Key);
    void BitBtn1Click(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

private:
    float (*limits_)[4];
};

// The form description (forms/CZoneOm.cpp).
void BuildCZoneOm(TCZoneOm* f);

extern FormRef<TCZoneOm> CZoneOm;
