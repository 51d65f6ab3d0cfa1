/*
 * Translates between the editor's step grid and the controller's fixed 128-step program block,
 * using profile dictionaries read from files beside the executable. DecodeProgram turns stored
 * numbers back into names. CheckAndEncode, reached through CheckProgram, walks the grid row by
 * row, checking structure, tags, jumps and operands while filling the block; it stops at the first
 * broken rule and records that cell in ErrorCell. CheckWarnings then looks at an already encoded
 * block for patterns that are allowed but suspicious. GetOperandRange and the encoder share
 * FindOperandKind, so the keypad and the checker agree on what a numeric operand is.
 */
#include "programs/ProgCode.h"

#include "core/access/OperandKind.h"
#include "core/access/WinComms.h"
#include "core/services/ZTQMasterAKeyN.h"
#include "core/store/DBase.h"

#include "platform/Convert.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "platform/ProfileTable.h"
#include "platform/Strings.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Tags and jump addresses must lie in 1..kMaxTag; 0 means none.
constexpr int kMaxTag = 1023;
constexpr int kAbsent = 65535; // the code of a name the dictionary lacks
// Bounds how deep MatchOperand follows "*" group entries, so a long chain of groups ends in a
// refusal rather than deep recursion.
constexpr int kGroupDepth = 16;
// One byte is left for the terminating zero when a title or unit is copied into a ValueRange.
constexpr std::size_t kTitleBytes = sizeof(ValueRange::caption) - 1;
constexpr std::size_t kUnitBytes = sizeof(ValueRange::unit) - 1;

// Operation codes the checker knows by number.
constexpr std::uint16_t kLimitStroke = 768;
constexpr std::uint16_t kJump = 1024;
constexpr std::uint16_t kCompareFirst = 1025;
constexpr std::uint16_t kCompareLast = 1029;
constexpr std::uint16_t kOutput = 1280;
constexpr std::uint16_t kJudge = 305;
constexpr std::int32_t kStrokeOperand = 4128;
// An output step whose operand 1 has all of these bits set is refused with kOutputToInput.
constexpr std::uint32_t kInputPortBits = 0xE000;
// Codes CheckWarnings treats as loop starts: a later jump back to a tag at or before one of them
// raises kInsideBackwardLoop.
constexpr std::uint16_t kLoopCodes[] = {512, 513, 514, 515, 517, 520};

std::string DictionaryFile(std::string_view name) {
    return ShippedFile(name);
}

