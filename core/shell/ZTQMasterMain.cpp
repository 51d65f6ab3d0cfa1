// The main window: start and end of the program's shared objects, the link,
// the layout, icons, tool bar, menu commands and the two timers.
#include "core/shell/ZTQMasterMain.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/ZTQMasterAWait.h"
#include "core/shell/AppServices.h"
#include "core/shell/Commands.h"
#include "core/shell/StartDisplay.h"
#include "core/store/DBase.h"
#include "core/store/DBaseMaintenance.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/ui/Desktop.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

FormRef<TMain> Main;
void (*TMain::EndProcess)(int) = EndProcessAsAsked;

namespace {

constexpr int kDefaultTimer2Interval = 400;
constexpr int kMinTimerInterval = 50;
constexpr int kMinFormSize = 100;
constexpr int kMaxFormSize = 20000;
// Collected records could not be filed yet: close anyway? / saving failed.
constexpr int kAskCloseWithHeldRecords = 113;
constexpr int kCollectedSaveFailed = 87;
// Collected records lost at a close the system asked for: the text of
// message 88, this one when the message file has none.
constexpr int kCollectedLost = 88;
constexpr const char* kCollectedLostText =
    "%d collected results and waves could not be written to the data folder and were lost";
// Collected records that the link could not settle at the program's end
// (the controller may or may not have handed them over), kept apart in the
// data folder: the text of message 132, this one when the message file has
// none. Those the data folder refused to keep: message 131.
constexpr int kCollectedUnconfirmed = 132;
constexpr const char* kCollectedUnconfirmedText =
    "%d collected results and waves were not filed with the day's records: as the program "
    "ended, the link could not tell whether the controller had handed them over. They are kept "
    "apart in the data folder, in UnconfirmedResults.dat and UnconfirmedWaves.dat. The "
    "controller hands them over again, to be filed with the day's records, only if, when "
    "collection starts again, its read index is still on them and no newer record is in its "
    "ring, whether pressed before the program ended or since.";
constexpr int kCollectedNotKept = 131;
constexpr const char* kCollectedNotKeptText =
    "%d collected results and waves were not filed and could not be kept: as the program ended, "
    "the link could not tell whether the controller had handed them over, and the data folder "
    "refused them. The controller hands them over again only if, when collection starts again, "
    "its read index is still on them and no newer record is in its ring, whether pressed "
    "before the program ended or since.";
// A transfer stopped because the system ended the program: the text of
// message 93, this one when the message file has none.
constexpr int kEndedDuringTransfer = 93;
constexpr const char* kEndedDuringTransferText =
    "The system ended the program during this transfer, which was stopped.";
// The same while a window was at work or a box was up with no transfer
// under way: the text of message 94, this one when the message file has
// none.
constexpr int kEndedDuringWork = 94;
constexpr const char* kEndedDuringWorkText =
    "The system ended the program while this window was at work; no transfer was under way.";
// The box of the start: the data folder was missing and has been made (102),
// or it could not be made (133, with the folder and the system's reason; its
// text here when the message file has none).
constexpr int kDataFolderMade = 102;
constexpr int kDataFolderNotMade = 133;
constexpr const char* kDataFolderNotMadeText =
    "The data folder could not be created:\n%s\nThe system's reason: %s\nCollected results and "
    "waves are filed only once this folder exists or another data folder is chosen: the program "
    "does not create it later, so create it by hand or choose another data folder. Collection "
    "waits meanwhile, and the controller keeps only its latest records: what it writes over "
    "before collection resumes is lost, and so is the oldest record it still holds then, the next "
    "it writes over.";

// The default tool bar: menu item names, "-" for a separator.
const char* const kDefaultToolBar[] = {
    "MainMenu6_1_1", "-", "MainMenu2_1", "MainMenu2_2", "MainMenu2_3",
    "MainMenu2_4",   "-", "MainMenu3_1", "MainMenu3_2", "-",
    "MainMenu6_5",   "-", "-",           "MainMenu7_3", "-"};

TMenuItem* FindItem(TMenuItem* root, const std::function<bool(TMenuItem*)>& match) {
    for (int i = 0; i < root->Count(); ++i) {
        TMenuItem* item = root->Items(i);
        if (match(item))
            return item;
        if (TMenuItem* found = FindItem(item, match))
            return found;
    }
    return nullptr;
}

void ForEachItem(TMenuItem* root, const std::function<void(TMenuItem*)>& f) {
    for (int i = 0; i < root->Count(); ++i) {
        f(root->Items(i));
        ForEachItem(root->Items(i), f);
    }
}

bool ReadBool(const char* key, bool def, const std::string& file) {
    return GetPrivateProfileInt("Main", key, def ? 1 : 0, file) != 0;
}

// The reset commands of the Manual menu ask first, then send the reset to
// every spindle.
void RegisterResetCommands() {
    struct Reset {
        int tag, message, value;
    };
    for (const Reset r :
         {Reset{cmd::ManualErrorReset, 61, 2}, Reset{cmd::ManualBatteryReset, 62, 1}}) {
        MainDispatcher().RegisterAction(r.tag, [r](const OpenContext&) {
            if (Msge && Msge->AskMessage(r.message) == IDYES && WinComms)
                WinComms->ResetAlarms(r.value);
        });
    }
}

// What a close the system asks for shows: nothing. While the work under
// way stops, a question takes its No or Cancel, as does every dialog and
// modal window the work opens; what the work would tell the user on
// stopping (its warnings and notices) goes to `told`. Then, as the close
// runs, a question takes the answer that lets the close go on (Yes, OK).
class SystemCloseSeam : public TDialogSeam {
public:
    SystemCloseSeam() : previous_(SetDialogSeam(this)) {}
    ~SystemCloseSeam() override { SetDialogSeam(previous_); }
    SystemCloseSeam(const SystemCloseSeam&) = delete;
    SystemCloseSeam& operator=(const SystemCloseSeam&) = delete;

