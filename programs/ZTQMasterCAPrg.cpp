/*
 * Runs the automatic generation wizard form and its spindle dialog. The constructor builds the
 * controls and reloads the spindle, tool type, field contents and window place kept in the forms
 * file. It then opens page 0 with Next disabled until a tool's limits have been applied. Each
 * button goes through BitBtnClick by its Tag: GoNext and GoBack choose pages by the pressed speed
 * buttons, and Next on a value page runs Generate. The judge and table buttons first ask for a
 * spindle through TCAPrgS, then replace any open window of that kind with one owned by the wizard
 * and filled from the current page. The settings are written back only once the close query lets
 * the wizard go.
 */
#include "programs/ZTQMasterCAPrg.h"

#include "core/services/Language.h"
#include "core/services/WindowKit.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/Profile.h"
#include "platform/ui/UI.h"
#include "programs/WizardFill.h"
#include "programs/ZTQMasterCJudg.h"
#include "programs/ZTQMasterCTabl.h"

#include <cstring>

FormRef<TCAPrg> CAPrg;

using namespace wizard;

namespace {

// Section of the forms and language files under which the wizard keeps its settings and texts.
constexpr const char* kAPrgSection = "CAPrg";

// Window sizes (client area): the page control's tab height is taken off
// the minimum and maximum heights.
constexpr int kTabHeight = 14;
constexpr int kMinWidth = 329;
constexpr int kMinHeight = 290;
constexpr int kMaxWidth = 775;
constexpr int kMaxHeight = 574;
// Width of the Simple and Proofreading load or stroke pages, which keep the minimum height.
constexpr int kValueWidth = 418;

std::string Display(const std::string& format, double value) {
    return kit::FormatValue(format, value);
}

// With no message window, the warning is dropped.
void APrgWarn(int message) {
    if (Msge)
        Msge->ShowWarningMessage(message);
}

// Compares pointers, so only the very same control matches.
bool IsOneOf(const TComponent* c, std::initializer_list<const TComponent*> list) {
    for (const TComponent* x : list)
        if (c == x)
            return true;
    return false;
}

} // namespace

namespace wizard {

ValueRange BaseRange(int tag) {
    struct Row {
        double min, max;
        int decimals;
        const char* caption;
        const char* unit;
    };
    // Indexed by the value Tags 0..3: speed, position (stroke), load and time.
    static constexpr Row rows[4] = {{-500, 500, 2, "Speed", "mm/s"},
                                    {0, 999.99, 2, "Stroke", "mm"},
                                    {-2000, 2000, 2, "Load", "kN"},
                                    {0, 30000, 0, "Time", "ms"}};
    // Any other Tag, such as the table choices' 10, falls back to the time row: 0..30000 with no
    // decimals.
    const Row& r = rows[tag >= 0 && tag < 4 ? tag : kTagTime];
    // Value-initialised, so the strncpy copies below, which stop one short of each array, stay
    // terminated.
    ValueRange range{};
    range.min = r.min;
    range.max = r.max;
    range.decimals = r.decimals;
    std::strncpy(range.caption, r.caption, sizeof range.caption - 1);
    std::strncpy(range.unit, r.unit, sizeof range.unit - 1);
    return range;
}

} // namespace wizard

TCAPrg::TCAPrg(TComponent* Owner) : TForm(Owner) {
    BuildCAPrg(this);
    const std::string forms = FormsFile();
    const int spindle = GetPrivateProfileInt(kAPrgSection, "DefaultSpindleNo", 1, forms);
    // A stored spindle outside 1..32 falls back to 1.
    DefaultSpindleNo = spindle >= 1 && spindle <= 32 ? spindle : 1;
    const std::string toolType =
        GetPrivateProfileString(kAPrgSection, "Initial_ToolType", "", forms);
    Initial_ToolType->SetCaption(toolType);
    if (Language)
        Language->TranslateForm(this);
    for (int i = 0; i < kPages; ++i) {
        // Tabs are hidden, so only the buttons change pages. Each page's translated title goes
        // into its sheet's Hint, which ShowWizardPage shows as the caption; an empty title leaves
        // the Hint as built.
        Sheets[i]->SetTabVisible(false);
        const std::string title =
            Language ? Language->GetText(kAPrgSection, "TabCaption" + std::to_string(i), "") : "";
        if (!title.empty())
            Sheets[i]->SetHint(title);
    }
    // Program numbers 01..31, so ItemIndex is the number minus 1.
    for (int n = 1; n <= 31; ++n)
        Initial_ProgramNo->Items()->Add(Format("%2.2d", n));
    Initial_ProgramNo->SetItemIndex(0);
    // Runs after the program list is filled, so that a stored index within 0..30 is kept rather
    // than reset to 0.
    RestoreControls();
    // Images 0..6 show the General pages 7..13.
    for (int i = 0; i < 7; ++i)
        Images[i]->Picture()->LoadFromFile(WizardPicturePath(pgGeneralLoad + i));
    // Next stays disabled until ApplyToolLimits runs for a found or picked tool.
    BitBtn2->SetEnabled(false);
    ShowWizardPage(pgInitial);
    SetFormStyle(fsMDIChild);
    Show();
    RestorePlacement(this, kAPrgSection);
    // A stored tool type is looked up again; if the table no longer has it, warning 9 is shown and
    // Next stays disabled.
    if (!toolType.empty()) {
        ToolRecord tool{};
        if (TDBase::LoadToolTableEntry(toolType, &tool))
            ApplyToolLimits(tool);
        else
            APrgWarn(kToolNotFound);
    }
}

