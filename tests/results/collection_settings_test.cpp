// The collection settings windows headless through the dialog seam: the
// filter table, the data folder, the CSV switches, and the forgetting
// switches against the emulator over UDP on loopback.
#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "results/Register.h"
#include "results/ZTQMasterCCofo.h"
#include "results/ZTQMasterCCsvs.h"
#include "results/ZTQMasterCFold.h"
#include "results/ZTQMasterCRese.h"
#include "tests/core/shell/PollFixture.h"
#include "tests/support/BuildPaths.h"
#include "tests/ui/UiTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test gets its own program folder, a message file copied into it, and a fresh store
// published through the globals Msge and DBase. Only tests that call Comms() make the link to the
// emulator.
class CollectionSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The message file is copied from the source tree into the test folder before TMsge reads
        // it, so every test reads its own copy.
        fs::copy_file(fs::path(ND_SOURCE_DIR) / "data" / "Message.gls",
                      folder_.Dir() / "Message.gls");
        msge_ = std::make_unique<TMsge>((folder_.Dir() / "Message.gls").string());
        // The globals point at objects the fixture owns. TearDown clears each global before its
        // owner is reset.
        Msge = msge_.get();
        store_ = std::make_unique<TDBase>();
        DBase = store_.get();
    }
    void TearDown() override {
        // Queued events run first, so windows closed during the test finish closing while
        // WinComms, DBase and Msge still point at live objects.
        Application->ProcessMessages();
        // The global is cleared before the object it points to is freed. The link is closed before
        // the emulator stops listening.
        WinComms = nullptr;
        comms_.reset();
        emulator_.Stop();
        DBase = nullptr;
        store_.reset();
        Msge = nullptr;
    }
    // The controller access object against the emulator on loopback.
    TWinComms& Comms() {
        if (!comms_) {
            EXPECT_TRUE(emulator_.ListenUdp(folder_.Port(), "127.0.0.2"));
            comms_ = std::make_unique<TWinComms>();
            comms_->ShowWarning = [](int) {};
            EXPECT_TRUE(comms_->Open(5008, 10, TDBase::MainSettingsFile().c_str()));
            WinComms = comms_.get();
        }
        return *comms_;
    }
    // Only moves the grid's cursor. The tests call the grid's click handler themselves afterwards.
    void Click(TStringGrid* grid, int col, int row) {
        grid->SetCol(col);
        grid->SetRow(row);
    }
    // Counts CRLF pairs in the operation history, so "a\r\nb\r\n" gives 2. A last line without its
    // CRLF is not counted.
    size_t HistoryLines() const {
        const std::string text = mainwin::ReadFile(folder_.Dir() / "OperationHistory.txt");
        size_t n = 0;
        for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 1))
            ++n;
        return n;
    }

    // Declared first, so it is destroyed last, after every member that works in the folder.
    mainwin::ExeFolder folder_;
    emu::Emulator emulator_;
    std::unique_ptr<TMsge> msge_;
    std::unique_ptr<TDBase> store_;
    std::unique_ptr<TWinComms> comms_;
};

// --- Filter ----------------------------------------------------------------

TEST_F(CollectionSettingsTest, FilterOkStoresTheSumInTheStoreAndItsFile) {
    // Entry[4] is the grid's row 5, spindle "05". Its first four fields show in columns 1 to 4: 0
    // as "No", 2 as "NG", 2 as "4" and 1 as "OK". The fifth field is the sum checked after OK.
    store_->Receive.Entry[4] = {0, 2, 2, 1, 2};
    auto* w = new TCRese(nullptr);
    CRese = w;
    EXPECT_EQ(w->StringGrid1->Cells(0, 5), "05");
    EXPECT_EQ(w->StringGrid1->Cells(1, 0), "Receive");
    EXPECT_EQ(w->StringGrid2->Cells(1, 0), "Numerical");
    EXPECT_EQ(w->CellText(1, 5), "No");
    EXPECT_EQ(w->CellText(2, 5), "NG");
    EXPECT_EQ(w->CellText(3, 5), "4");
    EXPECT_EQ(w->CellText(4, 5), "OK");

    // Numerical "Yes" on spindle 5: with the wave shown as "4" the sum is 3.
    w->StringGrid1->SetCol(1);
    w->StringGrid1->SetRow(5);
    // A left-button release steps the cell under the grid's cursor to its next value, here
    // Numerical from "No" to "Yes".
    w->StringGrid1MouseUp(w->StringGrid1, mbLeft, 0, 0, 0);
    EXPECT_EQ(w->CellText(1, 5), "Yes");
    // BitBtn1 accepts. Once queued events run, the window has closed and cleared CRese.
    w->BitBtn1->Click();
    Application->ProcessMessages();
    EXPECT_EQ(CRese, nullptr);

    // Only the first field (Numerical, 0 to 1) and the fifth (the sum, 2 to 3) differ from what
    // was put in.
    const CollectionEntry expected{1, 2, 2, 1, 3};
    EXPECT_EQ(std::memcmp(&store_->Receive.Entry[4], &expected, sizeof expected), 0);
    // The file's size is checked first. Then it is read back as a raw ReceiveSetting and spindle
    // 5's entry is compared byte for byte.
    ASSERT_EQ(fs::file_size(folder_.Dir() / "ReceiveSetting.gdt"), 640u);
    ReceiveSetting onDisk{};
    std::ifstream(folder_.Dir() / "ReceiveSetting.gdt", std::ios::binary)
        .read(reinterpret_cast<char*>(&onDisk), sizeof onDisk);
    EXPECT_EQ(std::memcmp(&onDisk.Entry[4], &expected, sizeof expected), 0);
}

