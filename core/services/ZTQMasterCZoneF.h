// "Data select": the modal dialog with which the zone editor picks up to ten
// collected waves of wave index files (".ggi") as reference waves. The user
// opens a file, filters its records by spindle, program and judgement, ticks
// records and adds them to the selection; OK reads the chosen waves into the
// editor's reference wave set.
#pragma once

#include "core/access/Records.h"
#include "core/model/ReferenceWaveSet.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <cstdint>
#include <string>
#include <vector>

class TBitBtn;
class TComboBox;
class TLabel;
class TListItem;
class TListView;
class TOpenDialog;
class TPanel;

class TCZoneF : public TForm {
public:
    // The selection holds at most this many waves (the set's slots).
    static constexpr int kMaxSelection = static_cast<int>(ReferenceWaveSet::kSlots);
    // A full path must fit a slot's path field with its terminator.
    static constexpr std::size_t kMaxPathBytes = sizeof(ReferenceWaveSlot::Path) - 1;

    // Not used: every window has one.
    explicit TCZoneF(TComponent* Owner);
    // The dialog for the zone editor: `spindle` is kept and not used; `set`
    // is rewritten on OK (result 1) and left as it was on Cancel (2).
    static TCZoneF* CreateForZone(int* spindle, ReferenceWaveSet* set, TComponent* owner);

    // Controls (form description in forms/CZoneF.cpp).
    TLabel* Label1 = nullptr; // "SP No.:"
    TComboBox* Sp = nullptr;
    TLabel* Label2 = nullptr; // "Prg No.:"
    TComboBox* Pr = nullptr;
    TLabel* Label3 = nullptr; // "Judge:"
    TComboBox* Jud = nullptr;
    TPanel* Nam = nullptr; // name of the open file
    TListView* ListView1 = nullptr;
    TListView* ListView2 = nullptr;
    TBitBtn* BitBtn1 = nullptr; // Open (tag 0)
    TBitBtn* BitBtn2 = nullptr; // Add (tag 1)
    TBitBtn* BitBtn3 = nullptr; // Delete (tag 2)
    TBitBtn* BitBtn4 = nullptr; // Clear (tag 3)
    TBitBtn* BitBtn5 = nullptr; // OK (tag 4)
    TBitBtn* BitBtn6 = nullptr; // Cancel (tag 5)
    TOpenDialog* OpenDialog1 = nullptr;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void BitBtnClick(TObject* Sender);
    void FilterChange(TObject* Sender);
    void ListView2SelectItem(TObject* Sender, TListItem* Item, bool Selected);

    // One record of the open file.
    struct Entry {
        ResultRecord Result;
        uint32_t Count;  // sample count
        uint32_t Record; // number in the file, from 0
    };

    // Reads the records of a ".ggi" file (a trailing partial record is
    // ignored) and lists them through the filters. False, with the list
    // empty, when the file cannot be read or its path does not fit a slot.
    bool OpenFile(const std::string& path);
    // Lists the records of the open file that pass the three filters,
    // highest record number first.
    void FilterRecords();
    // Rebuilds the selection from the set the dialog was created with.
    void LoadSelection();
    // Writes the selection into the set (see OK); false when it is empty.
    bool StoreSelection();
    // 0 loads, 1 saves the filters and "OpenFileName" in "Forms.gin".
    void LoadSaveSettings(int mode);

    const std::vector<Entry>& Records() const { return records_; }
    const std::string& OpenPath() const { return openPath_; }
    std::string OpenFileName;

private:
    void AddResultColumns(TListItem* item, const ResultRecord& result) const;
    void AddSelectionRow(const ResultRecord& result, const std::string& path, uint32_t record);
    void UpdateDeleteButton();

    int* spindle_ = nullptr;
    ReferenceWaveSet* set_ = nullptr;
    std::vector<Entry> records_;
    std::string openPath_;
};

// The form description (forms/CZoneF.cpp).
void BuildCZoneF(TCZoneF* f);

extern FormRef<TCZoneF> CZoneF;
