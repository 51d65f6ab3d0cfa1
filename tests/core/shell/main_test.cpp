// The main window: first-start layout, layout saving, tool bar, Collect kept in
// step between menu and button, the start display, and the dispatcher rules
// with small stand-in windows registered by the test.
#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/WindowKit.h"
#include "core/shell/Dispatcher.h"
#include "core/shell/ZTQMasterMain.h"
#include "core/store/DBase.h"
#include "platform/DateTime.h"
#include "platform/IniFile.h"
#include "tests/core/shell/PollFixture.h"
#include "tests/emulator/MaintenanceModel.h"
#include "tests/emulator/PressModel.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/ui/UiTestSupport.h"

#include <QTimer>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// A program editor stand-in: several may be open at once.
class TTestEditor : public TForm {
public:
    TTestEditor(TComponent* owner, int number) : TForm(owner), Number(number) {
        SetName("CProg");
        SetCaption("Program " + std::to_string(number));
        SetFormStyle(fsMDIChild);
        OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
        Loaded();
    }
    int Number;
};

namespace {

// A feature window as the dispatcher sees one: an MDI child that frees itself
// when closed and clears its global pointer only while it still names it.
class TTestWindow : public TForm {
public:
    TTestWindow(TComponent* owner, FormRef<TTestWindow>* pointer, const std::string& name)
        : TForm(owner), pointer_(pointer) {
        SetName(name);
        SetCaption(name);
        SetFormStyle(fsMDIChild);
        SetBounds(0, 0, 200, 120);
        OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
        OnCloseQuery = [this](TObject*, bool& can) { can = !refuseClose; };
        OnDestroy = [this](TObject*) {
            ++destroyed;
            if (pointer_ && *pointer_ == this)
                *pointer_ = nullptr;
        };
        Loaded();
    }
    bool refuseClose = false;
    static inline int destroyed = 0;

private:
    FormRef<TTestWindow>* pointer_;
};

FormRef<TTestWindow> CTable;
FormRef<TTestWindow> CIOmo;
FormRef<TTestWindow> CWave[2];
FormRef<TTestWindow> CMope;
FormRef<TTestWindow> CMoto;
FormRef<TTestWindow> CMopeM;

void RegisterTestWindow(int tag, FormRef<TTestWindow>& pointer, const std::string& name,
                        WindowRules rules = {}) {
    FormRef<TTestWindow>* p = &pointer;
    MainDispatcher().RegisterWindow(
        tag, pointer, [p, name](const OpenContext& c) { return new TTestWindow(c.owner, p, name); },
        rules);
}

class MainTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<mainwin::ExeFolder>();
        for (const char* f : {"Message.gls", "Language.gls", "ErrorCode.gls", "WaveSelect.gls"})
            fs::copy_file(fs::path(ND_SOURCE_DIR) / "data" / f, folder_->Dir() / f);
        ASSERT_TRUE(emulator_.ListenUdp(folder_->Port(), "127.0.0.2"));
        MainDispatcher().Clear();
        TTestWindow::destroyed = 0;
        Screen->SetWorkAreaOverride(TRect(0, 0, 1280, 1024), TRect(0, 0, 1280, 994));
    }
    void TearDown() override {
        Destroy();
        Screen->ClearWorkAreaOverride();
        MainDispatcher().Clear();
        emulator_.Stop();
        folder_.reset();
    }
    TMain& Create() {
        main_ = new TMain(nullptr);
        main_->Show();
        return *main_;
    }
    void Destroy() {
        if (main_) {
            main_->Free();
            main_ = nullptr;
        }
        Application->ProcessMessages();
    }
    std::string Forms(const char* key) const {
        return GetPrivateProfileString("Main", key, "", (folder_->Dir() / "Forms.gin").string());
    }
    std::vector<std::string> ToolCaptions() const {
        std::vector<std::string> out;
        for (int i = 0; i < main_->ToolBar->ButtonCount(); ++i) {
            TToolButton* b = main_->ToolBar->Buttons(i);
            out.push_back(b->Style() == tbsSeparator ? "-" : b->Caption());
        }
        return out;
    }

    std::unique_ptr<mainwin::ExeFolder> folder_;
    emu::Emulator emulator_;
    TMain* main_ = nullptr;
};

TEST_F(MainTest, FirstStartFillsTheWorkArea) {
    GTestSeam seam;
    TMain& m = Create();
    EXPECT_EQ(m.Caption(), "VE_Zivoradizozo  Ver1.01.63");
    EXPECT_EQ(m.Width(), 1024);
    EXPECT_EQ(m.Height(), 738);
    // Centred in the work area.
    EXPECT_EQ(m.Left(), 128);
    EXPECT_EQ(m.Top(), 128);
    EXPECT_EQ(m.StatusBar->PanelCount(), 8);
    // Shown: the clock has ticked once, the date and time are in panel 0.
    const std::string clock = m.StatusBar->Panels(0)->Text();
    const TDateTime now = Now();
    EXPECT_TRUE(clock == FormatDateTime("ddddd hh:nn", now) ||
                clock == FormatDateTime("ddddd hh:nn", now - EncodeTime(0, 1, 0, 0)))
        << clock;
    EXPECT_TRUE(m.Timer1->Enabled());
    EXPECT_EQ(m.Timer1->Interval(), 10000);
    EXPECT_EQ(m.Timer2->Interval(), 400);
    EXPECT_FALSE(m.Timer2->Enabled());
    EXPECT_FALSE(m.MainMenu_Debug->Visible());
    // The shared objects exist while the window does.
    EXPECT_NE(DBase, nullptr);
    EXPECT_NE(WinComms, nullptr);
    EXPECT_NE(Msge, nullptr);
    EXPECT_NE(Language, nullptr);
    EXPECT_NE(Utils, nullptr);
    EXPECT_TRUE(fs::is_directory(folder_->Dir() / "Program"));
    EXPECT_TRUE(fs::is_directory(folder_->Dir() / "Tool"));
    Destroy();
    EXPECT_EQ(DBase, nullptr);
    EXPECT_EQ(WinComms, nullptr);
    EXPECT_EQ(Msge, nullptr);
    EXPECT_TRUE(seam.Done());
}

TEST_F(MainTest, MaximisedCloseKeepsThePositionAndReopensMaximised) {
    folder_->Write("Forms.gin", "[Main]\r\nFormWidth=800\r\nFormHeight=600\r\nFormTop=20\r\n"
                                "FormLeft=30\r\nTimer2Interval=20\r\nMainMenu_Debug=1\r\n");
    GTestSeam seam;
    TMain& m = Create();
    EXPECT_EQ(m.Timer2->Interval(), 400); // below 50 ms: the default
    EXPECT_TRUE(m.MainMenu_Debug->Visible());
    m.SetWindowState(wsMaximized);
    m.Close();
    Application->ProcessMessages();
    main_ = nullptr; // freed by its close
    EXPECT_EQ(Forms("WindowState"), "1");
    EXPECT_EQ(Forms("FormWidth"), "800");
    EXPECT_EQ(Forms("FormLeft"), "30");
    EXPECT_EQ(Forms("Timer2Interval"), "400");
    EXPECT_EQ(Forms("Toolbar"), "1");
    TMain& again = Create();
    EXPECT_EQ(again.WindowState(), wsMaximized);
    EXPECT_TRUE(seam.Done());
}

