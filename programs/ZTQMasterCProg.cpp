/*
 * Implements the step program editor window, a grid with one row per step holding a tag, an
 * operation code, two operands, a jump address and a comment. Right clicks on a cell open the
 * operation menu, the operand menu or the keypad, and the step column's menu clears, inserts,
 * deletes, marks remarks or runs a macro. Editing actions call TakeUndo first, so UndoGrid holds a
 * single-level copy for Undo. A selection is made by mouse or Shift through SelectionState 0 to 3,
 * and only a finished one (3) is copied or cut. Settings live in the window's section of the forms
 * file, read on show and written on close query.
 */
#include "programs/ZTQMasterCProg.h"

#include "core/services/Language.h"
#include "core/services/WindowKit.h"
#include "core/services/ZTQMasterAKeyN.h"
#include "core/services/ZTQMasterASele.h"
#include "core/store/DBase.h"
#include "programs/ProgramFiles.h"
#include "programs/ProgramPrint.h"
#include "programs/ZTQMasterCProgM.h"
#include "programs/ZTQMasterCProgO.h"

#include "platform/Convert.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/ProfileTable.h"
#include "platform/ui/UI.h"

#include <algorithm>
#include <cstring>

FormRef<TCProg> CProg;

namespace {

// Comma text for row 0, the grid's fixed header, one name per column.
constexpr char kProgHeader[] = "step,tag,Ope.code,Parm1,Parm2,Jmp.adr,Comment";
// Highest tag number the keypad accepts for the tag and jump cells.
constexpr int kTagMax = 1023;
// Menu item Tag that routes a macro entry through PopupMenu3Click; it must differ from the step
// menu's tags 1 to 4.
constexpr int kMacroTag = 50;
constexpr std::uint16_t kKeyC = 'C', kKeyX = 'X', kKeyV = 'V';
// Text positions in a cell (shared drawing flags).
constexpr int kCentreAcross = 4;
constexpr int kCentreDown = 8;

// Falls back to a function-local instance when the global Utils is null, so drawing works before
// or without it.
TUtils& SharedUtils() {
    static TUtils fallback;
    return Utils ? *Utils : fallback;
}

// Any text that is not an integer, including an empty cell, counts as 0.
int CellValue(const std::string& text) {
    return TryStrToInt(text).value_or(0);
}

// A tag cell marks its row as a remark when the remark bit of its numeric value is set; an empty
// cell is 0 and so never a remark.
bool IsRemarkCell(const std::string& tagText) {
    return (static_cast<unsigned>(CellValue(tagText)) & kRemarkFlag) != 0;
}

// At most `n` characters (not bytes) of a UTF-8 text.
std::string FirstCharacters(const std::string& text, int n) {
    std::size_t at = 0;
    for (int count = 0; at < text.size() && count < n; ++count) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return text.substr(0, at);
}

// A tool type that can name a folder of its own: one plain name.
bool IsSafeFolderName(const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

std::string ProgramFolder() {
    return ExeDir() + "Program";
}

// Does nothing when the message service is missing.
void ShowProgWarning(int n) {
    if (Msge)
        Msge->ShowWarningMessage(n);
}

} // namespace

TCProg::TCProg(TComponent* owner) : TForm(owner) {
    BuildCProg(this);
}

// Tag is set before Setup and Show because FormShow and the settings code read it.
TCProg* TCProg::CreateForWizard(int number, TComponent* owner) {
    auto* f = new TCProg(owner);
    f->Tag = number;
    f->Setup();
    f->SetCaption(Format("Editor%d", number));
    f->SetFormStyle(fsMDIChild);
    f->Show();
    return f;
}

// The block and its number must be stored before Show, since FormShow decodes them into the grid
// only when Tag is kBackupViewTag.
TCProg* TCProg::CreateBackupView(int programNo, const ProgramBlock& block, TComponent* owner) {
    auto* f = new TCProg(owner);
    f->Tag = kBackupViewTag;
    f->BackupProgramNo = programNo;
    f->BackupProgram = block;
    f->Setup();
    f->SetCaption("Backup view");
    f->SetFormStyle(fsMDIChild);
    f->Show();
    return f;
}

// Must run before the window is shown: FormShow uses ProgramCode, the combo items and UndoGrid
// created here.
void TCProg::Setup() {
    StringGrid->SetRowCommaText(0, kProgHeader);
    BuildOperationMenu();
    if (Language)
        Language->TranslateForm(this);
    ProgramCode = std::make_unique<TProgCode>(StringGrid, this);
    Sp->Items()->Clear();
    // Spindle index 0 is the "Select" entry that opens a multi-choice dialog; entries 1 to 32
    // carry their spindle number as the item object.
    Sp->Items()->Add(Language ? Language->GetText("CProg", "SpSelect", "Select") : "Select");
    for (int s = 1; s <= 32; ++s)
        Sp->Items()->AddObject(Format("%2.2d", s), s);
    // Starts on spindle 1, so the single-spindle button is enabled.
    Sp->SetItemIndex(1);
    Pr->Items()->Clear();
    for (int p = 1; p <= kProgramCount; ++p)
        Pr->Items()->AddObject(Format("%2.2d", p), p);
    Pr->SetItemIndex(0);
    // Hidden grid of the same shape as the sheet, holding the one undo copy.
    UndoGrid = new TStringGrid(this);
    UndoGrid->SetName("UndoGrid");
    UndoGrid->SetColCount(kProgramColumns);
    UndoGrid->SetRowCount(kProgramRows);
    SelectionState = 0;
    std::memset(SpindleFlags, 0, sizeof SpindleFlags);
    BitBtn5->SetEnabled(Sp->ItemIndex() > 0);
    // The global always names the most recently set-up editor.
    CProg = this;
}

// --- the sheet the files and the clipboard work on ------------------------------

int TCProg::RowMarker(int row) const {
    return static_cast<int>(StringGrid->Objects(colStep, row));
}

void TCProg::SetRowMarker(int row, int marker) {
    StringGrid->SetObjects(colStep, row, marker);
    StringGrid->Invalidate();
}

// "Select" (index 0) and no choice (-1) both report 0.
int TCProg::SpindleIndex() const {
    return std::max(Sp->ItemIndex(), 0);
}

int TCProg::ProgramIndex() const {
    return Pr->ItemIndex();
}

void TCProg::SetProgramIndex(int index) {
    // Any index outside 0 to kProgramCount - 1 leaves no program chosen.
    Pr->SetItemIndex(index >= 0 && index < kProgramCount ? index : -1);
}

std::string TCProg::ToolType() const {
    return Tty->Caption();
}

void TCProg::SetToolType(const std::string& name) {
    Tty->SetCaption(name);
}

int TCProg::CurrentRow() const {
    return StringGrid->Row();
}

// Reports the stored rows in any order; only states 2 and 3 count as a selection, so a click
// without movement (state 1) gives none.
bool TCProg::Selection(int& top, int& bottom) const {
    top = SelectionTop;
    bottom = SelectionBottom;
    return SelectionState == 2 || SelectionState == 3;
}

// --- showing and closing ------------------------------------------------------------

void TCProg::FormShow(TObject*) {
    LoadSaveSettings(0);
    const std::string filter = "Program data file (*.gpg)|*.gpg|Program comment file (*.gpc)|*.gpc";
    for (TOpenDialog* d : {OpenDialog, static_cast<TOpenDialog*>(SaveDialog)}) {
        d->DefaultExt = "gpg";
        d->InitialDir = FileOpenFolder;
        d->Filter = filter;
    }
    BuildMacroMenu();
    // A backup view shows the stored block instead of an empty sheet and clears any selection
    // first.
    if (Tag == kBackupViewTag) {
        SetProgramIndex(BackupProgramNo - 1);
        ClearSelection();
        ProgramCode->DecodeProgram(BackupProgram.Steps);
        SetToolType(ProgramToolType(BackupProgram));
        StringGrid->Invalidate();
    }
    // The Transmit button is shown only when the database service exists and reports user level 1.
    BitBtn4->SetVisible(DBase && DBase->IsUserLevel1());
    // Reset after decoding so a backup view does not count as edited; CurrentStep 0 means no step
    // is highlighted as running.
    modified_ = false;
    CurrentStep = 0;
    LoadInputCheck = 1;
}

// With unsaved edits the window closes only on a yes answer to message 80; without a message
// service it stays open.
void TCProg::FormClose(TObject*, TCloseAction& Action) {
    if (modified_ && (!Msge || Msge->AskMessage(80) != IDYES)) {
        Action = caNone;
        return;
    }
    Action = caFree;
}

// Writes the settings and always allows closing; the unsaved-edits question is left to FormClose.
void TCProg::FormCloseQuery(TObject*, bool& CanClose) {
    LoadSaveSettings(1);
    CanClose = true;
}

// Every value read is range-checked and replaced by its default when out of range, so a damaged
// file cannot give a zero-height row or a too-fast timer.
void TCProg::LoadSaveSettings(int mode) {
    const std::string section = Name();
    TIniFile ini(FormsFile());
    if (mode == 0) {
        RestorePlacement(this, section, Placement::PositionAndSize);
        const int spindle = ini.ReadInteger(section, "SpindleIndex", 1);
        Sp->SetItemIndex(spindle >= 1 && spindle <= 32 ? spindle : 1);
        const int program = ini.ReadInteger(section, "ProgramIndex", 0);
        Pr->SetItemIndex(program >= 0 && program < kProgramCount ? program : 0);
        const int height =
            ini.ReadInteger(section, "StringGridDefaultRowHeight", StringGrid->DefaultRowHeight());
        if (height >= 8 && height <= 200)
            StringGrid->SetDefaultRowHeight(height);
        for (int c = 0; c < kProgramColumns; ++c) {
            const int w = ini.ReadInteger(section, Format("StringGridColWidth%d", c),
                                          StringGrid->ColWidths(c));
            if (w >= 0 && w <= 4000)
                StringGrid->SetColWidths(c, w);
        }
        const int comment = ini.ReadInteger(section, "CommentLength", 40);
        CommentLength = comment >= 1 && comment <= 1024 ? comment : 40;
        const int interval = ini.ReadInteger(section, "ExecutionMonitorInterval", 200);
        // Intervals below 50 ms fall back to 200.
        ExecutionMonitorInterval = interval >= 50 ? interval : 200;
        Timer->SetInterval(ExecutionMonitorInterval);
        FileOpenFolder = ini.ReadString(section, "FileOpenFolder", ProgramFolder());
        if (!DirectoryExists(FileOpenFolder))
            FileOpenFolder = ProgramFolder();
        return;
    }
    SavePlacement(this, section, Placement::PositionAndSize);
    // The "Select" entry is not stored, so the next load never starts in the multi-choice mode.
    if (Sp->ItemIndex() > 0)
        ini.WriteInteger(section, "SpindleIndex", Sp->ItemIndex());
    // A backup view's program number comes from the backup, so it must not overwrite the editor's
    // saved choice.
    if (Tag != kBackupViewTag)
        ini.WriteInteger(section, "ProgramIndex", Pr->ItemIndex());
    ini.WriteInteger(section, "StringGridDefaultRowHeight", StringGrid->DefaultRowHeight());
    for (int c = 0; c < kProgramColumns; ++c)
        ini.WriteInteger(section, Format("StringGridColWidth%d", c), StringGrid->ColWidths(c));
    ini.WriteInteger(section, "CommentLength", CommentLength);
    ini.WriteInteger(section, "ExecutionMonitorInterval", ExecutionMonitorInterval);
    ini.WriteString(section, "FileOpenFolder", FileOpenFolder);
}

// --- menus -------------------------------------------------------------------------

void TCProg::BuildOperationMenu() {
    TMenuItem* root = PopupMenu1->Items();
    root->Clear();
    const TProfileTable menu(ShippedFile("opcd.gin"));
    for (const ProfileSection& group : menu.Sections()) {
        auto* top = new TMenuItem(this);
        top->SetCaption(group.name);
        root->Add(top);
        for (const ProfileEntry& e : group.entries) {
            auto* item = new TMenuItem(this);
            item->SetCaption(e.key + " : " + e.value);
            item->SetHint(e.key);
            // Writes into the cell CellAction recorded in menuCol_ and menuRow_ just before the
            // popup.
            item->OnClick = [this](TObject* s) {
                auto* chosen = static_cast<TMenuItem*>(s);
                TakeUndo();
                StringGrid->SetCells(menuCol_, menuRow_, chosen->Hint());
                SetModified(true);
            };
            top->Add(item);
        }
    }
}

// Lists every .gmc file of the Macro folder in name order; the hint holds its full path, which
// PopupMenu3Click passes to the macro dialog.
void TCProg::BuildMacroMenu() {
    N6->Clear();
    const std::string folder = ExeDir() + "Macro";
    auto files = FindFiles(folder, "*.gmc");
    std::sort(files.begin(), files.end(),
              [](const FileEntry& a, const FileEntry& b) { return a.name < b.name; });
    for (const FileEntry& f : files) {
        auto* item = new TMenuItem(this);
        item->SetCaption(ChangeFileExt(f.name, ""));
        item->SetHint(IncludeTrailingPathDelimiter(folder) + f.name);
        item->Tag = kMacroTag;
        item->OnClick = [this](TObject* s) { PopupMenu3Click(s); };
        N6->Add(item);
    }
}

// The operand dictionary depends on the column, and its section is named by the row's operation
// code; an empty code or one without a section gives no menu.
bool TCProg::BuildOperandMenu(int col, int row) {
    const std::string& code = StringGrid->Cells(colCode, row);
    const TProfileTable dictionary(ShippedFile(col == colOperand1 ? "oplnd1.gin" : "oplnd2.gin"));
    if (code.empty() || !dictionary.SectionExists(code))
        return false;
    PopupMenu2->Items()->Clear();
    std::vector<std::string> path;
    AddOperandItems(PopupMenu2->Items(), dictionary, code, path, col);
    return true;
}

// Builds items from one section and recurses into group entries; `path` holds the sections being
// built, and the walk stops on a section already in it (compared without case) or at 16 levels, so
// a section that names itself cannot recurse forever.
void TCProg::AddOperandItems(TMenuItem* parent, const TProfileTable& dictionary,
                             const std::string& section, std::vector<std::string>& path, int col) {
    const ProfileSection* s = dictionary.FindSection(section);
    if (!s || path.size() >= 16 || std::any_of(path.begin(), path.end(), [&](const std::string& p) {
            return SameText(p, s->name);
        }))
        return;
    path.push_back(s->name);
    for (const ProfileEntry& e : s->entries) {
        auto* item = new TMenuItem(this);
        // A leading "#" marks an entry that asks for a number by keypad, a leading "*" a group
        // whose value names another section; the marker is dropped from the caption.
        const bool input = e.key[0] == '#';
        const bool group = e.key[0] == '*';
        const std::string caption = input || group ? e.key.substr(1) : e.key;
        item->SetCaption(caption);
        item->SetHint(caption);
        parent->Add(item);
        if (group) {
            AddOperandItems(item, dictionary, e.value, path, col);
            continue;
        }
        item->Tag = input ? 1 : 0;
        item->OnClick = [this, col](TObject* s) {
            OperandChosen(static_cast<TMenuItem*>(s), col, menuRow_);
        };
    }
    // Popped so sibling groups may use the same section again.
    path.pop_back();
}

// Plain items write their caption into the cell; keypad items (Tag 1) ask the checker for the
// operand's range and write "#" followed by the number, leaving the cell unchanged when the range
// is unknown or the keypad is cancelled.
void TCProg::OperandChosen(TMenuItem* item, int col, int row) {
    if (item->Tag != 1) {
        TakeUndo();
        StringGrid->SetCells(col, row, item->Hint());
        SetModified(true);
        return;
    }
    ValueRange range{};
    if (!ProgramCode->GetOperandRange(col, GridRowCells(*StringGrid, row), range))
        return;
    const std::string entry = RunKeypad(this, &range, "");
    if (entry.empty())
        return;
    StringGrid->SetCells(col, row, "#" + entry);
    SetModified(true);
}

// The keypad shows and edits only the low 15 bits of the cell's value; for a tag cell whose remark
// bit is set the bit is added back to the entered number so the row stays a remark.
void TCProg::KeypadForCell(int col, int row) {
    const int value = CellValue(StringGrid->Cells(col, row));
    const bool remark = col == colTag && (static_cast<unsigned>(value) & kRemarkFlag) != 0;
    ValueRange range{};
    range.min = 0;
    range.max = kTagMax;
    range.decimals = 0;
    std::strncpy(range.caption, "tag number", sizeof range.caption - 1);
    const int tag = static_cast<int>(static_cast<unsigned>(value) & 0x7FFF);
    // A value of 0 opens the keypad empty rather than showing "0".
    const std::string entry = RunKeypad(this, &range, tag != 0 ? std::to_string(tag) : "");
    if (entry.empty())
        return;
    TakeUndo();
    const int number = CellValue(entry);
    StringGrid->SetCells(col, row, remark ? std::to_string(number + kRemarkFlag) : entry);
    SetModified(true);
}

// Only data rows act; the cell is recorded for the menu handlers, which run later.
void TCProg::CellAction(int col, int row, int x, int y) {
    if (row < 1 || row >= kProgramRows)
        return;
    menuCol_ = col;
    menuRow_ = row;
    switch (col) {
    case colStep:
        StringGrid->SetRow(row);
        PopupMenu3->Popup(x, y);
        break;
    case colTag:
    case colJump:
        KeypadForCell(col, row);
        break;
    case colCode:
        PopupMenu1->Popup(x, y);
        break;
    case colOperand1:
    case colOperand2:
        if (BuildOperandMenu(col, row))
            PopupMenu2->Popup(x, y);
        break;
    default:
        break;
    }
}

// Ticks the Remark item when the current row is already a remark.
void TCProg::PopupMenu3Popup(TObject*) {
    N5->SetChecked(IsRemarkCell(StringGrid->Cells(colTag, StringGrid->Row())));
}

void TCProg::PopupMenu3Click(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item)
        return;
    // Clamped so a cursor on the header row still acts on step 1.
    const int row = std::clamp(StringGrid->Row(), 1, kProgramSteps);
    // Taken before the switch, so even an unknown tag replaces the undo copy.
    TakeUndo();
    switch (item->Tag) {
    case 1:
        ClearRow(row);
        break;
    case 2:
        // Insert shifts every row from `row` down by one, working from the bottom so nothing is
        // overwritten before it is copied; the last step is lost and `row` is emptied.
        for (int r = kProgramSteps; r > row; --r)
            MoveRows(r - 1, r);
        ClearRow(row);
        break;
    case 3:
        // Delete shifts the rows below up by one and empties the last step.
        for (int r = row; r < kProgramSteps; ++r)
            MoveRows(r + 1, r);
        ClearRow(kProgramSteps);
        break;
    case 4: {
        const unsigned value = static_cast<unsigned>(CellValue(StringGrid->Cells(colTag, row)));
        // Flips the remark bit and keeps the low 16 bits; a value with the bit set is written as
        // that 16-bit value read as signed, and a plain 0 is written as an empty cell.
        const unsigned flipped = (value ^ kRemarkFlag) & 0xFFFF;
        std::string text;
        if (flipped & kRemarkFlag)
            text = std::to_string(static_cast<std::int16_t>(flipped));
        else if (flipped != 0)
            text = std::to_string(flipped);
        StringGrid->SetCells(colTag, row, text);
        N5->SetChecked((flipped & kRemarkFlag) != 0);
        break;
    }
    case kMacroTag: {
        auto* macro = new TCProgM(row, this, item->Hint(), StringGrid);
        CProgM = macro;
        macro->ShowModal();
        break;
    }
    default:
        // Unknown items return without marking the sheet modified.
        return;
    }
    SetModified(true);
    StringGrid->Invalidate();
}

