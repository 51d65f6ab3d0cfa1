// The file manager and its dialogs as a user works them: kinds and tool
// types, hide and show, rename, delete, memos, sorting, the automatic
// deletion settings and the memo list optimisation. Each test has its own
// executable folder and data folder.
#include "core/services/Language.h"
#include "core/services/ZTQMasterAKeyN.h"
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/ui/Bars.h"
#include "platform/ui/ListView.h"
#include "results/Register.h"
#include "results/ZTQMasterCFMana.h"
#include "results/ZTQMasterCFManaI.h"
#include "results/ZTQMasterCFManaM.h"
#include "results/ZTQMasterCFManaO.h"
#include "tests/results/NoHardLinks.h"
#include "tests/results/RefusingDisk.h"
#include "tests/results/ResultsFixture.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FolderState.h"
#include "tests/ui/UiTestSupport.h"

#include <QComboBox>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// These are kind values as the Syu list keeps them in its item objects. Choose looks a kind up by
// value, not by its position in the list.
constexpr unsigned kWaveMulti = 1;
constexpr unsigned kProgram = 8;

// A choice in a drop-down list as the user makes it.
void ChooseAsUser(TComboBox* box, int index) {
    auto* q = qobject_cast<QComboBox*>(box->Widget());
    ASSERT_NE(q, nullptr);
    q->setCurrentIndex(index);
    emit q->activated(index);
}

// Each test gets a store folder from ResultsTest, the message file from the source tree, reset
// sort directions and a counter in place of the keypad's beep.
class FileManagerTest : public results_test::ResultsTest {
protected:
    void SetUp() override {
        ResultsTest::SetUp();
        messages_ = std::make_unique<TMsge>(std::string(ND_SOURCE_DIR) + "/data/Message.gls");
        Msge = messages_.get();
        // The directions outlive a window, as a later test shows with a second window. Each test
        // therefore starts them from the same value.
        FileManagerSortDirections.fill(100);
        beeps_ = 0;
        // KeypadRefuses tells a refused key from an accepted one by this counter going up by one.
        TAKeyN::Beep = [this] { ++beeps_; };
    }
    void TearDown() override {
        // A test that leaves the manager open has it freed here, before queued events run and the
        // globals go.
        if (CFMana)
            CFMana->Free();
        Application->ProcessMessages();
        TAKeyN::Beep = nullptr;
        Msge = nullptr;
        messages_.reset();
        // A test may take write permission off Data, and adding it back lets the folder be
        // removed. perm_options::add leaves the other bits as they are.
        fs::permissions(dir_ / "Data", fs::perms::owner_all, fs::perm_options::add);
        ResultsTest::TearDown();
    }

