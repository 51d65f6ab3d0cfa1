// Form description of the program editor's macro dialog.
#include "platform/ui/UI.h"
#include "programs/ZTQMasterCProgM.h"

// Builds the macro dialog: seven labelled, read-only edit rows taken from a table, OK and Cancel
// buttons below them, and a hidden string grid.
void BuildCProgM(TCProgM* f) {
    f->SetName("CProgM");
    f->SetCaption("Macro");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetBounds(0, 0, 300, 320);

    // One row of the dialog. The member pointers name the TCProgM fields that receive the new
    // label, edit and optional unit label, so one loop can fill every field.
    struct Row {
        TEdit* TCProgM::*edit;
        TLabel* TCProgM::*label;
        // A null unit pointer means the row gets no unit label; unitText is then null too.
        TLabel* TCProgM::*unit;
        const char* name;
        const char* caption;
        const char* unitText;
        // Copied into the edit's Tag so the shared click and key handlers can tell rows apart; Sta
        // and Err both carry 5.
        int tag;
    };
    // The array bound is TCProgM::kFields, so the table can hold at most that many rows or it does
    // not compile.
    const Row rows[TCProgM::kFields] = {
        {&TCProgM::Spd, &TCProgM::LSpd, &TCProgM::USpd, "Spd", "Speed:", "mm/s", 0},
        {&TCProgM::Str, &TCProgM::LStr, &TCProgM::UStr, "Str", "Stroke:", "mm", 1},
        {&TCProgM::Loa, &TCProgM::LLoa, &TCProgM::ULoa, "Loa", "Load:", "kN", 2},
        {&TCProgM::Tim, &TCProgM::LTim, &TCProgM::UTim, "Tim", "Time:", "ms", 3},
        {&TCProgM::Pio, &TCProgM::LPio, nullptr, "Pio", "PIO:", nullptr, 4},
        {&TCProgM::Sta, &TCProgM::LSta, nullptr, "Sta", "Start tag:", nullptr, 5},
        {&TCProgM::Err, &TCProgM::LErr, nullptr, "Err", "Error tag:", nullptr, 5},
    };
    // Each row sits 32 pixels below the previous one: tops 12, 44, 76, and so on up to 204 for the
    // seventh row.
    int y = 12;
    for (const Row& r : rows) {
        const std::string name = r.name;
        // The label's name is "L" plus the row name, e.g. "LSpd". It sits 4 pixels lower than its
        // edit so the texts line up.
        auto* label = MakeControl<TLabel>(f, f, ("L" + name).c_str(), 12, y + 4, 80, 16);
        label->SetCaption(r.caption);
        f->*r.label = label;
        auto* edit = MakeControl<TEdit>(f, f, r.name, 96, y, 110, 24);
        // The edit is read only, but clicks and key presses are still forwarded to EditClick and
        // EditKeyPress.
        edit->SetReadOnly(true);
        edit->Tag = r.tag;
        edit->OnClick = [f](TObject* s) { f->EditClick(s); };
        edit->OnKeyPress = [f](TObject* s, char& k) { f->EditKeyPress(s, k); };
        f->*r.edit = edit;
        // A unit label is made only for the rows with a unit member (Spd, Str, Loa, Tim). Its name
        // is "U" plus the row name.
        if (r.unit) {
            auto* unit = MakeControl<TLabel>(f, f, ("U" + name).c_str(), 214, y + 4, 60, 16);
            unit->SetCaption(r.unitText);
            f->*r.unit = unit;
        }
        y += 32;
    }
    // After seven rows y is 12 + 7 * 32 = 236, so both buttons sit at top 244.
    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 56, y + 8, 80, 27);
    f->BitBtn1->SetKind(bkOK);
    f->BitBtn1->SetCaption("OK");
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtn1Click(s); };
    f->BitBtn2 = MakeControl<TBitBtn>(f, f, "BitBtn2", 160, y + 8, 80, 27);
    f->BitBtn2->SetKind(bkCancel);
    f->BitBtn2->SetCaption("Cancel");

    // The grid is created with new and no parent and is hidden, so it is not laid out on the
    // dialog.
    f->StringGrid = new TStringGrid(f);
    f->StringGrid->SetName("StringGrid");
    f->StringGrid->SetVisible(false);
    f->StringGrid->SetFixedCols(0);
    f->StringGrid->SetFixedRows(0);

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
