// Backup, alarm and maintenance accessors against the emulator: whole-memory
// receive and transmit with the areas a restore keeps, the alarm history,
// the EEPROM mailbox, the maintenance information and memo and the resets.
#include "tests/core/access/DeviceFixture.h"
#include "tests/support/BuildPaths.h"

#include "core/access/ControllerDate.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace {

// The parts of a date-time value.
struct Parts {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};
// Splits a TDateTime into calendar and clock fields with DecodeDate and DecodeTime; the
// milliseconds go into a local and are dropped, so every comparison is to the whole second.
Parts PartsOf(TDateTime v) {
    Parts p;
    int msec = 0;
    DecodeDate(v, p.Year, p.Month, p.Day);
    DecodeTime(v, p.Hour, p.Minute, p.Second, msec);
    return p;
}

// Words in one zone slot. The image holds the 48000 words from R000000 and then 32 such slots from
// R503000, so its last index, 48000 + 32 × 518 - 1 = 64575, stands for R519575, as the
// exception-list test checks.
constexpr int kZoneWords = 518;

// A word pattern that differs per address and spindle.
int16_t Pattern(int spindle, uint32_t address) {
    // The 15-bit mask keeps every value a non-negative int16_t. For example, spindle 2 at address
    // 10 gives 10 × 7 + 2 × 131 = 332. The same address gives different words on different
    // spindles, so a check can tell image words from a target's own words.
    return static_cast<int16_t>((address * 7 + static_cast<uint32_t>(spindle) * 131) & 0x7FFF);
}

class BackupTest : public DeviceTest {
protected:
    // Loads one spindle's R area with Pattern over the head words and all 32 zone slots, so every
    // word a receive, restore or exception read touches has a known value.
    void FillMemory(int spindle) {
        auto fill = [&](uint32_t first, uint32_t count) {
            std::vector<int16_t> w(count);
            for (uint32_t i = 0; i < count; ++i)
                w[i] = Pattern(spindle, first + i);
            emulator_.SetWords(spindle, 'R', first, w);
        };
        fill(0, 48000);
        // 31 × 518 + 518 = 16576 words, all 32 slots from R503000 through R519575.
        fill(503000, 31 * kZoneWords + kZoneWords); // and the slot no backup reads
    }
    // Maps an image index to the R address it was read from. Indices below 48000 are the address
    // itself; later ones count on from R503000. For example, index 48000 + 30 × 518 = 63540 maps
    // to R518540.
    static int16_t ImageWord(int spindle, int word) {
        const uint32_t address = word < 48000 ? static_cast<uint32_t>(word)
                                              : 503000u + static_cast<uint32_t>(word - 48000);
        return Pattern(spindle, address);
    }
    // Held on the heap because the image runs to more than 64000 words. Each test gets a fresh,
    // zeroed image.
    std::unique_ptr<BackupImage> image_ = std::make_unique<BackupImage>();
    // One byte per spindle number 1 to 32: flags_[s - 1] = 1 chooses spindle s for a restore.
    uint8_t flags_[32] = {};
};

TEST_F(BackupTest, ReceiveReadsEveryBlockAndClearsTheRingPointers) {
    FillMemory(2);
    // Receives spindle 2's memory into the image (third argument 0). An answer of 0 means every
    // read succeeded.
    EXPECT_EQ(comms_->TransferBackupImage(2, nullptr, 0, image_.get(), nullptr), 0);
    EXPECT_EQ(progress_.max, 131);
    EXPECT_EQ(progress_.steps, 131);
    EXPECT_EQ(progress_.closed, 1);
    // Image indices the receive stores as 0 instead of copying. Every other word up to the last
    // zone read must equal spindle 2's pattern.
    const int cleared[] = {47193, 47194, 47195, 47210, 47211, 47212, 47213, 47214, 47215, 47233};
    int mismatches = 0;
    // Runs to 48000 + 31 × 518 = 64058, the end of the 31st zone slot.
    for (int w = 0; w < 48000 + 31 * kZoneWords; ++w) {
        const bool ring = std::find(std::begin(cleared), std::end(cleared), w) != std::end(cleared);
        // Counting mismatches gives one failure line, not thousands.
        mismatches += image_->Words[w] != (ring ? 0 : ImageWord(2, w));
    }
    EXPECT_EQ(mismatches, 0);
    // The 32nd zone slot stays 0.
    for (int w = 48000 + 31 * kZoneWords; w < BackupImage::kWords; ++w)
        ASSERT_EQ(image_->Words[w], 0) << w;
}

