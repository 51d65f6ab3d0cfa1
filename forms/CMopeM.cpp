// Form description of "Program execute - multi" and its policy dialog.
#include "platform/ui/UI.h"
#include "programs/ZTQMasterCMopeM.h"

namespace {

// There are 21 entries shared by both interval lists. Steps are 1 up to 10, then 2 up to 20, then
// 25, 30, 40, 50 and 100. From index 11 on, the index no longer equals the value: index 11 is "12"
// and index 20 is "100".
const char* const kIntervals[] = {"0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
                                  "12", "14", "16", "18", "20", "25", "30", "40", "50", "100"};

TLabel* MakeMopeMLabel(TForm* f, const char* name, const char* caption, int left, int top) {
    auto* l = MakeControl<TLabel>(f, f, name, left, top, 150, 17);
    l->SetCaption(caption);
    return l;
}

// Each interval list is a drop-down list, so only kIntervals values can be chosen; 12 of the 21
// show at once.
TComboBox* MakeIntervalList(TForm* f, const char* name, int left, int top) {
    auto* c = MakeControl<TComboBox>(f, f, name, left, top, 130, 24);
    c->SetStyle(csDropDownList);
    for (const char* item : kIntervals)
        c->Items()->Add(item);
    c->SetDropDownCount(12);
    return c;
}

// Unlike the CMope helper of the same name, this one takes a width parameter. Both sit in
// anonymous namespaces, so the two definitions do not collide.
TBitBtn* MakeButton(TCMopeM* f, const char* name, const char* caption, int tag, int left, int top,
                    int width) {
    auto* b = MakeControl<TBitBtn>(f, f, name, left, top, width, 27);
    b->SetCaption(caption);
    b->Tag = tag;
    b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
    return b;
}

} // namespace