// --- editing --------------------------------------------------------------------------

void TCProg::MoveRows(int from, int to) {
    for (int c = colTag; c < kProgramColumns; ++c)
        StringGrid->SetCells(c, to, StringGrid->Cells(c, from));
    SetRowMarker(to, RowMarker(from));
}

void TCProg::ClearRow(int row) {
    for (int c = colTag; c < kProgramColumns; ++c)
        StringGrid->SetCells(c, row, "");
    SetRowMarker(row, kMarkerNone);
}

// Copies every data row, cells and marker, so Undo restores the whole sheet; there is one level,
// and each later TakeUndo overwrites it.
void TCProg::TakeUndo() {
    for (int r = 1; r < kProgramRows; ++r) {
        for (int c = colTag; c < kProgramColumns; ++c)
            UndoGrid->SetCells(c, r, StringGrid->Cells(c, r));
        UndoGrid->SetObjects(colStep, r, StringGrid->Objects(colStep, r));
    }
}

// Marks the sheet modified even when the copy matches a saved file.
void TCProg::Undo() {
    for (int r = 1; r < kProgramRows; ++r) {
        for (int c = colTag; c < kProgramColumns; ++c)
            StringGrid->SetCells(c, r, UndoGrid->Cells(c, r));
        StringGrid->SetObjects(colStep, r, UndoGrid->Objects(colStep, r));
    }
    SetModified(true);
    StringGrid->Invalidate();
}

