// "Automatic generation": a wizard that builds a press program for a chosen
// tool without writing steps by hand. Page 0 picks the tool type (whose
// maxima bound every value), the program number and the judge table; then a
// course and a kind of press work lead to one value page. From there the
// wizard generates the program from a template into a new editor, fills one
// item of the judge table window, or puts the page's positions and loads
// into the value table window. It sends nothing to the controller itself.
#pragma once

#include "core/access/ControllerRecords.h"
#include "core/services/ZTQMasterAKeyN.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <array>
#include <string>
#include <vector>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TEdit;
class TImage;
class TLabel;
class TPageControl;
class TPanel;
class TSpeedButton;
class TTabSheet;

namespace wizard {
inline constexpr int kPages = 17;
// Page indices.
enum Page {
    pgInitial = 0,
    pgCourse,
    pgSimpleMenu,
    pgGeneralMenu,
    pgProofreadingMenu,
    pgSimpleLoad,
    pgSimpleStroke,
    pgGeneralLoad,
    pgGeneralLoadA,
    pgGeneralStroke,
    pgGeneralStrokeA,
    pgGeneralPosition,
    pgGeneralPositionA,
    pgGeneralConstancy,
    pgProofreadingLoad,
    pgProofreadingStroke,
    pgProofreadingBacklash,
};
// Tags of the value controls.
inline constexpr int kTagSpeed = 0;
inline constexpr int kTagPosition = 1;
inline constexpr int kTagLoad = 2;
inline constexpr int kTagTime = 3;
inline constexpr int kTagFirstTable = 10;
inline constexpr int kTagInOut = 11;
// Tags of the buttons.
enum Button { bnBack = 0, bnNext, bnJudge, bnTables, bnCancel, bnTool };
// Messages.
inline constexpr int kToolNotFound = 9;
inline constexpr int kZeroSpeed = 141;
inline constexpr int kAskTables = 142;
inline constexpr int kTablesSkipped = 143;

inline bool IsGeneralPage(int page) {
    return page >= pgGeneralLoad && page <= pgGeneralConstancy;
}
// The keypad range of a value Tag before the tool limits.
ValueRange BaseRange(int tag);
} // namespace wizard

class TCAPrg : public TForm {
public:
    explicit TCAPrg(TComponent* Owner);

    TPageControl* PageControl1 = nullptr;
    std::array<TTabSheet*, wizard::kPages> Sheets{};
    // Page 0.
    TPanel* Initial_ToolType = nullptr;
    TBitBtn* BitBtn10 = nullptr; // "..." (Tag 5)
    TEdit* Initial_MaxLoad = nullptr;
    TEdit* Initial_MaxStroke = nullptr;
    TEdit* Initial_MaxSpeed = nullptr;
    TComboBox* Initial_ProgramNo = nullptr;
    TComboBox* Initial_JudgeTable = nullptr;
    TComboBox* HiddenToolType = nullptr; // "_Initial_ToolType", never shown
    // Pages 1..4.
    TSpeedButton* Course_Simple = nullptr;
    TSpeedButton* Course_General = nullptr;
    TSpeedButton* Course_Proofreading = nullptr;
    TSpeedButton* SimpleMenu_Load = nullptr;
    TSpeedButton* SimpleMenu_Strk = nullptr;
    TSpeedButton* GeneralMenu_Load = nullptr;
    TSpeedButton* GeneralMenu_Strk = nullptr;
    TSpeedButton* GeneralMenu_Position = nullptr;
    TSpeedButton* GeneralMenu_Constant = nullptr;
    TCheckBox* GeneralMenu_Approach = nullptr;
    TSpeedButton* ProofreadingMenu_Load = nullptr;
    TSpeedButton* ProofreadingMenu_Strk = nullptr;
    TSpeedButton* ProofreadingMenu_Backlash = nullptr;
    // The pictures of pages 7..13.
    std::array<TImage*, 7> Images{};
    // The buttons under the pages.
    TPanel* Panel1 = nullptr;
    TBitBtn* BitBtn1 = nullptr; // "Back" (0)
    TBitBtn* BitBtn2 = nullptr; // "Next" (1)
    TBitBtn* BitBtn3 = nullptr; // "Judge Table" (2)
    TBitBtn* BitBtn4 = nullptr; // "Program Table" (3)
    TBitBtn* BitBtn5 = nullptr; // "Cancel" (4)

    // The spindle of the judge and table windows (1..32).
    int DefaultSpindleNo = 1;
    // Table choices of pages 7..13 (absent ones null).
    std::array<std::array<TComboBox*, 3>, wizard::kPages> PositionTables{};
    std::array<std::array<TComboBox*, 3>, wizard::kPages> LoadTables{};

    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void BitBtnClick(TObject* Sender);
    void EditClick(TObject* Sender);
    void EditKeyPress(TObject* Sender, char& Key);
    void GeneralMenuClick(TObject* Sender);
    void TableChoiceChange(TObject* Sender);

    int CurrentPage() const;
    void ShowWizardPage(int page);
    void ApplyToolLimits(const ToolRecord& tool);
    // The change rule of a first table choice (Tag 10).
    void ApplyTableChoice(TComboBox* changed);
    // The keypad range of an edit's Tag with the tool maxima applied.
    ValueRange EditRange(int tag) const;

    void GoBack();
    void GoNext();
    void Generate();
    void PickTool();
    void OpenJudgeTable();
    void OpenValueTables();

    // Windows the wizard opened and owns (editors, judge and table windows).
    std::vector<TForm*> OwnedWindows() const;

    // What the close keeps in "Forms.gin": the place, the spindle, the tool
    // type and the fields' contents.
    void StoreControls();

private:
    void RestoreControls();
    // The spindle chosen in the spindle dialog; false when cancelled.
    bool AskSpindle();
    // The keypad on the edit's range and text; a result becomes its text.
    void RunEditKeypad(TEdit* edit);
};

// "Spindle select": a list of the 32 spindles.
class TCAPrgS : public TForm {
public:
    explicit TCAPrgS(TComponent* Owner);
    // Selects *spindle and writes the chosen one through the pointer on OK.
    static TCAPrgS* CreateForSpindle(TComponent* Owner, int* spindle);

    TLabel* Label1 = nullptr;
    TComboBox* Sp = nullptr;
    TBitBtn* BitBtn1 = nullptr; // OK
    TBitBtn* BitBtn2 = nullptr; // Cancel

    void FormClose(TObject* Sender, TCloseAction& Action);

private:
    int* spindle_ = nullptr;
};

void BuildCAPrg(TCAPrg* f);
void BuildCAPrgS(TCAPrgS* f);

extern FormRef<TCAPrg> CAPrg;
