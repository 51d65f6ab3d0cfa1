/*
 * A modal entry of one 16-bit word: the constructor shows the caller's word in the chosen mode,
 * Parse turns the edited text into a word or a refusal, and OK stores that word through the
 * caller's pointer before closing with 1.
 */
#include "maintenance/ZTQMasterAMemoryI.h"

#include "core/services/Language.h"
#include "core/services/WindowKit.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"

#include <cstdint>
#include <optional>

TAMemoryI::TAMemoryI(const std::string& address, int mode, int16_t* word, TComponent* Owner)
    : TForm(Owner), word_(word) {
    BuildAMemoryI(this);
    // Any mode other than 1 is treated as decimal.
    Tag = mode == 1 ? 1 : 0;
    if (Language)
        Language->TranslateForm(this);
    SetCaption(address);
    Label1->SetCaption(Label1->Caption() + (Tag == 1 ? "(HEX):" : "(DEC):"));
    Ans->SetText(Text(word_ ? *word_ : 0, Tag));
}

TAMemoryI::Entry TAMemoryI::Parse(const std::string& text, int mode) {
    const std::string t = Trim(text);
    // HEX takes the digits alone: "0x10" is no number there.
    const std::optional<std::int64_t> number = TryStrToInt64(mode == 1 ? "0x" + t : t);
    if (!number)
        return {0, kit::kInputError};
    // All 16 bits of the number are the word's: "FFFF" and -1 are one word.
    if (*number < (mode == 1 ? 0 : -32768) || *number > 0xFFFF)
        return {0, kit::kOutOfRange};
    return {static_cast<int16_t>(*number), 0};
}

std::string TAMemoryI::Text(int16_t word, int mode) {
    // Hex shows the bit pattern in four upper-case digits, so -1 gives "FFFF".
    return mode == 1 ? Format("%04X", static_cast<unsigned>(static_cast<uint16_t>(word)))
                     : IntToStr(word);
}

void TAMemoryI::FormShow(TObject*) {
    Ans->SetFocus();
    Ans->SelectAll();
}

void TAMemoryI::FormKeyPress(TObject*, char& Key) {
    if (Key != 27)
        return;
    Key = 0;
    SetModalResult(2);
}

void TAMemoryI::BitBtnClick(TObject*) {
    const Entry entry = Parse(Ans->Text(), Tag);
    if (entry.refusal) {
        // Nothing is written for a text the controller's word cannot take.
        kit::ShowWarning(entry.refusal);
        Ans->SetFocus();
        return;
    }
    // With a null pointer the entry is still checked, but nothing is stored.
    if (word_)
        *word_ = entry.word;
    SetModalResult(1);
}
