// "Backup" headless through the dialog seam against the emulator: receive,
// backup files, restore, check, the views and closing.
#include "core/services/ZTQMasterASele.h"
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "maintenance/Register.h"
#include "platform/DateTime.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/ui/ListView.h"
#include "tests/emulator/PressModel.h"
#include "tests/emulator/ToolModel.h"
#include "tests/maintenance/BackupFixture.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

using namespace backup_test;

namespace {

// Each line loses one trailing '\r', so files written with CRLF compare as plain lines. A last
// line without a newline is still returned, and empty text gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
    }
    return out;
}

// Copies the list's entries so TStringList results compare directly with std::vector<std::string>.
std::vector<std::string> Lines(const TStringList& list) {
    return {list.begin(), list.end()};
}

// The state of the buttons a transfer or file changes: Save, Transmit, Check.
std::vector<bool> FileButtons(const TCBack& w) {
    // The order is BitBtn2, BitBtn3, BitBtn6. Expected vectors in the tests use the same
    // positions.
    return {w.BitBtn2->Enabled(), w.BitBtn3->Enabled(), w.BitBtn6->Enabled()};
}

// --- receive -------------------------------------------------------------------

TEST_F(BackupTest, ReceiveFillsTheImageWordForWord) {
    // A fresh window has all three buttons off, because there is no image yet to save, send or
    // check.
    Fill(2, 2);
    TCBack* w = Open(2);
    EXPECT_EQ(FileButtons(*w), (std::vector<bool>{false, false, false}));
    w->Nam->SetCaption("old.gbk");
    Click(w->BitBtn4);
    int mismatches = 0;
    for (int i = 0; i < BackupImage::kWords; ++i) {
        // Words from 48000 + 31 × 518 = 64058 to the end, and the ring pointers, are expected to
        // stay zero after a receive. Every other word must equal Expected(2, i).
        const bool zero = i >= 48000 + 31 * 518 || IsRingPointer(i);
        mismatches += w->Image().Words[i] != (zero ? 0 : Expected(2, i));
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(FileButtons(*w), (std::vector<bool>{true, true, true}));
    // After a receive, Nam is cleared, because the image no longer comes from the file named
    // there.
    EXPECT_EQ(w->Nam->Caption(), "");
}

TEST_F(BackupTest, AFailedOrCancelledReceiveKeepsTheEarlierImage) {
    Fill(2, 2);
    TCBack* w = Open(2);
    Click(w->BitBtn4);
    const auto earlier = std::make_unique<BackupImage>(w->Image());
    // The spindle is filled differently after the first receive. Any word a failed receive took
    // over would therefore show in the memcmp against the earlier copy.
    Fill(2, 9);

    // A block fails midway: warning 6, the buttons stay.
    emulator_.Inject(emu::Fault::NoAnswer, 20, 'R', 30);
    Click(w->BitBtn4, {{IDOK, "Communication"}});
    emulator_.ClearFaults();
    // The whole image is compared byte for byte, so even a partly applied block would fail this
    // check.
    EXPECT_EQ(std::memcmp(&w->Image(), earlier.get(), sizeof(BackupImage)), 0);
    EXPECT_EQ(FileButtons(*w), (std::vector<bool>{true, true, true}));

    // Cancelled after ten blocks: warning 14, Save and Transmit off.
    Script().cancelAt = 10;
    Click(w->BitBtn4, {{IDOK, "cancelled"}});
    EXPECT_EQ(std::memcmp(&w->Image(), earlier.get(), sizeof(BackupImage)), 0);
    // The cancelled receive keeps the earlier image, yet it leaves Save and Transmit off. Only
    // Check stays on.
    EXPECT_EQ(FileButtons(*w), (std::vector<bool>{false, false, true}));
}

// --- files ---------------------------------------------------------------------

class BackupFiles : public BackupTest {
protected:
    // A window holding spindle 4's image, received.
    TCBack* Received() {
        // Spindle 4 is used so the default file name carries "04".
        Fill(4, 4);
        TCBack* w = Open(4);
        Click(w->BitBtn4);
        return w;
    }
};

TEST_F(BackupFiles, SaveAndOpenAreByteExact) {
    TCBack* w = Received();
    // The dialog starts in "Backup" with the spindle and today's date.
    {
        GTestSeam seam;
        // The save dialog is answered with an empty name. Only what the window preset (name,
        // folder, and the folder being created) is checked here.
        seam.File("");
        w->BitBtn2->Click();
        EXPECT_TRUE(seam.Done());
        EXPECT_EQ(w->SaveDialog->FileName, "ZTQ_04_config_" + FormatDateTime("yyyy_mm_dd", Now()));
        EXPECT_EQ(w->SaveDialog->InitialDir, Path("Backup/"));
        EXPECT_TRUE(DirectoryExists(Path("Backup")));
    }
    const std::string path = Path("Backup/spindle4.gbk");
    ASSERT_TRUE(Save(w, path));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    // 129180 bytes is a 24-byte text, a 4-byte version (100, low byte first) and the image itself.
    // That makes 129152 bytes, or 64576 words, so the last word is 64575.
    ASSERT_EQ(bytes.size(), 129180u);
    // The literal fills 13 bytes and the rest of the 24 are zero, so the memcmp also requires the
    // writer to pad with zeros.
    char text[24] = "ZTQ_LG_BACKUP";
    EXPECT_EQ(std::memcmp(bytes.data(), text, sizeof text), 0);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 24, bytes.begin() + 28),
              (std::vector<uint8_t>{100, 0, 0, 0}));
    EXPECT_EQ(std::memcmp(bytes.data() + 28, &w->Image(), sizeof(BackupImage)), 0);
    // Word 5 lies at byte 28 + 10, low byte first.
    const auto word5 = static_cast<uint16_t>(Expected(4, 5));
    EXPECT_EQ(bytes[38], word5 & 0xFF);
    EXPECT_EQ(bytes[39], word5 >> 8);

    // A second window reads the file back. Save starts off because the image came from a file,
    // Transmit and Check are on, and the folder is remembered for the next Open.
    TCBack* other = new TCBack(main_);
    OpenFile(other, path);
    EXPECT_EQ(std::memcmp(&other->Image(), &w->Image(), sizeof(BackupImage)), 0);
    EXPECT_EQ(other->Nam->Caption(), "spindle4.gbk");
    EXPECT_EQ(FileButtons(*other), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(other->FileOpenFolder, Path("Backup/"));
    other->Free();
}