// A cell read as an integer; 0 when it is not one.
int CellInt(const std::string& text) {
    // So an empty or non-numeric tag or jump cell counts as no tag or no jump.
    return TryStrToInt(text).value_or(0);
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool IsRemark(std::uint16_t tag) {
    return (tag & kRemarkFlag) != 0;
}

// Reinterprets the 32 bits of an operand field as the float a numeric operand is stored as; memcpy
// keeps this within the aliasing rules.
float OperandValue(std::int32_t field) {
    float f;
    std::memcpy(&f, &field, sizeof f);
    return f;
}

// The first key of each value in a section, for decoding numbers to names.
std::unordered_map<std::int32_t, std::string> NamesByValue(const TProfileTable& table,
                                                           std::string_view section) {
    std::unordered_map<std::int32_t, std::string> names;
    if (const ProfileSection* s = table.FindSection(section))
        for (const auto& e : s->entries)
            if (auto v = TryStrToInt(e.value))
                names.emplace(*v, e.key);
    return names;
}

// Kind 0 marks a symbolic operand, decoded through the "oplnd" names, and an unknown symbol gives
// an empty cell. Other kinds are numeric: "#" plus the float with the kind's decimal places, so
// 12.5 with 2 decimals gives "#12.50". A kind without info also gives an empty cell.
std::string OperandText(std::uint8_t kind, std::int32_t field,
                        const std::unordered_map<std::int32_t, std::string>& symbols) {
    if (kind == 0) {
        auto it = symbols.find(field);
        return it == symbols.end() ? std::string() : it->second;
    }
    const OperandKindInfo* info = FindOperandKindInfo(kind);
    if (!info)
        return {};
    return fmt::format("#{:.{}f}", static_cast<double>(OperandValue(field)), info->decimals);
}

// Whether `text` is an operand that section `section` of an operand
// dictionary allows. A group already on the way is not entered again, and
// groups nest at most kGroupDepth deep.
bool MatchOperand(const TProfileTable& dictionary, std::string_view section, std::string_view text,
                  std::vector<const ProfileSection*>& path) {
    const ProfileSection* s = dictionary.FindSection(section);
    // A missing section, the depth limit or a section already on `path` answers false, which cuts
    // cycles between groups.
    if (!s || path.size() >= kGroupDepth || std::find(path.begin(), path.end(), s) != path.end())
        return false;
    path.push_back(s);
    bool allowed = false;
    // Entries are tried in order until one allows the text: a key starting with "#" allows any
    // text starting with "#", a key starting with "*" defers to the section named by its value,
    // and any other key must equal the text exactly.
    for (const auto& e : s->entries) {
        if (StartsWith(e.key, "#"))
            allowed = StartsWith(text, "#");
        else if (StartsWith(e.key, "*"))
            allowed = MatchOperand(dictionary, e.value, text, path);
        else
            allowed = e.key == text;
        if (allowed)
            break;
    }
    // Popping keeps `path` to the current chain only, so a group reached through two separate
    // branches is searched each time.
    path.pop_back();
    return allowed;
}

bool MatchOperand(const TProfileTable& dictionary, std::string_view section,
                  std::string_view text) {
    std::vector<const ProfileSection*> path;
    return MatchOperand(dictionary, section, text, path);
}

// A code whose section has entries needs an operand; Encode uses this to tell a missing operand
// from one that is not taken.
bool HasOperand(const TProfileTable& dictionary, std::string_view section) {
    const ProfileSection* s = dictionary.FindSection(section);
    return s && !s->entries.empty();
}

// The float a numeric operand travels as, when its text is a number whose
// controller integer fits 32 bits (the rounding of the block conversion).
std::optional<float> NumericOperand(std::string_view digits, std::uint8_t kind) {
    const auto v = TryStrToFloat(digits);
    if (!v)
        return std::nullopt;
    const float f = static_cast<float>(*v);
    if (!std::isfinite(f))
        return std::nullopt;
    const double d = f;
    // Rebuilds the controller's integer as the block conversion does: nudged 0.0001 away from
    // zero, scaled by the kind, then truncated. With a scale of 100, "12.5" gives trunc(1250.01) =
    // 1250. Only the range is checked here; the float itself is what gets stored.
    const double scaled = std::trunc((d >= 0 ? d + 0.0001 : d - 0.0001) * OperandScale(kind));
    if (scaled > 2147483647.0 || scaled < -2147483648.0)
        return std::nullopt;
    return f;
}

// The wait dialog of a check, closed on every way out; none when another
// transfer holds it or there are no windows. A check exchanges nothing with
// the controller.
class CheckProgress {
public:
    // A refused or absent dialog leaves p_ null, and every later call then does nothing.
    explicit CheckProgress(TComponent* owner) {
        bool refused = false;
        p_ = TWinComms::OpenWaitDialog(owner, 3, refused);
        if (p_)
            p_->Begin(kProgramSteps);
    }
    ~CheckProgress() {
        if (p_)
            p_->Close();
    }
    // Copying is forbidden so the dialog is closed exactly once.
    CheckProgress(const CheckProgress&) = delete;
    CheckProgress& operator=(const CheckProgress&) = delete;
    void Step() {
        if (p_) {
            // Messages are pumped before each step so the dialog keeps repainting during the long
            // row loops.
            p_->ProcessMessages();
            p_->Step();
        }
    }

private:
    std::unique_ptr<TransferProgress> p_;
};

} // namespace

