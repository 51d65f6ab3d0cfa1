// Backup, alarm and maintenance accessors: the whole setting memory of a
// spindle to and from the PC with the areas a restore keeps, the alarm
// history, the EEPROM page mailbox, the maintenance information and memo,
// and the alarm and battery resets.
#include "core/access/AccessWords.h"
#include "core/access/ControllerDate.h"
#include "core/access/ProgressGuard.h"
#include "core/access/WinComms.h"
#include "core/store/DBase.h"

#include "platform/Paths.h"
#include "platform/Tick.h"
#include "platform/ui/Forms.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using ctlword::Int32Of;
using ctlword::PutInt32;

namespace {

using Image = BackupImage;
// There is one progress step for each block and each zone; the head and the tail take none.
constexpr int kBackupSteps = Image::kBlocks + Image::kZones;

// One area of "BackupException.gls": where it lies on the controller and in
// the image, and how many words it covers.
struct ExceptionArea {
    int address;
    // For an address below kZoneStart this is the address itself; for a zone address it is
    // kZoneStart plus the distance from kZoneAddress.
    int imageWord;
    int count;
};

// Lines "R<6 digits>,<count>"; shorter lines and lines not beginning with R
// are skipped. An area is cut at the end of its image part (the word memory
// below R048000 or the zones); one that starts outside both is skipped.
std::vector<ExceptionArea> LoadExceptionList() {
    std::vector<ExceptionArea> areas;
    // The file is opened again on each call. A file that cannot be opened yields an empty list, so
    // nothing is kept.
    std::ifstream in(ShippedFile("BackupException.gls"), std::ios::binary);
    std::string line;
    while (in && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() < 11 || line[0] != 'R')
            continue;
        const size_t comma = line.find(',');
        if (comma == std::string::npos)
            continue;
        int address = -1, count = 0;
        const char* first = line.data() + 1;
        const char* sep = line.data() + comma;
        // Everything between 'R' and the comma must be the number; a negative address parses but
        // is skipped below.
        if (std::from_chars(first, sep, address).ptr != sep)
            continue;
        size_t c = comma + 1;
        while (c < line.size() && line[c] == ' ')
            ++c;
        // Spaces after the comma are skipped. The count needs only leading digits, so any text
        // after them is ignored.
        if (std::from_chars(line.data() + c, line.data() + line.size(), count).ec != std::errc())
            continue;
        int imageWord = -1, partEnd = 0;
        if (address >= 0 && address < Image::kZoneStart) {
            imageWord = address;
            partEnd = Image::kZoneStart;
        } else if (address >= Image::kZoneAddress &&
                   address < Image::kZoneAddress + (Image::kWords - Image::kZoneStart)) {
            // For example, address kZoneAddress + 10 lands at image word kZoneStart + 10.
            imageWord = Image::kZoneStart + (address - Image::kZoneAddress);
            partEnd = Image::kWords;
        }
        if (imageWord < 0 || count <= 0)
            continue;
        // A count that runs past the part's end is cut, so an area starting three words before
        // kZoneStart keeps 3 words.
        if (count > partEnd - imageWord)
            count = partEnd - imageWord;
        areas.push_back({address, imageWord, count});
    }
    return areas;
}

// The ring pointers of a received image are set to 0: a restore starts the
// rings afresh.
constexpr std::pair<int, int> kRingPointers[] = {{47193, 3}, {47210, 6}, {47233, 1}};

} // namespace

// --- backup ------------------------------------------------------------------