// A place no screen has (a hand-edited file, a monitor that is gone) brings
// the window up in the middle of the work area, its size kept; the numbers
// are bounded before any sum is taken of them.
TEST_F(MainTest, APlaceOutsideEveryScreenComesBackOntoThePrimaryOne) {
    for (const char* place :
         {"FormTop=2147483647\r\nFormLeft=2147483647\r\n",
          "FormTop=-2147483648\r\nFormLeft=-2147483648\r\n", "FormTop=200\r\nFormLeft=2600\r\n"}) {
        SCOPED_TRACE(place);
        folder_->Write("Forms.gin",
                       std::string("[Main]\r\nFormWidth=1000\r\nFormHeight=700\r\n") + place);
        GTestSeam seam;
        TMain& m = Create();
        EXPECT_EQ(m.BoundsRect(), TRect(140, 147, 1140, 847));
        Destroy();
        EXPECT_TRUE(seam.Done());
    }
}

TEST_F(MainTest, NoLinkAndNoDataFolderAreReportedAndTheProgramGoesOn) {
    // An address of three parts cannot be opened; nothing is sent anywhere.
    WritePrivateProfileString("Communication", "LAN_IPAddress", "127.0.0",
                              TDBase::MainSettingsFile());
    const fs::path data = folder_->Dir() / "NewData";
    WritePrivateProfileString("DataSave", "Folder", data.string(), TDBase::FolderSettingFile());
    GTestSeam seam;
    seam.Box(IDOK, "");
    seam.Box(IDOK, "");
    main_ = new TMain(nullptr);
    const std::string t11 = Msge->Text(11), t102 = Msge->Text(102);
    main_->Show();
    ASSERT_EQ(seam.Log.size(), 2u);
    EXPECT_EQ(seam.Log[0].text, t11);
    EXPECT_EQ(seam.Log[0].flags & MB_ICONWARNING, MB_ICONWARNING);
    EXPECT_EQ(seam.Log[1].text, t102);
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_EQ(emulator_.LogSize(), 0u);
}

// Each box that the window shows as it first shows runs a message loop,
// beneath which the first idle moment starts the collection the settings
// ask for: the data folder that the settings name is there before the first
// box, whichever boxes come. They keep their texts and their order, the one
// saying that the folder was made last.
struct StartBoxesCase {
    const char* name;
    bool noLink;   // the link cannot be opened (message 11)
    bool badTable; // the collection table has the wrong size (message 9)
};

void PrintTo(const StartBoxesCase& c, std::ostream* os) {
    *os << c.name;
}

class StartBoxes : public MainTest, public ::testing::WithParamInterface<StartBoxesCase> {};

TEST_P(StartBoxes, ComeWithTheDataFolderMadeAndSayItWasMadeLast) {
    const StartBoxesCase& c = GetParam();
    if (c.noLink)
        WritePrivateProfileString("Communication", "LAN_IPAddress", "127.0.0",
                                  TDBase::MainSettingsFile());
    if (c.badTable)
        folder_->Write("ReceiveSetting.gdt", std::string(639, '\1'));
    const fs::path data = folder_->Dir() / "NewData";
    WritePrivateProfileString("DataSave", "Folder", data.string(), TDBase::FolderSettingFile());
    // Notes at each box whether the folder is there.
    class FolderAtEachBox : public GTestSeam {
    public:
        explicit FolderAtEachBox(fs::path folder) : folder_(std::move(folder)) {}
        int MessageBox(const std::string& text, const std::string& caption,
                       unsigned flags) override {
            there.push_back(fs::is_directory(folder_));
            return GTestSeam::MessageBox(text, caption, flags);
        }
        std::vector<bool> there;

    private:
        fs::path folder_;
    } seam(data);
    const int boxes = 1 + (c.noLink ? 1 : 0) + (c.badTable ? 1 : 0);
    for (int i = 0; i < boxes; ++i)
        seam.Box(IDOK, "");
    main_ = new TMain(nullptr);
    std::vector<std::string> expected;
    if (c.noLink)
        expected.push_back(Msge->Text(11));
    if (c.badTable)
        expected.push_back(Msge->Text(9) + "\n" + TDBase::ReceiveSettingFile());
    expected.push_back(Msge->Text(102));
    main_->Show();
    std::vector<std::string> shown;
    for (const auto& s : seam.Log)
        shown.push_back(s.text);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(seam.there, std::vector<bool>(expected.size(), true))
        << "the data folder was not there at every box";
    EXPECT_TRUE(seam.Done());
}

const StartBoxesCase kStartBoxesCases[] = {
    {"OnlyTheFolderMade", false, false},
    {"AfterTheLinkFailed", true, false},
    {"AfterAFileWarning", false, true},
    {"AfterTheLinkFailedAndAFileWarning", true, true},
};

INSTANTIATE_TEST_SUITE_P(Start, StartBoxes, ::testing::ValuesIn(kStartBoxesCases),
                         [](const ::testing::TestParamInfo<StartBoxesCase>& info) {
                             return info.param.name;
                         });

// A data folder that the start cannot make: the box in the place of the one
// saying it was made names the folder and the system's reason, and says
// that nothing collected can be filed meanwhile; the warnings still come
// first. A message file from before that message has its text from the
// program.
enum class Unmakeable { ParentIsAFile, ParentIsReadOnly, NameTooLong };

struct FolderNotMadeCase {
    const char* name;
    Unmakeable why;
    bool noLink = false;         // the link cannot be opened (message 11) as well
    bool oldMessageFile = false; // the message file ends before the message
};

void PrintTo(const FolderNotMadeCase& c, std::ostream* os) {
    *os << c.name;
}

class DataFolderNotMade : public MainTest,
                          public ::testing::WithParamInterface<FolderNotMadeCase> {};

TEST_P(DataFolderNotMade, IsSaidWithTheFolderAndTheReasonInsteadOfThatItWasMade) {
    const FolderNotMadeCase& c = GetParam();
    if (c.noLink)
        WritePrivateProfileString("Communication", "LAN_IPAddress", "127.0.0",
                                  TDBase::MainSettingsFile());
    if (c.oldMessageFile) {
        std::ifstream in(folder_->Dir() / "Message.gls");
        std::string lines, line;
        for (int n = 0; n < 133 && std::getline(in, line); ++n)
            lines += line + "\n";
        folder_->Write("Message.gls", lines);
    }
    fs::path data;
    std::unique_ptr<ndtest::ReadOnlyFolder> readOnly;
    switch (c.why) {
    case Unmakeable::ParentIsAFile:
        folder_->Write("Disk", "a file");
        data = folder_->Dir() / "Disk" / "Data";
        break;
    case Unmakeable::ParentIsReadOnly:
        fs::create_directories(folder_->Dir() / "Disk");
        readOnly = std::make_unique<ndtest::ReadOnlyFolder>(folder_->Dir() / "Disk");
        data = folder_->Dir() / "Disk" / "Data";
        break;
    case Unmakeable::NameTooLong:
        data = folder_->Dir() / std::string(300, 'D') / "Data";
        break;
    }
    WritePrivateProfileString("DataSave", "Folder", data.string(), TDBase::FolderSettingFile());
    // What the system says when the folder is made by hand.
    errno = 0;
    ASSERT_NE(::mkdir(data.c_str(), 0777), 0);
    const std::string reason = std::strerror(errno);

    GTestSeam seam;
    seam.Box(IDOK, "");
    if (c.noLink)
        seam.Box(IDOK, "");
    // As the program starts: the run shows the main window.
    main_ = new TMain(nullptr);
    Application->SetMainForm(main_);
    QTimer::singleShot(0, [] { Application->Exit(); });
    Application->Run();
    Application->SetMainForm(nullptr);

    ASSERT_EQ(seam.Log.size(), c.noLink ? 2u : 1u);
    if (c.noLink) {
        EXPECT_EQ(seam.Log[0].text, Msge->Text(11));
    }
    const TScriptedSeam::Shown& box = seam.Log.back();
    EXPECT_EQ(box.text.find(Msge->Text(102)), std::string::npos) << box.text;
    EXPECT_NE(box.text.find("could not be created:\n" + data.string() + "\n"), std::string::npos)
        << box.text;
    EXPECT_NE(box.text.find("reason: " + reason + "\n"), std::string::npos) << box.text;
    EXPECT_NE(box.text.find("filed only once this folder exists or another data folder is "
                            "chosen: the program does not create it later"),
              std::string::npos)
        << box.text;
    EXPECT_NE(box.text.find("what it writes over before collection resumes is lost, and so is the "
                            "oldest record it still holds then, the next it writes over."),
              std::string::npos)
        << box.text;
    if (!c.oldMessageFile) {
        EXPECT_EQ(box.text, Msge->FormattedText(133, data.string(), reason));
        EXPECT_EQ(box.caption, Msge->Caption(133));
    }
    EXPECT_EQ(box.flags & MB_ICONWARNING, MB_ICONWARNING);
    std::error_code ec;
    EXPECT_FALSE(fs::exists(data, ec));
    EXPECT_TRUE(seam.Done());
}

