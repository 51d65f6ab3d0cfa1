#include "results/Register.h"

#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "results/ZTQMasterCFMana.h"
#include "results/ZTQMasterCNume.h"
#include "results/ZTQMasterCWave.h"

void RegisterResultsWindows() {
    TDispatcher& d = MainDispatcher();
    d.RegisterWindow(cmd::FileManager, CFMana,
                     [](const OpenContext& c) { return new TCFMana(c.owner); });
    d.RegisterWindow(cmd::MonitorNumerical, CNume,
                     [](const OpenContext& c) { return new TCNume(c.owner); });
    d.RegisterWindow(cmd::MonitorWave, CWave[0],
                     [](const OpenContext& c) { return new TCWave(c.owner, 0); });
    d.RegisterWindow(cmd::ViewerWave, CWave[1],
                     [](const OpenContext& c) { return new TCWave(c.owner, 1); });
}
