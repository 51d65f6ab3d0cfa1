// The main window's two timers' work: the clock (date and time in the status
// bar, the file maintenance at midnight) and the collection poll (one enabled
// spindle per tick: its state, alarm and driver texts, then at most one new
// result and one new wave from the controller into the store and the day's
// files). No windows here: the main window copies the panel texts into its
// status bar.
#pragma once

#include "core/access/Records.h"
#include "platform/DateTime.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TWinComms;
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
    // Panel 3 / 4 from a failed write of the collected data until a write of
    // that kind succeeds again: "StatusSaveError" of section "Main" in the
    // language file, this text when there is none.
    static constexpr const char* kSaveErrorText = "Save error";
    static std::string SaveErrorText();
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

    // Collect switched on or off: panels 1 onward are cleared.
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

    // True while the last write of that kind failed (message 87 was shown
    // once for the run of failures).
    bool ResultSaveFailing() const { return saveFailing_[0]; }
    bool WaveSaveFailing() const { return saveFailing_[1]; }
    bool MidnightDone() const { return midnight_; }

private:
    struct AlarmTexts {
        int code = 0;
        std::string texts[3]; // panels 5, 6, 7
    };
    std::string ErrorText(const std::string& section, int code) const;
    void ShowAlarm(TWinComms& comms, int spindle, int code, uint32_t extra);
    void SaveOutcome(int kind, bool ok);
    void NotePcDate(int panel);
    void DoRepaint();

    int position_ = 0;
    bool midnight_ = false;
    bool saveFailing_[2] = {false, false};
    bool pcDateNoted_ = false;
    // Per spindle: the alarm code whose texts were shown last and the texts.
    std::array<AlarmTexts, kSpindles> alarm_{};
    ResultRecord result_{};
    std::unique_ptr<WaveRecord> wave_;
};
