#include "programs/Register.h"

#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "programs/ZTQMasterCAPrg.h"
#include "programs/ZTQMasterCHome.h"
#include "programs/ZTQMasterCJudg.h"
#include "programs/ZTQMasterCMope.h"
#include "programs/ZTQMasterCMopeM.h"
#include "programs/ZTQMasterCProg.h"
#include "programs/ZTQMasterCProgClear.h"
#include "programs/ZTQMasterCTabl.h"
#include "programs/ZTQMasterCZone.h"

void RegisterProgramsWindows() {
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
