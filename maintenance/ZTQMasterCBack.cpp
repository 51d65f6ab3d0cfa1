/*
 * Keeps one spindle's setting image in the window and moves it between spindles, backup files and
 * views. Receive and Open replace the image only after a whole image or a valid file has arrived.
 * Save writes the image behind a header, and Transmit sends it to the spindle picked in TSNo or to
 * the set in TargetFlags. Check receives a spindle into a temporary image and compares the two
 * word by word under the region list of "BackupCheck.gls", then hands the counts to the
 * disagreement list. The view buttons cut parts out of the image at fixed word offsets, convert
 * them and pass them to the hooks of BackupViews, while BusyGuard raises busy_ for each transfer
 * or check so that buttons and closing are refused meanwhile.
 */
#include "maintenance/ZTQMasterCBack.h"

#include "core/access/ProgressGuard.h"
#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/WindowKit.h"
#include "core/services/ZTQMasterASele.h"
#include "core/shell/BackupViews.h"
#include "core/store/DBase.h"
#include "maintenance/ZTQMasterCBackL.h"
#include "maintenance/ZTQMasterCBackV.h"
#include "platform/Convert.h"
#include "platform/DateTime.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

FormRef<TCBack> CBack;

namespace {

constexpr const char* kBackSection = "CBack";
constexpr const char* kCheckFile = "BackupCheck.gls";
constexpr const char* kDetailFile = "BackupErrorAddress.txt";

constexpr int kCancelled = 14;
constexpr int kRestored = 86;
constexpr int kPartlyRestored = 112;    // the spindles, as a list
constexpr int kFullyRestored = 114;     // the spindles, as a list
constexpr int kRestoreNotReached = 117; // the spindles, as a list
constexpr int kRestoreFailedAt = 118;   // the spindle
constexpr int kRestoreRefusedAt = 119;  // the spindle
constexpr int kAskRestoreOne = 106;
constexpr int kAskRestoreMany = 107;
constexpr int kWrongVersion = 149;
constexpr int kNotBackupFile = 150;

// Where the image holds the parts the views show (image words below the
// zones are controller addresses).
constexpr int kToolAt = 200;
constexpr int kToolWords = 140;
constexpr int kMotorAt = 660;
constexpr int kMotorWords = 20;
constexpr int kProgramsAt = 700;
constexpr int kProgramWords = sizeof(ProgramBlock) / 2;
constexpr int kJudgesAt = 34492;
constexpr int kTableWords = 64;
// The value tables in the order the table window takes them.
constexpr int kTablesAt[4] = {46420, 46560, 46490, 46630};
// These asserts hold the fixed offsets together: the tool and motor words fill one ToolRecord, the
// programs end before the judge tables, and the judge tables end before the first value table;
// each 64-word table holds its float entries at two words each, and a zone block spans the zone
// words.
static_assert(2 * (kToolWords + kMotorWords) == sizeof(ToolRecord));
static_assert(kProgramsAt + kProgramCount * kProgramWords <= kJudgesAt);
static_assert(kJudgesAt + kJudgeTables * sizeof(JudgeTableBlock) / 2 <= kTablesAt[0]);
static_assert(kTableWords >= 2 * kValueTableEntries);
static_assert(sizeof(ZoneBlock) == 2 * BackupImage::kZoneWords);

// The controller address of image word `i`: the zones lie at R503000.
int AddressOf(int i) {
    // Words below kZoneStart keep their index as their address, and words from it on shift onto
    // kZoneAddress, so word kZoneStart + 3 becomes kZoneAddress + 3 while word 10 stays address
    // 10.
    return i < BackupImage::kZoneStart ? i
                                       : i - BackupImage::kZoneStart + BackupImage::kZoneAddress;
}

// One line of "BackupCheck.gls": start address, word count, whether a
// difference in it counts (flag 0), name; and the differences found in it.
struct Region {
    // A start of -1 and a count of 0 mark a line without a usable address, and such a region holds
    // no address.
    int start = -1;
    int count = 0;
    bool counted = false;
    std::string name;
    int differences = 0;