    std::string Data(const std::string& name) const { return (dir_ / "Data" / name).string(); }
    std::string Exe(const std::string& name) const { return (dir_ / name).string(); }
    // Parent folders are made first. Binary mode keeps the text byte for byte, so Read compares
    // exactly.
    void Put(const std::string& path, const std::string& text = "") const {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string Read(const std::string& path) const {
        std::string text;
        ReadFileText(path, text);
        return text;
    }

    // The window is published through the global CFMana, which the helpers below use.
    TCFMana* Open() {
        CFMana = new TCFMana(nullptr);
        return CFMana;
    }
    // The window clears CFMana itself once its close has run through the queued events.
    void Close() {
        CFMana->Close();
        Application->ProcessMessages();
        EXPECT_EQ(CFMana.get(), nullptr);
    }
    // The kind's index is found by its item object, then chosen as a user would.
    static void Choose(TCFMana* m, unsigned kind) {
        ChooseAsUser(m->Syu, m->Syu->Items()->IndexOfObject(static_cast<std::intptr_t>(kind)));
    }
    // As the tests read them, column 0 is the file name, 1 the size, 2 the date, 3 the memo and 4
    // the full path.
    static std::vector<std::string> Column(TCFMana* m, int column) {
        std::vector<std::string> r;
        for (int i = 0; i < m->ListView->Items()->Count(); ++i)
            r.push_back(m->ListView->Items()->Item(i)->ColumnText(column));
        return r;
    }
    // Returns the first row whose caption is the name, or nullptr, which tests use to check that a
    // row is gone.
    static TListItem* Row(TCFMana* m, const std::string& name) {
        for (int i = 0; i < m->ListView->Items()->Count(); ++i)
            if (m->ListView->Items()->Item(i)->Caption() == name)
                return m->ListView->Items()->Item(i);
        return nullptr;
    }
    // The selection is cleared first, so only the named rows end up selected. A missing name fails
    // the test, but the ASSERT returns from this helper only and the calling test goes on.
    static void Select(TCFMana* m, std::initializer_list<const char*> names) {
        m->ListView->ClearSelection();
        for (const char* n : names) {
            TListItem* item = Row(m, n);
            ASSERT_NE(item, nullptr) << n;
            item->SetSelected(true);
        }
    }
    // Buttons is indexed by the Button value.
    static void Press(TCFMana* m, TCFMana::Button b) {
        m->Buttons[static_cast<std::size_t>(b)]->Click();
    }
    // The input dialog answers `text` with OK.
    static std::function<void(TForm&)> Answer(const std::string& text,
                                              std::optional<std::string> expectShown = {}) {
        return [text, expectShown](TForm& f) {
            auto& d = dynamic_cast<TCFManaI&>(f);
            if (expectShown) {
                EXPECT_EQ(d.Edit1->Text(), *expectShown);
            }
            d.Edit1->SetText(text);
            d.BitBtn1->Click();
        };
    }

    std::unique_ptr<TMsge> messages_;
    int beeps_ = 0;
};

// Closing the window lets the command create a new one.
TEST_F(FileManagerTest, TheFileMenuCommandOpensOneManager) {
    MainDispatcher().Clear();
    RegisterResultsWindows();
    auto open = [] {
        return MainDispatcher().Dispatch(cmd::FileManager, OpenContext{}, [](int) {});
    };
    EXPECT_EQ(open(), DispatchOutcome::Created);
    ASSERT_NE(CFMana.get(), nullptr);
    EXPECT_EQ(MainDispatcher().OpenWindow(cmd::FileManager), CFMana.get());
    EXPECT_EQ(open(), DispatchOutcome::BroughtToFront);
    Close();
    EXPECT_EQ(open(), DispatchOutcome::Created);
    MainDispatcher().Clear();
}

// A .ggi file travels with its .ggd companion. A hidden file has "_" after its extension, and its
// row stays under the same kind.
TEST_F(FileManagerTest, HideAndShowCarryTheCompanion) {
    Put(Data("W1.ggi"), "index");
    Put(Data("W1.ggd"), "data");
    TCFMana* m = Open();
    // Nothing is listed until a kind is chosen.
    EXPECT_EQ(m->ListView->Items()->Count(), 0); // no kind chosen yet
    Choose(m, kWaveMulti);
    ASSERT_EQ(m->ListView->Items()->Count(), 1);
    EXPECT_FALSE(TCFMana::RowIsHidden(Row(m, "W1.ggi")));

    Select(m, {"W1.ggi"});
    Press(m, TCFMana::kHide);
    EXPECT_TRUE(FileExists(Data("W1.ggi_")));
    EXPECT_TRUE(FileExists(Data("W1.ggd_")));
    EXPECT_FALSE(FileExists(Data("W1.ggi")));
    EXPECT_FALSE(FileExists(Data("W1.ggd")));
    ASSERT_NE(Row(m, "W1.ggi_"), nullptr); // still in "Wave (Multi)"
    EXPECT_TRUE(TCFMana::RowIsHidden(Row(m, "W1.ggi_")));
    EXPECT_EQ(m->StatusBar1->Panels(0)->Text(), "1");

    // Hiding a hidden file leaves it alone.
    Select(m, {"W1.ggi_"});
    Press(m, TCFMana::kHide);
    EXPECT_TRUE(FileExists(Data("W1.ggi_")));

    // Show takes "_" off both files, and both keep their contents.
    Select(m, {"W1.ggi_"});
    Press(m, TCFMana::kShow);
    EXPECT_EQ(Read(Data("W1.ggi")), "index");
    EXPECT_EQ(Read(Data("W1.ggd")), "data");
    EXPECT_FALSE(FileExists(Data("W1.ggd_")));
    EXPECT_NE(Row(m, "W1.ggi"), nullptr);
}

// The companion's hidden name is taken, so the hide is refused as a whole. The box says the file
// could not be renamed, and both files keep their names and contents.
TEST_F(FileManagerTest, AHideWhoseCompanionTargetExistsChangesNothing) {
    Put(Data("W1.ggi"), "index");
    Put(Data("W1.ggd"), "data");
    Put(Data("W1.ggd_"), "older hidden data");
    TCFMana* m = Open();
    Choose(m, kWaveMulti);
    Select(m, {"W1.ggi"});
    GTestSeam seam;
    seam.Box(IDOK, "could not be renamed");
    Press(m, TCFMana::kHide);
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(Read(Data("W1.ggi")), "index");
    EXPECT_EQ(Read(Data("W1.ggd")), "data");
    EXPECT_EQ(Read(Data("W1.ggd_")), "older hidden data");
    EXPECT_FALSE(FileExists(Data("W1.ggi_")));
    EXPECT_EQ(Column(m, 0), (std::vector<std::string>{"W1.ggi"}));
}

// On a file system without hard links and without a rename that refuses to
// replace (FUSE mounts), Hide, Show, Rename and Delete work as anywhere else,
// each file with its companion, and a rename onto a taken name changes
// nothing.
TEST_F(FileManagerTest, EveryRenameAndDeleteWorksWithoutHardLinks) {
    // Two pairs are used, so Hide and Show are checked on a selection of more than one row.
    Put(Data("W1.ggi"), "index 1");
    Put(Data("W1.ggd"), "data 1");
    Put(Data("W2.ggi"), "index 2");
    Put(Data("W2.ggd"), "data 2");
    // Held for the whole test, so every step below runs with hard links failing with ENOSYS.
    const results_test::NoHardLinks noLinks(ENOSYS);
    TCFMana* m = Open();
    Choose(m, kWaveMulti);
    m->MemoList(kWaveMulti)->SetMemo(Data("W1.ggi"), "first");
    GTestSeam seam; // no message: every step below succeeds or is refused silently
    using State = std::map<std::string, std::string>;
    // FolderState maps each file name in Data to its contents.
    auto folder = [&] { return ndtest::FolderState((dir_ / "Data").string()); };

    Select(m, {"W1.ggi", "W2.ggi"});
    Press(m, TCFMana::kHide);
    EXPECT_EQ(folder(), (State{{"W1.ggi_", "index 1"},
                               {"W1.ggd_", "data 1"},
                               {"W2.ggi_", "index 2"},
                               {"W2.ggd_", "data 2"}}));
    EXPECT_EQ(Column(m, 0), (std::vector<std::string>{"W1.ggi_", "W2.ggi_"}));

    Select(m, {"W1.ggi_", "W2.ggi_"});
    Press(m, TCFMana::kShow);
    const State shown = {
        {"W1.ggi", "index 1"}, {"W1.ggd", "data 1"}, {"W2.ggi", "index 2"}, {"W2.ggd", "data 2"}};
    EXPECT_EQ(folder(), shown);

    // The dialog opens on the base name "W1". W2 is taken, so nothing moves and no box is shown.
    Select(m, {"W1.ggi"});
    seam.Modal(Answer("W2", "W1"));
    Press(m, TCFMana::kRename);
    EXPECT_EQ(folder(), shown);

    // W7 is free, so both files move and the memo follows them to the new path.
    Select(m, {"W1.ggi"});
    seam.Modal(Answer("W7"));
    Press(m, TCFMana::kRename);
    EXPECT_EQ(folder(), (State{{"W7.ggi", "index 1"},
                               {"W7.ggd", "data 1"},
                               {"W2.ggi", "index 2"},
                               {"W2.ggd", "data 2"}}));
    EXPECT_EQ(Row(m, "W7.ggi")->ColumnText(3), "first");

    // Delete asks first, then the pair and its memo go.
    Select(m, {"W7.ggi"});
    seam.Box(IDYES, "Delete the selected data");
    Press(m, TCFMana::kDelete);
    EXPECT_EQ(folder(), (State{{"W2.ggi", "index 2"}, {"W2.ggd", "data 2"}}));
    EXPECT_EQ(m->MemoList(kWaveMulti)->Find(Data("W7.ggi")), -1);
    EXPECT_EQ(Column(m, 0), (std::vector<std::string>{"W2.ggi"}));
    EXPECT_TRUE(seam.Done());
}

// A disk that takes the file's rename and refuses every change after it: the
// companion stays under its old name and the file cannot go back. Hide, Show
// and Rename then say so in one box naming where each of the two is, never
// that the file could not be renamed, and the list and the memo show the
// folder as it is. No file is lost.
TEST_F(FileManagerTest, APairLeftApartIsNamedAndListedAsItIs) {
    // fileAfter is where the file is once the disk took its rename. The companion keeps its old
    // name because the change after that was refused.
    struct Case {
        const char* what;
        TCFMana::Button button;
        const char* answer; // the new name typed for Rename
        const char* file;
        const char* companion;
        const char* fileAfter;
        bool hiddenAfter;
    };
    const Case cases[] = {
        {"hide", TCFMana::kHide, nullptr, "W1.ggi", "W1.ggd", "W1.ggi_", true},
        {"show", TCFMana::kShow, nullptr, "W1.ggi_", "W1.ggd_", "W1.ggi", false},
        {"rename", TCFMana::kRename, "W7", "W1.ggi", "W1.ggd", "W7.ggi", false},
    };
    using Kind = results_test::RefusingDisk::Kind;
    TCFMana* m = Open();
    Choose(m, kWaveMulti);
    TMemoList* memos = m->MemoList(kWaveMulti);
    // Every case runs on both kinds of disk in one window. The data folder is rebuilt, the memos
    // reset and the list refilled each time.
    for (const Kind kind : {Kind::NoReplaceRename, Kind::NoHardLinks}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.what << ", " << results_test::RefusingDisk::Name(kind));
            fs::remove_all(dir_ / "Data");
            Put(Data(c.file), "index");
            Put(Data(c.companion), "data");
            Put(Data("W2.ggi"), "other");
            memos->Clear();
            memos->SetMemo(Data(c.file), "first");
            m->FillList();
            Select(m, {c.file});
            GTestSeam seam;
            if (c.answer)
                seam.Modal(Answer(c.answer));
            // The expected box names the file where it is now and the companion where it stayed.
            seam.Box(IDOK, "The file: " + Data(c.fileAfter) +
                               "\nIts companion: " + Data(c.companion) + "\n");
            {
                // While in scope, the disk lets one change through and refuses the rest. It is
                // gone before the folder is checked.
                const results_test::RefusingDisk disk(kind, 1);
                Press(m, c.button);
            }
            EXPECT_TRUE(seam.Done());
            // For Rename the log also holds the dialog, so the box is the last entry.
            ASSERT_EQ(seam.Log.size(), c.answer ? 2u : 1u);
            EXPECT_EQ(seam.Log.back().caption, "Warning");
            EXPECT_EQ(seam.Log.back().text.find("could not be renamed."), std::string::npos);

            EXPECT_EQ(ndtest::FolderState((dir_ / "Data").string()),
                      (std::map<std::string, std::string>{
                          {c.fileAfter, "index"}, {c.companion, "data"}, {"W2.ggi", "other"}}));
            // Rows are compared sorted, so the order the manager lists them in does not matter.
            std::vector<std::string> rows = Column(m, 0);
            std::sort(rows.begin(), rows.end());
            std::vector<std::string> listed = {c.fileAfter, "W2.ggi"};
            std::sort(listed.begin(), listed.end());
            EXPECT_EQ(rows, listed);
            ASSERT_NE(Row(m, c.fileAfter), nullptr);
            EXPECT_EQ(TCFMana::RowIsHidden(Row(m, c.fileAfter)), c.hiddenAfter);
            EXPECT_EQ(Row(m, c.fileAfter)->ColumnText(3), "first");
            // The memo moved with the file: the old path has none, and exactly one memo is left.
            EXPECT_EQ(memos->Find(Data(c.file)), -1);
            EXPECT_EQ(memos->Count(), 1);
        }
    }
    // What the folder shows is what is kept.
    Close();
    // The memo list read from disk after Close holds the last run, the rename on the disk without
    // hard links. Its one memo is therefore at W7.ggi.
    TMemoList kept;
    ASSERT_TRUE(kept.Load(Exe("FileManage/ggi.gls")));
    ASSERT_EQ(kept.Count(), 1);
    EXPECT_EQ(kept.Lines()[0].path, Data("W7.ggi"));
}

