/*
 * Builds and parses the byte frames the emulated controller exchanges. Each frame is three SYN
 * bytes, STX, spindle, group, frame number and a two-byte big-endian body length, then the body,
 * then ETX and an 8-bit sum. The encoders write header, body and trailer through the local helpers
 * in that order. DecodeRequest checks the same layout byte by byte. StreamFramer cuts such frames
 * out of an arbitrary byte stream by searching for the start pattern and reading the length field.
 */
#include "tests/emulator/EmuFrames.h"

#include <algorithm>

namespace emu {
namespace {

// Replaces out with the nine-byte header rather than appending, so every encoder starts from it.
// The length counts only the body between header and ETX, for example 8 for a read request.
void PutHeader(Bytes& out, int spindle, int group, int frameNo, int length) {
    out = {kSyn,
           kSyn,
           kSyn,
           kStx,
           static_cast<uint8_t>(spindle),
           static_cast<uint8_t>(group),
           static_cast<uint8_t>(frameNo),
           static_cast<uint8_t>((length >> 8) & 0xFF),
           static_cast<uint8_t>(length & 0xFF)};
}

// Appends seven bytes: the area letter, the big-endian 32-bit address and the big-endian 16-bit
// count. With the command byte these make the body length 8 of a read request.
void PutAddress(Bytes& out, char area, uint32_t address, int count) {
    out.push_back(static_cast<uint8_t>(area));
    out.push_back(static_cast<uint8_t>(address >> 24));
    out.push_back(static_cast<uint8_t>(address >> 16));
    out.push_back(static_cast<uint8_t>(address >> 8));
    out.push_back(static_cast<uint8_t>(address));
    out.push_back(static_cast<uint8_t>((count >> 8) & 0xFF));
    out.push_back(static_cast<uint8_t>(count & 0xFF));
}

// Only data words follow highByteFirst: 0x1234 becomes 12 34 when it is true and 34 12 when it is
// false. Header, address and count fields stay big-endian.
void PutWord(Bytes& out, int16_t word, bool highByteFirst) {
    const auto u = static_cast<uint16_t>(word);
    const auto hi = static_cast<uint8_t>(u >> 8);
    const auto lo = static_cast<uint8_t>(u & 0xFF);
    out.push_back(highByteFirst ? hi : lo);
    out.push_back(highByteFirst ? lo : hi);
}

// Reads in[at] and in[at + 1] unchecked, so the caller must have checked the frame length first.
int16_t GetWord(const Bytes& in, size_t at, bool highByteFirst) {
    const uint8_t a = in[at];
    const uint8_t b = in[at + 1];
    const uint16_t u =
        highByteFirst ? static_cast<uint16_t>(a << 8 | b) : static_cast<uint16_t>(b << 8 | a);
    return static_cast<int16_t>(u);
}

// The sum runs from STX at index 3 through the ETX just pushed, so the SYN bytes never count.
void Finish(Bytes& out) {
    out.push_back(kEtx);
    out.push_back(SumBytes(out, 3, out.size() - 1));
}

bool Fail(std::string* why, const char* text) {
    if (why)
        *why = text;
    return false;
}

} // namespace

// Indices past the end are skipped, and the sum wraps modulo 256: 0xF0 plus 0x20 gives 0x10.
uint8_t SumBytes(const Bytes& bytes, size_t first, size_t last) {
    uint8_t sum = 0;
    for (size_t i = first; i <= last && i < bytes.size(); ++i)
        sum = static_cast<uint8_t>(sum + bytes[i]);
    return sum;
}

Bytes EncodeReadRequest(int spindle, int group, int frameNo, char area, uint32_t address,
                        int count) {
    Bytes out;
    PutHeader(out, spindle, group, frameNo, 8);
    out.push_back('R');
    PutAddress(out, area, address, count);
    Finish(out);
    return out;
}

// Body length is the command byte, seven address bytes, two bytes per word and the filler byte: 2n
// + 9, so three words give 15. DecodeRequest checks this same formula.
Bytes EncodeWriteFrame(int spindle, int group, int frameNo, char area, uint32_t address,
                       const std::vector<int16_t>& words, bool highByteFirst, uint8_t filler) {
    const int n = static_cast<int>(words.size());
    Bytes out;
    PutHeader(out, spindle, group, frameNo, 2 * n + 9);
    out.push_back('W');
    PutAddress(out, area, address, n);
    for (int16_t w : words)
        PutWord(out, w, highByteFirst);
    out.push_back(filler);
    Finish(out);
    return out;
}

// A reply body holds only the words, with no command or address, so its length is twice the word
// count.
Bytes EncodeReadReply(int spindle, int group, int frameNo, const std::vector<int16_t>& words,
                      bool highByteFirst) {
    Bytes out;
    PutHeader(out, spindle, group, frameNo, static_cast<int>(2 * words.size()));
    for (int16_t w : words)
        PutWord(out, w, highByteFirst);
    Finish(out);
    return out;
}

// ACK and NAK are bare short answers without SYN, STX or checksum. NAK carries an extra zero byte.
Bytes EncodeAck(int frameNo) {
    return {kAck, static_cast<uint8_t>(frameNo)};
}
Bytes EncodeNak(int frameNo) {
    return {kNak, static_cast<uint8_t>(frameNo), 0x00};
}

std::optional<Request> DecodeRequest(const Bytes& f, bool highByteFirst, std::string* why) {
    // The minimum of 19 bytes is a 9-byte header, the 8-byte body of a read, ETX and the sum.
    if (f.size() < 19 || f[0] != kSyn || f[1] != kSyn || f[2] != kSyn || f[3] != kStx) {
        Fail(why, "bad frame start");
        return std::nullopt;
    }
    const size_t length = static_cast<size_t>(f[7]) << 8 | f[8];
    // The whole frame must be exactly header (9) plus body plus ETX and sum (2), so trailing bytes
    // are refused too.
    if (length + 11 != f.size()) {
        Fail(why, "length field does not match the frame size");
        return std::nullopt;
    }
    if (f[length + 9] != kEtx) {
        Fail(why, "no ETX");
        return std::nullopt;
    }
    if (SumBytes(f, 3, length + 9) != f[length + 10]) {
        Fail(why, "checksum");
        return std::nullopt;
    }
    Request r;
    r.command = static_cast<char>(f[9]);
    r.spindle = f[4];
    r.group = f[5];
    r.frameNo = f[6];
    r.area = static_cast<char>(f[10]);
    r.address = static_cast<uint32_t>(f[11]) << 24 | static_cast<uint32_t>(f[12]) << 16 |
                static_cast<uint32_t>(f[13]) << 8 | f[14];
    r.count = f[15] << 8 | f[16];
    if (r.command == 'R') {
        if (length != 8) {
            Fail(why, "read request of wrong length");
            return std::nullopt;
        }
    } else if (r.command == 'W') {
        // Words start at index 17, right after the count, and the one byte left over in the body
        // is the filler.
        if (length != static_cast<size_t>(2 * r.count + 9)) {
            Fail(why, "write frame whose count does not match its length");
            return std::nullopt;
        }
        r.words.reserve(static_cast<size_t>(r.count));
        for (int i = 0; i < r.count; ++i)
            r.words.push_back(GetWord(f, 17 + 2 * static_cast<size_t>(i), highByteFirst));
    } else {
        Fail(why, "unknown command");
        return std::nullopt;
    }
    return r;
}

void StreamFramer::Feed(const uint8_t* data, size_t size) {
    buffer_.insert(buffer_.end(), data, data + size);
}

std::optional<Bytes> StreamFramer::Next() {
    static const uint8_t start[4] = {kSyn, kSyn, kSyn, kStx};
    for (;;) {
        // The loop continues only after a false start has been dropped, so each call hands out at
        // most one frame. Callers repeat until nullopt.
        auto it = std::search(buffer_.begin(), buffer_.end(), start, start + 4);
        if (it == buffer_.end()) {
            // Keep a possible partial start at the end.
            if (buffer_.size() > 3)
                buffer_.erase(buffer_.begin(), buffer_.end() - 3);
            return std::nullopt;
        }
        buffer_.erase(buffer_.begin(), it);
        if (buffer_.size() < 9)
            return std::nullopt;
        const size_t length = static_cast<size_t>(buffer_[7]) << 8 | buffer_[8];
        // With kMaxFrameBytes at 1000, any length over 989 cannot be real. Dropping a single byte
        // lets the search find a later start inside the discarded bytes.
        if (length + 11 > kMaxFrameBytes) {
            buffer_.erase(buffer_.begin()); // impossible length: resynchronise
            continue;
        }
        if (buffer_.size() < length + 11)
            return std::nullopt;
        Bytes frame(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(length + 11));
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(length + 11));
        return frame;
    }
}

} // namespace emu
