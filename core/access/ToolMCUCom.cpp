/*
 * Builds the ASCII frames of the tool chip link, sends them through the controller's tool memory
 * mailbox, and turns the chip's items into the fields of a ToolMcuRecord and back. Each Transfer
 * converter shapes one field into item data. WriteItem and ReadItem wrap that data in a
 * checksummed frame, and Exchange packs the frame into six words, hands it to WinComms and checks
 * the reply. The link holds spindle_, which Exchange checks on every call, and copyFailed_, which
 * life counter writes set and TransferRecord reads between items. SetSpindle must come first, and
 * a series of writes is closed by FinishTransfer.
 */
#include "core/access/ToolMCUCom.h"

#include "core/access/AccessWords.h"
#include "core/access/WinComms.h"
#include "platform/Convert.h"
#include "platform/Encoding.h"
#include "platform/Format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

namespace {

constexpr char kStart = 0x40;
constexpr char kRefused = 'N';

// A 12-digit counter as the program's 32-bit value: 0 when it is no number
// or lies outside 32 bits.
int32_t CounterValue(const std::string& text) {
    // TryStrToInt64 gives nothing for a non-number, and the range test keeps the cast from
    // wrapping, so "999999999999" gives 0.
    const auto v = TryStrToInt64(text);
    if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int32_t>(*v);
}

// v / 10^d written with exactly d decimals.
std::string ScaledText(int64_t v, int d) {
    // With no decimals the plain integer is answered.
    if (d <= 0)
        return IntToStr(v);
    // The sign is set aside while padding, so the zeros go between it and the digits.
    std::string digits = IntToStr(v < 0 ? -v : v);
    // Example: v = 5, d = 3 pads the digits to "0005" so one digit stays before the point, then
    // inserts the point to give "0.005". v = -125, d = 1 gives "-12.5".
    if (digits.size() <= static_cast<size_t>(d))
        digits.insert(0, static_cast<size_t>(d) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<size_t>(d), 1, '.');
    return (v < 0 ? "-" : "") + digits;
}

// A coefficient text as the scaled digits and the count of digits after its
// separator: an optional sign, then digits with at most one decimal point or
// decimal comma, blanks around it ignored. Nothing for any other text.
std::optional<std::pair<int64_t, int>> CoefficientDigits(const std::string& text) {
    // Example: " -0,25 " trims to "-0,25", skips the sign and gives value -25 with 2 decimals.
    // "5." gives 5 with 0 decimals, while "." or "-" alone have no digit and give nothing.
    const std::string t = Trim(text);
    std::size_t i = 0;
    const bool negative = !t.empty() && t[0] == '-';
    if (!t.empty() && (t[0] == '-' || t[0] == '+'))
        ++i;
    int64_t value = 0;
    int digits = 0, decimals = 0;
    bool separated = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '.' || c == ',') {
            // A second separator, in any mix of point and comma, makes the text no number.
            if (separated)
                return std::nullopt;
            separated = true;
        } else if (c >= '0' && c <= '9') {
            // Past 17 digits the value stays above any the chip holds.
            if (value < 100000000000000000)
                value = value * 10 + (c - '0');
            // Digits are still counted once the value stops growing, so the decimal count stays
            // right for long texts.
            ++digits;
            decimals += separated ? 1 : 0;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
    return std::make_pair(negative ? -value : value, decimals);
}

// A chip text item of `size` characters: the text cut to them, blanks after
// it. A UTF-8 text is cut between its characters, any other one byte for
// byte.
std::string ChipText(const std::string& text, std::size_t size) {
    // After resize the result always has exactly `size` bytes, padded with blanks.
    std::string out(IsValidUtf8(text) ? Utf8Prefix(text, size) : text.substr(0, size));
    out.resize(size, ' ');
    return out;
}

} // namespace

