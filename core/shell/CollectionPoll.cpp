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

#include <algorithm>
#include <cstring>
#include <utility>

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
    // Collection starts again from the newest records: the rings are seen
    // afresh, and what overran before is behind that.
    overrun_[0] = overrun_[1] = 0;
    for (auto& spindle : watch_)
        for (RingWatch& w : spindle)
            w = RingWatch{};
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

bool TCollectionPoll::AnyHeld(int kind) const {
    for (const auto& spindle : held_)
        if (spindle[static_cast<size_t>(kind)].held)
            return true;
    return false;
}

bool TCollectionPoll::SaveFailing() const {
    return AnyHeld(0) || AnyHeld(1) || copyFailing_[0] || copyFailing_[1];
}

bool TCollectionPoll::Holds(int spindle, int kind) const {
    return spindle >= 1 && spindle <= kSpindles && (kind == 0 || kind == 1) &&
           held_[static_cast<size_t>(spindle - 1)][static_cast<size_t>(kind)].held;
}

int TCollectionPoll::HeldCount() const {
    int n = 0;
    for (const auto& spindle : held_)
        for (const Held& h : spindle)
            n += h.held ? 1 : 0;
    return n;
}

int TCollectionPoll::FileHeld(TDBase& store) {
    for (int s = 1; s <= kSpindles; ++s)
        for (int kind = 0; kind < 2; ++kind) {
            Held& h = held_[static_cast<size_t>(s - 1)][static_cast<size_t>(kind)];
            if (h.held && File(store, s, kind, true, h.waveMode))
                h = Held{};
        }
    return HeldCount();
}

void TCollectionPoll::SettleLinkHeld(TWinComms& comms, TDBase& store) {
    for (int s = 1; s <= kSpindles; ++s)
        for (int kind = 0; kind < 2; ++kind) {
            if (!comms.HoldsRecord(s, kind))
                continue;
            const int mode = kind == 0 ? 0 : store.Receive.Entry[s - 1].WaveReceive;
            const int code =
                kind == 0 ? comms.SettleHeld(s, &result_) : comms.SettleHeld(s, wave_.get());
            if (code == 0 && !File(store, s, kind, false, mode))
                Hold(s, kind, mode);
        }
}

TCollectionPoll::Unconfirmed TCollectionPoll::KeepLinkHeld(TWinComms& comms, TDBase& store) {
    Unconfirmed n;
    for (int s = 1; s <= kSpindles; ++s)
        for (int kind = 0; kind < 2; ++kind) {
            if (!comms.HoldsRecord(s, kind))
                continue;
            const int code =
                kind == 0 ? comms.GiveUpHeld(s, &result_) : comms.GiveUpHeld(s, wave_.get());
            if (code != 0)
                continue;
            const bool kept =
                kind == 0 ? store.KeepUnconfirmed(result_) : store.KeepUnconfirmed(*wave_);
            ++(kept ? n.kept : n.refused);
        }
    return n;
}

bool TCollectionPoll::File(TDBase& store, int spindle, int kind, bool held, int mode) {
    const auto s = static_cast<size_t>(spindle - 1);
    if (kind == 0) {
        if (!store.AddResult(held ? heldResults_[s] : result_))
            return false;
        CollectionNotices().ResultStored();
        return true;
    }
    const WaveRecord& wave = held ? *heldWaves_[s] : *wave_;
    if (!store.SaveWave({}, wave, mode))
        return false;
    CollectionNotices().WaveStored(spindle);
    return true;
}

void TCollectionPoll::Hold(int spindle, int kind, int mode) {
    // Message 87 once per run of failures: when the first record is held.
    const bool first = !SaveFailing();
    const auto s = static_cast<size_t>(spindle - 1);
    Held& h = held_[s][static_cast<size_t>(kind)];
    h = Held{};
    h.held = true;
    h.waveMode = mode;
    if (kind == 0) {
        heldResults_[s] = result_;
    } else {
        // The read buffer becomes the held wave; the next read gets a new one.
        if (!heldWaves_[s])
            heldWaves_[s] = std::make_unique<WaveRecord>();
        std::swap(heldWaves_[s], wave_);
    }
    if (first && ShowWarning)
        ShowWarning(87);
}

void TCollectionPoll::NoteCopy(int kind, bool failed) {
    if (!failed) {
        copyFailing_[kind] = false;
        return;
    }
    if (copyFailing_[kind])
        return;
    // Message 87 once per run of failures, as for records that wait.
    const bool first = !SaveFailing();
    copyFailing_[kind] = true;
    if (first && ShowWarning)
        ShowWarning(87);
}