// Row 7 starts from a zeroed store, so every column starts on its first text.
TEST_F(CollectionSettingsTest, FilterCellsStepAndCancelLeavesTheStore) {
    auto* w = new TCRese(nullptr);
    // texts[i] is what the cell must show before the i-th click. Four clicks take each column
    // round its three values and back, so column 3 goes "No", "2", "4", "No" and then on to "2".
    struct Step {
        int col;
        const char* texts[4];
    } steps[] = {{1, {"No", "Yes", "No", "Yes"}},
                 {2, {"ALL", "OK", "NG", "ALL"}},
                 {3, {"No", "2", "4", "No"}},
                 {4, {"ALL", "OK", "NG", "ALL"}}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.col);
        w->StringGrid1->SetCol(s.col);
        w->StringGrid1->SetRow(7);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(w->CellText(s.col, 7), s.texts[i]);
            w->StringGrid1MouseUp(w->StringGrid1, mbLeft, 0, 0, 0);
        }
    }
    // Only the left button steps; the values read back as they stand.
    w->StringGrid1->SetCol(3);
    w->StringGrid1MouseUp(w->StringGrid1, mbRight, 0, 0, 0);
    // After the loop column 3 shows "2", while the raw cell holds its index, "1".
    EXPECT_EQ(w->StringGrid1->Cells(3, 7), "1");
    // BitBtn2 cancels: row 7 (Entry[6]) keeps its zero and no settings file is written.
    w->BitBtn2->Click();
    Application->ProcessMessages();
    EXPECT_EQ(store_->Receive.Entry[6].WaveReceive, 0);
    EXPECT_FALSE(fs::exists(folder_.Dir() / "ReceiveSetting.gdt"));
}

// --- Folder ----------------------------------------------------------------

TEST_F(CollectionSettingsTest, FolderTakesTheFieldWithOneTrailingSeparator) {
    // A folder that does not exist yet is created and stored with one "/" added. A field already
    // ending in "/" is stored as typed, never with a second one.
    const std::string missing = (folder_.Dir() / "new/deeper").string();
    const std::string existing = folder_.Data().string() + "/";
    struct Case {
        std::string field, stored;
    } cases[] = {{missing, missing + "/"}, {existing, existing}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Reset each round, so a value kept from the first case cannot pass for the second.
        store_->DataFolder = "/unchanged/";
        // The window shows the folder it is given, and ToolTable stays hidden.
        auto* w = new TCFold(nullptr, store_->DataFolder);
        CFold = w;
        EXPECT_EQ(w->DataSave->Text(), "/unchanged/");
        EXPECT_FALSE(w->ToolTable->Visible());
        w->DataSave->SetText(c.field);
        // BitBtn3 takes the field: the folder is made and stored, and the window closes.
        w->BitBtn3->Click();
        Application->ProcessMessages();
        EXPECT_EQ(store_->DataFolder, c.stored);
        EXPECT_TRUE(fs::is_directory(c.field));
        EXPECT_EQ(CFold, nullptr);
    }
    // The next collected file goes to the new folder.
    EXPECT_EQ(store_->FolderWithSlash(), existing);
}

