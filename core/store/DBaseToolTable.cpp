// Tool table files ("ToolTable/<type>.tlst") and the motor files they name,
// read into a tool record. The program only reads these files.
#include "core/access/ControllerRecords.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/Strings.h"
#include "platform/ui/Dialogs.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>

namespace {

// How a key's value is written into its field.
enum class Field {
    Float,      // decimal number into a float
    Hundredths, // decimal number x 100 into a word
    Word,       // integer into a word
    Long,       // integer into a 32-bit field
    Text16,     // the first 16 characters
    Scaled,     // digits word and decimals word
};

// Ties a file key to a field kind and a byte offset. The offset is relative to the buffer
// ReadEntries writes into: the whole ToolRecord for kToolKeys, the motor block for kMotorKeys.
struct KeyRule {
    const char* key;
    Field field;
    std::size_t offset;
};

#define ND_TOOL(key, kind, member)                                                                 \
    { key, Field::kind, offsetof(ToolRecord, member) }

// A line's trimmed first field must equal a key here exactly, letter case included. A key this
// table lacks goes to the caller's callback.
const KeyRule kToolKeys[] = {
    ND_TOOL("Full_scale", Float, Full_scale),
    ND_TOOL("Gear_rate", Float, Gear_rate),
    ND_TOOL("CAL_voltage", Hundredths, CAL_voltage),
    ND_TOOL("CAL_alowance", Word, CAL_alowance),
    ND_TOOL("ZERO_alowance", Word, ZERO_alowance),
    ND_TOOL("Lead", Hundredths, Lead),
    ND_TOOL("Maxmum_stroke", Float, Maxmum_stroke),
    ND_TOOL("Full_scale_out", Hundredths, Full_scale_out),
    ND_TOOL("Offset_gear", Word, Offset_gear),
    ND_TOOL("CAL_mode", Word, CAL_mode),
    ND_TOOL("ZERO_mode", Word, ZERO_mode),
    ND_TOOL("Origin_mode", Word, Origin_mode),
    ND_TOOL("Motor_EEPROM_pos", Word, Motor_EEPROM_pos),
    ND_TOOL("acc_time", Word, acc_time),
    ND_TOOL("Tool_type_name", Text16, Tool_type_name),
    ND_TOOL("Motor_type_name", Text16, Motor_type_name),
    ND_TOOL("Model_number", Text16, Model_number),
    ND_TOOL("Trq-Curnt_Gain", Float, Trq_Curnt_Gain),
    ND_TOOL("Trq-Curnt_Offset", Float, Trq_Curnt_Offset),
    ND_TOOL("TDKind", Word, TDKind),
    ND_TOOL("TrqInpMax", Float, TrqInpMax),
    ND_TOOL("TrqCoef", Hundredths, TrqCoef),
    ND_TOOL("SpdInpMax", Word, SpdInpMax),
    ND_TOOL("Origin_Limit", Word, Origin_Limit),
    ND_TOOL("enc_option", Word, enc_option),
    ND_TOOL("acc_time_pls", Word, acc_time_pls),
    ND_TOOL("LoadCorrectionFlg", Word, LoadCorrectionFlg),
    ND_TOOL("LoadCorrectionA", Scaled, LoadCorrectionA),
    ND_TOOL("LoadCorrectionB", Scaled, LoadCorrectionB),
    ND_TOOL("LoadCorrectionC", Scaled, LoadCorrectionC),
    ND_TOOL("orgn_drct", Word, orgn_drct),
    ND_TOOL("orgn_snsr_lgic", Word, orgn_snsr_lgic),
    ND_TOOL("target", Word, target),
    ND_TOOL("orgn_spd_Q16", Float, orgn_spd_Q16),
    ND_TOOL("creep_spd_Q16", Float, creep_spd_Q16),
    ND_TOOL("kp_id_Q16", Float, kp_id_Q16),
    ND_TOOL("ki_id_Q16", Float, ki_id_Q16),
    ND_TOOL("kp_iq_Q16", Float, kp_iq_Q16),
    ND_TOOL("ki_iq_Q16", Float, ki_iq_Q16),
    ND_TOOL("crnt_gain_dly", Word, crnt_gain_dly),
    ND_TOOL("spd_gain_dly", Word, spd_gain_dly),
    ND_TOOL("kp_omega_Q16", Float, kp_omega_Q16),
    ND_TOOL("ki_omega_Q16", Float, ki_omega_Q16),
    ND_TOOL("stp_spd1_Q16", Float, stp_spd1_Q16),
    ND_TOOL("stp_spd_rate_Q16", Float, stp_spd_rate_Q16),
    ND_TOOL("acc_rps_stp1_Q16", Float, acc_rps_stp1_Q16),
    ND_TOOL("acc_rps_rate_Q16", Float, acc_rps_rate_Q16),
    ND_TOOL("ki_pos_Q16", Float, ki_pos_Q16),
    ND_TOOL("pos_itg_time", Word, pos_itg_time),
    ND_TOOL("itg_pos_lmt", Long, itg_pos_lmt),
    ND_TOOL("in_position", Long, in_position),
    ND_TOOL("E_thrmal_snstv", Word, E_thrmal_snstv),
    ND_TOOL("thrs_rgn_thrm", Word, thrs_rgn_thrm),
    ND_TOOL("thrs_pb_thrm", Word, thrs_pb_thrm),
    ND_TOOL("SoftServoOffTime", Word, SoftServoOffTime),
};

// The motor block's fields, at their offsets inside the block.
constexpr std::size_t kMotorStart = offsetof(ToolRecord, Encoder_type);
// The motor block runs from Encoder_type to the end of ToolRecord. The assert pins it at 40 bytes,
// which ReadMotorFile clears and which the motor offsets must stay within.
constexpr std::size_t kMotorBytes = sizeof(ToolRecord) - kMotorStart;
static_assert(kMotorBytes == 40, "the motor block is 20 words");

#define ND_MOTOR(key, kind, member)                                                                \
    { key, Field::kind, offsetof(ToolRecord, member) - kMotorStart }

// Offsets here are relative to kMotorStart, so the same rules fill the tail of a ToolRecord or a
// standalone 40-byte block.
const KeyRule kMotorKeys[] = {
    ND_MOTOR("Encoder_type", Word, Encoder_type),
    ND_MOTOR("mag_pole_N", Word, mag_pole_N),
    ND_MOTOR("enc_offset", Word, enc_offset),
    ND_MOTOR("ratd_crnt_Q16", Float, ratd_crnt_Q16),
    ND_MOTOR("max_ratd_crnt_Q16", Float, max_ratd_crnt_Q16),
    ND_MOTOR("max_spd_Q16", Float, max_spd_Q16),
    ND_MOTOR("Ke_Q16", Float, Ke_Q16),
    ND_MOTOR("La_Q16", Float, La_Q16),
    ND_MOTOR("enc_base_reso", Word, enc_base_reso),
    ND_MOTOR("enc_magnify", Word, enc_magnify),
    ND_MOTOR("spd_Imax_Q16_if", Float, spd_Imax_Q16_if),
    ND_MOTOR("i_Smax_Q16_if", Float, i_Smax_Q16_if),
};

#undef ND_TOOL
#undef ND_MOTOR

constexpr std::size_t kTextField = 16;
// Sub-folders deeper than this are not searched (a link loop ends here).
constexpr int kMaxFolderDepth = 16;

// Counts UTF-8 characters by skipping continuation bytes of the form 10xxxxxx; "é" is two bytes
// but one character.
std::size_t CharacterCount(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

// The key and value of a used line: at least 20 characters, no comment.
bool SplitEntry(const std::string& line, std::string& key, std::string& value) {
    // The length test comes first, so an empty line returns before line[0] is read.
    if (CharacterCount(line) < 20 || line[0] == ';')
        return false;
    const std::vector<std::string> items = SplitCommaText(line);
    key = items.empty() ? std::string() : Trim(items[0]);
    value = items.size() < 2 ? std::string() : Trim(items[1]);
    return true;
}

// memcpy writes sizeof(T) bytes at the offset without an aligned or type-punned store into the
// byte buffer.
template <class T> void Put(uint8_t* base, std::size_t offset, T v) {
    std::memcpy(base + offset, &v, sizeof v);
}

// Writes one value into its field. False when the value does not fit the
// field; a decimal number that cannot be read leaves the field as it is.
bool ApplyValue(const KeyRule& rule, const std::string& value, uint8_t* base) {
    switch (rule.field) {
    case Field::Float:
    case Field::Hundredths: {
        const std::optional<double> v = TryStrToFloat(value);
        // A decimal that cannot be read leaves the field unchanged and still succeeds. Only
        // infinity, NaN or a value too large for the field fails the whole file.
        if (!v)
            return true;
        if (!std::isfinite(*v))
            return false;
        if (rule.field == Field::Float) {
            if (std::fabs(*v) > std::numeric_limits<float>::max())
                return false;
            Put(base, rule.offset, static_cast<float>(*v));
            return true;
        }
        // The value is nudged 0.0001 away from zero before truncation, so 1.15, which the double
        // holds slightly below, still gives 115, and -2.5 gives -250. The result must fit a signed
        // 16-bit word.
        const double scaled = std::trunc((*v >= 0 ? *v + 0.0001 : *v - 0.0001) * 100.0);
        if (scaled < -32768.0 || scaled > 32767.0)
            return false;
        Put(base, rule.offset, static_cast<int16_t>(scaled));
        return true;
    }
    case Field::Word:
    case Field::Long: {
        const std::optional<int64_t> v = TryStrToInt64(value);
        // Unlike the decimal kinds, an integer that cannot be read counts as 0 and overwrites the
        // field.
        const int64_t n = v.value_or(0);
        if (rule.field == Field::Word) {
            // A Word accepts the signed and the unsigned 16-bit range together, so -1 is stored
            // with all sixteen bits set.
            if (n < -32768 || n > 65535)
                return false;
            Put(base, rule.offset, static_cast<uint16_t>(n));
        } else {
            if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
                return false;
            Put(base, rule.offset, static_cast<int32_t>(n));
        }
        return true;
    }
    case Field::Text16: {
        // A value of 16 bytes or fewer is copied whole; a 16-byte value then has no terminator.
        // For a 17-byte value whose last character spans bytes 16 and 17, n steps back from 16 to
        // 15.
        std::size_t n = std::min(value.size(), kTextField);
        // Never cut a character in two.
        if (n < value.size())
            while (n > 0 && (static_cast<unsigned char>(value[n]) & 0xC0) == 0x80)
                --n;
        std::memset(base + rule.offset, 0, kTextField);
        std::memcpy(base + rule.offset, value.data(), n);
        return true;
    }
    case Field::Scaled: {
        std::string text = value;
        int16_t digits = 0;
        int16_t decimals = 0;
        // Direction 0 turns the text into a digits word and a decimals count; for example "1.25"
        // gives 125 and 2. The decimals word goes two bytes after the digits word.
        if (!ConvertScaledValue(text, digits, 0, decimals))
            return false;
        Put(base, rule.offset, digits);
        Put(base, rule.offset + 2, decimals);
        return true;
    }
    }
    // Reached only for a field value outside the enum.
    return false;
}

enum class ReadResult { Ok, Unreadable, OutOfRange };

// Reads the lines of a tool table or motor file into `base` by `rules`;
// `other` sees every key the rules do not know.
template <std::size_t N, class Other>
ReadResult ReadEntries(const std::string& path, const KeyRule (&rules)[N], uint8_t* base,
                       Other&& other) {
    TStringList lines;
    // An empty path, a missing file and a failed load all give Unreadable. Callers tell this apart
    // from OutOfRange, which means a value did not fit.
    if (path.empty() || !FileExists(path) || !lines.LoadFromFile(path))
        return ReadResult::Unreadable;
    // Lines are applied in file order, so when a key appears twice the later value is the one left
    // in the field.
    for (int i = 0; i < lines.Count(); ++i) {
        std::string key, value;
        if (!SplitEntry(lines[i], key, value))
            continue;
        bool known = false;
        for (const KeyRule& rule : rules) {
            if (key != rule.key)
                continue;
            known = true;
            // The first failing value stops the read. Fields written by earlier lines stay in
            // base, so callers clear or discard the buffer on failure.
            if (!ApplyValue(rule, value, base))
                return ReadResult::OutOfRange;
            break;
        }
        if (!known && !other(key, value))
            return ReadResult::OutOfRange;
    }
    return ReadResult::Ok;
}

// Both paths are resolved with weakly_canonical before the prefix test. The path must be strictly
// longer than the folder plus its delimiter, so the folder itself is not inside, and
// "/a/ToolTableX" is not inside "/a/ToolTable".
bool IsInside(const std::string& path, const std::string& folder) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
    if (ec)
        return false;
    const std::filesystem::path f = std::filesystem::weakly_canonical(folder, ec);
    if (ec)
        return false;
    const std::string ps = p.string();
    const std::string fs = IncludeTrailingPathDelimiter(f.string());
    return ps.size() > fs.size() && ps.compare(0, fs.size(), fs) == 0;
}

// True when the relative name holds no folder step upwards and no root.
bool IsPlainRelative(const std::string& name) {
    // After NormalizePath, a leading '/' or any segment exactly equal to ".." refuses the name. A
    // segment such as "..x" passes.
    const std::string n = NormalizePath(name);
    if (n.empty() || n[0] == '/')
        return false;
    std::size_t pos = 0;
    while (pos <= n.size()) {
        std::size_t end = n.find('/', pos);
        if (end == std::string::npos)
            end = n.size();
        if (n.compare(pos, end - pos, "..") == 0 && end - pos == 2)
            return false;
        pos = end + 1;
    }
    return true;
}

ReadResult ReadMotorFile(const std::string& name, uint8_t* block, uint16_t& eepromPos) {
    // The block is cleared first and again on failure, so a caller never keeps part of a motor
    // file.
    std::memset(block, 0, kMotorBytes);
    if (!IsPlainRelative(name))
        return ReadResult::Unreadable;
    const std::string folder = TDBase::ToolTableFolder();
    // The name is looked up without regard to letter case. The file found must still resolve
    // inside the tool table folder, or the read is refused.
    const std::string path = FindFileNoCase(folder, name);
    if (path.empty() || !IsInside(path, folder))
        return ReadResult::Unreadable;
    // EEPROM_position is the only extra key the motor file acts on, with the same range as a Word.
    // It reaches eepromPos only when the whole file reads; without the key eepromPos keeps the
    // caller's value.
    std::optional<uint16_t> eeprom;
    const ReadResult r =
        ReadEntries(path, kMotorKeys, block, [&](const std::string& key, const std::string& value) {
            if (key != "EEPROM_position")
                return true;
            const int64_t n = TryStrToInt64(value).value_or(0);
            if (n < -32768 || n > 65535)
                return false;
            eeprom = static_cast<uint16_t>(n);
            return true;
        });
    if (r != ReadResult::Ok) {
        std::memset(block, 0, kMotorBytes);
        return r;
    }
    if (eeprom)
        eepromPos = *eeprom;
    return ReadResult::Ok;
}

bool FindIn(const std::string& folder, const std::string& fileName, const std::string& prefix,
            int depth, std::string& relative) {
    const std::vector<FileEntry> entries = FindFiles(folder, "*");
    // The exact name first, then another letter case in name order.
    const FileEntry* hit = nullptr;
    // An exact match replaces any earlier hit and ends the loop. Otherwise the first
    // case-insensitive match in listing order stays.
    for (const FileEntry& e : entries) {
        if (e.isDir || !SameText(e.name, fileName))
            continue;
        if (!hit || e.name == fileName)
            hit = &e;
        if (e.name == fileName)
            break;
    }
    if (hit) {
        relative = prefix + hit->name;
        return true;
    }
    // Files in the current folder win over any sub-folder. The top folder is depth 0, so folders
    // down to depth 16 have their files checked, but no deeper.
    if (depth >= kMaxFolderDepth)
        return false;
    std::vector<const FileEntry*> folders;
    // Names starting with '.' are skipped, which also leaves out "." and "..".
    for (const FileEntry& e : entries)
        if (e.isDir && !e.name.empty() && e.name[0] != '.')
            folders.push_back(&e);
    std::stable_sort(folders.begin(), folders.end(), [](const FileEntry* a, const FileEntry* b) {
        return CompareText(a->name, b->name) < 0;
    });
    // Sub-folders are tried in sorted order, and the first match ends the search. The relative
    // name uses '\\' between folder names.
    for (const FileEntry* e : folders)
        if (FindIn(IncludeTrailingPathDelimiter(folder) + e->name, fileName,
                   prefix + e->name + "\\", depth + 1, relative))
            return true;
    return false;
}

} // namespace