const FolderNotMadeCase kFolderNotMadeCases[] = {
    {"ItsParentIsAFile", Unmakeable::ParentIsAFile},
    {"ItsParentIsReadOnly", Unmakeable::ParentIsReadOnly},
    {"ItsNameIsTooLongAfterTheLinkFailed", Unmakeable::NameTooLong, true},
    {"ItsParentIsAFileWithAnOldMessageFile", Unmakeable::ParentIsAFile, false, true},
};

INSTANTIATE_TEST_SUITE_P(Start, DataFolderNotMade, ::testing::ValuesIn(kFolderNotMadeCases),
                         [](const ::testing::TestParamInfo<FolderNotMadeCase>& info) {
                             return info.param.name;
                         });

TEST_F(MainTest, ImpossibleSizesInTheLayoutTakeTheDefaults) {
    folder_->Write("Forms.gin", "[Main]\r\nFormWidth=0\r\nFormHeight=-40\r\nFormTop=10\r\n"
                                "FormLeft=10\r\nTimer2Interval=250\r\n");
    GTestSeam seam;
    TMain& m = Create();
    EXPECT_EQ(m.Width(), 1024);
    EXPECT_EQ(m.Height(), 738);
    EXPECT_EQ(m.Timer2->Interval(), 250);
}

TEST_F(MainTest, DefaultToolBarAndIcons) {
    folder_->Write("IconList.gin", "[Monitor]\r\nWave=missing.png\r\n");
    GTestSeam seam;
    TMain& m = Create();
    EXPECT_EQ(ToolCaptions(), (std::vector<std::string>{"Collect", "-", "Numerical", "Wave",
                                                        "Sensor", "I/O", "-", "Editor", "Execute",
                                                        "-", "Tool", "-", "-", "All close", "-"}));
    ASSERT_NE(m.CollectButton(), nullptr);
    EXPECT_EQ(m.CollectButton()->Style(), tbsCheck);
    EXPECT_EQ(m.CollectButton()->Tag, 6011);
    EXPECT_EQ(m.ToolBar->Buttons(1)->Width(), 8);
    // A missing icon file: the menu item gets image 99, its button none.
    EXPECT_EQ(m.FindMenuItem("MainMenu2_2")->ImageIndex(), 99);
    EXPECT_EQ(m.ToolBar->Buttons(3)->ImageIndex(), -1);
    EXPECT_EQ(m.FindMenuItem("MainMenu10_2")->ImageIndex(), -1);
}

TEST_F(MainTest, ShippedIconListNamesMenuItemsAndItsIconsLoad) {
    const fs::path data = fs::path(ND_SOURCE_DIR) / "data";
    fs::copy_file(data / "IconList.gin", folder_->Dir() / "IconList.gin");
    fs::copy(data / "Icons", folder_->Dir() / "Icons", fs::copy_options::recursive);
    GTestSeam seam;
    TMain& m = Create();
    const int images = m.ImageList->Count();
    ASSERT_GT(images, 0);

    // Every key is the caption of a menu item, and that item shows an icon.
    std::vector<TMenuItem*> items;
    std::function<void(TMenuItem*)> walk = [&](TMenuItem* parent) {
        for (int i = 0; i < parent->Count(); ++i) {
            items.push_back(parent->Items(i));
            walk(parent->Items(i));
        }
    };
    walk(m.MainMenu->Items());
    TIniFile list((folder_->Dir() / "IconList.gin").string());
    for (const std::string& section : list.ReadSections()) {
        for (const std::string& key : list.ReadSection(section)) {
            bool found = false;
            for (TMenuItem* item : items)
                if (item->Caption() == key && item->ImageIndex() >= 0 &&
                    item->ImageIndex() < images)
                    found = true;
            EXPECT_TRUE(found) << section << "/" << key;
        }
    }
    // The default tool bar shows an icon on every button.
    for (int i = 0; i < m.ToolBar->ButtonCount(); ++i) {
        TToolButton* b = m.ToolBar->Buttons(i);
        if (b->Style() == tbsSeparator)
            continue;
        EXPECT_GE(b->ImageIndex(), 0) << b->Caption();
        EXPECT_LT(b->ImageIndex(), images) << b->Caption();
    }
}

TEST_F(MainTest, TranslatedMenuCaptionsReachTheDefaultToolBar) {
    fs::remove(folder_->Dir() / "Language.gls");
    folder_->Write("Language.gls", "[Font]\r\nName=Arial\r\n"
                                   "[Main]\r\nCaption=Pressensteuerung\r\n"
                                   "MainMenu2_1=Messwerte\r\nMainMenu7_3=Alle schliessen\r\n");
    GTestSeam seam;
    TMain& m = Create();
    EXPECT_EQ(m.Caption(), "Pressensteuerung");
    EXPECT_EQ(m.FindMenuItem("MainMenu2_1")->Caption(), "Messwerte");
    // A menu item's caption is plain text, not split at the blank.
    EXPECT_EQ(m.FindMenuItem("MainMenu7_3")->Caption(), "Alle schliessen");
    const auto captions = ToolCaptions();
    ASSERT_EQ(captions.size(), 15u);
    EXPECT_EQ(captions[2], "Messwerte");
    EXPECT_EQ(captions[13], "Alle schliessen");
    EXPECT_EQ(captions[3], "Wave");
}

TEST_F(MainTest, ToolBarFromTheCustomisationFile) {
    folder_->Write("ToolBar.gls", "0, 0,7030,\"Close all\"\r\n3,-1,   0,\"\"\r\n"
                                  "1,99,6011,\"Collect\"\r\n");
    GTestSeam seam;
    TMain& m = Create();
    EXPECT_EQ(ToolCaptions(), (std::vector<std::string>{"Close all", "-", "Collect"}));
    EXPECT_EQ(m.ToolBar->Buttons(2)->ImageIndex(), -1); // 99 past the image list
    EXPECT_EQ(m.CollectButton(), m.ToolBar->Buttons(2));
    ToolbarLayout snap;
    m.SnapshotToolBar(&snap);
    EXPECT_EQ(snap.count, 3);
    EXPECT_EQ(snap.entries[0].command, 7030);
    EXPECT_EQ(snap.entries[1].style, 3);
}