void TCProg::ClearSelection() {
    SelectionState = 0;
    StringGrid->Invalidate();
}

// Runs on every cell selection, so moving the cursor removes markers and the check error
// highlight.
void TCProg::ClearMarks() {
    for (int r = 1; r < kProgramRows; ++r)
        StringGrid->SetObjects(colStep, r, kMarkerNone);
    if (ProgramCode) // a cell may be selected while the window is being built
        ProgramCode->ErrorCell = 0;
    StringGrid->Invalidate();
}

// Han toggles typing directly into cells on top of the menus and keypad.
void TCProg::HanClick(TObject*) {
    const TGridOptions options = StringGrid->Options();
    StringGrid->SetOptions(Han->Checked() ? options | goEditing : options & ~goEditing);
}

void TCProg::StringGridSetEditText(TObject*, int, int, const std::string&) {
    SetModified(true);
}

void TCProg::ComboBoxChange(TObject* Sender) {
    if (Sender != Sp)
        return;
    // Programs are received from one spindle at a time.
    BitBtn5->SetEnabled(Sp->ItemIndex() > 0);
    if (Sp->ItemIndex() != 0)
        return;
    // The "Select" entry lets several spindles be ticked into SpindleFlags (spindles 1 to 32).
    TASele* dialog = TASele::CreateMultiChoice(this, SpindleFlags, 1, 32, true);
    if (dialog) {
        dialog->ShowModal();
        dialog->Free();
    }
}