int TWinComms::TransferBackupImage(int spindle, const uint8_t flags[32], int direction,
                                   BackupImage* image, TComponent* owner,
                                   BackupRestoreOutcome* outcome) {
    if (outcome)
        *outcome = BackupRestoreOutcome{};
    // The result is 0 when done, 1 when cancelled and 2 when failed. A valid direction with no
    // image gives 2, and an unknown direction gives 0 without doing anything.
    if (!image || (direction != 0 && direction != 1))
        return direction == 0 || direction == 1 ? 2 : 0;
    const TransferUnderWay transfer;
    int result = 0;
    if (direction == 0) {
        // The image is cleared first, so words after a failed or cancelled read stay 0.
        std::memset(image, 0, sizeof *image);
        ProgressGuard progress(*this, owner, kReceiveParts);
        if (progress.Refused())
            return 2;
        progress.Begin(kBackupSteps);
        int16_t* w = image->Words;
        if (!ReadWords(spindle, 1, w, "R000000", Image::kHeadWords))
            result = 2;
        for (int k = 0; k < Image::kBlocks && result == 0 && !progress.Cancelled(); ++k) {
            const int at = Image::kHeadWords + Image::kBlockWords * k;
            if (!ReadWords(spindle, 1, w + at, ctlword::DeviceAddress('R', at).c_str(),
                           Image::kBlockWords))
                result = 2;
            else
                progress.Step();
        }
        // The tail is read even after a failed head or block read.
        if (!ReadWords(spindle, 1, w + Image::kTailAddress, "R047100", Image::kTailWords))
            result = 2;
        for (int z = 1; z <= Image::kZones && result == 0 && !progress.Cancelled(); ++z) {
            int16_t* slot = w + Image::kZoneStart + Image::kZoneWords * (z - 1);
            // Every zone comes from R503000, with the zone number as the second argument where the
            // other reads pass 1.
            if (!ReadWords(spindle, z, slot, "R503000", Image::kZoneWords))
                result = 2;
            else
                progress.Step();
        }
        // The ring pointers are cleared even after a failure or a cancel.
        for (const auto& [at, count] : kRingPointers)
            std::memset(w + at, 0, sizeof(int16_t) * static_cast<size_t>(count));
        // A cancel reports 1 even when a read failed.
        return progress.Cancelled() ? 1 : result;
    }

    if (!flags)
        return 2;
    // The flagged spindles from `from` on get nothing.
    auto leaveUnreached = [flags, outcome](int from) {
        // flags[s - 1] belongs to spindle s, for spindles 1 to 32.
        for (int s = from; outcome && s <= 32; ++s)
            if (flags[s - 1])
                outcome->notReached.push_back(s);
    };
    ProgressGuard progress(*this, owner, kTransmitParts);
    if (progress.Refused()) {
        leaveUnreached(1);
        return 2;
    }
    progress.Begin(32);
    auto keep = std::make_unique<BackupImage>();
    const TForm* form = dynamic_cast<const TForm*>(owner);
    const std::string caption = form ? form->Caption() : std::string();
    const int16_t* w = image->Words;
    // The first bar steps once for every spindle number, chosen or not. The
    // loop ends with `s` at the first spindle it did not take up.
    int s = 1;
    for (; s <= 32 && result == 0 && !progress.Cancelled(); ++s) {
        if (!flags[s - 1]) {
            progress.Step();
            continue;
        }
        // A caller that asks for the outcome shows the refusal with it.
        bool accepted;
        // With an outcome, a link class of 0 or 2 refuses the spindle, and class 2 also marks it
        // unsupported. The flag is set again for each spindle taken up.
        if (outcome) {
            const int linkClass = SpindleClass(s);
            accepted = linkClass != 0 && linkClass != 2;
            outcome->unsupported = linkClass == 2;
        } else {
            accepted = CheckSpindle(s);
        }
        // Take flags for spindles 3 and 5 with spindle 3 refused: the break leaves s at 3, so
        // failedAt is 3 and notReached gets 3 and 5.
        if (!accepted) {
            if (outcome)
                outcome->failedAt = s;
            result = 2;
            break;
        }
        progress.BeginSub(kBackupSteps);
        // Without the areas the spindle keeps, its image would overwrite
        // them: nothing is written to it.
        if (!PreserveBackupExceptions(s, keep.get(), 0)) {
            // The spindle is listed as not reached here. The loop's ++s moves past it, so
            // leaveUnreached does not add it again.
            result = 2;
            if (outcome) {
                outcome->failedAt = s;
                outcome->notReached.push_back(s);
            }
        } else {
            // Every write of the restore that went through; a spindle that
            // did not get them all holds part of the image.
            int written = 0;
            // There is one write each for the head, every block, the tail, every zone, the kept
            // areas and D000294.
            const int writes = 1 + Image::kBlocks + 1 + Image::kZones + 2;
            if (WriteWords(s, 1, w, "R000000", Image::kHeadWords))
                ++written;
            else
                result = 2;
            // A failed head write stops the blocks and zones, but the tail, the kept areas and
            // D000294 are still written.
            for (int k = 0; k < Image::kBlocks && result == 0 && !progress.Cancelled(); ++k) {
                const int at = Image::kHeadWords + Image::kBlockWords * k;
                if (!WriteWords(s, 1, w + at, ctlword::DeviceAddress('R', at).c_str(),
                                Image::kBlockWords)) {
                    result = 2;
                } else {
                    ++written;
                    progress.StepSub();
                }
            }
            if (WriteWords(s, 1, w + Image::kTailAddress, "R047100", Image::kTailWords))
                ++written;
            else
                result = 2;
            for (int z = 1; z <= Image::kZones && result == 0 && !progress.Cancelled(); ++z) {
                const int16_t* slot = w + Image::kZoneStart + Image::kZoneWords * (z - 1);
                if (!WriteWords(s, z, slot, "R503000", Image::kZoneWords)) {
                    result = 2;
                } else {
                    ++written;
                    progress.StepSub();
                }
            }
            // The kept areas go back after the image, so they hold the spindle's own values again.
            if (PreserveBackupExceptions(s, keep.get(), 1))
                ++written;
            else
                result = 2;
            const short one = 1;
            if (WriteWords(s, 1, &one, "D000294", 1))
                ++written;
            else
                result = 2;
            // Each spindle written to is logged, failed or not, with the owner form's caption.
            if (DBase)
                DBase->LogOperation(caption, s, "WOH_TRANSMIT");
            // A spindle cancelled during its blocks or zones misses writes but keeps result 0, so
            // it lands in partly without failedAt.
            if (outcome) {
                if (result != 0)
                    outcome->failedAt = s;
                (written == writes ? outcome->restored : outcome->partly).push_back(s);
            }
        }
        progress.Step();
    }
    // After a break, failure or cancel, the flagged spindles from s on are listed as not reached.
    leaveUnreached(s);
    return progress.Cancelled() ? 1 : result;
}