    bool Holds(int address) const {
        // A zero count holds nothing, which keeps the catch-all row of CheckBackupImage out of
        // every match; start 200 with count 140 holds addresses 200 to 339.
        return count > 0 && address >= start && address - start < count;
    }
};

// A missing or unreadable file gives an empty list, which CheckBackupImage takes as having no
// region list at all.
std::vector<Region> LoadRegions() {
    std::vector<Region> regions;
    TStringList lines;
    const std::string path = ShippedFile(kCheckFile);
    if (!FileExists(path) || !lines.LoadFromFile(path))
        return regions;
    for (const std::string& line : lines) {
        const std::vector<std::string> items = SplitCommaText(line);
        auto item = [&items](size_t n) { return n < items.size() ? items[n] : std::string(); };
        Region r;
        const std::string address = item(0);
        // The first character is skipped and up to six digits are read, so "R000200" gives 200; a
        // field of one character, or one that is no number, gives -1.
        r.start = address.size() > 1 ? StrToIntDef(address.substr(1, 6), -1) : -1;
        r.count = StrToIntDef(item(1), 0);
        // A missing flag reads as 1, so only an explicit 0 makes the region's differences count.
        r.counted = StrToIntDef(item(2), 1) == 0;
        r.name = item(3);
        regions.push_back(std::move(r));
    }
    return regions;
}

std::string FilterText() {
    return Format("Backup file (*.%s)|*.%s", "gbk", "gbk");
}

// Marks the window busy for the life of the guard.
class BusyGuard {
public:
    // The flag goes up on construction and down on destruction, so every return path of Receive,
    // Transmit and Check clears busy_.
    explicit BusyGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyGuard() { flag_ = false; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    bool& flag_;
};

// What opens the box of a stopped restore: Cancel, the spindle whose
// software was refused or at which an exchange failed, or (before any
// spindle) a failed exchange.
int RestoreStopMessage(int result, const BackupRestoreOutcome& outcome) {
    // Cancel wins. Otherwise failedAt 0 means no spindle was reached, and a set failedAt picks
    // refused or failed by outcome.unsupported; for example, result 2 with failedAt 4 and
    // unsupported false gives kRestoreFailedAt.
    if (result == 1)
        return kCancelled;
    if (outcome.failedAt == 0)
        return kit::kCommError;
    return outcome.unsupported ? kRestoreRefusedAt : kRestoreFailedAt;
}

// The one box of a stopped restore.
void WarnRestoreStopped(int result, const BackupRestoreOutcome& outcome) {
    // Without Msge or Application no box appears.
    if (!Msge || !Application)
        return;
    Application->MessageBox(RestoreStopText(result, outcome),
                            Msge->Caption(RestoreStopMessage(result, outcome)),
                            MB_ICONWARNING | MB_SETFOREGROUND);
}

} // namespace

std::string RestoreStopText(int result, const BackupRestoreOutcome& outcome) {
    if (!Msge)
        return {};
    const int first = RestoreStopMessage(result, outcome);
    // Only the two messages that name one spindle take failedAt as their argument.
    std::string text = first == kRestoreFailedAt || first == kRestoreRefusedAt
                           ? Msge->FormattedText(first, outcome.failedAt)
                           : Msge->Text(first);
    auto add = [&text](int n, const std::vector<int>& spindles) {
        if (spindles.empty())
            return;
        std::string list;
        // Spindles 3, 5 and 7 are joined as "3, 5, 7", and an empty list adds no line.
        for (int s : spindles)
            list += (list.empty() ? "" : ", ") + std::to_string(s);
        const std::string format = Msge->Text(n);
        text += "\n" + FormatOr(format, format, list);
    };
    add(kFullyRestored, outcome.restored);
    add(kPartlyRestored, outcome.partly);
    add(kRestoreNotReached, outcome.notReached);
    return text;
}

TCBack::TCBack(TComponent* Owner) : TForm(Owner), image_(std::make_unique<BackupImage>()) {
    BuildCBack(this);
    // TSNo gets "Select" before the numbers, so its index 0 means the chosen set and index k means
    // spindle k, as Transmit and ComboBoxChange read it.
    kit::AddNumberItems(RSNo, true);
    TSNo->Items()->Add(Language ? Language->GetText(kBackSection, "Select", "Select")
                                : std::string("Select"));
    kit::AddNumberItems(TSNo, true);
    if (Language)
        Language->TranslateForm(this);
    SetFormStyle(fsMDIChild);
    Show();
}

void TCBack::TransferFormSettings(int mode) {
    const std::string forms = FormsFile();
    // Mode 0 reads the placement, receive spindle and folder, and any other mode writes them.
    if (mode == 0) {
        RestorePlacement(this, kBackSection);
        RSNo->SetItemIndex(kit::ReadListIndex(kBackSection, "ReceiveSpindleIndex", 32, 0));
        FileOpenFolder = GetPrivateProfileString(kBackSection, "FileOpenFolder", "", forms);
        return;
    }
    SavePlacement(this, kBackSection);
    // With no spindle chosen, the stored index is left as it was.
    if (RSNo->ItemIndex() >= 0)
        WritePrivateProfileString(kBackSection, "ReceiveSpindleIndex", IntToStr(RSNo->ItemIndex()),
                                  forms);
    WritePrivateProfileString(kBackSection, "FileOpenFolder", FileOpenFolder, forms);
}

void TCBack::FormShow(TObject*) {
    TransferFormSettings(0);
    const std::string folder = kit::RecordFolder("Backup");
    // A window with no stored folder starts in the "Backup" record folder.
    if (FileOpenFolder.empty())
        FileOpenFolder = folder;
    kit::PrepareFileDialogs(OpenDialog, SaveDialog, FileOpenFolder, "gbk", FilterText());
    SaveDialog->Options |= ofPathMustExist;
    // A fresh window starts with a zeroed image and no target spindles.
    std::memset(image_.get(), 0, sizeof *image_);
    std::memset(TargetFlags, 0, sizeof TargetFlags);
    // Transmit is offered only at user level 1.
    BitBtn3->SetVisible(DBase && DBase->IsUserLevel1());
    EnableViews();
}

void TCBack::FormCloseQuery(TObject*, bool& CanClose) {
    // A transfer or check lets messages run: the window it works on stays.
    if (busy_) {
        CanClose = false;
        return;
    }
    // Settings are saved only when the close goes ahead.
    TransferFormSettings(1);
}

void TCBack::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCBack::EnableViews() {
    const BackupViewHooks& views = BackupViews();
    // A view button works only when its hook is registered. The program view needs both the
    // chooser and the viewer, and Others is always enabled because its window is TCBackV.
    BitBtn7->SetEnabled(static_cast<bool>(views.tool));
    BitBtn8->SetEnabled(views.chooseProgram && views.program);
    BitBtn9->SetEnabled(static_cast<bool>(views.tables));
    BitBtn10->SetEnabled(static_cast<bool>(views.judges));
    BitBtn11->SetEnabled(static_cast<bool>(views.zones));
    BitBtn12->SetEnabled(true);
}

void TCBack::ComboBoxChange(TObject*) {
    // Only the "Select" entry opens the chooser, which marks spindles 1 to 32 in TargetFlags.
    if (TSNo->ItemIndex() != 0)
        return;
    // The dialog frees itself when it closes.
    TASele* dlg = TASele::CreateMultiChoice(this, TargetFlags, 1, 32, true);
    ASele = dlg;
    dlg->ShowModal();
}

void TCBack::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    // Clicks during a transfer or check do nothing; each Tag picks one action, and unknown tags
    // pick none.
    if (!button || busy_)
        return;
    switch (button->Tag) {
    case 0:
        Check();
        break;
    case 1:
        LoadBackupFile();
        break;
    case 2:
        SaveBackupFile();
        break;
    case 3:
        Transmit();
        break;
    case 4:
        Receive();
        break;
    case 5:
        Close();
        break;
    case 6:
        ShowTool();
        break;
    case 7:
        ShowProgram();
        break;
    case 8:
        ShowTables();
        break;
    case 9:
        ShowJudges();
        break;
    case 10:
        ShowZones();
        break;
    case 11:
        ShowOthers();
        break;
    default:
        break;
    }
}