// Message 87 is a box that stays up while collection goes on: no modal loop
// runs inside the collection timer's work, and it is shown once per run of
// failures.
TEST_F(MainTest, FailedCollectionWriteWarnsWithoutHoldingThePoll) {
    emu::PressModel model(emulator_);
    model.SetState(1, 0x4000);
    GTestSeam seam;
    TMain& m = Create();
    DBase->Receive.Entry[0] = {1, 0, 0, 0, 1};
    folder_->Write("blocked", "x");
    DBase->DataFolder = (folder_->Dir() / "blocked").string();
    m.MenuItemClick(m.MainMenu6_1_1);
    ASSERT_TRUE(m.Timer2->Enabled());
    seam.Notice(Msge->Text(87));
    for (int k = 0; k < 2; ++k) {
        model.Produce(1, emu::Judge::Ok, false);
        m.Timer2Timer(m.Timer2);
        EXPECT_TRUE(m.Timer2->Enabled()) << k; // collection goes on
    }
    ASSERT_EQ(seam.Log.size(), 1u);
    EXPECT_EQ(seam.Log[0].kind, TScriptedSeam::Kind::Notice);
    EXPECT_EQ(seam.Log[0].flags & MB_ICONWARNING, MB_ICONWARNING);
}

using ndtest::ReadOnlyFolder;

// Collection of results and waves on spindles 1 and 2, switched on in the
// main window, into the data folder.
class HeldRecordsTest : public MainTest {
protected:
    static constexpr int kSpindles[] = {1, 2};
    TMain& StartCollecting() {
        model_.reset();
        model_ = std::make_unique<emu::PressModel>(emulator_);
        for (int s : kSpindles)
            model_->SetState(s, 0x4000);
        TMain& m = Create();
        for (int s : kSpindles)
            DBase->Receive.Entry[s - 1] = {1, 0, 2, 0, 3};
        DBase->DataFolder = folder_->Data().string();
        m.MenuItemClick(m.MainMenu6_1_1);
        EXPECT_TRUE(m.Timer2->Enabled());
        return m;
    }
    void Produce(int cycles) {
        for (int k = 0; k < cycles; ++k)
            for (int s : kSpindles)
                model_->Produce(s, emu::Judge::Ok, true);
    }
    // Collection ticks until `done` holds (at most `ticks`).
    bool TickUntil(TMain& m, const std::function<bool()>& done, int ticks = 80) {
        for (int k = 0; k < ticks && !done(); ++k)
            m.Timer2Timer(m.Timer2);
        return done();
    }
    bool Drained() {
        for (int s : kSpindles)
            for (emu::Ring ring : {emu::Ring::Results, emu::Ring::Waves}) {
                const auto p = model_->Pointers(s, ring);
                if (p[0] != p[1])
                    return false;
            }
        return true;
    }
    // The results and the waves the day files hold.
    std::pair<std::uintmax_t, std::uintmax_t> Filed() const {
        std::uintmax_t results = 0, waves = 0;
        for (const auto& e : fs::directory_iterator(folder_->Data())) {
            if (e.path().extension() == ".gnd")
                results += fs::file_size(e.path()) / sizeof(ResultRecord);
            if (e.path().extension() == ".ggi")
                waves += fs::file_size(e.path()) / sizeof(WaveIndexRecord);
        }
        return {results, waves};
    }
    std::unique_ptr<emu::PressModel> model_;
};

// Records read while the data folder is read-only wait to be filed, one
// result and one wave per spindle. Closing then asks first, naming how many;
// No keeps the program open and collecting, and once the folder takes writes
// again every record is filed, those that waited behind them on the
// controllers too.
TEST_F(HeldRecordsTest, ClosingAsksFirstAndNoKeepsTheRecordsUntilTheFolderTakesThem) {
    GTestSeam seam;
    TMain& m = StartCollecting();
    Produce(1);
    ASSERT_TRUE(TickUntil(m, [&] { return Drained(); }));
    EXPECT_EQ(Filed(), std::make_pair(std::uintmax_t{2}, std::uintmax_t{2}));
    {
        const ReadOnlyFolder readOnly(folder_->Data());
        seam.Notice(Msge->Text(87));
        Produce(3);
        ASSERT_TRUE(TickUntil(m, [&] { return m.Poll().HeldCount() == 4; }));
        const std::string question = Msge->FormattedText(113, 4);
        EXPECT_NE(question.find("4 collected results and waves could not be written"),
                  std::string::npos)
            << question;
        seam.Box(IDNO, question);
        m.Close();
        EXPECT_TRUE(seam.Done());
        EXPECT_FALSE(m.Releasing());
        EXPECT_EQ(seam.Log.back().caption, "Confirmation");
        EXPECT_EQ(m.Poll().HeldCount(), 4);
        EXPECT_TRUE(m.Timer2->Enabled()); // collection goes on
        for (int k = 0; k < 4; ++k)
            m.Timer2Timer(m.Timer2);
        EXPECT_EQ(m.Poll().HeldCount(), 4);
    }
    ASSERT_TRUE(TickUntil(m, [&] { return m.Poll().HeldCount() == 0 && Drained(); }));
    EXPECT_EQ(Filed(), std::make_pair(std::uintmax_t{8}, std::uintmax_t{8}));
    m.Close(); // nothing waits: no question
    Application->ProcessMessages();
    main_ = nullptr;
    EXPECT_TRUE(seam.Done());
}

// Yes tries the data folder once more and closes: what it takes is filed;
// when it still refuses, warning 87 says so before the program ends.
TEST_F(HeldRecordsTest, YesTriesTheFolderOnceMoreAndSaysSoWhenItStillRefuses) {
    for (const bool writableAgain : {true, false}) {
        SCOPED_TRACE(writableAgain);
        GTestSeam seam;
        TMain& m = StartCollecting();
        const auto before = Filed();
        auto readOnly = std::make_unique<ReadOnlyFolder>(folder_->Data());
        seam.Notice(Msge->Text(87));
        Produce(1);
        ASSERT_TRUE(TickUntil(m, [&] { return m.Poll().HeldCount() == 4; }));
        if (writableAgain)
            readOnly.reset();
        seam.Box(IDYES, Msge->FormattedText(113, 4));
        if (!writableAgain)
            seam.Box(IDOK, Msge->Text(87));
        m.Close();
        EXPECT_TRUE(seam.Done());
        EXPECT_TRUE(m.Releasing());
        Application->ProcessMessages();
        main_ = nullptr;
        readOnly.reset();
        const auto after = Filed();
        EXPECT_EQ(after.first, before.first + (writableAgain ? 2 : 0));
        EXPECT_EQ(after.second, before.second + (writableAgain ? 2 : 0));
    }
}

// How a record of spindle 2 stands when the user closes the program: read
// by the last collection tick, its read-index write lost its answer and the
// read-back of the index failed too, so the link holds it until the
// spindle's next turn.
struct LinkHeldCase {
    const char* name;
    int ring;              // 0 a result, 1 a wave
    emu::Fault indexWrite; // AppliedNoAnswer: taken, its answer lost; NoAnswer: lost
    bool linkAnswers;      // at the close
    // The data folder refuses the record at the close; the question counts
    // it, and the user answers No.
    bool folderRefuses;
    // A window whose close keeps it keeps the program open.
    bool windowStaysOpen;
    // The data folder cannot take the file of records kept apart.
    bool keepRefused = false;
    // The record does not decode: no receive would file it.
    bool undecodable = false;
};

