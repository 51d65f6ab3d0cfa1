#include "results/Register.h"

#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "results/ZTQMasterCNume.h"

void RegisterResultsWindows() {
    TDispatcher& d = MainDispatcher();
    d.RegisterWindow(cmd::MonitorNumerical, CNume,
                     [](const OpenContext& c) { return new TCNume(c.owner); });
}