bool TCollectionPoll::StartedAgain(const RingWatch& w, const TWinComms::RingSeen& seen) {
    // The read index moves only by what this program moves it.
    const int left = w.moved > 0 ? w.next : w.read;
    const bool asLeft = seen.read == left || (w.moved < 0 && seen.read == w.next);
    if (!asLeft)
        return true;
    // A running controller sets the wrapped word when its write index goes
    // round the ring and never clears it.
    return seen.wrapped == 0 && (w.wrapped != 0 || seen.write < w.write);
}

TCollectionPoll::Seen TCollectionPoll::Watch(TDBase& store, int spindle, int kind, int capacity,
                                             const TWinComms::RingSeen& seen) {
    RingWatch& w = watch_[static_cast<size_t>(spindle - 1)][static_cast<size_t>(kind)];
    const int write = seen.write;
    const int read = seen.read;
    if (capacity < 1 || write < 0 || write >= capacity || read < 0 || read >= capacity) {
        w.write = -1; // a confused ring (the accessor sets it right) is seen afresh
        return {};
    }
    if (w.write >= 0 && StartedAgain(w, seen)) {
        // Its indexes started again at 0 (the controller was switched off
        // and on): nothing can be told of what it wrote before, and its
        // records are collected from the indexes seen now, as at the start
        // of collection.
        w = RingWatch{};
        EndOverrun(spindle, kind);
    }
    Seen now;
    int unread = (write - read + capacity) % capacity; // as the indexes tell
    if (w.write >= 0) {
        // The read index moves only by what this program reads; the write
        // index by what the controller writes, modulo whole turns of the
        // ring: so no count of what was written over is known. Only the
        // wrapped word set since the last look tells of a turn: the write
        // index went past the ring's end, from where it was to the end and on
        // from 0 to where it is now (the whole way round and more when that
        // is not below where it was).
        const bool firstWrap = w.wrapped == 0 && seen.wrapped != 0;
        const int written =
            firstWrap ? capacity - w.write + write : (write - w.write + capacity) % capacity;
        // Unread after the last look: what lay beyond the slot then read,
        // once the controller took the read index past it.
        const bool taken = w.moved != 0 && read == w.next;
        const int total = (taken ? (w.write - w.next + capacity) % capacity : w.unread) + written;
        // The indexes tell at most capacity - 1 unread records from an empty
        // ring, and the ring holds capacity records: one more unread, and its
        // oldest is in the slot the controller writes next, which is never
        // read; more, and the controller has written over records not yet
        // read. Either way records are lost.
        now.full = total >= capacity;
        if (now.full)
            unread = capacity;
    }
    w.write = write;
    w.read = read;
    w.wrapped = seen.wrapped;
    w.moved = 0;
    w.next = -1;
    w.unread = unread;
    if (now.full)
        Overran(store, spindle, kind);
    return now;
}

void TCollectionPoll::Overran(TDBase& store, int spindle, int kind) {
    RingWatch& w = watch_[static_cast<size_t>(spindle - 1)][static_cast<size_t>(kind)];
    overrun_[kind] = spindle;
    if (w.overrun)
        return; // one history line for each run of overruns
    w.overrun = true;
    store.LogOperationText(HistoryCaption, spindle, OverrunHistoryText(kind));
}

int TCollectionPoll::SlotToRead(TDBase& store, int spindle, int kind, int capacity,
                                const TWinComms::RingSeen& seen, bool full) {
    // The indexes lie within the ring (TWinComms::RingLook).
    const RingWatch& w = watch_[static_cast<size_t>(spindle - 1)][static_cast<size_t>(kind)];
    const int write = seen.write;
    const int read = seen.read;
    // The records the controller is expected to write while this one is
    // read (up to the newest record).
    const int ahead = std::max(0, std::min(w.ahead, capacity - 2));
    if (!full) {
        // The record at the read index, unless the controller is expected to
        // write into its slot while it is read.
        if (read == write || (read - write + capacity) % capacity > ahead)
            return -1;
        Overran(store, spindle, kind); // what lies before the slot read is given up
    }
    // The oldest record that will still be there once read.
    return (write + 1 + ahead) % capacity;
}

void TCollectionPoll::WatchRing(TWinComms& comms, TDBase& store, int spindle, int kind) {
    TWinComms::RingSeen seen;
    if (!comms.ReadRingIndexes(spindle, kind, &seen.write, &seen.read, &seen.wrapped))
        return;       // not seen this time: counted on the next turn
    seen.seen = true; // and moved 0: nothing is read from the ring
    Watch(store, spindle, kind, kind == 0 ? comms.NumeCount : comms.WaveCount, seen);
}

