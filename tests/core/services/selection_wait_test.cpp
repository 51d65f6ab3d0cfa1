// Number selection and the wait dialog of long transfers.
#include "core/services/ZTQMasterASele.h"
#include "core/services/ZTQMasterAWait.h"
#include "tests/ui/UiTestSupport.h"

#include <array>

namespace {

// Runs a selection dialog modally with `act` inside the modal run.
int RunSelection(TASele* dlg, std::function<void(TASele&)> act) {
    GTestSeam seam;
    // The action is queued before ShowModal so it runs inside the modal loop; the cast assumes the
    // form being shown is the selection dialog.
    seam.Modal([&](TForm& f) { act(static_cast<TASele&>(f)); });
    // The global is set here so that the check after ProcessMessages proves the dialog cleared it
    // when it freed itself.
    ASele = dlg;
    const int result = dlg->ShowModal();
    EXPECT_TRUE(seam.Done());
    Application->ProcessMessages(); // the dialog frees itself
    EXPECT_EQ(ASele, nullptr);
    return result;
}

// With the last argument true, the dialog shows the current value pressed and has no OK button.
// The first click on any number ends it with mrOk and writes that number.
TEST(NumberSelection, SingleChoiceClosesOnTheFirstClick) {
    std::uint16_t value = 5;
    auto* dlg = TASele::CreateSingleChoice(nullptr, &value, 1, 32, true);
    const int r = RunSelection(dlg, [](TASele& s) {
        EXPECT_EQ(s.Caption(), "Number selection");
        for (int k = 1; k <= 32; ++k) {
            const TSpeedButton* b = s.SpeedButtons[static_cast<size_t>(k)];
            ASSERT_TRUE(b->Visible()) << k;
            // Buttons fill rows of ten, 44 pixels apart across and 32 down; for example, button 12
            // gives column 11 % 10 = 1 and row 11 / 10 = 1, so Left 56 and Top 44.
            EXPECT_EQ(b->Left(), 12 + 44 * ((k - 1) % 10)) << k;
            EXPECT_EQ(b->Top(), 12 + 32 * ((k - 1) / 10)) << k;
            EXPECT_EQ(b->Down(), k == 5) << k;
        }
        EXPECT_EQ(s.SpeedButtons[1]->Caption(), "01");
        EXPECT_EQ(s.SpeedButtons[32]->Caption(), "32");
        EXPECT_FALSE(s.SpeedButtons[33]->Visible());
        EXPECT_FALSE(s.BitBtn1->Visible()); // no OK button
        // Thirty-two numbers take four rows. The last row starts at 12 + 32 * 3 = 108, and the
        // check adds 29 and a 12 margin, 149 in all.
        EXPECT_EQ(s.Panel1->Height(), 12 + 32 * 3 + 29 + 12);
        ClickAsUser(s.SpeedButtons[12]);
    });
    EXPECT_EQ(r, mrOk);
    EXPECT_EQ(value, 12);
}

// With the last argument false, clicking the button that is already down leaves it down, and the
// dialog still returns its number 5 with mrOk.
TEST(NumberSelection, PressedButtonWithoutAllUpReturnsItsNumber) {
    std::uint16_t value = 5;
    auto* dlg = TASele::CreateSingleChoice(nullptr, &value, 1, 32, false);
    const int r = RunSelection(dlg, [](TASele& s) {
        ClickAsUser(s.SpeedButtons[5]);
        EXPECT_TRUE(s.SpeedButtons[5]->Down());
    });
    EXPECT_EQ(r, mrOk);
    EXPECT_EQ(value, 5);
}

TEST(NumberSelection, MultipleChoiceWritesFlagsOnlyOnOk) {
    // Slot k - 1 holds the flag of number k, so 32 numbers use slots 0 to 31; slot 32 is a guard.
    std::array<std::uint32_t, 33> flags{};
    // This presets numbers 1 and 3, so buttons 1 and 3 start down.
    flags[0] = flags[2] = 1;
    flags[32] = 77; // beyond the 32 numbers: never touched
    auto* dlg = TASele::CreateMultiChoice(nullptr, flags.data(), 1, 32, true);
    int r = RunSelection(dlg, [](TASele& s) {
        EXPECT_TRUE(s.SpeedButtons[1]->Down());
        EXPECT_FALSE(s.SpeedButtons[2]->Down());
        EXPECT_TRUE(s.SpeedButtons[3]->Down());
        EXPECT_TRUE(s.BitBtn1->Visible());
        ClickAsUser(s.SpeedButtons[1]);  // toggles off, dialog stays open
        ClickAsUser(s.SpeedButtons[32]); // toggles on
        EXPECT_EQ(s.ModalResult(), mrNone);
        EXPECT_TRUE(s.SpeedButtons[3]->Down()); // each button toggles by itself
        s.BitBtn1->Click();
    });
    EXPECT_EQ(r, mrOk);
    // After OK, number 1 is cleared, number 3 is kept, number 32 is set in slot 31, and the guard
    // in slot 32 still holds 77.
    EXPECT_EQ(flags[0], 0u);
    EXPECT_EQ(flags[2], 1u);
    EXPECT_EQ(flags[31], 1u);
    EXPECT_EQ(flags[32], 77u);

    // The copy lets the test check that Cancel discards the toggle of button 5.
    const auto before = flags;
    dlg = TASele::CreateMultiChoice(nullptr, flags.data(), 1, 32, true);
    r = RunSelection(dlg, [](TASele& s) {
        ClickAsUser(s.SpeedButtons[5]);
        s.BitBtn2->Click(); // Cancel
    });
    EXPECT_EQ(r, mrCancel);
    EXPECT_EQ(flags, before);
}

// The test asks for 100 numbers, and only 64 get buttons. Sixty-four numbers in rows of ten need
// seven rows, so the height is 12 + 32 * 6 + 29 + 12 = 245; Cancel leaves the value at 0.
TEST(NumberSelection, AtMostSixtyFourNumbers) {
    std::uint16_t value = 0;
    auto* dlg = TASele::CreateSingleChoice(nullptr, &value, 1, 100, true);
    const int r = RunSelection(dlg, [](TASele& s) {
        EXPECT_TRUE(s.SpeedButtons[64]->Visible());
        EXPECT_EQ(s.SpeedButtons[64]->Caption(), "64");
        EXPECT_FALSE(s.SpeedButtons[65]->Visible());
        EXPECT_EQ(s.Panel1->Height(), 12 + 32 * 6 + 29 + 12);
        s.BitBtn2->Click();
    });
    EXPECT_EQ(r, mrCancel);
    EXPECT_EQ(value, 0);
}

// The owner frees itself on close through caFree. OnDestroy writes through `destroyed`, so the
// pointer must be set before the form is freed.
class WaitOwner : public TForm {
public:
    WaitOwner() : TForm(nullptr) {
        SetName("CWaitOwner");
        OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
        OnDestroy = [this](TObject*) { *destroyed = true; };
        Loaded();
    }
    bool* destroyed = nullptr;
};

// Each bit of `parts` shows one panel; for example, 0x0B sets bits 0, 1 and 3, so P1, P2 and P4
// show and P3 is hidden.
TEST(WaitDialog, PanelsByBits) {
    struct Case {
        int parts;
        bool p1, p2, p3, p4;
    } cases[] = {{0x0B, true, true, false, true},
                 {0x0F, true, true, true, true},
                 {0x03, true, true, false, false},
                 {0x01, true, false, false, false}};
    for (const Case& c : cases) {
        auto* w = new TAWait(nullptr, c.parts);
        EXPECT_EQ(AWait, w);
        EXPECT_EQ(w->Caption(), "During processing...");
        EXPECT_EQ(w->P1->Visible(), c.p1) << c.parts;
        EXPECT_EQ(w->P2->Visible(), c.p2) << c.parts;
        EXPECT_EQ(w->P3->Visible(), c.p3) << c.parts;
        EXPECT_EQ(w->P4->Visible(), c.p4) << c.parts;
        // The client height must equal the sum of the heights of the visible panels only.
        const int height = (c.p1 ? w->P1->Height() : 0) + (c.p2 ? w->P2->Height() : 0) +
                           (c.p3 ? w->P3->Height() : 0) + (c.p4 ? w->P4->Height() : 0);
        EXPECT_EQ(w->ClientHeight(), height) << c.parts;
        EXPECT_EQ(w->Msg1->Caption(), "Please wait for a while.");
        // Deleting a dialog built with new must also clear the AWait global.
        delete w;
        EXPECT_EQ(AWait, nullptr);
    }
}

// Creating the dialog with an owner disables that owner, and a second Create returns nullptr while
// the first dialog exists.
TEST(WaitDialog, CancelDuringA32StepTransferStopsAfterTheCurrentStep) {
    bool destroyed = false;
    auto* owner = new WaitOwner;
    owner->destroyed = &destroyed;
    owner->Show();

    TAWait* wait = TAWait::Create(owner, 0x0B);
    ASSERT_EQ(wait, AWait);
    EXPECT_EQ(TAWait::Create(owner, 0x0B), nullptr); // one transfer at a time
    wait->BeginProgress(32);
    EXPECT_TRUE(wait->Visible());
    EXPECT_EQ(wait->Pb1->Max(), 32);
    EXPECT_FALSE(wait->cancelled);
    EXPECT_FALSE(owner->Enabled());

    int steps = 0;
    // The cancelled flag is tested only before each step, so the step during which Cancel is
    // pressed still completes: steps 0 to 4 run, which gives 5 steps and position 5.
    for (int i = 0; i < 32 && !wait->cancelled; ++i) {
        ++steps; // one controller exchange
        if (i == 4) {
            ClickAsUser(wait->BitBtn1); // the user presses Cancel ...
            owner->Close();             // ... and tries to close the window
        }
        // This delivers the click and the close request, yet the owner must survive while the
        // transfer runs.
        Application->ProcessMessages();
        EXPECT_FALSE(destroyed);
        wait->StepProgress();
    }
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(wait->Pb1->Position(), 5);
    EXPECT_TRUE(owner->Visible()); // the close waited for the transfer

    // Closing the wait dialog clears AWait and enables the owner again; the close request that was
    // held back then frees the owner on the next message pass.
    wait->Close();
    EXPECT_EQ(AWait, nullptr);
    EXPECT_TRUE(owner->Enabled());
    Application->ProcessMessages(); // both free themselves now
    EXPECT_TRUE(destroyed);
}

TEST(WaitDialog, OwnerClosesNormallyWithoutATransfer) {
    bool destroyed = false;
    auto* owner = new WaitOwner;
    owner->destroyed = &destroyed;
    owner->Show();
    TAWait* wait = TAWait::Create(owner, 0x0F);
    wait->BeginProgress(3);
    // BeginSubProgress sets Pb2's maximum and resets its position, so four steps give 4, and a new
    // call with 7 resets it to 0.
    wait->BeginSubProgress(10);
    for (int i = 0; i < 4; ++i)
        wait->StepSubProgress();
    EXPECT_EQ(wait->Pb2->Max(), 10);
    EXPECT_EQ(wait->Pb2->Position(), 4);
    wait->BeginSubProgress(7);
    EXPECT_EQ(wait->Pb2->Position(), 0);
    wait->Close();
    Application->ProcessMessages();
    // Closing the wait dialog on its own must not close or free an owner that never asked to
    // close.
    EXPECT_FALSE(destroyed);
    owner->Close();
    Application->ProcessMessages();
    EXPECT_TRUE(destroyed);
}

} // namespace
