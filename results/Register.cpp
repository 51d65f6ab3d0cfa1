#include "results/Register.h"

#include "core/shell/Dispatcher.h"
#include "results/ZTQMasterCNume.h"

void RegisterResultsWindows() {
    TDispatcher& d = MainDispatcher();
    d.RegisterWindow<TCNume>(2010, CNume, [](const OpenContext& c) { return new TCNume(c.owner); });
}