// Rows outside the grid give all empty cells, and columns past the grid's width stay empty, so
// callers can index all seven columns.
StepCells GridRowCells(const TStringGrid& grid, int row) {
    StepCells cells;
    if (row < 0 || row >= grid.RowCount())
        return cells;
    const int columns = std::min(grid.ColCount(), kProgramColumns);
    for (int c = 0; c < columns; ++c)
        cells[c] = grid.Cells(c, row);
    return cells;
}

void SetProgramToolType(ProgramBlock& block, std::string_view name) {
    // Utf8Prefix cuts at a character boundary; the field is zeroed first so every byte after the
    // name is zero.
    const std::string_view kept = Utf8Prefix(name, sizeof block.Name);
    std::memset(block.Name, 0, sizeof block.Name);
    std::memcpy(block.Name, kept.data(), kept.size());
}

std::string ProgramToolType(const ProgramBlock& block) {
    return FixedFieldText(block.Name, sizeof block.Name);
}

TProgCode::TProgCode(TStringGrid* grid, TComponent* owner) : Grid(grid), Owner(owner) {}

void TProgCode::MarkError(int row, int column) {
    // Row 5, column 3 gives 0x00030005. The checker only marks rows from 1, so a marked cell is
    // never 0, the value meaning none.
    ErrorCell = static_cast<std::uint32_t>(row & 0xFFFF) | static_cast<std::uint32_t>(column) << 16;
}

void TProgCode::Repaint() {
    if (Grid)
        Grid->Invalidate();
}

bool TProgCode::DecodeProgram(const ProgramStep steps[kProgramSteps]) {
    // Without a grid there is nothing to write, and the answer is still true.
    if (!Grid)
        return true;
    const TProfileTable code(DictionaryFile("code.gin"));
    const auto codeNames = NamesByValue(code, "opcd");
    const auto symbols = NamesByValue(code, "oplnd");
    CheckProgress wait(Owner);
    // Row 0 is the header, so step s goes to row s+1, and only as many steps are written as there
    // are rows below the header.
    const int rows = std::min(Grid->RowCount() - 1, kProgramSteps);
    const int columns = std::min(Grid->ColCount(), kProgramColumns);
    for (int s = 0; s < rows; ++s) {
        const ProgramStep& st = steps[s];
        const int r = s + 1;
        StepCells cells;
        // The tag is shown even when the code is unknown; code, operands and jump then stay empty.
        if (st.Tag != 0)
            cells[colTag] = std::to_string(st.Tag);
        // Code 0 or a number missing from "opcd" leaves the rest of the row empty.
        if (auto it = codeNames.find(st.Code); st.Code != 0 && it != codeNames.end()) {
            cells[colCode] = it->second;
            cells[colOperand1] = OperandText(st.Operand1Kind, st.Operand1, symbols);
            cells[colOperand2] = OperandText(st.Operand2Kind, st.Operand2, symbols);
            if (st.Jump != 0)
                cells[colJump] = std::to_string(st.Jump);
        }
        // Every column up to the grid's width is rewritten, so cells without decoded text become
        // empty.
        for (int c = 0; c < columns; ++c)
            Grid->SetCells(c, r, cells[c]);
        wait.Step();
    }
    return true;
}

std::uint8_t TProgCode::FindOperandKind(int column, const StepCells& cells,
                                        const TProfileTable& code) {
    const ProfileSection* rules =
        code.FindSection(column == colOperand1 ? "code_opld1" : "code_opld2");
    if (!rules)
        return 0;
    for (const auto& rule : rules->entries) {
        // Each rule value is a comma list: the kind number first, then prefixes. The first rule in
        // order with a prefix starting the code cell or the operand 1 cell wins, so operand 2's
        // kind can depend on operand 1. A kind outside 0..255 answers 0.
        const std::vector<std::string> items = SplitCommaText(rule.value);
        for (std::size_t i = 1; i < items.size(); ++i) {
            const std::string& prefix = items[i];
            if (prefix.empty())
                continue;
            if (StartsWith(cells[colCode], prefix) || StartsWith(cells[colOperand1], prefix)) {
                const int kind = StrToIntDef(items[0], 0);
                return kind >= 0 && kind <= 0xFF ? static_cast<std::uint8_t>(kind) : 0;
            }
        }
    }
    return 0;
}

