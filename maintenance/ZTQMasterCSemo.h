// "Serial monitor": the bytes one spindle's controller receives (IN) and
// sends (OUT) on one of its serial channels. The controller copies the
// traffic into two rings; the window polls them, cuts a frame out of each new
// stretch by its header and terminal codes, keeps the last 100 frames and
// lists them in ASCII or HEX, IN in blue and OUT in green.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <cstddef>
#include <cstdint>
#include <string>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TGroupBox;
class TLabel;
class TPanel;
class TRadioGroup;
class TRichEdit;
class TSpeedButton;
class TStatusBar;
class TTimer;

// The codes that start and end a frame, at most 16 of each.
struct FrameCodes {
    static constexpr int kMax = 16;
    uint8_t Hed[kMax];
    int32_t HedCount;
    uint8_t Ter[kMax];
    int32_t TerCount;
};
static_assert(sizeof(FrameCodes) == 40);
static_assert(offsetof(FrameCodes, Ter) == 20);

// One frame of the list: at most 256 bytes, NUL-terminated.
struct SerialFrameRecord {
    uint8_t Bytes[264];
    int32_t Length;
    int32_t Direction; // 0 IN, 1 OUT
};
static_assert(sizeof(SerialFrameRecord) == 272);
static_assert(offsetof(SerialFrameRecord, Direction) == 268);

class TCSemo : public TForm {
public:
    explicit TCSemo(TComponent* Owner);

    static constexpr int kRecords = 100;
    static constexpr TColor kInColour = 0xFF0000;
    static constexpr TColor kOutColour = 0x8000;

    TPanel* Panel1 = nullptr;             // the top panel
    TLabel* Label1 = nullptr;             // "SP No."
    TComboBox* Sp = nullptr;              // "01" .. "32", disabled while monitoring
    TSpeedButton* SpeedButton1 = nullptr; // "Monitor", group 1, all up allowed
    TRadioGroup* Ch = nullptr;            // "RS232 1", "RS485", "RS232 2" = channels 1..3
    TRadioGroup* Df = nullptr;            // "ASCII", "HEX"
    TGroupBox* GroupBox1 = nullptr;       // "Reference buffer"
    TCheckBox* RbI = nullptr;             // "IN"
    TCheckBox* RbO = nullptr;             // "OUT"
    TRichEdit* RichEdit = nullptr;        // the frames, one a line
    TPanel* Panel2 = nullptr;             // the bottom panel
    TBitBtn* BitBtn1 = nullptr;           // "Clear" (0)
    TBitBtn* BitBtn2 = nullptr;           // "Setting" (1)
    TBitBtn* BitBtn3 = nullptr;           // "Close" (2)
    TStatusBar* StatusBar1 = nullptr;
    TTimer* Timer = nullptr; // 200 ms, off at the start

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void SpeedButton1Click(TObject* Sender);
    void DfClick(TObject* Sender);
    void BitBtnClick(TObject* Sender);
    void TimerTimer(TObject* Sender);

    // Cuts the frame out of the n bytes in place: from the first header code
    // (the first byte without header codes) up to and with the first
    // terminal code. Answers the frame's length (0 when no header code
    // comes).
    static int CutFrame(uint8_t* bytes, int n, const FrameCodes& codes);
    // A record's line: "IN:" or "OUT:" and its bytes in the display form.
    std::string LineOf(const SerialFrameRecord& record) const;
    // Appends a frame as the newest record (the oldest goes past 100, and
    // with it the first line) and lists it.
    void AddRecord(const uint8_t* bytes, int length, int direction);
    // Appends the record's line in its colour.
    void ShowRecord(const SerialFrameRecord& record);
    // Forgets every record and empties the list.
    void ClearRecords();
    // 0 loads, 1 saves the window's settings.
    void FormSettings(int mode);

    FrameCodes Codes{};
    SerialFrameRecord Records[kRecords] = {};
    int RecordCount = 0;
    // The ring positions read up to.
    int InIndex = 0;
    int OutIndex = 0;
};

void BuildCSemo(TCSemo* f);

extern FormRef<TCSemo> CSemo;