// --- mouse, keys and the selection ------------------------------------------------

void TCProg::StringGridSelectCell(TObject*, int ACol, int ARow, bool&) {
    if (SelectionState == 1 || SelectionState == 2) {
        if (ARow != SelectionTop || ACol != StringGrid->Col())
            SelectionState = 2;
        SelectionBottom = ARow;
    } else if (SelectionState == 3) {
        SelectionState = 0;
    }
    ClearMarks();
}

void TCProg::StringGridMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    int col = -1, row = -1;
    StringGrid->MouseToCell(X, Y, col, row);
    if (Button == mbLeft) {
        if (SelectionState == 0) {
            SelectionState = 1;
            // A click outside the data rows starts the selection at the current row.
            SelectionTop = SelectionBottom = row >= 1 ? row : StringGrid->Row();
        }
    } else if (Button == mbRight && col >= 1 && row >= 1) {
        // Focuses the cell first so the right-button release acts on the clicked cell.
        StringGrid->FocusCell(col, row);
    }
}

// While the left button is held, the focused cell follows the mouse; each move runs
// StringGridSelectCell and so extends the selection.
void TCProg::StringGridMouseMove(TObject*, TShiftState Shift, int X, int Y) {
    if (!(Shift & ssLeft))
        return;
    int col = -1, row = -1;
    StringGrid->MouseToCell(X, Y, col, row);
    if (col >= 1 && row >= 1 && (col != StringGrid->Col() || row != StringGrid->Row()))
        StringGrid->FocusCell(col, row);
}

