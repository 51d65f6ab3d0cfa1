// Cost of the write-through profile calls on a settings file of tool-file
// size (four sections, 60 keys), and of the text helpers used per grid row.
#include "platform/DateTime.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/Strings.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Creates a fresh temporary folder holding a settings file of four sections with 15 keys each (60
// keys, CRLF line ends), and removes the folder again on destruction.
struct BenchFile {
    BenchFile() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ndbench.XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place; without a folder there is nothing to measure, so
        // the run aborts.
        if (!mkdtemp(tmpl.data()))
            std::abort();
        dir = tmpl;
        file = dir + "/Tool.gtl";
        std::string text;
        const char* sections[] = {"Tool parametor", "Basic parametor", "Gain parametor",
                                  "Motor parameter"};
        for (const char* s : sections) {
            text += std::string("[") + s + "]\r\n";
            // Values come from std::to_string of k * 1.25, so k = 3 writes "Key3=3.750000".
            for (int k = 0; k < 15; ++k)
                text += "Key" + std::to_string(k) + "=" + std::to_string(k * 1.25) + "\r\n";
        }
        WriteFileBytes(file, text);
    }
    ~BenchFile() {
        std::error_code ec;
        // Uses the error_code overload so that a failed removal cannot throw out of the
        // destructor.
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir, file;
};

void BM_ProfileRead(benchmark::State& state) {
    BenchFile f;
    for (auto _ : state)
        benchmark::DoNotOptimize(GetPrivateProfileString("Motor parameter", "Key14", "", f.file));
}
BENCHMARK(BM_ProfileRead);

void BM_ProfileWrite(benchmark::State& state) {
    BenchFile f;
    int i = 0;
    for (auto _ : state)
        WritePrivateProfileString("Gain parametor", "Key7", std::to_string(++i), f.file);
}
BENCHMARK(BM_ProfileWrite);

void BM_SplitCommaText(benchmark::State& state) {
    // Covers an empty field, a quoted field with doubled quotes, and an unquoted field with a
    // space.
    const std::string line = "12,\"Spindle name\",3.25,,\"say \"\"hi\"\"\",x y,99";
    for (auto _ : state)
        benchmark::DoNotOptimize(SplitCommaText(line));
}
BENCHMARK(BM_SplitCommaText);

void BM_FormatDateTime(benchmark::State& state) {
    const TDateTime v = EncodeDate(2026, 12, 12) + EncodeTime(8, 5, 9, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatDateTime("ddddd hh:nn:ss", v));
}
BENCHMARK(BM_FormatDateTime);

} // namespace

BENCHMARK_MAIN();
