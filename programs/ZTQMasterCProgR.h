// "Receive/Del": the programs a spindle holds, with their tool type and the
// date they were transmitted; picks one to receive into the editor or to
// compare with it, and deletes programs in the controller. The backup view
// lists the programs of a backup image instead and picks one to view.
#pragma once

#include "core/access/ControllerRecords.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <cstdint>
#include <memory>

class TBitBtn;
class TComboBox;
class TLabel;
class TListView;
class TPanel;
class TStatusBar;

class TCProgR : public TForm {
public:
    static constexpr int kBackupViewTag = 1000;
    // Modal results: receive (or view) *chosen, compare *chosen, cancelled.
    static constexpr int kReceive = 1;
    static constexpr int kCancel = 2;
    static constexpr int kCompare = 3;

    // The programs of `spindle`; `chosen` gets the program picked.
    TCProgR(TComponent* Owner, int spindle, int* chosen);
    // The programs of a backup image (its blocks, presence flags and dates).
    static TCProgR* CreateBackupView(const BackupImage* image, int* chosen, TComponent* owner);

    // Controls (form description in forms/CProgR.cpp).
    TListView* ListView = nullptr;
    TBitBtn* BitBtn1 = nullptr; // Receive (0)
    TBitBtn* BitBtn2 = nullptr; // Delete (1)
    TBitBtn* BitBtn3 = nullptr; // Check (2); OK in the backup view
    TBitBtn* BitBtn4 = nullptr; // Cancel (3)
    TStatusBar* StatusBar = nullptr;
    TPanel* Panel2 = nullptr; // hidden
    TLabel* Label1 = nullptr; // "SP No.:"
    TComboBox* Sp_ = nullptr;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void BitBtnClick(TObject* Sender);
    void ListViewDblClick(TObject* Sender);

    // Fills the list from the spindle (warning 6 when it cannot be read) or
    // from the backup copy.
    void FillList();

private:
    // What the backup view keeps of the image, in controller form.
    static constexpr int kBlockWords = sizeof(ProgramBlock) / 2;
    struct BackupCopy {
        int16_t Blocks[kProgramCount][kBlockWords];
        int16_t Flags[kProgramCount];
        int16_t Dates[kProgramCount][2];
    };
    TCProgR(TComponent* Owner, int spindle, int* chosen, const BackupImage* image);
    void AddRow(int program, const std::string& toolType, double date);
    // The selected row's program number; 0 without a selection.
    int SelectedProgram() const;
    void Choose(int result);
    void DeleteSelected();

    int spindle_ = 0;
    int* chosen_ = nullptr;
    std::unique_ptr<BackupCopy> backup_;
};

void BuildCProgR(TCProgR* f);

extern FormRef<TCProgR> CProgR;