TEST_F(BackupFiles, FilesThatAreNoBackupAreRefusedAndChangeNothing) {
    TCBack* w = Received();
    const std::string good = Path("good.gbk");
    ASSERT_TRUE(Save(w, good));
    std::string bytes;
    ASSERT_TRUE(ReadFileText(good, bytes));
    struct Case {
        const char* what;
        std::string content;
        const char* box;
    };
    // The text "ZTQ_LG_BACKUP" and its terminator fill bytes 0 to 13. Byte 20 lies past the
    // terminator and is ignored on reading, while byte 3 lies inside the text and is checked.
    std::string wrongText = bytes, version99 = bytes, afterZero = bytes;
    wrongText[3] = 'X';
    version99[24] = 99;
    afterZero[20] = 'x'; // bytes after the text's end do not matter
    const Case cases[] = {
        {"one byte short", bytes.substr(0, 129179), "not a backup file"},
        {"one byte long", bytes + "x", "not a backup file"},
        {"another text", wrongText, "not a backup file"},
        {"version 99", version99, "version of the backup file"},
    };
    // One reader serves every case. Each refusal must therefore leave it as a fresh window: all
    // buttons off, no name, and word 5 still zero.
    TCBack* reader = new TCBack(main_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteFileBytes(Path("bad.gbk"), c.content));
        OpenFile(reader, Path("bad.gbk"), {{IDOK, c.box}});
        EXPECT_EQ(FileButtons(*reader), (std::vector<bool>{false, false, false}));
        EXPECT_EQ(reader->Nam->Caption(), "");
        EXPECT_EQ(reader->Image().Words[5], 0);
    }
    // The file with a changed byte past the text's end is accepted, loading spindle 4's word 5 and
    // its name.
    ASSERT_TRUE(WriteFileBytes(Path("zero.gbk"), afterZero));
    OpenFile(reader, Path("zero.gbk"));
    EXPECT_EQ(reader->Nam->Caption(), "zero.gbk");
    EXPECT_EQ(reader->Image().Words[5], Expected(4, 5));
    reader->Free();
}

TEST_F(BackupFiles, AFileThatCannotBeWrittenWarns) {
    TCBack* w = Received();
    // The parent of the target is an ordinary file, so the write fails. The test also checks that
    // this file keeps its content.
    ASSERT_TRUE(WriteFileBytes(Path("plain"), std::string("a file, not a folder")));
    EXPECT_TRUE(Save(w, Path("plain/backup.gbk"), {{IDOK, "could not be read or written"}}));
    EXPECT_EQ(Read("plain"), "a file, not a folder");
}

// --- restore -------------------------------------------------------------------

class BackupRestore : public BackupTest {
protected:
    // Chooses spindles with the number selection ("Select").
    void Choose(TCBack* w, std::vector<int> spindles) {
        // Index 0 of TSNo is the "Select" entry, as the language test shows. Changing to it opens
        // the TASele dialog, which the seam answers by clicking the buttons indexed by spindle
        // number and then BitBtn1.
        GTestSeam seam;
        seam.Modal([spindles](TForm& f) {
            auto& d = dynamic_cast<TASele&>(f);
            for (int s : spindles)
                ClickAsUser(d.SpeedButtons[static_cast<size_t>(s)]);
            d.BitBtn1->Click();
        });
        w->TSNo->SetItemIndex(0);
        w->ComboBoxChange(w->TSNo);
        EXPECT_TRUE(seam.Done());
    }
    int HistoryLines() const {
        // Counts the lines of the operation history, one for each spindle a restore reached.
        return static_cast<int>(Lines(Read("OperationHistory.txt")).size());
    }
};

TEST_F(BackupRestore, NoChoiceOrNoToTheQuestionSendsNothing) {
    Fill(2, 2);
    TCBack* w = Open(2);
    Click(w->BitBtn4);
    emulator_.ClearLog();
    // Transmit refuses when nothing has been chosen, and again after an empty selection. A spindle
    // from the list is answered No.
    Click(w->BitBtn3, {{IDOK, "No spindle"}}); // nothing chosen yet
    Choose(w, {});
    Click(w->BitBtn3, {{IDOK, "No spindle"}});
    w->TSNo->SetItemIndex(6);
    Click(w->BitBtn3, {{IDNO, "memory of spindle 6"}});
    EXPECT_EQ(emulator_.LogSize(), 0u);
    // Choosing spindle 6 from the list set its flag (index spindle − 1) before the question, and
    // answering No leaves it set.
    EXPECT_EQ(w->TargetFlags[5], 1u);
}

