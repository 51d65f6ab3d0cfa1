// Tool files (".gtl"): one ToolRecord as INI text in four sections, one key a
// field in a fixed order, numbers with "." as the decimal point whatever the
// locale. Reserved words are not in the file.
//
// What the reader takes, the writer writes back as it was, and the reader
// takes nothing the writer could not write:
// - a name is its bytes: a name that starts or ends with a blank, or is
//   enclosed in quotes, is written within double quotes, which the reader
//   takes off again (as the profile calls of Windows do); a name holding a
//   line break or a NUL cannot be written, so a file with one is refused;
// - a file that is not UTF-8 is an old single-byte (Windows-1252) file: its
//   names are taken byte for byte, and a record whose names are not UTF-8
//   (received from a controller) is written as such a file, so the names
//   come back with the bytes the controller holds;
// - a 16-bit value outside its field's own range, and a float that is no
//   finite number, refuse the file (reading) or the record (writing).
// The whole file is written in one rewrite: a record that cannot be written,
// or a disk that cannot take it, leaves the file as it was.
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/Profile.h"
#include "platform/ProfileTable.h"
#include "tools/ZTQMasterCTool.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr const char* kTool = "Tool parametor";
constexpr const char* kBasic = "Basic parametor";
constexpr const char* kGain = "Gain parametor";
constexpr const char* kMotor = "Motor parameter";

enum class Kind {
    Float,    // 32-bit float, written with `format`
    Unsigned, // unsigned 16-bit word, "%d"
    Signed,   // signed 16-bit word, "%d"
    Int32,    // signed 32-bit, "%d"
    Scaled,   // 16-bit word holding value x `scale`, written "%1.2f"
    SignedScaled,
    Text,    // 16 characters
    Decimal, // digits word and decimals word, decimal text
};

struct FileKey {
    const char* section;
    const char* key;
    Kind kind;
    std::size_t offset;
    const char* format; // Float
    int scale;          // Scaled, SignedScaled
};

#define ND_KEY(section, key, kind, member)                                                         \
    FileKey {                                                                                      \
        section, key, Kind::kind, offsetof(ToolRecord, member), nullptr, 0                         \
    }
#define ND_FLOAT(section, key, member, format)                                                     \
    FileKey {                                                                                      \
        section, key, Kind::Float, offsetof(ToolRecord, member), format, 0                         \
    }
#define ND_SCALED(section, key, kind, member, scale)                                               \
    FileKey {                                                                                      \
        section, key, Kind::kind, offsetof(ToolRecord, member), nullptr, scale                     \
    }