bool TProgCode::GetOperandRange(int column, const StepCells& cells, std::string& unit,
                                std::string& title, int& decimals, double& max, double& min) const {
    const TProfileTable code(DictionaryFile("code.gin"));
    const std::uint8_t kind = FindOperandKind(column, cells, code);
    if (kind == 0)
        return false;
    const OperandKindInfo* info = FindOperandKindInfo(kind);
    const std::string section = info ? info->section : "";
    const TProfileTable input(DictionaryFile("input.gin"));
    decimals = input.ReadInteger(section, "dp", 0);
    // A decimals value of kHexDecimals reads the limits as integers, any other as floats, with
    // `def` when the key is absent.
    auto limit = [&](std::string_view key, double def) {
        return decimals == kHexDecimals ? input.ReadInteger(section, key, static_cast<int>(def))
                                        : input.ReadFloat(section, key, def);
    };
    min = limit("min", 0);
    max = limit("max", 0);
    title = std::string(Utf8Prefix(input.ReadString(section, "title", ""), kTitleBytes));
    unit = std::string(Utf8Prefix(input.ReadString(section, "unit", ""), kUnitBytes));
    if (section == "PIO") {
        // A port's width by the suffix of operand 1: ".W" a word, ".B0" a byte.
        const std::string& port = cells[colOperand1];
        const std::size_t dot = port.find('.');
        if (dot != std::string::npos) {
            // Counts the characters after the first dot: "P1.W" has one and takes max16 (65535 by
            // default), "P1.B0" has two and takes max8 (255 by default), more than two answers
            // false. Without a dot the section's own max stays.
            const std::size_t suffix = port.size() - dot - 1;
            if (suffix == 1)
                max = limit("max16", 65535);
            else if (suffix == 2)
                max = limit("max8", 255);
            else if (suffix > 2)
                return false;
        }
    }
    return true;
}

bool TProgCode::GetOperandRange(int column, const StepCells& cells, ValueRange& range) const {
    std::string unit, title;
    int decimals = 0;
    double max = 0, min = 0;
    if (!GetOperandRange(column, cells, unit, title, decimals, max, min))
        return false;
    range.min = min;
    range.max = max;
    range.decimals = decimals;
    // Both fields are zeroed before copying, and title and unit are already cut one byte short of
    // the fields, so a terminating zero always remains.
    std::memset(range.caption, 0, sizeof range.caption);
    std::memcpy(range.caption, title.data(), title.size());
    std::memset(range.unit, 0, sizeof range.unit);
    std::memcpy(range.unit, unit.data(), unit.size());
    return true;
}

int TProgCode::CheckProgram(ProgramBlock& block, bool showAlways) {
    const int result = CheckAndEncode(block);
    // ErrorCell is cleared only on success; a failure keeps the cell CheckAndEncode marked, and
    // Repaint shows either state.
    if (result == 0)
        ErrorCell = 0;
    Repaint();
    if (result != 0 || showAlways)
        ShowProgramMessage(result, "title", 0);
    return result;
}

namespace {

// One operand of a row into its step fields; 0 or the rule it breaks.
struct OperandCheck {
    const TProfileTable& code;
    const TProfileTable& allowed; // oplnd1.gin or oplnd2.gin
    const ToolRecord& tool;
    // Mirrors LoadCheck: when false, values of kind LOAD are not held to the tool.
    bool loadCheck;

    // The bound is symmetric: with a tool stroke maximum of 50, both 60 and -60 give kStrokeLimit
    // while -50 passes. A kind without info is not limited.
    int ToolLimit(std::uint8_t kind, float value) const {
        const OperandKindInfo* info = FindOperandKindInfo(kind);
        const double v = value;
        double bound = 0;
        int error = 0;
        switch (info ? info->limit : OperandLimit::None) {
        case OperandLimit::None:
            return 0;
        case OperandLimit::Load:
            if (!loadCheck)
                return 0;
            bound = tool.TrqInpMax;
            error = progcheck::kLoadLimit;
            break;
        case OperandLimit::Stroke:
            bound = tool.Maxmum_stroke;
            error = progcheck::kStrokeLimit;
            break;
        case OperandLimit::Speed:
            bound = tool.SpdInpMax;
            error = progcheck::kSpeedLimit;
            break;
        }
        return v > bound || v < -bound ? error : 0;
    }