int TCBack::ReceiveInto(BackupImage* image) {
    // The RSNo text "01" to "32" gives the spindle, and without WinComms the receive counts as a
    // failure (2). Transmit passes 1 in the third argument where this call passes 0.
    const int spindle = StrToIntDef(RSNo->Text(), 0);
    return WinComms ? WinComms->TransferBackupImage(spindle, nullptr, 0, image, this) : 2;
}

void TCBack::Receive() {
    // The window's image changes only when the whole image arrived.
    auto received = std::make_unique<BackupImage>();
    BusyGuard busy(busy_);
    switch (ReceiveInto(received.get())) {
    case 0:
        *image_ = *received;
        BitBtn2->SetEnabled(true);
        BitBtn3->SetEnabled(true);
        BitBtn6->SetEnabled(true);
        // The image no longer comes from a file, so its name is cleared.
        Nam->SetCaption("");
        break;
    // A cancel disables Save and Transmit but leaves the image as it was.
    case 1:
        kit::ShowWarning(kCancelled);
        BitBtn2->SetEnabled(false);
        BitBtn3->SetEnabled(false);
        break;
    // A failure leaves the image and every button as they were.
    default:
        kit::ShowWarning(kit::kCommError);
        break;
    }
}

void TCBack::Transmit() {
    const int index = TSNo->ItemIndex();
    if (index < 0) {
        kit::ShowWarning(kit::kNoSpindle);
        return;
    }
    // A single spindle replaces the whole chosen set: index 5 leaves only TargetFlags[4], spindle
    // 5, marked, while index 0 keeps the set from the chooser.
    if (index > 0) {
        std::memset(TargetFlags, 0, sizeof TargetFlags);
        TargetFlags[index - 1] = 1;
    }
    uint8_t flags[32] = {};
    // The variable spindle ends as the last chosen one, which the question names only when it is
    // the single one.
    int chosen = 0, spindle = 0;
    for (int s = 1; s <= 32; ++s) {
        if (TargetFlags[s - 1] == 0)
            continue;
        flags[s - 1] = 1;
        ++chosen;
        spindle = s;
    }
    if (chosen == 0) {
        kit::ShowWarning(kit::kNoSpindle);
        return;
    }
    // Every setting of the chosen spindles is overwritten: only Yes sends.
    const int answer = !Msge         ? IDNO
                       : chosen == 1 ? Msge->AskMessageFmt(kAskRestoreOne, spindle)
                                     : Msge->AskMessageFmt(kAskRestoreMany, chosen);
    // Without Msge the answer is No, so nothing is sent.
    if (answer != IDYES)
        return;
    BusyGuard busy(busy_);
    BackupRestoreOutcome outcome;
    int result = 2;
    if (WinComms) {
        result = WinComms->TransferBackupImage(0, flags, 1, image_.get(), this, &outcome);
    } else {
        // Without WinComms the result stays 2 and every chosen spindle is reported as never
        // reached.
        for (int s = 1; s <= 32; ++s)
            if (flags[s - 1])
                outcome.notReached.push_back(s);
    }
    // Every other end says which chosen spindle holds what.
    if (result == 0)
        kit::ShowInfo(kRestored);
    else
        WarnRestoreStopped(result, outcome);
}

