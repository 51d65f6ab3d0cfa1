/*
 * Backs the frame-code setting dialog. The caller's codes are shown as comma-separated hexadecimal
 * text, and OK parses both edits back into the same FrameCodes.
 */
#include "maintenance/ZTQMasterCSemoS.h"

#include "core/services/Language.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/Strings.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>

FormRef<TCSemoS> CSemoS;

TCSemoS::TCSemoS(TComponent* Owner) : TForm(Owner) {
    BuildCSemoS(this);
}

TCSemoS* TCSemoS::CreateForCodes(TComponent* Owner, FrameCodes* codes) {
    auto* d = new TCSemoS(Owner);
    d->codes_ = codes;
    // Without codes the edits keep their built text and OK changes nothing.
    if (codes) {
        d->Hed->SetText(CodesText(codes->Hed, codes->HedCount));
        d->Ter->SetText(CodesText(codes->Ter, codes->TerCount));
    }
    if (Language)
        Language->TranslateForm(d);
    return d;
}

std::string TCSemoS::CodesText(const uint8_t* codes, int count) {
    std::string text;
    for (int i = 0; i < std::clamp(count, 0, FrameCodes::kMax); ++i)
        text += Format("%2.2X,", codes[i]);
    if (!text.empty())
        text.pop_back();
    return text;
}

int TCSemoS::ParseCodes(const std::string& text, uint8_t out[FrameCodes::kMax]) {
    const std::vector<std::string> items = SplitCommaText(text);
    const int count = std::min(static_cast<int>(items.size()), FrameCodes::kMax);
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>(StrToIntDef("0x" + items[static_cast<size_t>(i)], 0) & 0xFF);
    return count;
}

void TCSemoS::BitBtn1Click(TObject*) {
    if (codes_) {
        *codes_ = FrameCodes{};
        codes_->HedCount = ParseCodes(Hed->Text(), codes_->Hed);
        codes_->TerCount = ParseCodes(Ter->Text(), codes_->Ter);
    }
    SetModalResult(mrOk);
}
