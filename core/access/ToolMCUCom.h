// The PC side of the link to a tool's memory chip. The PC hands a short ASCII
// frame to the controller through the tool memory mailbox
// (TWinComms::ToolMcuExchange); the controller passes it to the chip of the
// tool on the spindle and brings its answer back the same way.
//
// A frame: 0x40, the command letter, the item letter (absent in frames
// without one), at most 6 data characters, two checksum characters (the high
// and low nibble of the 8-bit sum of the bytes before them, each | 0x30), LF.
// Commands: 'G' reads an item, 'D' writes one, 'E' ends a series of writes,
// 'A' reads the tool's A/D converter, 'H' with 'C' or 'D' switches the
// calibration signal on or off. A reply carries the request's command letter,
// or 'N' when the chip refuses.
//
// Each window that talks to the chip holds its own link; the link keeps
// nothing between calls but the spindle. The caller frames a session
// (C000425 = 2 and D008616 = 1 before, both 0 after) where it holds one.
#pragma once

#include "core/access/ControllerRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>

class TToolMCUCom {
public:
    static constexpr int kRequestSize = 24; // the buffer a request is built in
    static constexpr int kReplySize = 12;   // a reply as the mailbox carries it
    static constexpr int kMaxData = 6;      // data characters of one frame
    static constexpr int kWaitItem = 1;     // mailbox wait value of a frame
    static constexpr int kWaitFinish = 21;  // ... of the 'E' frame

    TToolMCUCom();
    ~TToolMCUCom();
    TToolMCUCom(const TToolMCUCom&) = delete;
    TToolMCUCom& operator=(const TToolMCUCom&) = delete;

    // The spindle (1-32) whose tool every later operation addresses.
    void SetSpindle(int spindle);
    int Spindle() const { return spindle_; }

    // The whole record, item by item (direction 0 reads from the chip into a
    // cleared record, 1 writes); a failed item does not stop the others.
    // With `finish` the series ends with FinishTransfer. 0 when all twelve
    // items (and the finishing frame) went through, else 1. A failed write
    // of a life counter's controller copy stops the transfer at once: no
    // later item, no finishing frame.
    int TransferRecord(ToolMcuRecord& record, int direction, bool finish);

    // One item request. `item` 0 sends none. ReadItem answers the reply's data
    // (in nibble mode each character as the hexadecimal digit of its low four
    // bits). WriteItem: `digits` 0 sends `data` as it stands, n > 0 its
    // decimal value as n nibble digits, -1 nothing and marks the 'E' frame.
    // False when the exchange fails, the reply's checksum is wrong, the chip
    // refuses, or the data would not fit one frame.
    bool ReadItem(char command, char item, bool nibble, std::string& out);
    bool WriteItem(char command, char item, int digits, const char* data);

    // The item converters, one per record field (direction 0 chip to
    // record, 1 record to chip); false at the first failed frame.
    bool TransferToolId(char (&field)[24], int direction);
    bool TransferToolType(char (&field)[24], int direction);
    bool TransferFullScale(int32_t& value, int direction);
    bool TransferFullScaleOutput(uint16_t& value, int direction);
    bool TransferCalVoltage(uint16_t& value, int direction);
    bool TransferProofreadDate(char (&field)[12], int direction);
    bool TransferTorqueCoefficient(uint16_t& value, int direction);
    // The life counters; a write also sets the controller's copy (R047236,
    // R047248 in mm). False, with CopyFailed(), when that write fails.
    bool TransferTotalOperations(int32_t& value, int direction);
    bool TransferTotalMoved(float& value, int direction);
    bool TransferCoefficientA(char (&field)[16], int direction);
    bool TransferCoefficientB(char (&field)[16], int direction);
    bool TransferCoefficientC(char (&field)[16], int direction);
    // Whether the last life counter write stopped at the controller copy.
    bool CopyFailed() const { return copyFailed_; }

    // Sends 'E'; when the chip takes it, 13 goes to the command register
    // C000324 (one write, no wait). False when either fails.
    bool FinishTransfer();
    // The tool's A/D value less the zero offset C000466, and the offset.
    bool ReadMonitor(int16_t& value, int16_t& offset);
    bool SetCalMode(bool on);
    // Writes the three coefficient items and finishes, inside a session of
    // its own (C000425 = 2 before, 0 after in every case). Only direction 1.
    bool WriteCoefficients(const std::string& a, const std::string& b, const std::string& c,
                           int direction);

    // The chip form of a coefficient text ("%X%05d" of its decimal count and
    // its digits without the separator). A coefficient is written as an
    // optional sign, then digits with at most one decimal point or decimal
    // comma ("0,5" is 0.5), blanks around it ignored; any other text (empty
    // too) is no number. A number the chip cannot hold is out of range:
    // longer than the record's field takes (15 characters), more than 15
    // decimals (one hexadecimal digit), digits outside 16 bits or below
    // -9999 (the sign takes one of the five places), or an item that would
    // read back as a text longer than 15 characters.
    static constexpr std::size_t kMaxText = 15;
    static constexpr std::size_t kMaxDecimals = 15;
    static constexpr int64_t kMinScaled = -9999;
    static constexpr int64_t kMaxScaled = 32767;
    enum class CoefficientFit { Fits, NoNumber, OutOfRange };
    // With Fits the item's data go to `data` (when given).
    static CoefficientFit CheckCoefficient(const std::string& text, std::string* data);
    // True when the text fits.
    static bool CoefficientItem(const std::string& text, std::string* data);

    // A text field of the record (or of a file holding it) read to at most
    // its size; a text put into one, cut to size - 1 characters and
    // NUL-filled.
    static std::string FieldText(const char* field, size_t size);
    static void PutField(char* field, size_t size, const std::string& text);

    // Mode 1 appends the checksum, LF and a zero byte after the frame's
    // measured length (false when they do not fit `size`); mode 0 checks it.
    // Both answer whether the checksum matches.
    static bool AppendChecksum(char* frame, int size, int mode);
    // The frame's length: an LF at i gives i + 1, a zero byte at i > 0 gives
    // i; neither within `size` bytes gives 0.
    static int FrameLength(const char* text, int size);

private:
    bool Exchange(char* request, int wait, char reply[kReplySize]);
    bool TransferText(char command, char item, char* field, size_t size, int direction);
    bool TransferNumber(char item, int32_t& value, const char* format, int direction);
    bool TransferNibbles(char item, uint16_t& value, int direction);
    bool TransferCoefficient(char item, char (&field)[16], int direction);
    // Two 6-character items as one 12-digit counter.
    bool ReadCounter(char first, char second, int32_t& value);
    bool WriteCounter(char first, char second, int64_t value);
    bool WriteControllerCopy(const char* address, int32_t value);

    int spindle_ = 0;
    bool copyFailed_ = false;
};
