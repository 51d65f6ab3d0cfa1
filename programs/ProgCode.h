// The step-code dictionary of the program editor: decodes a program into the
// editor's grid, encodes the grid into a program block while checking it,
// looks for suspicious patterns, gives the keypad range of an operand and
// shows the checker's messages.
//
// The dictionary files lie beside the executable: "code.gin" (operation
// codes, symbolic operands and the operand kind rules), "oplnd1.gin" and
// "oplnd2.gin" (the operands each operation code allows), "input.gin" (the
// keypad ranges) and "ProgramErrorMessage.gin" (the messages). Each call
// reads the files it needs once; a missing file reads as empty.
#pragma once

#include "core/access/ControllerRecords.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class TComponent;
class TProfileTable;
class TStringGrid;
struct ValueRange;

// The editor's grid: column 0 the step number, then tag, operation code,
// operand 1, operand 2, jump address and comment; row 0 the header, rows
// 1..128 the steps.
inline constexpr int kProgramColumns = 7;
inline constexpr int kProgramRows = kProgramSteps + 1;
enum ProgramColumn { colStep = 0, colTag, colCode, colOperand1, colOperand2, colJump, colComment };

// The texts of one grid row, columns 0..6.
using StepCells = std::array<std::string, kProgramColumns>;
StepCells GridRowCells(const TStringGrid& grid, int row);

// The tag value's remark flag: the step stays but the checks pass it by.
inline constexpr unsigned kRemarkFlag = 0x8000;

// Puts the tool type into the block's name field: at most 16 bytes, cut
// before a character that would not fit, the rest zero.
void SetProgramToolType(ProgramBlock& block, std::string_view name);
std::string ProgramToolType(const ProgramBlock& block);

// Check results (the message keys of "ProgramErrorMessage.gin").
namespace progcheck {
inline constexpr int kNoEnd = 1;
inline constexpr int kTagRange = 2;
inline constexpr int kJumpRange = 3;
inline constexpr int kJumpTarget = 4;
inline constexpr int kUnknownCode = 5;
inline constexpr int kNoStep = 6;
inline constexpr int kOperand1NotAllowed = 7;
inline constexpr int kOperand2NotAllowed = 8;
inline constexpr int kOperand1Unknown = 9;
inline constexpr int kOperand2Unknown = 10;
inline constexpr int kOperand1NoKind = 11;
inline constexpr int kOperand2NoKind = 12;
inline constexpr int kOperand1Missing = 13;
inline constexpr int kOperand2Missing = 14;
inline constexpr int kJumpMissing = 15;
inline constexpr int kJumpNotAllowed = 16;
inline constexpr int kTagTwice = 19;
inline constexpr int kNoCollectBegin = 20;
inline constexpr int kNoCollectEnd = 21;
inline constexpr int kCollectBeginTwice = 22;
inline constexpr int kLoadLimit = 24;
inline constexpr int kStrokeLimit = 25;
inline constexpr int kSpeedLimit = 26;
inline constexpr int kNegativeLimitStroke = 27;
inline constexpr int kEmptyRow = 28;
inline constexpr int kNoHome = 29;
inline constexpr int kZeroCalNotFirst = 30;
inline constexpr int kZeroCalTwice = 31;
inline constexpr int kOutputToInput = 32;
inline constexpr int kNoTool = 33;
inline constexpr int kOperand1NotNumber = 34; // not a number, or too large to send
inline constexpr int kOperand2NotNumber = 35;
// Warnings: questions as they are, notices at + 100.
inline constexpr int kCompareBeyondLimit = 100;
inline constexpr int kNoJudge = 101;
inline constexpr int kInsideBackwardLoop = 102;
inline constexpr int kNoticeOffset = 100;
} // namespace progcheck

class TProgCode {
public:
    TProgCode(TStringGrid* grid, TComponent* owner);

    // The cell of the last check error: row in bits 0..15, column in bits
    // 16..31; 0 = none.
    std::uint32_t ErrorCell = 0;
    TStringGrid* Grid = nullptr;
    TComponent* Owner = nullptr; // owns the wait dialog
    // 1: values of kind LOAD are held to the tool's maximum load.
    std::int32_t LoadCheck = 1;

    int ErrorRow() const { return static_cast<int>(ErrorCell & 0xFFFF); }
    int ErrorColumn() const { return static_cast<int>(ErrorCell >> 16); }

    // Writes the 128 steps into grid rows 1..128 as text.
    bool DecodeProgram(const ProgramStep steps[kProgramSteps]);
    // Encodes the grid into `block` while checking it; the name field holds
    // the tool type on entry and is cleared like the rest of the block.
    // Shows the message when the result is not 0 or `showAlways` is set.
    // Answers 0 or the first broken rule (progcheck).
    int CheckProgram(ProgramBlock& block, bool showAlways);
    // The warning rules on an encoded block. `ask` 0: the first warning is
    // shown as a notice and the answer is false; otherwise it is asked and
    // the answer is Yes. True without a warning.
    bool CheckWarnings(const ProgramBlock& block, int ask);
    // The message box of `code`, captioned with the text of `captionKey`;
    // `ask` not 0: a Yes/No question. True only for Yes.
    bool ShowProgramMessage(int code, std::string_view captionKey, int ask);
    void SetLoadCheck(int flag) { LoadCheck = flag; }

    // The keypad range of the numeric operand in `column` (3 or 4) of a row;
    // false when that operand takes no number. Title and unit come cut to
    // what a ValueRange holds.
    bool GetOperandRange(int column, const StepCells& cells, std::string& unit, std::string& title,
                         int& decimals, double& max, double& min) const;
    bool GetOperandRange(int column, const StepCells& cells, ValueRange& range) const;
    // The kind of a numeric operand in `column` (3 or 4) by the rules of
    // "code.gin"; 0 when no rule applies.
    static std::uint8_t FindOperandKind(int column, const StepCells& cells,
                                        const TProfileTable& code);

private:
    int CheckAndEncode(ProgramBlock& block);
    void MarkError(int row, int column);
    void Repaint();
};
