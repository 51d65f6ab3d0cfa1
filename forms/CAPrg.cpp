// Form description of the automatic generation wizard and its spindle
// dialog. The value pages are laid out from tables: one row an edit (label,
// edit, unit and, on the General pages, the table choice that takes its
// value), then the I/O choices and check boxes under the picture.
#include "platform/ui/UI.h"
#include "programs/ZTQMasterCAPrg.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace wizard;

// One labelled value edit. Its name is the page prefix plus suffix, or, for a suffix starting with
// "../", the rest of the suffix alone.
struct EditRow {
    const char* suffix;
    int tag;
    const char* caption;
    const char* unit = nullptr; // null: the unit of the Tag
};

// One I/O choice or check box below the picture; name is used as it stands, with no prefix added.
struct ChoiceRow {
    std::string name; // full name
    const char* caption;
    int kind; // 0 output, 1 input, 2 check box
};

// page indexes Sheets. With sync set, a "Synchronous" heading goes above the choices.
struct ValuePage {
    int page;
    const char* prefix;
    std::vector<EditRow> edits;
    // The edits (suffixes) the position and load table choices 1..3 take.
    std::vector<const char*> positionTables;
    std::vector<const char*> loadTables;
    std::vector<ChoiceRow> choices;
    bool sync = false;
};

// Anything not speed, position or load, kTagTime included, is shown in ms.
const char* UnitOf(int tag) {
    switch (tag) {
    case kTagSpeed:
        return "mm/s";
    case kTagPosition:
        return "mm";
    case kTagLoad:
        return "kN";
    default:
        return "ms";
    }
}

// The edits of the General pages by the name after the page's prefix.
const EditRow kGeneralEdits[] = {
    {"ApproachSpeed", kTagSpeed, "Approach speed"},
    {"ForeignBodyLoad", kTagLoad, "Foreign body load"},
    {"InitialPosition", kTagPosition, "Initial position"},
    {"InitialLoadSpeed", kTagSpeed, "Initial load speed"},
    {"ContactPosition", kTagPosition, "Contact position"},
    {"ConfContactPosition", kTagPosition, "Contact position +"},
    {"SpeedChangeLoad", kTagLoad, "Speed change load"},
    {"SpeedChangePosition", kTagPosition, "Speed change position"},
    {"FinalPressSpeed", kTagSpeed, "Final press speed"},
    {"StrokeLimit", kTagPosition, "Stroke limit"},
    {"TargetLoad", kTagLoad, "Target load"},
    {"TargetStrk", kTagPosition, "Target stroke"},
    {"DwellTime", kTagTime, "Dwell time"},
    {"LoadLower", kTagLoad, "Load lower"},
    {"LoadUpper", kTagLoad, "Load upper"},
    {"LoadLimit", kTagLoad, "load limit"},
    {"KeepTargetLoad", kTagLoad, "Keep load target"},
    {"TargetLoadUpper", kTagLoad, "Target load upper limit"},
    {"TargetLoadLower", kTagLoad, "Target load lower"},
};

// Rows come out in the order of the argument list, not of kGeneralEdits. A suffix the table lacks
// is dropped silently, and since each table suffix appears once, each argument yields at most one
// row.
std::vector<EditRow> GeneralEdits(std::initializer_list<std::string_view> suffixes) {
    std::vector<EditRow> rows;
    for (std::string_view suffix : suffixes)
        for (const EditRow& e : kGeneralEdits)
            if (suffix == e.suffix)
                rows.push_back(e);
    return rows;
}

// 13 rows; ConfContactPosition comes after DwellTime, unlike in the stroke and position lists.
std::vector<EditRow> GeneralLoadEdits() {
    return GeneralEdits({"ApproachSpeed", "ForeignBodyLoad", "InitialPosition", "InitialLoadSpeed",
                         "ContactPosition", "SpeedChangeLoad", "FinalPressSpeed", "StrokeLimit",
                         "TargetLoad", "DwellTime", "ConfContactPosition", "LoadLower",
                         "LoadUpper"});
}