// Releasing the left button finishes a dragged selection (2 to 3) and drops a bare click (1 to 0).
void TCProg::StringGridMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button == mbLeft) {
        if (SelectionState == 2)
            SelectionState = 3;
        else if (SelectionState == 1)
            SelectionState = 0;
        StringGrid->Invalidate();
        return;
    }
    if (Button != mbRight)
        return;
    int col = -1, row = -1;
    StringGrid->MouseToCell(X, Y, col, row);
    // The step column (0) is accepted here so its step menu can open.
    if (col >= 0 && row >= 1) {
        const TPoint at = StringGrid->ClientToScreen(TPoint{X, Y});
        CellAction(col, row, at.x, at.y);
    }
}

void TCProg::StringGridContextPopup(TObject*, TPoint, bool& Handled) {
    // Always handled, so no default context menu appears; when a cell editor is open its cell gets
    // the action, with the menu placed at the cell's bottom-left.
    Handled = true;
    if (!StringGrid->EditorMode())
        return;
    // A right click on the open editor acts on its cell.
    StringGrid->SetEditorMode(false);
    const TRect r = StringGrid->CellRect(StringGrid->Col(), StringGrid->Row());
    const TPoint at = StringGrid->ClientToScreen(TPoint{r.left, r.bottom});
    CellAction(StringGrid->Col(), StringGrid->Row(), at.x, at.y);
}