TEST_F(BackupTest, CancelDuringTheBlocksStillReadsTheTailAndAnswers1) {
    FillMemory(2);
    // Cancel after ten steps. The blocks are 469 words from index 200, so block 9 (from 200 + 469
    // × 9 = 4421) is read and block 10 (from 4890) is not. Since 200 + 469 × 100 = 47100, the
    // blocks end where the 900-word tail begins.
    progress_.cancelAfter = 10;
    // A cancel answers 1.
    EXPECT_EQ(comms_->TransferBackupImage(2, nullptr, 0, image_.get(), nullptr), 1);
    EXPECT_EQ(progress_.steps, 10);
    EXPECT_EQ(image_->Words[200 + 469 * 9], ImageWord(2, 200 + 469 * 9));
    EXPECT_EQ(image_->Words[200 + 469 * 10], 0);
    EXPECT_EQ(image_->Words[47100], ImageWord(2, 47100));
    EXPECT_EQ(image_->Words[47999], ImageWord(2, 47999));
    EXPECT_EQ(image_->Words[48000], 0); // no zones
    // A failed head read fails the receive; the tail is read all the same.
    progress_ = {};
    emulator_.Inject(emu::Fault::NoAnswer, 2, 'R');
    // A failed read answers 2.
    EXPECT_EQ(comms_->TransferBackupImage(2, nullptr, 0, image_.get(), nullptr), 2);
    EXPECT_EQ(image_->Words[47100], ImageWord(2, 47100));
    // progress_ was reset just before, so 0 steps shows the receive stopped before its first
    // block.
    EXPECT_EQ(progress_.steps, 0);
}

TEST_F(BackupTest, TransmitKeepsTheListedAreasOfTheTarget) {
    // Copies the shipped exception list into the directory the restore reads it from. The checks
    // below expect it to keep at least R000013-R000037, R000100-R000111, R047236-R047237 and
    // R047248-R047249 of the target.
    std::filesystem::copy_file(std::filesystem::path(ND_SOURCE_DIR) / "data" /
                                   "BackupException.gls",
                               dir_ / "BackupException.gls");
    FillMemory(2);
    ASSERT_EQ(comms_->TransferBackupImage(2, nullptr, 0, image_.get(), nullptr), 0);
    // The targets hold their own counters, ports and fieldbus block.
    for (int s : {3, 5}) {
        // Each target's own words in the kept areas are tagged with its spindle number, so a word
        // copied from the other target or from the image would show.
        emulator_.SetWords(s, 'R', 47236, {0x11, static_cast<int16_t>(s)});
        emulator_.SetWords(s, 'R', 47248, {0x22, static_cast<int16_t>(s)});
        emulator_.SetWords(s, 'R', 100, std::vector<int16_t>(12, static_cast<int16_t>(s)));
        emulator_.SetWords(s, 'R', 13, std::vector<int16_t>(25, -static_cast<int16_t>(s)));
        flags_[s - 1] = 1;
    }
    progress_ = {};
    BackupRestoreOutcome outcome;
    // Seeded with a stale entry, so the empty lists below show the restore clears the outcome
    // before filling it.
    outcome.partly = {9}; // what an earlier transfer left goes
    // Transmits the image (third argument 1) to every flagged spindle, 3 and 5.
    EXPECT_EQ(comms_->TransferBackupImage(0, flags_, 1, image_.get(), nullptr, &outcome), 0);
    EXPECT_EQ(outcome.restored, std::vector<int>({3, 5}));
    EXPECT_TRUE(outcome.partly.empty());
    EXPECT_TRUE(outcome.notReached.empty());
    EXPECT_EQ(outcome.failedAt, 0);
    // One step for every spindle number, chosen or not.
    EXPECT_EQ(progress_.max, 32);
    EXPECT_EQ(progress_.steps, 32);
    EXPECT_EQ(progress_.subMax, 131);
    EXPECT_EQ(progress_.subSteps, 131);
    for (int s : {3, 5}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(emulator_.GetWords(s, 'R', 47236, 2),
                  std::vector<int16_t>({0x11, static_cast<int16_t>(s)}));
        EXPECT_EQ(emulator_.GetWords(s, 'R', 47248, 2),
                  std::vector<int16_t>({0x22, static_cast<int16_t>(s)}));
        EXPECT_EQ(emulator_.GetWords(s, 'R', 100, 12),
                  std::vector<int16_t>(12, static_cast<int16_t>(s)));
        EXPECT_EQ(emulator_.GetWords(s, 'R', 13, 25),
                  std::vector<int16_t>(25, -static_cast<int16_t>(s)));
        // The rest is the image.
        EXPECT_EQ(emulator_.Get(s, 'R', 12), ImageWord(2, 12));
        EXPECT_EQ(emulator_.Get(s, 'R', 38), ImageWord(2, 38));
        EXPECT_EQ(emulator_.Get(s, 'R', 47238), ImageWord(2, 47238));
        // R047210 is one of the words the receive zeroed, so the restore wrote 0 there.
        EXPECT_EQ(emulator_.Get(s, 'R', 47210), 0);
        // Zone slot index 30 came from R518540 of spindle 2.
        EXPECT_EQ(emulator_.Get(s, 'R', 503000 + 30 * kZoneWords),
                  ImageWord(2, 48000 + 30 * kZoneWords));
        // Each restored spindle gets D000294 = 1. Later tests use this flag to tell a written
        // spindle from an untouched one.
        EXPECT_EQ(emulator_.Get(s, 'D', 294), 1);
    }
    // Spindle 4 was not flagged.
    EXPECT_TRUE(WritesTo('R', 0, 4).empty());
    // One history line per spindle.
    std::ifstream history(dir_ / "OperationHistory.txt");
    std::string line;
    int lines = 0;
    while (std::getline(history, line))
        ++lines;
    // Two spindles restored give two history lines.
    EXPECT_EQ(lines, 2);
}