// Every key in the order the writer writes it.
const FileKey kKeys[] = {
    ND_FLOAT(kTool, "Full_scale", Full_scale, "%1.2f"),
    ND_FLOAT(kTool, "Gear_rate", Gear_rate, "%1.2f"),
    ND_SCALED(kTool, "CAL_voltage", Scaled, CAL_voltage, 100),
    ND_KEY(kTool, "CAL_alowance", Unsigned, CAL_alowance),
    ND_KEY(kTool, "ZERO_alowance", Unsigned, ZERO_alowance),
    ND_SCALED(kTool, "Lead", Scaled, Lead, 100),
    ND_FLOAT(kTool, "Maxmum_stroke", Maxmum_stroke, "%1.2f"),
    ND_SCALED(kTool, "Override_rate", SignedScaled, Override_rate, 10),
    ND_SCALED(kTool, "Full_scale_out", SignedScaled, Full_scale_out, 100),
    ND_KEY(kTool, "Offset_gear", Unsigned, Offset_gear),
    ND_KEY(kTool, "CAL_mode", Unsigned, CAL_mode),
    ND_KEY(kTool, "ZERO_mode", Unsigned, ZERO_mode),
    ND_KEY(kTool, "Origin_mode", Unsigned, Origin_mode),
    ND_KEY(kTool, "Motor_EEPROM_pos", Unsigned, Motor_EEPROM_pos),
    ND_KEY(kTool, "acc_time", Unsigned, acc_time),
    ND_KEY(kTool, "Tool_type_name", Text, Tool_type_name),
    ND_KEY(kTool, "Motor_type_name", Text, Motor_type_name),
    ND_KEY(kTool, "Model_number", Text, Model_number),
    ND_FLOAT(kTool, "Trq-Curnt_Gain", Trq_Curnt_Gain, "%1.2f"),
    ND_FLOAT(kTool, "Trq-Curnt_Offset", Trq_Curnt_Offset, "%1.2f"),
    ND_KEY(kTool, "Encoder_Pulse", Int32, Encoder_Pulse),
    ND_KEY(kTool, "OverrideUuseFlag", Unsigned, OverrideUuseFlag),
    ND_KEY(kTool, "TDKind", Unsigned, TDKind),
    ND_FLOAT(kTool, "TrqInpMax", TrqInpMax, "%1.2f"),
    ND_SCALED(kTool, "TrqCoef", Scaled, TrqCoef, 100),
    ND_KEY(kTool, "SpdInpMax", Unsigned, SpdInpMax),
    ND_KEY(kTool, "Origin_Limit", Unsigned, Origin_Limit),
    ND_KEY(kTool, "enc_option", Unsigned, enc_option),
    ND_KEY(kTool, "acc_time_pls", Unsigned, acc_time_pls),
    ND_KEY(kTool, "LoadCorrectionFlg", Signed, LoadCorrectionFlg),
    ND_KEY(kTool, "LoadCorrectionA", Decimal, LoadCorrectionA),
    ND_KEY(kTool, "LoadCorrectionB", Decimal, LoadCorrectionB),
    ND_KEY(kTool, "LoadCorrectionC", Decimal, LoadCorrectionC),
    ND_KEY(kBasic, "orgn_drct", Signed, orgn_drct),
    ND_FLOAT(kBasic, "orgn_spd_Q16", orgn_spd_Q16, "%1.0f"),
    ND_FLOAT(kBasic, "creep_spd_Q16", creep_spd_Q16, "%1.0f"),
    ND_KEY(kBasic, "orgn_snsr_lgic", Unsigned, orgn_snsr_lgic),
    ND_KEY(kBasic, "target", Unsigned, target),
    ND_FLOAT(kGain, "kp_id_Q16", kp_id_Q16, "%1.2f"),
    ND_FLOAT(kGain, "ki_id_Q16", ki_id_Q16, "%1.2f"),
    ND_FLOAT(kGain, "kp_iq_Q16", kp_iq_Q16, "%1.2f"),
    ND_FLOAT(kGain, "ki_iq_Q16", ki_iq_Q16, "%1.2f"),
    ND_KEY(kGain, "crnt_gain_dly", Unsigned, crnt_gain_dly),
    ND_KEY(kGain, "spd_gain_dly", Unsigned, spd_gain_dly),
    ND_FLOAT(kGain, "kp_omega_Q16", kp_omega_Q16, "%1.3f"),
    ND_FLOAT(kGain, "ki_omega_Q16", ki_omega_Q16, "%1.3f"),
    ND_FLOAT(kGain, "stp_spd1_Q16", stp_spd1_Q16, "%1.3f"),
    ND_FLOAT(kGain, "stp_spd_rate_Q16", stp_spd_rate_Q16, "%1.2f"),
    ND_FLOAT(kGain, "acc_rps_stp1_Q16", acc_rps_stp1_Q16, "%1.2f"),
    ND_FLOAT(kGain, "acc_rps_rate_Q16", acc_rps_rate_Q16, "%1.2f"),
    ND_FLOAT(kGain, "ki_pos_Q16", ki_pos_Q16, "%1.2f"),
    ND_KEY(kGain, "pos_itg_time", Unsigned, pos_itg_time),
    ND_KEY(kGain, "itg_pos_lmt", Int32, itg_pos_lmt),
    ND_KEY(kGain, "in_position", Int32, in_position),
    ND_KEY(kGain, "E_thrmal_snstv", Unsigned, E_thrmal_snstv),
    ND_KEY(kGain, "thrs_rgn_thrm", Unsigned, thrs_rgn_thrm),
    ND_KEY(kGain, "thrs_pb_thrm", Unsigned, thrs_pb_thrm),
    ND_KEY(kGain, "SoftServoOffTime", Unsigned, SoftServoOffTime),
    ND_KEY(kMotor, "Encoder_type", Unsigned, Encoder_type),
    ND_KEY(kMotor, "mag_pole_N", Unsigned, mag_pole_N),
    ND_KEY(kMotor, "enc_offset", Signed, enc_offset),
    ND_FLOAT(kMotor, "ratd_crnt_Q16", ratd_crnt_Q16, "%1.2f"),
    ND_FLOAT(kMotor, "max_ratd_crnt_Q16", max_ratd_crnt_Q16, "%1.2f"),
    ND_FLOAT(kMotor, "max_spd_Q16", max_spd_Q16, "%1.2f"),
    ND_FLOAT(kMotor, "Ke_Q16", Ke_Q16, "%1.3f"),
    ND_FLOAT(kMotor, "La_Q16", La_Q16, "%1.5f"),
    ND_KEY(kMotor, "enc_base_reso", Unsigned, enc_base_reso),
    ND_KEY(kMotor, "enc_magnify", Unsigned, enc_magnify),
    ND_FLOAT(kMotor, "spd_Imax_Q16_if", spd_Imax_Q16_if, "%1.2f"),
    ND_FLOAT(kMotor, "i_Smax_Q16_if", i_Smax_Q16_if, "%1.2f"),
};
static_assert(std::size(kKeys) == 33 + 5 + 20 + 12);