void PrintTo(const LinkHeldCase& c, std::ostream* os) {
    *os << c.name;
}

class LinkHeldAtTheUsersClose : public HeldRecordsTest,
                                public ::testing::WithParamInterface<LinkHeldCase> {
protected:
    std::vector<std::string> NotFiledLines() const {
        std::vector<std::string> lines;
        std::ifstream in(folder_->Dir() / "OperationHistory.txt");
        for (std::string line; std::getline(in, line);)
            if (line.find("were not filed") != std::string::npos)
                lines.push_back(line);
        return lines;
    }
    // The file of the records of a kind kept apart, whole; empty when there
    // is none.
    std::string KeptApart(int ring) const {
        const fs::path file =
            folder_->Data() / (ring == 0 ? TDBase::kUnconfirmedResults : TDBase::kUnconfirmedWaves);
        return fs::is_regular_file(file) ? mainwin::ReadFile(file) : std::string();
    }
};

// The close settles the record before it asks about records that wait: what
// the controller took is filed once (or waits, and the question counts it);
// what the link cannot settle is kept whole apart from the day's records
// once the close is sure, and said in a box and in the history (or that the
// data folder refused to keep it), and nothing at all is done or said while
// the program stays open, whose next tick files the record once. A record
// that no receive would file is not kept either, nor said.
TEST_P(LinkHeldAtTheUsersClose, IsFiledOnceOrKeptApartWhenTheCloseGoesOn) {
    const LinkHeldCase& c = GetParam();
    constexpr int kSpindle = 2;
    RegisterTestWindow(3030, CTable, "CTabl");
    GTestSeam seam;
    TMain& m = StartCollecting();
    if (c.keepRefused) {
        fs::create_directory(folder_->Data() / TDBase::kUnconfirmedResults);
        fs::create_directory(folder_->Data() / TDBase::kUnconfirmedWaves);
    }
    const emu::Ring ring = c.ring == 0 ? emu::Ring::Results : emu::Ring::Waves;
    emu::Cycle cycle;
    cycle.spindle = kSpindle;
    cycle.index = 41;
    cycle.samples = 300;
    cycle.pLoad = 1234;
    std::vector<int16_t> words =
        c.ring == 0 ? emu::PressModel::ResultWords(cycle) : emu::PressModel::WaveWords(cycle);
    if (c.undecodable)
        words[0] = 1; // spindle byte 0, program 1
    model_->Push(kSpindle, ring, words);
    // The record as a receive that went well gives it.
    words.resize(c.ring == 0 ? emu::kResultWords : emu::kWaveWords, 0);
    auto record = std::make_unique<WaveRecord>();
    std::memcpy(static_cast<void*>(record.get()), words.data(), words.size() * 2);
    if (c.ring == 0)
        EXPECT_EQ(TWinComms::DecodeResult(&record->Result), !c.undecodable);
    else
        ASSERT_TRUE(WinComms->DecodeWave(record.get()));
    const std::string whole(reinterpret_cast<const char*>(record.get()),
                            c.ring == 0 ? sizeof(ResultRecord) : sizeof(WaveRecord));
    const uint32_t last = c.ring == 0 ? emu::kResultBase + emu::kResultWords - 1
                                      : emu::kWaveBase + emu::kWaveWords - 1;
    auto armed = std::make_shared<std::atomic<bool>>(false);
    emulator_.OnRead('R', last, last, [this, c, armed](emu::Memory&, const emu::Access& a) {
        if (a.spindle != kSpindle || armed->exchange(true))
            return;
        emulator_.Inject(c.indexWrite, 1, 'W');
        emulator_.Inject(emu::Fault::NoAnswer, 1, 'R');
    });
    ASSERT_TRUE(TickUntil(m, [&] { return armed->load(); })) << "the record was not read";
    ASSERT_TRUE(WinComms->HoldsRecord(kSpindle, c.ring));
    ASSERT_EQ(m.Poll().HeldCount(), 0);
    const std::uintmax_t toFile = c.undecodable ? 0 : 1;
    const auto expected = c.ring == 0 ? std::make_pair(toFile, std::uintmax_t{0})
                                      : std::make_pair(std::uintmax_t{0}, toFile);

    if (!c.linkAnswers)
        emulator_.SilenceSpindle(kSpindle);
    std::unique_ptr<ReadOnlyFolder> readOnly;
    if (c.folderRefuses) {
        readOnly = std::make_unique<ReadOnlyFolder>(folder_->Data());
        seam.Notice(Msge->Text(87));
        seam.Box(IDNO, Msge->FormattedText(113, 1));
    }
    const TCloseEvent frees = [](TObject*, TCloseAction& a) { a = caFree; };
    if (c.windowStaysOpen) {
        // It lets the program close, and then its own close keeps it.
        m.RunCommand(3030);
        ASSERT_NE(CTable, nullptr);
        CTable->OnClose = [](TObject*, TCloseAction& a) { a = caNone; };
    }
    const bool closes = !c.folderRefuses && !c.windowStaysOpen;
    // Kept apart (message 132), or refused by the data folder (131).
    const bool keep = closes && !c.linkAnswers && !c.undecodable;
    const std::string notFiled = Msge->FormattedText(c.keepRefused ? 131 : 132, 1);
    if (keep)
        seam.Box(IDOK, notFiled);
    m.Close();
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(m.Releasing(), closes);
    const bool taken = c.indexWrite == emu::Fault::AppliedNoAnswer || c.linkAnswers;
    EXPECT_EQ(model_->Pointers(kSpindle, ring)[1], taken ? 1 : 0);

    if (!closes) {
        // Nothing is lost: the next tick files what waits once.
        EXPECT_TRUE(NotFiledLines().empty());
        emulator_.SilenceSpindle(kSpindle, -1);
        readOnly.reset();
        if (CTable)
            CTable->OnClose = frees;
        ASSERT_TRUE(m.Timer2->Enabled());
        ASSERT_TRUE(TickUntil(m, [&] {
            return m.Poll().HeldCount() == 0 && !WinComms->HoldsRecord(kSpindle, c.ring) &&
                   Drained();
        }));
        m.Close(); // nothing waits: no question, no box
        EXPECT_TRUE(seam.Done());
        ASSERT_TRUE(m.Releasing());
    }
    const std::string caption = m.Caption();
    Application->ProcessMessages();
    main_ = nullptr;
    const std::vector<std::string> said = NotFiledLines();
    EXPECT_EQ(KeptApart(c.ring), keep && !c.keepRefused ? whole : std::string());
    EXPECT_EQ(KeptApart(1 - c.ring), std::string());
    if (closes && !c.linkAnswers) {
        EXPECT_EQ(Filed(), std::make_pair(std::uintmax_t{0}, std::uintmax_t{0}));
    } else {
        EXPECT_EQ(Filed(), expected);
    }
    if (keep) {
        ASSERT_EQ(said.size(), 1u);
        std::string line = notFiled;
        std::replace(line.begin(), line.end(), '\n', ' ');
        EXPECT_NE(said[0].find(line), std::string::npos) << said[0];
        EXPECT_NE(said[0].find(caption), std::string::npos) << said[0];
    } else {
        EXPECT_TRUE(said.empty()) << said[0];
    }
}

