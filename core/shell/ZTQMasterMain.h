// The main window: a multiple-document window with the menu bar, the tool
// bar, the status bar and the two timers. It creates and deletes the shared
// objects, opens and closes the link, keeps its layout in "Forms.gin" and
// sends every menu command and tool button to the command dispatcher.
#pragma once

#include "core/shell/AppServices.h"
#include "core/shell/CollectionPoll.h"
#include "core/shell/Dispatcher.h"
#include "core/shell/ToolbarLayout.h"
#include "platform/ui/UI.h"

#include <memory>
#include <string>

class TMain : public TForm {
public:
    static constexpr const char* kCaption = "VE_Zivoradizozo  Ver1.01.63";
    static constexpr int kStatusPanels = 8;

    explicit TMain(TComponent* Owner);
    ~TMain() override;

    // --- controls (forms/Main.cpp) ---
    TImageList* ImageList = nullptr;
    TStatusBar* StatusBar = nullptr;
    TTimer* Timer1 = nullptr;
    TTimer* Timer2 = nullptr;
    TMainMenu* MainMenu = nullptr;
    TToolBar* ToolBar = nullptr;
    TPopupMenu* PopupMenu = nullptr;
    // The menu items the program refers to by name.
    TMenuItem* MainMenu_Debug = nullptr; // the Debug menu
    TMenuItem* MainMenu6_1_1 = nullptr;  // Setting / Data collect / Collect
    TMenuItem* MainMenu7_4 = nullptr;    // View / Toolbar
    TMenuItem* MainMenu7_5 = nullptr;    // View / Statusbar

