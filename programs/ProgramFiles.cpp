/*
 * Moves the editor's program rows between the grid, files and the clipboard, all as
 * comma-separated text with CR LF line ends. A .gpg program file holds a header line, a
 * "spindle,program index,tool type" line and one row line per step. A .gpc comment file holds a
 * header and one comment per line. Clipboard text starts with its own header line, followed by row
 * lines. Saving a .gpg also writes its .gpc sibling, and both are replaced together.
 */
#include "programs/ProgramFiles.h"

#include "programs/ProgramSheet.h"

#include "platform/Convert.h"
#include "platform/Files.h"
#include "platform/Strings.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Grids.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace {

constexpr char kLineEnd[] = "\r\n";
// The two header lines plus one line per step; a shorter program file is refused.
constexpr int kProgramFileLines = 2 + kProgramSteps;

// Fields with a control character, space, comma, quote or DEL are written quoted so they read back
// as one field.
bool NeedsQuotes(std::string_view field) {
    return std::any_of(field.begin(), field.end(), [](char c) {
        return static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"' || c == 0x7F;
    });
}

// A comment file holds one comment a line.
std::string OneLine(std::string text) {
    // Line breaks become spaces so each comment stays on its own line.
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

bool ReadLines(const std::string& path, TStringList& lines) {
    return FileExists(path) && lines.LoadFromFile(path);
}

int LastRow(const TStringGrid& grid) {
    return std::min(grid.RowCount() - 1, kProgramSteps);
}

void SetRowCells(ProgramSheet& sheet, int row, const StepCells& cells) {
    TStringGrid& grid = *sheet.Grid();
    const int columns = std::min(grid.ColCount(), kProgramColumns);
    // Starts at the tag column, so the step number column is never written here.
    for (int c = colTag; c < columns; ++c)
        grid.SetCells(c, row, cells[c]);
}

// Columns 1..6 and the marker of row `from` onto row `to`.
void CopyRow(ProgramSheet& sheet, int from, int to) {
    SetRowCells(sheet, to, GridRowCells(*sheet.Grid(), from));
    sheet.SetRowMarker(to, sheet.RowMarker(from));
}

void ClearRow(ProgramSheet& sheet, int row) {
    SetRowCells(sheet, row, StepCells{});
    sheet.SetRowMarker(row, ProgramSheet::kMarkerNone);
}

bool LoadProgramFile(ProgramSheet& sheet, const std::string& path) {
    TStringList lines;
    if (!ReadLines(path, lines) || lines.Count() < kProgramFileLines || lines[0] != kProgramHeader)
        return false;
    // "spindle,program index,tool type": the tool type is all after the second comma.
    const std::string& choice = lines[1];
    const std::size_t first = choice.find(',');
    // With "0,3,AB,C" the index is "3" and the tool type "AB,C"; with "0,3" there is no second
    // comma, so the index is all after the first one and the tool type is empty.
    const std::size_t second = first == std::string::npos ? first : choice.find(',', first + 1);
    const std::string index =
        first == std::string::npos ? std::string() : choice.substr(first + 1, second - first - 1);
    const std::string toolType =
        second == std::string::npos ? std::string() : choice.substr(second + 1);
    const std::optional<int> program = TryStrToInt(index);
    // An index that is not a number or lies outside 0..kProgramCount-1 sets -1.
    sheet.SetProgramIndex(program && *program >= 0 && *program < kProgramCount ? *program : -1);
    sheet.SetToolType(toolType);
    const int last = LastRow(*sheet.Grid());
    for (int r = 1; r <= last; ++r)
        SetRowCells(sheet, r, ReadProgramRowLine(lines[r + 1]));
    return true;
}

bool LoadCommentFile(ProgramSheet& sheet, const std::string& path) {
    TStringList lines;
    if (!ReadLines(path, lines) || lines.Count() < 1 || lines[0] != kCommentHeader)
        return false;
    TStringGrid& grid = *sheet.Grid();
    // A shorter comment file is accepted: rows past its last line keep their comments.
    const int last = std::min(LastRow(grid), lines.Count() - 1);
    for (int r = 1; r <= last; ++r)
        grid.SetCells(colComment, r, lines[r]);
    return true;
}

std::string ProgramFileText(ProgramSheet& sheet) {
    const TStringGrid& grid = *sheet.Grid();
    std::string text = std::string(kProgramHeader) + kLineEnd;
    // LoadProgramFile reads the index and tool type back and ignores the spindle field.
    text += fmt::format("{},{},{}", sheet.SpindleIndex(), sheet.ProgramIndex(), sheet.ToolType());
    text += kLineEnd;
    for (int r = 1; r <= kProgramSteps; ++r)
        text += ProgramRowLine(GridRowCells(grid, r)) + kLineEnd;
    return text;
}

std::string CommentFileText(ProgramSheet& sheet) {
    const TStringGrid& grid = *sheet.Grid();
    std::string text = std::string(kCommentHeader) + kLineEnd;
    for (int r = 1; r <= kProgramSteps; ++r)
        text += OneLine(GridRowCells(grid, r)[colComment]) + kLineEnd;
    return text;
}

bool CopyRows(ProgramSheet& sheet, bool cut) {
    int top = 0, bottom = 0;
    if (!sheet.Selection(top, bottom))
        return false;
    const int last = LastRow(*sheet.Grid());
    // The selection may run either way and is clamped into the step rows.
    const int from = std::clamp(std::min(top, bottom), 1, last);
    const int to = std::clamp(std::max(top, bottom), 1, last);
    std::string text = std::string(kClipboardHeader) + kLineEnd;
    for (int r = from; r <= to; ++r)
        text += ProgramRowLine(GridRowCells(*sheet.Grid(), r)) + kLineEnd;
    Clipboard()->SetAsText(text);
    if (cut) {
        const int n = to - from + 1;
        // A cut moves the rows below up by the count: with 128 rows, cutting rows 10..12 copies
        // row 13 onto row 10 and so on up to 128 onto 125, then clears rows 126..128 and their
        // markers.
        for (int r = from; r <= last; ++r) {
            if (r + n <= last)
                CopyRow(sheet, r + n, r);
            else
                ClearRow(sheet, r);
        }
        sheet.SetModified(true);
    }
    return true;
}

bool PasteRows(ProgramSheet& sheet, bool insert) {
    if (!Clipboard()->HasText())
        return false;
    const std::string text = Clipboard()->AsText();
    std::vector<std::string> pieces;
    // Splits on CR LF only; text after the last line end is a piece of its own.
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find(kLineEnd, at);
        pieces.push_back(text.substr(at, end == std::string::npos ? end : end - at));
        if (end == std::string::npos)
            break;
        at = end + 2;
    }
    if (pieces.front() != kClipboardHeader)
        return false;
    // The empty rest after the last line end is no row.
    if (pieces.size() > 1 && pieces.back().empty())
        pieces.pop_back();
    const int last = LastRow(*sheet.Grid());
    const int row = sheet.CurrentRow();
    if (row < 1 || row > last)
        return false;
    // Rows past the last one are dropped: pasting five rows at row 127 of 128 writes two.
    const int n = std::min(static_cast<int>(pieces.size()) - 1, last - row + 1);
    // Shifting starts at the bottom so each source row is read before it is overwritten; rows
    // pushed beyond the last are lost.
    if (insert)
        for (int r = last; r >= row + n; --r)
            CopyRow(sheet, r - n, r);
    for (int i = 0; i < n; ++i) {
        StepCells cells = ReadProgramRowLine(pieces[i + 1]);
        // Pasted comments are trimmed, unlike those read from a program file.
        cells[colComment] = Trim(cells[colComment]);
        SetRowCells(sheet, row + i, cells);
        sheet.SetRowMarker(row + i,
                           insert ? ProgramSheet::kMarkerInserted : ProgramSheet::kMarkerPasted);
    }
    sheet.SetModified(true);
    return true;
}

} // namespace