void BuildCMopeM(TCMopeM* f) {
    f->SetName("CMopeM");
    f->SetCaption("Program execute - multi");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(574);
    f->SetClientHeight(414);

    // There is no fixed column, one header row and 16 data rows. Six columns of 68 give 408 of 416
    // pixels, and 17 rows of 20 give 340 of 362, so no scroll bars are needed.
    f->StringGrid = MakeControl<TStringGrid>(f, f, "StringGrid", 8, 8, 416, 362);
    f->StringGrid->SetColCount(6);
    f->StringGrid->SetRowCount(17);
    f->StringGrid->SetFixedCols(0);
    f->StringGrid->SetFixedRows(1);
    f->StringGrid->SetDefaultRowHeight(20);
    f->StringGrid->SetDefaultColWidth(68);
    f->StringGrid->SetScrollBars(ssNone);
    f->StringGrid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
    f->StringGrid->OnDrawCell = [f](TObject* s, int c, int r, TRect rect, TGridDrawState st) {
        f->StringGridDrawCell(s, c, r, rect, st);
    };
    f->StringGrid->OnKeyPress = [f](TObject* s, char& k) { f->StringGridKeyPress(s, k); };
    f->StringGrid->OnMouseUp = [f](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        f->StringGridMouseUp(s, b, sh, x, y);
    };

    f->Label1 = MakeMopeMLabel(f, "Label1", "Execution frequency", 436, 8);
    // EfCnt is read-only; its value changes only through the click and key-press handlers.
    f->EfCnt = MakeControl<TEdit>(f, f, "EfCnt", 436, 26, 130, 24);
    f->EfCnt->SetReadOnly(true);
    f->EfCnt->OnClick = [f](TObject* s) { f->EfCntClick(s); };
    f->EfCnt->OnKeyPress = [f](TObject* s, char& k) { f->EfCntKeyPress(s, k); };
    f->Label2 = MakeMopeMLabel(f, "Label2", "Program interval", 436, 58);
    f->PiVal = MakeIntervalList(f, "PiVal", 436, 76);
    f->Label3 = MakeMopeMLabel(f, "Label3", "Sequence interval", 436, 108);
    f->SiVal = MakeIntervalList(f, "SiVal", 436, 126);
    f->Label4 = MakeMopeMLabel(f, "Label4", "Execution result", 436, 158);
    f->ErCnt = MakeControl<TPanel>(f, f, "ErCnt", 436, 176, 130, 24);
    f->ErCnt->SetBevelOuter(bvLowered);
    f->ErCnt->SetCaption("");

    // Start (tag 0) and Stop (tag 1) share group 1 without allow-all-up, so exactly one of them is
    // down at a time. Both report to SpeedButtonClick, which tells them apart by Tag.
    f->SpeedButton1 = MakeControl<TSpeedButton>(f, f, "SpeedButton1", 436, 212, 63, 27);
    f->SpeedButton1->SetCaption("Start");
    f->SpeedButton1->Tag = 0;
    f->SpeedButton2 = MakeControl<TSpeedButton>(f, f, "SpeedButton2", 503, 212, 63, 27);
    f->SpeedButton2->SetCaption("Stop");
    f->SpeedButton2->Tag = 1;
    for (TSpeedButton* b : {f->SpeedButton1, f->SpeedButton2}) {
        b->SetGroupIndex(1);
        b->OnClick = [f](TObject* s) { f->SpeedButtonClick(s); };
    }
    // Stop is pressed after both buttons join the group, so the form opens in the stopped state
    // with Start up.
    f->SpeedButton2->SetDown(true);

    // Tags run 0 to 6 in creation order: ALL ON, ALL OFF, Prg1 clear, Prg2 clear, Emergency,
    // Setting and Close.
    f->BitBtn1 = MakeButton(f, "BitBtn1", "ALL ON", 0, 8, 378, 96);
    f->BitBtn2 = MakeButton(f, "BitBtn2", "ALL OFF", 1, 114, 378, 96);
    f->BitBtn3 = MakeButton(f, "BitBtn3", "Prg1 ALL clear", 2, 220, 378, 100);
    f->BitBtn4 = MakeButton(f, "BitBtn4", "Prg2 ALL clear", 3, 324, 378, 100);
    f->BitBtn5 = MakeButton(f, "BitBtn5", "Emergency", 4, 436, 250, 130);
    f->BitBtn6 = MakeButton(f, "BitBtn6", "Setting", 5, 436, 290, 130);
    f->BitBtn7 = MakeButton(f, "BitBtn7", "Close", 6, 436, 378, 130);

    // Both timers start disabled. Timer1 fires every 100 ms and Timer2 every 200 ms, each into its
    // own handler.
    f->Timer1 = new TTimer(f);
    f->Timer1->SetName("Timer1");
    f->Timer1->SetEnabled(false);
    f->Timer1->SetInterval(100);
    f->Timer1->OnTimer = [f](TObject* s) { f->Timer1Timer(s); };
    f->Timer2 = new TTimer(f);
    f->Timer2->SetName("Timer2");
    f->Timer2->SetEnabled(false);
    f->Timer2->SetInterval(200);
    f->Timer2->OnTimer = [f](TObject* s) { f->Timer2Timer(s); };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->LoadSaveSettings(1); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}

void BuildCMopeMs(TCMopeMs* f) {
    f->SetName("CMopeMs");
    f->SetCaption("NG/Alarm setting");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetClientWidth(220);
    f->SetClientHeight(150);

    // The three policy choices sit in one column. No item is selected here.
    f->RadioGroup1 = MakeControl<TRadioGroup>(f, f, "RadioGroup1", 8, 8, 204, 96);
    f->RadioGroup1->SetCaption("NG/Alarm setting");
    f->RadioGroup1->Items()->Add("Continuation");
    f->RadioGroup1->Items()->Add("Spindle stop");
    f->RadioGroup1->Items()->Add("ALL stop");

    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 16, 114, 90, 27);
    f->BitBtn1->SetCaption("OK");
    f->BitBtn1->SetDefault(true);
    // Only OK has a click handler; BitBtn2 is a cancel-kind button with none assigned.
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtn1Click(s); };
    f->BitBtn2 = MakeControl<TBitBtn>(f, f, "BitBtn2", 114, 114, 90, 27);
    f->BitBtn2->SetKind(bkCancel);

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