TEST_F(BackupRestore, ASpindleThatDoesNotAnswerStopsTheRestoreAfterTheFirst) {
    Fill(2, 2);
    Fill(3, 3);
    TCBack* w = Open(2);
    Click(w->BitBtn4);
    // Spindle 3 is collecting: its rings and alarm index hold their own
    // places, and one result waits to be collected.
    emu::PressModel press(emulator_);
    // Spindle 3's rings and alarm index are moved away from their start. The test then checks that
    // a restore leaves them where the spindle had them, rather than copying the image's.
    press.SetPointers(3, emu::Ring::Results, 5, 5, 0);
    press.SetPointers(3, emu::Ring::Waves, 2, 1, 0);
    press.SetPointers(3, emu::Ring::NgWaves, 4, 4, 1);
    emulator_.Set(3, 'R', 47233, 7);
    press.Push(3, emu::Ring::Results,
               emu::PressModel::ResultWords(press.NextCycle(3, emu::Judge::Ok)));
    const auto results = press.Pointers(3, emu::Ring::Results);
    const auto waves = press.Pointers(3, emu::Ring::Waves);
    const auto ngWaves = press.Pointers(3, emu::Ring::NgWaves);
    // Spindle 7 does not answer, so the restore stops when it reaches spindle 7, after spindle 3
    // is done.
    emulator_.SilenceSpindle(7);

    Choose(w, {3, 7});
    // One box: nothing from the check of spindle 7 before it.
    Click(w->BitBtn3, {{IDYES, "the 2 chosen spindles"},
                       {IDOK, "The restore stopped at spindle 7: communication with it failed.\n"
                              "Check the connection.\nThe restore of spindle 3 finished: its "
                              "setting memory holds this backup.\nThe restore did not reach "
                              "spindle 7: its setting memory is unchanged."}});
    emulator_.ClearFaults();

    // Spindle 3 holds the image but for the areas it keeps.
    int mismatches = 0;
    // Image words below 48000 map to R0 to R47999. Words from 48000 on map to R503000 onward, so
    // the zones are read separately.
    const auto memory = emulator_.GetWords(3, 'R', 0, 48000);
    const auto zones = emulator_.GetWords(3, 'R', 503000, 31 * 518);
    for (int i = 0; i < 48000 + 31 * 518; ++i) {
        if (IsRingPointer(i))
            continue; // below
        // In these areas spindle 3's own values survive the restore. Every other word, except the
        // ring pointers checked below, must equal the image.
        const bool kept = (i >= 13 && i < 38) || (i >= 100 && i < 112) ||
                          (i >= 47236 && i < 47238) || (i >= 47248 && i < 47250);
        const int16_t now =
            i < 48000 ? memory[static_cast<size_t>(i)] : zones[static_cast<size_t>(i - 48000)];
        mismatches += now != (kept ? Expected(3, i) : w->Image().Words[i]);
    }
    EXPECT_EQ(mismatches, 0);
    // D294 reads 1 on every spindle a restore wrote to. A spindle it never reached stays at 0.
    EXPECT_EQ(emulator_.Get(3, 'D', 294), 1);
    EXPECT_EQ(press.Pointers(3, emu::Ring::Results), results);
    EXPECT_EQ(press.Pointers(3, emu::Ring::Waves), waves);
    EXPECT_EQ(press.Pointers(3, emu::Ring::NgWaves), ngWaves);
    EXPECT_EQ(emulator_.Get(3, 'R', 47233), 7);
    DBase->Receive.Entry[2].NumReceive = 1;
    ResultRecord result{};
    // The result pushed before the restore can still be collected after it, which returns 0. The
    // following call returns 3 instead.
    EXPECT_EQ(WinComms->ReceiveResult(3, &result), 0);
    EXPECT_EQ(WinComms->ReceiveResult(3, &result), 3);
    // One history line, for spindle 3; nothing reached spindle 7.
    const auto history = Lines(Read("OperationHistory.txt"));
    ASSERT_EQ(history.size(), 1u);
    // The history line names the window, the spindle and the action. Spindle 7 gets none, and no
    // write request was addressed to it.
    EXPECT_NE(history[0].find("\"Backup\",\"03\",\"Transmit\""), std::string::npos) << history[0];
    for (const auto& request : Writes())
        EXPECT_NE(request.spindle, 7);
}

// A spindle named in the list after a choice in "Select" is the only one
// restored: the earlier choice is cleared.
TEST_F(BackupRestore, ASpindleOfTheListReplacesTheEarlierChoice) {
    Fill(2, 2);
    TCBack* w = Open(2);
    Click(w->BitBtn4);
    Choose(w, {1, 3});
    EXPECT_EQ(w->TargetFlags[0], 1u);
    EXPECT_EQ(w->TargetFlags[2], 1u);
    emulator_.ClearLog();
    w->TSNo->SetItemIndex(2);
    // Picking spindle 2 from the list after choosing 1 and 3 in "Select" sends only to 2. The
    // flags are then checked for all 32 spindles.
    Click(w->BitBtn3, {{IDYES, "memory of spindle 2"}, {IDOK, "transmission has finished"}});
    const auto writes = Writes();
    ASSERT_FALSE(writes.empty());
    for (const auto& request : writes)
        EXPECT_EQ(request.spindle, 2);
    for (int s = 1; s <= 32; ++s)
        EXPECT_EQ(w->TargetFlags[s - 1], s == 2 ? 1u : 0u) << s;
    EXPECT_EQ(HistoryLines(), 1);
}

TEST_F(BackupRestore, ARestoredSpindleChecksWithoutACountedDifference) {
    Fill(2, 2);
    Fill(5, 5);
    TCBack* w = Open(2);
    Click(w->BitBtn4);
    w->TSNo->SetItemIndex(5);
    Click(w->BitBtn3, {{IDYES, "memory of spindle 5"}, {IDOK, "transmission has finished"}});
    EXPECT_EQ(HistoryLines(), 1);

    w->RSNo->SetItemIndex(4);
    // A restored spindle differs only in its kept areas. Those are written to the detail file, but
    // no row counts them, so no disagreement list opens.
    Click(w->BitBtn6, {{IDOK, "No difference"}});
    EXPECT_EQ(CBackL, nullptr);
    EXPECT_EQ(Lines(w->ResultList), std::vector<std::string>{});
    // Only the areas spindle 5 kept differ, and they are listed.
    const auto kept = Lines(Read("BackupErrorAddress.txt"));
    ASSERT_GT(kept.size(), 1u);
    EXPECT_EQ(kept[0], "ADDRESS,FILE,FROM");

    // One program word changes on the spindle.
    const int16_t was = emulator_.Get(5, 'R', 4927);
    // Word 4927 lies in the program area (blocks of 1056 words from word 700), so the one row
    // names "Programs". 0x8001 is negative as int16_t, which is why the values are compared in
    // hex.
    emulator_.Set(5, 'R', 4927, static_cast<int16_t>(0x8001));
    Click(w->BitBtn6);
    EXPECT_EQ(Lines(w->ResultList), std::vector<std::string>{"\"Programs\",1"});
    const auto detail = Lines(Read("BackupErrorAddress.txt"));
    EXPECT_EQ(detail.size(), kept.size() + 1);
    // The old value is formatted through uint16_t so a negative word prints as four hex digits,
    // for example -1 as FFFF.
    const std::string line =
        Format("R004927,%04X,8001", static_cast<unsigned>(static_cast<uint16_t>(was)));
    EXPECT_EQ(std::count(detail.begin(), detail.end(), line), 1);
    ASSERT_NE(CBackL, nullptr);
    EXPECT_EQ(CBackL->ListView1->Items()->Count(), 1);
}

