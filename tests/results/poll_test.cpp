// The monitor fed by the collection poll from the emulator over UDP on
// loopback: each stored result rebuilds the open monitor.
#include "core/shell/CollectionPoll.h"
#include "core/shell/Dispatcher.h"
#include "results/Register.h"
#include "results/ZTQMasterCNume.h"
#include "tests/core/shell/PollFixture.h"
#include "tests/ui/UiTestSupport.h"

#include <memory>

namespace {

// Runs the full path from emulated press over UDP, through the poll into the store, and on to the
// monitor opened by the dispatcher.
TEST(MonitorFromPoll, EachCollectedResultRebuildsTheOpenMonitor) {
    mainwin::ExeFolder folder;
    emu::Emulator emulator;
    ASSERT_TRUE(emulator.ListenUdp(folder.Port(), "127.0.0.2"));
    emu::PressModel model(emulator);
    auto store = std::make_unique<TDBase>();
    DBase = store.get();
    auto comms = std::make_unique<TWinComms>();
    // Warning callbacks are replaced so no message box can stop the test.
    comms->ShowWarning = [](int) {};
    ASSERT_TRUE(comms->Open(5008, 10, TDBase::MainSettingsFile().c_str()));
    TCollectionPoll poll;
    poll.ShowWarning = [](int) {};
    // Entry index 2 enables collection for spindle 3.
    store->Receive.Entry[2] = {1, 0, 0, 0, 1}; // spindle 3 collects results

    MainDispatcher().Clear();
    RegisterResultsWindows();
    // Command 2010 creates the monitor and sets CNume, which OpenWindow then returns.
    EXPECT_EQ(MainDispatcher().Dispatch(2010, OpenContext{}, [](int) {}), DispatchOutcome::Created);
    ASSERT_NE(CNume, nullptr);
    EXPECT_EQ(MainDispatcher().OpenWindow(2010), CNume);
    EXPECT_EQ(CNume->rowCount, 0);

    model.Produce(3, emu::Judge::Ng, false);
    // Each tick stores the produced result, and the open monitor rebuilds at once.
    poll.CollectTick(*comms, *store);
    ASSERT_EQ(CNume->rowCount, 1);
    EXPECT_EQ(CNume->CellText(kColumnSpindle, 1), "03");
    EXPECT_EQ(CNume->CellText(kColumnJudge, 1), "NG");
    EXPECT_TRUE(CNume->CellIsNg(kColumnJudge, 1));

    model.Produce(3, emu::Judge::Ok, false);
    poll.CollectTick(*comms, *store);
    ASSERT_EQ(CNume->rowCount, 2);
    // The newer OK record moves to row 1 and pushes the NG record to row 2.
    EXPECT_EQ(CNume->CellText(kColumnJudge, 1), "OK"); // the newest first
    EXPECT_EQ(CNume->CellText(kColumnJudge, 2), "NG");

    // A second dispatch brings the open monitor forward; closing it ends
    // the refreshes.
    EXPECT_EQ(MainDispatcher().Dispatch(2010, OpenContext{}, [](int) {}),
              DispatchOutcome::BroughtToFront);
    CNume->Close();
    Application->ProcessMessages();
    EXPECT_EQ(CNume, nullptr);
    model.Produce(3, emu::Judge::Ok, false);
    poll.CollectTick(*comms, *store);
    // With the monitor closed, the store still takes the third result, one index above the
    // previous one.
    EXPECT_EQ(store->Results[0].Index, store->Results[1].Index + 1);

    MainDispatcher().Clear();
    // Comms are closed before the emulator stops. DBase is nulled because the store it points to
    // is destroyed at the end of scope.
    comms.reset();
    emulator.Stop();
    DBase = nullptr;
}

} // namespace