    int MessageBox(const std::string& text, const std::string&, unsigned flags) override {
        const unsigned kind = flags & 0xF;
        if (stopping && kind != MB_OK)
            return CancelAnswer(flags);
        if (kind == MB_YESNO || kind == MB_YESNOCANCEL)
            return IDYES;
        Tell(text);
        return IDOK;
    }
    void NoticeBox(const std::string& text, const std::string&, unsigned) override { Tell(text); }
    bool FileDialog(TFileDialogRequest&) override { return false; }
    bool ColorDialog(TColor&) override { return false; }
    bool FolderDialog(const std::string&, std::string&) override { return false; }
    bool PrintDialog(TPrinter&) override { return false; }
    TMenuItem* PopupMenu(TPopupMenu&, int, int) override { return nullptr; }
    void RunModal(TForm& form) override { form.SetModalResult(mrCancel); }

    std::function<void(const std::string&)> told;
    bool stopping = false;

private:
    void Tell(const std::string& text) {
        if (told)
            told(text);
    }
    TDialogSeam* previous_;
};

// A count of records in words: message `message` of the table, or
// `fallback` when the message file has none.
std::string CountText(int message, const char* fallback, int count) {
    return Msge && Msge->Count() > message ? Msge->FormattedText(message, count)
                                           : Format(fallback, count);
}

} // namespace

TMain::TMain(TComponent* Owner) : TForm(Owner) {
    Main = this;
    BuildMain(this);
    Application->OnIdle = [this](TObject* s, bool& done) { FormIdle(s, done); };
}

TMain::~TMain() {
    // Deleted without Free: the destroy work runs here, while the window's
    // members still exist.
    if (!destroyed_) {
        OnDestroy = nullptr;
        FormDestroy(this);
    }
}

std::string TMain::IconListFile() {
    return ShippedFile("IconList.gin");
}

bool TMain::IsOwnCommand(int tag) {
    switch (tag) {
    case cmd::Exit:
    case cmd::Collect:
    case cmd::ViewAllIcon:
    case cmd::ViewAllClose:
    case cmd::ViewToolbar:
    case cmd::ViewStatusbar:
    case cmd::HelpHelp:
    case cmd::ProgramEditorItem:
        return true;
    default:
        return false;
    }
}

OpenContext TMain::Context() {
    OpenContext c;
    c.owner = this;
    c.debugMenuVisible = MainMenu_Debug && MainMenu_Debug->Visible();
    return c;
}

// ---- creation and layout ---------------------------------------------------