bool ConvertScaledValue(std::string& text, int16_t& value, int direction, int16_t& decimals) {
    if (direction != 0) {
        // A non-zero direction formats value with that many decimal places, so 125 with 2 gives
        // "1.25". A decimals count outside 0..9 clears the text and fails.
        if (decimals < 0 || decimals > 9) {
            text.clear();
            return false;
        }
        text = Format("%.*f", static_cast<int>(decimals), value / std::pow(10.0, decimals));
        return true;
    }
    std::string digits = text;
    int count = 0;
    // Only the first '.' is removed, and the number of characters after it is the decimals count:
    // "12.50" gives digits "1250" and decimals 2.
    const std::size_t point = digits.find('.');
    if (point != std::string::npos) {
        count = static_cast<int>(CharacterCount(digits.substr(point + 1)));
        digits.erase(point, 1);
    }
    // Digits that do not parse count as 0 and still succeed.
    const int64_t n = TryStrToInt64(digits).value_or(0);
    if (n < -32768 || n > 32767 || count > 9) {
        value = 0;
        decimals = 0;
        return false;
    }
    value = static_cast<int16_t>(n);
    decimals = static_cast<int16_t>(count);
    return true;
}

std::string TDBase::ToolTableFolder() {
    // The result always ends with a delimiter, so callers append relative names to it directly.
    // ChooseToolTable drops the last character to get the folder itself.
    return IncludeTrailingPathDelimiter(ShippedFile("ToolTable"));
}