void TCAPrg::RestoreControls() {
    const std::string forms = FormsFile();
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent* c = Components(i);
        // The three maxima come from the tool record and are not kept, and the Approach box is
        // left as built.
        if (IsOneOf(c,
                    {Initial_MaxLoad, Initial_MaxStroke, Initial_MaxSpeed, GeneralMenu_Approach}))
            continue;
        const std::string& name = c->Name();
        if (auto* edit = dynamic_cast<TEdit*>(c)) {
            edit->SetText(GetPrivateProfileString(kAPrgSection, name, edit->Text(), forms));
        } else if (auto* list = dynamic_cast<TComboBox*>(c)) {
            // A stored index outside the list's items selects the first item.
            const int index = GetPrivateProfileInt(kAPrgSection, name, 0, forms);
            list->SetItemIndex(index >= 0 && index < list->Items()->Count() ? index : 0);
        } else if (auto* box = dynamic_cast<TCheckBox*>(c)) {
            box->SetChecked(GetPrivateProfileInt(kAPrgSection, name, 0, forms) != 0);
        }
    }
}

void TCAPrg::StoreControls() {
    const std::string forms = FormsFile();
    // Writes the same keys that the constructor and RestoreControls read, skipping the same four
    // controls.
    SavePlacement(this, kAPrgSection);
    WritePrivateProfileString(kAPrgSection, "DefaultSpindleNo", IntToStr(DefaultSpindleNo), forms);
    WritePrivateProfileString(kAPrgSection, "Initial_ToolType", Initial_ToolType->Caption(), forms);
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent* c = Components(i);
        if (IsOneOf(c,
                    {Initial_MaxLoad, Initial_MaxStroke, Initial_MaxSpeed, GeneralMenu_Approach}))
            continue;
        const std::string& name = c->Name();
        if (auto* edit = dynamic_cast<TEdit*>(c))
            WritePrivateProfileString(kAPrgSection, name, edit->Text(), forms);
        else if (auto* list = dynamic_cast<TComboBox*>(c))
            WritePrivateProfileString(kAPrgSection, name, IntToStr(list->ItemIndex()), forms);
        else if (auto* box = dynamic_cast<TCheckBox*>(c))
            WritePrivateProfileString(kAPrgSection, name, box->Checked() ? "1" : "0", forms);
    }
}

std::vector<TForm*> TCAPrg::OwnedWindows() const {
    std::vector<TForm*> out;
    // Every form among the wizard's components, whether visible or not.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* f = dynamic_cast<TForm*>(Components(i)))
            out.push_back(f);
    return out;
}

void TCAPrg::FormCloseQuery(TObject*, bool& CanClose) {
    // The editors, judge and table windows the wizard opened close the way
    // they always do (asking for a changed program) before the wizard goes;
    // its own destruction would delete them without a question.
    for (TForm* w : OwnedWindows())
        if (w->Visible())
            w->Close();
    // Lets each window's close run, including any question it asks, before checking what is still
    // open.
    Application->ProcessMessages();
    // A window that is still visible refused to close, so the wizard stays and nothing is stored.
    for (TForm* w : OwnedWindows())
        if (w->Visible()) {
            CanClose = false;
            return;
        }
    StoreControls();
}

void TCAPrg::FormClose(TObject*, TCloseAction& Action) {
    // The wizard frees itself once closed.
    Action = caFree;
}

int TCAPrg::CurrentPage() const {
    return PageControl1->ActivePageIndex();
}