void TMain::FormCreate(TObject*) {
    LoadSaveLayout(0);
    const StartDisplayFlags start = LoadStartDisplay(FormsFile());
    StartCollect = start.collect;
    StartNumerical = start.numerical;
    StartWave = start.wave;
    StartMultiWave = start.multiWave;

    // The store, the controller access object, the message table, the
    // translator and the splitter, in this order.
    TAppServices* services = TAppServices::Current();
    if (!services) {
        ownServices_ = std::make_unique<TAppServices>();
        services = ownServices_.get();
    }
    services->Start();
    services_ = services;
    WinComms->ShowWarning = [](int n) {
        if (Msge)
            Msge->ShowWarningMessage(n);
    };
    // Warnings raised inside the collection tick stay up while collection
    // goes on: no modal loop runs inside the timer's work.
    poll_.ShowWarning = [](int n) {
        if (Msge)
            Msge->ShowWarningNotice(n);
    };
    DBase->ShowWarning = [](int n, const std::string& file) {
        if (Msge)
            Msge->ShowFileWarningNotice(n, file);
    };
    poll_.Repaint = [this] {
        ShowStatusTexts();
        StatusBar->Repaint();
    };

    LoadIcons();
    Language->TranslateForm(this);
    poll_.HistoryCaption = Caption();
    RegisterCoreWindows(this);
    RegisterResetCommands();
    RebuildToolBar();
    UpdateCommandStates();
}

void TMain::LoadSaveLayout(int mode) {
    const std::string file = FormsFile();
    const TRect screen(0, 0, Screen->Width(), Screen->Height());
    const TRect work = Screen->WorkAreaRect();
    const int outsideW = screen.Width() - work.Width();
    const int outsideH = screen.Height() - work.Height();
    if (mode == 0) {
        // A size no window can have (a hand-edited file) takes the default.
        auto size = [&](const char* key, int def) {
            const int v = GetPrivateProfileInt("Main", key, def, file);
            return v >= kMinFormSize && v <= kMaxFormSize ? v : def;
        };
        const int width = size("FormWidth", 1024 - outsideW);
        const int height = size("FormHeight", 768 - outsideH);
        const int top = GetPrivateProfileInt("Main", "FormTop",
                                             (screen.Height() - height - outsideH) / 2, file);
        const int left =
            GetPrivateProfileInt("Main", "FormLeft", (screen.Width() - width - outsideW) / 2, file);
        // A place outside every screen (another monitor gone, a hand-edited
        // file) comes back onto the primary screen.
        const TRect place = Screen->PlaceWindow(left, top, width, height);
        SetBounds(place.left, place.top, place.Width(), place.Height());
        if (GetPrivateProfileInt("Main", "WindowState", 0, file) != 0)
            SetWindowState(wsMaximized);
        MainMenu7_4->SetChecked(ReadBool("Toolbar", true, file));
        MainMenu7_5->SetChecked(ReadBool("Statusbar", true, file));
        MainMenu_Debug->SetVisible(ReadBool("MainMenu_Debug", false, file));
        int interval = GetPrivateProfileInt("Main", "Timer2Interval", kDefaultTimer2Interval, file);
        // A shorter interval would poll the controller without pause.
        if (interval < kMinTimerInterval)
            interval = kDefaultTimer2Interval;
        Timer2->SetInterval(interval);
    } else if (mode == 1) {
        const bool normal = WindowState() == wsNormal;
        if (normal) {
            WritePrivateProfileString("Main", "FormWidth", std::to_string(Width()), file);
            WritePrivateProfileString("Main", "FormHeight", std::to_string(Height()), file);
            WritePrivateProfileString("Main", "FormTop", std::to_string(Top()), file);
            WritePrivateProfileString("Main", "FormLeft", std::to_string(Left()), file);
        }
        WritePrivateProfileString("Main", "WindowState", normal ? "0" : "1", file);
        WritePrivateProfileString("Main", "Toolbar", MainMenu7_4->Checked() ? "1" : "0", file);
        WritePrivateProfileString("Main", "Statusbar", MainMenu7_5->Checked() ? "1" : "0", file);
        WritePrivateProfileString("Main", "MainMenu_Debug", MainMenu_Debug->Visible() ? "1" : "0",
                                  file);
        WritePrivateProfileString("Main", "Timer2Interval", std::to_string(Timer2->Interval()),
                                  file);
    }
}

TMenuItem* TMain::FindMenuItem(const std::string& name) const {
    if (!MainMenu)
        return nullptr;
    return FindItem(MainMenu->Items(), [&](TMenuItem* i) { return i->Name() == name; });
}

TMenuItem* TMain::FindMenuItemByTag(int tag) const {
    if (!MainMenu)
        return nullptr;
    return FindItem(MainMenu->Items(), [&](TMenuItem* i) { return i->Tag == tag; });
}