    int Encode(int column, const StepCells& cells, std::int32_t& field, std::uint8_t& kind) const {
        const bool first = column == colOperand1;
        const std::string& text = cells[column];
        // An empty cell is an error only when the code's section in the allowed-operands
        // dictionary lists something; otherwise the operand fields stay zero.
        if (text.empty())
            return HasOperand(allowed, cells[colCode])
                       ? (first ? progcheck::kOperand1Missing : progcheck::kOperand2Missing)
                       : 0;
        if (!MatchOperand(allowed, cells[colCode], text))
            return first ? progcheck::kOperand1NotAllowed : progcheck::kOperand2NotAllowed;
        // Numeric text: its kind comes from the code.gin rules, the number after "#" must pass
        // NumericOperand, and the float's bits go into `field`.
        if (text[0] == '#') {
            kind = TProgCode::FindOperandKind(column, cells, code);
            if (kind == 0)
                return first ? progcheck::kOperand1NoKind : progcheck::kOperand2NoKind;
            const std::optional<float> value =
                NumericOperand(std::string_view(text).substr(1), kind);
            if (!value)
                return first ? progcheck::kOperand1NotNumber : progcheck::kOperand2NotNumber;
            std::memcpy(&field, &*value, sizeof field);
            return ToolLimit(kind, *value);
        }
        // Otherwise the text is a symbol: its "oplnd" value goes into `field` and `kind` stays 0,
        // which DecodeProgram reads back as a symbol.
        const int symbol = code.ReadInteger("oplnd", text, kAbsent);
        if (symbol == kAbsent)
            return first ? progcheck::kOperand1Unknown : progcheck::kOperand2Unknown;
        field = symbol;
        return 0;
    }
};

} // namespace