// 13 rows; TargetStrk and SpeedChangePosition replace TargetLoad and SpeedChangeLoad.
std::vector<EditRow> GeneralStrokeEdits() {
    return GeneralEdits({"ApproachSpeed", "ForeignBodyLoad", "InitialPosition", "ContactPosition",
                         "ConfContactPosition", "LoadLower", "LoadUpper", "InitialLoadSpeed",
                         "LoadLimit", "FinalPressSpeed", "TargetStrk", "DwellTime",
                         "SpeedChangePosition"});
}

// 14 rows, ending with KeepTargetLoad.
std::vector<EditRow> GeneralPositionEdits() {
    return GeneralEdits({"ApproachSpeed", "ForeignBodyLoad", "InitialPosition", "ContactPosition",
                         "ConfContactPosition", "LoadLower", "LoadUpper", "LoadLimit",
                         "SpeedChangePosition", "InitialLoadSpeed", "FinalPressSpeed", "TargetStrk",
                         "DwellTime", "KeepTargetLoad"});
}

// The A pages get one extra position row, always last.
std::vector<EditRow> WithSync(std::vector<EditRow> rows) {
    rows.push_back({"SyncContactPosition", kTagPosition, "Contact  -"});
    return rows;
}

// The two check boxes every General page except constancy gets after its I/O choices.
std::vector<ChoiceRow> Checks(const std::string& prefix) {
    return {{prefix + "WorkConf", "Work confirmation, Loose/Taito check", 2},
            {prefix + "LoadUpperCheck", "Load upper", 2}};
}