const LinkHeldCase kLinkHeldCases[] = {
    {"ResultTakenLinkAnswers", 0, emu::Fault::AppliedNoAnswer, true, false, false},
    {"WaveWriteLostLinkAnswers", 1, emu::Fault::NoAnswer, true, false, false},
    {"ResultTakenLinkSilent", 0, emu::Fault::AppliedNoAnswer, false, false, false},
    {"WaveWriteLostLinkSilent", 1, emu::Fault::NoAnswer, false, false, false},
    {"ResultTakenFolderRefusesAndNoKeepsIt", 0, emu::Fault::AppliedNoAnswer, true, true, false},
    {"WaveWriteLostLinkSilentWindowStaysOpen", 1, emu::Fault::NoAnswer, false, false, true},
    {"ResultWriteLostLinkSilentFolderRefusesToKeepIt", 0, emu::Fault::NoAnswer, false, false, false,
     true},
    {"UndecodableResultTakenLinkSilent", 0, emu::Fault::AppliedNoAnswer, false, false, false, false,
     true},
};

INSTANTIATE_TEST_SUITE_P(Collection, LinkHeldAtTheUsersClose, ::testing::ValuesIn(kLinkHeldCases),
                         [](const ::testing::TestParamInfo<LinkHeldCase>& info) {
                             return info.param.name;
                         });

// What the store found wrong while loading, before any box could be shown,
// is shown once the window is.
TEST_F(MainTest, BadCollectionTableIsReportedWhenShown) {
    folder_->Write("ReceiveSetting.gdt", std::string(639, '\1'));
    GTestSeam seam;
    seam.Box(IDOK, "");
    main_ = new TMain(nullptr);
    const std::string t9 = Msge->Text(9);
    main_->Show();
    ASSERT_EQ(seam.Log.size(), 1u);
    // The warning names the file.
    EXPECT_EQ(seam.Log[0].text, t9 + "\n" + TDBase::ReceiveSettingFile());
    Destroy();
    EXPECT_EQ(mainwin::ReadFile(folder_->Dir() / "ReceiveSetting.gdt"), std::string(639, '\1'));
}

TEST_F(MainTest, CollectStaysInStepBetweenMenuAndButton) {
    GTestSeam seam;
    TMain& m = Create();
    m.Poll().Panels[3] = "OK";
    m.MenuItemClick(m.MainMenu6_1_1);
    EXPECT_TRUE(m.MainMenu6_1_1->Checked());
    EXPECT_TRUE(m.CollectButton()->Down());
    EXPECT_TRUE(m.Timer2->Enabled());
    EXPECT_EQ(m.Poll().Panels[3], "");
    // The button, released by the user, switches the menu item off.
    m.CollectButton()->SetDown(false);
    m.MenuItemClick(m.CollectButton());
    EXPECT_FALSE(m.MainMenu6_1_1->Checked());
    EXPECT_FALSE(m.Timer2->Enabled());
    m.CollectButton()->SetDown(true);
    m.MenuItemClick(m.CollectButton());
    EXPECT_TRUE(m.MainMenu6_1_1->Checked());
    EXPECT_TRUE(m.Timer2->Enabled());
}

TEST_F(MainTest, UnregisteredCommandsAreDisabled) {
    RegisterTestWindow(3030, CTable, "CTabl");
    GTestSeam seam;
    TMain& m = Create();
    EXPECT_TRUE(m.FindMenuItemByTag(3030)->Enabled());
    EXPECT_FALSE(m.FindMenuItemByTag(2010)->Enabled());
    EXPECT_FALSE(m.ToolBar->Buttons(2)->Enabled()); // Numerical
    EXPECT_TRUE(m.FindMenuItemByTag(7030)->Enabled());
    EXPECT_TRUE(m.FindMenuItemByTag(6000)->Enabled()); // a menu title
    m.RunCommand(2010);                                // nothing happens
    EXPECT_EQ(m.MDIChildCount(), 0);
}

TEST_F(MainTest, OpenOrBringToFrontAndSharedPointers) {
    RegisterTestWindow(2040, CIOmo, "CIOmo");
    RegisterTestWindow(4010, CIOmo, "CIOmo");
    RegisterTestWindow(2020, CWave[0], "CWave");
    RegisterTestWindow(10020, CWave[1], "CWave");
    GTestSeam seam;
    TMain& m = Create();
    m.RunCommand(2040);
    TTestWindow* io = CIOmo;
    ASSERT_NE(io, nullptr);
    m.RunCommand(4010); // one pointer for both: the same window comes forward
    EXPECT_EQ(CIOmo, io);
    m.RunCommand(10020);
    m.RunCommand(2020); // the monitor opens beside the viewer
    ASSERT_NE(CWave[0], nullptr);
    ASSERT_NE(CWave[1], nullptr);
    EXPECT_NE(CWave[0], CWave[1]);
    EXPECT_EQ(m.MDIChildCount(), 3);
    CIOmo->SetWindowState(wsMinimized);
    m.RunCommand(2040);
    EXPECT_EQ(CIOmo->WindowState(), wsNormal);
}

TEST_F(MainTest, ManualWindowsExcludeEachOther) {
    WindowRules manual;
    manual.manual = true;
    RegisterTestWindow(3020, CMope, "CMope", manual);
    RegisterTestWindow(3070, CMopeM, "CMopeM", manual);
    RegisterTestWindow(4020, CMoto, "CMoto", manual);
    GTestSeam seam;
    TMain& m = Create();
    m.RunCommand(4020);
    ASSERT_NE(CMoto, nullptr);
    seam.Box(IDOK, Msge->Text(147));
    m.RunCommand(3020);
    EXPECT_EQ(CMope, nullptr);
    EXPECT_TRUE(seam.Done());
    ASSERT_EQ(seam.Log.size(), 1u);
    EXPECT_EQ(seam.Log[0].flags & MB_ICONWARNING, MB_ICONWARNING);
    m.RunCommand(4020); // the open one comes forward, no message
    EXPECT_EQ(m.MDIChildCount(), 1);
}

TEST_F(MainTest, WindowOpenedForAnotherIsReplaced) {
    WindowRules rules;
    rules.closeTag1000First = true;
    RegisterTestWindow(3030, CTable, "CTabl", rules);
    GTestSeam seam;
    TMain& m = Create();
    m.RunCommand(3030);
    TTestWindow* first = CTable;
    m.RunCommand(3030);
    EXPECT_EQ(CTable, first); // a normal one is just brought forward
    first->Tag = 1000;
    m.RunCommand(3030);
    ASSERT_NE(CTable, nullptr);
    EXPECT_EQ(CTable->Tag, 0);
    EXPECT_EQ(TTestWindow::destroyed, 1);
    EXPECT_EQ(m.MDIChildCount(), 1);
}

// Runs `f` from the message loop of a run, which then ends: an end that `f`
// asks for is gone with the run.
void InARun(const std::function<void()>& f) {
    QTimer::singleShot(0, [&f] {
        f();
        Application->Exit();
    });
    Application->Run();
}

