// The checker on a full program of 128 steps against a dictionary of 999
// operation codes (the shipped files with generated codes before the
// shipped ones), and the decoding of the same block into the grid.
#include "programs/ProgCode.h"

#include "platform/Paths.h"
#include "platform/ui/Grids.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

constexpr int kCodes = 999;
constexpr int kShippedCodes = 25;

// Binary mode keeps the CRLF line ends, which the section search in Folder depends on.
std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Folder {
    Folder() {
        // Points executable-directory lookups at the temporary folder; the destructor resets the
        // override to an empty path.
        SetExeDirOverride(temp.Dir());
        const std::filesystem::path data = std::filesystem::path(ND_SOURCE_DIR) / "data";
        std::string generatedCodes, generatedOperands;
        for (int i = 0; i < kCodes - kShippedCodes; ++i) {
            // 999 - 25 = 974 generated codes, numbered from 2000; for i = 7 this gives
            // "gen_op007=2007".
            generatedCodes += fmt::format("gen_op{:03d}={}\r\n", i, 2000 + i);
            generatedOperands += fmt::format("[gen_op{:03d}]\r\n#Value=\r\n*Ports=Ports\r\n", i);
        }
        std::string code = ReadText(data / "code.gin");
        // Inserts the generated codes directly after the 8-character "[opcd]\r\n" header; if that
        // header is missing, find yields npos and replace throws std::out_of_range.
        code.replace(code.find("[opcd]\r\n"), 8, "[opcd]\r\n" + generatedCodes);
        Write("code.gin", code);
        // The generated operand sections come before the shipped ones, so lookups of the shipped
        // codes must scan past all 974 of them.
        Write("oplnd1.gin", generatedOperands + ReadText(data / "oplnd1.gin"));
        Write("oplnd2.gin", generatedOperands + ReadText(data / "oplnd2.gin"));
        for (const char* name : {"input.gin", "ProgramErrorMessage.gin"})
            Write(name, ReadText(data / name));
        auto line = [](const char* key, const char* value) {
            // The key is left-aligned in a 20-character field and followed by a comma and the
            // value.
            return fmt::format("{:<20},{}\r\n", key, value);
        };
        Write("ToolTable/M.mtr", line("Encoder_type", "2"));
        Write("ToolTable/Press.tlst", line("Motor_type_file", "M.mtr") +
                                          line("Maxmum_stroke", "100") + line("TrqInpMax", "50") +
                                          line("SpdInpMax", "300"));
    }
    ~Folder() { SetExeDirOverride(""); }
    void Write(const std::string& name, const std::string& text) const { temp.Write(name, text); }
    TempDir temp;
};

// 128 steps that pass every rule: each row has its operands looked up, a
// tag, and the last rows jump back.
void FillProgram(TStringGrid& grid) {
    const char* const body[] = {",mov,#10.50,#20.00,,",   ",prs_ld,LoadTbl3,#5.00,,",
                                ",prs_st,#12.00,#3.00,,", ",keep_ld,#1.50,#100,,",
                                ",out,OUT.B0,#5,,",       ",wait,#100,,,"};
    std::vector<std::string> rows = {",zero_cal,,,,", ",home,,,,", ",clct,begin,,,"};
    // Three fixed opening rows, then numbered rows cycling the six bodies until 124 rows exist,
    // then four closing rows: 128 entries, and the loop below reads indices 0 to kProgramSteps -
    // 1.
    for (int i = 0; rows.size() < 124; ++i)
        rows.push_back(fmt::format("{}{}", i + 1, body[i % 6]));
    rows.insert(rows.end(),
                {",judge,JT1,,,", ",clct,end,,,", ",jmp_gt,stroke,#30.00,1,", ",end,,,,"});
    for (int r = 0; r < kProgramSteps; ++r) {
        const std::string& t = rows[r];
        std::size_t at = 0;
        // Takes the first five comma-separated fields into columns 1 to 5 of grid row r + 1, so
        // ",mov,#10.50,#20.00,," fills "", "mov", "#10.50", "#20.00", "" and drops the sixth
        // field.
        for (int c = 1; c <= 5; ++c) {
            const std::size_t end = t.find(',', at);
            grid.SetCells(c, r + 1, t.substr(at, end - at));
            at = end + 1;
        }
    }
}

struct Setup {
    // Members are constructed in declaration order, so the folder override is in place first and
    // the grid exists before TProgCode is handed grid.get().
    Setup() : grid(std::make_unique<TStringGrid>(nullptr)), code(grid.get(), nullptr) {
        grid->SetColCount(kProgramColumns);
        grid->SetRowCount(kProgramRows);
        FillProgram(*grid);
    }
    Folder folder;
    std::unique_ptr<TStringGrid> grid;
    TProgCode code;
};

void BM_CheckFullProgram(benchmark::State& state) {
    Setup s;
    ProgramBlock block{};
    for (auto _ : state) {
        SetProgramToolType(block, "Press");
        // Any nonzero result counts as a failure, and the loop stops right after reporting it.
        if (s.code.CheckProgram(block, false) != 0) {
            state.SkipWithError("the program does not pass the check");
            break;
        }
        benchmark::DoNotOptimize(block);
    }
}
BENCHMARK(BM_CheckFullProgram)->Unit(benchmark::kMillisecond);

void BM_DecodeFullProgram(benchmark::State& state) {
    Setup s;
    ProgramBlock block{};
    SetProgramToolType(block, "Press");
    // The check runs once before timing, and the decode loop then works on the block.Steps it
    // produced.
    if (s.code.CheckProgram(block, false) != 0) {
        state.SkipWithError("the program does not pass the check");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(s.code.DecodeProgram(block.Steps));
}
BENCHMARK(BM_DecodeFullProgram)->Unit(benchmark::kMillisecond);

} // namespace