// Builds the table of every value page. The lists of table suffixes name, in order, the rows that
// get position or load table choices 1, 2 and 3.
std::vector<ValuePage> ValuePages() {
    const std::vector<const char*> loadPos = {"InitialPosition", "ContactPosition", "StrokeLimit"};
    const std::vector<const char*> loadLoad = {"TargetLoad", "LoadLower", "LoadUpper"};
    const std::vector<const char*> strkPos = {"InitialPosition", "ContactPosition", "TargetStrk"};
    const std::vector<const char*> strkLoad = {"LoadLimit", "LoadLower", "LoadUpper"};
    // Appends the two check boxes after the page's own I/O rows.
    auto withChecks = [](std::vector<ChoiceRow> io, const char* prefix) {
        for (const ChoiceRow& c : Checks(prefix))
            io.push_back(c);
        return io;
    };
    // Simple and Proofreading pages have their own short suffixes and no tables or choices, so
    // BuildValuePage stops after their edits.
    return {
        {pgSimpleLoad,
         "SimpleLoad_",
         {{"InitialPos", kTagPosition, "Initial position"},
          {"ContactPos", kTagPosition, "Contact position"},
          {"TargetLoad", kTagLoad, "Target load"},
          {"DwellTime", kTagTime, "Dwell time"},
          {"StrkLimit", kTagPosition, "Stroke limitation"}},
         {},
         {},
         {}},
        {pgSimpleStroke,
         "SimpleStrk_",
         {{"InitialPos", kTagPosition, "Initial position"},
          {"ContactPos", kTagPosition, "Contact position"},
          {"TargetPos", kTagPosition, "Target position"},
          {"DwellTime", kTagTime, "Dwell time"},
          {"LoadLimit", kTagLoad, "Load limitation"}},
         {},
         {},
         {}},
        {pgGeneralLoad, "GeneralLoad_", GeneralLoadEdits(), loadPos, loadLoad,
         withChecks({}, "GeneralLoad_")},
        {pgGeneralLoadA, "GeneralLoadA_", WithSync(GeneralLoadEdits()), loadPos, loadLoad,
         withChecks(
             {{"GeneralLoadA_SyncOutput", "Output", 0}, {"GeneralLoadA_SyncInput", "Input", 1}},
             "GeneralLoadA_"),
         true},
        {pgGeneralStroke, "GeneralStrk_", GeneralStrokeEdits(), strkPos, strkLoad,
         withChecks({}, "GeneralStrk_")},
        {pgGeneralStrokeA, "GeneralStrkA_", WithSync(GeneralStrokeEdits()), strkPos, strkLoad,
         withChecks(
             {{"GeneralStrkA_SyncOutput", "Output", 0}, {"GeneralStrkA_SyncInput", "Input", 1}},
             "GeneralStrkA_"),
         true},
        {pgGeneralPosition, "GeneralPosi_", GeneralPositionEdits(), strkPos, strkLoad,
         withChecks({{"GeneralPosi_StrkOutput", "Attainment output", 0},
                     {"GeneralPosi_StrkInput", "End input", 1}},
                    "GeneralPosi_")},
        {pgGeneralPositionA, "GeneralPosiA_", WithSync(GeneralPositionEdits()), strkPos, strkLoad,
         withChecks({{"GeneralPosiA_SyncOutput", "Output", 0},
                     {"GeneralPosiA_SyncInput", "Input", 1},
                     {"GeneralPosiA_StrkOutput", "Attainment output", 0},
                     {"GeneralPosiA_StrkInput", "End input", 1}},
                    "GeneralPosiA_"),
         true},
        {pgGeneralConstancy,
         "GeneralCons_",
         [] {
             // Eleven rows from the General table, in this order.
             auto rows = GeneralEdits({"ApproachSpeed", "ForeignBodyLoad", "InitialPosition",
                                       "ContactPosition", "ConfContactPosition", "LoadLower",
                                       "InitialLoadSpeed", "SpeedChangeLoad", "FinalPressSpeed",
                                       "TargetLoadUpper", "TargetLoadLower"});
             // The keep time carries the prefix of the page before.
             rows.push_back({"../GeneralPosiA_TimeOfKeep", kTagTime, "Time of keep", "s"});
             return rows;
         }(),
         {"InitialPosition", "ContactPosition"},
         {"TargetLoadLower", "LoadLower"},
         {{"GeneralPosiA_CancelInput", "Cancel input", 1},
          {"GeneralCons_WorkConf", "Work confirmation", 2},
          {"GeneralCons_CancelInput", "Cancel input", 2}}},
        {pgProofreadingLoad,
         "ProofreadingLoad_",
         {{"ContactPos", kTagPosition, "Contact position"},
          {"TargetLoad", kTagLoad, "Target load"},
          {"DwellTime", kTagTime, "Dwell time"}},
         {},
         {},
         {}},
        {pgProofreadingStroke,
         "ProofreadingStrk_",
         {{"ContactPos", kTagPosition, "Contact position"},
          {"LoadLimit", kTagLoad, "Load limitation"},
          {"DwellTime", kTagTime, "Dwell time"}},
         {},
         {},
         {}},
        {pgProofreadingBacklash,
         "ProofreadingBacklash_",
         {{"DwellTime", kTagTime, "Dwell time", "s"}},
         {},
         {},
         {}},
    };
}

// For example, prefix "GeneralLoad_" with "TargetLoad" gives "GeneralLoad_TargetLoad", while
// "../GeneralPosiA_TimeOfKeep" gives "GeneralPosiA_TimeOfKeep".
std::string EditName(const ValuePage& p, const char* suffix) {
    const std::string s = suffix;
    return s.rfind("../", 0) == 0 ? s.substr(3) : p.prefix + s;
}

// Item 0 is "----", followed by LoadTbl or PosTbl entries. Only choice 1 is enabled, tagged and
// wired to TableChoiceChange; choices 2 and 3 start disabled. The hint is the name of the edit the
// choice stands beside.
TComboBox* TableChoice(TCAPrg* f, TTabSheet* sheet, const std::string& name, int k, bool load,
                       const std::string& hint, int left, int top) {
    auto* box = MakeControl<TComboBox>(f, sheet, name.c_str(), left, top, 92, 24);
    box->SetStyle(csDropDownList);
    box->SetDropDownCount(12);
    box->SetHint(hint);
    box->SetShowHint(true);
    box->Items()->Add("----");
    // Choice 1 lists 30 tables and the others 32, so the item counts are 31 and 33.
    const int last = k == 1 ? 30 : 32;
    for (int e = 1; e <= last; ++e)
        box->Items()->Add((load ? "LoadTbl" : "PosTbl") + std::to_string(e));
    box->SetItemIndex(0);
    if (k == 1) {
        box->Tag = kTagFirstTable;
        box->OnChange = [f](TObject* s) { f->TableChoiceChange(s); };
    } else {
        box->SetEnabled(false);
    }
    return box;
}

