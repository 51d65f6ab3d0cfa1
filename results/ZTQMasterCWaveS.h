// "Skip": steps through the waves of the file open in the wave viewer, one
// at a time (first, previous, next, last); each step has the viewer show
// that wave alone and shows its position and result index.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <string>

class TBitBtn;
class TCWave;
class TPanel;

class TCWaveS : public TForm {
public:
    // fileName: the viewer's open file (an index ".ggi" or a single wave
    // ".ggs"); owner: the viewer, which shows the waves; startEntry: the
    // entry shown first (-1 shows nothing until a step).
    TCWaveS(const std::string& fileName, TCWave* owner, int startEntry);

    // Controls (form description in forms/CWaveS.cpp).
    TBitBtn* BitBtn1 = nullptr; // "|<Head" (tag 0)
    TBitBtn* BitBtn2 = nullptr; // "<Prev" (tag 1)
    TBitBtn* BitBtn3 = nullptr; // "Next>" (tag 2)
    TBitBtn* BitBtn4 = nullptr; // "Last>|" (tag 3)
    TBitBtn* BitBtn5 = nullptr; // "Close" (tag 4)
    TPanel* Info = nullptr;     // position
    TPanel* Indx = nullptr;     // result index

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // Its place in "Forms.gin", as the close keeps it.
    void SaveSettings();
    void BitBtnClick(TObject* Sender);

    void SetButtons();
    // Reads the current entry and has the viewer show it (nothing for -1).
    void ShowCurrent();

    int Current() const { return current_; }
    int Last() const { return last_; }
    const std::string& FileName() const { return fileName_; }

private:
    bool IndexFile() const;

    std::string fileName_;
    TCWave* wave_;
    int current_;
    int last_ = -1;
};

// The form description (forms/CWaveS.cpp).
void BuildCWaveS(TCWaveS* f);

extern FormRef<TCWaveS> CWaveS;