// Stops at the first NUL or at `size`, so a field filled to its end without a terminator is not
// read past.
std::string TToolMCUCom::FieldText(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

void TToolMCUCom::PutField(char* field, size_t size, const std::string& text) {
    if (size == 0)
        return;
    // The whole field is zeroed first, so the copied text of at most size - 1 bytes is always
    // NUL-terminated and no old bytes remain behind it.
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

TToolMCUCom::TToolMCUCom() = default;
TToolMCUCom::~TToolMCUCom() = default;

void TToolMCUCom::SetSpindle(int spindle) {
    // No range check is made here; Exchange refuses any spindle outside 1..32.
    spindle_ = spindle;
}

// --- frames --------------------------------------------------------------------

int TToolMCUCom::FrameLength(const char* text, int size) {
    // A zero byte at index 0 does not end the frame; the scan goes on to the next LF or zero byte.
    for (int i = 0; i < size; ++i) {
        if (text[i] == '\n')
            return i + 1;
        if (text[i] == '\0' && i > 0)
            return i;
    }
    return 0;
}

bool TToolMCUCom::AppendChecksum(char* frame, int size, int mode) {
    int length = FrameLength(frame, size);
    // Mode 1 sums the whole measured text, which ends at its first zero byte. Mode 0 measures
    // through the LF, so the last three bytes (two checksum characters and the LF) are left out of
    // the sum.
    const int summed = mode == 1 ? length : length - 3;
    // Mode 1 needs room for four more bytes. A 6-byte frame in the 24-byte request buffer fits,
    // but one of 21 bytes does not.
    if (summed < 1 || (mode == 1 && length + 3 >= size))
        return false;
    uint8_t sum = 0;
    for (int i = 0; i < summed; ++i)
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(frame[i]));
    if (mode == 1) {
        // Each nibble becomes one character by OR-ing 0x30, so a sum of 0xA7 gives the bytes 0x3A
        // and 0x37.
        frame[length] = static_cast<char>(((sum >> 4) & 0x0F) | 0x30);
        frame[length + 1] = static_cast<char>((sum & 0x0F) | 0x30);
        frame[length + 2] = '\n';
        frame[length + 3] = '\0';
        // After re-measuring, the frame ends at the LF, so mode 1 then checks the characters it
        // just wrote and answers true.
        length = FrameLength(frame, size);
    }
    if (length < 4)
        return false;
    // Only the low four bits of each checksum character count, so the 0x30 added on writing is
    // ignored.
    const int carried = ((frame[length - 3] & 0x0F) << 4) | (frame[length - 2] & 0x0F);
    return carried == sum;
}

bool TToolMCUCom::Exchange(char* request, int wait, char reply[kReplySize]) {
    if (!WinComms || spindle_ < 1 || spindle_ > 32)
        return false;
    // Byte 2k in the low byte of word k.
    short words[6] = {};
    // Only the first 12 bytes of the request go out; a frame with an item letter and six data
    // characters fills exactly twelve.
    for (int k = 0; k < 6; ++k)
        words[k] = static_cast<short>(static_cast<uint8_t>(request[2 * k]) |
                                      static_cast<uint8_t>(request[2 * k + 1]) << 8);
    short answer[6] = {};
    if (!WinComms->ToolMcuExchange(spindle_, words, wait, answer))
        return false;
    // The reply is unpacked in the same byte order, low byte first.
    for (int k = 0; k < 6; ++k) {
        const auto w = static_cast<uint16_t>(answer[k]);
        reply[2 * k] = static_cast<char>(w & 0xFF);
        reply[2 * k + 1] = static_cast<char>(w >> 8);
    }
    // The reply must carry a correct checksum and must not hold 'N' in the command position. A
    // reply with no LF or zero byte within 12 bytes fails the checksum check.
    return AppendChecksum(reply, kReplySize, 0) && reply[1] != kRefused;
}

bool TToolMCUCom::WriteItem(char command, char item, int digits, const char* data) {
    char request[kRequestSize] = {};
    request[0] = kStart;
    request[1] = command;
    request[2] = item;
    // Frames without an item letter put their data right after the command.
    const int at = item != 0 ? 3 : 2;
    if (digits > 0) {
        if (digits > kMaxData)
            return false;
        // The data text is read as a decimal number (0 when it is none) and sent as hexadecimal
        // nibbles, most significant first. With digits 3, "291" (0x123) sends the bytes 0x31, 0x32
        // and 0x33.
        const auto value = static_cast<uint32_t>(StrToInt64Def(data ? data : "", 0));
        for (int k = 0; k < digits; ++k)
            request[at + k] = static_cast<char>(((value >> (4 * (digits - 1 - k))) & 0x0F) | 0x30);
    } else if (digits == 0 && data) {
        // The data text is measured as a frame is.
        char text[kRequestSize] = {};
        std::strncpy(text, data, kRequestSize - 1);
        const int length = FrameLength(text, kRequestSize);
        // Data longer than one frame holds is refused before anything is sent; an empty text
        // copies nothing.
        if (length > kMaxData)
            return false;
        std::memcpy(request + at, text, static_cast<size_t>(length));
    }
    if (!AppendChecksum(request, kRequestSize, 1))
        return false;
    char reply[kReplySize] = {};
    // The 'E' frame (digits -1) waits longer in the mailbox than an item frame.
    return Exchange(request, digits == -1 ? kWaitFinish : kWaitItem, reply);
}

bool TToolMCUCom::ReadItem(char command, char item, bool nibble, std::string& out) {
    out.clear();
    char request[kRequestSize] = {};
    request[0] = kStart;
    request[1] = command;
    request[2] = item;
    if (!AppendChecksum(request, kRequestSize, 1))
        return false;
    char reply[kReplySize] = {};
    if (!Exchange(request, kWaitItem, reply))
        return false;
    // The data lie between the command or item letter and the two checksum characters. Exchange
    // has already checked the frame, so end is at least 1.
    const int end = FrameLength(reply, kReplySize) - 3;
    for (int i = item != 0 ? 3 : 2; i < end; ++i)
        out += nibble ? Format("%X", reply[i] & 0x0F) : std::string(1, reply[i]);
    return true;
}

// --- items ---------------------------------------------------------------------

bool TToolMCUCom::TransferText(char command, char item, char* field, size_t size, int direction) {
    // Reads go out with the given command, but writes always go as 'D' of the same item.
    if (direction == 0) {
        std::string text;
        if (!ReadItem(command, item, false, text))
            return false;
        // The text is cut to size - 1 characters to leave room for the field's terminator.
        PutField(field, size, text);
        return true;
    }
    const std::string text = FieldText(field, size);
    return WriteItem('D', item, 0, text.c_str());
}

bool TToolMCUCom::TransferNumber(char item, int32_t& value, const char* format, int direction) {
    if (direction == 0) {
        std::string text;
        if (!ReadItem('G', item, false, text))
            return false;
        // A reply that is no number gives 0 and still counts as a success.
        value = StrToIntDef(text, 0);
        return true;
    }
    // The format pads to a fixed width, so "%6.6d" turns 500 into "000500". A longer text, such as
    // "-000500" for a negative full scale, is refused by WriteItem.
    return WriteItem('D', item, 0, Format(format, value).c_str());
}

bool TToolMCUCom::TransferNibbles(char item, uint16_t& value, int direction) {
    if (direction == 0) {
        std::string text;
        if (!ReadItem('G', item, true, text))
            return false;
        // The nibble digits are read as one hexadecimal number, and an empty reply gives 0.
        value = static_cast<uint16_t>(text.empty() ? 0 : std::strtoul(text.c_str(), nullptr, 16));
        return true;
    }
    // Three nibble digits carry only the low 12 bits of the value.
    return WriteItem('D', item, 3, IntToStr(value).c_str());
}

bool TToolMCUCom::TransferToolId(char (&field)[24], int direction) {
    if (direction == 0)
        return TransferText('G', 'A', field, sizeof field, 0);
    // The chip keeps six characters, so the field is cut and blank-padded to them.
    return WriteItem('D', 'A', 0, ChipText(FieldText(field, sizeof field), 6).c_str());
}

bool TToolMCUCom::TransferToolType(char (&field)[24], int direction) {
    static constexpr char kItems[3] = {'B', 'H', 'I'};
    if (direction == 0) {
        // The buffer holds eighteen characters plus a terminator. A piece shorter than six leaves
        // a zero byte, which ends the text at strnlen.
        char type[19] = {};
        for (int i = 0; i < 3; ++i) {
            std::string piece;
            if (!ReadItem('G', kItems[i], false, piece))
                return false;
            std::memcpy(type + 6 * i, piece.data(), std::min<size_t>(piece.size(), 6));
        }
        // The record keeps 16 bytes of the 18, never half a character.
        const std::string whole(type, strnlen(type, 18));
        PutField(field, sizeof field,
                 IsValidUtf8(whole) ? std::string(Utf8Prefix(whole, 16)) : whole.substr(0, 16));
        return true;
    }
    // The 18 blank-padded characters are split into three 6-character items B, H and I; the first
    // failed item stops the rest.
    const std::string type = ChipText(FieldText(field, sizeof field), 18);
    for (int i = 0; i < 3; ++i)
        if (!WriteItem('D', kItems[i], 0, type.substr(6 * static_cast<size_t>(i), 6).c_str()))
            return false;
    return true;
}

bool TToolMCUCom::TransferFullScale(int32_t& value, int direction) {
    return TransferNumber('C', value, "%6.6d", direction);
}

bool TToolMCUCom::TransferFullScaleOutput(uint16_t& value, int direction) {
    return TransferNibbles('D', value, direction);
}

bool TToolMCUCom::TransferCalVoltage(uint16_t& value, int direction) {
    return TransferNibbles('E', value, direction);
}

bool TToolMCUCom::TransferProofreadDate(char (&field)[12], int direction) {
    return TransferText('G', 'F', field, sizeof field, direction);
}

bool TToolMCUCom::TransferTorqueCoefficient(uint16_t& value, int direction) {
    // The value goes through int32 so that TransferNumber can format it; a read keeps only the low
    // 16 bits.
    int32_t v = value;
    if (!TransferNumber('G', v, "%5.5d", direction))
        return false;
    if (direction == 0)
        value = static_cast<uint16_t>(v);
    return true;
}

// --- life counters -----------------------------------------------------------

bool TToolMCUCom::ReadCounter(char first, char second, int32_t& value) {
    // The buffer holds twelve digits plus a terminator. Each half adds at most six characters at
    // its own place: the first item high, the second low.
    char digits[13] = {};
    for (int i = 0; i < 2; ++i) {
        std::string half;
        if (!ReadItem('G', i == 0 ? first : second, false, half))
            return false;
        std::memcpy(digits + 6 * i, half.data(), std::min<size_t>(half.size(), 6));
    }
    // A counter beyond 32 bits or with non-digits reads as 0, still with success.
    value = CounterValue(digits);
    return true;
}

bool TToolMCUCom::WriteCounter(char first, char second, int64_t value) {
    // Example: 1234567 becomes "000001234567", written as "000001" to the first item and "234567"
    // to the second. The second is sent only after the first succeeds.
    const std::string digits = Format("%12.12lld", static_cast<long long>(value));
    return WriteItem('D', first, 0, digits.substr(0, 6).c_str()) &&
           WriteItem('D', second, 0, digits.substr(6, 6).c_str());
}

bool TToolMCUCom::WriteControllerCopy(const char* address, int32_t value) {
    short words[2] = {};
    // The value goes to the controller as two words in the layout of ctlword::PutInt32.
    ctlword::PutInt32(words, value);
    if (WinComms && WinComms->WriteWords(spindle_, 1, words, address, 2))
        return true;
    // The flag is also set when there is no WinComms; TransferRecord reads it to stop at once.
    copyFailed_ = true;
    return false;
}

bool TToolMCUCom::TransferTotalOperations(int32_t& value, int direction) {
    // The flag is cleared first, so CopyFailed() tells of this call only; a read never sets it.
    copyFailed_ = false;
    if (direction == 0)
        return ReadCounter('J', 'K', value);
    // The controller copy is written only after both chip items went through.
    return WriteCounter('J', 'K', value) && WriteControllerCopy("R047236", value);
}

bool TToolMCUCom::TransferTotalMoved(float& value, int direction) {
    copyFailed_ = false;
    if (direction == 0) {
        int32_t milli = 0;
        if (!ReadCounter('L', 'M', milli))
            return false;
        // Example: a counter of 12345 reads as 12.345.
        value = static_cast<float>(milli * 0.001);
        return true;
    }
    // A distance the counter cannot hold is refused before anything is sent.
    const double milli = std::trunc((static_cast<double>(value) + 0.0001) * 1000);
    if (!std::isfinite(milli) || milli < std::numeric_limits<int32_t>::min() ||
        milli > std::numeric_limits<int32_t>::max())
        return false;
    if (!WriteCounter('L', 'M', static_cast<int64_t>(milli)))
        return false;
    short words[2] = {};
    // The controller copy comes from TWinComms::ConvertScaled with scale 1000, not from milli.
    TWinComms::ConvertScaled(&value, words, 1, 1000);
    return WriteControllerCopy("R047248", ctlword::Int32Of(words));
}

// --- coefficients ----------------------------------------------------------------

TToolMCUCom::CoefficientFit TToolMCUCom::CheckCoefficient(const std::string& text,
                                                          std::string* data) {
    const auto number = CoefficientDigits(text);
    if (!number)
        return CoefficientFit::NoNumber;
    // Besides the raw length (blanks included), the rendered form is checked. ".00000000000001"
    // has 15 characters but reads back as "0.00000000000001", which has 16, so it is out of range.
    const auto [value, decimals] = *number;
    // The record keeps the text in 16 bytes: a longer one would be cut, and
    // so would the text the item reads back as.
    if (text.size() > kMaxText || decimals > static_cast<int>(kMaxDecimals) || value < kMinScaled ||
        value > kMaxScaled || ScaledText(value, decimals).size() > kMaxText)
        return CoefficientFit::OutOfRange;
    // Example: "12.5" gives value 125 with 1 decimal and the data "100125", and "-0,5" gives
    // "1-0005".
    if (data)
        *data = Format("%X%05d", decimals, static_cast<int>(value));
    return CoefficientFit::Fits;
}

bool TToolMCUCom::CoefficientItem(const std::string& text, std::string* data) {
    return CheckCoefficient(text, data) == CoefficientFit::Fits;
}

bool TToolMCUCom::TransferCoefficient(char item, char (&field)[16], int direction) {
    if (direction == 0) {
        std::string text;
        if (!ReadItem('G', item, false, text))
            return false;
        // The first character is the decimal count as one hexadecimal digit, and the rest are the
        // digits. "100125" gives 1 and 125, shown as "12.5"; an empty reply shows "0".
        const int decimals =
            text.empty() ? 0
                         : static_cast<int>(std::strtol(text.substr(0, 1).c_str(), nullptr, 16));
        const int64_t digits = text.size() > 1 ? StrToInt64Def(text.substr(1), 0) : 0;
        PutField(field, sizeof field, ScaledText(digits, decimals));
        return true;
    }
    std::string data;
    // A text that does not fit is refused before any frame is sent.
    return CoefficientItem(FieldText(field, sizeof field), &data) &&
           WriteItem('D', item, 0, data.c_str());
}

bool TToolMCUCom::TransferCoefficientA(char (&field)[16], int direction) {
    return TransferCoefficient('N', field, direction);
}

bool TToolMCUCom::TransferCoefficientB(char (&field)[16], int direction) {
    return TransferCoefficient('O', field, direction);
}

bool TToolMCUCom::TransferCoefficientC(char (&field)[16], int direction) {
    return TransferCoefficient('P', field, direction);
}

// --- the record and the other operations -----------------------------------------

int TToolMCUCom::TransferRecord(ToolMcuRecord& record, int direction, bool finish) {
    // A read starts from a cleared record, so an item that fails leaves its field empty or zero.
    if (direction == 0)
        record = ToolMcuRecord{};
    // Each converter adds 1 on success, and all twelve must succeed.
    int done = 0;
    done += TransferToolId(record.ToolId, direction);
    done += TransferToolType(record.ToolType, direction);
    done += TransferFullScale(record.FullScale, direction);
    done += TransferFullScaleOutput(record.FullScaleOutput, direction);
    done += TransferCalVoltage(record.CalVoltage, direction);
    done += TransferProofreadDate(record.ProofreadDate, direction);
    done += TransferTorqueCoefficient(record.TorqueCoefficient, direction);
    done += TransferTotalOperations(record.TotalOperations, direction);
    // copyFailed_ can only be set by a write, so reads never stop here.
    if (copyFailed_)
        return 1;
    done += TransferTotalMoved(record.TotalMoved, direction);
    if (copyFailed_)
        return 1;
    done += TransferCoefficientA(record.CoefficientA, direction);
    done += TransferCoefficientB(record.CoefficientB, direction);
    done += TransferCoefficientC(record.CoefficientC, direction);
    // When asked for, FinishTransfer runs even if items failed, and its result decides the answer
    // together with the count.
    const bool finished = !finish || FinishTransfer();
    return done == 12 && finished ? 0 : 1;
}

bool TToolMCUCom::FinishTransfer() {
    // Digits -1 sends the bare 'E' frame with the longer finishing wait.
    if (!WriteItem('E', 0, -1, nullptr))
        return false;
    const short command = 13;
    return WinComms && WinComms->WriteWords(spindle_, 1, &command, "C000324", 1);
}

bool TToolMCUCom::ReadMonitor(int16_t& value, int16_t& offset) {
    std::string digits;
    if (!ReadItem('A', 0, true, digits))
        return false;
    // The A/D count comes as nibble digits, and an empty reply counts as 0.
    const auto count =
        static_cast<uint16_t>(digits.empty() ? 0 : std::strtoul(digits.c_str(), nullptr, 16));
    // Adding 0xF800 in 16 bits is the same as subtracting 0x800, which centres the count on zero:
    // 0x900 gives 0x100, and 0x7FF gives -1 once cast.
    const auto centred = static_cast<uint16_t>(count + 0xF800);
    short zero = 0;
    if (!WinComms || !WinComms->ReadWords(spindle_, 1, &zero, "C000466", 1))
        return false;
    // Example: a count of 0x900 with a zero offset of 0x10 gives 0xF0, or 240; the subtraction
    // wraps in 16 bits.
    value = static_cast<int16_t>(static_cast<uint16_t>(centred - static_cast<uint16_t>(zero)));
    offset = zero;
    return true;
}

bool TToolMCUCom::SetCalMode(bool on) {
    // Calibration on is item 'C' and off is item 'D', neither with data.
    return WriteItem('H', on ? 'C' : 'D', 0, nullptr);
}

bool TToolMCUCom::WriteCoefficients(const std::string& a, const std::string& b,
                                    const std::string& c, int direction) {
    // Any direction but 1, or no controller link, fails before the session is opened.
    if (direction != 1 || !WinComms)
        return false;
    WinComms->WriteToolMcuCommand(spindle_, 2);
    bool ok = true;
    const std::string* texts[3] = {&a, &b, &c};
    const char items[3] = {'N', 'O', 'P'};
    // The loop stops at the first text that does not fit or frame that fails. Items written before
    // it stay written, and FinishTransfer is then skipped.
    for (int i = 0; i < 3 && ok; ++i) {
        std::string data;
        ok = CoefficientItem(*texts[i], &data) && WriteItem('D', items[i], 0, data.c_str());
    }
    if (ok)
        ok = FinishTransfer();
    // The session command goes back to 0 whether or not the writes went through.
    WinComms->WriteToolMcuCommand(spindle_, 0);
    return ok;
}
