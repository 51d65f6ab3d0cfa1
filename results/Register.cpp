#include "results/Register.h"

#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "results/ZTQMasterCFMana.h"
#include "results/ZTQMasterCNume.h"

void RegisterResultsWindows() {
    TDispatcher& d = MainDispatcher();
    d.RegisterWindow(cmd::FileManager, CFMana,
                     [](const OpenContext& c) { return new TCFMana(c.owner); });
    d.RegisterWindow(cmd::MonitorNumerical, CNume,
                     [](const OpenContext& c) { return new TCNume(c.owner); });
}
