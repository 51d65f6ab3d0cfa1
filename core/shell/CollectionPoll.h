// The main window's two timers' work: the clock (date and time in the status
// bar, the file maintenance at midnight) and the collection poll (one enabled
// spindle per tick: its state, alarm and driver texts, then at most one new
// result and one new wave from the controller into the store and the day's
// files). No windows here: the main window copies the panel texts into its
// status bar.
#pragma once

#include "core/access/Records.h"
#include "core/access/WinComms.h"
#include "platform/DateTime.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TDBase;

// The text of a numbered code in "ErrorCode.gls" beside the executable: the
// value of the first key of the section whose integer value is `code` ("012"
// matches 12; a key that is not a number never does); when none matches or
// the value is empty, the value of "default" (empty when that is missing).
std::string GetErrorCodeText(const std::string& section, int code);
// The same on a given file.
std::string GetErrorCodeTextIn(const std::string& file, const std::string& section, int code);

// The state name of a `TWinComms::ReadSpindleState` state (0..6), empty for
// anything else.
std::string SpindleStateName(int state);
// The outcome name of a `ReceiveResult` / `ReceiveWave` code (0..4), empty for
// anything else.
std::string CollectOutcomeName(int code);

class TCollectionPoll {
public:
    static constexpr int kPanels = 8;
    static constexpr int kSpindles = 32;
    // Panel 3 / 4 while a collected record of that kind waits to be filed:
    // "StatusSaveError" of section "Main" in the language file, this text
    // when there is none.
    static constexpr const char* kSaveErrorText = "Save error";
    static std::string SaveErrorText();
    // Panel 3 / 4 when records of a spindle's ring were lost before they
    // were read (the link did not keep up, or a record waited to be filed),
    // followed by the spindle number; shown until that ring has been read to
    // its end or its controller started again ("Main" "StatusRingOverrun" in
    // the language file). Once its indexes cannot tell every record the ring
    // holds, the ring is read on from the oldest record that will still be
    // there once read: never the one in the slot the controller writes next,
    // and, where the controller wrote records while the last one was read,
    // as many further on. What is lost is what the controller wrote over
    // before it could be read and the records so passed; never a record
    // twice, torn or out of order.
    static constexpr const char* kOverrunText = "Ring overrun";
    static std::string OverrunText(int spindle);
    // The operation history's line for a run of overruns of a spindle's
    // result ring (kind 0) or wave ring (kind 1), however few records it
    // lost: message 89 or 90; these texts when the message table has none.
    // The line gives no count: the indexes tell that the ring went round
    // past what was unread, not how many times.
    static constexpr int kOverrunHistoryMessage[2] = {89, 90};
    static constexpr const char* kOverrunHistoryText[2] = {
        "Ring overrun: results were written over before they were collected.",
        "Ring overrun: waves were written over before they were collected."};
    static std::string OverrunHistoryText(int kind);
    // Panel 3 / 4, once per run, when a record whose controller date does
    // not decode was filed under the PC's date (the text of "Main"
    // "StatusPcDate" in the language file).
    static constexpr const char* kPcDateText = "No controller date: filed under the PC date";

    TCollectionPoll();
    ~TCollectionPoll();
    TCollectionPoll(const TCollectionPoll&) = delete;
    TCollectionPoll& operator=(const TCollectionPoll&) = delete;

    // The status bar texts, panel 0 to 7.
    std::array<std::string, kPanels> Panels;

    // The next spindle whose collection switch is on, taking turns from the
    // round-robin position; 0 when no spindle collects.
    int NextCollectSpindle(const ReceiveSetting& receive);
    int Position() const { return position_; }

    // One collection tick (the timer is stopped and restarted by the caller).
    void CollectTick(TWinComms& comms, TDBase& store);
    // One clock tick at local time `now`.
    void ClockTick(TDBase& store, TDateTime now);

    // Collect switched on or off: panels 1 onward are cleared, and the rings
    // of held records are seen afresh (held records stay to be filed).
    void ClearPanels();

    // Called where the status bar is to be repainted.
    std::function<void()> Repaint;
    // Shows a numbered warning message (87: a collected record could not be
    // written).
    std::function<void(int)> ShowWarning;
    // The file maintenance (the default runs it on the store).
    std::function<void(TDBase&)> RunMaintenance;
    // The error code file; empty: "ErrorCode.gls" beside the executable.
    std::string ErrorCodeFile;
    // The window the poll's operation history lines name (the main
    // window's caption).
    std::string HistoryCaption;