void TCProg::StringGridKeyDown(TObject*, std::uint16_t& Key, TShiftState Shift) {
    const bool editing = StringGrid->EditorMode();
    auto step = [this](int tag) {
        TMenuItem* item = tag == 1 ? N1 : tag == 2 ? N2 : N3;
        PopupMenu3Click(item);
    };
    switch (Key) {
    case VK_SHIFT:
        // Holding Shift starts a selection at the current row, which cursor keys then extend.
        if (SelectionState == 0) {
            SelectionState = 1;
            SelectionTop = SelectionBottom = StringGrid->Row();
        }
        break;
    case VK_INSERT:
        if (Shift & ssCtrl)
            step(2);
        break;
    // While a cell editor is open, Delete is left to the editor.
    case VK_DELETE:
        if (editing)
            break;
        if (Shift & ssCtrl) {
            step(3);
        } else if (Shift & ssShift) {
            step(1);
        } else {
            const int col = StringGrid->Col(), row = StringGrid->Row();
            TakeUndo();
            // Clearing a remark tag cell keeps the remark by writing "32768" instead of emptying
            // it.
            const bool remark = col == colTag && IsRemarkCell(StringGrid->Cells(col, row));
            StringGrid->SetCells(col, row, remark ? "32768" : "");
            SetModified(true);
        }
        // Consumed so the grid does not act on the key again.
        Key = 0;
        break;
    case VK_ESCAPE:
        StringGrid->SetEditorMode(false);
        break;
    default:
        break;
    }
}