#undef ND_KEY
#undef ND_FLOAT
#undef ND_SCALED

constexpr std::size_t kTextField = 16;

template <class T> T Get(const ToolRecord& r, std::size_t offset) {
    T v;
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(&r) + offset, sizeof v);
    return v;
}
template <class T> void Put(ToolRecord& r, std::size_t offset, T v) {
    std::memcpy(reinterpret_cast<unsigned char*>(&r) + offset, &v, sizeof v);
}

// A 16-bit field takes the values of its own reading of 16 bits.
bool FitsWord(double v, Kind kind) {
    if (kind == Kind::Signed || kind == Kind::SignedScaled)
        return v >= -32768.0 && v <= 32767.0;
    return v >= 0.0 && v <= 65535.0;
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

// A name written as it stands would lose its blanks or its quotes to the
// reader.
bool NeedsQuotes(std::string_view v) {
    if (v.empty())
        return false;
    return static_cast<unsigned char>(v.front()) <= ' ' ||
           static_cast<unsigned char>(v.back()) <= ' ' ||
           (v.size() >= 2 && IsQuote(v.front()) && v.back() == v.front());
}

std::string_view Unquoted(std::string_view v) {
    if (v.size() >= 2 && IsQuote(v.front()) && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// A number key: 0 when the text is no number; nothing when it is no finite
// number or does not fit a float.
std::optional<double> ReadReal(const std::string& text) {
    const std::optional<double> v = TryStrToFloat(text);
    if (!v)
        return 0.0;
    if (!std::isfinite(*v) || std::fabs(*v) > std::numeric_limits<float>::max())
        return std::nullopt;
    return *v;
}

// Reads one key into the record; false when its value does not fit. In a
// single-byte file the texts are the Windows-1252 reading of its bytes.
bool ReadKey(const FileKey& k, const std::string& text, bool singleByte, ToolRecord& r) {
    switch (k.kind) {
    case Kind::Float: {
        const std::optional<double> v = ReadReal(text);
        if (!v)
            return false;
        Put(r, k.offset, static_cast<float>(*v));
        return true;
    }
    case Kind::Unsigned:
    case Kind::Signed:
    case Kind::Int32: {
        const int64_t n = TryStrToInt64(text).value_or(0);
        if (k.kind == Kind::Int32) {
            if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
                return false;
            Put(r, k.offset, static_cast<int32_t>(n));
            return true;
        }
        if (!FitsWord(static_cast<double>(n), k.kind))
            return false;
        Put(r, k.offset, static_cast<uint16_t>(n));
        return true;
    }
    case Kind::Scaled:
    case Kind::SignedScaled: {
        const std::optional<double> v = ReadReal(text);
        if (!v)
            return false;
        const double scaled = std::trunc((*v >= 0 ? *v + 0.0001 : *v - 0.0001) * k.scale);
        if (!FitsWord(scaled, k.kind))
            return false;
        Put(r, k.offset, static_cast<uint16_t>(static_cast<int32_t>(scaled)));
        return true;
    }
    case Kind::Text: {
        std::string value(Unquoted(text));
        if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            return false;
        std::size_t n = 0;
        if (singleByte) {
            std::optional<std::string> bytes = Utf8ToWindows1252(value);
            if (!bytes)
                return false;
            value = std::move(*bytes);
            n = std::min(value.size(), kTextField);
        } else {
            n = Utf8Prefix(value, kTextField).size(); // a cut never splits a character
        }
        char* field = reinterpret_cast<char*>(&r) + k.offset;
        std::memset(field, 0, kTextField);
        std::memcpy(field, value.data(), n);
        return true;
    }
    case Kind::Decimal: {
        std::string copy = text;
        int16_t digits = 0, decimals = 0;
        if (!ConvertScaledValue(copy, digits, 0, decimals))
            return false;
        Put(r, k.offset, digits);
        Put(r, k.offset + 2, decimals);
        return true;
    }
    }
    return false;
}

// The bytes of a name, up to its first NUL.
std::string_view NameBytes(const FileKey& k, const ToolRecord& r) {
    const char* field = reinterpret_cast<const char*>(&r) + k.offset;
    return std::string_view(field, strnlen(field, kTextField));
}

// The text of one key (a name as its bytes); nothing when the record holds no
// writable value: decimals outside 0..9, a float that is no finite number.
std::optional<std::string> KeyText(const FileKey& k, const ToolRecord& r) {
    switch (k.kind) {
    case Kind::Float: {
        const float v = Get<float>(r, k.offset);
        if (!std::isfinite(v))
            return std::nullopt;
        return Format(k.format, static_cast<double>(v));
    }
    case Kind::Unsigned:
        return Format("%d", static_cast<int>(Get<uint16_t>(r, k.offset)));
    case Kind::Signed:
        return Format("%d", static_cast<int>(Get<int16_t>(r, k.offset)));
    case Kind::Int32:
        return Format("%d", Get<int32_t>(r, k.offset));
    case Kind::Scaled:
        return Format("%1.2f", Get<uint16_t>(r, k.offset) / static_cast<double>(k.scale));
    case Kind::SignedScaled:
        return Format("%1.2f", Get<int16_t>(r, k.offset) / static_cast<double>(k.scale));
    case Kind::Text: {
        const std::string_view name = NameBytes(k, r);
        return NeedsQuotes(name) ? "\"" + std::string(name) + "\"" : std::string(name);
    }
    case Kind::Decimal: {
        int16_t digits = Get<int16_t>(r, k.offset);
        int16_t decimals = Get<int16_t>(r, k.offset + 2);
        std::string text;
        if (!ConvertScaledValue(text, digits, 1, decimals))
            return std::nullopt;
        return text;
    }
    }
    return std::nullopt;
}

} // namespace

bool TCTool::ReadToolFile(const std::string& fileName, ToolRecord* out) {
    std::string raw;
    if (!ReadFileText(fileName, raw))
        return false;
    const bool singleByte = !IsValidUtf8(raw);
    const TProfileTable file(fileName);
    if (!file.Loaded())
        return false;
    ToolRecord r{};
    for (const FileKey& k : kKeys)
        if (!ReadKey(k, file.ReadString(k.section, k.key, ""), singleByte, r))
            return false;
    if (out)
        *out = r;
    return true;
}

bool TCTool::WriteToolFile(const std::string& fileName, const ToolRecord* record) {
    if (!record)
        return false;
    // Every text first: a record that cannot be written leaves the file as
    // it was.
    bool singleByte = false;
    std::vector<ProfileWrite> writes;
    writes.reserve(std::size(kKeys));
    for (const FileKey& k : kKeys) {
        std::optional<std::string> text = KeyText(k, *record);
        if (!text)
            return false;
        if (k.kind == Kind::Text && !IsValidUtf8(*text))
            singleByte = true;
        writes.push_back({k.section, k.key, std::move(*text)});
    }
    if (!singleByte)
        return WritePrivateProfileStrings(writes, fileName);
    // Names that are not UTF-8: the whole file in Windows-1252, the names
    // byte for byte; refused when the file's other text has no such bytes.
    for (std::size_t i = 0; i < writes.size(); ++i)
        if (kKeys[i].kind == Kind::Text)
            writes[i].value = Windows1252ToUtf8(writes[i].value);
    std::string text;
    if (!PrivateProfileTextWith(writes, fileName, text))
        return false;
    const std::optional<std::string> bytes = Utf8ToWindows1252(text);
    return bytes && WriteFileAtomic(fileName, *bytes);
}
