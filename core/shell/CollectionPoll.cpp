// The clock and collection timers' work of the main window.
#include "core/shell/CollectionPoll.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/shell/CollectionNotices.h"
#include "core/store/DBase.h"
#include "core/store/DBaseMaintenance.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <cstring>

std::string GetErrorCodeTextIn(const std::string& file, const std::string& section, int code) {
    for (const ProfileEntry& e : GetPrivateProfileSection(section, file)) {
        const auto n = TryStrToInt(e.key);
        if (n && *n == code) {
            if (!e.value.empty())
                return e.value;
            break;
        }
    }
    return GetPrivateProfileString(section, "default", "", file);
}

std::string GetErrorCodeText(const std::string& section, int code) {
    return GetErrorCodeTextIn(ShippedFile("ErrorCode.gls"), section, code);
}

std::string SpindleStateName(int state) {
    static const char* const kNames[7] = {"Standby", "Action",  "Alarm", "Error",
                                          "Initial", "Standby", "Origin"};
    return state >= 0 && state < 7 ? kNames[state] : "";
}

std::string CollectOutcomeName(int code) {
    static const char* const kNames[5] = {"OK", "Error", "Data error", "No data", "No collection"};
    return code >= 0 && code < 5 ? kNames[code] : "";
}

TCollectionPoll::TCollectionPoll() : wave_(std::make_unique<WaveRecord>()) {
    RunMaintenance = [](TDBase& store) { RunFileMaintenance(&store); };
}

TCollectionPoll::~TCollectionPoll() = default;

int TCollectionPoll::NextCollectSpindle(const ReceiveSetting& receive) {
    bool any = false;
    for (const CollectionEntry& e : receive.Entry)
        any = any || e.AnyCollection != 0;
    if (!any)
        return 0;
    if (position_ < 0 || position_ >= kSpindles)
        position_ = 0;
    for (int k = 1; k <= kSpindles; ++k) {
        const int s = (position_ + k - 1) % kSpindles + 1;
        if (receive.Entry[s - 1].AnyCollection != 0) {
            position_ = s == kSpindles ? 0 : s;
            return s;
        }
    }
    return 0;
}

void TCollectionPoll::ClearPanels() {
    for (int i = 1; i < kPanels; ++i)
        Panels[i].clear();
}

void TCollectionPoll::DoRepaint() {
    if (Repaint)
        Repaint();
}

std::string TCollectionPoll::ErrorText(const std::string& section, int code) const {
    return ErrorCodeFile.empty() ? GetErrorCodeText(section, code)
                                 : GetErrorCodeTextIn(ErrorCodeFile, section, code);
}

void TCollectionPoll::ShowAlarm(TWinComms& comms, int spindle, int code, uint32_t extra) {
    // The texts are kept per spindle: with several spindles in alarm each
    // shows its own step, program and amplifier texts.
    AlarmTexts& cache = alarm_[spindle - 1];
    if (code == cache.code && !cache.texts[0].empty()) {
        Panels[5] = cache.texts[0];
        Panels[6] = cache.texts[1];
        Panels[7] = cache.texts[2];
        return;
    }
    Panels[5] = ErrorText("Application", code);
    if (code == 14) {
        short step = 0;
        if (comms.ReadWords(spindle, 1, &step, "D008550", 1))
            Panels[5] += Format(" (Step:%d)", static_cast<int>(static_cast<uint16_t>(step)) + 1);
    }
    if (code == 6)
        Panels[5] += Format(" (Prg:%d)", static_cast<int>(extra & 0xFFFF));
    if (code == 38) {
        short word = 0;
        if (comms.ReadWords(spindle, 1, &word, "C000760", 1)) {
            const int amp = static_cast<uint16_t>(word);
            Panels[6] = Format("AL.%2.2X", amp);
            Panels[7] = ErrorText("MR-J3Alarm", amp);
        } else {
            Panels[6].clear();
            Panels[7].clear();
        }
    } else {
        short word = 0;
        if (comms.ReadWords(spindle, 1, &word, "C000339", 1)) {
            const int driver = static_cast<uint16_t>(word);
            if (driver != 0) {
                Panels[6] = std::to_string(driver);
                Panels[7] = ErrorText("Driver", driver);
            } else {
                Panels[6].clear();
                Panels[7].clear();
            }
        }
    }
    cache.code = code;
    cache.texts[0] = Panels[5];
    cache.texts[1] = Panels[6];
    cache.texts[2] = Panels[7];
}