int TProgCode::CheckAndEncode(ProgramBlock& block) {
    using namespace progcheck;
    const TProfileTable code(DictionaryFile("code.gin"));
    const TProfileTable operands1(DictionaryFile("oplnd1.gin"));
    const TProfileTable operands2(DictionaryFile("oplnd2.gin"));
    // The tool type must be read before the memset below wipes the name field with the rest of the
    // block.
    const std::string toolType = ProgramToolType(block);
    std::memset(&block, 0, sizeof block);
    ToolRecord tool{};
    // An unknown tool answers kNoTool before anything else is checked, and no cell is marked.
    if (!TDBase::LoadToolTableEntry(toolType, &tool))
        return kNoTool;
    if (!Grid)
        return kNoStep;

    CheckProgress wait(Owner);
    // Index 0 stands for the header row and stays empty, so rows[r] and tags[r] match grid rows.
    std::vector<StepCells> rows(kProgramRows);
    std::vector<int> tags(kProgramRows, 0);
    int last = 0;
    for (int r = 1; r < kProgramRows; ++r) {
        rows[r] = GridRowCells(*Grid, r);
        tags[r] = CellInt(rows[r][colTag]);
        // `last` ends as the lowest row with anything in columns tag..jump; a comment alone does
        // not count.
        for (int c = colTag; c <= colJump; ++c)
            if (!rows[r][c].empty())
                last = r;
    }
    // Every row-level failure goes through here so ErrorCell names the cell that broke the rule.
    const auto fail = [this](int row, int column, int error) {
        MarkError(row, column);
        return error;
    };
    const OperandCheck check1{code, operands1, tool, LoadCheck != 0};
    const OperandCheck check2{code, operands2, tool, LoadCheck != 0};

    int used = 0, ends = 0, homes = 0, collectBegins = 0, collectEnds = 0, zeroCals = 0, others = 0;
    bool judged = false;
    for (int r = 1; r < kProgramRows; ++r, wait.Step()) {
        const StepCells& c = rows[r];
        // Grid row r fills step r-1; rows left empty keep the zeroes from the memset.
        ProgramStep& st = block.Steps[r - 1];
        if (std::all_of(c.begin() + colTag, c.begin() + colJump + 1,
                        [](const std::string& s) { return s.empty(); })) {
            // A row empty in columns tag..jump above the last filled row is a gap and fails; empty
            // rows after it are skipped.
            if (r < last)
                return fail(r, colStep, kEmptyRow);
            continue;
        }
        const int t = tags[r];
        // A tag cell with the remark flag set, such as 32769, makes the row a remark: it skips the
        // counting, tag and jump rules below but is still encoded.
        const bool remark = (static_cast<unsigned>(t) & kRemarkFlag) != 0;
        const std::string& op = c[colCode];
        if (!remark) {
            if (op == "end") {
                ++ends;
            } else if (op == "clct") {
                // Only one clct begin is allowed; clct end may repeat.
                if (c[colOperand1] == "begin") {
                    if (collectBegins > 0)
                        return fail(r, colOperand1, kCollectBeginTwice);
                    ++collectBegins;
                } else if (c[colOperand1] == "end") {
                    ++collectEnds;
                }
            } else if (op == "home") {
                ++homes;
            } else if (op == "zero_cal") {
                if (zeroCals > 0)
                    return fail(r, colCode, kZeroCalTwice);
                // zero_cal must come before every end, home, clct or other counted step, and may
                // appear only once.
                if (ends + homes + collectBegins + collectEnds + others > 0)
                    return fail(r, colCode, kZeroCalNotFirst);
                ++zeroCals;
            } else {
                ++others;
            }
            if (t != 0) {
                if (t < 0 || t > kMaxTag)
                    return fail(r, colTag, kTagRange);
                // A duplicate tag is reported on the later row, since each row only looks ahead.
                for (int later = r + 1; later < kProgramRows; ++later)
                    if (tags[later] == t)
                        return fail(later, colTag, kTagTwice);
            }
            const int j = CellInt(c[colJump]);
            if (j != 0) {
                if (j < 0 || j > kMaxTag)
                    return fail(r, colJump, kJumpRange);
                if (!StartsWith(op, "jmp"))
                    return fail(r, colJump, kJumpNotAllowed);
                // The address must equal some row's tag; tags of remark rows carry the flag bit
                // and so never equal an address in 1..kMaxTag.
                if (std::find(tags.begin() + 1, tags.end(), j) == tags.end())
                    return fail(r, colJump, kJumpTarget);
            }
        }
        // This rule also holds for remark rows.
        if (StartsWith(op, "jmp") && c[colJump].empty())
            return fail(r, colJump, kJumpMissing);
        st.Tag = static_cast<std::uint16_t>(t);
        if (!op.empty()) {
            const int value = code.ReadInteger("opcd", op, kAbsent);
            st.Code = static_cast<std::uint16_t>(value);
            // A name missing from "opcd" reads as kAbsent, which fits 16 bits and is caught after
            // the cast. A row with an empty code cell keeps code 0.
            if (st.Code == kAbsent)
                return fail(r, colCode, kUnknownCode);
        }
        // Operand 1 is encoded before operand 2, so the leftmost failure is the one reported.
        if (int e = check1.Encode(colOperand1, c, st.Operand1, st.Operand1Kind))
            return fail(r, colOperand1, e);
        if (int e = check2.Encode(colOperand2, c, st.Operand2, st.Operand2Kind))
            return fail(r, colOperand2, e);
        st.Jump = static_cast<std::uint16_t>(CellInt(c[colJump]));
        // `used` counts every non-empty row, remarks included.
        ++used;
        // Only a numeric limit stroke operand is tested; a symbol's field is not a float.
        if (st.Code == kLimitStroke && st.Operand1Kind != 0 && OperandValue(st.Operand1) < 0.0f)
            return fail(r, colOperand1, kNegativeLimitStroke);
        if (st.Code == kOutput &&
            (static_cast<std::uint32_t>(st.Operand1) & kInputPortBits) == kInputPortBits)
            return fail(r, colOperand1, kOutputToInput);
        // Only a non-remark judge step makes clct begin and end required.
        judged = judged || (!remark && st.Code == kJudge);
    }
    // These whole-program rules mark no cell.
    if (used == 0)
        return kNoStep;
    if (ends == 0)
        return kNoEnd;
    if (homes == 0)
        return kNoHome;
    if (judged && collectBegins == 0)
        return kNoCollectBegin;
    if (judged && collectEnds == 0)
        return kNoCollectEnd;
    return 0;
}