void TMain::LoadIcons() {
    const std::string file = IconListFile();
    const std::string folder = "Icons/";
    for (const std::string& section : GetPrivateProfileSectionNames(file)) {
        for (const ProfileEntry& e : GetPrivateProfileSection(section, file)) {
            TMenuItem* item = FindItem(MainMenu->Items(), [&](TMenuItem* i) {
                return i->Caption() == e.key && i->ImageIndex() < 0;
            });
            if (!item)
                continue;
            const int index = ImageList->AddFromFile(ShippedFile(folder + e.value));
            if (index >= 0)
                item->SetImageIndex(index);
            else if (item->Tag != 0)
                item->SetImageIndex(99);
        }
    }
}

void TMain::RebuildToolBar() {
    ToolbarLayout layout;
    std::memset(&layout, 0, sizeof layout);
    if (!ToolbarLayoutFile(&layout, 0) || layout.count <= 0) {
        std::memset(&layout, 0, sizeof layout);
        for (const char* name : kDefaultToolBar) {
            ToolbarEntry& e = layout.entries[layout.count++];
            if (std::strcmp(name, "-") == 0) {
                e.style = kToolbarStyleSeparator;
                e.imageIndex = -1;
                continue;
            }
            TMenuItem* item = FindMenuItem(name);
            if (!item)
                continue;
            e.style = item->HelpContext;
            e.imageIndex = item->ImageIndex();
            e.command = item->Tag;
            SetToolbarCaption(&e, item->Caption());
        }
    }
    const int count = std::clamp(static_cast<int>(layout.count), 0, kToolbarMaxEntries);

    collectButton_ = nullptr;
    ToolBar->DeleteAllButtons();
    for (int i = count - 1; i >= 0; --i) {
        const ToolbarEntry& e = layout.entries[i];
        auto* b = new TToolButton(this);
        char caption[sizeof e.caption + 1] = {};
        std::memcpy(caption, e.caption, sizeof e.caption);
        b->SetCaption(caption);
        // An index past the image list (99 for a failed icon) shows no image.
        b->SetImageIndex(e.imageIndex >= 0 && e.imageIndex < ImageList->Count() ? e.imageIndex
                                                                                : -1);
        const int style = e.style >= 0 && e.style <= 4 ? e.style : 0;
        b->SetStyle(static_cast<TToolButtonStyle>(style));
        b->Tag = e.command;
        b->OnClick = [this](TObject* s) { MenuItemClick(s); };
        if (style == tbsSeparator || style == tbsDivider)
            b->SetWidth(8);
        ToolBar->InsertButton(0, b);
        if (e.command == cmd::Collect)
            collectButton_ = b;
    }
    if (collectButton_ && MainMenu6_1_1)
        collectButton_->SetDown(MainMenu6_1_1->Checked());
}

void TMain::SnapshotToolBar(ToolbarLayout* layout) const {
    std::memset(layout, 0, sizeof *layout);
    for (int i = 0; i < ToolBar->ButtonCount() && layout->count < kToolbarMaxEntries; ++i) {
        TToolButton* b = ToolBar->Buttons(i);
        ToolbarEntry& e = layout->entries[layout->count++];
        e.style = b->Style();
        e.imageIndex = b->ImageIndex();
        e.command = b->Tag;
        if (b->Style() != tbsSeparator && b->Style() != tbsDivider)
            SetToolbarCaption(&e, b->Caption());
    }
}

bool TMain::CommandAvailable(int tag) const {
    return IsOwnCommand(tag) || MainDispatcher().Has(tag);
}

void TMain::UpdateCommandStates() {
    ForEachItem(MainMenu->Items(), [this](TMenuItem* item) {
        // Menu titles and sub-menus stay enabled.
        if (item->Count() == 0)
            item->SetEnabled(CommandAvailable(item->Tag));
    });
    for (int i = 0; i < ToolBar->ButtonCount(); ++i) {
        TToolButton* b = ToolBar->Buttons(i);
        if (b->Style() != tbsSeparator && b->Style() != tbsDivider)
            b->SetEnabled(CommandAvailable(b->Tag));
    }
}

void TMain::ShowStatusTexts() {
    for (int i = 0; i < kStatusPanels && i < StatusBar->PanelCount(); ++i)
        StatusBar->Panels(i)->SetText(poll_.Panels[i]);
}

// ---- show, idle, close ----------------------------------------------------