void TCProg::StringGridKeyUp(TObject*, std::uint16_t& Key, TShiftState Shift) {
    // Releasing Shift ends the selection the same way as releasing the left button.
    if (Key == VK_SHIFT) {
        if (SelectionState == 2)
            SelectionState = 3;
        else if (SelectionState == 1)
            SelectionState = 0;
        return;
    }
    if (!(Shift & ssCtrl))
        return;
    // Ctrl+C, Ctrl+X and Ctrl+V press Copy, Cut and Paste, whose Tags choose the action in
    // BitBtnClick.
    TBitBtn* button = Key == kKeyC   ? BitBtn8
                      : Key == kKeyX ? BitBtn9
                      : Key == kKeyV ? BitBtn10
                                     : nullptr;
    if (button)
        BitBtnClick(button);
}

// --- drawing ------------------------------------------------------------------------------

void TCProg::StringGridDrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState State) {
    TCanvas* canvas = paintTarget_ ? paintTarget_ : StringGrid->Canvas();
    const bool fixed = (State & gdFixed) != 0;
    TColor back = fixed ? StringGrid->FixedColor() : StringGrid->Color();
    std::string text = StringGrid->Cells(ACol, ARow);
    const bool dataCell = ARow >= 1 && ACol >= colTag;
    // The comment is cut to CommentLength characters for display only; the cell keeps the full
    // text.
    if (ACol == colComment && ARow >= 1)
        text = FirstCharacters(text, CommentLength);
    if (dataCell) {
        const int marker = RowMarker(ARow);
        if (marker >= 1 && marker <= 3)
            back = kMarkerColors[marker];
        const int low = std::min(SelectionTop, SelectionBottom);
        const int high = std::max(SelectionTop, SelectionBottom);
        if ((SelectionState == 2 || SelectionState == 3) && ARow >= low && ARow <= high)
            back = kSelectionColor;
    }
    if (ProgramCode && ProgramCode->ErrorCell != 0 && ProgramCode->ErrorRow() == ARow &&
        ProgramCode->ErrorColumn() == ACol)
        back = kErrorColor;
    if (dataCell && CurrentStep != 0 && ARow == CurrentStep)
        back = SpeedButton3->Down() ? kTagTraceColor : kRunningColor;
    canvas->Brush()->SetColor(back);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Font()->Assign(*StringGrid->Font());
    canvas->FillRect(Rect);

    // Step cells show the row number, and tag and jump cells show "tag" with the low 15 bits of
    // their value, or nothing for 0.
    if (ARow >= 1 && ACol == colStep) {
        text = std::to_string(ARow);
    } else if (ARow >= 1 && (ACol == colTag || ACol == colJump)) {
        const int tag = static_cast<int>(static_cast<unsigned>(CellValue(text)) & 0x7FFF);
        text = tag != 0 ? Format("tag%d", tag) : "";
    }
    // Every cell of a remark row, the step number included, is drawn in bold red.
    if (ARow >= 1 && IsRemarkCell(StringGrid->Cells(colTag, ARow))) {
        canvas->Font()->SetColor(clRed);
        canvas->Font()->SetStyle(fsBold);
    }
    if (text.empty())
        return;
    // Header cells are centred both ways, data cells only vertically.
    const int flags = fixed ? kCentreAcross | kCentreDown : kCentreDown;
    const TPoint p = SharedUtils().GetTextPosition(canvas, text, flags, Rect);
    canvas->TextRect(Rect, p.x, p.y, text);
}

// The target is reset after painting so later grid paints go to the grid's own canvas.
void TCProg::PaintCellTo(TCanvas* canvas, int col, int row, const TRect& rect) {
    paintTarget_ = canvas;
    StringGrid->PaintCell(canvas, col, row, rect);
    paintTarget_ = nullptr;
}

// --- buttons ------------------------------------------------------------------------------

void TCProg::ScrollToRow(int row) {
    if (row < 1 || row >= kProgramRows)
        return;
    if (row < StringGrid->TopRow() || row >= StringGrid->TopRow() + StringGrid->VisibleRowCount())
        StringGrid->SetTopRow(row);
}

