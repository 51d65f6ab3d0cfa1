/*
 * File manager window. It lists the files of one chosen kind, and for programs one tool-type
 * sub-folder, with size, write time, memo and full path. From that list it renames, hides, shows
 * and deletes files together with their companions. One memo list per kind is loaded on show and
 * written on close query or by SaveSettings. Each action passes the chosen kind's list to the file
 * functions, which keep memo lines in step, and afterwards rebuilds the list from disk. Sort
 * directions live in a global array, so they outlast the window.
 */
#include "results/ZTQMasterCFMana.h"

#include "core/services/Language.h"
#include "core/services/WindowKit.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/Locale.h"
#include "platform/Paths.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"
#include "results/ZTQMasterCFManaI.h"
#include "results/ZTQMasterCFManaM.h"
#include "results/ZTQMasterCFManaO.h"

#include <algorithm>
#include <optional>
#include <vector>

FormRef<TCFMana> CFMana;
// The next sort direction of each column: 100 means the next click sorts descending, 0 ascending,
// and every click flips it.
std::array<int, 4> FileManagerSortDirections = {100, 100, 100, 100};

namespace {

constexpr const char* kFManaSection = "CFMana";
constexpr int kDescending = 100;
constexpr int kMessageDelete = 5;
constexpr int kMessageRenameFailed = 99;
// What a rename that could be neither made nor undone left, and what to do.
constexpr int kMessagePairSplit = 127;   // the file's path, its companion's
constexpr int kMessageSplitBeside = 128; // the file's, its companion's, the other file's
constexpr int kMessageBothNames = 129;   // the old path, the new one
constexpr int kMessageSecondName = 130;  // the file's path, the second name
constexpr const char* kProgramExtension = "gpg";
// The sort data: the column in the low byte, this bit for descending.
constexpr std::intptr_t kSortDescending = 0x100;

std::string DataFolder() {
    return DBase ? DBase->DataFolder : std::string();
}

// As used below, mode 1 gives the kind's folder and mode 2 its extension without the dot, which is
// compared with "gpg".
std::string KindText(int mode, unsigned kind) {
    return FileKindText(mode, kind, DataFolder(), ExeDir());
}

// The one box of a rename that left the file and its companion otherwise
// than whole under one name: where each of them now is, and what to do (the
// paths on lines of their own after a text that does not take them all).
void WarnSplitPair(const SplitPair& split) {
    // Without message texts or an application object the split is reported nowhere; the refreshed
    // list is then all the user sees.
    if (!Msge || !Application)
        return;
    int number = kMessagePairSplit;
    std::vector<std::string> paths;
    switch (split.state) {
    case SplitPair::State::Apart:
        // The three-path text is used only when another file already holds the companion's new
        // name.
        if (split.other.empty()) {
            paths = {split.file, split.companion};
        } else {
            number = kMessageSplitBeside;
            paths = {split.file, split.companion, split.other};
        }
        break;
    case SplitPair::State::BothNames:
        number = kMessageBothNames;
        // In this state `second` is the old path, so the text names the old path first and the new
        // path second.
        paths = {split.second, split.file};
        break;
    case SplitPair::State::SecondName:
        number = kMessageSecondName;
        paths = {split.file, split.second};
        break;
    }
    const std::string format = Msge->Text(number);
    std::string text;
    // The paths go into the text only when IsFormatOf accepts the format for exactly that many
    // strings. Otherwise each path is appended on a line of its own, so every path is still named.
    if (paths.size() == 2 && IsFormatOf(format, "ss")) {
        text = Format(format, paths[0], paths[1]);
    } else if (paths.size() == 3 && IsFormatOf(format, "sss")) {
        text = Format(format, paths[0], paths[1], paths[2]);
    } else {
        text = format;
        for (const std::string& path : paths)
            text += "\n" + path;
    }
    Application->MessageBox(text, Msge->Caption(number), MB_ICONWARNING | MB_SETFOREGROUND);
}

int CompareRows(TListItem* a, TListItem* b, std::intptr_t data) {
    const int column = static_cast<int>(data & 0xFF);
    int r = 0;
    if (column == 1) {
        // Sizes as numbers; a text that is no number counts as 0.
        const std::int64_t x = StrToInt64Def(a->ColumnText(1), 0);
        const std::int64_t y = StrToInt64Def(b->ColumnText(1), 0);
        // Sizes are compared as numbers, so 900 sorts before 1000, which a text comparison would
        // put the other way round.
        r = x < y ? -1 : (x > y ? 1 : 0);
    } else {
        r = AnsiCompareStr(a->ColumnText(column), b->ColumnText(column));
    }
    return (data & kSortDescending) ? -r : r;
}

} // namespace