TEST_F(BackupTest, ARestoreStoppedAfterWritingBeganStillWritesTheTailAndTheKeptAreas) {
    // Spindle 3 keeps R000100-R000111 and R047236-R047237; spindle 5 comes
    // after it.
    dir_.Write("BackupException.gls", "R000100,012\r\nR047236,002\r\n");
    FillMemory(2);
    ASSERT_EQ(comms_->TransferBackupImage(2, nullptr, 0, image_.get(), nullptr), 0);
    // Block 6 starts at index 200 + 469 × 6 = 3014. Failing its write leaves blocks 0 to 5
    // written, which matches blocksWritten 6.
    const int failingBlock = 200 + 469 * 6;
    struct Case {
        const char* what;
        int result;
        int blocksWritten;
    } cases[] = {{"a block write fails", 2, 6}, {"Cancel during the blocks", 1, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int s : {3, 5}) {
            // The previous case wrote the image into spindle 3, so both targets get their own
            // patterns and the default version again.
            FillMemory(s);
            emulator_.SetVersion(s, emu::kDefaultVersion);
        }
        // Removed so the line count below belongs to this case alone.
        std::filesystem::remove(dir_ / "OperationHistory.txt");
        std::memset(flags_, 0, sizeof flags_);
        // Chooses spindles 3 and 5.
        flags_[2] = flags_[4] = 1;
        progress_ = {};
        if (c.result == 2)
            emulator_.FaultWritesTo('R', failingBlock, emu::Fault::NoAnswer);
        else
            progress_.cancelAfterSub = c.blocksWritten;
        // Cleared so Writes() below sees only this case's frames.
        emulator_.ClearLog();
        BackupRestoreOutcome outcome;
        EXPECT_EQ(comms_->TransferBackupImage(0, flags_, 1, image_.get(), nullptr, &outcome),
                  c.result);
        // Cleared so the fault does not carry into the next case.
        emulator_.ClearFaults();
        EXPECT_TRUE(outcome.restored.empty());
        EXPECT_EQ(outcome.partly, std::vector<int>({3}));
        EXPECT_EQ(outcome.notReached, std::vector<int>({5}));
        // failedAt names the spindle whose write failed; a cancel leaves it 0.
        EXPECT_EQ(outcome.failedAt, c.result == 2 ? 3 : 0);
        // Spindles 1 to 3 stepped the first bar; nothing reached spindle 5.
        EXPECT_EQ(progress_.steps, 3);
        EXPECT_TRUE(WritesTo('R', 0, 5).empty());
        EXPECT_EQ(emulator_.Get(5, 'D', 294), 0);

        // The head and the blocks before the stop hold the image, the rest
        // and the zones the spindle's own words.
        const int end = 200 + 469 * c.blocksWritten;
        EXPECT_EQ(emulator_.Get(3, 'R', 0), ImageWord(2, 0));
        EXPECT_EQ(emulator_.Get(3, 'R', end - 1), ImageWord(2, end - 1));
        EXPECT_EQ(emulator_.Get(3, 'R', end), ImageWord(3, end));
        EXPECT_EQ(emulator_.Get(3, 'R', 46999), ImageWord(3, 46999));
        EXPECT_EQ(emulator_.Get(3, 'R', 503000), ImageWord(3, 48000));
        // The 900 words of R047100, the kept areas, D000294 and the history
        // line follow all the same, in that order.
        EXPECT_EQ(emulator_.Get(3, 'R', 47100), ImageWord(2, 47100));
        EXPECT_EQ(emulator_.Get(3, 'R', 47999), ImageWord(2, 47999));
        EXPECT_EQ(emulator_.GetWords(3, 'R', 47236, 2),
                  std::vector<int16_t>({ImageWord(3, 47236), ImageWord(3, 47237)}));
        EXPECT_EQ(emulator_.Get(3, 'R', 100), ImageWord(3, 100));
        EXPECT_EQ(emulator_.Get(3, 'R', 111), ImageWord(3, 111));
        EXPECT_EQ(emulator_.Get(3, 'D', 294), 1);
        // Where each write began; the frames that carry one block on from
        // where the previous one ended count as one write.
        std::vector<std::string> last;
        // next holds the address just past the previous R frame. An R frame that starts there
        // continues the same write; any other frame starts a new entry. A frame to another area
        // resets next to 0.
        uint32_t next = 0;
        for (const emu::Request& r : Writes()) {
            if (r.spindle != 3)
                continue;
            if (r.area != 'R' || r.address != next) {
                char at[16];
                // Formats an entry like the list file: the area letter and a zero-padded six-digit
                // address, for example R047100.
                std::snprintf(at, sizeof at, "%c%6.6u", r.area, r.address);
                last.push_back(at);
            }
            next = r.area == 'R' ? r.address + static_cast<uint32_t>(r.count) : 0;
        }
        ASSERT_GE(last.size(), 4u);
        // The restore ends with the tail, then the kept areas in the file's order, then D000294.
        EXPECT_EQ(std::vector<std::string>(last.end() - 4, last.end()),
                  std::vector<std::string>({"R047100", "R000100", "R047236", "D000294"}));
        std::ifstream history(dir_ / "OperationHistory.txt");
        std::string line;
        int lines = 0;
        while (std::getline(history, line))
            ++lines;
        // Only spindle 3 gets a history line.
        EXPECT_EQ(lines, 1);
    }
}