    // True while a result / a wave of some spindle waits to be filed. A
    // record that could not be filed is held for its spindle and ring, no
    // further record is read from that ring, and the spindle's turns try to
    // file it again until that succeeds; the turn that files it reads on
    // from the ring. A filed record whose CSV copy could not be written is
    // not held: its kind shows the save error text until a copy of that
    // kind is written again (or CSV saving of it is switched off). Message
    // 87 is shown once for each run of failures: from the first record held
    // or copy refused to the time nothing waits and no copy is refused.
    bool ResultSaveFailing() const { return AnyHeld(0); }
    bool WaveSaveFailing() const { return AnyHeld(1); }
    bool Holds(int spindle, int kind) const;
    // The results and waves that wait to be filed, over every spindle.
    int HeldCount() const;
    // Tries once more to file every record that waits (as the spindles'
    // turns do, without reading the controllers); answers how many still
    // wait.
    int FileHeld(TDBase& store);
    // For the program's end, which leaves no next turn: the records the
    // link accessor holds (TWinComms::SettleHeld) are settled now, as their
    // spindles' next turns would settle them, and what the controller has
    // taken is filed, or held here when the data folder refuses it. What
    // the link could not settle stays held by it.
    void SettleLinkHeld(TWinComms& comms, TDBase& store);
    // For a close that goes on: what the link still holds is not thrown
    // away. The controller may or may not have handed it over, and may hand
    // it over again at the next start, so it is not filed with the day's
    // records but kept apart (TDBase::KeepUnconfirmed); a record that would
    // not be filed at all (it does not decode, or its filter leaves it out)
    // is not kept either, as its receive would drop it. Counts the records
    // kept and those the data folder refused.
    struct Unconfirmed {
        int kept = 0;
        int refused = 0;
    };
    Unconfirmed KeepLinkHeld(TWinComms& comms, TDBase& store);
    bool MidnightDone() const { return midnight_; }

private:
    struct AlarmTexts {
        int code = 0;
        std::string texts[3]; // panels 5, 6, 7
    };
    // A record of one ring that waits to be filed.
    struct Held {
        bool held = false;
        int waveMode = 0; // the wave switch the wave was read with
    };
    // One ring's indexes when last seen, to tell what the controller wrote
    // between two looks.
    struct RingWatch {
        int write = -1; // -1: not seen since collection started
        int read = 0;
        int wrapped = 0; // the ring's wrapped word
        // Whether this program moved the read index at that look, to `next`
        // (as TWinComms::RingSeen).
        int moved = 0;
        int next = -1;
        // The records unread at that look, before the read index moved: up
        // to the ring's size, which the indexes cannot tell from none.
        int unread = 0;
        // The records the controller is expected to write while the next
        // record is read: as many as it wrote while the last one was read
        // (TWinComms::RingSeen::during), or one more where the one before
        // saw more; none where that read saw none or took no second look.
        int ahead = 0;
        bool overrun = false; // a run of overruns: until the ring is read to its end
    };
    // What a look at a ring tells.
    struct Seen {
        // Its indexes cannot tell every record it holds: its oldest is in
        // the slot the controller writes next, or was written over.
        bool full = false;
    };
    std::string ErrorText(const std::string& section, int code) const;
    void ShowAlarm(TWinComms& comms, int spindle, int code, uint32_t extra);
    // One result (kind 0) or wave (kind 1) of the spindle: the held record
    // filed again, and (with `receive`, the kind's switch on) the next
    // record read and filed. The panel text.
    std::string CollectKind(TWinComms& comms, TDBase& store, int spindle, int kind, bool receive,
                            int mode);
    bool File(TDBase& store, int spindle, int kind, bool held, int mode);
    void Hold(int spindle, int kind, int mode);
    // Compares a ring's indexes with those seen last: when the records
    // unread then and those written since reach the ring's size, the ring is
    // full and its indexes no longer tell its unread records (a wrapped word
    // set since tells that the write index went past the ring's end, which
    // may be the whole way round): an overrun. A controller that started
    // again since is no overrun: its ring is watched afresh from the indexes
    // seen now.
    Seen Watch(TDBase& store, int spindle, int kind, int capacity, const TWinComms::RingSeen& seen);
    // Records of the ring were lost: shown, and the first overrun of a run
    // writes a line in the operation history.
    void Overran(TDBase& store, int spindle, int kind);
    // The slot to read from the ring as the indexes `seen` stand (see
    // kOverrunText; -1: the one at the read index).
    int SlotToRead(TDBase& store, int spindle, int kind, int capacity,
                   const TWinComms::RingSeen& seen, bool full);
    // Whether the indexes seen now can only come from a controller that
    // started again since the look `w`.
    static bool StartedAgain(const RingWatch& w, const TWinComms::RingSeen& seen);
    // Reads the indexes of a ring whose record is held and watches them.
    void WatchRing(TWinComms& comms, TDBase& store, int spindle, int kind);
    // The spindle's ring was read to its end: its run of overruns is over.
    void EndOverrun(int spindle, int kind);
    // After a record was filed: whether its CSV copy was written.
    void NoteCopy(int kind, bool failed);
    bool AnyHeld(int kind) const;
    // Something waits to be filed or a copy is refused.
    bool SaveFailing() const;
    void DoRepaint();

    int position_ = 0;
    bool midnight_ = false;
    bool pcDateNoted_ = false;
    // Per kind: the spindle whose ring overran, until that ring is read to
    // its end (0: none).
    int overrun_[2] = {0, 0};
    // Per kind: the last CSV copy could not be written.
    bool copyFailing_[2] = {false, false};
    // Per spindle: the alarm code whose texts were shown last and the texts.
    std::array<AlarmTexts, kSpindles> alarm_{};
    ResultRecord result_{};
    std::unique_ptr<WaveRecord> wave_;
    // Per spindle and kind (0 results, 1 waves).
    std::array<std::array<Held, 2>, kSpindles> held_{};
    std::array<std::array<RingWatch, 2>, kSpindles> watch_{};
    std::array<ResultRecord, kSpindles> heldResults_{};
    std::array<std::unique_ptr<WaveRecord>, kSpindles> heldWaves_;
};