// A message file whose texts for what a rename left have no place for the
// paths, or other places: the paths follow the text on lines of their own.
TEST_F(FileManagerTest, APairLeftApartIsNamedWhateverTheMessageFileSays) {
    using Kind = results_test::RefusingDisk::Kind;
    using Refuses = results_test::RefusingDisk::Refuses;
    // paths are what the box must name after the text, in this order.
    struct Left {
        const char* what;
        Kind kind;
        Refuses refuses;
        bool otherAppears; // under W1.ggd_ while W1.ggi is hidden
        std::vector<std::string> paths;
    };
    const Left lefts[] = {
        {"apart", Kind::NoHardLinks, Refuses::EveryChange, false, {"W1.ggi_", "W1.ggd"}},
        {"apart beside another",
         Kind::NoHardLinks,
         Refuses::EveryChange,
         true,
         {"W1.ggi_", "W1.ggd", "W1.ggd_"}},
        {"under both names", Kind::HardLinks, Refuses::Unlink, false, {"W1.ggi", "W1.ggi_"}},
        {"a second name", Kind::HardLinks, Refuses::EveryChange, false, {"W1.ggi", "W1.ggi_"}},
    };
    for (const Left& left : lefts) {
        // Three-path cases get a text with two %s and the others get one with three, so the count
        // never matches.
        const bool three = left.paths.size() == 3;
        for (const char* text :
             {"Apart.", "Apart %d of %s.", three ? "%s and %s." : "%s, %s, %s."}) {
            SCOPED_TRACE(testing::Message() << left.what << ": " << text);
            std::string file;
            for (int n = 0; n < 127; ++n)
                file += "Message,Reserved.\r\n";
            for (int n = 127; n <= 130; ++n)
                file += std::string("Warning,\"") + text + "\"\r\n";
            Put(Exe("Edited.gls"), file);
            // Held by the fixture: a failed assertion leaves Msge on a live object.
            messages_ = std::make_unique<TMsge>(Exe("Edited.gls"));
            Msge = messages_.get();
            fs::remove_all(dir_ / "Data");
            Put(Data("W1.ggi"), "index");
            Put(Data("W1.ggd"), "data");
            TCFMana* m = Open();
            Choose(m, kWaveMulti);
            Select(m, {"W1.ggi"});
            GTestSeam seam;
            // A box is expected without text to match; its text is checked from the log below.
            seam.Box(IDOK);
            {
                // Not const, because Appears is called on it. The stray W1.ggd_ covers another
                // file turning up beside the moved pair.
                results_test::RefusingDisk disk(left.kind, 1, left.refuses);
                if (left.otherAppears)
                    disk.Appears(Data("W1.ggd_"), "stray");
                Press(m, TCFMana::kHide);
            }
            EXPECT_TRUE(seam.Done());
            ASSERT_EQ(seam.Log.size(), 1u);
            // The text is shown as it stands, with each path on a line of its own after it. For
            // the first case and "Apart." that is "Apart." followed by the Data paths of W1.ggi_
            // and W1.ggd.
            std::string said = text;
            for (const std::string& path : left.paths)
                said += "\n" + Data(path);
            EXPECT_EQ(seam.Log[0].text, said);
            // Each run closes its window, so the next Open builds one on the new message file.
            Close();
        }
    }
}