void TCBack::Check() {
    auto spindle = std::make_unique<BackupImage>();
    BusyGuard busy(busy_);
    const int result = ReceiveInto(spindle.get());
    if (result != 0) {
        kit::ShowWarning(result == 1 ? kCancelled : kit::kCommError);
        return;
    }
    // Pending messages run once the image has arrived, before the long comparison begins.
    if (Application)
        Application->ProcessMessages();
    bool cancelled = false;
    const bool same = CheckBackupImage(*image_, *spindle, &cancelled);
    // An open list shows the new rows even after a cancel; only a finished check with differences
    // brings the list up when none is open.
    if (CBackL)
        CBackL->ShowRows(ResultList);
    // A check cut short has not shown that nothing differs.
    if (cancelled)
        kit::ShowWarning(kCancelled);
    else if (same)
        kit::ShowInfo(kit::kNoDifference);
    else
        ShowDisagreements();
}

bool TCBack::CheckBackupImage(const BackupImage& window, const BackupImage& spindle,
                              bool* cancelled) {
    std::vector<Region> regions = LoadRegions();
    // Without a region list every difference counts, in one row named after
    // the detail file.
    const bool listed = !regions.empty();
    // The catch-all row has count 0, so it holds no address and every difference lands in it as an
    // outside difference.
    if (!listed) {
        Region all;
        all.name = kDetailFile;
        regions.push_back(all);
    }
    std::optional<ProgressGuard> progress;
    // Without WinComms there is no progress bar and no way to cancel.
    if (WinComms)
        progress.emplace(*WinComms, this, TWinComms::kReceiveParts);
    if (progress)
        progress->Begin(BackupImage::kWords);
    TStringList detail;
    detail.Add("ADDRESS,FILE,FROM");
    bool same = true;
    // Each step checks Cancel, so a cancel leaves the later words uncompared.
    for (int i = 0; i < BackupImage::kWords && !(progress && progress->Cancelled()); ++i) {
        const int16_t mine = window.Words[i], theirs = spindle.Words[i];
        if (mine != theirs) {
            const int address = AddressOf(i);
            char line[32];
            // Both words are printed as unsigned 16-bit values in the order window, then spindle,
            // so 1 against -1 at address 200 reads "R000200,0001,FFFF".
            std::snprintf(line, sizeof line, "R%06d,%04X,%04X", address,
                          static_cast<unsigned>(static_cast<uint16_t>(mine)),
                          static_cast<unsigned>(static_cast<uint16_t>(theirs)));
            detail.Add(line);
            Region* region = nullptr;
            // The first region in file order that holds the address takes the difference.
            for (Region& r : regions) {
                if (r.Holds(address)) {
                    region = &r;
                    break;
                }
            }
            // A difference in a region with a nonzero flag goes to the detail list only: it
            // neither counts nor changes the result.
            if (region && region->counted) {
                ++region->differences;
                same = false;
            } else if (!region) {
                // Outside every region: the last line counts it.
                ++regions.back().differences;
                same = same && listed;
            }
        }
        if (progress)
            progress->Step();
    }
    // The cancelled flag is set only when the caller passed a pointer for it.
    if (cancelled)
        *cancelled = progress && progress->Cancelled();
    ResultList.Clear();
    // Only regions with differences get a row, so uncounted regions never appear.
    for (const Region& r : regions)
        if (r.differences != 0)
            ResultList.Add(Format("\"%s\",%d", r.name, r.differences));
    // The detail list is for reading only: a failed write changes nothing.
    detail.SaveToFile(ExeDir() + kDetailFile);
    return same;
}

