// Program files and the clipboard text of steps.
//
// ".gpg" program data file: "<SP_Program_Header>", then "spindle,program
// index,tool type", then one row line per step 1..128. ".gpc" program
// comment file: "<SP_Program_Comment>", then the comment of each step.
// Clipboard: "ZTQProgramData", then one row line per copied row, every line
// ending with CR LF. A row line is the comma text of the row's seven cells;
// ".gmc" macro files hold row lines only.
#pragma once

#include "programs/ProgCode.h"

#include <string>
#include <string_view>

class ProgramSheet;

inline constexpr char kProgramHeader[] = "<SP_Program_Header>";
inline constexpr char kCommentHeader[] = "<SP_Program_Comment>";
inline constexpr char kClipboardHeader[] = "ZTQProgramData";

enum ProgramClipboardMode { clipCopy = 1, clipCut = 2, clipPaste = 3, clipInsert = 4 };

// The row line of seven cells: a field holding a blank, a comma, a double
// quote or a control character is quoted; every other field as it is.
std::string ProgramRowLine(const StepCells& cells);
// A row line read back: fields after the seventh are ignored, missing ones
// are empty; the tag to jump address fields are trimmed.
StepCells ReadProgramRowLine(std::string_view line);

// Loads a ".gpg" (steps, program choice and tool type) or a ".gpc" (the
// comments) by the path's extension. False, with nothing changed, for any
// other extension, a file that cannot be read, a wrong header or a program
// file shorter than its 130 lines.
bool ProgramFileLoad(ProgramSheet& sheet, const std::string& path);
// ".gpg": the program file and beside it the comment file of the same name;
// ".gpc": the comment file only. Any other extension writes nothing. False
// when a write failed.
bool ProgramFileSave(ProgramSheet& sheet, const std::string& path);
// Copy or cut the selected rows; paste or insert the clipboard's rows at the
// current row. False when there is nothing to do (no selection, no program
// rows on the clipboard).
bool ProgramClipboard(ProgramSheet& sheet, int mode);