void TCollectionPoll::SaveOutcome(int kind, bool ok) {
    // Message 87 once per run of failures; the status bar shows the failure
    // until a write of that kind succeeds again.
    if (ok) {
        saveFailing_[kind] = false;
        return;
    }
    if (!saveFailing_[kind]) {
        saveFailing_[kind] = true;
        if (ShowWarning)
            ShowWarning(87);
    }
}

void TCollectionPoll::NotePcDate(int panel) {
    // Once per run: a controller whose clock was never set dates every record
    // so.
    if (pcDateNoted_)
        return;
    pcDateNoted_ = true;
    Panels[panel] = Language ? Language->GetText("Main", "StatusPcDate", kPcDateText)
                             : std::string(kPcDateText);
}

void TCollectionPoll::CollectTick(TWinComms& comms, TDBase& store) {
    const int s = NextCollectSpindle(store.Receive);
    if (s == 0) {
        Panels[1] = "--";
        return;
    }
    uint32_t extra = 0;
    const uint32_t r = static_cast<uint32_t>(comms.ReadSpindleState(s, &extra));
    const int state = static_cast<int>(r & 0xFF);
    const int code = static_cast<int>(r >> 16);
    const std::string name = SpindleStateName(state);
    Panels[1] = std::to_string(s);
    Panels[2] = name;
    if (code != 0) {
        Panels[2] = code == 17 ? std::string() : Format("%s(%3.3d)", name, code);
        ShowAlarm(comms, s, code, extra);
    } else {
        alarm_[s - 1].code = 0;
        if (state == 5) {
            Panels[5] = "Battery error";
        } else {
            Panels[5].clear();
            Panels[6].clear();
            Panels[7].clear();
        }
    }
    if (state == 3)
        return; // the spindle did not answer: nothing to collect this tick

    const CollectionEntry entry = store.Receive.Entry[s - 1];
    DoRepaint();
    if (entry.NumReceive != 0) {
        std::memset(&result_, 0, sizeof result_);
        const int n = comms.ReceiveResult(s, &result_);
        Panels[3] = CollectOutcomeName(n);
        if (n == 0) {
            const bool ok = store.AddResult(result_);
            SaveOutcome(0, ok);
            if (!ok)
                Panels[3] = SaveErrorText();
            else if (store.FiledUnderPcDate)
                NotePcDate(3);
            CollectionNotices().ResultStored();
        } else if (saveFailing_[0]) {
            Panels[3] = SaveErrorText(); // until a result is written again
        }
    } else {
        Panels[3] = CollectOutcomeName(4);
    }

    DoRepaint();
    if (entry.WaveReceive != 0) {
        const int w = comms.ReceiveWave(s, wave_.get());
        Panels[4] = CollectOutcomeName(w);
        if (w == 0) {
            const bool ok = store.SaveWave({}, *wave_, entry.WaveReceive);
            SaveOutcome(1, ok);
            if (!ok)
                Panels[4] = SaveErrorText();
            else if (store.FiledUnderPcDate)
                NotePcDate(4);
            CollectionNotices().WaveStored(s);
        } else if (saveFailing_[1]) {
            Panels[4] = SaveErrorText(); // until a wave is written again
        }
    } else {
        Panels[4] = CollectOutcomeName(4);
    }
    DoRepaint();
}

std::string TCollectionPoll::SaveErrorText() {
    return Language ? Language->GetText("Main", "StatusSaveError", kSaveErrorText)
                    : std::string(kSaveErrorText);
}

void TCollectionPoll::ClockTick(TDBase& store, TDateTime now) {
    Panels[0] = FormatDateTime("ddddd hh:nn", now);
    if (store.Maintenance[kMaintRegularTime] == 0)
        return;
    int hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(now, hour, minute, second, msec);
    if (hour == 0 && minute == 0) {
        if (!midnight_) {
            midnight_ = true;
            if (RunMaintenance)
                RunMaintenance(store);
        }
    } else {
        midnight_ = false;
    }
}