// Every stop of a restore ends with one warning: why it stopped, then on
// lines of their own the chosen spindles restored, the one left partly
// restored and those never reached. The spindles' memory shows each line
// true.
TEST_F(BackupRestore, EveryStopOfARestoreNamesWhatEachChosenSpindleHolds) {
    Fill(2, 2);
    TCBack* w = Open(2);
    Click(w->BitBtn4);
    // Blocks of 469 words start at word 200, so the one numbered 5 from zero starts at 200 + 469 ×
    // 5 = 2545. The next block starts at 3014, which a spindle left partly restored must not yet
    // hold.
    const int block5 = 200 + 469 * 5;
    const std::string failedAt3 =
        "The restore stopped at spindle 3: communication with it failed.\nCheck the connection.";
    const std::string failedAt5 =
        "The restore stopped at spindle 5: communication with it failed.\nCheck the connection.";
    const std::string cancelled = "The transfer has been cancelled.";
    const std::string restored3 =
        "The restore of spindle 3 finished: its setting memory holds this backup.";
    auto partly = [](const char* s) {
        return Format("The restore of spindle %s did not finish: its setting memory may hold only "
                      "part of this backup.\nTransmit the backup to it again.",
                      s);
    };
    auto notReached = [](const char* s) {
        return Format("The restore did not reach spindle %s: its setting memory is unchanged.", s);
    };
    enum class Stop {
        LostWrite,         // a block write of the first chosen spindle is lost
        CancelInFirst,     // Cancel once its block 5 is written
        LostWriteInSecond, // a block write of the second chosen spindle is lost
        SilentSecond,      // the second does not answer its check
        SilentAfterCheck,  // it answers the check, then not its pre-read
        CancelBetween,     // Cancel once the first is done
        SilentFirst,       // the first does not answer its check
        RefusedSecond,     // the second's software is not supported
    };
    const struct Case {
        const char* what;
        std::vector<int> chosen; // one spindle: chosen from the list
        Stop stop;
        std::vector<int> restored, partly, notReached;
        std::string caption, text;
    } cases[] = {
        {"inside a spindle: a lost block write",
         {3, 5, 9},
         Stop::LostWrite,
         {},
         {3},
         {5, 9},
         "Communication error",
         failedAt3 + "\n" + partly("3") + "\n" + notReached("5, 9")},
        {"inside a spindle: Cancel",
         {3, 5, 9},
         Stop::CancelInFirst,
         {},
         {3},
         {5, 9},
         "Warning",
         cancelled + "\n" + partly("3") + "\n" + notReached("5, 9")},
        {"inside the one spindle chosen",
         {3},
         Stop::LostWrite,
         {},
         {3},
         {},
         "Communication error",
         failedAt3 + "\n" + partly("3")},
        {"inside a later spindle",
         {3, 5, 32},
         Stop::LostWriteInSecond,
         {3},
         {5},
         {32},
         "Communication error",
         failedAt5 + "\n" + restored3 + "\n" + partly("5") + "\n" + notReached("32")},
        {"at a later spindle's check",
         {3, 5, 9},
         Stop::SilentSecond,
         {3},
         {},
         {5, 9},
         "Communication error",
         failedAt5 + "\n" + restored3 + "\n" + notReached("5, 9")},
        {"at a later spindle's pre-read of the kept areas",
         {3, 5, 9},
         Stop::SilentAfterCheck,
         {3},
         {},
         {5, 9},
         "Communication error",
         failedAt5 + "\n" + restored3 + "\n" + notReached("5, 9")},
        {"Cancel between spindles",
         {3, 5, 32},
         Stop::CancelBetween,
         {3},
         {},
         {5, 32},
         "Warning",
         cancelled + "\n" + restored3 + "\n" + notReached("5, 32")},
        {"at the first spindle's check: nothing restored",
         {3, 32},
         Stop::SilentFirst,
         {},
         {},
         {3, 32},
         "Communication error",
         failedAt3 + "\n" + notReached("3, 32")},
        {"a later spindle's software refused",
         {3, 5},
         Stop::RefusedSecond,
         {3},
         {},
         {5},
         "Warning",
         "The restore stopped at spindle 5: its controller software is not supported.\n" +
             restored3 + "\n" + notReached("5")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each chosen spindle is refilled and the history removed, so a restore from an earlier
        // case cannot satisfy this case's checks.
        for (int s : c.chosen)
            Fill(s, s);
        WinComms->CheckSpindle(0);
        std::filesystem::remove(folder_.Dir() / "OperationHistory.txt");
        // The flags are cleared because a choice from the list leaves its flag set, and that would
        // add a spindle to the next case.
        std::memset(w->TargetFlags, 0, sizeof w->TargetFlags);
        // List index n names spindle n, since index 0 is "Select". A single chosen spindle is
        // therefore picked from the list.
        if (c.chosen.size() == 1)
            w->TSNo->SetItemIndex(c.chosen[0]);
        else
            Choose(w, std::vector<int>(c.chosen));
        const int first = c.chosen[0];
        const int second = c.chosen.size() > 1 ? c.chosen[1] : 0;
        ScriptedProgress& progress = Script();
        switch (c.stop) {
        case Stop::LostWrite:
            emulator_.FaultWritesTo('R', block5, emu::Fault::NoAnswer);
            break;
        case Stop::CancelInFirst:
            // Cancel is armed on the first progress step after the first spindle holds the image's
            // word at block 5. So at least that block was written when the restore stops.
            progress.onMessages = [this, w, &progress, block5, first](int) {
                if (emulator_.Get(first, 'R', block5) == w->Image().Words[block5])
                    progress.cancelAt = 0;
            };
            break;
        case Stop::LostWriteInSecond:
            // The first bar has stepped past the first chosen spindle.
            progress.onMessages = [this, first](int steps) {
                if (steps >= first)
                    emulator_.FaultWritesTo('R', block5, emu::Fault::NoAnswer);
            };
            break;
        case Stop::SilentSecond:
            emulator_.SilenceSpindle(second);
            break;
        case Stop::SilentAfterCheck:
            emulator_.SilenceSpindle(second, 1); // the version read only
            break;
        case Stop::CancelBetween:
            progress.cancelAt = first;
            break;
        case Stop::SilentFirst:
            emulator_.SilenceSpindle(first);
            break;
        case Stop::RefusedSecond:
            emulator_.SetVersion(second, 10205);
            break;
        }
        GTestSeam seam;
        // The first box is the question, answered Yes. The second is the warning, whose text,
        // caption and flags are checked through the seam's log.
        seam.Box(IDYES).Box(IDOK, c.text);
        w->BitBtn3->Click();
        EXPECT_TRUE(seam.Done());
        emulator_.ClearFaults();
        ASSERT_EQ(seam.Log.size(), 2u);
        EXPECT_EQ(seam.Log[1].text, c.text);
        // The caption separates causes: "Communication error" for a silent spindle or a lost
        // write, "Warning" for Cancel and for refused software.
        EXPECT_EQ(seam.Log[1].caption, c.caption);
        EXPECT_EQ(seam.Log[1].flags, MB_ICONWARNING | MB_SETFOREGROUND);
        // A restored spindle holds the image up to its last zone; one left
        // partly restored holds the head, the tail R047100 and D000294 but
        // not the block that was lost or never sent; one not reached holds
        // its own memory.
        const int lastZone = 48000 + 518 * 30;
        for (int s : c.restored) {
            SCOPED_TRACE(s);
            EXPECT_EQ(emulator_.Get(s, 'R', block5), w->Image().Words[block5]);
            EXPECT_EQ(emulator_.Get(s, 'R', AddressOfWord(lastZone)), w->Image().Words[lastZone]);
            EXPECT_EQ(emulator_.Get(s, 'D', 294), 1);
        }
        for (int s : c.partly) {
            SCOPED_TRACE(s);
            EXPECT_EQ(emulator_.Get(s, 'R', 200), w->Image().Words[200]);
            EXPECT_EQ(emulator_.Get(s, 'R', block5 + 469), Expected(s, block5 + 469));
            EXPECT_EQ(emulator_.Get(s, 'R', 47100), w->Image().Words[47100]);
            EXPECT_EQ(emulator_.Get(s, 'D', 294), 1);
        }
        for (int s : c.notReached) {
            SCOPED_TRACE(s);
            EXPECT_EQ(emulator_.Get(s, 'R', 200), Expected(s, 200));
            EXPECT_EQ(emulator_.Get(s, 'D', 294), 0);
        }
        // A spindle gets a history line once any write reached it, restored or partly restored.
        // Spindles never reached get none.
        EXPECT_EQ(HistoryLines(), static_cast<int>(c.restored.size() + c.partly.size()));
        // D294 goes back to 0 so a later case can check a spindle as not reached. For example,
        // spindle 5 is left partly restored by one case and must read 0 in the next.
        for (int s : c.chosen)
            emulator_.Set(s, 'D', 294, 0);
    }
    // The progress factory is cleared so nothing after this test gets a scripted progress.
    WinComms->CreateProgress = nullptr;
}

// --- check ---------------------------------------------------------------------

struct CheckCase {
    // Names the case in failures and in the generated test name.
    const char* what;
    // Both an empty text and nullptr give one row named after the detail file, counting every
    // difference.
    const char* regions;                          // nullptr: no "BackupCheck.gls"
    // Each pair sets a word of the spindle's copy, for example {48000, 1} makes the first zone
    // word 1.
    std::vector<std::pair<int, int16_t>> changed; // image word, the spindle's value
    // This is CheckBackupImage's return. It can be true while rows exist, because words under a
    // last region flagged 1 are listed but do not count as a difference.
    bool same;
    // These are the rows of ResultList, in the form "name",count.
    std::vector<std::string> rows;
    // These are the lines of BackupErrorAddress.txt after its heading, one per differing word:
    // address, then the file's word in hex, then the spindle's.
    std::vector<std::string> detail; // after the heading
};

// A failing case names itself rather than its bytes.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.what;
}

