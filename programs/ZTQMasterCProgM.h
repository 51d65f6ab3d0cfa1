// The macro dialog of the program editor: the values a macro file leaves
// open ("@Spd", "@Str-1.5", ...) are typed on the keypad, and OK inserts the
// macro's steps at the editor's current row, marked as macro rows.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <string>

class TBitBtn;
class TCProg;
class TEdit;
class TLabel;
class TStringGrid;

class TCProgM : public TForm {
public:
    static constexpr int kFields = 7;
    // The most lines a macro can insert.
    static constexpr int kMaxLines = 128;

    // A dialog for the macro file `path`, inserting at `row` of `editor`
    // (whose grid is `grid`); an unreadable file gives an empty macro.
    TCProgM(int row, TCProg* editor, const std::string& path, TStringGrid* grid);

    // Controls (form description in forms/CProgM.cpp), in the order Spd,
    // Str, Loa, Tim, Pio, Sta, Err.
    TEdit* Spd = nullptr;
    TEdit* Str = nullptr;
    TEdit* Loa = nullptr;
    TEdit* Tim = nullptr;
    TEdit* Pio = nullptr;
    TEdit* Sta = nullptr;
    TEdit* Err = nullptr;
    TLabel* LSpd = nullptr;
    TLabel* LStr = nullptr;
    TLabel* LLoa = nullptr;
    TLabel* LTim = nullptr;
    TLabel* LPio = nullptr;
    TLabel* LSta = nullptr;
    TLabel* LErr = nullptr;
    TLabel* USpd = nullptr;
    TLabel* UStr = nullptr;
    TLabel* ULoa = nullptr;
    TLabel* UTim = nullptr;
    TBitBtn* BitBtn1 = nullptr;        // OK
    TBitBtn* BitBtn2 = nullptr;        // Cancel
    TStringGrid* StringGrid = nullptr; // the macro, hidden

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void EditClick(TObject* Sender);
    void EditKeyPress(TObject* Sender, char& Key);
    void BitBtn1Click(TObject* Sender);

    // The field a placeholder cell names, or -1.
    int FieldOf(const std::string& cell) const;
    // The text of a placeholder cell once `value` is filled in.
    static std::string Replacement(const std::string& cell, const std::string& value);
    TEdit* Field(int i) const;
    int Lines() const { return lines_; }

private:
    int row_;
    TCProg* editor_;
    TStringGrid* editorGrid_;
    int lines_ = 0;
};

void BuildCProgM(TCProgM* f);

extern FormRef<TCProgM> CProgM;
