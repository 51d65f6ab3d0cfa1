/*
 * Prints the program an editor shows. It prints a title, the print date, the editor caption, a
 * label and the tool type, then the column heads, then one line per step from row 1 to the last
 * row that has a code. Tag and jump cells are printed as "tag<n>", and a row whose tag carries the
 * remark flag gets "// " before its number.
 */
#include "programs/ProgramPrint.h"

#include "core/services/Print.h"
#include "core/store/DBase.h"
#include "programs/ZTQMasterCProg.h"

#include "platform/Convert.h"
#include "platform/DateTime.h"
#include "platform/Format.h"
#include "platform/ui/UI.h"

namespace {

constexpr int kColumns = 9;

std::string TagText(const std::string& cell) {
    // Only the low 15 bits count. For example, "32771" gives 32771 & 0x7FFF = 3, printed as
    // "tag3". A cell that does not parse, or a value of 0, prints empty.
    const unsigned value = static_cast<unsigned>(TryStrToInt(cell).value_or(0)) & 0x7FFF;
    return value != 0 ? Format("tag%d", static_cast<int>(value)) : "";
}

} // namespace

void ProgramPrint(TCProg& editor) {
    TPrint print;
    if (!print.BeginPrint("Program", 0))
        return;
    const TStringGrid& grid = *editor.StringGrid;
    // Rows after the last code are left out, but blank rows before it are printed. A program with
    // no code prints only the headings.
    int last = 0;
    for (int r = 1; r < kProgramRows; ++r)
        if (!grid.Cells(colCode, r).empty())
            last = r;
    // The end of a row: the page check, then the next line on the same page.
    auto endLine = [&print] {
        if (!print.PrintColumnText(0, "", 3))
            print.AdvanceLines(1);
    };

    print.PrintText("Program", 14, fsBold, true);
    print.AdvanceLines(2);
    // The store's date format shows the date and the time of day.
    const std::string format = DBase ? DBase->DateFormat : std::string("yyyy/mm/dd hh:nn:ss");
    print.PrintLineText("The printing date : " + FormatDateTime(format, Now()));
    print.AdvanceLines(1);
    print.SetColumnCount(kColumns);
    print.PrintColumnText(0, editor.Caption(), 0);
    endLine();
    print.AdvanceLines(1);
    print.PrintColumnText(0, editor.Label3->Caption(), 0);
    print.PrintColumnText(2, editor.ToolType(), 0);
    endLine();
    print.DrawRule(0, kColumns - 1);
    for (int c = 0; c < kProgramColumns; ++c)
        print.PrintColumnText(c, grid.Cells(c, 0), 0);
    endLine();
    print.DrawRule(0, kColumns - 1);
    for (int r = 1; r <= last; ++r) {
        const std::string& tag = grid.Cells(colTag, r);
        const bool remark =
            (static_cast<unsigned>(TryStrToInt(tag).value_or(0)) & kRemarkFlag) != 0;
        print.PrintColumnText(0, (remark ? "// " : "") + std::to_string(r), 0);
        print.PrintColumnText(1, TagText(tag), 0);
        for (int c = colCode; c <= colOperand2; ++c)
            print.PrintColumnText(c, grid.Cells(c, r), 0);
        print.PrintColumnText(5, TagText(grid.Cells(colJump, r)), 0);
        print.PrintColumnText(6, grid.Cells(colComment, r), 0);
        endLine();
    }
    print.EndPrint();
}
