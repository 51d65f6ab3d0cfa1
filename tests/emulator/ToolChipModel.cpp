/*
 * Emulates a tool memory chip reached through C memory. A 15-word write at C410 carries a request
 * frame, which is decoded, recorded per spindle and answered at C417. Reads in C417..C424 report
 * busy in C424 for a set number of polls. Each spindle's chip holds items A..P, seeded by
 * SeedItem, plus an A/D count and a calibration flag. Test settings can corrupt replies or refuse
 * one item. A maintenance model, if given, is asked to hand over tool memory while this object
 * exists.
 */
#include "tests/emulator/ToolChipModel.h"

#include "tests/emulator/MaintenanceModel.h"

#include <cstdio>

namespace emu {

namespace {

constexpr uint32_t kRequest = 410;
constexpr uint32_t kReply = 417;
constexpr uint32_t kStatus = 424;
constexpr int kFrameBytes = 12;

int16_t ChipWord(uint32_t v) {
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}

bool IsItem(char c) {
    return c >= 'A' && c <= 'P';
}

// Adds bytes modulo 256, stopping at count or at the string's end.
uint8_t Sum(const std::string& bytes, size_t count) {
    uint8_t sum = 0;
    for (size_t i = 0; i < count && i < bytes.size(); ++i)
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(bytes[i]));
    return sum;
}

// The frame with its checksum and LF.
std::string Framed(const std::string& body) {
    // The checksum is two characters, high nibble first, each OR 0x30: a body summing to 0xA5 gets
    // ':5' and then LF.
    const uint8_t sum = Sum(body, body.size());
    std::string out = body;
    out += static_cast<char>(((sum >> 4) & 0x0F) | 0x30);
    out += static_cast<char>((sum & 0x0F) | 0x30);
    out += '\n';
    return out;
}

} // namespace

std::string ToolChipModel::SeedItem(char item) {
    switch (item) {
    case 'A':
        return "T00042";
    case 'B':
        return "SP-50K"; // "SP-50KN-A" as 18 characters
    case 'H':
        return "N-A   ";
    case 'I':
        return "      ";
    case 'C':
        return "050000"; // 500.00 Nm
    case 'D':
        return "<<<"; // 3276: 2.0 V
    case 'E':
        return "999"; // 2457: 1.5 V
    case 'F':
        return "240513";
    case 'G':
        return "10000"; // 100.00 %
    case 'J':
        return "000000";
    case 'K':
        return "123456";
    case 'L':
        return "000001"; // 1234.567 m
    case 'M':
        return "234567";
    case 'N':
        return "500012"; // 0.00012
    case 'O':
        return "301000"; // 1.000
    case 'P':
        return "2-0050"; // -0.50
    default:
        return {};
    }
}

ToolChipModel::ToolChipModel(Emulator& e, MaintenanceModel* maintenance)
    : e_(e), maintenance_(maintenance), chips_(kSpindles + 1), requests_(kSpindles + 1) {
    // Every chip, slot 0 included, starts from the same seed items.
    for (Chip& chip : chips_)
        for (char c = 'A'; c <= 'P'; ++c)
            chip.items[c - 'A'] = SeedItem(c);
    if (maintenance_)
        maintenance_->HandOverToolMemory(true);
    hooks_.push_back(e_.OnWrite('C', kRequest, kStatus, [this](Memory& m, const Access& a) {
        // Only a write of exactly 15 words at C410 is a request. A single-word write of 2 to C424
        // resends the stored reply, once one exists.
        if (a.address == kRequest && a.count == 15) {
            TakeRequest(m, a.spindle);
        } else if (a.address == kStatus && a.count == 1 && m.Get(a.spindle, 'C', kStatus) == 2 &&
                   !chips_[static_cast<size_t>(a.spindle)].reply.empty()) {
            Reply(m, a.spindle);
        }
    }));
    hooks_.push_back(e_.OnRead('C', kReply, kStatus, [this](Memory& m, const Access& a) {
        // Each read in the range sets C424 to 1 while busyLeft is above 0 and counts it down: with
        // busyLeft 2, successive reads set 1, 1, then 0.
        int& left = chips_[static_cast<size_t>(a.spindle)].busyLeft;
        m.Set(a.spindle, 'C', kStatus, left > 0 ? 1 : 0);
        if (left > 0)
            --left;
    }));
}

ToolChipModel::~ToolChipModel() {
    for (int id : hooks_)
        e_.Remove(id);
    if (maintenance_)
        maintenance_->HandOverToolMemory(false);
}