void TCollectionPoll::EndOverrun(int spindle, int kind) {
    watch_[static_cast<size_t>(spindle - 1)][static_cast<size_t>(kind)].overrun = false;
    if (overrun_[kind] != spindle)
        return;
    overrun_[kind] = 0;
    // Another spindle whose ring overran and is not read to its end yet.
    for (int s = 1; s <= kSpindles; ++s)
        if (watch_[static_cast<size_t>(s - 1)][static_cast<size_t>(kind)].overrun) {
            overrun_[kind] = s;
            break;
        }
}

std::string TCollectionPoll::CollectKind(TWinComms& comms, TDBase& store, int spindle, int kind,
                                         bool receive, int mode) {
    Held& h = held_[static_cast<size_t>(spindle - 1)][static_cast<size_t>(kind)];
    int outcome = 0;
    bool filed = false;
    if (h.held) {
        filed = File(store, spindle, kind, true, h.waveMode);
        if (filed)
            h = Held{}; // and the ring is read on in this turn
        else
            WatchRing(comms, store, spindle, kind); // nothing more is read from it
    }
    if (!h.held && receive) {
        // The accessor reads the ring's indexes anyway: they are watched
        // without a frame of their own, before it picks the record to read.
        const int capacity = kind == 0 ? comms.NumeCount : comms.WaveCount;
        TWinComms::RingSeen seen;
        Seen look;
        bool looked = false;
        const TWinComms::RingLook pick = [&](const TWinComms::RingSeen& words) {
            looked = true;
            look = Watch(store, spindle, kind, capacity, words);
            return SlotToRead(store, spindle, kind, capacity, words, look.full);
        };
        outcome = kind == 0 ? comms.ReceiveResult(spindle, &result_, &seen, pick)
                            : comms.ReceiveWave(spindle, wave_.get(), &seen, pick);
        if (seen.seen) {
            if (!looked)
                look = Watch(store, spindle, kind, capacity, seen);
            RingWatch& w = watch_[static_cast<size_t>(spindle - 1)][static_cast<size_t>(kind)];
            w.moved = seen.moved;
            w.next = seen.next;
            // A press whose count during a read varies by one (a read that
            // spans two presses or three) keeps the higher.
            w.ahead = seen.during > 0 ? std::clamp(w.ahead, seen.during, seen.during + 1) : 0;
        }
        // The ring read to its end: an overrun found only now stays in view
        // until the next turn.
        if (outcome == 3 && !look.full)
            EndOverrun(spindle, kind);
        if (outcome == 0) {
            const bool now = File(store, spindle, kind, false, mode);
            if (!now)
                Hold(spindle, kind, mode);
            filed = filed || now;
        } else if (filed) {
            outcome = 0; // the record that waited was filed
        }
    }
    if (filed)
        NoteCopy(kind, store.CsvCopyFailed);
    if (store.CsvSave[kind] == 0)
        copyFailing_[kind] = false; // no copies are made now
    if (overrun_[kind] != 0)
        return OverrunText(overrun_[kind]);
    if ((AnyHeld(kind) && !filed) || copyFailing_[kind])
        return SaveErrorText(); // until every record of this kind is filed and copied
    if (filed && store.FiledUnderPcDate && !pcDateNoted_) {
        // Once per run: a controller whose clock was never set dates every
        // record so.
        pcDateNoted_ = true;
        return Language ? Language->GetText("Main", "StatusPcDate", kPcDateText)
                        : std::string(kPcDateText);
    }
    return CollectOutcomeName(outcome);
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
    // A held record is filed whatever the switches say now: it was collected.
    DoRepaint();
    Panels[3] = entry.NumReceive != 0 || Holds(s, 0)
                    ? CollectKind(comms, store, s, 0, entry.NumReceive != 0, 0)
                    : CollectOutcomeName(4);
    DoRepaint();
    Panels[4] = entry.WaveReceive != 0 || Holds(s, 1)
                    ? CollectKind(comms, store, s, 1, entry.WaveReceive != 0, entry.WaveReceive)
                    : CollectOutcomeName(4);
    DoRepaint();
}

std::string TCollectionPoll::SaveErrorText() {
    return Language ? Language->GetText("Main", "StatusSaveError", kSaveErrorText)
                    : std::string(kSaveErrorText);
}

std::string TCollectionPoll::OverrunText(int spindle) {
    const std::string text = Language ? Language->GetText("Main", "StatusRingOverrun", kOverrunText)
                                      : std::string(kOverrunText);
    return text + Format(" %2.2d", spindle);
}

std::string TCollectionPoll::OverrunHistoryText(int kind) {
    const int n = kOverrunHistoryMessage[kind == 0 ? 0 : 1];
    if (Msge && n < Msge->Count())
        return Msge->Text(n);
    return kOverrunHistoryText[kind == 0 ? 0 : 1];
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