bool TWinComms::PreserveBackupExceptions(int spindle, BackupImage* keep, int mode) {
    // A null keep gives false, and an unknown mode with a keep does nothing and gives true.
    if (!keep || (mode != 0 && mode != 1))
        return keep != nullptr;
    // Mode 0 clears keep and reads each listed area into it, and mode 1 writes the same words
    // back. The list is loaded on each call, so both calls must see the same file.
    if (mode == 0)
        std::memset(keep, 0, sizeof *keep);
    for (const ExceptionArea& a : LoadExceptionList()) {
        const std::string device = ctlword::DeviceAddress('R', a.address);
        int16_t* at = keep->Words + a.imageWord;
        const bool ok = mode == 0 ? ReadWords(spindle, 1, at, device.c_str(), a.count)
                                  : WriteWords(spindle, 1, at, device.c_str(), a.count);
        // The first failed area stops the pass, and the earlier areas stay read or written.
        if (!ok)
            return false;
    }
    return true;
}

// --- alarms ------------------------------------------------------------------

bool TWinComms::TransferAlarmHistory(int spindle, AlarmRow rows[100], int operation) {
    constexpr int kRecords = 100;
    constexpr int kRecordWords = sizeof(AlarmRecord) / 2;
    // Operation 2 clears the pointer, four words at C000140 and the whole ring of 100 records, all
    // from the same block of zeros.
    if (operation == 2) {
        const short zeros[kRecords * kRecordWords] = {};
        return WriteWords(spindle, 1, zeros, "R047233", 1) &&
               WriteWords(spindle, 1, zeros, "C000140", 4) &&
               WriteWords(spindle, 1, zeros, "R500000", kRecords * kRecordWords);
    }
    // Operations other than 0 and 2 do nothing and report success.
    if (operation != 0)
        return true;
    if (!rows)
        return false;
    short p = 0;
    AlarmRecord ring[kRecords];
    static_assert(sizeof ring == kRecords * kRecordWords * 2);
    if (!ReadWords(spindle, 1, &p, "R047233", 1) ||
        !ReadWords(spindle, 1, reinterpret_cast<short*>(ring), "R500000", kRecords * kRecordWords))
        return false;
    for (int i = 0; i < kRecords; ++i)
        rows[i] = AlarmRow{};
    // A pointer the ring cannot hold counts as 0.
    int index = (p >= 0 && p < kRecords) ? p : 0;
    // The pointer is the next slot to fill, so the newest record is the one before it: p = 5 gives
    // rows from records 4, 3, 2, 1, 0, 99, 98 and on.
    for (int n = 0; n < kRecords; ++n) {
        index = index == 0 ? kRecords - 1 : index - 1;
        const AlarmRecord& r = ring[index];
        short dateWord;
        std::memcpy(&dateWord, r.Date, sizeof dateWord);
        // The first record with a zero code or a zero first date word ends the list, and the rows
        // after it stay zeroed.
        if (r.Code == 0 || dateWord == 0)
            break;
        rows[n].Code = static_cast<uint16_t>(r.Code); // codes run to 65535
        rows[n].Detail = Int32Of(r.Detail);
        // DateFlag is 1 for a valid date and 2 for one replaced by the fallback date.
        rows[n].DateFlag = DecodeAlarmDate(r.Date, &rows[n].DateTime) ? 1 : 2;
    }
    return true;
}

