// The generation steps of the automatic generation wizard: the template
// program of a value page and the substitution of its placeholder cells by
// the wizard's values, the judgement limits that go into the judge table
// window, and the positions and loads that go into the value table window.
// All of them work on the wizard's controls by name; none talks to the
// controller.
//
// A placeholder is a cell of columns 1..4 holding "@": the text after its
// first character, trimmed, names a control of the wizard, optionally
// followed by one operator ("-", "+", "*" or "/") and a number
// ("@GeneralLoad_ContactPosition-5").
#pragma once

#include <optional>
#include <string>

class ProgramSheet;
class TCAPrg;
class TComponent;
class TStringGrid;

// The template of a value page ("General_LoadTarget", with "_table" on a
// General page whose first position table is chosen); empty for any other
// page.
std::string WizardTemplateName(const TCAPrg& wizard, int page);
// The template file beside the executable: "Template/<name>.gpg".
std::string WizardTemplatePath(const std::string& name);
// The picture of a General page beside the executable: "Wizard/<name>.jpg".
std::string WizardPicturePath(int page);

// What a placeholder cell becomes; nothing when the cell stays (no "@", no
// control of that name, a class the substitution does not handle, a value
// or operand that is no number, a division by 0).
std::optional<std::string> WizardCellValue(const TComponent& wizard, const std::string& cell);
// Every placeholder of columns 1..4 of the non-fixed rows.
void SubstituteWizardCells(const TComponent& wizard, TStringGrid& grid);
// Loads the template into the editor, sets its program number and tool type
// from page 0 and substitutes the placeholders. False when the template did
// not load (the grid is then substituted as it stands).
bool LoadWizardTemplate(const TCAPrg& wizard, ProgramSheet& sheet, const std::string& name);

// A new program editor (number: the open editors + 1, owned by the wizard)
// with the template loaded, filled and marked modified, shown in front.
// Warning 9 when the template does not load: the editor is closed again.
void ApplyWizardTemplate(TCAPrg& wizard, const std::string& name);

// One judgement item of the judge window's grid from the current page.
void FillWizardJudgeTable(const TCAPrg& wizard, TStringGrid& grid);
// The chosen entries of the value table window's Position and Load grids.
void FillWizardTables(const TCAPrg& wizard, TStringGrid& position, TStringGrid& load);
