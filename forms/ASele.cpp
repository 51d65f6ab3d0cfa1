// Form description of the number selection dialog.
#include "core/services/ZTQMasterASele.h"
#include "platform/ui/UI.h"

#include <string>

void BuildASele(TASele* f) {
    f->SetName("ASele");
    f->SetCaption("Number selection");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    // A 12 px left margin, ten 44 px columns and a 9 px right margin give 461 px.
    f->SetClientWidth(12 + 44 * 10 + 9);

    f->Panel1 = new TPanel(f);
    f->Panel1->SetName("Panel1");
    f->Panel1->SetParent(f);
    f->Panel1->SetAlign(alTop);
    f->Panel1->SetCaption("");
    // Seven 32 px rows plus 12 px margins give 248 px, enough for 65 buttons in rows of ten (the
    // last row holds five).
    f->Panel1->SetHeight(12 + 32 * 7 + 12);
    for (int k = 1; k <= 65; ++k) {
        auto* b = new TSpeedButton(f);
        b->SetName("SpeedButton" + std::to_string(k));
        b->SetParent(f->Panel1);
        // Button k goes to column (k-1)%10 and row (k-1)/10; k = 65 sits at x 188, y 204.
        b->SetBounds(12 + 44 * ((k - 1) % 10), 12 + 32 * ((k - 1) / 10), 41, 29);
        // One shared group with all-up allowed: at most one number is down, and none may be.
        b->SetGroupIndex(1);
        b->SetAllowAllUp(true);
        // Captions are always two digits: "01" to "65".
        b->SetCaption((k < 10 ? "0" : "") + std::to_string(k));
        // All buttons start hidden, as does OK below, so nothing shows until the form's own code
        // makes it visible.
        b->SetVisible(false);
        b->OnClick = [f](TObject* s) { f->SpeedButtonClick(s); };
        // SpeedButtons is indexed by the number itself, 1..65.
        f->SpeedButtons[static_cast<size_t>(k)] = b;
    }

    f->Panel2 = new TPanel(f);
    f->Panel2->SetName("Panel2");
    f->Panel2->SetParent(f);
    f->Panel2->SetAlign(alTop);
    f->Panel2->SetCaption("");
    f->Panel2->SetHeight(38);
    f->BitBtn1 = new TBitBtn(f);
    f->BitBtn1->SetName("BitBtn1");
    f->BitBtn1->SetParent(f->Panel2);
    f->BitBtn1->SetCaption("OK");
    f->BitBtn1->SetDefault(true);
    f->BitBtn1->SetBounds(140, 6, 90, 26);
    f->BitBtn1->SetVisible(false);
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
    f->BitBtn2 = new TBitBtn(f);
    f->BitBtn2->SetName("BitBtn2");
    f->BitBtn2->SetParent(f->Panel2);
    // Cancel gets no click handler here; it acts only through its kind.
    f->BitBtn2->SetKind(bkCancel);
    f->BitBtn2->SetCaption("Cancel");
    f->BitBtn2->SetBounds(240, 6, 90, 26);

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnKeyPress = [f](TObject* s, char& k) { f->FormKeyPress(s, k); };
    f->Loaded();
}
