// "Backup": the whole setting memory of a spindle received into the window,
// saved as a backup file (".gbk") and opened again, restored to one spindle
// or a chosen set, checked word by word against a spindle, and shown in
// parts through the read-only views of the other windows.
#pragma once

#include "core/access/ControllerRecords.h"
#include "platform/Strings.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct BackupRestoreOutcome;
class TBitBtn;
class TComboBox;
class TGroupBox;
class TLabel;
class TOpenDialog;
class TPanel;
class TSaveDialog;

// A backup file: the 28-byte header and the image, little-endian.
struct BackupFile {
    static constexpr const char* kText = "ZTQ_LG_BACKUP";
    static constexpr int32_t kVersion = 100;
    char Text[24];   // kText, the rest zero
    int32_t Version; // kVersion
    BackupImage Image;
};
static_assert(sizeof(BackupFile) == 129180);
static_assert(offsetof(BackupFile, Version) == 24 && offsetof(BackupFile, Image) == 28);
static_assert(std::endian::native == std::endian::little, "the file is written as it lies");

class TCBack : public TForm {
public:
    explicit TCBack(TComponent* Owner);

    TLabel* Label1 = nullptr;       // "Receive spindle:"
    TComboBox* RSNo = nullptr;      // "01" .. "32"
    TLabel* Label2 = nullptr;       // "Transmit spindle:"
    TComboBox* TSNo = nullptr;      // "Select", "01" .. "32"
    TLabel* Label3 = nullptr;       // "File name:"
    TPanel* Nam = nullptr;          // the opened file's name
    TBitBtn* BitBtn1 = nullptr;     // Open (1)
    TBitBtn* BitBtn2 = nullptr;     // Save (2), after a receive
    TBitBtn* BitBtn3 = nullptr;     // Transmit (3), at user level 1, after a receive or open
    TBitBtn* BitBtn4 = nullptr;     // Receive (4)
    TBitBtn* BitBtn5 = nullptr;     // Close (5)
    TBitBtn* BitBtn6 = nullptr;     // Check (0), after a receive or open
    TGroupBox* GroupBox1 = nullptr; // "View"
    TBitBtn* BitBtn7 = nullptr;     // Tool (6)
    TBitBtn* BitBtn8 = nullptr;     // Program (7)
    TBitBtn* BitBtn9 = nullptr;     // Table (8)
    TBitBtn* BitBtn10 = nullptr;    // Judge (9)
    TBitBtn* BitBtn11 = nullptr;    // Zone (10)
    TBitBtn* BitBtn12 = nullptr;    // Others (11)
    TOpenDialog* OpenDialog = nullptr;
    TSaveDialog* SaveDialog = nullptr;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void ComboBoxChange(TObject* Sender);
    void BitBtnClick(TObject* Sender);

    void Receive();
    void Transmit();
    void Check();
    bool LoadBackupFile();
    void SaveBackupFile();
    // Compares the window's image with a spindle's under "BackupCheck.gls":
    // fills ResultList with the regions that hold differences and writes
    // every differing word to "BackupErrorAddress.txt". True when no
    // counted word differs. `cancelled` tells whether Cancel cut it short.
    bool CheckBackupImage(const BackupImage& window, const BackupImage& spindle,
                          bool* cancelled = nullptr);

    const BackupImage& Image() const { return *image_; }
    // The spindles a transmit goes to when "Select" is chosen (flag k is
    // spindle k + 1).
    uint32_t TargetFlags[32] = {};
    // Lines "\"name\",count" of the last check.
    TStringList ResultList;
    std::string FileOpenFolder;
    // 0 loads, 1 saves the window's entries of "Forms.gin".
    void TransferFormSettings(int mode);

private:
    // Receives the spindle of RSNo: 0 done, 1 cancelled, 2 failure.
    int ReceiveInto(BackupImage* image);
    void EnableViews();
    void ShowTool();
    void ShowProgram();
    void ShowTables();
    void ShowJudges();
    void ShowZones();
    void ShowOthers();
    void ShowDisagreements();

    std::unique_ptr<BackupImage> image_;
    // A transfer or check runs: the window stays open and ignores buttons.
    bool busy_ = false;
};

void BuildCBack(TCBack* f);

// The text of the one warning that ends a restore that did not finish
// (`result` 1 cancelled, 2 failure): why it stopped, then the chosen
// spindles restored, the one left partly restored and those never reached,
// each on a line of its own when there are any.
std::string RestoreStopText(int result, const BackupRestoreOutcome& outcome);

extern FormRef<TCBack> CBack;