// Once the system has asked the program to end, no command opens a window:
// neither when nothing was open, nor in place of a window whose deferred
// free asks for the end as it completes; and the shared close-and-replace
// leaves the open window alone and answers false.
TEST_F(MainTest, OnceTheEndIsAskedNoCommandOpensAWindow) {
    RegisterTestWindow(3030, CTable, "CTabl");
    GTestSeam seam;
    TMain& m = Create();
    DispatchOutcome outcome = DispatchOutcome::NotRegistered;
    InARun([&] {
        Application->RequestEnd();
        outcome = MainDispatcher().Dispatch(3030, OpenContext{}, [](int) {});
    });
    EXPECT_EQ(outcome, DispatchOutcome::Ending);
    EXPECT_EQ(CTable, nullptr);
    EXPECT_EQ(m.MDIChildCount(), 0);

    m.RunCommand(3030);
    ASSERT_NE(CTable, nullptr);
    TTestWindow* first = CTable;
    bool replaced = true;
    InARun([&] {
        Application->RequestEnd();
        replaced = kit::CloseForReplace(CTable);
    });
    EXPECT_FALSE(replaced);
    EXPECT_EQ(CTable, first);
    EXPECT_EQ(TTestWindow::destroyed, 0);

    const TNotifyEvent destroy = first->OnDestroy;
    first->OnDestroy = [destroy](TObject* sender) {
        destroy(sender);
        Application->RequestEnd();
    };
    bool releasing = false;
    InARun([&] {
        first->Close(); // its free waits for pending messages
        releasing = first->Releasing();
        outcome = MainDispatcher().Dispatch(3030, OpenContext{}, [](int) {});
    });
    EXPECT_TRUE(releasing);
    EXPECT_EQ(outcome, DispatchOutcome::Ending);
    EXPECT_EQ(TTestWindow::destroyed, 1);
    EXPECT_EQ(CTable, nullptr);
    EXPECT_EQ(m.MDIChildCount(), 0);
}

// Once the system has asked the program to end, a command registered as an
// action (the resets of the Manual menu ask, then send) does not run, and
// the shared close-and-replace answers false with no window of the kind
// open, so that its caller opens none.
TEST_F(MainTest, OnceTheEndIsAskedNoActionRunsAndNothingIsReplaced) {
    RegisterTestWindow(3030, CTable, "CTabl");
    int runs = 0;
    MainDispatcher().RegisterAction(3040, [&runs](const OpenContext&) { ++runs; });
    GTestSeam seam;
    Create();
    DispatchOutcome outcome = DispatchOutcome::NotRegistered;
    bool replaced = true;
    InARun([&] {
        Application->RequestEnd();
        outcome = MainDispatcher().Dispatch(3040, OpenContext{}, [](int) {});
        replaced = kit::CloseForReplace(CTable);
    });
    EXPECT_EQ(outcome, DispatchOutcome::Ending);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(replaced);
    // Outside the end both run.
    EXPECT_EQ(MainDispatcher().Dispatch(3040, OpenContext{}, [](int) {}),
              DispatchOutcome::ActionRun);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(kit::CloseForReplace(CTable));
    EXPECT_TRUE(seam.Done());
}

TEST_F(MainTest, ClosedWindowIsGoneBeforeItsSuccessorTakesThePointer) {
    int destroyedAtCreation = -1;
    FormRef<TTestWindow>* p = &CTable;
    MainDispatcher().RegisterWindow(3030, CTable, [&, p](const OpenContext& c) {
        destroyedAtCreation = TTestWindow::destroyed;
        return new TTestWindow(c.owner, p, "CTabl");
    });
    GTestSeam seam;
    TMain& m = Create();
    m.RunCommand(3030);
    CTable->Close(); // freed when messages run
    m.RunCommand(3030);
    EXPECT_EQ(destroyedAtCreation, 1);
    ASSERT_NE(CTable, nullptr);
    EXPECT_EQ(m.MDIChildCount(), 1);
}

TEST_F(MainTest, AllCloseGoesThroughEachWindowsClose) {
    RegisterTestWindow(2040, CIOmo, "CIOmo");
    RegisterTestWindow(3030, CTable, "CTabl");
    RegisterTestWindow(4020, CMoto, "CMoto");
    GTestSeam seam;
    TMain& m = Create();
    for (int tag : {2040, 3030, 4020})
        m.RunCommand(tag);
    CTable->refuseClose = true; // e.g. an editor whose user keeps the changes
    m.RunCommand(7030);
    // Deferred: nothing is deleted before messages run.
    EXPECT_EQ(TTestWindow::destroyed, 0);
    Application->ProcessMessages();
    EXPECT_EQ(TTestWindow::destroyed, 2);
    EXPECT_EQ(CIOmo, nullptr);
    EXPECT_EQ(CMoto, nullptr);
    ASSERT_NE(CTable, nullptr);
    EXPECT_EQ(m.MDIChildCount(), 1);
}