// What a rename that a refusing disk could neither make nor undo left is
// said as it is, and what the box says to do, done once the disk takes
// changes, mends it from the file manager (a companion's second name from
// the folder): a pair apart after a new spelling on FUSE exFAT goes back by
// Rename, a pair under both names or a file's second name goes by Delete
// (also where the names differ in letter case only: each keeps its memo),
// a file that took the companion's new name while the file moved is named,
// so that moving it away lets the file go back, and a name that a disk
// refusing look-ups could not look up is no other file.
TEST_F(FileManagerTest, WhatARefusingDiskLeftIsSaidAsItIsAndWhatToDoWorks) {
    using Kind = results_test::RefusingDisk::Kind;
    using Refuses = results_test::RefusingDisk::Refuses;
    using Folder = std::map<std::string, std::string>;
    // These are the ways the pair is put back once the disk takes changes. The file can be renamed
    // back, or one row deleted. A stray name can be deleted outside the manager, or a stray file
    // moved away before renaming back.
    enum class Mend { RenameBack, DeleteRow, DeleteFromTheFolder, MoveTheOtherThenRenameBack };
    struct Case {
        const char* what;
        Kind kind;
        Refuses refuses;
        // taken is how many changes the disk lets through before it refuses.
        int taken;
        bool otherAppears; // a file appears under W7.ggd while W1.ggi moves
        TCFMana::Button button;
        const char* answer; // the new name typed for Rename
        std::string said;   // in the box, with the paths of `named`
        std::vector<std::string> named;
        Folder left;
        std::vector<std::string> memoRows; // the rows then, those with the memo
        std::vector<std::string> otherRows;
        Mend mend;
        const char* mendOn;    // the row, or the name in the folder
        const char* pairAfter; // the pair's name once mended
        int lookUps = INT_MAX; // then every look-up is refused
    };
    // Every case starts from this folder, with the memo "first" on W1.ggi.
    const Folder before = {{"W1.ggi", "index"}, {"W1.ggd", "data"}, {"W2.ggi", "other"}};
    const Case cases[] = {
        {"rename, unlink refused from the companion's on",
         Kind::HardLinks,
         Refuses::Unlink,
         1,
         false,
         TCFMana::kRename,
         "W7",
         "as two names of one file.\nThe old name: %s\nThe new name: %s\nOnce",
         {"W1.ggi", "W7.ggi"},
         {{"W1.ggi", "index"},
          {"W1.ggd", "data"},
          {"W7.ggi", "index"},
          {"W7.ggd", "data"},
          {"W2.ggi", "other"}},
         {"W1.ggi", "W7.ggi"},
         {"W2.ggi"},
         Mend::DeleteRow,
         "W7.ggi",
         "W1"},
        {"rename, every change refused from the companion's unlink on",
         Kind::HardLinks,
         Refuses::EveryChange,
         3,
         false,
         TCFMana::kRename,
         "W7",
         "second name that the disk could not remove.\nThe file: %s\nThe second name: %s\nOnce",
         {"W7.ggi", "W1.ggd"},
         {{"W7.ggi", "index"}, {"W7.ggd", "data"}, {"W1.ggd", "data"}, {"W2.ggi", "other"}},
         {"W7.ggi"},
         {"W2.ggi"},
         Mend::DeleteFromTheFolder,
         "W1.ggd",
         "W7"},
        {"hide, every change refused from the file's unlink on",
         Kind::HardLinks,
         Refuses::EveryChange,
         1,
         false,
         TCFMana::kHide,
         nullptr,
         "second name that the disk could not remove.\nThe file: %s\nThe second name: %s\nOnce",
         {"W1.ggi", "W1.ggi_"},
         {{"W1.ggi", "index"}, {"W1.ggi_", "index"}, {"W1.ggd", "data"}, {"W2.ggi", "other"}},
         {"W1.ggi"},
         {"W1.ggi_", "W2.ggi"},
         Mend::DeleteRow,
         "W1.ggi_",
         "W1"},
        {"new spelling on FUSE exFAT, companion refused",
         Kind::CaseBlind,
         Refuses::EveryChange,
         1,
         false,
         TCFMana::kRename,
         "w1",
         "the two are now apart.\nThe file: %s\nIts companion: %s\nGive",
         {"w1.ggi", "W1.ggd"},
         {{"w1.ggi", "index"}, {"W1.ggd", "data"}, {"W2.ggi", "other"}},
         {"w1.ggi"},
         {"W2.ggi"},
         Mend::RenameBack,
         "w1.ggi",
         "W1"},
        {"another file takes the companion's new name",
         Kind::NoReplaceRename,
         Refuses::EveryChange,
         1,
         true,
         TCFMana::kRename,
         "W7",
         "the two are now apart.\nThe file: %s\nIts companion: %s\nThe other file: %s\nOnce",
         {"W7.ggi", "W1.ggd", "W7.ggd"},
         {{"W7.ggi", "index"}, {"W1.ggd", "data"}, {"W7.ggd", "stray"}, {"W2.ggi", "other"}},
         {"W7.ggi"},
         {"W2.ggi"},
         Mend::MoveTheOtherThenRenameBack,
         "W7.ggi",
         "W1"},
        {"no hard links, look-ups refused from the companion's move on",
         Kind::NoHardLinks,
         Refuses::EveryChange,
         INT_MAX,
         false,
         TCFMana::kRename,
         "W7",
         "the two are now apart.\nThe file: %s\nIts companion: %s\nGive",
         {"W7.ggi", "W1.ggd"},
         {{"W7.ggi", "index"}, {"W1.ggd", "data"}, {"W2.ggi", "other"}},
         {"W7.ggi"},
         {"W2.ggi"},
         Mend::RenameBack,
         "W7.ggi",
         "W1",
         4},
        {"FUSE exFAT, look-ups refused from the companion's move on",
         Kind::CaseBlind,
         Refuses::EveryChange,
         INT_MAX,
         false,
         TCFMana::kRename,
         "W7",
         "the two are now apart.\nThe file: %s\nIts companion: %s\nGive",
         {"W7.ggi", "W1.ggd"},
         {{"W7.ggi", "index"}, {"W1.ggd", "data"}, {"W2.ggi", "other"}},
         {"W7.ggi"},
         {"W2.ggi"},
         Mend::RenameBack,
         "W7.ggi",
         "W1",
         4},
        {"new spelling, unlink refused from the companion's on, the old name deleted",
         Kind::HardLinks,
         Refuses::Unlink,
         1,
         false,
         TCFMana::kRename,
         "w1",
         "as two names of one file.\nThe old name: %s\nThe new name: %s\nOnce",
         {"W1.ggi", "w1.ggi"},
         {{"W1.ggi", "index"},
          {"W1.ggd", "data"},
          {"w1.ggi", "index"},
          {"w1.ggd", "data"},
          {"W2.ggi", "other"}},
         {"W1.ggi", "w1.ggi"},
         {"W2.ggi"},
         Mend::DeleteRow,
         "W1.ggi",
         "w1"},
        {"new spelling, unlink refused from the companion's on, the new name deleted",
         Kind::HardLinks,
         Refuses::Unlink,
         1,
         false,
         TCFMana::kRename,
         "w1",
         "as two names of one file.\nThe old name: %s\nThe new name: %s\nOnce",
         {"W1.ggi", "w1.ggi"},
         {{"W1.ggi", "index"},
          {"W1.ggd", "data"},
          {"w1.ggi", "index"},
          {"w1.ggd", "data"},
          {"W2.ggi", "other"}},
         {"W1.ggi", "w1.ggi"},
         {"W2.ggi"},
         Mend::DeleteRow,
         "w1.ggi",
         "W1"},
        {"new spelling, no unlink",
         Kind::HardLinks,
         Refuses::Unlink,
         0,
         false,
         TCFMana::kRename,
         "w1",
         "second name that the disk could not remove.\nThe file: %s\nThe second name: %s\nOnce",
         {"W1.ggi", "w1.ggi"},
         {{"W1.ggi", "index"}, {"w1.ggi", "index"}, {"W1.ggd", "data"}, {"W2.ggi", "other"}},
         {"W1.ggi", "w1.ggi"},
         {"W2.ggi"},
         Mend::DeleteRow,
         "w1.ggi",
         "W1"},
    };
    TCFMana* m = Open();
    Choose(m, kWaveMulti);
    TMemoList* memos = m->MemoList(kWaveMulti);
    auto folder = [&] { return ndtest::FolderState((dir_ / "Data").string()); };
    auto rows = [&] {
        std::vector<std::string> r = Column(m, 0);
        std::sort(r.begin(), r.end());
        return r;
    };
    // A row that is not listed reads as "(not listed)". A mismatch then shows in the failure
    // message instead of dereferencing a null row.
    auto memoOf = [&](const std::string& row) {
        TListItem* item = Row(m, row);
        return item ? item->ColumnText(3) : std::string("(not listed)");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_ / "Data");
        // A stray file that an earlier case moved into the program folder is removed, so it is not
        // in the way of the next move.
        fs::remove(Exe("W7.ggd"));
        for (const auto& [name, bytes] : before)
            Put(Data(name), bytes);
        memos->Clear();
        memos->SetMemo(Data("W1.ggi"), "first");
        m->FillList();
        Select(m, {"W1.ggi"});
        std::string said = c.said;
        // Each %s is replaced in turn by the next named path. "The old name: %s\nThe new name: %s"
        // with W1.ggi and W7.ggi gets both names under Data.
        for (const std::string& name : c.named)
            said.replace(said.find("%s"), 2, Data(name));
        GTestSeam seam;
        if (c.answer)
            seam.Modal(Answer(c.answer));
        seam.Box(IDOK, said);
        // Not scoped. After the press, TakesChanges lets the mend below run on a disk that accepts
        // every change, and the object goes at the end of the round.
        results_test::RefusingDisk disk(c.kind, c.taken, c.refuses);
        disk.RefusesLookUps(c.lookUps);
        if (c.otherAppears)
            disk.Appears(Data("W7.ggd"), "stray");
        Press(m, c.button);
        disk.TakesChanges();
        EXPECT_TRUE(seam.Done());
        EXPECT_EQ(seam.Log.back().caption, "Warning");
        EXPECT_EQ(folder(), c.left);
        // Every row with the memo and every other row must be listed, sorted so that order does
        // not matter.
        std::vector<std::string> listed = c.memoRows;
        listed.insert(listed.end(), c.otherRows.begin(), c.otherRows.end());
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(rows(), listed);
        for (const std::string& row : c.memoRows)
            EXPECT_EQ(memoOf(row), "first") << row;

        switch (c.mend) {
        // Moving the stray W7.ggd out of Data lets W7.ggi go back to W1 beside its companion. The
        // case then goes on as RenameBack.
        case Mend::MoveTheOtherThenRenameBack:
            fs::rename(Data("W7.ggd"), Exe("W7.ggd"));
            [[fallthrough]];
        case Mend::RenameBack:
            Select(m, {c.mendOn});
            seam.Modal(Answer("W1"));
            Press(m, TCFMana::kRename);
            break;
        // Deleting one of two names removes only that name's pair. The other name keeps the file
        // and its memo.
        case Mend::DeleteRow:
            Select(m, {c.mendOn});
            seam.Box(IDYES, "Delete the selected data");
            Press(m, TCFMana::kDelete);
            break;
        case Mend::DeleteFromTheFolder:
            // The second name is deleted outside the manager, and FillList shows the folder
            // afresh.
            EXPECT_TRUE(DeleteFile(Data(c.mendOn)));
            m->FillList();
            break;
        }
        EXPECT_TRUE(seam.Done());
        // Whichever mend ran, what is left is one pair under pairAfter, the other file, and one
        // memo on the pair.
        const std::string pair = std::string(c.pairAfter) + ".ggi";
        const Folder mended = {
            {pair, "index"}, {std::string(c.pairAfter) + ".ggd", "data"}, {"W2.ggi", "other"}};
        EXPECT_EQ(folder(), mended);
        std::vector<std::string> mendedRows = {pair, "W2.ggi"};
        std::sort(mendedRows.begin(), mendedRows.end());
        EXPECT_EQ(rows(), mendedRows);
        EXPECT_EQ(memoOf(pair), "first");
        EXPECT_EQ(memos->Count(), 1);
    }
}