TEST_F(CollectionSettingsTest, FolderThatCannotBeCreatedKeepsTheWindowAndTheStore) {
    // A file where a parent folder should be stops everyone; a read-only
    // parent stops everyone but root.
    const fs::path locked = folder_.Dir() / "locked";
    fs::create_directories(locked);
    // The owner keeps read and search but has no write.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    std::ofstream(folder_.Dir() / "plain.txt") << "x";
    std::vector<fs::path> folders = {folder_.Dir() / "plain.txt" / "sub"};
    if (::geteuid() != 0)
        folders.push_back(locked / "sub");
    for (const fs::path& folder : folders) {
        SCOPED_TRACE(folder.string());
        store_->DataFolder = "/unchanged/";
        auto* w = new TCFold(nullptr, store_->DataFolder);
        CFold = w;
        w->DataSave->SetText(folder.string());
        // The box containing "could not be created" is answered OK. The window then stays open and
        // the store keeps its value.
        GTestSeam seam;
        seam.Box(IDOK, "could not be created");
        w->BitBtn3->Click();
        Application->ProcessMessages();
        EXPECT_TRUE(seam.Done());
        EXPECT_EQ(store_->DataFolder, "/unchanged/");
        ASSERT_NE(CFold, nullptr);
        EXPECT_TRUE(CFold->Visible());
        // "..." starts the folder picker at the field; a choice replaces it.
        seam.Folder(folder_.Data().string() + "/");
        // BitBtn1 opens the folder picker with the queued answer, and the chosen folder replaces
        // the field text.
        w->BitBtn1->Click();
        EXPECT_TRUE(seam.Done());
        EXPECT_EQ(w->DataSave->Text(), folder_.Data().string() + "/");
        // BitBtn4 closes without storing, so even the picked folder never reaches the store.
        w->BitBtn4->Click();
        Application->ProcessMessages();
        EXPECT_EQ(store_->DataFolder, "/unchanged/");
        EXPECT_EQ(CFold, nullptr);
    }
    // Write permission is given back so the folder can be removed along with the test folder.
    fs::permissions(locked, fs::perms::owner_all);
}

// --- CSV save --------------------------------------------------------------