void TMain::FormShow(TObject*) {
    // The folders come first: the first box below runs the first message
    // loop, beneath which the first idle moment starts the collection that
    // the settings ask for (and opens their windows), and the collection
    // files into the data folder. The box that says the folder was made, or
    // that it could not be made and why, comes in its place, after the
    // warnings.
    std::error_code ec;
    const std::string dataFolder = DBase->DataFolder;
    const bool dataFolderMissing =
        !dataFolder.empty() && !std::filesystem::is_directory(dataFolder, ec);
    std::error_code notMade;
    if (dataFolderMissing)
        std::filesystem::create_directories(dataFolder, notMade);
    for (const char* folder : {"Program", "Tool"}) {
        const std::string path = ExeDir() + folder;
        if (!std::filesystem::is_directory(path, ec))
            std::filesystem::create_directories(path, ec);
    }
    if (!WinComms->Open(5008, 10, TDBase::MainSettingsFile().c_str()))
        Msge->ShowWarningMessage(11);
    // What the store found wrong while it loaded, before there were boxes.
    for (const TDBase::FileWarning& w : DBase->PendingWarnings)
        Msge->ShowFileWarning(w.message, w.file);
    DBase->PendingWarnings.clear();
    Timer1Timer(Timer1);
    ToolBar->SetVisible(MainMenu7_4->Checked());
    StatusBar->SetVisible(MainMenu7_5->Checked());
    if (!dataFolderMissing)
        return;
    if (!notMade) {
        Msge->ShowInfoMessage(kDataFolderMade);
        return;
    }
    const std::string reason = notMade.message();
    if (Msge->Count() > kDataFolderNotMade)
        Msge->ShowWarningMessageFmt(kDataFolderNotMade, dataFolder, reason);
    else
        Application->MessageBox(Format(kDataFolderNotMadeText, dataFolder, reason), "Warning",
                                MB_ICONWARNING | MB_SETFOREGROUND);
}

void TMain::FormIdle(TObject*, bool&) {
    // The first idle moment only.
    Application->OnIdle = nullptr;
    const int32_t* m = DBase->Maintenance;
    if (m[kMaintAtStart] != 0 && (m[kMaintFlg1] != 0 || m[kMaintFlg2] != 0)) {
        if (Msge->AskMessage(97) == IDYES)
            RunFileMaintenance(DBase);
    }
    if (m[kMaintOptimizationStarting] != 0)
        DBase->FileManage(static_cast<unsigned>(m[kMaintOptimizationFileType]));
    if (StartCollect) {
        MainMenu6_1_1->SetChecked(false);
        MenuItemClick(MainMenu6_1_1);
    }
    if (StartNumerical)
        RunCommand(cmd::MonitorNumerical);
    if (StartWave)
        RunCommand(cmd::MonitorWave);
}

void TMain::FormCloseQuery(TObject*, bool& CanClose) {
    // A system close has dealt with the held records before it came here.
    if (!systemClose_ && !MayCloseWithHeldRecords()) {
        CanClose = false;
        return;
    }
    // The child windows close through their own close first, while the link
    // is still open (a manual window stops its motor and ends manual
    // operation there); one that stays open keeps the program open.
    AllClose();
    for (int i = 0; i < MDIChildCount(); ++i)
        if (!MDIChildren(i)->Releasing()) {
            CanClose = false;
            return;
        }
    Timer1->SetEnabled(false);
    Timer2->SetEnabled(false);
    // What the link still holds, now that the close is sure, is kept apart
    // from the day's records: the user is told (a system close has kept
    // and said it already).
    const TCollectionPoll::Unconfirmed unconfirmed = !systemClose_ && WinComms && DBase
                                                         ? poll_.KeepLinkHeld(*WinComms, *DBase)
                                                         : TCollectionPoll::Unconfirmed{};
    if (WinComms)
        WinComms->Close();
    LoadSaveLayout(1);
    SayUnconfirmedAtUsersClose(unconfirmed);
    CanClose = true;
}

// Records collected but not yet filed (the data folder refused them) are
// lost when the program ends: the next start reads from the newest records
// on. The user is asked first, before any window closes. No keeps the
// program and the records; Yes tries the data folder once more and closes,
// after saying so when records still could not be written.
//
// A record the link holds until its spindle's next turn tells whether the
// controller took it is settled first, as that turn would settle it: what
// the controller took is filed, or waits with the records the data folder
// refused, and the question counts it. What the link cannot settle stays
// held: should the program stay open, the next turn settles it; a close
// that goes on keeps it apart and says so (SayUnconfirmedAtUsersClose).
bool TMain::MayCloseWithHeldRecords() {
    if (!DBase)
        return true;
    // No collection tick runs while the user decides on what the question
    // names.
    const bool collecting = Timer2->Enabled();
    Timer2->SetEnabled(false);
    if (WinComms)
        poll_.SettleLinkHeld(*WinComms, *DBase);
    const int held = poll_.HeldCount();
    bool close = true;
    if (held > 0) {
        close = !Msge || Msge->AskMessageFmt(kAskCloseWithHeldRecords, held) == IDYES;
        if (close && poll_.FileHeld(*DBase) > 0 && Msge)
            Msge->ShowWarningMessage(kCollectedSaveFailed);
    }
    Timer2->SetEnabled(collecting);
    return close;
}