// Program files live under Program with a .gpc companion and a memo list of their own kind.
TEST_F(FileManagerTest, RenameTakesTheCompanionAndTheMemoAndNeverReplaces) {
    Put(Exe("Program/P1.gpg"), "one");
    Put(Exe("Program/P1.gpc"), "comment");
    Put(Exe("Program/P3.gpg"), "three");
    TCFMana* m = Open();
    Choose(m, kProgram);
    m->MemoList(kProgram)->SetMemo(Exe("Program/P1.gpg"), "keep me");
    GTestSeam seam;

    Select(m, {"P1.gpg"});
    // The dialog offers "P1", the name without its extension.
    seam.Modal(Answer("P2", "P1"));
    Press(m, TCFMana::kRename);
    EXPECT_EQ(Read(Exe("Program/P2.gpg")), "one");
    EXPECT_EQ(Read(Exe("Program/P2.gpc")), "comment");
    EXPECT_FALSE(FileExists(Exe("Program/P1.gpg")));
    EXPECT_FALSE(FileExists(Exe("Program/P1.gpc")));
    EXPECT_EQ(Row(m, "P2.gpg")->ColumnText(3), "keep me");

    // Onto an existing file: nothing is renamed, no message, memo stays.
    Select(m, {"P2.gpg"});
    seam.Modal(Answer("P3"));
    Press(m, TCFMana::kRename);
    EXPECT_EQ(Read(Exe("Program/P3.gpg")), "three");
    EXPECT_EQ(Read(Exe("Program/P2.gpg")), "one");
    EXPECT_EQ(m->MemoList(kProgram)->Memo(Exe("Program/P2.gpg")), "keep me");

    // Texts that would leave the folder are refused with message 99.
    for (const char* bad : {"a/b", "..", "x\\y"}) {
        Select(m, {"P2.gpg"});
        // Each bad text is typed into the dialog, and a box then says the file could not be
        // renamed. Program/a is never made.
        seam.Modal(Answer(bad)).Box(IDOK, "could not be renamed");
        Press(m, TCFMana::kRename);
    }
    // An empty text and Cancel do nothing.
    Select(m, {"P2.gpg"});
    // The two presses use the two queued answers, the empty text and then Cancel, and neither
    // changes a name.
    seam.Modal(Answer("")).Modal(mrCancel);
    Press(m, TCFMana::kRename);
    Press(m, TCFMana::kRename);
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(Column(m, 0), (std::vector<std::string>{"P2.gpg", "P3.gpg"}));
    EXPECT_FALSE(fs::exists(dir_ / "Program" / "a"));
}

// The files are empty. W3 has no companion and is only there to be the row left over.
TEST_F(FileManagerTest, DeleteAsksThenTakesTheCompanionAndTheMemo) {
    Put(Data("W2.ggi"));
    Put(Data("W2.ggd"));
    Put(Data("W3.ggi"));
    TCFMana* m = Open();
    Choose(m, kWaveMulti);
    m->MemoList(kWaveMulti)->SetMemo(Data("W2.ggi"), "two");
    GTestSeam seam;

    Select(m, {"W2.ggi"});
    // IDNO leaves the files and the memo as they were.
    seam.Box(IDNO, "Delete the selected data");
    Press(m, TCFMana::kDelete);
    EXPECT_TRUE(FileExists(Data("W2.ggi")));
    EXPECT_TRUE(FileExists(Data("W2.ggd")));
    EXPECT_EQ(m->MemoList(kWaveMulti)->Memo(Data("W2.ggi")), "two");

    seam.Box(IDYES, "Delete the selected data");
    Press(m, TCFMana::kDelete);
    EXPECT_FALSE(FileExists(Data("W2.ggi")));
    EXPECT_FALSE(FileExists(Data("W2.ggd")));
    EXPECT_EQ(m->MemoList(kWaveMulti)->Find(Data("W2.ggi")), -1);
    EXPECT_EQ(Column(m, 0), (std::vector<std::string>{"W3.ggi"}));
    EXPECT_TRUE(seam.Done());
}