TEST_F(CollectionSettingsTest, CsvSaveOkSetsBothFlagsAndCancelLeavesThem) {
    // after[] holds CsvSave[0] and [1] once the window is gone. OK copies both boxes, storing
    // false as 0. Cancel keeps the 0 and 1 set below.
    struct Case {
        int button;  // 0 OK, 1 Cancel
        bool result; // the result box as the user leaves it
        bool wave;   // the wave box
        int32_t after[2];
    } cases[] = {{0, true, true, {1, 1}}, {1, true, true, {0, 1}}, {0, true, false, {1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << c.result << c.wave);
        // Set before each window, so it opens with the result box off and the wave box on.
        store_->CsvSave[0] = 0;
        store_->CsvSave[1] = 1;
        auto* w = new TCCsvs(nullptr);
        EXPECT_FALSE(w->CheckBox1->Checked());
        EXPECT_TRUE(w->CheckBox2->Checked());
        w->CheckBox1->SetChecked(c.result);
        w->CheckBox2->SetChecked(c.wave);
        (c.button == 0 ? w->BitBtn1 : w->BitBtn2)->Click();
        Application->ProcessMessages();
        EXPECT_EQ(store_->CsvSave[0], c.after[0]);
        EXPECT_EQ(store_->CsvSave[1], c.after[1]);
    }
    // The place is written when the window is destroyed.
    EXPECT_EQ(GetPrivateProfileString("CCsvs", "FormTop", "", FormsFile()), "0");
}

// --- Collection forgetting ---------------------------------------------------

TEST_F(CollectionSettingsTest, ForgettingReceivesEnabledSpindlesOnly) {
    // Opening the link also starts the emulator; the reference itself is not needed.
    TWinComms& comms = Comms();
    (void)comms;
    // Entry[0] and Entry[3] are spindles 1 and 4. Spindle 2 has no collection enabled, so its row
    // shows "--" and it is never asked.
    store_->Receive.Entry[0].AnyCollection = 1;
    store_->Receive.Entry[3].AnyCollection = 2;
    // In register 190, bit 0 reads as numerical and bit 1 as wave. So 2 shows "No"/"Yes" and 3
    // shows "Yes"/"Yes".
    emulator_.Set(1, 'R', 190, 2);
    emulator_.Set(2, 'R', 190, 3);
    emulator_.Set(4, 'R', 190, 3);

    auto* w = new TCCofo(nullptr);
    CCofo = w;
    EXPECT_EQ(w->CellText(1, 1), "No");
    EXPECT_EQ(w->CellText(1, 2), "--");
    EXPECT_EQ(w->CellText(2, 2), "--");
    // The log is cleared so that only requests from the read below are checked.
    emulator_.ClearLog();
    GTestSeam seam;
    seam.Box(IDOK, "transfer has been completed");
    w->BitBtn2->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(w->CellText(1, 1), "No");
    EXPECT_EQ(w->CellText(2, 1), "Yes");
    EXPECT_EQ(w->CellText(1, 4), "Yes");
    EXPECT_EQ(w->CellText(2, 4), "Yes");
    EXPECT_EQ(w->CellText(1, 2), "--");
    // Every request went to spindle 1 or spindle 4.
    for (const emu::LogEntry& e : emulator_.Log())
        EXPECT_TRUE(e.request.spindle == 1 || e.request.spindle == 4) << e.request.spindle;

    // A failed read leaves the grid as it was.
    emulator_.Set(1, 'R', 190, 0);
    // Spindle 1's register was set to 0, so a read that got through would show "No". The "Yes"
    // checked below shows the grid was not touched.
    emulator_.Inject(emu::Fault::NoAnswer, 10, 'R');
    seam.Box(IDOK, "Communication with the spindle failed");
    w->BitBtn2->Click();
    EXPECT_TRUE(seam.Done());
    emulator_.ClearFaults();
    EXPECT_EQ(w->CellText(2, 1), "Yes");
    // BitBtn3 closes the window.
    w->BitBtn3->Click();
    Application->ProcessMessages();
    EXPECT_EQ(CCofo, nullptr);
}

// Spindles 1 and 3 are collected. Spindle 2 is preset to 7, so any write to it would show.
TEST_F(CollectionSettingsTest, ForgettingTransmitAsksThenWritesNumericalPlusTwiceWave) {
    Comms();
    store_->Receive.Entry[0].AnyCollection = 1;
    store_->Receive.Entry[2].AnyCollection = 3;
    emulator_.Set(2, 'R', 190, 7);

    auto* w = new TCCofo(nullptr);
    // Each handler call toggles the cell under the cursor. The value written is numerical plus
    // twice wave: spindle 1 (wave only) gets 2 and spindle 3 (both) gets 1 + 2 = 3.
    Click(w->StringGrid1, 2, 1); // spindle 1 wave
    w->StringGrid1Click(w->StringGrid1);
    Click(w->StringGrid1, 1, 3); // spindle 3 numerical and wave
    w->StringGrid1Click(w->StringGrid1);
    Click(w->StringGrid1, 2, 3);
    w->StringGrid1Click(w->StringGrid1);
    Click(w->StringGrid1, 1, 2); // not collected: toggles, never written
    w->StringGrid1Click(w->StringGrid1);
    EXPECT_EQ(w->CellText(1, 2), "--");

    GTestSeam seam;
    // IDNO answers the question, so nothing is sent and no history line is written.
    seam.Box(IDNO, "Transmit the data");
    w->BitBtn1->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(emulator_.Get(1, 'R', 190), 0);
    EXPECT_EQ(HistoryLines(), 0u);

    seam.Box(IDYES, "Transmit the data").Box(IDOK, "transfer has been completed");
    w->BitBtn1->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(emulator_.Get(1, 'R', 190), 2);
    EXPECT_EQ(emulator_.Get(2, 'R', 190), 7);
    EXPECT_EQ(emulator_.Get(3, 'R', 190), 3);
    // One history line is written per spindle, for spindles 1 and 3.
    EXPECT_EQ(HistoryLines(), 2u);
    const std::string history = mainwin::ReadFile(folder_.Dir() / "OperationHistory.txt");
    EXPECT_NE(history.find("\"Collection forgetting\",\"03\""), std::string::npos) << history;

    // A failed write is reported; every attempt still has its line.
    emulator_.Inject(emu::Fault::NoAnswer, 10, 'W');
    // Writes now get no answer. Two more history lines still appear, one per attempted spindle,
    // though each failed.
    seam.Box(IDYES, "Transmit the data").Box(IDOK, "Communication with the spindle failed");
    w->BitBtn1->Click();
    EXPECT_TRUE(seam.Done());
    emulator_.ClearFaults();
    EXPECT_EQ(HistoryLines(), 4u);
    // The window is freed directly, without going through Close.
    w->Free();
}

// Each collection command first creates its window and then brings the same one to the front. Once
// the window closes, the dispatcher has none open for it. Clear runs at both ends so registrations
// do not carry into other tests.
TEST_F(CollectionSettingsTest, DispatcherOpensOneOfEachCollectionWindow) {
    MainDispatcher().Clear();
    RegisterResultsWindows();
    const int commands[] = {cmd::CollectFilter, cmd::CollectFolder, cmd::CollectForgetting,
                            cmd::CollectCsvSave};
    const char* classes[] = {"TCRese", "TCFold", "TCCofo", "TCCsvs"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(commands[i]);
        EXPECT_EQ(MainDispatcher().Dispatch(commands[i], OpenContext{}, [](int) {}),
                  DispatchOutcome::Created);
        TForm* open = MainDispatcher().OpenWindow(commands[i]);
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->ClassName(), classes[i]);
        EXPECT_EQ(MainDispatcher().Dispatch(commands[i], OpenContext{}, [](int) {}),
                  DispatchOutcome::BroughtToFront);
        open->Close();
        Application->ProcessMessages();
        EXPECT_EQ(MainDispatcher().OpenWindow(commands[i]), nullptr);
    }
    MainDispatcher().Clear();
}

} // namespace