std::string ProgramRowLine(const StepCells& cells) {
    std::string line;
    for (int c = 0; c < kProgramColumns; ++c) {
        if (c > 0)
            line += ',';
        line += NeedsQuotes(cells[c]) ? QuotedField(cells[c]) : cells[c];
    }
    return line;
}

StepCells ReadProgramRowLine(std::string_view line) {
    const std::vector<std::string> fields = SplitCommaText(line);
    StepCells cells;
    // Missing fields stay empty and fields past the seventh are ignored; only tag..jump are
    // trimmed.
    const int n = std::min(static_cast<int>(fields.size()), kProgramColumns);
    for (int c = 0; c < n; ++c)
        cells[c] = c >= colTag && c <= colJump ? Trim(fields[c]) : fields[c];
    return cells;
}

bool ProgramFileLoad(ProgramSheet& sheet, const std::string& path) {
    if (!sheet.Grid())
        return false;
    // The extension decides the format, in any letter case.
    const std::string kind = LowerCase(ExtractFileExt(path));
    if (kind == ".gpg")
        return LoadProgramFile(sheet, path);
    if (kind == ".gpc")
        return LoadCommentFile(sheet, path);
    return false;
}

bool ProgramFileSave(ProgramSheet& sheet, const std::string& path) {
    if (!sheet.Grid())
        return false;
    const std::string kind = LowerCase(ExtractFileExt(path));
    if (kind != ".gpg" && kind != ".gpc")
        return false;
    const std::string comments = CommentFileText(sheet);
    // A .gpc save writes only the comments.
    if (kind == ".gpc")
        return WriteFileAtomic(path, comments);
    // The program and its comments are replaced together or not at all.
    const std::string program = ProgramFileText(sheet);
    return WriteFilesAtomic({{path, program}, {ChangeFileExt(path, ".gpc"), comments}});
}

bool ProgramClipboard(ProgramSheet& sheet, int mode) {
    if (!sheet.Grid())
        return false;
    switch (mode) {
    case clipCopy:
    case clipCut:
        return CopyRows(sheet, mode == clipCut);
    case clipPaste:
    case clipInsert:
        return PasteRows(sheet, mode == clipInsert);
    default:
        return false;
    }
}
