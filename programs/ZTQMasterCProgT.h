// The program editor's trace dialog: steps through the editor's recorded
// step sequence ("Trace") or the controller's record of its last run
// ("TAG Trace"), marking each step in the editor, and saves and loads trace
// files (".dtc", ".dtg"). One at a time (CProgT), owned by its editor.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <string>

class TButton;
class TCheckBox;
class TCProg;
class TOpenDialog;
class TSaveDialog;
class TStatusBar;
class TTimer;

class TCProgT : public TForm {
public:
    static constexpr int kTraceMode = 0;
    static constexpr int kTagTraceMode = 1;

    // A dialog of `mode` on `editor`'s sequences, `count` of them shown.
    TCProgT(TCProg* editor, int mode, int count);
    ~TCProgT() override;

    TButton* Button1 = nullptr; // |< (0)
    TButton* Button2 = nullptr; // < (1)
    TButton* Button3 = nullptr; // > (2)
    TButton* Button4 = nullptr; // >| (3)
    TButton* Button5 = nullptr; // Open (4)
    TButton* Button6 = nullptr; // Save (5)
    TCheckBox* CheckBox_File = nullptr;
    TStatusBar* StatusBar = nullptr; // "Sample", count, "Pointer", position
    TTimer* Timer = nullptr;
    TOpenDialog* OpenDialog = nullptr;
    TSaveDialog* SaveDialog = nullptr;

    void ButtonClick(TObject* Sender);
    void CheckBox_FileClick(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    // Its place in "Forms.gin", as its destruction keeps it.
    void SaveSettings();

    // Saves the editor's recorded sequence of the mode; false (message
    // shown) when the file cannot be written.
    bool WriteTraceFile(const std::string& file);
    // Loads a trace file of the mode into the editor's file sequence; false
    // (message shown) when refused, the sequence left as it was.
    bool ReadTraceFile(const std::string& file);
    // The editor refilled the shown sequence: `count` steps, position 0.
    void SetSequence(int count);

    TCProg* Editor() const { return editor_; }
    int Mode() const { return Tag; }
    int Count() const { return count_; }
    int Position() const { return position_; }

private:
    void ShowPosition();

    TCProg* editor_;
    int count_ = 0;
    int position_ = 0;
};

void BuildCProgT(TCProgT* f);

extern FormRef<TCProgT> CProgT;