// Each CheckCase runs as its own test, with the name built from its text.
class BackupCheck : public BackupTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(BackupCheck, RegionsCountWhatTheyHold) {
    const CheckCase& c = GetParam();
    // The copy in the program folder is removed first, so the nullptr case really has no region
    // list.
    std::filesystem::remove(folder_.Dir() / "BackupCheck.gls");
    if (c.regions)
        folder_.Write("BackupCheck.gls", c.regions);
    // The window is opened without a receive, so its image is all zero, as the "0000" column of
    // every detail line shows.
    TCBack* w = Open();
    auto spindle = std::make_unique<BackupImage>(w->Image());
    for (const auto& [word, value] : c.changed)
        spindle->Words[word] = value;
    // cancelled starts true so the check must be seen to write false.
    bool cancelled = true;
    EXPECT_EQ(w->CheckBackupImage(w->Image(), *spindle, &cancelled), c.same);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(Lines(w->ResultList), c.rows);
    auto detail = Lines(Read("BackupErrorAddress.txt"));
    ASSERT_FALSE(detail.empty());
    EXPECT_EQ(detail[0], "ADDRESS,FILE,FROM");
    detail.erase(detail.begin());
    EXPECT_EQ(detail, c.detail);
}

// Each line gives an address, a word count, a flag and a name. Region "Skipped" is flagged 1 and
// lies inside "Head words", which in turn overlaps "Overlap" from R000050.
const char* const kRegions = "R000090,005,1,Skipped\r\n"
                             "R000000,100,0,\"Head words\"\r\n"
                             "R000050,100,0,Overlap\r\n"
                             "R503000,518,0,\"Zone 1\"\r\n";

