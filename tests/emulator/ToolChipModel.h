// Device model of the memory chip of each spindle's tool, behind the
// controller's tool memory mailbox:
//   C000410-C000424 a request: the frame in words 0-5 (byte 2k in the low
//   byte of word k), its length in word 6 (the frame is read up to it), the
//   wait value in word 14. A frame whose start, LF or checksum is wrong, or
//   whose command or item is unknown, is answered 'N'. 'G' answers the
//   item's data, 'D' stores them, 'E' ends a series, 'A' answers the A/D
//   count as three nibble digits, 'H' 'C' / 'D' switches CAL on / off;
//   C000417-C000422 the reply, packed as the request, then C000424 := 0;
//   a write of 2 to C000424 asks for the reply again.
// The chip holds the items 'A'-'P' in chip form (seeded with a 500 Nm tool),
// a 12-bit A/D count and the CAL state per spindle. Switches: replies with
// another command letter until the PC asks again, a status that stays
// non-zero for some polls, a wrong reply checksum, a refused item.
// R047236, R047248, C000466 and C000336 stay plain memory. While the model
// lives it answers the mailbox in place of the maintenance model's echo.
// The model's state lives on the emulator thread.
#pragma once

#include "tests/emulator/Emulator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace emu {

class MaintenanceModel;

class ToolChipModel {
public:
    // Takes the mailbox over from `maintenance` when one is given.
    explicit ToolChipModel(Emulator& e, MaintenanceModel* maintenance = nullptr);
    ~ToolChipModel();
    ToolChipModel(const ToolChipModel&) = delete;
    ToolChipModel& operator=(const ToolChipModel&) = delete;

    // The seed every spindle's chip starts with (chip form).
    static std::string SeedItem(char item);
    static constexpr int kSeedCount = 2148; // A/D: 100 above the middle

    // --- chip ---
    std::string Item(int spindle, char item);
    void SetItem(int spindle, char item, const std::string& data);
    void SetAdCount(int spindle, int count); // 0..4095
    bool CalOn(int spindle);

    // --- requests ---
    struct Request {
        std::string frame; // the bytes up to word 6's length
        int length = 0;    // word 6
        int wait = 0;      // word 14
        char command = 0;
        char item = 0; // 0 for 'E' and 'A'
        std::string data;
        bool valid = false; // start, LF and checksum right
    };
    std::vector<Request> Requests(int spindle);
    void ClearRequests();
    // The commands (and items) of the spindle's requests in order, such as
    // "GA GB DC E".
    std::string Trace(int spindle);

    // --- switches ---
    // The next `replies` replies carry another command letter; each time the
    // PC asks again (2 at C000424) one more reply is given.
    void SetWrongLetterReplies(int replies);
    // After each request the status word reads non-zero for `polls` polls.
    void SetBusyPolls(int polls);
    void SetBadReplyChecksum(bool bad);
    // Requests for this item are answered 'N' (0: none).
    void RefuseItem(char item);

private:
    struct Chip {
        std::string items[16];
        int count = kSeedCount;
        bool cal = false;
        std::string reply; // the last reply's bytes, letter not yet changed
        int busyLeft = 0;
    };
    void TakeRequest(Memory& m, int spindle);
    void Reply(Memory& m, int spindle);

    Emulator& e_;
    MaintenanceModel* maintenance_;
    std::vector<int> hooks_;
    std::vector<Chip> chips_;
    std::vector<std::vector<Request>> requests_;
    int wrongLeft_ = 0;
    int busyPolls_ = 0;
    bool badChecksum_ = false;
    char refused_ = 0;
};

} // namespace emu
