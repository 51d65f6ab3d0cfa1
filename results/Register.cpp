/*
 * Registers every result window with the main window's dispatcher. Each command is tied to a
 * window reference and a factory that builds the form, with the opening context's owner as the
 * form's owner. Both wave commands build the same window class, the monitor with 0 and the viewer
 * with 1, each kept in its own slot of CWave. The numerical viewer is built with two zero
 * arguments.
 */
#include "results/Register.h"

#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "core/store/DBase.h"
#include "results/ZTQMasterCCofo.h"
#include "results/ZTQMasterCCsvs.h"
#include "results/ZTQMasterCFMana.h"
#include "results/ZTQMasterCFold.h"
#include "results/ZTQMasterCNume.h"
#include "results/ZTQMasterCNumeF.h"
#include "results/ZTQMasterCOLog.h"
#include "results/ZTQMasterCRese.h"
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
    d.RegisterWindow(cmd::CollectFilter, CRese,
                     [](const OpenContext& c) { return new TCRese(c.owner); });
    // The folder window needs the store's data folder when it is built. With no store open, this
    // factory returns null instead of a window.
    d.RegisterWindow(cmd::CollectFolder, CFold, [](const OpenContext& c) -> TForm* {
        // The window writes the store's data folder directly.
        return DBase ? new TCFold(c.owner, DBase->DataFolder) : nullptr;
    });
    d.RegisterWindow(cmd::CollectForgetting, CCofo,
                     [](const OpenContext& c) { return new TCCofo(c.owner); });
    d.RegisterWindow(cmd::CollectCsvSave, CCsvs,
                     [](const OpenContext& c) { return new TCCsvs(c.owner); });
    d.RegisterWindow(cmd::MaintenanceOperationHistory, COLog,
                     [](const OpenContext& c) { return new TCOLog(c.owner); });
    d.RegisterWindow(cmd::ViewerNumerical, CNumeF,
                     [](const OpenContext& c) { return new TCNumeF(c.owner, 0, 0); });
}