// In the second case, word 60 goes to "Head words" as the first region holding it, and word 90
// goes to the flagged "Skipped", which counts it in no row. Word 120 goes to "Overlap". So the
// rows read "Head words",1 and "Overlap",1, while the detail lists all three words in address
// order.
INSTANTIATE_TEST_SUITE_P(
    Cases, BackupCheck,
    ::testing::Values(CheckCase{"a zone word has the zone address",
                                kRegions,
                                {{48000, 1}},
                                false,
                                {"\"Zone 1\",1"},
                                {"R503000,0000,0001"}},
                      CheckCase{"the first region in file order takes a word",
                                kRegions,
                                {{60, -1}, {120, 2}, {90, 3}},
                                false,
                                {"\"Head words\",1", "\"Overlap\",1"},
                                {"R000060,0000,FFFF", "R000090,0000,0003", "R000120,0000,0002"}},
                      CheckCase{"a last line flagged 1 counts words outside every region",
                                "R000000,010,0,Counted\r\nR000100,001,1,\"Not counted\"\r\n",
                                {{20, 1}, {30, 1}, {100, 5}},
                                true,
                                {"\"Not counted\",2"},
                                {"R000020,0000,0001", "R000030,0000,0001", "R000100,0000,0005"}},
                      CheckCase{"the word after a listed region lies outside it",
                                "R000013,025,1,\"Fieldbus block\"\r\n"
                                "R000000,013,0,\"Other settings 1\"\r\n"
                                "R000100,012,1,\"Serial ports\"\r\n",
                                {{13, 1}, {37, 1}, {38, 1}},
                                true,
                                {"\"Serial ports\",1"},
                                {"R000013,0000,0001", "R000037,0000,0001", "R000038,0000,0001"}},
                      CheckCase{"the word after a listed region counts in the next region",
                                "R000013,025,1,\"Fieldbus block\"\r\n"
                                "R000000,013,0,\"Other settings 1\"\r\n"
                                "R000038,062,0,\"Other settings 2\"\r\n",
                                {{12, 1}, {13, 1}, {37, 1}, {38, 1}},
                                false,
                                {"\"Other settings 1\",1", "\"Other settings 2\",1"},
                                {"R000012,0000,0001", "R000013,0000,0001", "R000037,0000,0001",
                                 "R000038,0000,0001"}},
                      CheckCase{"an empty list counts every word in one row",
                                "",
                                {{7, 1}, {64575, 2}},
                                false,
                                {"\"BackupErrorAddress.txt\",2"},
                                {"R000007,0000,0001", "R519575,0000,0002"}},
                      CheckCase{"no list at all likewise",
                                nullptr,
                                {{7, 1}},
                                false,
                                {"\"BackupErrorAddress.txt\",1"},
                                {"R000007,0000,0001"}},
                      CheckCase{"no difference", kRegions, {}, true, {}, {}}),
    [](const auto& info) {
        // Parameter names may hold only letters, digits and underscores, so every other character
        // of the case's text is dropped.
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

// This test reads the shipped BackupCheck.gls and BackupException.gls from the program folder, not
// a list written by the test.
TEST_F(BackupTest, TheShippedRegionsCoverEveryWordAndListTheKeptAreas) {
    TStringList regions, kept;
    ASSERT_TRUE(regions.LoadFromFile(Path("BackupCheck.gls")));
    ASSERT_TRUE(kept.LoadFromFile(Path("BackupException.gls")));
    struct Region {
        int start, count, flag;
    };
    std::vector<Region> list;
    for (const std::string& line : regions) {
        const auto items = SplitCommaText(line);
        // Lines starting with ';' are notes and are skipped. Every other line must split into the
        // four items an entry needs.
        if (line[0] == ';')
            continue;
        ASSERT_EQ(items.size(), 4u) << line;
        // The leading 'R' is cut before parsing the address.
        list.push_back({std::stoi(items[0].substr(1)), std::stoi(items[1]), std::stoi(items[2])});
    }
    // The kept areas come first, flagged 1, in the order of the exception list.
    std::vector<std::pair<int, int>> keptAreas;
    for (const std::string& line : kept)
        if (line.size() >= 11 && line[0] == 'R')
            keptAreas.emplace_back(std::stoi(line.substr(1, 6)), std::stoi(line.substr(8)));
    ASSERT_LE(keptAreas.size(), list.size());
    for (size_t i = 0; i < keptAreas.size(); ++i) {
        EXPECT_EQ(list[i].start, keptAreas[i].first);
        EXPECT_EQ(list[i].count, keptAreas[i].second);
        EXPECT_EQ(list[i].flag, 1);
    }
    // Every image word, mapped to its address (R503000 onward for words from 48000), must fall
    // inside at least one listed region. Otherwise a check would have nowhere to put it.
    for (int word = 0; word < BackupImage::kWords; ++word) {
        const int a = static_cast<int>(AddressOfWord(word));
        bool held = false;
        for (const Region& r : list)
            held = held || (a >= r.start && a < r.start + r.count);
        ASSERT_TRUE(held) << "R" << a;
    }
    // The ring pointers are kept: a restore leaves the spindle's own.
    for (int word = 47193; word <= 47233; ++word) {
        if (!IsRingPointer(word))
            continue;
        bool keptWord = false;
        for (const auto& [start, count] : keptAreas)
            keptWord = keptWord || (word >= start && word < start + count);
        EXPECT_TRUE(keptWord) << word;
    }
}

// --- views ---------------------------------------------------------------------

class BackupViewsTest : public BackupTest {
protected:
    // A window holding spindle 1's image with a tool, a program, tables,
    // judge tables and zones.
    TCBack* Received() {
        Fill(1, 1);
        // Word 680, the tool words from 200 and the motor words from 660 give the image a tool for
        // BitBtn7 to show.
        emulator_.Set(1, 'R', 680, 1);
        emulator_.SetWords(1, 'R', 200, emu::ToolModel::ToolWords("Press"));
        emulator_.SetWords(1, 'R', 660, emu::ToolModel::MotorWords());
        emulator_.Set(1, 'R', 47068 + 4, 1); // program 5 is stored
        TCBack* w = Open(1);
        Click(w->BitBtn4);
        return w;
    }
    // A stand-in view owned by `owner`.
    TForm* View(TComponent* owner) {
        auto* f = new TForm(owner);
        f->SetCaption("View");
        views_ = f;
        return f;
    }
    FormRef<TForm> views_;
};

TEST_F(BackupViewsTest, EmptyHooksDisableTheirButtons) {
    TCBack* w = Open();
    for (TBitBtn* b : {w->BitBtn7, w->BitBtn8, w->BitBtn9, w->BitBtn10, w->BitBtn11})
        EXPECT_FALSE(b->Enabled()) << b->Name();
    // The others view lives beside the backup window: it needs no hook.
    EXPECT_TRUE(w->BitBtn12->Enabled());
    // Button states are fixed when the window is built, so it is freed and reopened after the
    // hooks change.
    w->Free();
    BackupViews().tables = [this](const float*, TComponent* owner) { return View(owner); };
    BackupViews().chooseProgram = [](const BackupImage&, TComponent*) { return 0; };
    w = Open();
    EXPECT_TRUE(w->BitBtn9->Enabled());
    // With chooseProgram set but no program hook, BitBtn8 stays off.
    EXPECT_FALSE(w->BitBtn8->Enabled()); // the list without the editor opens nothing
    EXPECT_TRUE(w->BitBtn12->Enabled());
}

TEST_F(BackupViewsTest, ToolAndProgramAreConvertedAsTheAccessorsDo) {
    TCBack* w = Received();
    ToolRecord shownTool{};
    BackupViews().tool = [&](const ToolRecord& tool, TComponent* owner) {
        shownTool = tool;
        return View(owner);
    };
    int listed = -1, shownNumber = 0;
    auto shownBlock = std::make_unique<ProgramBlock>();
    BackupViews().chooseProgram = [&](const BackupImage& image, TComponent*) {
        // A result of 0 shows that the list got an image equal to the window's.
        listed = std::memcmp(&image, &w->Image(), sizeof image);
        return 5;
    };
    BackupViews().program = [&](int n, const ProgramBlock& block, TComponent* owner) {
        shownNumber = n;
        *shownBlock = block;
        return View(owner);
    };
    // The window is reopened so it builds with the hooks just installed.
    w->Free();
    w = Open(1);
    Click(w->BitBtn4);
    Click(w->BitBtn7);
    ToolRecord expected{};
    // The tool passed to the view must equal the record read from the spindle through WinComms. So
    // the view gets the same conversion the accessor applies.
    ASSERT_EQ(WinComms->TransferToolRecord(1, 1, 0, &expected), 0);
    EXPECT_EQ(std::memcmp(&shownTool, &expected, sizeof expected), 0);
    EXPECT_STREQ(shownTool.Tool_type_name, "Press");

    Click(w->BitBtn8);
    EXPECT_EQ(listed, 0);
    EXPECT_EQ(shownNumber, 5);
    auto program = std::make_unique<ProgramBlock>();
    ASSERT_EQ(WinComms->TransferProgram(1, 5, 0, program.get()), 0);
    EXPECT_EQ(std::memcmp(shownBlock.get(), program.get(), sizeof *program), 0);
    // The block is the one at image word 700 + 4 x 1056.
    ProgramBlock raw;
    // 4924 = 700 + 4 × 1056 is the start of program 5. The raw words converted here must equal the
    // block given to the editor.
    std::memcpy(&raw, w->Image().Words + 4924, sizeof raw);
    TWinComms::ConvertProgramBlock(&raw, 0);
    EXPECT_EQ(std::memcmp(&raw, shownBlock.get(), sizeof raw), 0);

    // Nothing chosen: no editor.
    BackupViews().chooseProgram = [](const BackupImage&, TComponent*) { return 0; };
    // chooseProgram returning 0 means nothing was picked, so the program hook is never called.
    shownNumber = 0;
    Click(w->BitBtn8);
    EXPECT_EQ(shownNumber, 0);
}

TEST_F(BackupViewsTest, TablesJudgesAndZonesAreConverted) {
    emu::PressModel press(emulator_);
    std::vector<emu::PressModel::ZonePoint> upper, lower = {{-150, 2500}, {300, 4000}};
    for (int i = 0; i < 64; ++i)
        upper.push_back({100 * i, 50 * i + 25});
    std::vector<float> tables;
    std::vector<JudgeTableBlock> judges(32);
    std::vector<ZoneBlock> zones;
    BackupViews().tables = [&](const float* t, TComponent* owner) {
        // The window passes 128 floats, four tables of 32.
        tables.assign(t, t + 128);
        return View(owner);
    };
    BackupViews().judges = [&](const JudgeTableBlock* b, TComponent* owner) {
        judges.assign(b, b + 32);
        return View(owner);
    };
    BackupViews().zones = [&](const ZoneBlock* z, TComponent* owner) {
        zones.assign(z, z + 31);
        return View(owner);
    };
    Fill(1, 1);
    press.SetZone(1, 2, upper, lower, 1234, -5678, 70); // a count beyond the block
    TCBack* w = Open(1);
    Click(w->BitBtn4);

    Click(w->BitBtn9);
    std::vector<float> expected(128);
    ASSERT_TRUE(WinComms->TransferValueTables(1, expected.data(), 0));
    EXPECT_EQ(tables, expected);
    // The tables reach the array in this order, not in address order. Entry 3 of each is the pair
    // at +6 (3 × 2 words), shown as its 32-bit value divided by 100.
    const uint32_t order[4] = {46420, 46560, 46490, 46630};
    for (int t = 0; t < 4; ++t) {
        const auto words = emulator_.GetWords(1, 'R', order[t] + 6, 2);
        const int32_t v =
            static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(words[0])) << 16 |
                                 static_cast<uint16_t>(words[1]));
        EXPECT_FLOAT_EQ(tables[static_cast<size_t>(32 * t + 3)], static_cast<float>(v / 100.0))
            << t;
    }

    Click(w->BitBtn10);
    for (int t = 1; t <= 32; ++t) {
        JudgeTableBlock block;
        ASSERT_TRUE(WinComms->TransferJudgeTable(1, t, 0, &block));
        EXPECT_EQ(std::memcmp(&block, &judges[static_cast<size_t>(t - 1)], sizeof block), 0) << t;
    }

    Click(w->BitBtn11);
    // Zone 2 is element 1. Upper point 63 was X 6300 and Y 3175, which become 63 and 31.75 after
    // dividing by 100.
    ASSERT_EQ(zones.size(), 31u);
    const ZoneBlock& z = zones[1];
    // The count comes out as the 64 points the block holds, although SetZone was given 70.
    EXPECT_EQ(z.Line1Count, 64);
    EXPECT_EQ(z.Line2Count, 2);
    EXPECT_FLOAT_EQ(z.Line1[63].X, 63.0f);
    EXPECT_FLOAT_EQ(z.Line1[63].Y, 31.75f);
    // The lower line follows the 64 upper points: converted once.
    EXPECT_FLOAT_EQ(z.Line2[0].X, -1.5f);
    EXPECT_FLOAT_EQ(z.Line2[1].Y, 40.0f);
    EXPECT_FLOAT_EQ(z.Line1Value, 12.34f);
    EXPECT_FLOAT_EQ(z.Line2Value, -56.78f);
}