bool TWinComms::DecodeAlarmDate(const uint8_t bcd[6], double* dateTime) {
    BcdDateTime d;
    std::memcpy(&d, bcd, sizeof d);
    // An invalid date returns false and gives the fallback date from EncodeDate. dateTime may be
    // null.
    TDateTime value = 0;
    const bool valid = DecodeBcdDateTime(d, value);
    if (!valid)
        value = EncodeDate(2000, 1, 1);
    if (dateTime)
        *dateTime = value;
    return valid;
}

bool TWinComms::ResetAlarms(int value) {
    // Station 255 addresses every spindle. The write results are ignored, so the result is always
    // true.
    const short v = static_cast<short>(value);
    // A broadcast is not answered: three copies stand in for the answer.
    for (int i = 0; i < 3; ++i)
        WriteWords(255, 1, &v, "C000017", 1);
    return true;
}

// --- EEPROM and maintenance --------------------------------------------------

bool TWinComms::TransferEepromPage(int spindle, int page, int direction, short words[8]) {
    // An unknown direction does nothing and reports success. A page outside 0 to kLastEepromPage,
    // or a null words, gives false.
    if (direction != 0 && direction != 1)
        return true;
    if (page < 0 || page > kLastEepromPage || !words)
        return false;
    // The mailbox is ten words: word 0 is the request (1 read, 2 write) and afterwards the status,
    // with 0 meaning done; word 1 is the page and words 2-9 are the data.
    short box[10] = {static_cast<short>(direction == 0 ? 1 : 2), static_cast<short>(page)};
    if (direction == 0) {
        // A read writes only the request and page, then reads all ten words with no wait between.
        if (!WriteWords(spindle, 1, box, "C000214", 2) ||
            !ReadWords(spindle, 1, box, "C000214", 10))
            return false;
        if (box[0] != 0)
            return false;
        std::memcpy(words, box + 2, 8 * sizeof(short));
        return true;
    }
    std::memcpy(box + 2, words, 8 * sizeof(short));
    // A write sends all ten words and checks only the status word.
    if (!WriteWords(spindle, 1, box, "C000214", 10) || !ReadWords(spindle, 1, box, "C000214", 1))
        return false;
    return box[0] == 0;
}

