// The wave monitor fed by the collection poll from the emulator over UDP on
// loopback: each stored wave refreshes the open monitor, its judge box and
// the zone it reads from the controller.
#include "core/shell/CollectionPoll.h"
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "core/shell/ZTQMasterMain.h"
#include "results/Register.h"
#include "tests/core/shell/PollFixture.h"
#include "tests/results/WavePollProbe.h"
#include "tests/ui/UiTestSupport.h"

#include <algorithm>
#include <memory>

namespace {

TEST(WaveMonitorFromPoll, EachCollectedWaveRefreshesTheMonitorAndItsZone) {
    mainwin::ExeFolder folder;
    wave_probe::WriteControllerZoneSetting((folder.Dir() / "WaveSetting.gdt").string(), 4);
    folder.Write("Forms.gin", "[Wave_Monitor]\nSpindleIndex=2\nCH1_Gra=1\n");
    emu::Emulator emulator;
    ASSERT_TRUE(emulator.ListenUdp(folder.Port(), "127.0.0.2"));
    emu::PressModel model(emulator);
    // Zone table 4 of spindle 2: ten points per line, every fifth is shown.
    std::vector<emu::PressModel::ZonePoint> upper, lower;
    for (int i = 0; i < 10; ++i) {
        upper.push_back({100 * i, 500 + 100 * i});
        lower.push_back({100 * i, 50 * i});
    }
    model.SetZone(2, 4, upper, lower, 150, 250);
    auto store = std::make_unique<TDBase>();
    DBase = store.get();
    auto comms = std::make_unique<TWinComms>();
    comms->ShowWarning = [](int) {};
    ASSERT_TRUE(comms->Open(5008, 10, TDBase::MainSettingsFile().c_str()));
    WinComms = comms.get();
    TCollectionPoll poll;
    poll.ShowWarning = [](int) {};
    store->Receive.Entry[1] = {0, 0, 2, 0, 2}; // spindle 2 collects waves

    MainDispatcher().Clear();
    RegisterResultsWindows();
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::MonitorWave, OpenContext{}, [](int) {}),
              DispatchOutcome::Created);
    ASSERT_TRUE(wave_probe::Open(0));
    EXPECT_EQ(wave_probe::SelectedSpindle(), 2);

    int samples = 0;
    for (int k = 0; k < 3; ++k) {
        samples = model.Produce(2, emu::Judge::Ok, true).samples;
        poll.CollectTick(*comms, *store);
    }
    ASSERT_GT(samples, 0);
    EXPECT_EQ(wave_probe::DrawnSeries(), 3);
    EXPECT_EQ(wave_probe::FirstSeriesPoints(), std::min(samples, 1000));
    EXPECT_TRUE(wave_probe::JudgeBoxInNewestColour());
    // Points 0 and 5 of each line: (load, stroke) in the model's zone.
    EXPECT_EQ(wave_probe::UpperZoneCount(), 2);
    EXPECT_FLOAT_EQ(wave_probe::UpperZoneLoad(1), 10.0f);
    EXPECT_FLOAT_EQ(wave_probe::UpperZoneStroke(1), 5.0f);
    EXPECT_FLOAT_EQ(wave_probe::StrokeLine(1), 2.5f);

    // A second command brings the monitor forward; the viewer opens beside it.
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::MonitorWave, OpenContext{}, [](int) {}),
              DispatchOutcome::BroughtToFront);
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::ViewerWave, OpenContext{}, [](int) {}),
              DispatchOutcome::Created);
    ASSERT_TRUE(wave_probe::Open(1));
    wave_probe::Close(1);
    Application->ProcessMessages();
    EXPECT_FALSE(wave_probe::Open(1));
    EXPECT_TRUE(wave_probe::Open(0));
    wave_probe::Close(0);
    Application->ProcessMessages();
    EXPECT_FALSE(wave_probe::Open(0));

    MainDispatcher().Clear();
    WinComms = nullptr;
    comms.reset();
    emulator.Stop();
    DBase = nullptr;
}

} // namespace