TEST_F(BackupViewsTest, AViewOutlivesTheBackupWindow) {
    BackupViews().tables = [this](const float*, TComponent* owner) { return View(owner); };
    TCBack* w = Open();
    Click(w->BitBtn9);
    ASSERT_NE(views_, nullptr);
    EXPECT_EQ(views_->Owner(), main_);
    w->Close();
    Application->ProcessMessages();
    EXPECT_EQ(CBack, nullptr);
    EXPECT_NE(views_, nullptr);
}

// --- the disagreement list -------------------------------------------------------

std::vector<std::vector<std::string>> Rows(const TCBackL& list) {
    // Each row gives the region's name (the caption) and its count (the first subitem).
    std::vector<std::vector<std::string>> rows;
    TListItems* items = list.ListView1->Items();
    for (int i = 0; i < items->Count(); ++i)
        rows.push_back({items->Item(i)->Caption(), items->Item(i)->SubItems()->Strings(0)});
    return rows;
}

TEST_F(BackupTest, TheListShowsTheRowsAndKeepsThemAfterTheBackupWindowCloses) {
    // Words 0 to 99 are "Head words" and 100 to 199 are "Next". Changing 150, 151 and 20 gives the
    // rows "Head words" 1 and "Next" 2.
    folder_.Write("BackupCheck.gls", "R000000,100,0,\"Head words\"\r\nR000100,100,0,Next\r\n");
    Fill(1, 1);
    TCBack* w = Open(1);
    Click(w->BitBtn4);
    emulator_.Set(1, 'R', 150, 1);
    emulator_.Set(1, 'R', 151, 1);
    const int16_t word20 = emulator_.Get(1, 'R', 20);
    emulator_.Set(1, 'R', 20, static_cast<int16_t>(word20 + 1));
    Click(w->BitBtn6);
    ASSERT_NE(CBackL, nullptr);
    EXPECT_EQ(CBackL->Owner(), main_);
    EXPECT_EQ(Rows(*CBackL),
              (std::vector<std::vector<std::string>>{{"Head words", "1"}, {"Next", "2"}}));
    // A later check refreshes the open list.
    TCBackL* list = CBackL;
    emulator_.Set(1, 'R', 20, word20);
    Click(w->BitBtn6);
    // With word 20 set back, the same list object is refreshed in place, showing only "Next".
    EXPECT_EQ(CBackL, list);
    EXPECT_EQ(Rows(*CBackL), (std::vector<std::vector<std::string>>{{"Next", "2"}}));

    w->Close();
    Application->ProcessMessages();
    EXPECT_EQ(CBack, nullptr);
    ASSERT_NE(CBackL, nullptr);
    EXPECT_EQ(Rows(*CBackL), (std::vector<std::vector<std::string>>{{"Next", "2"}}));
    CBackL->BitBtn1->Click();
    Application->ProcessMessages();
    EXPECT_EQ(CBackL, nullptr);

    TStringList empty;
    // A list built from an empty TStringList shows no rows.
    auto* none = new TCBackL(empty, main_);
    EXPECT_EQ(none->ListView1->Items()->Count(), 0);
}