TEST_F(BackupTest, FailedExceptionReadWritesNothing) {
    dir_.Write("BackupException.gls", "R047236,002\r\n");
    flags_[2] = 1;
    // Checks spindle 3 before the log is cleared, so only the restore's own frames are counted
    // below.
    ASSERT_TRUE(comms_->CheckSpindle(3));
    emulator_.ClearLog();
    emulator_.Inject(emu::Fault::NoAnswer, 4, 'R');
    // The R-read fault makes the read of the kept areas fail, and the restore answers 2 before its
    // first write.
    EXPECT_EQ(comms_->TransferBackupImage(0, flags_, 1, image_.get(), nullptr), 2);
    EXPECT_TRUE(WriteAddresses().empty());
    // A write that never began leaves no history line.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "OperationHistory.txt"));
    // A cancel before the first spindle sends nothing either.
    progress_ = {};
    // A cancel at the first step stops the restore before any spindle.
    progress_.cancelAfter = 0;
    BackupRestoreOutcome outcome;
    EXPECT_EQ(comms_->TransferBackupImage(0, flags_, 1, image_.get(), nullptr, &outcome), 1);
    EXPECT_TRUE(WriteAddresses().empty());
    EXPECT_TRUE(outcome.partly.empty());
    // A chosen spindle that was never touched is listed as not reached, not as partly restored.
    EXPECT_EQ(outcome.notReached, std::vector<int>({3}));
}

// Where a stopped restore left each chosen spindle. With the outcome asked
// for, the spindle check shows no box of its own: the caller reports the
// stop; without it, the check warns as everywhere else.
TEST_F(BackupTest, AStoppedRestoreTellsWhereItLeftEveryChosenSpindle) {
    dir_.Write("BackupException.gls", "R047236,002\r\n");
    FillMemory(2);
    ASSERT_EQ(comms_->TransferBackupImage(2, nullptr, 0, image_.get(), nullptr), 0);
    // Runs `arm` when the restore takes up its second chosen spindle.
    struct SecondSpindle : FakeProgress {
        std::function<void()> arm;
        int spindles = 0;
        void BeginSubProgress(int m) override {
            FakeProgress::BeginSubProgress(m);
            // The fault is armed only when the second per-spindle bar begins. Spindle 3 is
            // therefore restored in full and the stop lands in spindle 5.
            if (++spindles == 2 && arm)
                arm();
        }
    } progress;
    // The restore draws on this local object. The lambda hands out its address, and each case
    // resets it by assignment.
    comms_->CreateProgress = [&progress](TComponent*) { return &progress; };
    // Start of block 3 (1607). It is the write fault inside spindle 5, and it is checked on
    // spindle 3 to show that spindle got the whole image.
    const uint32_t block3 = 200 + 469 * 3;
    enum class Stop { Write, Check, Unsupported, PreRead, CancelBetween };
    const struct Case {
        const char* what;
        Stop stop;
        int result;
        std::vector<int> restored, partly, notReached;
        int failedAt;
        bool unsupported;
    } cases[] = {
        {"a write inside spindle 5", Stop::Write, 2, {3}, {5}, {9, 32}, 5, false},
        {"spindle 5's check", Stop::Check, 2, {3}, {}, {5, 9, 32}, 5, false},
        {"spindle 5's software", Stop::Unsupported, 2, {3}, {}, {5, 9, 32}, 5, true},
        {"spindle 5's pre-read", Stop::PreRead, 2, {3}, {}, {5, 9, 32}, 5, false},
        {"Cancel after spindle 3", Stop::CancelBetween, 1, {3}, {}, {5, 9, 32}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int s : {3, 5, 9, 32}) {
            FillMemory(s);
            emulator_.SetVersion(s, emu::kDefaultVersion);
        }
        comms_->CheckSpindle(0);
        std::memset(flags_, 0, sizeof flags_);
        // Chooses spindles 3, 5, 9 and 32.
        flags_[2] = flags_[4] = flags_[8] = flags_[31] = 1;
        // A fresh object clears the sub-bar count and any fault left armed by the last case.
        progress = SecondSpindle{};
        warnings_.clear();
        switch (c.stop) {
        case Stop::Write:
            progress.arm = [this, block3] {
                emulator_.FaultWritesTo('R', block3, emu::Fault::NoAnswer);
            };
            break;
        case Stop::Check:
            emulator_.SilenceSpindle(5);
            break;
        case Stop::Unsupported:
            // A version the restore refuses, reported through outcome.unsupported.
            emulator_.SetVersion(5, 10205);
            break;
        case Stop::PreRead:
            emulator_.SilenceSpindle(5, 1); // the version read, then nothing
            break;
        case Stop::CancelBetween:
            progress.cancelAfter = 3; // the first bar stepped spindles 1 to 3
            break;
        }
        BackupRestoreOutcome outcome;
        EXPECT_EQ(comms_->TransferBackupImage(0, flags_, 1, image_.get(), nullptr, &outcome),
                  c.result);
        emulator_.ClearFaults();
        EXPECT_EQ(outcome.restored, c.restored);
        EXPECT_EQ(outcome.partly, c.partly);
        EXPECT_EQ(outcome.notReached, c.notReached);
        EXPECT_EQ(outcome.failedAt, c.failedAt);
        EXPECT_EQ(outcome.unsupported, c.unsupported);
        EXPECT_TRUE(warnings_.empty());
        EXPECT_EQ(emulator_.Get(3, 'D', 294), 1);
        EXPECT_EQ(emulator_.Get(3, 'R', block3), ImageWord(2, static_cast<int>(block3)));
        for (int s : c.notReached) {
            EXPECT_EQ(emulator_.Get(s, 'D', 294), 0) << s;
            EXPECT_EQ(emulator_.Get(s, 'R', 0), ImageWord(s, 0)) << s;
        }
        // Clearing the flag on 3 and 5 means the next case's check on spindle 3 proves a fresh
        // write, and spindle 5 starts untouched.
        emulator_.Set(3, 'D', 294, 0);
        emulator_.Set(5, 'D', 294, 0);
    }
    // Without the outcome the check warns itself.
    comms_->CheckSpindle(0);
    // Spindle 3's check now fails. With no outcome given, the restore answers 2 and the check adds
    // exactly one warning, 6.
    emulator_.SilenceSpindle(3);
    progress = SecondSpindle{};
    warnings_.clear();
    EXPECT_EQ(comms_->TransferBackupImage(0, flags_, 1, image_.get(), nullptr), 2);
    emulator_.ClearFaults();
    EXPECT_EQ(warnings_, std::vector<int>({6}));
}

