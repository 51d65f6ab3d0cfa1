#include "maintenance/Register.h"

#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "maintenance/ZTQMasterAMemory.h"
#include "maintenance/ZTQMasterCAlar.h"
#include "maintenance/ZTQMasterCAnybusMoni.h"
#include "maintenance/ZTQMasterCBack.h"
#include "maintenance/ZTQMasterCCSmo.h"
#include "maintenance/ZTQMasterCDebu2.h"
#include "maintenance/ZTQMasterCDebu3.h"
#include "maintenance/ZTQMasterCDebu4.h"
#include "maintenance/ZTQMasterCDebu5.h"
#include "maintenance/ZTQMasterCDebu6.h"
#include "maintenance/ZTQMasterCDebu7.h"
#include "maintenance/ZTQMasterCInde.h"
#include "maintenance/ZTQMasterCM3ja.h"
#include "maintenance/ZTQMasterCM3jaDebug.h"
#include "maintenance/ZTQMasterCM3jaI.h"
#include "maintenance/ZTQMasterCM3jaPr.h"
#include "maintenance/ZTQMasterCM3jaT.h"
#include "maintenance/ZTQMasterCMainC.h"
#include "maintenance/ZTQMasterCMainI.h"
#include "maintenance/ZTQMasterCOriginMoni.h"
#include "maintenance/ZTQMasterCQuad.h"
#include "maintenance/ZTQMasterCSemo.h"
#include "maintenance/ZTQMasterCTcom.h"

void RegisterMaintenanceWindows() {
    TDispatcher& d = MainDispatcher();
    d.RegisterWindow(cmd::MaintenanceAlarmHistory, CAlar,
                     [](const OpenContext& c) { return new TCAlar(c.owner); });
    d.RegisterWindow(cmd::MaintenanceBackup, CBack,
                     [](const OpenContext& c) { return new TCBack(c.owner); });
    d.RegisterWindow(cmd::MonitorIndex, CInde,
                     [](const OpenContext& c) { return new TCInde(c.owner); });
    d.RegisterWindow(cmd::MonitorConnectedSpindle, CCSmo,
                     [](const OpenContext& c) { return new TCCSmo(c.owner); });
    d.RegisterWindow(cmd::MaintenanceInformation, CMainI,
                     [](const OpenContext& c) { return new TCMainI(c.debugMenuVisible, c.owner); });
    d.RegisterWindow(cmd::DebugEepromMap, CDebu2,
                     [](const OpenContext& c) { return new TCDebu2(c.owner); });
    d.RegisterWindow(cmd::DebugMemoryControl, AMemory,
                     [](const OpenContext& c) { return new TAMemory(c.owner); });
    d.RegisterWindow(cmd::MaintenanceMrj3aAlarmHistory, CM3ja,
                     [](const OpenContext& c) { return new TCM3ja(c.owner); });
    d.RegisterWindow(cmd::MaintenanceMrj3aTorque, CM3jaT,
                     [](const OpenContext& c) { return new TCM3jaT(c.owner, c.debugMenuVisible); });
    d.RegisterWindow(cmd::MonitorMrj3aIo, CM3jaI,
                     [](const OpenContext& c) { return new TCM3jaI(c.owner); });
    d.RegisterWindow(cmd::DebugMrj3aTest, CM3jaDebug,
                     [](const OpenContext& c) { return new TCM3jaDebug(c.owner); });
    d.RegisterWindow(cmd::DebugMrj3aPulseReset, CM3jaPr,
                     [](const OpenContext& c) { return new TCM3jaPr(c.owner); });
    d.RegisterWindow(cmd::MonitorAnybus, CAnybusMoni,
                     [](const OpenContext& c) { return new TCAnybusMoni(c.owner); });
    d.RegisterWindow(cmd::MonitorSerial, CSemo,
                     [](const OpenContext& c) { return new TCSemo(c.owner); });
    d.RegisterWindow(cmd::DebugQuadraticFunction, CQuad,
                     [](const OpenContext& c) { return new TCQuad(c.owner); });
    d.RegisterWindow(cmd::DebugStrokeMonitor, CDebu6,
                     [](const OpenContext& c) { return new TCDebu6(c.owner); });
    d.RegisterWindow(cmd::MaintenanceOriginSensor, COriginMoni,
                     [](const OpenContext& c) { return new TCOriginMoni(c.owner); });
    d.RegisterWindow(cmd::DebugSimpleExecute, CDebu3,
                     [](const OpenContext& c) { return new TCDebu3(c.owner); });
    d.RegisterWindow(cmd::DebugCommunicationTest, CTcom,
                     [](const OpenContext& c) { return new TCTcom(c.owner); });
    d.RegisterWindow(cmd::DebugRotarySwitchTest, CDebu4,
                     [](const OpenContext& c) { return new TCDebu4(c.owner); });
    d.RegisterWindow(cmd::DebugAngleLed, CDebu5,
                     [](const OpenContext& c) { return new TCDebu5(c.owner); });
    d.RegisterWindow(cmd::DebugTransmissionRate, CDebu7,
                     [](const OpenContext& c) { return new TCDebu7(c.owner); });
    WindowRules modal;
    modal.modalEachTime = true;
    d.RegisterWindow(
        cmd::MaintenanceAmpProofreading, CMainC,
        [](const OpenContext& c) { return new TCMainC(c.owner); }, modal);
}
