/*
 * Turns the current value page of the wizard into program data. TemplateOf maps pages 5..16 onto
 * kTemplates, and from that entry come the template name, its file and the page picture.
 * LoadWizardTemplate reads the template into a program sheet. SubstituteWizardCells then replaces
 * each placeholder cell with what WizardCellValue makes of the named control, and
 * ApplyWizardTemplate does all of this in a new editor window. FillWizardJudgeTable and
 * FillWizardTables copy the page's targets into the judge and value table grids. Controls are
 * looked up by name, so a name with no control leaves its placeholder as it is and reads as 0 in
 * the fills.
 */
#include "programs/WizardFill.h"

#include "core/services/Language.h"
#include "core/services/WindowKit.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Paths.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "programs/ProgCode.h"
#include "programs/ProgramFiles.h"
#include "programs/ProgramSheet.h"
#include "programs/ZTQMasterCAPrg.h"
#include "programs/ZTQMasterCProg.h"

#include <cstdio>

using namespace wizard;

namespace {

// The template of each value page 5..16, and whether it has a "_table" form.
struct TemplateOfPage {
    const char* name;
    // True when a chosen first position table switches the template to its "_table" variant.
    bool tables;
};
// Entries follow the Page enum from pgSimpleLoad, so entry i belongs to page 5 + i, and the twelve
// entries cover pages 5..16.
constexpr TemplateOfPage kTemplates[] = {
    {"Simple_LoadTarget", false},         {"Simple_StrokeTarget", false},
    {"General_LoadTarget", true},         {"General_LoadTargetSync", true},
    {"General_StrokeTarget", true},       {"General_StrokeTargetSync", true},
    {"General_StrokeKeep", true},         {"General_StrokeKeepSync", true},
    {"General_LoadKeep", true},           {"Proofreading_LoadTarget", false},
    {"Proofreading_StrokeTarget", false}, {"Proofreading_Backlash", false},
};

const TemplateOfPage* TemplateOf(int page) {
    // Page 0, the course page and the menus have no template, so the name is empty and the picture
    // path is empty.
    if (page < pgSimpleLoad || page > pgProofreadingBacklash)
        return nullptr;
    return &kTemplates[page - pgSimpleLoad];
}

// The number a control's text holds; 0 when it holds none.
float NumberIn(const TComponent& wizard, const std::string& name) {
    // A control that is missing or is not an edit reads as 0, and so does text that is no number.
    const auto* edit = dynamic_cast<const TEdit*>(wizard.FindComponent(name));
    return edit ? static_cast<float>(StrToFloatDef(edit->Text(), 0.0)) : 0.0f;
}

std::string LoadText(double value) {
    // Without DBase, values fall back to two decimals.
    return kit::FormatValue(DBase ? DBase->LoadFormat : std::string("%1.2f"), value);
}

std::string StrokeText(double value) {
    return kit::FormatValue(DBase ? DBase->StrokeFormat : std::string("%1.2f"), value);
}

// An edit's text after the operator, in single precision with the decimals
// of the text.
std::optional<std::string> Calculate(const std::string& text, char op, const std::string& operand) {
    const auto v = TryStrToFloat(text);
    const auto o = TryStrToFloat(operand);
    if (!v || !o)
        return std::nullopt;
    const float value = static_cast<float>(*v);
    const float number = static_cast<float>(*o);
    float result = 0;
    switch (op) {
    case '-':
        result = value - number;
        break;
    case '+':
        result = number + value;
        break;
    case '*':
        result = number * value;
        break;
    // Any operator other than '-', '+' or '*' is taken as division, and a divisor of 0 leaves the
    // cell unsubstituted.
    default:
        if (number == 0.0f)
            return std::nullopt;
        result = value / number;
        break;
    }
    // The result keeps the decimal count of the edit's text: "12.5" with "-" and "5" gives 7.5,
    // printed "7.5". Text with no point prints a whole number.
    const std::size_t point = text.find('.');
    const std::size_t decimals = point == std::string::npos ? 0 : text.size() - point - 1;
    const char* format = decimals == 1   ? "%1.1f"
                         : decimals == 2 ? "%1.2f"
                         : decimals == 3 ? "%1.3f"
                                         : "%1.0f";
    char out[64];
    std::snprintf(out, sizeof out, format, static_cast<double>(result));
    return std::string(out);
}

} // namespace