TEST_F(BackupTest, ExceptionListLinesAndClipping) {
    // Only R lines with a six-digit address inside the image are read. The comment line, the D
    // line, the five-digit R47100, R100000 (between the head and R503000) and Rabcdef are skipped.
    // Trailing spaces and a one-digit count are accepted. R047990,100 is clipped to 10 words at
    // 48000, and R519575,10 to the image's single last word.
    dir_.Write("BackupException.gls", "; a comment line that is long enough\r\n"
                                      "R047100,4  \r\n"
                                      "D000100,004\r\n"
                                      "R47100,4\r\n"
                                      "R047990,100\r\n"
                                      "R519575,10 \r\n"
                                      "R503000,002\r\n"
                                      "R100000,010\r\n"
                                      "Rabcdef,010\r\n");
    FillMemory(2);
    emulator_.ClearLog();
    // Mode 0 reads the listed areas into the image.
    ASSERT_TRUE(comms_->PreserveBackupExceptions(2, image_.get(), 0));
    std::vector<std::pair<uint32_t, int>> reads;
    for (const auto& e : emulator_.Log())
        if (e.valid && e.request.command == 'R')
            reads.emplace_back(e.request.address, e.request.count);
    EXPECT_EQ(reads, (std::vector<std::pair<uint32_t, int>>{
                         {47100, 4}, {47990, 10}, {519575, 1}, {503000, 2}}));
    EXPECT_EQ(image_->Words[47103], ImageWord(2, 47103));
    // Index 47104 lies past the four-word area, so the fresh image still holds 0 there.
    EXPECT_EQ(image_->Words[47104], 0);
    EXPECT_EQ(image_->Words[47999], ImageWord(2, 47999));
    EXPECT_EQ(image_->Words[BackupImage::kWords - 1], Pattern(2, 519575));
    // Mode 1 writes the same areas back.
    emulator_.SetWords(2, 'R', 47100, {0, 0, 0, 0});
    ASSERT_TRUE(comms_->PreserveBackupExceptions(2, image_.get(), 1));
    EXPECT_EQ(emulator_.Get(2, 'R', 47103), ImageWord(2, 47103));
    // No list, nothing kept.
    std::filesystem::remove(dir_ / "BackupException.gls");
    emulator_.ClearLog();
    // With no list file the call still succeeds, and it sends no frames at all.
    EXPECT_TRUE(comms_->PreserveBackupExceptions(2, image_.get(), 0));
    EXPECT_EQ(emulator_.LogSize(), 0u);
    // The mailbox leaves a request for a page it does not have pending.
    const short request[2] = {1, 40};
    short status = 0;
    // Asks the mailbox for page 40. Reading the first word back shows the 1 still in place.
    ASSERT_TRUE(comms_->WriteWords(2, 1, request, "C000214", 2));
    ASSERT_TRUE(comms_->ReadWords(2, 1, &status, "C000214", 1));
    EXPECT_EQ(status, 1);
}