void TCBack::ShowDisagreements() {
    // An open list is only restored and raised, because Check has already handed it the new rows.
    if (TCBackL* open = CBackL) {
        open->SetWindowState(wsNormal);
        open->BringToFront();
        return;
    }
    // The list outlives this window: it belongs to the main window.
    CBackL = new TCBackL(ResultList, Owner());
}

bool TCBack::LoadBackupFile() {
    OpenDialog->FileName.clear();
    if (!OpenDialog->Execute())
        return false;
    const std::string path = OpenDialog->FileName;
    // The window's image changes only for a whole backup file.
    auto file = std::make_unique<BackupFile>();
    // The file must be exactly sizeof(BackupFile) bytes, and its text must match kText up to
    // kText's terminating zero, before the version is looked at.
    if (FileSize(path) != static_cast<int64_t>(sizeof *file) ||
        !ReadFileAt(path, 0, file.get(), sizeof *file) ||
        std::strncmp(file->Text, BackupFile::kText, sizeof file->Text) != 0) {
        kit::ShowWarning(kNotBackupFile);
        return false;
    }
    if (file->Version != BackupFile::kVersion) {
        kit::ShowWarning(kWrongVersion);
        return false;
    }
    *image_ = file->Image;
    // The folder of the opened file becomes the start folder of both dialogs and is saved on
    // close.
    FileOpenFolder = ExtractFilePath(path);
    OpenDialog->InitialDir = FileOpenFolder;
    SaveDialog->InitialDir = FileOpenFolder;
    Nam->SetCaption(ExtractFileName(path));
    BitBtn6->SetEnabled(true);
    BitBtn3->SetEnabled(true);
    return true;
}

