// Frame encoder and decoder of the controller emulator. Written apart from
// Linkwire's own framing on purpose, so that one mistake cannot hide in both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace emu {

inline constexpr uint8_t kSyn = 0x16;
inline constexpr uint8_t kStx = 0x02;
inline constexpr uint8_t kEtx = 0x03;
inline constexpr uint8_t kAck = 0x06;
inline constexpr uint8_t kNak = 0x15;
inline constexpr int kMaxWordsPerFrame = 490;
// Largest frame either side may send: a write of 490 words.
inline constexpr size_t kMaxFrameBytes = 2 * kMaxWordsPerFrame + 20;

using Bytes = std::vector<uint8_t>;

// 8-bit sum of bytes[first..last] inclusive.
uint8_t SumBytes(const Bytes& bytes, size_t first, size_t last);

Bytes EncodeReadRequest(int spindle, int group, int frameNo, char area, uint32_t address,
                        int count);
Bytes EncodeWriteFrame(int spindle, int group, int frameNo, char area, uint32_t address,
                       const std::vector<int16_t>& words, bool highByteFirst, uint8_t filler = 0);
Bytes EncodeReadReply(int spindle, int group, int frameNo, const std::vector<int16_t>& words,
                      bool highByteFirst);
Bytes EncodeAck(int frameNo);
Bytes EncodeNak(int frameNo);

// One request as the controller sees it.
struct Request {
    char command = 0; // 'R' or 'W'
    int spindle = 0;
    int group = 0;
    int frameNo = 0;
    char area = 0;
    uint32_t address = 0;
    int count = 0;
    std::vector<int16_t> words; // write frames only
};

// Decodes one complete request frame. Fails (with a reason) on a wrong
// prefix, length, ETX, checksum or command.
std::optional<Request> DecodeRequest(const Bytes& frame, bool highByteFirst, std::string* why);

// Byte-stream framing for the serial line: takes bytes as they come and
// hands out whole frames (SYN SYN SYN STX ... ETX checksum). Garbage before a
// frame start and frames with an impossible length are skipped.
class StreamFramer {
public:
    void Feed(const uint8_t* data, size_t size);
    std::optional<Bytes> Next();

private:
    Bytes buffer_;
};

} // namespace emu