// Program exit goes through every child's own close while the link is still
// open (a manual window stops its motor there); a window that stays open
// keeps the program open.
TEST_F(MainTest, ProgramExitClosesEachWindowWhileTheLinkIsOpen) {
    RegisterTestWindow(2040, CIOmo, "CIOmo");
    RegisterTestWindow(3030, CTable, "CTabl");
    GTestSeam seam;
    TMain& m = Create();
    m.RunCommand(2040);
    m.RunCommand(3030);
    std::vector<bool> linkOpen;
    bool keep = true;
    for (TTestWindow* w : {static_cast<TTestWindow*>(CIOmo), static_cast<TTestWindow*>(CTable)})
        w->OnClose = [&, w](TObject*, TCloseAction& a) {
            short state = 0;
            linkOpen.push_back(WinComms && WinComms->ReadWords(1, 1, &state, "D000001", 1));
            a = keep && w == CTable ? caNone : caFree;
        };
    m.Close();
    EXPECT_FALSE(m.Releasing());
    Application->ProcessMessages();
    EXPECT_EQ(CIOmo, nullptr);
    ASSERT_NE(CTable, nullptr);
    keep = false;
    m.Close();
    EXPECT_TRUE(m.Releasing());
    Application->ProcessMessages();
    main_ = nullptr;
    EXPECT_EQ(linkOpen, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(TTestWindow::destroyed, 2);
}

TEST_F(MainTest, WindowInATransferIsFreedWhenItsLoopEnds) {
    RegisterTestWindow(3030, CTable, "CTabl");
    GTestSeam seam;
    TMain& m = Create();
    m.RunCommand(3030);
    TTestWindow* w = CTable;
    bool aliveAfterSteps = false;
    // A transfer in the window's own handler lets messages run between steps;
    // "All close" arrives in the middle of it.
    Dispatch(w, [&] {
        m.RunCommand(7030);
        for (int step = 0; step < 3; ++step)
            Application->ProcessMessages();
        aliveAfterSteps = TTestWindow::destroyed == 0 && w->Caption() == "CTabl";
    });
    EXPECT_TRUE(aliveAfterSteps);
    Application->ProcessMessages();
    EXPECT_EQ(TTestWindow::destroyed, 1);
    EXPECT_EQ(CTable, nullptr);
}

TEST_F(MainTest, StartDisplayRunsCollectAndTheWaveMonitor) {
    folder_->Write("Forms.gin", "[StartDisplay]\r\nCollect=1\r\nNumerical=0\r\nWave=1\r\n");
    RegisterTestWindow(2020, CWave[0], "CWave");
    FormRef<TTestWindow> nume;
    RegisterTestWindow(2010, nume, "CNume");
    GTestSeam seam;
    TMain& m = Create();
    EXPECT_TRUE(m.StartCollect);
    Application->DoIdle();
    EXPECT_TRUE(m.MainMenu6_1_1->Checked());
    EXPECT_TRUE(m.CollectButton()->Down());
    EXPECT_TRUE(m.Timer2->Enabled());
    EXPECT_NE(CWave[0], nullptr);
    EXPECT_EQ(nume, nullptr);
    // The idle handler ran once.
    EXPECT_FALSE(static_cast<bool>(Application->OnIdle));
}

TEST_F(MainTest, MaintenanceAtStartAsksFirst) {
    const std::string ini = TDBase::MainSettingsFile();
    WritePrivateProfileString("Maintenance", "AtStart", "1", ini);
    WritePrivateProfileString("Maintenance", "Flg1", "1", ini);
    GTestSeam seam;
    Create();
    seam.Box(IDNO, Msge->Text(97));
    Application->DoIdle();
    EXPECT_TRUE(seam.Done());
}

TEST_F(MainTest, FirstIdleRunsTheMaintenanceOnYesAndTheMemoListOptimisation) {
    struct Case {
        int answer;
        bool oldPairKept;
    } cases[] = {{IDNO, true}, {IDYES, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const std::string ini = TDBase::MainSettingsFile();
        const std::pair<const char*, const char*> keys[] = {{"AtStart", "1"},
                                                            {"Flg1", "1"},
                                                            {"SpecifiedDays", "20"},
                                                            {"OptimizationStarting", "1"},
                                                            {"OptimizationFileType", "256"}};
        for (const auto& [k, v] : keys)
            WritePrivateProfileString("Maintenance", k, v, ini);
        const fs::path data = folder_->Data();
        const auto old = std::chrono::system_clock::now() - std::chrono::hours(24 * 30);
        folder_->Write("Data/old.ggd", "d");
        folder_->Write("Data/old.ggi", "i");
        fs::last_write_time(data / "old.ggd", std::chrono::file_clock::from_sys(old));
        folder_->Write("Data/new.ggd", "d");
        folder_->Write("Data/new.ggi", "i");
        // The tool memo list names a file that is gone: the optimisation
        // drops the line whatever the answer to the maintenance question.
        fs::create_directories(folder_->Dir() / "FileManage");
        folder_->Write("FileManage/gtl.gls",
                       "\"" + (folder_->Dir() / "Tool" / "gone.gtl").string() + "\",\"memo\"\r\n");

        GTestSeam seam;
        Create();
        seam.Box(c.answer, Msge->Text(97));
        Application->DoIdle();
        EXPECT_TRUE(seam.Done());
        EXPECT_EQ(fs::exists(data / "old.ggd"), c.oldPairKept);
        EXPECT_EQ(fs::exists(data / "old.ggi"), c.oldPairKept);
        EXPECT_TRUE(fs::exists(data / "new.ggd"));
        EXPECT_EQ(mainwin::ReadFile(folder_->Dir() / "FileManage" / "gtl.gls"), "");
        Destroy();
    }
}

TEST_F(MainTest, ProgramEditorListOpensNewEditorsAndBringsOpenOnes) {
    std::vector<int> numbers;
    MainDispatcher().RegisterProgramEditor("TTestEditor", [&](const OpenContext& c, int n) {
        numbers.push_back(n);
        return new TTestEditor(c.owner, n);
    });
    GTestSeam seam;
    TMain& m = Create();
    EXPECT_TRUE(m.FindMenuItemByTag(3010)->Enabled());
    seam.Popup("New");
    m.RunCommand(3010); // "New", "-": the new editor gets 1
    ASSERT_EQ(m.MDIChildCount(), 1);
    TForm* first = m.MDIChildren(0);
    seam.Popup("New");
    m.RunCommand(3010); // "New", "-", one editor: 2
    EXPECT_EQ(numbers, (std::vector<int>{1, 2}));
    EXPECT_EQ(m.PopupMenu->Items()->Count(), 3);
    first->SetWindowState(wsMinimized);
    seam.Popup(first->Caption());
    m.RunCommand(3010); // an open editor comes back
    EXPECT_EQ(m.MDIChildCount(), 2);
    EXPECT_EQ(first->WindowState(), wsNormal);
    EXPECT_EQ(m.PopupMenu->Items()->Items(2)->Hint(), m.MDIChildren(0)->Name());
    EXPECT_TRUE(seam.Done());
}

TEST_F(MainTest, WindowsGetTheDebugMenuStateAndMinimiseTogether) {
    folder_->Write("Forms.gin", "[Main]\r\nMainMenu_Debug=1\r\n");
    bool debugSeen = false;
    FormRef<TTestWindow> info;
    FormRef<TTestWindow>* p = &info;
    MainDispatcher().RegisterWindow(5010, info, [&, p](const OpenContext& c) {
        debugSeen = c.debugMenuVisible;
        return new TTestWindow(c.owner, p, "CMainI");
    });
    RegisterTestWindow(2040, CIOmo, "CIOmo");
    GTestSeam seam;
    TMain& m = Create();
    m.RunCommand(5010);
    m.RunCommand(2040);
    EXPECT_TRUE(debugSeen);
    m.RunCommand(7020);
    EXPECT_EQ(info->WindowState(), wsMinimized);
    EXPECT_EQ(CIOmo->WindowState(), wsMinimized);
    // The window clears `info` when it goes: it must go while `info` lives.
    Destroy();
}

TEST_F(MainTest, ToolBarAndStatusBarToggles) {
    GTestSeam seam;
    TMain& m = Create();
    m.RunCommand(7040);
    EXPECT_FALSE(m.MainMenu7_4->Checked());
    EXPECT_FALSE(m.ToolBar->Visible());
    m.RunCommand(7050);
    EXPECT_FALSE(m.StatusBar->Visible());
    m.Close();
    Application->ProcessMessages();
    main_ = nullptr;
    EXPECT_EQ(Forms("Toolbar"), "0");
    EXPECT_EQ(Forms("Statusbar"), "0");
}

TEST_F(MainTest, ErrorAndBatteryResetAskThenResetEverySpindle) {
    emu::PressModel press(emulator_);
    emu::MaintenanceModel maintenance(emulator_);
    struct Case {
        int tag, message, value;
        uint16_t alarm, battery;
        int panel;
        const char* before;
        const char* after;
    } cases[] = {{4030, 61, 2, 14, 0, 2, "Alarm(014)", "Standby"},
                 {4040, 62, 1, 0, 99, 5, "Battery error", ""}};
    GTestSeam seam;
    TMain& m = Create();
    DBase->Receive.Entry[1] = {1, 0, 0, 0, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_TRUE(m.FindMenuItemByTag(c.tag)->Enabled());
        press.SetState(2, 0x4000, c.alarm, 0, c.battery);
        m.Timer2Timer(m.Timer2);
        EXPECT_EQ(m.Poll().Panels[c.panel], c.before);
        // No sends nothing.
        emulator_.ClearLog();
        seam.Box(IDNO, Msge->Text(c.message));
        m.RunCommand(c.tag);
        EXPECT_TRUE(seam.Done());
        EXPECT_EQ(emulator_.LogSize(), 0u);
        // Yes: three broadcasts of the value to C000017.
        seam.Box(IDYES, Msge->Text(c.message));
        m.RunCommand(c.tag);
        EXPECT_TRUE(seam.Done());
        ASSERT_TRUE(emulator_.WaitForLog(3, std::chrono::milliseconds(20000)));
        const auto log = emulator_.Log();
        ASSERT_EQ(log.size(), 3u);
        for (const auto& e : log) {
            EXPECT_EQ(e.request.command, 'W');
            EXPECT_EQ(e.request.spindle, 255);
            EXPECT_EQ(e.request.area, 'C');
            EXPECT_EQ(e.request.address, 17u);
            EXPECT_EQ(e.request.words, std::vector<int16_t>({static_cast<int16_t>(c.value)}));
        }
        m.Timer2Timer(m.Timer2);
        EXPECT_EQ(m.Poll().Panels[c.panel], c.after);
    }
}

} // namespace