void TCBack::SaveBackupFile() {
    const int spindle = StrToIntDef(RSNo->Text(), 0);
    // Spindle 3 suggests "ZTQ_03_config_" followed by the date as yyyy_mm_dd.
    SaveDialog->FileName =
        Format("ZTQ_%2.2d_config_", spindle) + FormatDateTime("yyyy_mm_dd", Now());
    if (!SaveDialog->Execute())
        return;
    auto file = std::make_unique<BackupFile>();
    // Zeroing first leaves the bytes of Text after kText zero, since only kText's characters are
    // copied.
    std::memset(file.get(), 0, sizeof *file);
    std::memcpy(file->Text, BackupFile::kText, std::strlen(BackupFile::kText));
    file->Version = BackupFile::kVersion;
    file->Image = *image_;
    // An existing file stays as it was when the new one cannot be written.
    if (!WriteFileAtomic(SaveDialog->FileName, file.get(), sizeof *file))
        kit::ShowWarning(kit::kFileError);
}

// --- views -------------------------------------------------------------------

void TCBack::ShowTool() {
    const auto& open = BackupViews().tool;
    if (!open)
        return;
    // The tool's 140 words and the motor's 20 lie apart in the image, so they are joined into one
    // 160-word buffer, the size of a ToolRecord, before conversion.
    short words[kToolWords + kMotorWords];
    std::memcpy(words, image_->Words + kToolAt, sizeof(short) * kToolWords);
    std::memcpy(words + kToolWords, image_->Words + kMotorAt, sizeof(short) * kMotorWords);
    ToolRecord tool{};
    TWinComms::ConvertToolRecord(&tool, words, 0, 0);
    open(tool, Owner());
}

void TCBack::ShowProgram() {
    const BackupViewHooks& views = BackupViews();
    if (!views.chooseProgram || !views.program)
        return;
    const int number = views.chooseProgram(*image_, Owner());
    // A number outside 1 to kProgramCount opens nothing.
    if (number < 1 || number > kProgramCount)
        return;
    ProgramBlock block;
    // Program n starts n - 1 blocks after kProgramsAt, so program 3 starts at kProgramsAt + 2 *
    // kProgramWords.
    std::memcpy(&block, image_->Words + kProgramsAt + kProgramWords * (number - 1), sizeof block);
    TWinComms::ConvertProgramBlock(&block, 0);
    views.program(number, block, Owner());
}

void TCBack::ShowTables() {
    const auto& open = BackupViews().tables;
    if (!open)
        return;
    ValueTables tables;
    // Each table's kValueTableEntries floats are copied from its start, in kTablesAt order rather
    // than address order.
    for (int t = 0; t < 4; ++t)
        std::memcpy(tables + kValueTableEntries * t, image_->Words + kTablesAt[t],
                    sizeof(float) * kValueTableEntries);
    // Each value is converted in place from the words copied into it.
    for (float& value : tables)
        TWinComms::ConvertScaled(&value, reinterpret_cast<short*>(&value), 0, 100);
    open(tables, Owner());
}

void TCBack::ShowJudges() {
    const auto& open = BackupViews().judges;
    if (!open)
        return;
    std::vector<JudgeTableBlock> blocks(kJudgeTables);
    // The judge tables lie back to back from kJudgesAt, and each is converted before the view gets
    // them.
    std::memcpy(blocks.data(), image_->Words + kJudgesAt, sizeof(JudgeTableBlock) * kJudgeTables);
    for (JudgeTableBlock& b : blocks)
        TWinComms::ConvertJudgeTable(&b, 0);
    open(blocks.data(), Owner());
}

void TCBack::ShowZones() {
    const auto& open = BackupViews().zones;
    if (!open)
        return;
    std::vector<ZoneBlock> zones(BackupImage::kZones);
    // The zone blocks lie back to back from kZoneStart.
    std::memcpy(zones.data(), image_->Words + BackupImage::kZoneStart,
                sizeof(ZoneBlock) * BackupImage::kZones);
    for (ZoneBlock& z : zones)
        TWinComms::ConvertZoneBlock(&z, 0);
    open(zones.data(), Owner());
}

void TCBack::ShowOthers() {
    // A new view is made only when kit::CloseForReplace allows it, and it takes the image as it is
    // now.
    if (!kit::CloseForReplace(CBackV))
        return;
    // The view outlives this window: it belongs to the main window.
    CBackV = new TCBackV(*image_, Owner());
}