void TCAPrg::ShowWizardPage(int page) {
    // An out-of-range page is ignored and the current page stays.
    if (page < 0 || page >= kPages)
        return;
    PageControl1->SetActivePageIndex(page);
    SetCaption(Sheets[page]->Hint());
    // Page 0 has no Back button.
    BitBtn1->SetVisible(page != pgInitial);
    // Page 0, the course page, the menus and Backlash keep the minimum size and show neither the
    // Judge nor the Table button.
    int width = kMinWidth;
    int height = kMinHeight - kTabHeight;
    bool judge = false, tablesButton = false;
    if (page == pgSimpleLoad || page == pgSimpleStroke || page == pgProofreadingLoad ||
        page == pgProofreadingStroke) {
        width = kValueWidth;
        judge = true;
    } else if (IsGeneralPage(page)) {
        width = kMaxWidth;
        height = kMaxHeight - kTabHeight;
        judge = tablesButton = true;
        // Entering a General page resets all its position and load choices to none.
        for (auto* list : {&PositionTables[page], &LoadTables[page]})
            for (TComboBox* box : *list)
                if (box)
                    box->SetItemIndex(0);
    }
    BitBtn3->SetVisible(judge);
    BitBtn4->SetVisible(tablesButton);
    SetClientWidth(width);
    SetClientHeight(height);
    // Visible buttons are packed from the left, 6 pixels apart, so hidden ones leave no gap.
    int left = 8;
    for (TBitBtn* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5}) {
        if (!b->Visible())
            continue;
        b->SetLeft(left);
        left += b->Width() + 6;
    }
}

void TCAPrg::ApplyToolLimits(const ToolRecord& tool) {
    const std::string load = DBase ? DBase->LoadFormat : std::string("%1.2f");
    const std::string stroke = DBase ? DBase->StrokeFormat : std::string("%1.2f");
    const std::string speed = DBase ? DBase->SpeedFormat : std::string("%1.2f");
    Initial_MaxLoad->SetText(Display(load, tool.TrqInpMax));
    Initial_MaxStroke->SetText(Display(stroke, tool.Maxmum_stroke));
    // The speed maximum is cut to a 16-bit unsigned whole number before display.
    Initial_MaxSpeed->SetText(Display(speed, static_cast<std::uint16_t>(tool.SpdInpMax)));
    // Enabling Next is what lets page 0 be left.
    BitBtn2->SetEnabled(true);
}

ValueRange TCAPrg::EditRange(int tag) const {
    ValueRange range = BaseRange(tag);
    // Only speed, position and load have a tool maximum; time and other Tags keep BaseRange.
    const TEdit* limit = tag == kTagSpeed      ? Initial_MaxSpeed
                         : tag == kTagPosition ? Initial_MaxStroke
                         : tag == kTagLoad     ? Initial_MaxLoad
                                               : nullptr;
    if (!limit)
        return range;
    // The limit is shown in a display format, which may add a unit.
    const auto max = ShownNumber(limit->Text());
    // A maximum that cannot be read keeps the base range.
    if (!max)
        return range;
    range.max = *max;
    // Position keeps its minimum of 0, while speed and load become symmetric: a maximum of 150
    // gives -150..150.
    if (tag != kTagPosition)
        range.min = -*max;
    return range;
}

void TCAPrg::RunEditKeypad(TEdit* edit) {
    const ValueRange range = EditRange(edit->Tag);
    const std::string result = RunKeypad(this, &range, edit->Text());
    // An empty keypad result leaves the text as it was.
    if (!result.empty())
        edit->SetText(result);
}

void TCAPrg::EditClick(TObject* Sender) {
    auto* edit = dynamic_cast<TEdit*>(Sender);
    // The three tool maxima do not open the keypad on click.
    if (edit && !IsOneOf(edit, {Initial_MaxLoad, Initial_MaxStroke, Initial_MaxSpeed}))
        RunEditKeypad(edit);
}

void TCAPrg::EditKeyPress(TObject* Sender, char& Key) {
    if (Key != '\r')
        return;
    // Zeroing Key consumes the Enter before the keypad opens.
    Key = 0;
    if (auto* edit = dynamic_cast<TEdit*>(Sender))
        RunEditKeypad(edit);
}

void TCAPrg::GeneralMenuClick(TObject* Sender) {
    // The synchronous approach applies only to load, stroke and position; GoNext does not read the
    // box for Constancy.
    GeneralMenu_Approach->SetEnabled(Sender != GeneralMenu_Constant);
}

void TCAPrg::TableChoiceChange(TObject* Sender) {
    if (auto* box = dynamic_cast<TComboBox*>(Sender))
        ApplyTableChoice(box);
}