bool TProgCode::CheckWarnings(const ProgramBlock& block, int ask) {
    using namespace progcheck;
    const ProgramStep* steps = block.Steps;
    int warning = 0;
    float limit = 0.0f;
    // The rules run in order, and the first warning found stops the rest.
    for (int i = 0; i < kProgramSteps && warning == 0; ++i) {
        const ProgramStep& s = steps[i];
        if (IsRemark(s.Tag))
            continue;
        // The most recent numeric limit stroke is the limit in force for the steps after it; 0
        // means none yet.
        if (s.Code == kLimitStroke && s.Operand1Kind != 0)
            limit = OperandValue(s.Operand1);
        // With a limit of 30, a stroke compare against 30 or 35 warns and one against 29.9 does
        // not.
        if (limit != 0.0f && s.Code >= kCompareFirst && s.Code <= kCompareLast &&
            (s.Operand1 & 0xFFFF) == kStrokeOperand && OperandValue(s.Operand2) >= limit)
            warning = kCompareBeyondLimit;
    }
    // Warns when no non-remark step is a judge.
    if (warning == 0 && std::none_of(steps, steps + kProgramSteps, [](const ProgramStep& s) {
            return !IsRemark(s.Tag) && s.Code == kJudge;
        }))
        warning = kNoJudge;
    for (std::uint16_t code : kLoopCodes) {
        if (warning != 0)
            break;
        // The set is rebuilt for each loop code and grows as the scan goes, so at step i it holds
        // tags up to and including i; a later jump to one of them goes back across the loop step.
        std::unordered_set<int> tags;
        for (int i = 0; i < kProgramSteps && warning == 0; ++i) {
            if (!IsRemark(steps[i].Tag) && steps[i].Tag != 0)
                tags.insert(steps[i].Tag);
            if (steps[i].Code != code)
                continue;
            for (int k = i + 1; k < kProgramSteps; ++k) {
                const ProgramStep& s = steps[k];
                if (!IsRemark(s.Tag) && s.Code == kJump && tags.count(s.Jump)) {
                    warning = kInsideBackwardLoop;
                    // Row i+1 is the grid row of step i.
                    MarkError(i + 1, colCode);
                    Repaint();
                    break;
                }
            }
        }
    }
    if (warning == 0)
        return true;
    // The notice uses key warning + kNoticeOffset, so 101 becomes 201.
    if (ask == 0) {
        ShowProgramMessage(warning + kNoticeOffset, "WarningTitle", 0);
        return false;
    }
    return ShowProgramMessage(warning, "WarningTitle", 1);
}

bool TProgCode::ShowProgramMessage(int code, std::string_view captionKey, int ask) {
    const TProfileTable messages(DictionaryFile("ProgramErrorMessage.gin"));
    const std::string caption = messages.ReadString("Message", captionKey, "");
    // Texts are keyed by number in the "Message" section; a missing text falls back to key "999",
    // then to a fixed English text.
    std::string text = messages.ReadString("Message", std::to_string(code), "");
    if (text.empty())
        text = messages.ReadString("Message", "999", "");
    if (text.empty())
        text = "Error of unknown";
    // Without an application object no box is shown and the answer is false.
    if (!Application)
        return false;
    const unsigned flags = ask != 0 ? MB_YESNO | MB_ICONQUESTION : MB_OK | MB_ICONWARNING;
    return Application->MessageBox(text, caption, flags) == IDYES;
}