TEST_F(FileManagerTest, AFailedDeleteKeepsTheMemoAndShowsNoMessage) {
    Put(Data("W4.ggi"));
    TCFMana* m = Open();
    Choose(m, kWaveMulti);
    m->MemoList(kWaveMulti)->SetMemo(Data("W4.ggi"), "stays");
    Select(m, {"W4.ggi"});
    // Folder permissions do not stop root, so for root the file is replaced by a folder of the
    // same name.
    if (geteuid() == 0) {
        // Folder permissions do not stop the superuser: a folder of the same
        // name cannot be deleted as a file either.
        fs::remove(Data("W4.ggi"));
        fs::create_directory(Data("W4.ggi"));
    } else {
        // Without write permission on Data no entry in it can be removed. TearDown gives the
        // permission back.
        fs::permissions(dir_ / "Data", fs::perms::owner_write, fs::perm_options::remove);
    }
    GTestSeam seam;
    seam.Box(IDYES, "Delete the selected data");
    Press(m, TCFMana::kDelete);
    EXPECT_TRUE(seam.Done()); // nothing after the question
    EXPECT_EQ(m->MemoList(kWaveMulti)->Memo(Data("W4.ggi")), "stays");
}

TEST_F(FileManagerTest, ButtonsWithoutASelectedRowDoNothing) {
    Put(Data("W5.ggi"));
    TCFMana* m = Open();
    Choose(m, kWaveMulti);
    GTestSeam seam; // no box, no dialog
    for (auto b :
         {TCFMana::kRename, TCFMana::kShow, TCFMana::kHide, TCFMana::kDelete, TCFMana::kMemo})
        Press(m, b);
    EXPECT_TRUE(seam.Done());
    EXPECT_TRUE(FileExists(Data("W5.ggi")));
}

// Sizes of 9, 10 and 100 bytes sort differently as numbers and as text, so each column's order
// shows which comparison it used.
TEST_F(FileManagerTest, SortsSizesAsNumbersNamesAsTextAndKeepsTheDirections) {
    Put(Data("9.ggi"), std::string(9, 'x'));
    Put(Data("10.ggi"), std::string(10, 'x'));
    Put(Data("100.ggi"), std::string(100, 'x'));
    TCFMana* m = Open();
    Choose(m, kWaveMulti);
    auto click = [&m](int column) {
        m->ListView->OnColumnClick(m->ListView, m->ListView->Columns()->Items(column));
    };
    const std::vector<std::string> up = {"9", "10", "100"}, down = {"100", "10", "9"};
    click(1); // the first click sorts descending
    EXPECT_EQ(Column(m, 1), down);
    click(1);
    EXPECT_EQ(Column(m, 1), up);
    // As text, "9.ggi" comes after "100.ggi", and "10.ggi" comes before "100.ggi" because '.'
    // sorts before '0'. This first click on the name column sorts it descending.
    click(0);
    EXPECT_EQ(Column(m, 0), (std::vector<std::string>{"9.ggi", "100.ggi", "10.ggi"}));
    click(0);
    EXPECT_EQ(Column(m, 0), (std::vector<std::string>{"10.ggi", "100.ggi", "9.ggi"}));

    // Three more clicks on Size leave its next sort ascending, in the next
    // window too.
    click(1);
    EXPECT_EQ(Column(m, 1), down);
    click(1);
    click(1);
    // Five clicks on Size in all alternate down, up, down, up, down. After the last descending
    // sort the kept direction is 0, and the next click sorts ascending, in the new window too.
    EXPECT_EQ(FileManagerSortDirections[1], 0);
    Close();
    m = Open();
    Choose(m, kWaveMulti);
    click(1);
    EXPECT_EQ(Column(m, 1), up);
}

// Eleven kinds are offered, the last with item object 1024. Sub lists an empty entry plus each
// folder under Program except ".git"; notes.txt is not a folder, so it is not listed.
TEST_F(FileManagerTest, KindsToolTypesAndTheDataFolderInForce) {
    Put(Exe("Program/P0.gpg"));
    Put(Exe("Program/TypeA/PA.gpg"));
    Put(Exe("Program/.git/PG.gpg"));
    Put(Exe("Program/notes.txt"));
    // "A.GGI" is listed under Wave (Multi) though its extension is upper case, while "b.ggs" is
    // not listed.
    Put(Data("A.GGI"));
    Put(Data("b.ggs"));
    TCFMana* m = Open();
    ASSERT_EQ(m->Syu->Items()->Count(), 11);
    EXPECT_EQ(m->Syu->Items()->Strings(0), "Wave (Multi)");
    EXPECT_EQ(m->Syu->Items()->Strings(10), "Tool Proofreading(HDX)");
    EXPECT_EQ(m->Syu->Items()->Objects(10), 1024);
    EXPECT_EQ(m->Sub->Items()->ToVector(), (std::vector<std::string>{"", "TypeA"}));
    EXPECT_FALSE(m->Sub->Enabled());
    // Opening the manager makes the FileManage folder that the memo lists are kept in.
    EXPECT_TRUE(DirectoryExists(Exe("FileManage")));

    Choose(m, kProgram);
    // Sub is enabled only for Program, and it starts on its empty entry, the Program folder
    // itself.
    EXPECT_TRUE(m->Sub->Enabled());
    EXPECT_EQ(m->Sub->ItemIndex(), 0);
    EXPECT_EQ(Column(m, 0), (std::vector<std::string>{"P0.gpg"}));
    ChooseAsUser(m->Sub, 1);
    EXPECT_EQ(Column(m, 0), (std::vector<std::string>{"PA.gpg"}));
    EXPECT_EQ(Column(m, 4), (std::vector<std::string>{Exe("Program/TypeA/PA.gpg")}));

    Choose(m, kWaveMulti);
    EXPECT_FALSE(m->Sub->Enabled());
    // Leaving Program disables Sub and clears its choice.
    EXPECT_EQ(m->Sub->ItemIndex(), -1);
    EXPECT_EQ(Column(m, 0), (std::vector<std::string>{"A.GGI"}));
    EXPECT_EQ(Column(m, 1), (std::vector<std::string>{"0"}));
    TDateTime written = 0;
    ASSERT_TRUE(FileAge(Data("A.GGI"), written));
    // The date column is the file's modified time in this format.
    EXPECT_EQ(Column(m, 2), (std::vector<std::string>{FormatDateTime("ddddd hh:nn:ss", written)}));

    // A data folder changed elsewhere counts at the next fill.
    Put(Exe("Other/C.ggi"));
    // The store's folder is read at each fill, so choosing the kind again lists the new folder.
    store_->DataFolder = Exe("Other");
    Choose(m, kWaveMulti);
    EXPECT_EQ(Column(m, 0), (std::vector<std::string>{"C.ggi"}));
}