TEST_F(BackupTest, AlarmHistoryNewestFirstFromThePointer) {
    // Spindle 2's clock stamps the next alarm 2013-01-24 14:07:09.
    press_->SetClock(2, 2013, 1, 24, 14, 7, 9);
    // With the pointer at 99, the alarm goes into record 99 and the pointer wraps to 0.
    emulator_.Set(2, 'R', 47233, 99);
    maint_->RaiseAlarm(2, 0x31, 70000);
    EXPECT_EQ(emulator_.Get(2, 'R', 47233), 0);
    AlarmRow rows[100];
    ASSERT_TRUE(comms_->TransferAlarmHistory(2, rows, 0));
    EXPECT_EQ(rows[0].Code, 0x31);
    EXPECT_EQ(rows[0].Detail, 70000);
    EXPECT_EQ(rows[0].DateFlag, 1);
    const Parts p = PartsOf(rows[0].DateTime);
    EXPECT_EQ(p.Year, 2013);
    EXPECT_EQ(p.Month, 1);
    EXPECT_EQ(p.Day, 24);
    EXPECT_EQ(p.Hour, 14);
    EXPECT_EQ(rows[1].Code, 0); // record 98 is empty: the list ends
    // Three more, one with no date: newest first.
    maint_->RaiseAlarm(2, 2, 0);
    maint_->RaiseAlarm(2, 3, -1, {0x13FF, 0x2410, 0x3015});
    maint_->RaiseAlarm(2, 4, 0);
    ASSERT_TRUE(comms_->TransferAlarmHistory(2, rows, 0));
    const int codes[] = {4, 3, 2, 0x31, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rows[i].Code, codes[i]) << i;
    // The date words given to the second of these alarms make no valid date, so its flag is 2 and
    // the time falls back to 2000-01-01 00:00.
    EXPECT_EQ(rows[1].DateFlag, 2);
    EXPECT_EQ(rows[1].Detail, -1);
    const Parts fallback = PartsOf(rows[1].DateTime);
    EXPECT_EQ(fallback.Year, 2000);
    EXPECT_EQ(fallback.Month, 1);
    EXPECT_EQ(fallback.Day, 1);
    EXPECT_EQ(fallback.Hour, 0);
    // A pointer the ring cannot hold counts as 0: the walk starts at 99.
    emulator_.Set(2, 'R', 47233, 300);
    ASSERT_TRUE(comms_->TransferAlarmHistory(2, rows, 0));
    EXPECT_EQ(rows[0].Code, 0x31);
    // Clearing zeroes the ring, its pointer and C000140.
    emulator_.SetWords(2, 'C', 140, {1, 2, 3, 4});
    // Mode 2 clears the history.
    ASSERT_TRUE(comms_->TransferAlarmHistory(2, rows, 2));
    EXPECT_EQ(emulator_.Get(2, 'R', 47233), 0);
    EXPECT_EQ(emulator_.GetWords(2, 'C', 140, 4), std::vector<int16_t>(4, 0));
    // All 600 words from R500000 are zero after the clear.
    EXPECT_EQ(emulator_.GetWords(2, 'R', 500000, 600), std::vector<int16_t>(600, 0));
    EXPECT_TRUE(comms_->TransferAlarmHistory(2, rows, 1));
}

TEST(AlarmDateTest, TwelveHourBcdHoursAndInvalidDates) {
    struct Case {
        uint8_t hour;
        int expected;
    } cases[] = {{0x12, 0}, {0x32, 12}, {0x21, 13}, {0x09, 9}, {0x31, 23}, {0x01, 1}};
    for (const auto& c : cases) {
        // As the checks show, the bytes run month, year after 2000, hour, day, second, minute:
        // 2024-07-15, minute 45, second 30.
        const uint8_t bcd[6] = {0x07, 0x24, c.hour, 0x15, 0x30, 0x45};
        double t = 0;
        ASSERT_TRUE(TWinComms::DecodeAlarmDate(bcd, &t));
        const Parts p = PartsOf(t);
        EXPECT_EQ(p.Hour, c.expected) << std::hex << int(c.hour);
        EXPECT_EQ(p.Year, 2024);
        EXPECT_EQ(p.Month, 7);
        EXPECT_EQ(p.Day, 15);
        EXPECT_EQ(p.Minute, 45);
        EXPECT_EQ(p.Second, 30);
    }
    // Each row breaks the layout above: a month of 13, February 30th of 2023, and an hour byte of
    // 0x0A that is not BCD.
    const uint8_t invalid[][6] = {{0x13, 0x24, 0x09, 0x15, 0, 0},
                                  {0x02, 0x23, 0x09, 0x30, 0, 0},
                                  {0x01, 0x24, 0x0A, 0x01, 0, 0}};
    const double y2000 = EncodeDate(2000, 1, 1);
    for (const auto& bcd : invalid) {
        // t starts at -1, so the check shows a failed decode still writes the 2000-01-01 fallback.
        double t = -1;
        EXPECT_FALSE(TWinComms::DecodeAlarmDate(bcd, &t));
        EXPECT_EQ(t, y2000);
    }
    const uint8_t sum[6] = {0xFF, 0x01, 0x10, 0x20, 0x30, 0x40};
    // The bytes sum to 0x1A0, and 0xA0 is that sum's low byte.
    EXPECT_EQ(TWinComms::Checksum6(sum), 0xA0);
}