void TCAPrg::ApplyTableChoice(TComboBox* changed) {
    if (!changed)
        return;
    // First choices end in "1": the name without its last character, plus "2" and "3", finds the
    // followers. They take the next entries, so a first choice of 3 gives 4 and 5, while none (0)
    // clears them.
    const auto setWithFollowers = [this](TComboBox* first, int index) {
        first->SetItemIndex(index);
        const std::string base = first->Name().substr(0, first->Name().size() - 1);
        for (int k = 2; k <= 3; ++k)
            if (auto* follower = Find<TComboBox>(base + std::to_string(k)))
                follower->SetItemIndex(index > 0 ? index + k - 1 : 0);
    };
    const int i = changed->ItemIndex();
    setWithFollowers(changed, i);
    const std::string& name = changed->Name();
    const std::size_t underscore = name.find('_');
    // The partner is the other kind's first choice with the same prefix up to the underscore, e.g.
    // "GeneralLoad_PositionTable1" pairs with "GeneralLoad_LoadTable1".
    const std::string partnerName =
        name.substr(0, underscore == std::string::npos ? 0 : underscore + 1) +
        (name.find("PositionTable") != std::string::npos ? "LoadTable1" : "PositionTable1");
    TComboBox* partner = Find<TComboBox>(partnerName);
    // Clearing one kind clears the other and turns the Table button off.
    if (i <= 0 && partner && partner->ItemIndex() != 0) {
        setWithFollowers(partner, 0);
        BitBtn4->SetEnabled(false);
        return;
    }
    // Choosing one kind while its partner has none starts the partner at entry 1, so where a
    // partner exists, both kinds are chosen or neither is.
    if (i > 0 && partner && partner->ItemIndex() == 0)
        setWithFollowers(partner, 1);
    BitBtn4->SetEnabled(i > 0);
}

void TCAPrg::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    // Buttons are told apart by Tag; the "..." tool button carries 5.
    switch (button->Tag) {
    case bnBack:
        GoBack();
        break;
    case bnNext:
        GoNext();
        break;
    case bnJudge:
        OpenJudgeTable();
        break;
    case bnTables:
        OpenValueTables();
        break;
    case bnCancel:
        Close();
        break;
    case bnTool:
        PickTool();
        break;
    default:
        break;
    }
}

void TCAPrg::GoBack() {
    const int page = CurrentPage();
    // Page 0 has no way back. Value pages return to their course's menu, and the menus return to
    // the course page.
    if (page == pgCourse)
        ShowWizardPage(pgInitial);
    else if (page >= pgSimpleMenu && page <= pgProofreadingMenu)
        ShowWizardPage(pgCourse);
    else if (page == pgSimpleLoad || page == pgSimpleStroke)
        ShowWizardPage(pgSimpleMenu);
    else if (IsGeneralPage(page))
        ShowWizardPage(pgGeneralMenu);
    else if (page >= pgProofreadingLoad)
        ShowWizardPage(pgProofreadingMenu);
}

void TCAPrg::GoNext() {
    const int page = CurrentPage();
    switch (page) {
    case pgInitial:
        ShowWizardPage(pgCourse);
        return;
    case pgCourse:
        // Proofreading is taken when neither Simple nor General is down.
        ShowWizardPage(Course_Simple->Down()    ? pgSimpleMenu
                       : Course_General->Down() ? pgGeneralMenu
                                                : pgProofreadingMenu);
        return;
    case pgSimpleMenu:
        ShowWizardPage(SimpleMenu_Load->Down() ? pgSimpleLoad : pgSimpleStroke);
        return;
    case pgGeneralMenu: {
        const bool sync = GeneralMenu_Approach->Checked();
        // Constancy is the target when no other General button is down.
        int target = pgGeneralConstancy;
        if (GeneralMenu_Load->Down())
            target = sync ? pgGeneralLoadA : pgGeneralLoad;
        else if (GeneralMenu_Strk->Down())
            target = sync ? pgGeneralStrokeA : pgGeneralStroke;
        else if (GeneralMenu_Position->Down())
            target = sync ? pgGeneralPositionA : pgGeneralPosition;
        // Applies the change rule to the target's first position choice, which sets the Table
        // button, before the page is shown.
        ApplyTableChoice(PositionTables[target][0]);
        ShowWizardPage(target);
        return;
    }
    case pgProofreadingMenu:
        ShowWizardPage(ProofreadingMenu_Load->Down()   ? pgProofreadingLoad
                       : ProofreadingMenu_Strk->Down() ? pgProofreadingStroke
                                                       : pgProofreadingBacklash);
        return;
    default:
        // Next on any value page generates the program.
        Generate();
        return;
    }
}

