// Form description of the wait dialog.
#include "core/services/ZTQMasterAWait.h"
#include "platform/ui/UI.h"

// parts is a bit mask: bit 0 shows the message panel, bits 1 and 2 show the two progress bars, and
// bit 3 shows Cancel. The client height is the sum of the shown panels, so parts 0x5 gives 42 + 26
// = 68 px.
void BuildAWait(TAWait* f, int parts) {
    constexpr int kWidth = 320;
    f->SetName("AWait");
    f->SetCaption("During processing...");
    f->SetBorderStyle(bsDialog);
    // No border icons, so the title bar offers no close button.
    f->SetBorderIcons(0);
    f->SetFormStyle(fsStayOnTop);
    f->SetPosition(poMainFormCenter);
    f->SetKeyPreview(true);

    auto panel = [f](const char* name, int height) {
        auto* p = new TPanel(f);
        p->SetName(name);
        p->SetParent(f);
        p->SetAlign(alTop);
        p->SetBevelOuter(bvNone);
        p->SetHeight(height);
        p->SetCaption("");
        return p;
    };
    auto bar = [f](TPanel* parent, const char* name) {
        auto* b = new TProgressBar(f);
        b->SetName(name);
        b->SetParent(parent);
        // Bars keep 12 px margins across the 320 px width and run from 0 to 100.
        b->SetBounds(12, 4, kWidth - 24, 18);
        b->SetMin(0);
        b->SetMax(100);
        b->Smooth = true;
        return b;
    };
    // Both labels are parented to P1, so P1 must exist before this lambda is called.
    auto label = [f](const char* name, TColor color, bool transparent) {
        auto* l = new TLabel(f);
        l->SetName(name);
        l->SetParent(f->P1);
        l->SetBounds(12, 8, kWidth - 24, 26);
        l->SetAlignment(taCenter);
        l->SetCaption("Please wait for a while.");
        l->SetTransparent(transparent);
        l->SetParentFont(false);
        l->Font()->SetName("Arial");
        // A negative height sets the character height in pixels.
        l->Font()->SetHeight(-21);
        l->Font()->SetColor(color);
        return l;
    };

    int height = 0;
    f->P1 = panel("P1", 42);
    // Msg2 lies on the same bounds as Msg1, red and transparent over it.
    f->Msg1 = label("Msg1", clBlack, false);
    f->Msg2 = label("Msg2", clRed, true);
    // Panels are aligned to the top in creation order, so P1..P4 stack in that order.
    f->P2 = panel("P2", 26);
    f->Pb1 = bar(f->P2, "Pb1");
    f->P3 = panel("P3", 26);
    f->Pb2 = bar(f->P3, "Pb2");
    f->P4 = panel("P4", 40);
    f->BitBtn1 = new TBitBtn(f);
    f->BitBtn1->SetName("BitBtn1");
    f->BitBtn1->SetParent(f->P4);
    f->BitBtn1->SetCaption("Cancel");
    // Centered: (320 - 90) / 2 = 115.
    f->BitBtn1->SetBounds((kWidth - 90) / 2, 6, 90, 28);
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtnClick(s); };

    TPanel* panels[4] = {f->P1, f->P2, f->P3, f->P4};
    for (int i = 0; i < 4; ++i) {
        const bool shown = (parts & (1 << i)) != 0;
        panels[i]->SetVisible(shown);
        if (shown)
            height += panels[i]->Height();
    }
    f->SetClientWidth(kWidth);
    f->SetClientHeight(height);

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnKeyPress = [f](TObject* s, char& k) { f->FormKeyPress(s, k); };
    f->Loaded();
}
