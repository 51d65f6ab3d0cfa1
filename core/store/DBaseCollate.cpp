// Two copies of one record (an editor's and the controller's) compared item
// by item as a check file describes the record.
//
// Check file: one item a line, "size,kind,skip,name" (size in 16-bit words;
// kind 0-4 a float with that many decimals, 6 int32, 7 int16, 8 text, 9
// uint32 in hex, 10 int16 in hex; skip not 0 moves past the item unseen), or
// a loop "*Loop,lines,repetitions,first number" whose body is the next
// `lines` lines. Lines beginning with ';' or shorter than 6 characters are
// ignored.
#include "core/services/Language.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/Strings.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct CheckItem {
    bool ignored = true;
    bool loop = false;
    int a = 0; // size, or the loop's line count
    int b = 0; // kind, or the loop's repetitions
    int c = 0; // skip flag, or the loop's first number
    std::string name;
};

CheckItem ParseLine(const std::string& line) {
    CheckItem item;
    if (line.size() < 6 || line[0] == ';')
        return item;
    const std::vector<std::string> f = SplitCommaText(line);
    auto field = [&f](std::size_t i) { return i < f.size() ? f[i] : std::string(); };
    item.ignored = false;
    item.loop = field(0) == "*Loop";
    item.a = std::max(0, StrToIntDef(field(0), 0));
    item.b = StrToIntDef(field(1), 0);
    item.c = StrToIntDef(field(2), 0);
    item.name = field(3);
    if (item.loop) {
        item.a = std::max(0, StrToIntDef(field(1), 0));
        item.b = std::max(0, StrToIntDef(field(2), 0));
        item.c = StrToIntDef(field(3), 0);
    }
    return item;
}

// The text of a value of the given kind at `words` words of a record; the
// value never reads past `available` words. False for a kind that shows
// nothing.
bool ItemValueText(int kind, const uint8_t* at, int words, int available, std::string& out) {
    uint8_t raw[4] = {};
    std::memcpy(raw, at, static_cast<std::size_t>(std::min(available, 2)) * 2);
    int16_t i16;
    int32_t i32;
    uint32_t u32;
    float f32;
    std::memcpy(&i16, raw, 2);
    std::memcpy(&i32, raw, 4);
    std::memcpy(&u32, raw, 4);
    std::memcpy(&f32, raw, 4);
    switch (kind) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
        out = Format("%1.*f", kind, static_cast<double>(f32));
        return true;
    case 6:
        out = Format("%d", i32);
        return true;
    case 7:
        out = Format("%d", static_cast<int>(i16));
        return true;
    case 8: {
        // A text with a blank or a comma stays one cell of the line.
        out = QuotedField(FixedFieldText(at, static_cast<std::size_t>(words) * 2));
        return true;
    }
    case 9:
        out = Format("%8.8X", u32);
        return true;
    case 10:
        out = Format("%4.4X", static_cast<uint32_t>(static_cast<int32_t>(i16)));
        return true;
    default:
        return false;
    }
}

// The line that stands for a check file the comparison cannot follow.
std::string CheckFileError(const std::string& checkFile) {
    const std::string caption = Msge ? Msge->Caption(9) : std::string("File error");
    return QuotedField(ExtractFileName(checkFile)) + "," + QuotedField(caption) + ",\"\"";
}

} // namespace

bool TDBase::CollateRecords(const std::string& checkFile, const void* record1, const void* record2,
                            TStringList* list, int words) {
    TStringList scratch;
    TStringList& out = list ? *list : scratch;
    out.Clear();
    TStringList lines;
    if (!FileExists(checkFile) || !lines.LoadFromFile(checkFile)) {
        out.Add(CheckFileError(checkFile));
        return false;
    }
    std::vector<CheckItem> items;
    items.reserve(static_cast<std::size_t>(lines.Count()));
    for (int i = 0; i < lines.Count(); ++i)
        items.push_back(ParseLine(lines[i]));

    const auto* r1 = static_cast<const uint8_t*>(record1);
    const auto* r2 = static_cast<const uint8_t*>(record2);
    const int total = std::max(0, words);
    const int count = static_cast<int>(items.size());
    int position = 0;
    bool same = true;
    int l = 0;
    while (l < count) {
        const CheckItem& head = items[static_cast<std::size_t>(l)];
        int first = l, last = l + 1, repetitions = 1, number = 0;
        const bool loop = head.loop;
        if (loop) {
            first = l + 1;
            last = l + 1 + std::min(head.a, count - l - 1);
            repetitions = head.b;
            number = head.c;
        }
        for (int r = 0; r < repetitions; ++r) {
            const int start = position;
            for (int j = first; j < last; ++j) {
                const CheckItem& item = items[static_cast<std::size_t>(j)];
                if (item.ignored || item.loop)
                    continue;
                if (item.a > total - position) {
                    out.Add(CheckFileError(checkFile));
                    return false;
                }
                const std::size_t at = static_cast<std::size_t>(position) * 2;
                const std::size_t bytes = static_cast<std::size_t>(item.a) * 2;
                if (item.c == 0 && std::memcmp(r1 + at, r2 + at, bytes) != 0) {
                    std::string t1, t2;
                    const int available = total - position;
                    if (ItemValueText(item.b, r1 + at, item.a, available, t1) &&
                        ItemValueText(item.b, r2 + at, item.a, available, t2) && t1 != t2) {
                        std::string name = item.name;
                        if (loop && IsFormatOf(name, "d"))
                            name = Format(name, static_cast<long long>(number) + r);
                        out.Add(QuotedField(name) + "," + t1 + "," + t2);
                        same = false;
                    }
                }
                position += item.a;
            }
            // A body that moves no word compares nothing in any later
            // repetition either.
            if (position == start)
                break;
        }
        l = last;
    }
    return same;
}