TEST_F(FileManagerTest, AMemoWithQuotesSurvivesClosingAndOpening) {
    Put(Data("W6.ggi"));
    TCFMana* m = Open();
    Choose(m, kWaveMulti);
    Select(m, {"W6.ggi"});
    GTestSeam seam;
    // The dialog opens empty because W6 has no memo yet.
    seam.Modal(Answer("the \"good\" one, kept", ""));
    Press(m, TCFMana::kMemo);
    EXPECT_EQ(Row(m, "W6.ggi")->ColumnText(3), "the \"good\" one, kept");
    Close();
    // The memo list is written on Close as a CSV line. Both fields are quoted, a quote inside is
    // doubled, and the line ends in CRLF.
    EXPECT_EQ(Read(Exe("FileManage/ggi.gls")),
              "\"" + Data("W6.ggi") + "\",\"the \"\"good\"\" one, kept\"\r\n");

    m = Open();
    Choose(m, kWaveMulti);
    EXPECT_EQ(Row(m, "W6.ggi")->ColumnText(3), "the \"good\" one, kept");
    // An empty memo is kept as such.
    Select(m, {"W6.ggi"});
    seam.Modal(Answer(""));
    Press(m, TCFMana::kMemo);
    // An empty memo stays an entry (index 0) and is not removed.
    EXPECT_EQ(m->MemoList(kWaveMulti)->Find(Data("W6.ggi")), 0);
    EXPECT_EQ(Row(m, "W6.ggi")->ColumnText(3), "");
    EXPECT_TRUE(seam.Done());
}