TEST_F(BackupTest, EepromPagesAndMemo) {
    short words[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Mode 1 writes page 20's eight words, and mode 0 reads them back.
    ASSERT_TRUE(comms_->TransferEepromPage(2, 20, 1, words));
    EXPECT_EQ(maint_->GetPage(2, 20), (emu::MaintenanceModel::Page{1, 2, 3, 4, 5, 6, 7, 8}));
    short back[8] = {};
    ASSERT_TRUE(comms_->TransferEepromPage(2, 20, 0, back));
    EXPECT_EQ(std::memcmp(back, words, sizeof back), 0);
    // Page 32 is the last one; a request for page 33 is refused before it
    // is sent.
    ASSERT_TRUE(comms_->TransferEepromPage(2, 32, 1, words));
    EXPECT_EQ(maint_->GetPage(2, 32), (emu::MaintenanceModel::Page{1, 2, 3, 4, 5, 6, 7, 8}));
    emulator_.ClearLog();
    EXPECT_FALSE(comms_->TransferEepromPage(2, 33, 0, back));
    EXPECT_FALSE(comms_->TransferEepromPage(2, -1, 0, back));
    // An empty log shows the two out-of-range pages were refused before anything was sent.
    EXPECT_EQ(emulator_.LogSize(), 0u);
    EXPECT_TRUE(comms_->TransferEepromPage(2, 1, 3, back));
    // A busy EEPROM fails both reads and writes.
    maint_->SetEepromBusy(true);
    EXPECT_FALSE(comms_->TransferEepromPage(2, 20, 0, back));
    EXPECT_FALSE(comms_->TransferEepromPage(2, 20, 1, words));
    maint_->SetEepromBusy(false);

    // The memo: at most 304 bytes in pages 13 to 31.
    std::string memo(400, 'x');
    memo.replace(0, 12, "Bearing 2026");
    emulator_.ClearLog();
    // 304 bytes fill pages 13 to 31: 19 pages × 8 words × 2 bytes. Each page frame is 10 words,
    // starting with 2 and the page number.
    ASSERT_TRUE(comms_->TransferMaintenanceMemo(2, &memo, 1));
    const auto pages = WritesTo('C', 214);
    ASSERT_EQ(pages.size(), 19u);
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(pages[i].size(), 10u);
        EXPECT_EQ(pages[i][0], 2);
        EXPECT_EQ(pages[i][1], 13 + i);
    }
    std::string read = "memo:";
    ASSERT_TRUE(comms_->TransferMaintenanceMemo(2, &read, 0));
    // A read appends to the string, so the 5-byte prefix stays in front of the 304 memo bytes.
    ASSERT_EQ(read.size(), 5u + 304u);
    EXPECT_EQ(read.substr(5), memo.substr(0, 304));
    std::string shortMemo = "Oil";
    ASSERT_TRUE(comms_->TransferMaintenanceMemo(2, &shortMemo, 1));
    read.clear();
    ASSERT_TRUE(comms_->TransferMaintenanceMemo(2, &read, 0));
    // A shorter memo is padded with zero bytes to the full 304.
    EXPECT_EQ(read, std::string("Oil") + std::string(301, '\0'));
    maint_->SetEepromBusy(true);
    EXPECT_FALSE(comms_->TransferMaintenanceMemo(2, &read, 0));
}

