// The value entry of memory control: one word in decimal or hexadecimal,
// the address in the caption.
#pragma once

#include "platform/ui/Forms.h"

#include <cstdint>
#include <string>

class TBitBtn;
class TEdit;
class TLabel;

class TAMemoryI : public TForm {
public:
    // `mode` 0 decimal, 1 hexadecimal (kept in Tag). OK stores the entry in
    // `word` and ends with 1, or warns and stays open when the entry is no
    // word; Escape ends with 2 and stores nothing.
    TAMemoryI(const std::string& address, int mode, int16_t* word, TComponent* Owner);

    TLabel* Label1 = nullptr;   // "Data(DEC):" or "Data(HEX):"
    TEdit* Ans = nullptr;       // the word, signed decimal or four hex digits
    TBitBtn* BitBtn1 = nullptr; // OK

    void FormShow(TObject* Sender);
    void FormKeyPress(TObject* Sender, char& Key);
    void BitBtnClick(TObject* Sender);

    // What an entry stands for in a mode: its word, or the warning that
    // refuses it (12 for a text that is no number, 13 for a number no
    // 16-bit word holds).
    struct Entry {
        int16_t word = 0;
        int refusal = 0;
    };
    static Entry Parse(const std::string& text, int mode);
    // The text of a word in a mode.
    static std::string Text(int16_t word, int mode);

private:
    int16_t* word_;
};

void BuildAMemoryI(TAMemoryI* f);