std::string WizardTemplateName(const TCAPrg& wizard, int page) {
    const TemplateOfPage* t = TemplateOf(page);
    if (!t)
        return "";
    std::string name = t->name;
    // Only the first position choice decides, and its index 0 means no table.
    const TComboBox* first = wizard.PositionTables[page][0];
    if (t->tables && first && first->ItemIndex() > 0)
        name += "_table";
    return name;
}

std::string WizardTemplatePath(const std::string& name) {
    return ExeDir() + "Template/" + name + ".gpg";
}

std::string WizardPicturePath(int page) {
    const TemplateOfPage* t = TemplateOf(page);
    return t ? ExeDir() + "Wizard/" + t->name + ".jpg" : std::string();
}

std::optional<std::string> WizardCellValue(const TComponent& wizard, const std::string& cell) {
    // The name is read from the second character on, so the "@" is expected in first place.
    if (cell.find('@') == std::string::npos)
        return std::nullopt;
    const std::string expression = Trim(std::string_view(cell).substr(1));
    std::size_t at = std::string::npos;
    // Operators are tried in this order, not by their place in the text: the first of '-', '+',
    // '*', '/' that is present splits name from operand. For example, "@X+3" gives name "X",
    // operator '+' and operand "3".
    for (char op : {'-', '+', '*', '/'}) {
        at = expression.find(op);
        if (at != std::string::npos)
            break;
    }
    // With no operator, npos takes the whole expression as the name.
    const std::string name = expression.substr(0, at);
    TComponent* control = wizard.FindComponent(name);
    if (!control)
        return std::nullopt;
    // An edit's text, raw or calculated, goes into the cell with a "#" in front.
    if (const auto* edit = dynamic_cast<const TEdit*>(control)) {
        if (at == std::string::npos)
            return "#" + edit->Text();
        const auto value = Calculate(edit->Text(), expression[at], Trim(expression.substr(at + 1)));
        if (!value)
            return std::nullopt;
        return "#" + *value;
    }
    if (const auto* list = dynamic_cast<const TComboBox*>(control)) {
        const std::string text = list->Text();
        // An in/out list gives only its last character, so text ending in "2" gives "#2", and an
        // empty one gives a bare "#". Other lists give their text as it is, without "#".
        if (list->Tag == kTagInOut)
            return text.empty() ? std::string("#") : "#" + text.substr(text.size() - 1);
        return text;
    }
    // A checked box empties the cell, and an unchecked one writes -32768.
    if (const auto* box = dynamic_cast<const TCheckBox*>(control))
        return box->Checked() ? std::string() : std::string("-32768");
    return std::nullopt;
}

void SubstituteWizardCells(const TComponent& wizard, TStringGrid& grid) {
    // Fixed header rows are never touched, and the column range is clipped to the grid's width.
    for (int r = grid.FixedRows(); r < grid.RowCount(); ++r)
        for (int c = colTag; c <= colOperand2 && c < grid.ColCount(); ++c)
            if (auto value = WizardCellValue(wizard, grid.Cells(c, r)))
                grid.SetCells(c, r, *value);
}

bool LoadWizardTemplate(const TCAPrg& wizard, ProgramSheet& sheet, const std::string& name) {
    // The load result is only reported: program number, tool type and substitution are applied
    // either way.
    const bool loaded = ProgramFileLoad(sheet, WizardTemplatePath(name));
    // ItemIndex 0 is program 01, since the wizard lists 01..31.
    sheet.SetProgramIndex(wizard.Initial_ProgramNo->ItemIndex());
    sheet.SetToolType(wizard.Initial_ToolType->Caption());
    if (TStringGrid* grid = sheet.Grid())
        SubstituteWizardCells(wizard, *grid);
    return loaded;
}

void ApplyWizardTemplate(TCAPrg& wizard, const std::string& name) {
    // Counts only program editors that are not being destroyed, to number the new one.
    int editors = 0;
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (dynamic_cast<TCProg*>(Screen->Forms(i)) && !Screen->Forms(i)->Destroying())
            ++editors;
    TCProg* editor = TCProg::CreateForWizard(editors + 1, &wizard);
    // The new editor becomes the current CProg before the template is loaded into it.
    CProg = editor;
    if (!LoadWizardTemplate(wizard, *editor, name)) {
        kit::ShowFileWarning(WizardTemplatePath(name));
        // Cleared so that the Close below does not ask about keeping a program that never loaded.
        editor->SetModified(false);
        editor->Close();
        return;
    }
    // The program exists nowhere else: closing the editor asks first.
    editor->SetModified(true);
    editor->Show();
    editor->BringToFront();
}