void TMain::SayUnconfirmedAtUsersClose(const TCollectionPoll::Unconfirmed& unconfirmed) {
    const struct {
        int count;
        int message;
        const char* fallback;
    } said[] = {{unconfirmed.kept, kCollectedUnconfirmed, kCollectedUnconfirmedText},
                {unconfirmed.refused, kCollectedNotKept, kCollectedNotKeptText}};
    for (const auto& s : said) {
        if (s.count == 0)
            continue;
        // The history first: it keeps the count whatever becomes of the box.
        LogHistoryText(Caption(), CountText(s.message, s.fallback, s.count));
        if (Msge && Msge->Count() > s.message)
            Msge->ShowWarningMessageFmt(s.message, s.count);
        else
            Application->MessageBox(Format(s.fallback, s.count), "Warning", MB_ICONWARNING);
    }
}

void TMain::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TMain::SystemClose() {
    if (systemClose_)
        return;
    systemClose_ = true;
    auto seam = std::make_unique<SystemCloseSeam>();
    SystemCloseSeam* quiet = seam.get();
    quietSeam_ = std::move(seam);
    // Neither the first idle moment's work nor another collection tick.
    Application->OnIdle = nullptr;
    Timer2->SetEnabled(false);
    // Asked while a window's work lets messages run (a transfer between two
    // of its steps, a handler at work, a box or a modal window above it):
    // the work stops as its Cancel stops it, every box and window it has
    // up or opens now takes its Cancel or No, and the close runs once the
    // message loop has it back. The process never ends inside the work.
    TAWait* wait = AWait;
    if (Application->InRun() && (wait || !Application->AtMessageLoop())) {
        const TForm* owner = wait ? wait->OwnerForm() : Application->WorkingForm();
        stoppedWork_ = owner ? owner->Caption() : Caption();
        // A wait dialog may still be up over the boxes that tell how a
        // transfer went: only the loop that exchanges marks one under way.
        stoppedTransfer_ = TransferUnderWay::Any();
        if (wait)
            wait->cancelled = true;
        // No window starts an exchange any more; the transfer under way, if
        // any, stops where its Cancel stops it, and the windows' closes send
        // what they send.
        if (WinComms)
            WinComms->HoldExchanges();
        quiet->stopping = true;
        quiet->told = [this](const std::string& text) { LogHistoryText(stoppedWork_, text); };
        Application->RequestEnd();
        closeWaits_ = true;
        Application->RunWhen([] { return !AWait && Application->AtMessageLoop(); },
                             [self = std::weak_ptr<TMain*>(self_)] {
                                 if (const auto main = self.lock())
                                     (*main)->ContinueSystemClose();
                             });
        return;
    }
    ContinueSystemClose();
}

void TMain::ContinueSystemClose() {
    if (auto* quiet = dynamic_cast<SystemCloseSeam*>(quietSeam_.get())) {
        quiet->told = nullptr;
        quiet->stopping = false;
    }
    closeWaits_ = false;
    NoteStoppedWork();
    FileHeldAtSystemClose();
    // From the message loop the close runs as the user's does; what holds
    // it up there (a window that stays open) cannot hold up the system.
    if (Application->AtMessageLoop()) {
        Close();
        if (Releasing()) {
            // A notice box still up does not keep the program.
            Application->Exit();
            return;
        }
    }
    FinishSystemClose();
}

void TMain::NoteStoppedWork() {
    if (stoppedWork_.empty())
        return;
    const int message = stoppedTransfer_ ? kEndedDuringTransfer : kEndedDuringWork;
    LogHistoryText(stoppedWork_,
                   Msge && Msge->Count() > message
                       ? Msge->Text(message)
                       : (stoppedTransfer_ ? kEndedDuringTransferText : kEndedDuringWorkText));
    stoppedWork_.clear();
}

void TMain::SaveForSession() {
    if (systemClose_ || destroyed_)
        return;
    // Records that wait are tried once more; those the data folder still
    // refuses keep waiting, as the program goes on.
    if (DBase && poll_.HeldCount() > 0)
        poll_.FileHeld(*DBase);
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TForm* f = Screen->Forms(i);
        if (f != this && f->OnSaveSettings && !f->Destroying())
            f->OnSaveSettings(f);
    }
    LoadSaveLayout(1);
    if (DBase)
        DBase->SaveSettings();
}

