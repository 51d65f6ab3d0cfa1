/*
 * Runs the serial monitor window. Pressing the toggle tells the controller which channel to copy,
 * and a timer then reads each checked ring from the position last reached. One frame is cut from
 * each new stretch and appended to a list of at most 100 records. Records keep the raw bytes, so
 * changing the display form rebuilds every line from them. The frame codes and the window's
 * settings are loaded from the "CSemo" section on show and saved on close query.
 */
#include "maintenance/ZTQMasterCSemo.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/ListChoice.h"
#include "core/services/WindowKit.h"
#include "maintenance/ZTQMasterCSemoS.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

FormRef<TCSemo> CSemo;

namespace {

constexpr const char* kSemoSection = "CSemo";
constexpr int kChannels = 3;
constexpr int kForms = 2;
constexpr int kHexForm = 1;
constexpr int kFrameBytes = 256;
// Shown in ASCII for a byte that is no character.
constexpr const char* kSemoPlaceholder = "\xEF\xBD\xA5"; // U+FF65

// Ring operations of the serial monitor accessor.
constexpr int kSelect = 0;
constexpr int kReadIn = 1;
constexpr int kReadOut = 2;
constexpr int kStop = 3;

// The count is clamped to 0..16, so it never reads past the code array; a count of 0 matches
// nothing.
bool IsOneOf(uint8_t b, const uint8_t* codes, int count) {
    const int n = std::clamp(count, 0, FrameCodes::kMax);
    return std::find(codes, codes + n, b) != codes + n;
}

// Characters of a UTF-8 text as the list counts them.
int CharCount(const std::string& text) {
    // Counts every byte that is not a UTF-8 continuation byte, so "IN:A" plus the three-byte
    // placeholder gives 5, the character count the selection needs.
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// One code list from "Forms.gin": at most 16 codes; a code that is no byte
// is left out. The default list when none remains.
int ReadCodes(const TIniFile& ini, const char* prefix, uint8_t* codes,
              std::initializer_list<uint8_t> defaults) {
    // Each code key is read as text, so "0x02" as written by WriteCodes parses back through
    // TryStrToInt's hexadecimal prefix.
    const int stored =
        std::clamp(ini.ReadInteger(kSemoSection, Format("%sCnt", prefix), 0), 0, FrameCodes::kMax);
    int count = 0;
    for (int i = 1; i <= stored; ++i) {
        const auto code = TryStrToInt(ini.ReadString(kSemoSection, Format("%s%d", prefix, i), ""));
        // Non-numbers and values outside 0..255 are skipped without leaving a gap, so Cnt=3 with
        // one bad key gives 2 codes.
        if (code && *code >= 0 && *code <= 0xFF)
            codes[count++] = static_cast<uint8_t>(*code);
    }
    // A missing section, for example, gives headers 02, 06, 15 and terminal 0A.
    if (count == 0)
        for (uint8_t d : defaults)
            codes[count++] = d;
    return count;
}

void WriteCodes(TIniFile& ini, const char* prefix, const uint8_t* codes, int count) {
    const int n = std::clamp(count, 0, FrameCodes::kMax);
    // Keys past the new count, left from a longer list, stay in the file but are never read back.
    ini.WriteInteger(kSemoSection, Format("%sCnt", prefix), n);
    for (int i = 0; i < n; ++i)
        ini.WriteString(kSemoSection, Format("%s%d", prefix, i + 1), Format("0x%2.2X", codes[i]));
}

} // namespace

TCSemo::TCSemo(TComponent* Owner) : TForm(Owner) {
    BuildCSemo(this);
    kit::AddNumberItems(Sp, true);
    RichEdit->Clear();
    if (Language)
        Language->TranslateForm(this);
    SetFormStyle(fsMDIChild);
    Show();
}

void TCSemo::FormSettings(int mode) {
    TIniFile ini(FormsFile());
    // Mode 0 loads; any other value saves.
    if (mode == 0) {
        RestorePlacement(this, kSemoSection);
        Sp->SetItemIndex(kit::ReadListIndex(kSemoSection, "SpindleIndex", Sp->Items()->Count(), 0));
        Ch->SetItemIndex(kit::ReadListIndex(kSemoSection, "ObjectChannel", kChannels, 0));
        RbI->SetChecked(ini.ReadInteger(kSemoSection, "ReferenceINBuffer", 0) != 0);
        RbO->SetChecked(ini.ReadInteger(kSemoSection, "ReferenceOUTBuffer", 0) != 0);
        Df->SetItemIndex(kit::ReadListIndex(kSemoSection, "DisplayForm", kForms, 0));
        // Reset first, so the slots past each count hold zero rather than the previous codes.
        Codes = FrameCodes{};
        Codes.HedCount = ReadCodes(ini, "HTCode_Hed", Codes.Hed, {0x02, 0x06, 0x15});
        Codes.TerCount = ReadCodes(ini, "HTCode_Ter", Codes.Ter, {0x0A});
        return;
    }
    SavePlacement(this, kSemoSection);
    ini.WriteInteger(kSemoSection, "SpindleIndex", Sp->ItemIndex());
    ini.WriteInteger(kSemoSection, "ObjectChannel", Ch->ItemIndex());
    ini.WriteInteger(kSemoSection, "ReferenceINBuffer", RbI->Checked() ? 1 : 0);
    ini.WriteInteger(kSemoSection, "ReferenceOUTBuffer", RbO->Checked() ? 1 : 0);
    ini.WriteInteger(kSemoSection, "DisplayForm", Df->ItemIndex());
    WriteCodes(ini, "HTCode_Hed", Codes.Hed, Codes.HedCount);
    WriteCodes(ini, "HTCode_Ter", Codes.Ter, Codes.TerCount);
}

void TCSemo::FormShow(TObject*) {
    FormSettings(0);
    ClearRecords();
}

void TCSemo::FormCloseQuery(TObject*, bool&) {
    // CanClose is left as it came, so closing is never refused here.
    FormSettings(1);
}

// Closing while monitoring stops the polling; the controller keeps copying
// until the next start or stop.
void TCSemo::FormClose(TObject*, TCloseAction& Action) {
    Timer->SetEnabled(false);
    Action = caFree;
}

void TCSemo::SpeedButton1Click(TObject*) {
    const int spindle = GetSelectedNumber(Sp);
    // When the button is released, polling stops, the controller is told to stop, and spindle and
    // channel can be changed again.
    if (!SpeedButton1->Down()) {
        Timer->SetEnabled(false);
        if (WinComms)
            WinComms->ReadSerialMonitor(spindle, kStop, nullptr, nullptr, 0);
        Sp->SetEnabled(true);
        Ch->SetEnabled(true);
        return;
    }
    // Radio items 0..2 map to channels 1..3; no selection gives 0.
    const int channel = Ch->ItemIndex() + 1;
    // A channel of 0 fails before any call, and a select answer below 1 also fails; either way the
    // button is raised so it matches the controller.
    if (channel < 1 || !WinComms ||
        WinComms->ReadSerialMonitor(spindle, kSelect, nullptr, nullptr, channel) < 1) {
        kit::ShowWarning(kit::kCommError);
        SpeedButton1->SetDown(false);
        return;
    }
    // Both read positions restart at 0 for the newly selected channel.
    InIndex = 0;
    OutIndex = 0;
    Sp->SetEnabled(false);
    Ch->SetEnabled(false);
    Timer->SetEnabled(true);
}

void TCSemo::TimerTimer(TObject*) {
    // The timer stays off while the rings are read and comes back on at the end, so no tick starts
    // before this one finishes.
    Timer->SetEnabled(false);
    const int spindle = GetSelectedNumber(Sp);
    const struct {
        TCheckBox* box;
        int operation;
        int* index;
        int direction;
    } rings[] = {{RbI, kReadIn, &InIndex, 0}, {RbO, kReadOut, &OutIndex, 1}};
    for (const auto& ring : rings) {
        if (!ring.box->Checked() || !WinComms)
            continue;
        // One byte more than a frame, zeroed, so the cut frame stays NUL-terminated.
        uint8_t buffer[kFrameBytes + 1] = {};
        int next = *ring.index;
        // The old position goes in and `next` comes back as the position reached.
        const int n =
            WinComms->ReadSerialMonitor(spindle, ring.operation, buffer, &next, *ring.index);
        // With nothing read the position stays, so the next tick asks from the same place.
        if (n <= 0)
            continue;
        *ring.index = next;
        // At most 256 bytes are cut; a stretch with no header code still adds a record of length
        // 0.
        AddRecord(buffer, CutFrame(buffer, std::min(n, kFrameBytes), Codes), ring.direction);
    }
    Timer->SetEnabled(true);
}

int TCSemo::CutFrame(uint8_t* bytes, int n, const FrameCodes& codes) {
    // With no header codes the frame starts at byte 0; otherwise it starts at the first header
    // code, or at n when none comes.
    int start = 0;
    if (codes.HedCount > 0) {
        while (start < n && !IsOneOf(bytes[start], codes.Hed, codes.HedCount))
            ++start;
    }
    int length = 0;
    // Example: 41 02 31 32 0A 33 with header 02 and terminal 0A gives 02 31 32 0A, length 4, then
    // bytes[4] = 0. With no terminal codes the rest is copied.
    for (int i = start; i < n; ++i) {
        bytes[length++] = bytes[i];
        if (IsOneOf(bytes[i], codes.Ter, codes.TerCount))
            break;
    }
    // A NUL is written only inside the n bytes, never at bytes[n].
    if (length < n)
        bytes[length] = 0;
    return length;
}

void TCSemo::AddRecord(const uint8_t* bytes, int length, int direction) {
    // When all 100 slots are full, every record shifts down one slot and the first line goes. Slot
    // 99 then takes the newest, keeping records in line order.
    if (RecordCount == kRecords) {
        std::memmove(static_cast<void*>(Records), static_cast<const void*>(Records + 1),
                     sizeof(SerialFrameRecord) * (kRecords - 1));
        RichEdit->Lines()->Delete(0);
    } else {
        ++RecordCount;
    }
    SerialFrameRecord& r = Records[RecordCount - 1];
    // Zeroing the slot leaves every byte past Length as NUL.
    r = SerialFrameRecord{};
    r.Length = std::clamp(length, 0, kFrameBytes);
    std::memcpy(r.Bytes, bytes, static_cast<size_t>(r.Length));
    r.Direction = direction;
    ShowRecord(r);
}

std::string TCSemo::LineOf(const SerialFrameRecord& record) const {
    // The prefix is the check box caption, so it follows the translation.
    std::string line = (record.Direction == 0 ? RbI : RbO)->Caption() + ":";
    const bool hex = Df->ItemIndex() == kHexForm;
    for (int i = 0; i < std::clamp(record.Length, 0, kFrameBytes); ++i) {
        const uint8_t b = record.Bytes[i];
        // HEX gives two digits and a space per byte, for example "02 0A ". ASCII shows 0x20..0x7F
        // as they are and any other byte as the placeholder.
        if (hex)
            line += Format("%2.2X ", b);
        else if (b >= 0x20 && b <= 0x7F)
            line += static_cast<char>(b);
        else
            line += kSemoPlaceholder;
    }
    return line;
}

void TCSemo::ShowRecord(const SerialFrameRecord& record) {
    const std::string line = LineOf(record);
    TRichLines* lines = RichEdit->Lines();
    lines->Add(line);
    // Selects only the new line, from its first character for its character count, so only that
    // line takes the colour.
    RichEdit->SetSelStart(RichEdit->LineStart(lines->Count() - 1));
    RichEdit->SetSelLength(CharCount(line));
    RichEdit->SelAttributes()->SetColor(record.Direction == 0 ? kInColour : kOutColour);
    // The caret after the newest line keeps it in view, in its colour.
    RichEdit->SetSelStart(RichEdit->GetTextLen());
}

void TCSemo::DfClick(TObject*) {
    // Every stored record is listed again in the form chosen now.
    RichEdit->Lines()->Clear();
    for (int i = 0; i < RecordCount; ++i)
        ShowRecord(Records[i]);
}

void TCSemo::ClearRecords() {
    // Only the count resets; slots are overwritten as new frames arrive.
    RecordCount = 0;
    RichEdit->Lines()->Clear();
}

void TCSemo::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    // The button's Tag chooses the action: 0 Clear, 1 Setting, any other Close.
    switch (button->Tag) {
    case 0:
        ClearRecords();
        break;
    case 1: {
        // On OK the dialog rewrites Codes in place, so the next cut already uses them.
        TCSemoS* dialog = TCSemoS::CreateForCodes(this, &Codes);
        CSemoS = dialog;
        dialog->ShowModal();
        dialog->Free();
        break;
    }
    default:
        Close();
        break;
    }
}
