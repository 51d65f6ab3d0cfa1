// "Setting" of the serial monitor: the header and terminal codes that cut
// the frames, edited as two-digit hexadecimal codes separated by commas.
#pragma once

#include "maintenance/ZTQMasterCSemo.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <cstdint>
#include <string>

class TBitBtn;
class TEdit;
class TLabel;

class TCSemoS : public TForm {
public:
    // The dialog on the caller's codes, which OK replaces in place; the
    // caller shows it modally.
    static TCSemoS* CreateForCodes(TComponent* Owner, FrameCodes* codes);

    static constexpr int kMaxText = 48;

    TLabel* Label1 = nullptr;   // "Header code:"
    TEdit* Hed = nullptr;       // at most 48 characters
    TLabel* Label2 = nullptr;   // "Terminal code:"
    TEdit* Ter = nullptr;       // at most 48 characters
    TBitBtn* BitBtn1 = nullptr; // "OK"
    TBitBtn* BitBtn2 = nullptr; // "Cancel"

    void BitBtn1Click(TObject* Sender);

    // "02,06,15": each code as two hexadecimal digits.
    static std::string CodesText(const uint8_t* codes, int count);
    // The items of a comma list as codes (an item that is no hexadecimal
    // number gives 0); the first 16 items at most. Answers their number.
    static int ParseCodes(const std::string& text, uint8_t out[FrameCodes::kMax]);

private:
    explicit TCSemoS(TComponent* Owner);
    FrameCodes* codes_ = nullptr;
};

void BuildCSemoS(TCSemoS* f);

extern FormRef<TCSemoS> CSemoS;