bool TDBase::FindToolTableFile(const std::string& folder, const std::string& toolType,
                               std::string& relative) {
    return FindIn(folder, toolType + ".tlst", std::string(), 0, relative);
}

bool TDBase::LoadMotorFile(const std::string& name, void* motorBlock, uint16_t* eepromPos) {
    // Reads into a local copy, so *eepromPos changes only when the whole motor file reads. A null
    // eepromPos is allowed.
    uint16_t eeprom = eepromPos ? *eepromPos : 0;
    const bool ok =
        ReadMotorFile(name, static_cast<uint8_t*>(motorBlock), eeprom) == ReadResult::Ok;
    if (ok && eepromPos)
        *eepromPos = eeprom;
    return ok;
}

bool TDBase::LoadToolTableFile(const std::string& path, ToolRecord* record) {
    // Parsing goes into a zeroed local record. The caller's record gets this record on success and
    // all zeros on a tool or range failure, never part of a file.
    ToolRecord r{};
    std::string motorFile;
    bool motorNamed = false;
    const ReadResult tool = ReadEntries(path, kToolKeys, reinterpret_cast<uint8_t*>(&r),
                                        [&](const std::string& key, const std::string& value) {
                                            if (key == "Motor_type_file") {
                                                motorFile = value;
                                                motorNamed = true;
                                            }
                                            return true;
                                        });
    if (tool != ReadResult::Ok) {
        if (record)
            *record = ToolRecord{};
        return false;
    }
    ReadResult motor = ReadResult::Unreadable;
    // Without a Motor_type_file key, or with an unreadable motor file, the motor block stays zero.
    // The record is still filled, but the answer is false.
    if (motorNamed)
        motor = ReadMotorFile(motorFile, reinterpret_cast<uint8_t*>(&r) + kMotorStart,
                              r.Motor_EEPROM_pos);
    // Encoder_Pulse is the product of the motor's two words: enc_base_reso 2500 with enc_magnify 4
    // gives 10000. A product above the int32 maximum, such as 65535 x 65535, fails the load.
    const uint32_t pulses = static_cast<uint32_t>(r.enc_base_reso) * r.enc_magnify;
    if (motor == ReadResult::OutOfRange ||
        pulses > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
        if (record)
            *record = ToolRecord{};
        return false;
    }
    r.Encoder_Pulse = static_cast<int32_t>(pulses);
    if (record)
        *record = r;
    return motor == ReadResult::Ok;
}