// Memo lists the disk cannot take (a full disk), one over its old file and
// one to a new file: closing warns once naming both and leaves the folder as
// it was; the optimisation stops before pruning and keeps the memos typed.
// Lists that their files already hold are not lost, so no warning then.
TEST_F(FileManagerTest, MemoListsThatCannotBeWrittenWarnOnceAndLeaveTheFolderAsItWas) {
    // ggi.gls already holds a memo for W1. gpg.gls will not exist once it is removed below.
    Put(Data("W1.ggi"));
    Put(Exe("Program/P1.gpg"));
    Put(Exe("FileManage/ggi.gls"), "\"" + Data("W1.ggi") + "\",\"old\"\r\n");
    const std::string lists = Exe("FileManage");
    // The one warning names both memo lists.
    const std::string text = "could not be read or written.\n" + Exe("FileManage/ggi.gls") + "\n" +
                             Exe("FileManage/gpg.gls");
    TCFMana* m = Open();
    Close(); // the lists of the other kinds are there from now on, empty
    // This snapshot of names and contents is what the failed writes must leave.
    const auto unchanged = ndtest::FolderState(lists);
    m = Open();
    {
        GTestSeam seam;
        // Nothing was typed, so under the full disk Close has nothing to lose and shows no box.
        const ndtest::FileSizeLimit full(0);
        Close(); // nothing typed: nothing lost
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_EQ(ndtest::FolderState(lists), unchanged);

    fs::remove(Exe("FileManage/gpg.gls"));
    const auto before = ndtest::FolderState(lists);
    m = Open();
    // The Wave memo is longer than the 20 bytes of room, and the Program memo needs a new gpg.gls.
    m->MemoList(kWaveMulti)->SetMemo(Data("W1.ggi"), "a memo longer than the room");
    m->MemoList(kProgram)->SetMemo(Exe("Program/P1.gpg"), "a new list");
    {
        GTestSeam seam;
        // The optimisation dialog is worked as a user would: kind 0 is chosen, then Start, then
        // Close. The confirmation and the warning come while Start runs.
        seam.Modal([](TForm& f) {
                auto& o = dynamic_cast<TCFManaO&>(f);
                ChooseAsUser(o.Syu, 0);
                o.BitBtn1->Click(); // Start
                o.BitBtn2->Click(); // Close
            })
            .Box(IDYES, "optimization")
            .Box(IDOK, text);
        const ndtest::FileSizeLimit full(20);
        Press(m, TCFMana::kOptimization);
        EXPECT_TRUE(seam.Done());
    }
    // The folder is as it was, and the typed memo is still held in the list.
    EXPECT_EQ(ndtest::FolderState(lists), before);
    EXPECT_EQ(m->MemoList(kWaveMulti)->Memo(Data("W1.ggi")), "a memo longer than the room");
    {
        GTestSeam seam;
        seam.Box(IDOK, text);
        // Closing warns again, once, with the same two paths.
        const ndtest::FileSizeLimit full(20);
        Close();
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_EQ(ndtest::FolderState(lists), before);
}

TEST_F(FileManagerTest, LayoutAndColumnWidthsAreKept) {
    // -5 is not a valid column width.
    WriteForms("[CFMana]\nFormTop=12\nFormLeft=34\nFormWidth=640\nFormHeight=300\n"
               "ListViewColumns1=77\nListViewColumns2=-5\n");
    TCFMana* m = Open();
    EXPECT_EQ(m->Top(), 12);
    EXPECT_EQ(m->Width(), 640);
    EXPECT_EQ(m->ListView->Columns()->Items(1)->Width(), 77);
    EXPECT_EQ(m->ListView->Columns()->Items(2)->Width(), 150); // a bad width keeps the design
    // Column 3's new width and the form's size are written to Forms.gin on Close.
    m->ListView->Columns()->Items(3)->SetWidth(222);
    Close();
    TIniFile ini(FormsFile());
    EXPECT_EQ(ini.ReadInteger("CFMana", "ListViewColumns3", 0), 222);
    EXPECT_EQ(ini.ReadInteger("CFMana", "FormWidth", 0), 640);
}

// ---- Auto delete ----

class AutoDeleteTest : public FileManagerTest {
protected:
    // Maintenance holds eight values. SetStored fills from the first and leaves the rest as they
    // are.
    void SetStored(std::initializer_list<std::int32_t> values) {
        int i = 0;
        for (std::int32_t v : values)
            store_->Maintenance[i++] = v;
    }
    std::vector<std::int32_t> Stored() const {
        return std::vector<std::int32_t>(store_->Maintenance, store_->Maintenance + 8);
    }
    // Opens the keypad of a field on `text` and presses Enter on it: answers
    // whether the keypad refused the value (and stayed open).
    bool KeypadRefuses(TEdit* field, const std::string& text) {
        field->SetText(text);
        bool refused = false;
        GTestSeam seam;
        // Clicking the field opens the keypad modally. Enter on a value outside the field's range
        // leaves it open (mrNone) and beeps once, and both together count as refused.
        seam.Modal([&](TForm& f) {
            auto& k = dynamic_cast<TAKeyN&>(f);
            auto key = [&k](char c) { k.FormKeyPress(&k, c); };
            const int before = beeps_;
            key('\r');
            refused = k.ModalResult() == mrNone && beeps_ == before + 1;
            if (refused) {
                key(27); // back to the value shown
                key(27); // cancelled
            }
        });
        ClickAsUser(field);
        EXPECT_TRUE(seam.Done());
        if (refused) {
            // A refused value leaves the field with the text it had before the keypad opened.
            EXPECT_EQ(field->Text(), text);
        }
        return refused;
    }
};

// The stored values show in the dialog as Maintenance[0] in Msg, [1] in Reg, [2] in CheckBox1, [4]
// in Edit1 and [5] in Edit2. Cancel (BitBtn2) drops the edits.
TEST_F(AutoDeleteTest, CancelAfterEditingLeavesTheSettings) {
    SetStored({1, 0, 1, 0, 30, 500, 0, 1});
    GTestSeam seam;
    seam.Modal([](TForm& f) {
        auto& d = dynamic_cast<TCFManaM&>(f);
        EXPECT_TRUE(d.Msg->Checked());
        EXPECT_FALSE(d.Reg->Checked());
        EXPECT_TRUE(d.CheckBox1->Checked());
        EXPECT_EQ(d.Edit1->Text(), "30");
        EXPECT_EQ(d.Edit2->Text(), "500");
        d.Edit1->SetText("77");
        d.Reg->SetChecked(true);
        d.BitBtn2->Click();
    });
    EXPECT_EQ((new TCFManaM(nullptr))->ShowModal(), mrCancel);
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(Stored(), (std::vector<std::int32_t>{1, 0, 1, 0, 30, 500, 0, 1}));
}

TEST_F(AutoDeleteTest, KeypadRangesFollowTheFieldTag) {
    auto* d = new TCFManaM(nullptr);
    // Edit1 takes 1 to 4000 and Edit2 takes 1 to 999999. Zero and one past the top are refused.
    EXPECT_TRUE(KeypadRefuses(d->Edit1, "0"));
    EXPECT_TRUE(KeypadRefuses(d->Edit1, "4001"));
    EXPECT_FALSE(KeypadRefuses(d->Edit1, "4000"));
    EXPECT_TRUE(KeypadRefuses(d->Edit2, "0"));
    EXPECT_TRUE(KeypadRefuses(d->Edit2, "1000000"));
    EXPECT_FALSE(KeypadRefuses(d->Edit2, "999999"));
    // An accepted value stays in the field.
    EXPECT_EQ(d->Edit2->Text(), "999999");
    d->Free();
}

TEST_F(AutoDeleteTest, OkKeepsAStoredLimitThatIsNoValidNumberAndWritesTheBoxes) {
    // A stored 0 for Edit1 and 1000000 for Edit2 are both outside the keypad's ranges. OK still
    // keeps them unchanged and writes the four boxes to Maintenance[0] to [3].
    SetStored({0, 0, 0, 0, 0, 1000000, 0, 1});
    GTestSeam seam;
    seam.Modal([](TForm& f) {
        auto& d = dynamic_cast<TCFManaM&>(f);
        EXPECT_EQ(d.Edit1->Text(), "0");
        for (TCheckBox* b : {d.Msg, d.Reg, d.CheckBox1, d.CheckBox2})
            b->SetChecked(true);
        d.BitBtn1->Click();
    });
    EXPECT_EQ((new TCFManaM(nullptr))->ShowModal(), mrOk);
    EXPECT_EQ(Stored(), (std::vector<std::int32_t>{1, 1, 1, 1, 0, 1000000, 0, 1}));

    // Typed values in range are stored, and unchecking CheckBox2 writes 0 to Maintenance[3]. [6]
    // and [7] stay as set.
    seam.Modal([](TForm& f) {
        auto& d = dynamic_cast<TCFManaM&>(f);
        d.Edit1->SetText("120");
        d.Edit2->SetText("800");
        d.CheckBox2->SetChecked(false);
        d.BitBtn1->Click();
    });
    EXPECT_EQ((new TCFManaM(nullptr))->ShowModal(), mrOk);
    EXPECT_EQ(Stored(), (std::vector<std::int32_t>{1, 1, 1, 0, 120, 800, 0, 1}));
    EXPECT_TRUE(seam.Done());
}

// ---- Optimization ----

TEST_F(FileManagerTest, OptimizationPrunesTheListAndTheOpenManagerShowsIt) {
    // Both files get memos, then W2 is removed from disk so the optimisation has one memo to
    // prune.
    Put(Data("W1.ggi"));
    Put(Data("W2.ggi"));
    TCFMana* m = Open();
    Choose(m, kWaveMulti);
    m->MemoList(kWaveMulti)->SetMemo(Data("W1.ggi"), "one");
    m->MemoList(kWaveMulti)->SetMemo(Data("W2.ggi"), "two");
    fs::remove(Data("W2.ggi")); // behind the manager's back
    // The dialog preselects this stored kind, 4.
    store_->Maintenance[kMaintOptimizationFileType] = 4;

    GTestSeam seam;
    // Start runs the optimisation without closing the dialog (mrNone), with the confirmation and
    // completion boxes in between. Close with Ows checked then stores the choice.
    seam.Modal([](TForm& f) {
            auto& o = dynamic_cast<TCFManaO&>(f);
            EXPECT_EQ(o.Syu->Items()->Count(), 11);
            EXPECT_EQ(o.SelectedKind(), 4u); // the stored kind
            ChooseAsUser(o.Syu, 0);
            o.BitBtn1->Click(); // Start
            EXPECT_EQ(o.ModalResult(), mrNone);
            o.Ows->SetChecked(true);
            o.BitBtn2->Click(); // Close
        })
        .Box(IDYES, "optimization")
        .Box(IDOK, "completed");
    Press(m, TCFMana::kOptimization);
    EXPECT_TRUE(seam.Done());
    // The open manager's memo list, its memo column and ggi.gls all hold only W1's memo.
    ASSERT_EQ(m->MemoList(kWaveMulti)->Count(), 1);
    EXPECT_EQ(m->MemoList(kWaveMulti)->Memo(Data("W1.ggi")), "one");
    EXPECT_EQ(Column(m, 3), (std::vector<std::string>{"one"}));
    EXPECT_EQ(Read(Exe("FileManage/ggi.gls")), "\"" + Data("W1.ggi") + "\",\"one\"\r\n");
    // Ows is stored as 1, and the chosen kind, Wave (Multi), as 1.
    EXPECT_EQ(store_->Maintenance[kMaintOptimizationStarting], 1);
    EXPECT_EQ(store_->Maintenance[kMaintOptimizationFileType], 1);
}

TEST_F(FileManagerTest, OptimizationWithoutAKindOrClosedByTheFrameStoresNothing) {
    store_->Maintenance[kMaintOptimizationStarting] = 0;
    store_->Maintenance[kMaintOptimizationFileType] = 12345; // no kind bit
    TCFMana* m = Open();
    // saveAll counts saves, so the test can show that no memo list is written.
    int saves = 0;
    MemoListCallbacks callbacks;
    callbacks.saveAll = [&saves] {
        ++saves;
        return true;
    };
    GTestSeam seam;
    seam.Modal([](TForm& f) {
            auto& o = dynamic_cast<TCFManaO&>(f);
            EXPECT_EQ(o.SelectedKind(), 0u);
            o.BitBtn1->Click(); // Start without a kind: message 12
            o.Ows->SetChecked(true);
            o.BitBtn2->Click(); // Close keeps the stored kind
        })
        .Box(IDOK, "required input field");
    // The dialog is opened directly on the manager's kind list. OK stores Ows only: the kind stays
    // as stored and nothing is saved.
    EXPECT_EQ((new TCFManaO(m, m->Syu->Items(), callbacks))->ShowModal(), mrOk);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(store_->Maintenance[kMaintOptimizationStarting], 1);
    EXPECT_EQ(store_->Maintenance[kMaintOptimizationFileType], 12345);

    // Closing by the frame returns mrCancel and stores neither Ows nor the chosen kind.
    seam.Modal([](TForm& f) {
        auto& o = dynamic_cast<TCFManaO&>(f);
        ChooseAsUser(o.Syu, 2);
        o.Ows->SetChecked(false);
        o.Close(); // the window frame
    });
    EXPECT_EQ((new TCFManaO(m, m->Syu->Items(), callbacks))->ShowModal(), mrCancel);
    EXPECT_EQ(store_->Maintenance[kMaintOptimizationStarting], 1);
    EXPECT_EQ(store_->Maintenance[kMaintOptimizationFileType], 12345);
    EXPECT_TRUE(seam.Done());
}

} // namespace
