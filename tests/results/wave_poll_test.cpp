// The wave monitor fed by the collection poll from the emulator over UDP on
// loopback: each stored wave refreshes the open monitor, its judge box and
// the zone it reads from the controller.
#include "core/shell/CollectionPoll.h"
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "core/shell/ZTQMasterMain.h"
#include "results/Register.h"
#include "results/ZTQMasterCWave.h"
#include "tests/core/shell/PollFixture.h"
#include "tests/results/EmulatorLinkFixture.h"
#include "tests/results/WavePollProbe.h"
#include "tests/ui/UiTestSupport.h"

#include <algorithm>
#include <cstring>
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

// The monitor on spindle 2 against the emulator: the zone it reads from the
// controller and the frames that reading sends.
class WaveZoneFromController : public results_test::EmulatorLinkTest {
protected:
    static constexpr uint32_t kZoneBase = 503000;
    static constexpr uint32_t kZoneWords = 518;

    void SetUp() override {
        EmulatorLinkTest::SetUp();
        for (int spindle : {2, 5})
            SetZone(spindle);
    }
    // Zone table 4 of the spindle: ten points per line, the upper line's
    // count as given (-1: ten).
    void SetZone(int spindle, int upperCount = -1) {
        std::vector<emu::PressModel::ZonePoint> upper, lower;
        for (int i = 0; i < 10; ++i) {
            upper.push_back({100 * i, 500 + 100 * i});
            lower.push_back({100 * i, 50 * i});
        }
        model_.SetZone(spindle, 4, upper, lower, 150, 250, upperCount);
    }
    void TearDown() override {
        if (TCWave* w = CWave[0])
            delete w;
        CWave[0] = nullptr;
        EmulatorLinkTest::TearDown();
    }
    // The monitor on "02", its zone from zone table `table`, holding a
    // zone of one point (7, 3) in each line.
    TCWave* OpenMonitor(int table) {
        wave_probe::WriteControllerZoneSetting((folder_.Dir() / "WaveSetting.gdt").string(), table);
        folder_.Write("Forms.gin", "[Wave_Monitor]\nSpindleIndex=2\nCH1_Gra=1\n");
        CWave[0] = new TCWave(nullptr, 0);
        for (ZonePolyline& line : CWave[0]->model->Zone.Line) {
            line.Point[0][0] = 7.0f;
            line.Point[0][1] = 3.0f;
            line.Count = 1;
        }
        emulator_.ClearLog();
        return CWave[0];
    }
    // Spindles of the frames that read or write a zone table.
    std::vector<int> ZoneFrameSpindles() {
        std::vector<int> spindles;
        for (const emu::LogEntry& e : emulator_.Log())
            if (e.valid && e.request.area == 'R' && e.request.address >= kZoneBase &&
                e.request.address < kZoneBase + kZoneWords * 31)
                spindles.push_back(e.request.spindle);
        return spindles;
    }
    bool ZoneKept() const {
        const ZoneLines& z = CWave[0]->model->Zone;
        return z.Line[0].Count == 1 && z.Line[1].Count == 1 && z.Line[0].Point[0][0] == 7.0f &&
               z.Line[1].Point[0][1] == 3.0f;
    }

    emu::PressModel model_{emulator_};
};

TEST_F(WaveZoneFromController, AWaveOfAnotherSpindleReadsTheZoneOfTheSpindleShown) {
    TCWave* w = OpenMonitor(4);
    TCollectionPoll poll;
    poll.ShowWarning = [](int) {};
    store_->Receive.Entry[4] = {0, 0, 2, 0, 2}; // spindle 5 collects waves
    model_.Produce(5, emu::Judge::Ok, true);
    poll.CollectTick(*comms_, *store_);
    ASSERT_GT(store_->Waves[4][0].Count, 0);
    const std::vector<int> spindles = ZoneFrameSpindles();
    ASSERT_FALSE(spindles.empty());
    for (int s : spindles)
        EXPECT_EQ(s, 2);
    EXPECT_EQ(w->model->Zone.Line[0].Count, 2);
    EXPECT_EQ(w->judgeSpindle, 2);
}

TEST_F(WaveZoneFromController, AnInvalidOrFailedReadAndTableZeroKeepTheZone) {
    struct Case {
        const char* name;
        int table;
        int upperCount; // -1: the points given
        bool nak;
        bool framesSent;
    };
    const Case cases[] = {
        {"count above 64", 4, 65, false, true},
        {"zone table 0", 0, -1, false, false},
        {"read fails", 4, -1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetZone(2, c.upperCount);
        TCWave* w = OpenMonitor(c.table);
        if (c.nak)
            emulator_.Inject(emu::Fault::Nak, 100, 'R');
        w->WaveMonitorRefresh(2);
        emulator_.ClearFaults();
        EXPECT_TRUE(ZoneKept());
        EXPECT_EQ(!ZoneFrameSpindles().empty(), c.framesSent);
        delete w;
        CWave[0] = nullptr;
    }
}

} // namespace