// Read-only, so values reach the edit only through the form's handlers. Tag carries the unit kind
// that UnitOf reads.
TEdit* ValueEdit(TCAPrg* f, TWinControl* parent, const std::string& name, int tag, int left,
                 int top, int width) {
    auto* e = MakeControl<TEdit>(f, parent, name.c_str(), left, top, width, 24);
    e->SetReadOnly(true);
    e->SetAlignment(taRightJustify);
    e->Tag = tag;
    e->OnKeyPress = [f](TObject* s, char& k) { f->EditKeyPress(s, k); };
    return e;
}

// General pages put the labels at x 350, 80 px edits at 545, units at 630 and table choices at
// 675, with rows 28 px apart. Other pages use x 16, 220 and 326 and rows 30 px apart.
void BuildValuePage(TCAPrg* f, const ValuePage& p) {
    TTabSheet* sheet = f->Sheets[p.page];
    const bool general = IsGeneralPage(p.page);
    const int labelLeft = general ? 350 : 16;
    const int editLeft = general ? 545 : 220;
    const int rowHeight = general ? 28 : 30;
    int top = general ? 8 : 14;
    for (const EditRow& r : p.edits) {
        const std::string name = EditName(p, r.suffix);
        auto* label =
            MakeControl<TLabel>(f, sheet, ("Label_" + name).c_str(), labelLeft, top + 4, 190, 16);
        label->SetCaption(r.caption);
        TEdit* e = ValueEdit(f, sheet, name, r.tag, editLeft, top, general ? 80 : 100);
        // Only value-page edits get the click handler, so the Initial page edits do not.
        e->OnClick = [f](TObject* s) { f->EditClick(s); };
        auto* unit = MakeControl<TLabel>(f, sheet, ("Unit_" + name).c_str(),
                                         editLeft + (general ? 85 : 106), top + 4, 40, 16);
        unit->SetCaption(r.unit ? r.unit : UnitOf(r.tag));
        // Pass 0 matches the row against the position tables and pass 1 against the load tables.
        // On GeneralLoad_, StrokeLimit is third in loadPos, so it gets GeneralLoad_PositionTable3,
        // stored at index 2 and disabled.
        for (int kind = 0; kind < 2; ++kind) {
            const auto& list = kind == 0 ? p.positionTables : p.loadTables;
            for (std::size_t k = 0; k < list.size(); ++k) {
                // Suffixes are compared by full edit name, so "../" entries would match too.
                if (EditName(p, list[k]) != name)
                    continue;
                const std::string choice = std::string(p.prefix) +
                                           (kind == 0 ? "PositionTable" : "LoadTable") +
                                           std::to_string(k + 1);
                TComboBox* box = TableChoice(f, sheet, choice, static_cast<int>(k) + 1, kind == 1,
                                             name, 675, top);
                (kind == 0 ? f->PositionTables : f->LoadTables)[p.page][k] = box;
            }
        }
        top += rowHeight;
    }
    // Pages without choices are done once their edits are laid out.
    if (p.choices.empty())
        return;
    // Choices start at a fixed y of 270 at x 8, in the left column below the picture, whatever the
    // number of edit rows.
    top = 270;
    if (p.sync) {
        auto* heading = MakeControl<TLabel>(
            f, sheet, (std::string(p.prefix) + "Label_Sync").c_str(), 8, top, 200, 16);
        heading->SetCaption("Synchronous");
        top += 22;
    }
    for (const ChoiceRow& c : p.choices) {
        if (c.kind == 2) {
            auto* box = MakeControl<TCheckBox>(f, sheet, c.name.c_str(), 8, top, 330, 24);
            box->SetCaption(c.caption);
        } else {
            auto* label =
                MakeControl<TLabel>(f, sheet, ("Label_" + c.name).c_str(), 8, top + 4, 150, 16);
            label->SetCaption(c.caption);
            auto* box = MakeControl<TComboBox>(f, sheet, c.name.c_str(), 160, top, 100, 24);
            box->SetStyle(csDropDownList);
            // I/O boxes carry kTagInOut. Outputs list U_OUT0..6 (7 items) and inputs U_IN0..4 (5
            // items), with item 0 selected.
            box->Tag = kTagInOut;
            const bool output = c.kind == 0;
            for (int n = 0; n <= (output ? 6 : 4); ++n)
                box->Items()->Add((output ? "U_OUT" : "U_IN") + std::to_string(n));
            box->SetItemIndex(0);
        }
        // Check boxes get no tag or handler here.
        top += 28;
    }
}

