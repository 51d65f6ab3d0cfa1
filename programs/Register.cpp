/*
 * Connects the program windows to the main window's dispatcher and to the backup window.
 * RegisterProgramsWindows first installs the backup view hooks, then registers each command with
 * its global form pointer and a factory. The table, judge and zone windows share rules that set
 * closeTag1000First, and the two execute windows share the manual rule. Program editors are
 * registered by class name with a factory that takes a program number.
 */
#include "programs/Register.h"

#include "core/services/WindowKit.h"
#include "core/shell/BackupViews.h"
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "programs/ZTQMasterCAPrg.h"
#include "programs/ZTQMasterCHome.h"
#include "programs/ZTQMasterCJudg.h"
#include "programs/ZTQMasterCMope.h"
#include "programs/ZTQMasterCMopeM.h"
#include "programs/ZTQMasterCProg.h"
#include "programs/ZTQMasterCProgClear.h"
#include "programs/ZTQMasterCProgR.h"
#include "programs/ZTQMasterCTabl.h"
#include "programs/ZTQMasterCZone.h"

namespace {

// The first program editor that shows a backup, or null.
TCProg* OpenProgramBackupView() {
    // Editors are found by scanning the screen's forms for the backup view tag. An editor that is
    // being released is skipped, so a closing one is not returned.
    for (int i = 0; i < Screen->FormCount(); ++i) {
        auto* editor = dynamic_cast<TCProg*>(Screen->Forms(i));
        if (editor && editor->Tag == kit::kBackupViewTag && !editor->Releasing())
            return editor;
    }
    return nullptr;
}

// The views of a backup image that the backup window opens: each replaces
// the open window of its kind, which goes through its own close first.
void RegisterBackupViews() {
    BackupViewHooks& views = BackupViews();
    views.chooseProgram = [](const BackupImage& image, TComponent* owner) {
        int chosen = 0;
        TCProgR* list = TCProgR::CreateBackupView(&image, &chosen, owner);
        CProgR = list;
        // The chosen program number counts only when the list ends with kReceive; any other end
        // gives 0.
        return list->ShowModal() == TCProgR::kReceive ? chosen : 0;
    };
    views.program = [](int number, const ProgramBlock& block, TComponent* owner) -> TForm* {
        FormRef<TCProg> shown;
        shown = OpenProgramBackupView();
        // When the open backup editor refuses to close, no new view is made and null is returned.
        if (!kit::CloseForReplace(shown))
            return nullptr;
        return TCProg::CreateBackupView(number, block, owner);
    };
    views.tables = [](const float* tables, TComponent* owner) -> TForm* {
        // If the open table window will not close, null is returned and CTabl keeps it. Otherwise
        // CTabl points at the new view.
        if (!kit::CloseForReplace(CTabl))
            return nullptr;
        CTabl = TCTabl::CreateBackupView(tables, owner);
        return CTabl;
    };
    views.judges = [](const JudgeTableBlock* blocks, TComponent* owner) -> TForm* {
        if (!kit::CloseForReplace(CJudg))
            return nullptr;
        CJudg = TCJudg::CreateBackupView(blocks, owner);
        return CJudg;
    };
    views.zones = [](const ZoneBlock* blocks, TComponent* owner) -> TForm* {
        if (!kit::CloseForReplace(CZone))
            return nullptr;
        CZone = TCZone::CreateBackupView(blocks, owner);
        return CZone;
    };
}

} // namespace

void RegisterProgramsWindows() {
    RegisterBackupViews();
    TDispatcher& d = MainDispatcher();
    WindowRules tables;
    tables.closeTag1000First = true;
    d.RegisterWindow(
        cmd::ProgramTable, CTabl, [](const OpenContext& c) { return new TCTabl(c.owner); }, tables);
    d.RegisterWindow(
        cmd::ProgramJudge, CJudg,
        [](const OpenContext& c) { return TCJudg::CreateForTable(0, c.owner); }, tables);
    d.RegisterWindow(cmd::SettingHome, CHome,
                     [](const OpenContext& c) { return new TCHome(c.owner); });
    d.RegisterProgramEditor("TCProg", [](const OpenContext& c, int number) -> TForm* {
        return TCProg::CreateForWizard(number, c.owner);
    });
    d.RegisterWindow(cmd::DebugProgramClear, CProgClear,
                     [](const OpenContext& c) { return new TCProgClear(c.owner); });
    d.RegisterWindow(
        cmd::ProgramZone, CZone, [](const OpenContext& c) { return new TCZone(c.owner); }, tables);
    d.RegisterWindow(cmd::ProgramWizard, CAPrg,
                     [](const OpenContext& c) { return new TCAPrg(c.owner); });
    WindowRules manual;
    manual.manual = true;
    d.RegisterWindow(
        cmd::ProgramExecute, CMope, [](const OpenContext& c) { return new TCMope(c.owner); },
        manual);
    d.RegisterWindow(
        cmd::ProgramExecuteMulti, CMopeM, [](const OpenContext& c) { return new TCMopeM(c.owner); },
        manual);
}