TEST_F(BackupTest, MaintenanceInformationBothWays) {
    emulator_.Set(2, 'R', 8, 2);
    emulator_.Set(2, 'C', 7, 0x0102);
    MaintenanceInfoRecord r{};
    // Mode 0 reads the record. It sets DateFormat from R000008 and Version2 from C000007.
    ASSERT_TRUE(comms_->TransferMaintenanceInfo(2, &r, 0));
    EXPECT_EQ(r.SoftwareVersion, emu::kDefaultVersion);
    EXPECT_EQ(r.Version2, 0x0102);
    EXPECT_EQ(r.DateFormat, 2);
    EXPECT_EQ(r.Page1.TotalOperations, emu::MaintenanceModel::kTotalOperations);
    EXPECT_EQ(r.Page1.Kept, 0x00010002);
    EXPECT_EQ(r.Page2.BackupTime, 10); // 600 minutes
    EXPECT_FLOAT_EQ(r.Page2.MovedDistance, 1234.567f);
    EXPECT_EQ(r.Page2.BatteryDate[0], 0x24);
    EXPECT_EQ(r.Page2.BatteryDate[2], 0x13);
    EXPECT_EQ(std::memcmp(r.Page0, "\x01\x02SN004202", 10), 0);
    EXPECT_EQ(r.Page1.ProductionDate[0], 0x23);
    EXPECT_EQ(r.Page1.CorrectionDate[2], 0x29);
    // The read sets C000232 to 1 twice and ends with 0, and it sends command 15 to the tool once.
    EXPECT_EQ(WritesTo('C', 232), std::vector<std::vector<int16_t>>({{1}, {1}, {0}}));
    EXPECT_EQ(tool_->Commands(2), std::vector<int>({15}));

    // Write: the torque fields of pages 0 and 1 keep the controller's values.
    maint_->SetPage(2, 0, {0x4E53, 0, 0, 0, 0, 0, 0x7777, 0x0001});
    r.Page1.TotalOperations = 500;
    r.Page1.Kept = 99;
    r.Page2.BackupTime = 3;
    r.Page2.MovedDistance = 12.5f;
    r.Page2.BatteryDate[0] = 0x25;
    const uint8_t production[3] = {0x25, 0x03, 0x07};
    std::memcpy(r.Page1.ProductionDate, production, 3);
    r.DateFormat = 1;
    emulator_.ClearLog();
    ASSERT_TRUE(comms_->TransferMaintenanceInfo(2, &r, 1));
    // Word R000133 takes the backup time in minutes: 3 hours gives 180.
    EXPECT_EQ(emulator_.GetWords(2, 'R', 132, 4), std::vector<int16_t>({0, 180, 0x2505, 0x1300}));
    EXPECT_EQ(emulator_.Get(2, 'R', 11), 0x0201); // the record's hardware version
    EXPECT_EQ(emulator_.Get(2, 'R', 8), 1);
    // MovedDistance 12.5 is stored as 12500 in R047249, and TotalOperations 500 in R047237.
    EXPECT_EQ(emulator_.GetWords(2, 'R', 47248, 2), std::vector<int16_t>({0, 12500}));
    EXPECT_EQ(emulator_.GetWords(2, 'R', 47236, 2), std::vector<int16_t>({0, 500}));
    const auto page1 = maint_->GetPage(2, 1);
    // The date's BCD bytes stand in the page as they stand in the record.
    EXPECT_EQ(page1[0], 0x0325);
    EXPECT_EQ(page1[1], 0x0007);
    EXPECT_EQ(page1[2], 0);
    EXPECT_EQ(page1[3], 500);
    // Kept ignores the 99 set above. Page 1 keeps 0x0001 and 0x0002, high word first, and the
    // record gets that value back.
    EXPECT_EQ(page1[6], 1); // kept: 0x00010002
    EXPECT_EQ(page1[7], 2);
    EXPECT_EQ(r.Page1.Kept, 0x00010002);
    const auto page0 = maint_->GetPage(2, 0);
    // Page 0's last two words are unchanged by the write.
    EXPECT_EQ(page0[6], 0x7777);
    EXPECT_EQ(page0[7], 1);
    const auto page2 = maint_->GetPage(2, 2);
    EXPECT_EQ(page2[3], 180); // minutes
    EXPECT_EQ(page2[5], 12500);
    // The caller's record keeps its hours.
    EXPECT_EQ(r.Page2.BackupTime, 3);

    // A command register that does not clear stops before anything else.
    tool_->SetCommandBehaviour(emu::ToolModel::Command::Stuck);
    emulator_.ClearLog();
    // A stuck command register fails the read after its one write to C000324.
    EXPECT_FALSE(comms_->TransferMaintenanceInfo(2, &r, 0));
    EXPECT_EQ(WriteAddresses(), std::vector<std::string>({"C000324"}));
    // A failed page still ends with C000232 = 0.
    tool_->SetCommandBehaviour(emu::ToolModel::Command::Clears);
    maint_->SetEepromBusy(true);
    emulator_.ClearLog();
    EXPECT_FALSE(comms_->TransferMaintenanceInfo(2, &r, 0));
    // With the EEPROM busy, the read fails and still leaves C000232 at 0.
    EXPECT_EQ(WritesTo('C', 232).back(), std::vector<int16_t>({0}));
}

TEST_F(BackupTest, ResetsGoToEverySpindleThreeTimes) {
    // Spindles 2 and 7 are given states whose words the resets below must clear.
    press_->SetState(2, 0x4000, 14);
    press_->SetState(7, 0x4000, 0, 0, 99);
    struct Case {
        int value;
        char area;
        uint32_t address;
        int spindle;
    } cases[] = {{2, 'D', 2, 2}, {1, 'D', 12, 7}};
    for (const auto& c : cases) {
        emulator_.ClearLog();
        // Each reset is broadcast to spindle 255 at address 17 with the value, three times.
        EXPECT_TRUE(comms_->ResetAlarms(c.value));
        // Waits up to 20 s for the three frames to reach the log.
        ASSERT_TRUE(emulator_.WaitForLog(3, std::chrono::milliseconds(20000)));
        const auto log = emulator_.Log();
        ASSERT_EQ(log.size(), 3u);
        for (const auto& e : log) {
            EXPECT_EQ(e.request.spindle, 255);
            EXPECT_EQ(e.request.address, 17u);
            EXPECT_EQ(e.request.words, std::vector<int16_t>({static_cast<int16_t>(c.value)}));
        }
        // Value 2 clears D000002 on spindle 2; value 1 clears D000012 on spindle 7.
        EXPECT_EQ(emulator_.Get(c.spindle, c.area, c.address), 0);
    }
    // No answer is waited for: true with nobody listening.
    emulator_.Stop();
    EXPECT_TRUE(comms_->ResetAlarms(2));
}

} // namespace
