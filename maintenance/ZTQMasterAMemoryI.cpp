#include "maintenance/ZTQMasterAMemoryI.h"

#include "core/services/Language.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"

TAMemoryI::TAMemoryI(const std::string& address, int mode, int16_t* word, TComponent* Owner)
    : TForm(Owner), word_(word) {
    BuildAMemoryI(this);
    Tag = mode == 1 ? 1 : 0;
    if (Language)
        Language->TranslateForm(this);
    SetCaption(address);
    Label1->SetCaption(Label1->Caption() + (Tag == 1 ? "(HEX):" : "(DEC):"));
    Ans->SetText(Text(word_ ? *word_ : 0, Tag));
}

int16_t TAMemoryI::Parse(const std::string& text, int mode) {
    const std::string t = Trim(text);
    // All 16 bits of the number are the word's: "FFFF" and -1 are one word.
    return static_cast<int16_t>(StrToIntDef(mode == 1 ? "0x" + t : t, 0));
}

std::string TAMemoryI::Text(int16_t word, int mode) {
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
    if (word_)
        *word_ = Parse(Ans->Text(), Tag);
    SetModalResult(1);
}