void TCAPrg::Generate() {
    const int page = CurrentPage();
    if (IsGeneralPage(page)) {
        const TComboBox* position = PositionTables[page][0];
        const TComboBox* load = LoadTables[page][0];
        // A chosen table means the values belong in the table window: Yes opens that window
        // instead of generating, and No warns and goes on generating.
        if ((position && position->ItemIndex() > 0) || (load && load->ItemIndex() > 0)) {
            if (Msge && Msge->AskMessage(kAskTables) == IDYES) {
                OpenValueTables();
                return;
            }
            APrgWarn(kTablesSkipped);
        }
    }
    // A speed field left empty is taken for 0 as well: the step would not
    // run.
    for (int i = 0; i < ComponentCount(); ++i) {
        const auto* edit = dynamic_cast<const TEdit*>(Components(i));
        // Only edits placed directly on the current page's sheet with the speed Tag count, and the
        // first one reading 0 stops generation with warning 141.
        if (edit && edit->Parent() == Sheets[page] && edit->Tag == kTagSpeed &&
            StrToFloatDef(edit->Text(), 0.0) == 0.0) {
            APrgWarn(kZeroSpeed);
            return;
        }
    }
    ApplyWizardTemplate(*this, WizardTemplateName(*this, page));
}

void TCAPrg::PickTool() {
    std::string name;
    ToolRecord tool{};
    // A nonzero result means no tool was chosen, and nothing changes.
    if (TDBase::ChooseToolTable(&name, &tool) != 0)
        return;
    // Holds 16 characters plus a terminator. Without Utils, "%.16s" copies up to 16 characters and
    // stops at the first zero byte.
    char type[17];
    if (Utils)
        Utils->CopyFixedText(type, tool.Tool_type_name, 16);
    else
        std::snprintf(type, sizeof type, "%.16s", tool.Tool_type_name);
    Initial_ToolType->SetCaption(type);
    ApplyToolLimits(tool);
}

bool TCAPrg::AskSpindle() {
    int spindle = DefaultSpindleNo;
    TCAPrgS* dialog = TCAPrgS::CreateForSpindle(this, &spindle);
    if (dialog->ShowModal() != mrOk)
        return false;
    // A spindle outside 1..32, including the 0 that the dialog writes for unreadable text, keeps
    // the previous one.
    DefaultSpindleNo = spindle >= 1 && spindle <= 32 ? spindle : DefaultSpindleNo;
    return true;
}

void TCAPrg::OpenJudgeTable() {
    if (!AskSpindle())
        return;
    // If the open judge window is not given up, no new one is made.
    if (!kit::CloseForReplace(CJudg))
        return;
    // Judge table numbers start at 1 and the list starts at 0; the window is owned by the wizard.
    auto* judge = TCJudg::CreateForTable(Initial_JudgeTable->ItemIndex() + 1, this);
    CJudg = judge;
    // The spindle list's index is the spindle minus 1.
    judge->Sp->SetItemIndex(DefaultSpindleNo - 1);
    FillWizardJudgeTable(*this, *judge->StringGrid);
}

void TCAPrg::OpenValueTables() {
    if (!AskSpindle())
        return;
    if (!kit::CloseForReplace(CTabl))
        return;
    // Owned by the wizard, so OwnedWindows closes it with the wizard; StringGrid1 takes the
    // positions and StringGrid3 the loads.
    auto* window = new TCTabl(this);
    CTabl = window;
    // A failed read leaves the grids as they were received: nothing is
    // filled into them.
    if (window->ReceiveTable(DefaultSpindleNo))
        FillWizardTables(*this, *window->StringGrid1, *window->StringGrid3);
}

// --------------------------------------------------------------- TCAPrgS

TCAPrgS::TCAPrgS(TComponent* Owner) : TForm(Owner) {
    BuildCAPrgS(this);
}

TCAPrgS* TCAPrgS::CreateForSpindle(TComponent* Owner, int* spindle) {
    auto* d = new TCAPrgS(Owner);
    d->spindle_ = spindle;
    kit::AddNumberItems(d->Sp, false);
    // A null pointer or an out-of-range spindle selects the first entry.
    const int index = spindle ? *spindle - 1 : 0;
    d->Sp->SetItemIndex(index >= 0 && index < 32 ? index : 0);
    if (Language)
        Language->TranslateForm(d);
    return d;
}

void TCAPrgS::FormClose(TObject*, TCloseAction& Action) {
    // Only an OK close writes back, and text that is no number writes 0.
    if (ModalResult() == mrOk && spindle_)
        *spindle_ = StrToIntDef(Sp->Text(), 0);
    // The dialog frees itself once closed.
    Action = caFree;
}