void TMain::LogHistoryText(const std::string& caption, std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    if (DBase)
        DBase->LogOperationText(caption, 0, text);
}

void TMain::FileHeldAtSystemClose() {
    if (!DBase)
        return;
    // What the link holds, waiting for its spindle's next turn, is settled
    // first: no turn comes after this. What the controller has taken joins
    // the records that wait for the data folder.
    if (WinComms)
        poll_.SettleLinkHeld(*WinComms, *DBase);
    const int lost = poll_.HeldCount() > 0 ? poll_.FileHeld(*DBase) : 0;
    if (lost > 0)
        SayAtSystemClose(kCollectedLost, kCollectedLostText, lost);
    // Filed with the day's records, what the link could not settle might be
    // filed there twice, by a controller that had not taken it and hands it
    // over again: it is kept apart instead, and said in words of its own.
    const TCollectionPoll::Unconfirmed unconfirmed =
        WinComms ? poll_.KeepLinkHeld(*WinComms, *DBase) : TCollectionPoll::Unconfirmed{};
    if (unconfirmed.kept > 0)
        SayAtSystemClose(kCollectedUnconfirmed, kCollectedUnconfirmedText, unconfirmed.kept);
    if (unconfirmed.refused > 0)
        SayAtSystemClose(kCollectedNotKept, kCollectedNotKeptText, unconfirmed.refused);
}

void TMain::SayAtSystemClose(int message, const char* fallback, int count) {
    std::string text = CountText(message, fallback, count);
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::fprintf(stderr, "nutdesk: %s\n", text.c_str());
    LogHistoryText(Caption(), text);
}

void TMain::FinishSystemClose() {
    // Under a box or a modal window, or with a window's work letting
    // messages run, nothing may return to what waits there. A modal window
    // saves what its close saves, the other windows close as the close
    // closes them.
    std::vector<TForm*> modal;
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (Screen->Forms(i)->Modal())
            modal.push_back(Screen->Forms(i));
    for (TForm* f : modal)
        f->CloseQuery();
    AllClose();
    Timer1->SetEnabled(false);
    Timer2->SetEnabled(false);
    if (WinComms)
        WinComms->Close();
    LoadSaveLayout(1);
    FormDestroy(this);
    std::fflush(nullptr);
    EndProcess(0);
    EndProcessAsAsked(0);
}

void TMain::FormDestroy(TObject*) {
    if (destroyed_)
        return;
    destroyed_ = true;
    // The end came while a box of the user's close of this window was up,
    // and that close went on and closed it: the system close that waited
    // for the message loop does not come, and what it notes is noted here,
    // while the history is still there.
    if (closeWaits_) {
        closeWaits_ = false;
        NoteStoppedWork();
    }
    Application->OnIdle = nullptr;
    Timer1->SetEnabled(false);
    Timer2->SetEnabled(false);
    // The child windows go before the shared objects they use.
    std::vector<TForm*> children;
    for (int i = 0; i < MDIChildCount(); ++i)
        children.push_back(MDIChildren(i));
    for (TForm* child : children) {
        Application->RemovePendingFree(child);
        child->Free();
    }
    // The splitter, the translator, the message table, the controller access
    // object and the store (which saves its settings), in this order.
    if (services_)
        services_->Stop();
    services_ = nullptr;
    ownServices_.reset();
    quietSeam_.reset();
}

// ---- timers ----------------------------------------------------------------

void TMain::Timer1Timer(TObject*) {
    Timer1->SetEnabled(false);
    poll_.ClockTick(*DBase, Now());
    if (StatusBar->PanelCount() > 0)
        StatusBar->Panels(0)->SetText(poll_.Panels[0]);
    Timer1->SetEnabled(true);
}

void TMain::Timer2Timer(TObject*) {
    Timer2->SetEnabled(false);
    poll_.CollectTick(*WinComms, *DBase);
    ShowStatusTexts();
    // Collection may have been switched off while a message was shown.
    Timer2->SetEnabled(CollectOn());
}

// ---- commands --------------------------------------------------------------

bool TMain::CollectOn() const {
    return MainMenu6_1_1 && MainMenu6_1_1->Checked();
}

void TMain::RunCommand(int tag) {
    if (TMenuItem* item = FindMenuItemByTag(tag))
        MenuItemClick(item);
}