TCFMana::TCFMana(TComponent* Owner) : TForm(Owner) {
    BuildCFMana(this);
    if (Language)
        Language->TranslateForm(this);
    for (int i = 0; i < kFileKindCount; ++i) {
        // Item i carries the kind bit 1 << i (item 2 carries 4), the same bit that MemoList and
        // KindText take.
        const unsigned bit = 1u << i;
        Syu->Items()->AddObject(FileKindDisplayName(bit), static_cast<std::intptr_t>(bit));
    }
    // A child of the main window, visible at once; shown only now so that
    // FormShow finds the translated texts.
    SetFormStyle(fsMDIChild);
    Show();
}

void TCFMana::FormShow(TObject*) {
    // The memo lists must be loaded before FillList, which reads memos from them.
    LoadSaveSettings(0);
    LoadMemoLists();
    ForceDirectories(ExeDir() + "FileManage");
    FillToolTypes();
    // No kind is chosen: the list stays empty until the user picks one.
    Syu->SetItemIndex(-1);
    Sub->SetItemIndex(-1);
    Sub->SetEnabled(false);
    FillList();
}

void TCFMana::FormCloseQuery(TObject*, bool& CanClose) {
    // CanClose is always true: a memo list that could not be written gets a warning box but does
    // not keep the window open.
    SaveMemoLists();
    LoadSaveSettings(1);
    CanClose = true;
}

void TCFMana::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCFMana::SaveSettings() {
    // Unlike the close query, this path shows no warning when a memo list is lost.
    WriteMemoLists();
    LoadSaveSettings(1);
}

void TCFMana::LoadSaveSettings(int mode) {
    TIniFile ini(FormsFile());
    if (mode == 0) {
        RestorePlacement(this, kFManaSection, Placement::PositionAndSize);
        for (int i = 0; i < kColumns; ++i) {
            TListColumn* column = ListView->Columns()->Items(i);
            const int w =
                ini.ReadInteger(kFManaSection, Format("ListViewColumns%d", i), column->Width());
            // A stored width outside 0..10000 is ignored, and the column keeps its built width.
            if (w >= 0 && w <= 10000)
                column->SetWidth(w);
        }
        return;
    }
    // Mode 0 loads and mode 1 saves; any other value does nothing.
    if (mode != 1)
        return;
    SavePlacement(this, kFManaSection, Placement::PositionAndSize);
    for (int i = 0; i < kColumns; ++i)
        ini.WriteInteger(kFManaSection, Format("ListViewColumns%d", i),
                         ListView->Columns()->Items(i)->Width());
}

// ---- Memo lists ----

void TCFMana::LoadMemoLists() {
    // Kind i uses bit 1 << i. A file that cannot be read leaves that kind's list empty.
    for (int i = 0; i < kFileKindCount; ++i)
        memoLists[static_cast<std::size_t>(i)].Load(MemoListPath(1u << i, ExeDir()));
}

bool TCFMana::SaveMemoLists() const {
    const std::string lost = WriteMemoLists();
    if (lost.empty())
        return true;
    kit::ShowFileWarning(lost);
    return false;
}

// Returns the paths of memo files that could not be written and whose stored content differs from
// the list, one per line. An empty result means nothing was lost.
std::string TCFMana::WriteMemoLists() const {
    std::string lost;
    for (int i = 0; i < kFileKindCount; ++i) {
        const TMemoList& list = memoLists[static_cast<std::size_t>(i)];
        const std::string file = MemoListPath(1u << i, ExeDir());
        if (list.Save(file))
            continue;
        // A list its file already holds (or an empty one without a file)
        // loses nothing when it cannot be written again.
        TMemoList held;
        held.Load(file);
        const auto same = [](const TMemoList::Line& a, const TMemoList::Line& b) {
            return a.path == b.path && a.memo == b.memo;
        };
        // The four-iterator std::equal also compares lengths, so a file holding fewer or more
        // lines counts as a loss.
        if (std::equal(held.Lines().begin(), held.Lines().end(), list.Lines().begin(),
                       list.Lines().end(), same))
            continue;
        lost += (lost.empty() ? "" : "\n") + file;
    }
    return lost;
}