// Names holding a separator or ".." are refused before they become part of a path. The search then
// walks the tool table folder and its sub-folders for "<toolType>.tlst".
bool TDBase::LoadToolTableEntry(const std::string& toolType, ToolRecord* record) {
    // The name becomes part of a path: it must name a file, not a folder.
    if (toolType.empty() || toolType.find_first_of("/\\") != std::string::npos ||
        toolType.find("..") != std::string::npos)
        return false;
    const std::string folder = ToolTableFolder();
    std::string relative;
    if (!FindToolTableFile(folder, toolType, relative))
        return false;
    // FindIn builds the relative name with '\\' separators, so it is normalized before being
    // joined to the folder.
    return LoadToolTableFile(folder + NormalizePath(relative), record);
}

// Answers 0 when a file loaded, 1 when the dialog was cancelled and 2 when the chosen file did not
// load. On 2 the record is zeroed; on 1 it is left alone.
int TDBase::ChooseToolTable(std::string* name, ToolRecord* record) {
    const std::string folder = ToolTableFolder();
    TOpenDialog dialog(nullptr);
    dialog.DefaultExt = "tlst";
    dialog.InitialDir = folder.substr(0, folder.size() - 1);
    dialog.FileName = "*.tlst";
    dialog.Filter = "Tool table file (*.tlst)|*.tlst";
    dialog.Options = ofHideReadOnly | ofPathMustExist | ofFileMustExist;
    if (!dialog.Execute())
        return 1;
    const std::string path = dialog.FileName;
    ToolRecord loaded{};
    if (!LoadToolTableFile(path, &loaded)) {
        if (record)
            *record = ToolRecord{};
        return 2;
    }
    if (record)
        *record = loaded;
    if (name) {
        name->clear();
        // The name is set only for a file inside the tool table folder, as a relative path with
        // '\\' separators, for example "Sub\\A.tlst". A file chosen elsewhere leaves name empty
        // while the record is still filled.
        if (IsInside(path, folder)) {
            std::error_code ec;
            const std::filesystem::path rel =
                std::filesystem::relative(std::filesystem::weakly_canonical(path, ec),
                                          std::filesystem::weakly_canonical(folder, ec), ec);
            if (!ec)
                for (char c : rel.generic_string())
                    name->push_back(c == '/' ? '\\' : c);
        }
    }
    return 0;
}