// Buttons in one group act as radio choices; down marks the preset one.
TSpeedButton* Choice(TCAPrg* f, TTabSheet* sheet, const char* name, const char* caption, int group,
                     int top, bool down = false) {
    auto* b = MakeControl<TSpeedButton>(f, sheet, name, 64, top, 200, 30);
    b->SetCaption(caption);
    b->SetGroupIndex(group);
    if (down)
        b->SetDown(true);
    return b;
}

TLabel* RowLabel(TCAPrg* f, TTabSheet* sheet, const char* name, const char* caption, int top) {
    auto* l = MakeControl<TLabel>(f, sheet, name, 8, top + 4, 130, 16);
    l->SetCaption(caption);
    return l;
}

} // namespace

// Makes the button bar, one tab sheet per page, the Initial and menu pages by hand, the value
// pages from ValuePages, and then the pictures. Loaded is called after every control exists.
void BuildCAPrg(TCAPrg* f) {
    f->SetName("CAPrg");
    f->SetCaption("Automatic generation");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(329);
    f->SetClientHeight(276);
    f->SetKeyPreview(false);

    f->Panel1 = MakeControl<TPanel>(f, f, "Panel1", 0, 240, 329, 36);
    f->Panel1->SetAlign(alBottom);
    f->Panel1->SetBevelOuter(bvNone);
    f->Panel1->SetCaption("");
    const char* buttons[5] = {"Back", "Next", "Judge Table", "Program Table", "Cancel"};
    TBitBtn** slots[5] = {&f->BitBtn1, &f->BitBtn2, &f->BitBtn3, &f->BitBtn4, &f->BitBtn5};
    for (int i = 0; i < 5; ++i) {
        const std::string name = "BitBtn" + std::to_string(i + 1);
        auto* b = MakeControl<TBitBtn>(f, f->Panel1, name.c_str(), 8 + i * 100, 5, 96, 27);
        b->SetCaption(buttons[i]);
        // Tag 0..4 follows the order Back, Next, Judge Table, Program Table, Cancel for the shared
        // BitBtnClick.
        b->Tag = i;
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
        *slots[i] = b;
    }

    f->PageControl1 = MakeControl<TPageControl>(f, f, "PageControl1", 0, 0, 329, 240);
    f->PageControl1->SetAlign(alClient);
    // Entry i becomes Sheets[i], the sheet the pg constants index, so this list must stay in page
    // order.
    const char* pages[kPages][2] = {
        {"Initialization", "Auto : Initialization"},
        {"Course select", "Auto: Course select"},
        {"Simple menu", "Auto : Simple menu"},
        {"General menu", "Auto : General menu"},
        {"Proofreading menu", "Auto : Proofreading menu"},
        {"Simple load", "Auto : Simple - Load target"},
        {"Simple stroke", "Automatic : Simple - Stroke target"},
        {"General load", "Auto : General - Load target"},
        {"General load A", "Auto : General - Load target (A)"},
        {"General stroke", "Auto : General - Stroke target"},
        {"General stroke A", "Auto : General - Stroke target (A)"},
        {"General position", "Auto : General - Positional keeping after press"},
        {"General position A", "Auto : General - Positional keeping after press (A)"},
        {"General constancy", "Auto : General - Constant load keep"},
        {"Proofreading load", "Auto : Proofreading Load target"},
        {"Proofreading stroke", "Auto : Proofreading Stroke target"},
        {"Proofreading backlash", "Auto : Proofreading - backlash"},
    };
    for (int i = 0; i < kPages; ++i) {
        auto* sheet = new TTabSheet(f);
        sheet->SetName("TabSheet" + std::to_string(i + 1));
        sheet->SetPageControl(f->PageControl1);
        sheet->SetCaption(pages[i][0]);
        sheet->SetHint(pages[i][1]);
        f->Sheets[i] = sheet;
    }

    // Page 0.
    TTabSheet* p0 = f->Sheets[pgInitial];
    RowLabel(f, p0, "Label1", "Tool type", 8);
    f->Initial_ToolType = MakeControl<TPanel>(f, p0, "Initial_ToolType", 140, 8, 140, 24);
    f->Initial_ToolType->SetBevelOuter(bvLowered);
    f->Initial_ToolType->SetCaption("");
    f->BitBtn10 = MakeControl<TBitBtn>(f, p0, "BitBtn10", 284, 8, 32, 24);
    f->BitBtn10->SetCaption("...");
    // bnTool tells BitBtnClick that this is the tool picker.
    f->BitBtn10->Tag = bnTool;
    f->BitBtn10->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
    const struct {
        TEdit** slot;
        const char* name;
        const char* caption;
        int tag;
    } maxima[3] = {{&f->Initial_MaxLoad, "Initial_MaxLoad", "Tool MAX load", kTagLoad},
                   {&f->Initial_MaxStroke, "Initial_MaxStroke", "Maximum stroke", kTagPosition},
                   {&f->Initial_MaxSpeed, "Initial_MaxSpeed", "Maximum speed", kTagSpeed}};
    for (int i = 0; i < 3; ++i) {
        // Rows at 40, 70 and 100, with labels Label2..4 and unit labels Label5..7.
        const int top = 40 + i * 30;
        RowLabel(f, p0, ("Label" + std::to_string(i + 2)).c_str(), maxima[i].caption, top);
        *maxima[i].slot = ValueEdit(f, p0, maxima[i].name, maxima[i].tag, 140, top, 100);
        auto* unit = MakeControl<TLabel>(f, p0, ("Label" + std::to_string(i + 5)).c_str(), 246,
                                         top + 4, 40, 16);
        unit->SetCaption(UnitOf(maxima[i].tag));
    }
    RowLabel(f, p0, "Label8", "Program No.", 132);
    f->Initial_ProgramNo = MakeControl<TComboBox>(f, p0, "Initial_ProgramNo", 140, 132, 100, 24);
    f->Initial_ProgramNo->SetStyle(csDropDownList);
    f->Initial_ProgramNo->SetDropDownCount(12);
    RowLabel(f, p0, "Label9", "Judge table No.", 164);
    f->Initial_JudgeTable = MakeControl<TComboBox>(f, p0, "Initial_JudgeTable", 140, 164, 100, 24);
    f->Initial_JudgeTable->SetStyle(csDropDownList);
    f->Initial_JudgeTable->SetDropDownCount(12);
    // Judge tables JT1..JT32, with the first one preselected.
    for (int n = 1; n <= 32; ++n)
        f->Initial_JudgeTable->Items()->Add("JT" + std::to_string(n));
    f->Initial_JudgeTable->SetItemIndex(0);
    // A hidden list placed under the visible tool type panel; its name begins with an underscore
    // so it differs from the panel's name.
    f->HiddenToolType = MakeControl<TComboBox>(f, p0, "_Initial_ToolType", 140, 196, 100, 24);
    f->HiddenToolType->SetVisible(false);

    // Pages 1..4.
    TTabSheet* p1 = f->Sheets[pgCourse];
    // Each menu page has its own group, 1 to 4, so each page keeps its own choice, and the first
    // button starts down.
    f->Course_Simple = Choice(f, p1, "Course_Simple", "Simple", 1, 24, true);
    f->Course_General = Choice(f, p1, "Course_General", "General", 1, 64);
    f->Course_Proofreading = Choice(f, p1, "Course_Proofreading", "Proofreading", 1, 104);
    TTabSheet* p2 = f->Sheets[pgSimpleMenu];
    f->SimpleMenu_Load = Choice(f, p2, "SimpleMenu_Load", "Load target", 2, 24, true);
    f->SimpleMenu_Strk = Choice(f, p2, "SimpleMenu_Strk", "Stroke target", 2, 64);
    TTabSheet* p3 = f->Sheets[pgGeneralMenu];
    f->GeneralMenu_Load = Choice(f, p3, "GeneralMenu_Load", "Load target", 3, 12, true);
    f->GeneralMenu_Strk = Choice(f, p3, "GeneralMenu_Strk", "Stroke target", 3, 48);
    f->GeneralMenu_Position =
        Choice(f, p3, "GeneralMenu_Position", "Positional keeping after press", 3, 84);
    f->GeneralMenu_Constant = Choice(f, p3, "GeneralMenu_Constant", "Constant load keep", 3, 120);
    // Only the General menu buttons get a click handler here.
    for (TSpeedButton* b : {f->GeneralMenu_Load, f->GeneralMenu_Strk, f->GeneralMenu_Position,
                            f->GeneralMenu_Constant})
        b->OnClick = [f](TObject* s) { f->GeneralMenuClick(s); };
    f->GeneralMenu_Approach =
        MakeControl<TCheckBox>(f, p3, "GeneralMenu_Approach", 64, 160, 240, 24);
    f->GeneralMenu_Approach->SetCaption("Approach synchronization");
    TTabSheet* p4 = f->Sheets[pgProofreadingMenu];
    f->ProofreadingMenu_Load = Choice(f, p4, "ProofreadingMenu_Load", "Load target", 4, 24, true);
    f->ProofreadingMenu_Strk = Choice(f, p4, "ProofreadingMenu_Strk", "Stroke target", 4, 64);
    f->ProofreadingMenu_Backlash =
        Choice(f, p4, "ProofreadingMenu_Backlash", "Backlash inspection", 4, 104);

    // Each page's controls are laid out on its own sheet.
    for (const ValuePage& p : ValuePages())
        BuildValuePage(f, p);
    // Images 1..7 go on pages pgGeneralLoad to pgGeneralLoad + 6, which requires the seven General
    // value pages to be consecutive; they fill the 330×250 area above the choices at y 270.
    for (int i = 0; i < 7; ++i) {
        const std::string name = "Image" + std::to_string(i + 1);
        f->Images[i] =
            MakeControl<TImage>(f, f->Sheets[pgGeneralLoad + i], name.c_str(), 8, 8, 330, 250);
        f->Images[i]->SetStretch(true);
        f->Images[i]->SetProportional(true);
    }

    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    // Saving settings stores the wizard's controls.
    f->OnSaveSettings = [f](TObject*) { f->StoreControls(); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}

// OK and Cancel get no click handlers here and act only through their kinds.
void BuildCAPrgS(TCAPrgS* f) {
    f->SetName("CAPrgS");
    f->SetCaption("Spindle select");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetClientWidth(220);
    f->SetClientHeight(90);
    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 12, 16, 80, 16);
    f->Label1->SetCaption("SP No.:");
    f->Sp = MakeControl<TComboBox>(f, f, "Sp", 100, 12, 100, 24);
    f->Sp->SetStyle(csDropDownList);
    f->Sp->SetDropDownCount(12);
    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 20, 54, 84, 27);
    f->BitBtn1->SetKind(bkOK);
    f->BitBtn2 = MakeControl<TBitBtn>(f, f, "BitBtn2", 116, 54, 84, 27);
    f->BitBtn2->SetKind(bkCancel);
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