void TMain::MenuItemClick(TObject* Sender) {
    auto* component = dynamic_cast<TComponent*>(Sender);
    if (!component)
        return;
    const int tag = component->Tag;
    switch (tag) {
    case cmd::Exit:
        Close();
        return;
    case cmd::ProgramEditor:
        PopupProgramEditors();
        return;
    case cmd::ProgramEditorItem:
        ProgramEditorChosen(dynamic_cast<TMenuItem*>(Sender));
        return;
    case cmd::Collect:
        CollectCommand(Sender);
        return;
    case cmd::ViewAllIcon:
        MinimizeAllChildren();
        ArrangeIcons();
        return;
    case cmd::ViewAllClose:
        AllClose();
        return;
    case cmd::ViewToolbar:
        ToggleBar(MainMenu7_4, ToolBar);
        return;
    case cmd::ViewStatusbar:
        ToggleBar(MainMenu7_5, StatusBar);
        return;
    case cmd::HelpHelp:
        OpenHelp();
        return;
    default:
        break;
    }
    MainDispatcher().Dispatch(tag, Context(), [](int n) {
        if (Msge)
            Msge->ShowWarningMessage(n);
    });
}

void TMain::CollectCommand(TObject* Sender) {
    if (Sender == MainMenu6_1_1) {
        MainMenu6_1_1->SetChecked(!MainMenu6_1_1->Checked());
        if (collectButton_)
            collectButton_->SetDown(MainMenu6_1_1->Checked());
    } else if (auto* button = dynamic_cast<TToolButton*>(Sender)) {
        MainMenu6_1_1->SetChecked(button->Down());
    }
    const bool on = MainMenu6_1_1->Checked();
    if (on && WinComms)
        WinComms->ResetRings(0);
    Timer2->SetEnabled(on);
    poll_.ClearPanels();
    ShowStatusTexts();
}

void TMain::ToggleBar(TMenuItem* item, TControl* bar) {
    item->SetChecked(!item->Checked());
    bar->SetVisible(item->Checked());
}

void TMain::AllClose() {
    // Every child goes through its own close (its close query may keep it, a
    // window in a transfer refuses); a freed one is deleted when messages
    // run, never under a running handler.
    std::vector<TForm*> children;
    for (int i = 0; i < MDIChildCount(); ++i)
        children.push_back(MDIChildren(i));
    for (TForm* child : children) {
        bool still = false;
        for (int i = 0; i < MDIChildCount() && !still; ++i)
            still = MDIChildren(i) == child;
        if (still && !child->Releasing())
            child->Close();
    }
}

void TMain::OpenHelp() {
    const std::string path = ShippedFile("Help/help.html");
    OpenDocument(path);
}

void TMain::PopupProgramEditors() {
    TDispatcher& d = MainDispatcher();
    if (!d.HasProgramEditor())
        return;
    TMenuItem* root = PopupMenu->Items();
    root->Clear();
    auto add = [&](const std::string& caption, const std::string& hint) {
        auto* item = new TMenuItem(this);
        item->SetCaption(caption);
        item->SetHint(hint);
        item->Tag = cmd::ProgramEditorItem;
        item->OnClick = [this](TObject* s) { MenuItemClick(s); };
        root->Add(item);
    };
    add(Language ? Language->GetText("Main", "ProgramMenu_New", "New") : "New", "");
    add("-", "");
    for (int i = 0; i < MDIChildCount(); ++i) {
        TForm* child = MDIChildren(i);
        if (child->ClassName() == d.ProgramEditorClass() && !child->Releasing())
            add(child->Caption(), child->Name());
    }
    PopupMenu->Popup(Left() + 40, Top() + 60);
}

void TMain::ProgramEditorChosen(TMenuItem* item) {
    if (!item)
        return;
    if (item->Hint().empty()) {
        const int number = PopupMenu->Items()->Count() - 1;
        if (TForm* editor = MainDispatcher().CreateProgramEditor(Context(), number)) {
            editor->SetWindowState(wsNormal);
            editor->Show();
        }
        return;
    }
    for (int i = 0; i < MDIChildCount(); ++i) {
        TForm* child = MDIChildren(i);
        if (child->Name() == item->Hint()) {
            child->SetWindowState(wsNormal);
            child->Show();
            child->BringToFront();
            return;
        }
    }
}

void SystemEndRequest() {
    if (Main)
        Main->SystemClose();
    else if (Application)
        Application->Exit();
}

bool SystemEndUnderWay() {
    // The system close asks for the end of the work under way
    // (TApplication::RequestEnd) only once it has begun.
    return Main && Main->SystemClosing();
}