TMemoList* TCFMana::MemoList(unsigned kind) {
    const int i = FileKindIndex(kind);
    // Kind 0, the value when nothing is chosen, or an unknown kind gives null. Each caller checks
    // for null or hands it on.
    return i < 0 ? nullptr : &memoLists[static_cast<std::size_t>(i)];
}

// ---- The kind, the tool type and the list ----

unsigned TCFMana::SelectedKind() const {
    return ChosenFileKind(Syu);
}

void TCFMana::FillToolTypes() {
    Sub->Items()->BeginUpdate();
    Sub->Items()->Clear();
    // The blank first item, index 0, means the program folder itself without a tool-type
    // sub-folder.
    Sub->Items()->Add("");
    // The tool types are the sub-folders of "Program"; hidden folders are no
    // tool type.
    for (const FileEntry& e : FindFiles(ExeDir() + "Program", "*"))
        if (e.isDir && !e.name.empty() && e.name[0] != '.')
            Sub->Items()->Add(e.name);
    Sub->Items()->EndUpdate();
}

void TCFMana::SyuChange(TObject*) {
    const unsigned kind = SelectedKind();
    // Only the program kind enables the tool-type list, starting on the blank item. Every other
    // kind disables and clears it.
    if (kind != 0 && KindText(2, kind) == kProgramExtension) {
        Sub->SetEnabled(true);
        Sub->SetItemIndex(0);
    } else {
        Sub->SetEnabled(false);
        Sub->SetItemIndex(-1);
    }
    FillList();
}

void TCFMana::SubChange(TObject*) {
    FillList();
}

std::string TCFMana::ListFolder(unsigned kind) const {
    std::string folder = KindText(1, kind);
    const int sub = Sub->ItemIndex();
    // A tool type T extends the program folder with "T/". For any other kind, or with the blank
    // item chosen, the kind's folder is used as it is.
    if (KindText(2, kind) == kProgramExtension && sub > 0) {
        const std::string type = Sub->Items()->Strings(sub);
        if (!type.empty())
            folder += type + "/";
    }
    return folder;
}

void TCFMana::FillList() {
    const unsigned kind = SelectedKind();
    const TMemoList* memos = MemoList(kind);
    TListItems* items = ListView->Items();
    items->BeginUpdate();
    items->Clear();
    if (kind != 0) {
        for (const ManagedFile& f : ListKindFiles(ListFolder(kind), KindText(2, kind))) {
            TListItem* item = items->Add();
            item->SetCaption(f.name);
            TListSubItems* sub = item->SubItems();
            // The sub-items are, in order, size, write time, memo (read back by EditMemo as index
            // 2) and full path (read back by RowPath).
            sub->Add(std::to_string(f.size));
            sub->Add(FormatDateTime("ddddd hh:nn:ss", f.written));
            // The memo is looked up by full path; a file without a memo line shows an empty memo.
            sub->Add(memos ? memos->Memo(f.path) : std::string());
            sub->Add(f.path);
        }
    }
    items->EndUpdate();
    // The first status panel shows the number of listed files.
    if (TStatusPanel* panel = StatusBar1->Panels(0))
        panel->SetText(std::to_string(items->Count()));
}

std::string TCFMana::RowPath(const TListItem* item) {
    return item ? item->SubItems()->Strings(kPathSubItem) : std::string();
}

bool TCFMana::RowIsHidden(const TListItem* item) {
    return item && IsHiddenFileName(item->Caption());
}

void TCFMana::ListViewCustomDrawItem(TObject*, TListItem* Item, TCustomDrawState, bool&) {
    // Only the font colour is changed, so hidden files are drawn in red and the default drawing
    // does the rest.
    if (RowIsHidden(Item))
        ListView->Canvas()->Font()->SetColor(clRed);
}

void TCFMana::SortByColumn(int column) {
    if (column < 0 || column >= kColumns)
        return;
    int& direction = FileManagerSortDirections[static_cast<std::size_t>(column)];
    // A column starts at 100, so its first click sorts descending, the second ascending, and so
    // on.
    ListView->CustomSort(&CompareRows, column | (direction == kDescending ? kSortDescending : 0));
    direction = direction == kDescending ? 0 : kDescending;
}

void TCFMana::ListViewColumnClick(TObject*, TListColumn* Column) {
    if (Column)
        SortByColumn(Column->Index());
}

// ---- Buttons ----