TEST_F(BackupTest, ACancelledCheckSaysSoAndListsWhatItCompared) {
    Fill(1, 1);
    TCBack* w = Open(1);
    // The receive takes 131 steps; the compare stops after six words.
    Script().onMessages = [this](int step) {
        if (step == 131 + 5)
            progress_.cancelAt = step;
    };
    Click(w->BitBtn6, {{IDOK, "cancelled"}});
    EXPECT_EQ(CBackL, nullptr);
    EXPECT_EQ(Lines(w->ResultList), std::vector<std::string>{"\"Other settings 1\",6"});
    EXPECT_EQ(Lines(Read("BackupErrorAddress.txt")).size(), 7u);
}

// --- closing -------------------------------------------------------------------

TEST_F(BackupTest, CloseIsRefusedWhileAReceiveRuns) {
    Fill(1, 1);
    TCBack* w = Open(1);
    bool asked = false;
    // Close is asked for once, at step 20 of the receive. The window must refuse it and let the
    // receive finish.
    Script().onMessages = [&](int step) {
        if (step == 20 && !asked) {
            asked = true;
            w->Close();
        }
    };
    Click(w->BitBtn4);
    Application->ProcessMessages();
    EXPECT_TRUE(asked);
    ASSERT_EQ(CBack, w);
    // Word 5 shows that the receive ran to its end despite the close asked for midway.
    EXPECT_EQ(w->Image().Words[5], Expected(1, 5));
    // Once the receive is over, the window closes as usual.
    w->Close();
    Application->ProcessMessages();
    EXPECT_EQ(CBack, nullptr);
}

// --- language ------------------------------------------------------------------

TEST_F(BackupTest, EveryLanguageEntryNamesAControlOfItsWindow) {
    TStringList none;
    // Open() sets CBack, which the "Select" entry uses to read TSNo's first item.
    const std::pair<const char*, TForm*> windows[] = {{"CBack", Open()},
                                                      {"CBackL", new TCBackL(none, main_)}};
    for (const auto& [section, form] : windows) {
        SCOPED_TRACE(section);
        EXPECT_EQ(form->Name(), section);
        TStringList lines;
        ASSERT_GT(Language->ReadSection(section, &lines), 0);
        std::string name, value;
        for (const std::string& line : lines) {
            if (line.empty())
                continue;
            // Every non-empty line must split into a name and a value.
            ASSERT_TRUE(TLanguage::SplitNameValue(line, name, value)) << line;
            if (name == "Caption") {
                EXPECT_EQ(form->Caption(), value);
            } else if (name == "Select") {
                EXPECT_EQ(CBack->TSNo->Items()->Strings(0), value);
            } else if (auto* view = dynamic_cast<TListView*>(form->FindComponent(name))) {
                const auto captions = SplitCommaText(value);
                ASSERT_EQ(view->Columns()->Count(), static_cast<int>(captions.size()));
                for (int i = 0; i < view->Columns()->Count(); ++i)
                    EXPECT_EQ(view->Columns()->Items(i)->Caption(),
                              captions[static_cast<size_t>(i)]);
            } else {
                // Any other name must be a component of the form whose caption equals the value.
                TComponent* c = form->FindComponent(name);
                ASSERT_NE(c, nullptr) << line;
                EXPECT_EQ(c->AsControl()->Caption(), value) << line;
            }
        }
    }
}

} // namespace
