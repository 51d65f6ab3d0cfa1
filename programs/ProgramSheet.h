// What the program files and the clipboard need of a program editor: its
// grid (7 columns, a header row and the 128 steps), the row markers, the
// modified flag, the spindle and program choices, the tool type, the
// current row and the selection.
#pragma once

#include <string>

class TStringGrid;

class ProgramSheet {
public:
    // Row markers: how a row came to be, shown until the next cell selection.
    static constexpr int kMarkerNone = 0;
    static constexpr int kMarkerInserted = 1; // inserted from the clipboard
    static constexpr int kMarkerPasted = 2;   // pasted from the clipboard
    static constexpr int kMarkerMacro = 3;    // inserted by a macro

    virtual ~ProgramSheet() = default;

    virtual TStringGrid* Grid() = 0;
    virtual int RowMarker(int row) const = 0; // row 1..128
    virtual void SetRowMarker(int row, int marker) = 0;
    virtual bool Modified() const = 0;
    virtual void SetModified(bool modified) = 0;
    // Spindle list index: the spindle number 1..32, 0 when several.
    virtual int SpindleIndex() const = 0;
    // Program list index: program number - 1 (0..30); -1 selects nothing.
    virtual int ProgramIndex() const = 0;
    virtual void SetProgramIndex(int index) = 0;
    // The tool type as shown (it may be longer than the 16 bytes a block holds).
    virtual std::string ToolType() const = 0;
    virtual void SetToolType(const std::string& name) = 0;
    // The grid's current row (1..128).
    virtual int CurrentRow() const = 0;
    // The selected rows in the order the user made them; false without a
    // selection.
    virtual bool Selection(int& top, int& bottom) const = 0;
};