bool TWinComms::TransferMaintenanceMemo(int spindle, std::string* text, int direction) {
    // Pages 13 to 31 make 19 pages of 16 bytes, 304 bytes in all.
    constexpr int kFirst = 13, kLast = 31, kBytes = (kLast - kFirst + 1) * 16;
    if (!text || (direction != 0 && direction != 1))
        return text != nullptr;
    char buffer[512] = {};
    // A write cuts the text to 304 bytes and pads it with zeros. "abc" fills page 13 with three
    // bytes and thirteen zeros, and pages 14 to 31 with zeros.
    if (direction == 1)
        std::memcpy(buffer, text->data(), std::min<size_t>(text->size(), kBytes));
    for (int page = kFirst; page <= kLast; ++page) {
        short words[8];
        char* at = buffer + (page - kFirst) * 16;
        if (direction == 1)
            std::memcpy(words, at, sizeof words);
        // Pages go one at a time, so a failure leaves the earlier pages written. A failed read
        // leaves text unchanged.
        if (!TransferEepromPage(spindle, page, direction, words))
            return false;
        if (direction == 0)
            std::memcpy(at, words, sizeof words);
    }
    // A read appends all 304 bytes, zeros included, to what text already holds.
    if (direction == 0)
        text->append(buffer, kBytes);
    return true;
}

namespace {

constexpr std::initializer_list<int> kPage1Fields = {4, 12};
constexpr std::initializer_list<int> kPage2Fields = {4, 8, 12};

// The 32-bit fields of a page between PC order and the controller's (high
// word first): the fields at bytes 4, 8 and 12 of page 2, at 4 and 12 of page
// 1, whose other two fields are the BCD bytes of a date.
void TurnFields(void* page, std::initializer_list<int> fields, int direction) {
    // Direction 0 turns a high-word-first field into a native int32, so words {0x0001, 0x0002}
    // give 0x00010002. Direction 1 does the reverse.
    auto* bytes = static_cast<uint8_t*>(page);
    for (int at : fields) {
        short w[2];
        int32_t v;
        if (direction == 0) {
            std::memcpy(w, bytes + at, sizeof w);
            v = Int32Of(w);
            std::memcpy(bytes + at, &v, sizeof v);
        } else {
            std::memcpy(&v, bytes + at, sizeof v);
            PutInt32(w, v);
            std::memcpy(bytes + at, w, sizeof w);
        }
    }
}

} // namespace

