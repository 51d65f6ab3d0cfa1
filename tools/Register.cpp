/*
 * Registers each tool window with the main dispatcher as a command, a window key and a factory
 * that builds the form for the owner in the open context, sometimes with WindowRules. MonitorIo
 * and ManualIo share the CIOmo key and differ only in the mode passed to TCIOmo: 0 for MonitorIo
 * and 1 for ManualIo. The CTool backup view is installed as a BackupViews hook beside its
 * registration. The factories are stored as lambdas and build a form only when called.
 */
#include "tools/Register.h"

#include "core/services/WindowKit.h"
#include "core/shell/BackupViews.h"
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "platform/ui/Forms.h"
#include "tools/ZTQMasterADate.h"
#include "tools/ZTQMasterCADmo.h"
#include "tools/ZTQMasterCAnyb.h"
#include "tools/ZTQMasterCComm.h"
#include "tools/ZTQMasterCDFmt.h"
#include "tools/ZTQMasterCIOmo.h"
#include "tools/ZTQMasterCJogs.h"
#include "tools/ZTQMasterCMoto.h"
#include "tools/ZTQMasterCOFmt.h"
#include "tools/ZTQMasterCOthe.h"
#include "tools/ZTQMasterCPass.h"
#include "tools/ZTQMasterCSRng.h"
#include "tools/ZTQMasterCTool.h"

void RegisterToolsWindows() {
    TDispatcher& d = MainDispatcher();
    WindowRules tool;
    // Only the CTool registration carries these rules.
    tool.closeTag1000First = true;
    d.RegisterWindow(
        cmd::SettingTool, CTool, [](const OpenContext& c) { return new TCTool(c.owner); }, tool);
    // The hook first closes any open CTool window. If that is refused, it returns null and builds
    // no view. Otherwise it builds the backup view from the address of the given record.
    BackupViews().tool = [](const ToolRecord& record, TComponent* owner) -> TForm* {
        if (!kit::CloseForReplace(CTool))
            return nullptr;
        return TCTool::CreateBackupView(&record, owner);
    };
    // One window for both commands: either brings an open one forward in the
    // mode it has.
    d.RegisterWindow(cmd::MonitorIo, CIOmo,
                     [](const OpenContext& c) { return new TCIOmo(c.owner, 0); });
    d.RegisterWindow(cmd::ManualIo, CIOmo,
                     [](const OpenContext& c) { return new TCIOmo(c.owner, 1); });
    d.RegisterWindow(cmd::MonitorSensor, CADmo,
                     [](const OpenContext& c) { return new TCADmo(c.owner); });
    d.RegisterWindow(cmd::DateWatch, ADate,
                     [](const OpenContext& c) { return new TADate(c.owner); });
    d.RegisterWindow(cmd::DateFormat, CDFmt,
                     [](const OpenContext& c) { return new TCDFmt(c.owner); });
    // The communication test window opens the port window through this
    // command too.
    d.RegisterWindow(cmd::SettingPort, COFmt,
                     [](const OpenContext& c) { return new TCOFmt(c.owner); });
    d.RegisterWindow(cmd::SettingOthers, COthe,
                     [](const OpenContext& c) { return new TCOthe(c.owner); });
    d.RegisterWindow(cmd::CollectCommunication, CComm,
                     [](const OpenContext& c) { return new TCComm(c.owner); });
    d.RegisterWindow(cmd::SettingUserLevel, CPass,
                     [](const OpenContext& c) { return new TCPass(c.owner); });
    d.RegisterWindow(cmd::SettingStrokeRange, CSRng,
                     [](const OpenContext& c) { return new TCSRng(c.owner); });
    d.RegisterWindow(cmd::SettingJogSpeed, CJogs,
                     [](const OpenContext& c) { return new TCJogs(c.owner); });
    d.RegisterWindow(cmd::SettingAnyBus, CAnyb,
                     [](const OpenContext& c) { return new TCAnyb(c.owner); });
    // One of the manual windows: the execution windows and it exclude each
    // other.
    WindowRules manual;
    // Only the CMoto registration carries this rule.
    manual.manual = true;
    d.RegisterWindow(
        cmd::ManualMotor, CMoto, [](const OpenContext& c) { return new TCMoto(c.owner); }, manual);
}
