// What the program tests share: a program folder holding the shipped
// step-code dictionary and a tool table, a small editor stand-in over a
// program grid, and rows written as one comma text each.
#pragma once

#include "programs/ProgCode.h"
#include "programs/ProgramSheet.h"
#include "tests/support/BuildPaths.h"

#include "platform/Paths.h"
#include "platform/ui/Grids.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace progtest {

inline const char* const kDictionaryFiles[] = {
    "code.gin", "opcd.gin", "oplnd1.gin", "oplnd2.gin", "input.gin", "ProgramErrorMessage.gin"};

// A tool table entry for `type` with the given limits and its motor file,
// under "ToolTable" of `folder`.
inline void WriteToolFiles(const std::filesystem::path& folder, const std::string& type,
                           double maxLoad, double maxStroke, int maxSpeed) {
    auto line = [](const std::string& key, const std::string& value) {
        return fmt::format("{:<20},{}\r\n", key, value);
    };
    const auto write = [&folder](const std::string& name, const std::string& text) {
        std::filesystem::create_directories(folder / "ToolTable");
        std::ofstream(folder / "ToolTable" / name, std::ios::binary) << text;
    };
    write("Test.mtr", line("Encoder_type", "2"));
    write(type + ".tlst", line("Tool_type_name", type) + line("Motor_type_file", "Test.mtr") +
                              line("Maxmum_stroke", fmt::format("{}", maxStroke)) +
                              line("TrqInpMax", fmt::format("{}", maxLoad)) +
                              line("SpdInpMax", fmt::format("{}", maxSpeed)));
}

// A fresh executable folder with the shipped dictionary files.
class DictionaryFolder {
public:
    explicit DictionaryFolder(bool withDictionary = true) {
        SetExeDirOverride(dir_.Dir());
        if (withDictionary)
            for (const char* name : kDictionaryFiles)
                std::filesystem::copy_file(std::filesystem::path(ND_SOURCE_DIR) / "data" / name,
                                           dir_.Path(name));
    }
    ~DictionaryFolder() { SetExeDirOverride(""); }
    DictionaryFolder(const DictionaryFolder&) = delete;
    DictionaryFolder& operator=(const DictionaryFolder&) = delete;

    // A tool table entry for `type` with the given limits.
    void WriteTool(const std::string& type, double maxLoad = 50, double maxStroke = 100,
                   int maxSpeed = 300) const {
        WriteToolFiles(dir_.Dir(), type, maxLoad, maxStroke, maxSpeed);
    }
    std::string Write(const std::string& name, const std::string& text) const {
        return dir_.Write(name, text);
    }
    std::string Read(const std::string& name) const { return dir_.Read(name); }
    std::string Path(const std::string& name) const { return dir_ / name; }
    void Remove(const std::string& name) const { std::filesystem::remove(dir_.Path(name)); }

private:
    TempDir dir_;
};

// The program grid of an editor: 7 columns, a header row and 128 steps.
inline std::unique_ptr<TStringGrid> MakeProgramGrid() {
    auto g = std::make_unique<TStringGrid>(nullptr);
    g->SetColCount(kProgramColumns);
    g->SetRowCount(kProgramRows);
    return g;
}

// Splits "a,b,,c" at the commas into six texts; the sixth is the rest.
inline std::vector<std::string> SplitRow(const std::string& text) {
    std::vector<std::string> items(kProgramColumns - 1);
    std::size_t at = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The comment takes the rest, commas and all.
        const std::size_t end = i + 1 < items.size() ? text.find(',', at) : std::string::npos;
        items[i] = text.substr(at, end == std::string::npos ? end : end - at);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return items;
}

// Sets grid rows from 1 on: each text is "tag,code,operand 1,operand 2,jump,comment".
inline void SetRows(TStringGrid& grid, const std::vector<std::string>& rows, int first = 1) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto items = SplitRow(rows[i]);
        for (int c = 1; c < kProgramColumns; ++c)
            grid.SetCells(c, first + static_cast<int>(i), items[c - 1]);
    }
}

// A row's cells 1..6 as "tag,code,operand 1,operand 2,jump,comment".
inline std::string RowText(const TStringGrid& grid, int row) {
    std::string t;
    for (int c = 1; c < kProgramColumns; ++c)
        t += (c > 1 ? "," : "") + grid.Cells(c, row);
    return t;
}

// The editor as the program files and the clipboard see it.
class FakeSheet : public ProgramSheet {
public:
    FakeSheet() : grid_(MakeProgramGrid()), markers_(kProgramRows, 0) {}

    TStringGrid* Grid() override { return grid_.get(); }
    int RowMarker(int row) const override { return markers_.at(row); }
    void SetRowMarker(int row, int marker) override { markers_.at(row) = marker; }
    bool Modified() const override { return modified; }
    void SetModified(bool m) override { modified = m; }
    int SpindleIndex() const override { return spindle; }
    int ProgramIndex() const override { return program; }
    void SetProgramIndex(int index) override { program = index; }
    std::string ToolType() const override { return toolType; }
    void SetToolType(const std::string& name) override { toolType = name; }
    int CurrentRow() const override { return row; }
    bool Selection(int& top, int& bottom) const override {
        top = selectionTop;
        bottom = selectionBottom;
        return selected;
    }

    bool modified = false;
    int spindle = 1;
    int program = 0;
    std::string toolType;
    int row = 1;
    bool selected = false;
    int selectionTop = 0;
    int selectionBottom = 0;

private:
    std::unique_ptr<TStringGrid> grid_;
    std::vector<int> markers_;
};

} // namespace progtest