void TCFMana::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    switch (button->Tag) {
    case kRename:
        RenameSelected();
        break;
    case kShow:
        ShowOrHideSelected(false);
        break;
    case kHide:
        ShowOrHideSelected(true);
        break;
    case kDelete:
        DeleteSelected();
        break;
    case kMemo:
        EditMemo();
        break;
    case kAutoDelete:
        (new TCFManaM(this))->ShowModal();
        break;
    case kOptimization: {
        MemoListCallbacks callbacks;
        callbacks.saveAll = [this] { return SaveMemoLists(); };
        callbacks.loadAll = [this] {
            LoadMemoLists();
            FillList();
        };
        (new TCFManaO(this, Syu->Items(), std::move(callbacks)))->ShowModal();
        break;
    }
    case kClose:
        Close();
        break;
    default:
        break;
    }
}

bool TCFMana::AskText(std::string& text) {
    return (new TCFManaI(this, &text))->ShowModal() == mrOk;
}

std::vector<std::string> TCFMana::SelectedPaths() const {
    std::vector<std::string> paths;
    for (TListItem* item = ListView->GetNextItem(nullptr, sdAll, isSelected); item;
         item = ListView->GetNextItem(item, sdAll, isSelected))
        paths.push_back(RowPath(item));
    return paths;
}

void TCFMana::RenameSelected() {
    TListItem* item = ListView->Selected();
    if (!item)
        return;
    const std::string path = RowPath(item);
    const std::string name = ExtractFileName(path);
    const std::string ext = ExtractFileExt(name);
    // The title is the name without its extension: "a.gpg" with extension ".gpg" gives "a".
    std::string title = name.substr(0, name.size() - ext.size());
    // A cancelled dialog or an empty answer renames nothing.
    if (!AskText(title) || title.empty())
        return;
    // The text becomes part of a path: it may name no other folder.
    if (!IsAcceptableFileTitle(title)) {
        if (Msge)
            Msge->ShowWarningMessage(kMessageRenameFailed);
        return;
    }
    // A failed rename shows nothing, but what one that could not be undone
    // left is named; the refreshed list shows the real state.
    std::optional<SplitPair> split;
    // The new path keeps the folder and the extension, so a hidden file stays hidden under its new
    // title.
    RenameWithCompanion(path, ExtractFilePath(path) + title + ext, MemoList(SelectedKind()),
                        &split);
    if (split)
        WarnSplitPair(*split);
    FillList();
}

void TCFMana::ShowOrHideSelected(bool hide) {
    if (!ListView->Selected())
        return;
    TMemoList* memos = MemoList(SelectedKind());
    for (const std::string& path : SelectedPaths()) {
        // Files already in the wanted state are skipped. The path's last character is the name's,
        // so the hidden test holds for the path as well.
        if (path.empty() || IsHiddenFileName(path) == hide)
            continue;
        // Hiding appends '_' and showing drops the last character: "a.gpg_" becomes "a.gpg".
        const std::string target = hide ? path + "_" : path.substr(0, path.size() - 1);
        std::optional<SplitPair> split;
        if (RenameWithCompanion(path, target, memos, &split))
            continue;
        // A split is reported with its own box; any other failure gives the general rename
        // warning. Each failed file gets a message.
        if (split)
            WarnSplitPair(*split);
        else if (Msge)
            Msge->ShowWarningMessage(kMessageRenameFailed);
    }
    FillList();
}

void TCFMana::DeleteSelected() {
    if (!ListView->Selected())
        return;
    // One confirmation covers every selected file.
    if (!Msge || Msge->AskMessage(kMessageDelete) != IDYES)
        return;
    TMemoList* memos = MemoList(SelectedKind());
    // A file that cannot be deleted keeps its memo; nothing is shown.
    for (const std::string& path : SelectedPaths())
        if (!path.empty())
            DeleteWithCompanion(path, memos);
    FillList();
}

void TCFMana::EditMemo() {
    TListItem* item = ListView->Selected();
    TMemoList* memos = MemoList(SelectedKind());
    if (!item || !memos)
        return;
    const std::string path = RowPath(item);
    // The memo starts from the list column that FillList filled, so the dialog opens on the
    // current memo.
    std::string memo = item->SubItems()->Strings(2);
    if (!AskText(memo))
        return;
    // SetMemo adds a line for a path that has none, and keeps an empty memo as a line.
    memos->SetMemo(path, memo);
    FillList();
}