    // --- handlers ---
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormIdle(TObject* Sender, bool& Done);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormDestroy(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void Timer2Timer(TObject* Sender);
    void MenuItemClick(TObject* Sender);

    // --- interfaces ---
    // Mode 0 loads, mode 1 saves the section "Main" of "Forms.gin".
    void LoadSaveLayout(int mode);
    void LoadIcons();
    void RebuildToolBar();
    // Runs the command of a menu item or tool button tag as its click would.
    void RunCommand(int tag);
    // The first menu item with this name (depth first), or null.
    TMenuItem* FindMenuItem(const std::string& name) const;
    TMenuItem* FindMenuItemByTag(int tag) const;
    // The tool bar as it is now, for the tool bar customisation.
    void SnapshotToolBar(ToolbarLayout* layout) const;
    // Enables the menu items and tool buttons of the commands that can run.
    void UpdateCommandStates();
    // Copies the poll's texts into the status bar.
    void ShowStatusTexts();
    // The close the system asks for (a signal, the end of the desktop
    // session): the close the user's would be, without a question and
    // without a box. Records that wait to be filed are tried once more and
    // what still cannot be written is counted on standard error and in the
    // operation history (message 88); a record the link holds until its
    // spindle's next turn tells whether the controller took it is settled
    // now, filed when it was taken, and when the link cannot tell, kept
    // apart from the day's records and counted the same way (message 132;
    // 131 for those the data folder refused); the window, its children and
    // the shared objects save their settings as a close saves them, and the
    // message loop ends.
    //
    // Asked while a window's work lets messages run (a transfer that holds
    // the wait dialog, a handler at work, a box or a modal window above
    // it), the work stops first, where its Cancel stops it (work without a
    // Cancel after the step in hand); boxes and modal windows up take their
    // Cancel or No. Until the close no window starts an exchange with the
    // controller: only a transfer under way goes on to where its Cancel
    // stops it. What the work would show on stopping goes into the
    // operation history instead, under the caption of the window at work,
    // with a line saying the system ended the program: during a transfer,
    // which was stopped (message 93: a loop exchanging its frames was
    // under way), or while the window was at work or a box was up, with no
    // transfer under way (message 94). The close runs once the message
    // loop has the program back. Only
    // where no message loop will run again does the process end here, once
    // all of that is done.
    void SystemClose();
    // SystemClose has begun: the program ends, whether work was stopped for
    // it or it came at the message loop.
    bool SystemClosing() const { return systemClose_; }
    // How the process ends where a system close cannot return to its caller
    // (EndProcessAsAsked; a test makes it fail instead).
    static void (*EndProcess)(int status);
    // The desktop session's save before a logout or at a checkpoint: what
    // the close saves is saved (every window's settings, the layout, the
    // store's settings; records that wait are tried once more and keep
    // waiting when they still cannot be written), nothing is asked, and the
    // program goes on as it was.
    void SaveForSession();

    bool CollectOn() const;
    TToolButton* CollectButton() const { return collectButton_; }
    TCollectionPoll& Poll() { return poll_; }

    // The start display flags read from "Forms.gin" section "StartDisplay".
    bool StartCollect = false;
    bool StartNumerical = false;
    bool StartWave = false;
    bool StartMultiWave = false;

    // "IconList.gin" beside the executable.
    static std::string IconListFile();
    // True when the tag is a command of the main window itself.
    static bool IsOwnCommand(int tag);

private:
    void CollectCommand(TObject* Sender);
    void PopupProgramEditors();
    void ProgramEditorChosen(TMenuItem* item);
    void AllClose();
    bool MayCloseWithHeldRecords();
    // Settles what the link holds and files what waits once more; what
    // still cannot be written (message 88) is counted on standard error and
    // in the operation history, and so is what the link could not settle,
    // which is kept apart from the day's records (message 132, or 131 for
    // what the data folder refused to keep).
    void FileHeldAtSystemClose();
    // One such count, from the message table (or `fallback`).
    void SayAtSystemClose(int message, const char* fallback, int count);
    // At the user's close: records the link still held, kept apart from the
    // day's records (message 132) or refused by the data folder (131), are
    // counted in the operation history and in a box.
    void SayUnconfirmedAtUsersClose(const TCollectionPoll::Unconfirmed& unconfirmed);
    // The system close once no transfer holds it.
    void ContinueSystemClose();
    // One line of the operation history under the caption of a window.
    void LogHistoryText(const std::string& caption, std::string text);
    // The end of a system close that cannot return to its caller: what the
    // close saves is saved, the shared objects stop, and the process ends.
    [[noreturn]] void FinishSystemClose();
    void OpenHelp();
    void ToggleBar(TMenuItem* item, TControl* bar);
    bool CommandAvailable(int tag) const;
    OpenContext Context();

    TToolButton* collectButton_ = nullptr;
    bool destroyed_ = false;
    // The system is closing the program: nothing is asked, no box shows.
    bool systemClose_ = false;
    std::unique_ptr<TDialogSeam> quietSeam_;
    // The caption of the window whose work a system close stopped, and
    // whether a transfer was under way there.
    std::string stoppedWork_;
    bool stoppedTransfer_ = false;
    // A system close waits for the message loop to go on (ContinueSystemClose).
    bool closeWaits_ = false;
    // Tells the close that waits whether this window still exists: the
    // user's close under way beneath the work it stopped may have closed it.
    std::shared_ptr<TMain*> self_ = std::make_shared<TMain*>(this);
    // Notes in the history the work that a system close stopped.
    void NoteStoppedWork();
    // The shared objects: the program's (made by main()), or, when none
    // exists, the window's own.
    TAppServices* services_ = nullptr;
    std::unique_ptr<TAppServices> ownServices_;
    TCollectionPoll poll_;
};

// Builds the main window's controls and menu (forms/Main.cpp).
void BuildMain(TMain* f);

// The windows of core itself that the dispatcher opens (tool bar
// customisation, start display).
void RegisterCoreWindows(TMain* main);

extern FormRef<TMain> Main;

// The line of one wave slot in the wave window's charts; it remembers the
// spindle whose wave it draws.
class TFastLineSeriesEx : public TFastLineSeries {
public:
    explicit TFastLineSeriesEx(TComponent* AOwner) : TFastLineSeries(AOwner) {}
    int Spindle = 0;
};

// What the system's request to end the program runs (a signal, the end of
// the desktop session): the main window's system close, or the end of the
// message loop when there is no main window.
void SystemEndRequest();
// The system is ending the program: the main window's system close has
// begun, whether it stopped work first (TApplication::EndRequested) or came
// at the message loop with no work to stop. A window's close then has no
// one to read its boxes: what it could not do goes into the operation
// history.
bool SystemEndUnderWay();
