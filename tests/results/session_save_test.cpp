// The desktop session's save of the result windows: each writes what its
// close writes (its place, its choices, its other settings files) and stays
// open as it was, asking nothing and sending nothing.
#include "core/model/WaveUtil.h"
#include "core/shell/Commands.h"
#include "platform/Convert.h"
#include "platform/ui/ListView.h"
#include "platform/ui/StdCtrls.h"
#include "results/Register.h"
#include "results/ZTQMasterCNume.h"
#include "results/ZTQMasterCNumeRs.h"
#include "results/ZTQMasterCOLog.h"
#include "results/ZTQMasterCWave.h"
#include "results/ZTQMasterCWaveDb.h"
#include "results/ZTQMasterCWaveF.h"
#include "results/ZTQMasterCWaveN.h"
#include "results/ZTQMasterCWaveP.h"
#include "results/ZTQMasterCWaveS.h"

#include "tests/support/SessionSaveFixture.h"
#include <array>
#include <cstdint>

namespace {

class ResultsSessionSave : public ndtest::SessionSaveTest {
protected:
    void Register() override { RegisterResultsWindows(); }
};

TEST_F(ResultsSessionSave, TheWindowsWriteTheirPlacesAndChoicesAndStayOpen) {
    CheckSessionSave({
        {"numerical monitor", cmd::MonitorNumerical, "CNume", true, "DisplayMode",
         [](TForm* f) { dynamic_cast<TCNume*>(f)->displayMode = 1; },
         [](TForm* f) { return IntToStr(dynamic_cast<TCNume*>(f)->displayMode); }, "1"},
        // The wave model's display settings go into files of their own.
        {"wave monitor",
         cmd::MonitorWave,
         "Wave_Monitor",
         false,
         "SpindleIndex",
         [](TForm* f) { dynamic_cast<TCWave*>(f)->SNo->SetItemIndex(6); },
         [](TForm* f) { return IntToStr(dynamic_cast<TCWave*>(f)->SNo->ItemIndex()); },
         "6",
         {"WaveSetting.gdt", "ZoneSetting.gdt"}},
        {"operation history", cmd::MaintenanceOperationHistory, "COLog", true, "ListViewColumns1",
         [](TForm* f) { dynamic_cast<TCOLog*>(f)->ListView->Columns()->Items(1)->SetWidth(143); },
         [](TForm* f) {
             return IntToStr(dynamic_cast<TCOLog*>(f)->ListView->Columns()->Items(1)->Width());
         },
         "143"},
    });
}

// Every window the dispatcher opens (both wave windows among them), with the
// main window's own two (tool bar customisation, start display); the counts
// only tell that the loop found them.
TEST_F(ResultsSessionSave, EveryWindowsSaveWritesWhatItsCloseWrites) {
    EXPECT_GE(CheckEveryWindow(), 12);
    EXPECT_GE(windowsThatKeepSettings_, 12);
}

// The dialogs and windows that the monitor and the wave windows open, each
// shown here without a message loop of its own.
TEST_F(ResultsSessionSave, TheOpenedWindowsSaveWhatTheirCloseWrites) {
    std::int32_t spindle = 1, count = 100;
    CheckOpenedWindow(new TCNumeRs(main_, &spindle, &count), "TCNumeRs");
    CheckOpenedWindow(new TCWaveN(main_), "TCWaveN");
    CheckOpenedWindow(new TCWaveDb(main_), "TCWaveDb");
    WaveSetting setting = DefaultWaveSetting();
    CheckOpenedWindow(new TCWaveP(1, &setting, 0, main_), "TCWaveP");
    std::array<WaveRecord, TCWaveF::kMaxWaves> waves{};
    int entry = 0, option = 0;
    CheckOpenedWindow(new TCWaveF("", waves.data(), &entry, &option, main_), "TCWaveF");
    auto* viewer = dynamic_cast<TCWave*>(Open(cmd::ViewerWave));
    ASSERT_NE(viewer, nullptr);
    CheckOpenedWindow(new TCWaveS("", viewer, -1), "TCWaveS");
    EXPECT_EQ(windowsThatKeepSettings_, 6);
}

} // namespace