void FillWizardJudgeTable(const TCAPrg& wizard, TStringGrid& grid) {
    // Item i of the judge window lies on row i + 2.
    int item = 0;
    float lower = 0, upper = 0;
    // Load targets judge from the target up to 5% above it, so 10 gives 10 and 10.5.
    const auto loadItem = [&](const char* target) {
        item = 1;
        lower = NumberIn(wizard, target);
        upper = lower * 1.05f;
    };
    // Stroke targets judge 0.2% either side of the target, so 50 gives 49.9 and 50.1.
    const auto strokeItem = [&](const char* target) {
        item = 4;
        const float t = NumberIn(wizard, target);
        lower = t - t * 0.2f * 0.01f;
        upper = t + t * 0.2f * 0.01f;
    };
    switch (wizard.CurrentPage()) {
    case pgSimpleLoad:
        loadItem("SimpleLoad_TargetLoad");
        break;
    case pgSimpleStroke:
        strokeItem("SimpleStrk_TargetPos");
        break;
    case pgGeneralLoad:
        loadItem("GeneralLoad_TargetLoad");
        break;
    case pgGeneralLoadA:
        loadItem("GeneralLoadA_TargetLoad");
        break;
    case pgGeneralStroke:
        strokeItem("GeneralStrk_TargetStrk");
        break;
    case pgGeneralStrokeA:
        strokeItem("GeneralStrkA_TargetStrk");
        break;
    case pgGeneralPosition:
        strokeItem("GeneralPosi_TargetStrk");
        break;
    case pgGeneralPositionA:
        strokeItem("GeneralPosiA_TargetStrk");
        break;
    // Constancy takes both limits from the page as entered.
    case pgGeneralConstancy:
        item = 1;
        lower = NumberIn(wizard, "GeneralCons_TargetLoadLower");
        upper = NumberIn(wizard, "GeneralCons_TargetLoadUpper");
        break;
    case pgProofreadingLoad:
        loadItem("ProofreadingLoad_TargetLoad");
        break;
    case pgProofreadingStroke:
        // Proofreading by stroke judges the load from 0 up to the page's load limit.
        item = 1;
        lower = 0;
        upper = NumberIn(wizard, "ProofreadingStrk_LoadLimit");
        break;
    // Backlash and the non-value pages leave the grid untouched.
    default:
        return;
    }
    const int row = item + 2;
    // Column 4 and the item's row must exist; otherwise nothing is written. Column 1 gets "1", and
    // columns 2 and 4 get the lower and upper limits.
    if (row >= grid.RowCount() || grid.ColCount() < 5)
        return;
    grid.SetCells(1, row, "1");
    grid.SetCells(2, row, LoadText(lower));
    grid.SetCells(4, row, LoadText(upper));
}

void FillWizardTables(const TCAPrg& wizard, TStringGrid& position, TStringGrid& load) {
    const int page = wizard.CurrentPage();
    // Only General pages carry table choices, and only a chosen first position table lets any
    // entry through.
    if (!IsGeneralPage(page))
        return;
    const TComboBox* first = wizard.PositionTables[page][0];
    if (!first || first->ItemIndex() <= 0)
        return;
    // Three choices of each kind are read, and any choice at 0 or beyond kValueTableEntries is
    // skipped.
    for (int k = 0; k < 3; ++k) {
        for (int kind = 0; kind < 2; ++kind) {
            const TComboBox* choice =
                (kind == 0 ? wizard.PositionTables : wizard.LoadTables)[page][k];
            if (!choice)
                continue;
            const int e = choice->ItemIndex();
            if (e < 1 || e > kValueTableEntries)
                continue;
            // The choice's Hint names the edit whose value goes into the chosen entry.
            const float value = NumberIn(wizard, choice->Hint());
            TStringGrid& grid = kind == 0 ? position : load;
            // Entries run down 8 rows, then move to the next column pair's odd column: entry 11
            // gives column 3, row 2, and entry 1 gives column 1, row 0.
            const int col = ((e - 1) / 8) * 2 + 1;
            const int row = (e - 1) % 8;
            // Positions are written in the stroke format and loads in the load format, within the
            // grid's bounds.
            if (col < grid.ColCount() && row < grid.RowCount())
                grid.SetCells(col, row, kind == 0 ? StrokeText(value) : LoadText(value));
        }
    }
}