// Returns -1 without a tool type (warning 26) or when the warning check refuses, otherwise the
// check's result; on a failure the error row is scrolled into view.
int TCProg::ScriptCheck() {
    if (ToolType().empty()) {
        ShowProgWarning(26);
        return -1;
    }
    ClearSelection();
    // The block exists only for the check; it is not kept.
    ProgramBlock block{};
    SetProgramToolType(block, ToolType());
    const int result = ProgramCode->CheckProgram(block, false);
    if (result != 0) {
        ScrollToRow(ProgramCode->ErrorRow());
        return result;
    }
    if (!ProgramCode->CheckWarnings(block, 0)) {
        ScrollToRow(ProgramCode->ErrorRow());
        return -1;
    }
    ProgramCode->ShowProgramMessage(0, "title", 0);
    return 0;
}

// With a usable tool type the save dialog starts in Program/<tool type>; otherwise in the Program
// folder itself.
std::string TCProg::SaveFolder() const {
    const std::string tool = ToolType();
    if (tool.empty() || !IsSafeFolderName(tool))
        return ProgramFolder();
    return IncludeTrailingPathDelimiter(ProgramFolder()) + tool;
}

bool TCProg::OpenFile() {
    // Taken before loading so Undo can bring back the sheet as it was before the file was read.
    TakeUndo();
    ClearSelection();
    OpenDialog->InitialDir = FileOpenFolder;
    if (!OpenDialog->Execute())
        return false;
    const std::string path = OpenDialog->FileName;
    if (!ProgramFileLoad(*this, path)) {
        kit::ShowFileWarning(path);
        return false;
    }
    SetCaption(ExtractFileName(path));
    SetModified(false);
    // A successful load remembers the file's folder for the next open and proposes its name for
    // the next save.
    FileOpenFolder = ExtractFilePath(path);
    SaveDialog->FileName = ExtractFileName(path);
    StringGrid->Invalidate();
    return true;
}

bool TCProg::SaveFile() {
    const std::string folder = SaveFolder();
    // Created first so the dialog can start in a folder that does not yet exist.
    ForceDirectories(folder);
    SaveDialog->InitialDir = folder;
    ClearSelection();
    if (!SaveDialog->Execute())
        return false;
    const std::string path = SaveDialog->FileName;
    if (!ProgramFileSave(*this, path)) {
        kit::ShowFileWarning(path);
        return false;
    }
    SetCaption(ExtractFileName(path));
    SetModified(false);
    return true;
}

// Buttons and items share this handler and are told apart by their Tag; every path ends by
// repainting the grid.
void TCProg::BitBtnClick(TObject* Sender) {
    auto* c = dynamic_cast<TComponent*>(Sender);
    if (!c)
        return;
    switch (c->Tag) {
    case 0:
        ScriptCheck();
        break;
    case 1:
        OpenFile();
        break;
    case 2:
        SaveFile();
        break;
    case 3:
        Transmit();
        break;
    case 4:
        ReceiveOrCompare();
        break;
    case 5:
        // Clearing the sheet can be undone and leaves it unmodified.
        TakeUndo();
        for (int r = 1; r < kProgramRows; ++r)
            ClearRow(r);
        StringGrid->FocusCell(colTag, 1);
        StringGrid->SetTopRow(1);
        SetModified(false);
        break;
    case 6:
        ProgramPrint(*this);
        break;
    case 7:
        Close();
        break;
    case 8: {
        std::string file;
        ToolRecord record{};
        // A result of 0 means a record was chosen; the tool type name is read from its fixed-width
        // field and the table file is kept as the panel's hint.
        if (TDBase::ChooseToolTable(&file, &record) == 0) {
            SetToolType(FixedFieldText(record.Tool_type_name, sizeof record.Tool_type_name));
            Tty->SetHint(file);
        }
        break;
    }
    case 10:
        // Copy and cut act only on a finished selection (state 3).
        if (SelectionState == 3) {
            ProgramClipboard(*this, clipCopy);
            ClearSelection();
        }
        break;
    case 11:
        if (SelectionState == 3) {
            TakeUndo();
            ProgramClipboard(*this, clipCut);
            ClearSelection();
        }
        break;
    case 12:
    case 13:
        TakeUndo();
        ProgramClipboard(*this, c->Tag == 12 ? clipPaste : clipInsert);
        break;
    case 14:
        Undo();
        break;
    case 20: {
        // The options dialog edits LoadInputCheck in place, and the new value is handed to the
        // checker after it closes.
        auto* dialog = new TCProgO(this, &LoadInputCheck);
        CProgO = dialog;
        dialog->ShowModal();
        ProgramCode->SetLoadCheck(LoadInputCheck);
        break;
    }
    default:
        break;
    }
    StringGrid->Invalidate();
}