bool TWinComms::TransferMaintenanceInfo(int spindle, MaintenanceInfoRecord* record, int direction) {
    if (direction != 0 && direction != 1)
        return true;
    // An unknown direction does nothing and reports success; a write first checks the spindle.
    if (!record || (direction == 1 && !CheckSpindle(spindle)))
        return false;
    const short command = 15;
    short state = -1;
    if (!WriteWords(spindle, 1, &command, "C000324", 1))
        return false;
    // After command 15 the register must read 0 after 200 ms, or nothing else is done.
    SleepMs(200);
    if (!ReadWords(spindle, 1, &state, "C000324", 1) || state != 0)
        return false;
    const short one = 1, zero = 0;
    // From here on, the final write of 0 to C000232 is attempted even after a failure, and the
    // result needs it to succeed.
    bool ok =
        WriteWords(spindle, 1, &one, "C000232", 1) && WriteWords(spindle, 1, &one, "C000232", 1);

    // The pages as the controller holds them.
    short pages[3][8] = {};
    if (ok && direction == 1) {
        MaintenanceInfoRecord r = *record;
        // The fourth fields of pages 0 and 1 belong to the amplifier torque:
        // they keep the controller's values.
        short held[8];
        ok = TransferEepromPage(spindle, 1, 0, held);
        // The kept values are copied into the caller's record before any write goes out, so it
        // shows them even if a later step fails.
        if (ok)
            record->Page1.Kept = r.Page1.Kept = Int32Of(held + 6);
        short held0[8];
        ok = ok && TransferEepromPage(spindle, 0, 0, held0);
        if (ok) {
            std::memcpy(r.Page0 + 12, held0 + 6, 4);
            std::memcpy(record->Page0 + 12, held0 + 6, 4);
        }
        short w[4];
        // R000132 gets the backup time times 60, then the three battery date bytes packed into the
        // top three bytes: {1, 2, 3} gives 0x01020300.
        PutInt32(w, r.Page2.BackupTime * 60);
        const uint8_t* b = r.Page2.BatteryDate;
        PutInt32(w + 2, static_cast<int32_t>((uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) |
                                             (uint32_t{b[2]} << 8)));
        short page0First;
        std::memcpy(&page0First, r.Page0, sizeof page0First);
        const short dateFormat = static_cast<short>(r.DateFormat);
        short distance[2], total[2];
        float moved = r.Page2.MovedDistance;
        ConvertScaled(&moved, distance, 1, 1000);
        PutInt32(total, r.Page1.TotalOperations);
        // These words mirror the page fields: page 0's first word, the date format, the moved
        // distance scaled by 1000 and the total operations.
        ok = ok && WriteWords(spindle, 1, w, "R000132", 4) &&
             WriteWords(spindle, 1, &page0First, "R000011", 1) &&
             WriteWords(spindle, 1, &dateFormat, "R000008", 1) &&
             WriteWords(spindle, 1, distance, "R047248", 2) &&
             WriteWords(spindle, 1, total, "R047236", 2);
        // The page images in the controller's order.
        r.Page2.BackupTime *= 60;
        // The distance is stored as the bits of its scaled integer instead of a float, and the
        // 32-bit fields are turned to high word first.
        const int32_t movedWord = Int32Of(distance);
        std::memcpy(&r.Page2.MovedDistance, &movedWord, sizeof movedWord);
        TurnFields(&r.Page1, kPage1Fields, 1);
        TurnFields(&r.Page2, kPage2Fields, 1);
        std::memcpy(pages[0], r.Page0, 16);
        std::memcpy(pages[1], &r.Page1, 16);
        std::memcpy(pages[2], &r.Page2, 16);
    }
    // Pages 0 to 2 go in order; on a read they start zeroed.
    for (int page = 0; page < 3 && ok; ++page)
        ok = TransferEepromPage(spindle, page, direction, pages[page]);
    if (ok && direction == 0) {
        MaintenanceInfoRecord r = *record;
        short version = 0, version2 = 0, dateFormat = 0;
        // A read also takes both version words and the date format, and the caller's record
        // changes only when every read worked.
        ok = ReadWords(spindle, 1, &version, "R000010", 1) &&
             ReadWords(spindle, 1, &version2, "C000007", 1) &&
             ReadWords(spindle, 1, &dateFormat, "R000008", 1);
        if (ok) {
            r.SoftwareVersion = version;
            r.Version2 = version2;
            r.DateFormat = static_cast<uint16_t>(dateFormat);
            std::memcpy(r.Page0, pages[0], 16);
            std::memcpy(&r.Page1, pages[1], 16);
            std::memcpy(&r.Page2, pages[2], 16);
            TurnFields(&r.Page1, kPage1Fields, 0);
            TurnFields(&r.Page2, kPage2Fields, 0);
            // Reading undoes the write's conversion: the time is divided by 60, and a stored
            // distance of 12345 gives 12.345.
            r.Page2.BackupTime /= 60;
            int32_t moved;
            std::memcpy(&moved, &r.Page2.MovedDistance, sizeof moved);
            r.Page2.MovedDistance = static_cast<float>(moved / 1000.0);
            *record = r;
        }
    }
    // C000232 is set back to 0 whether or not the transfer worked.
    return WriteWords(spindle, 1, &zero, "C000232", 1) && ok;
}

uint8_t TWinComms::Checksum6(const uint8_t bytes[6]) {
    // The result is the sum of the six bytes modulo 256: 0xFF, 0x02 and four zeros give 0x01.
    unsigned sum = 0;
    for (int i = 0; i < 6; ++i)
        sum += bytes[i];
    return static_cast<uint8_t>(sum & 0xFF);
}