void ToolChipModel::TakeRequest(Memory& m, int spindle) {
    const auto words = m.GetWords(spindle, 'C', kRequest, 15);
    std::string bytes;
    // Words 0..5 hold twelve frame bytes, low byte first; word 6 is the length and word 14 the
    // wait.
    for (int k = 0; k < 6; ++k) {
        const auto w = static_cast<uint16_t>(words[static_cast<size_t>(k)]);
        bytes += static_cast<char>(w & 0xFF);
        bytes += static_cast<char>(w >> 8);
    }
    Request r;
    r.length = words[6];
    r.wait = words[14];
    const int length = r.length < 0 ? 0 : (r.length > kFrameBytes ? kFrameBytes : r.length);
    r.frame = bytes.substr(0, static_cast<size_t>(length));
    const std::string& f = r.frame;
    // The frame counts as valid when it starts with 0x40, ends with LF, and its two checksum
    // characters match the sum of every byte before them.
    if (length >= 5 && f[0] == 0x40 && f[static_cast<size_t>(length) - 1] == '\n') {
        const uint8_t sum = Sum(f, static_cast<size_t>(length) - 3);
        const int carried = ((f[static_cast<size_t>(length) - 3] & 0x0F) << 4) |
                            (f[static_cast<size_t>(length) - 2] & 0x0F);
        r.valid = carried == sum;
    }
    if (length >= 2)
        r.command = f[1];
    // E and A carry no item letter, so their data starts at byte 2 instead of 3. The data runs up
    // to the checksum.
    const bool hasItem = r.command != 'E' && r.command != 'A';
    const size_t dataAt = hasItem ? 3 : 2;
    if (hasItem && length >= 3)
        r.item = f[2];
    if (length >= 3 && static_cast<size_t>(length) - 3 > dataAt)
        r.data = f.substr(dataAt, static_cast<size_t>(length) - 3 - dataAt);
    requests_[static_cast<size_t>(spindle)].push_back(r);

    Chip& chip = chips_[static_cast<size_t>(spindle)];
    std::string body = "@N";
    // An invalid frame, a refused item or an unhandled command leaves the answer as @N.
    const bool refused = r.item != 0 && r.item == refused_;
    if (r.valid && !refused) {
        switch (r.command) {
        case 'G':
            if (IsItem(r.item))
                body = std::string("@G") + r.item + chip.items[r.item - 'A'];
            break;
        case 'D':
            if (IsItem(r.item) && r.data.size() <= 6) {
                chip.items[r.item - 'A'] = r.data;
                body = std::string("@D") + r.item;
            }
            break;
        case 'E':
            body = "@E";
            break;
        case 'A': {
            char digits[4];
            for (int k = 0; k < 3; ++k)
                digits[k] = static_cast<char>(((chip.count >> (4 * (2 - k))) & 0x0F) | 0x30);
            digits[3] = '\0';
            body = std::string("@A") + digits;
            break;
        }
        case 'H':
            // Only items C and D are accepted: C turns calibration on and D turns it off.
            if (r.item == 'C' || r.item == 'D') {
                chip.cal = r.item == 'C';
                body = std::string("@H") + r.item;
            }
            break;
        default:
            break;
        }
    }
    chip.reply = Framed(body);
    // busyLeft is set before the reply goes out, so the following reads count down from
    // busyPolls_.
    chip.busyLeft = busyPolls_;
    Reply(m, spindle);
}

void ToolChipModel::Reply(Memory& m, int spindle) {
    std::string bytes = chips_[static_cast<size_t>(spindle)].reply;
    // Each remaining wrong-letter reply swaps Z and Y in the command letter (any other letter
    // becomes Z) and uses up one count.
    if (wrongLeft_ > 0) {
        --wrongLeft_;
        bytes[1] = bytes[1] == 'Z' ? 'Y' : 'Z';
    }
    // Flipping bit 0 of the low checksum character breaks the checksum.
    if (badChecksum_)
        bytes[bytes.size() - 2] = static_cast<char>(bytes[bytes.size() - 2] ^ 0x01);
    // Pads or cuts the reply to 12 bytes, then packs them two per word, low byte first, into six
    // of the eight words; words 6 and 7 stay 0.
    bytes.resize(kFrameBytes, '\0');
    std::vector<int16_t> words(8, 0);
    for (size_t k = 0; k < 6; ++k)
        words[k] = ChipWord(static_cast<uint8_t>(bytes[2 * k]) |
                            static_cast<uint8_t>(bytes[2 * k + 1]) << 8);
    m.SetWords(spindle, 'C', kReply, words);
}

std::string ToolChipModel::Item(int spindle, char item) {
    std::string out;
    e_.Run([&](Memory&) {
        if (IsItem(item))
            out = chips_[static_cast<size_t>(spindle)].items[item - 'A'];
    });
    return out;
}

void ToolChipModel::SetItem(int spindle, char item, const std::string& data) {
    e_.Run([&](Memory&) {
        if (IsItem(item))
            chips_[static_cast<size_t>(spindle)].items[item - 'A'] = data;
    });
}

void ToolChipModel::SetAdCount(int spindle, int count) {
    // Keeps only the low 12 bits, the three nibbles the A reply sends.
    e_.Run([&](Memory&) { chips_[static_cast<size_t>(spindle)].count = count & 0xFFF; });
}

bool ToolChipModel::CalOn(int spindle) {
    bool on = false;
    e_.Run([&](Memory&) { on = chips_[static_cast<size_t>(spindle)].cal; });
    return on;
}

std::vector<ToolChipModel::Request> ToolChipModel::Requests(int spindle) {
    std::vector<Request> out;
    e_.Run([&](Memory&) { out = requests_[static_cast<size_t>(spindle)]; });
    return out;
}

void ToolChipModel::ClearRequests() {
    e_.Run([&](Memory&) {
        for (auto& list : requests_)
            list.clear();
    });
}

std::string ToolChipModel::Trace(int spindle) {
    std::string out;
    // Joins each recorded request's command and item letters, separated by spaces, for example "GA
    // DB E".
    for (const Request& r : Requests(spindle)) {
        if (!out.empty())
            out += ' ';
        out += r.command;
        if (r.item != 0)
            out += r.item;
    }
    return out;
}

void ToolChipModel::SetWrongLetterReplies(int replies) {
    e_.Run([&](Memory&) { wrongLeft_ = replies; });
}

void ToolChipModel::SetBusyPolls(int polls) {
    e_.Run([&](Memory&) { busyPolls_ = polls; });
}

void ToolChipModel::SetBadReplyChecksum(bool bad) {
    e_.Run([&](Memory&) { badChecksum_ = bad; });
}

void ToolChipModel::RefuseItem(char item) {
    e_.Run([&](Memory&) { refused_ = item; });
}

} // namespace emu
