// The zone editor against the controller emulator over UDP on loopback:
// transmit, receive, the controller's zone list, zone files, the mouse on
// the chart, its dialogs, the backup view and the print-out.
#include "core/model/WaveUtil.h"
#include "core/services/ZTQMasterCZoneF.h"
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/ui/Printers.h"
#include "programs/Register.h"
#include "programs/ZTQMasterCZoneOm.h"
#include "programs/ZTQMasterCZoneP.h"
#include "programs/ZTQMasterCZoneR.h"
#include "programs/ZoneGeneration.h"
#include "tests/programs/ZoneEditorFixture.h"
#include "tests/support/Shell.h"

#include <cstring>
#include <vector>

using namespace zone_test;

namespace {

// The spindle that every emulator read and write, block transfer and Words check in these tests
// addresses.
constexpr int kSpindle = 3; // SpindleIndex 2
constexpr uint32_t kZoneBase = 503000;

// Each zone takes 518 words from kZoneBase, zone 1 first. The upper line's 64 points of four words
// each sit at +0 and the lower line's at +256. Six words from +512 follow, and they start with the
// two point counts. For example, zone 5 starts at 503000 + 518 x 4 = 505072.
uint32_t ZoneAddress(int zone) {
    return kZoneBase + 518 * static_cast<uint32_t>(zone - 1);
}

// A controller zone of n smoothed points a line: point i at stroke i + 1,
// the upper load 10 + i / 5, the lower 2 + i / 5.
ZoneBlock SmoothedBlock(int n) {
    // Value-initialised, so every point past n and every field not set below is zero.
    ZoneBlock b{};
    // n must fit the point arrays.
    b.Line1Count = b.Line2Count = static_cast<int16_t>(n);
    for (int i = 0; i < n; ++i) {
        // A block point is (stroke, load), while an editor ZoneLines point is (load, stroke), as
        // the receive test's checks show.
        b.Line1[i] = {static_cast<float>(i + 1), 10.0f + static_cast<float>(i) / 5.0f};
        b.Line2[i] = {static_cast<float>(i + 1), 2.0f + static_cast<float>(i) / 5.0f};
    }
    // Receiving SmoothedBlock(61) gives RangeStart 1 and RangeEnd 61, so these two values come
    // back as the operation's stroke range.
    b.Line1Value = 1;
    b.Line2Value = static_cast<float>(n);
    return b;
}

// --- transmit ------------------------------------------------------------------

TEST_F(ZoneEditorTest, TransmitSendsTheSmoothedLinesAndLogsEveryAttempt) {
    // The point count is 5 x (dots - 1) + 1: 13 dots give 61 smoothed points, and 2 dots give 6.
    struct Case {
        int dots, points;
    } cases[] = {{13, 61}, {2, 6}};
    // Both cases share one editor, so history lines pile up and attempts keeps count of them.
    TCZone* z = Open();
    int attempts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dots);
        // Dots step 5 mm from 0, with the upper load 30 and the lower 10, which read back below as
        // 3000 and 1000. The 60 given to Scale reads back as 6000 in the trailer's sixth word.
        ZoneLines zone = FlatZone(c.dots, 5, 30, 10);
        Scale(z, zone, 0, 60);
        // The zone list is zero-based, so its block starts at ZoneAddress(5).
        z->Zo->SetItemIndex(4); // zone 5
        GTestSeam seam;
        // The confirmation is answered Yes and the completion note OK.
        seam.Box(IDYES, "Transmit the data").Box(IDOK, "transfer has been completed");
        z->BitBtn[5]->Click();
        EXPECT_TRUE(seam.Done());
        ++attempts;
        const uint32_t base = ZoneAddress(5);
        // Both line counts, then three zero words, then 6000.
        EXPECT_EQ(Words(kSpindle, base + 512, 6),
                  (std::vector<int16_t>{static_cast<int16_t>(c.points),
                                        static_cast<int16_t>(c.points), 0, 0, 0, 6000}));
        // (stroke, load) x 100, high word first: the first point and the last.
        EXPECT_EQ(Words(kSpindle, base, 4), (std::vector<int16_t>{0, 0, 0, 3000}));
        // The last dot sits at 5 x (dots - 1) mm, stored x 100: 13 dots give 6000 and 2 dots give
        // 500. The high word is 0 because both fit in 16 bits.
        const int16_t lastStroke = static_cast<int16_t>(500 * (c.dots - 1));
        // Point c.points - 1 begins four words per point into the block.
        EXPECT_EQ(Words(kSpindle, base + 4 * static_cast<uint32_t>(c.points - 1), 4),
                  (std::vector<int16_t>{0, lastStroke, 0, 3000}));
        // Two words into the lower line is its first point's load, 10 x 100 = 1000.
        EXPECT_EQ(Words(kSpindle, base + 256 + 2, 2), (std::vector<int16_t>{0, 1000}));
    }
    // Each confirmed transmit adds one WOH_TRANSMIT history line.
    EXPECT_EQ(HistoryLines("WOH_TRANSMIT"), attempts);

    // A (0, 0) point inside a line is dropped from the editor's line too.
    ZoneLines gap = FlatZone(5, 10, 30, 10);
    // Zeroes both coordinates of the upper line's third dot.
    gap.Line[0].Point[2][0] = gap.Line[0].Point[2][1] = 0;
    Scale(z, gap, 0, 60);
    {
        GTestSeam seam;
        seam.Box(IDYES, "Transmit").Box(IDOK, "transfer has been completed");
        z->BitBtn[5]->Click();
        EXPECT_TRUE(seam.Done());
    }
    // The transmit leaves 4 upper dots, none of them (0, 0).
    EXPECT_EQ(z->Model()->Zone.Line[0].Count, 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_NE(z->Model()->Zone.Line[0].Point[k][1] + z->Model()->Zone.Line[0].Point[k][0], 0);
    // The 4 upper dots give 5 x 3 + 1 = 16 smoothed points, and the 5 lower ones give 21.
    EXPECT_EQ(Words(kSpindle, ZoneAddress(5) + 512, 2), (std::vector<int16_t>{16, 21}));

    // A failed write: message 6, and the attempt is logged as well.
    emulator_.Inject(emu::Fault::NoAnswer, 50, 'W');
    {
        GTestSeam seam;
        seam.Box(IDYES, "Transmit").Box(IDOK, "Communication with the spindle failed");
        z->BitBtn[5]->Click();
        EXPECT_TRUE(seam.Done());
    }
    emulator_.ClearFaults();
    // The gap transmit and the failed one each add a line.
    EXPECT_EQ(HistoryLines("WOH_TRANSMIT"), attempts + 2);

    // No spindle, no zone, or No: nothing is sent and nothing logged.
    emulator_.ClearLog();
    // Index -1 leaves no spindle chosen.
    z->Sp->SetItemIndex(-1);
    {
        GTestSeam seam;
        seam.Box(IDYES, "Transmit").Box(IDOK, "No spindle is selected");
        z->BitBtn[5]->Click();
        EXPECT_TRUE(seam.Done());
    }
    z->Sp->SetItemIndex(0);
    // With no zone chosen, the message names a required input field.
    z->Zo->SetItemIndex(-1);
    {
        GTestSeam seam;
        seam.Box(IDYES, "Transmit").Box(IDOK, "required input field");
        z->BitBtn[5]->Click();
        EXPECT_TRUE(seam.Done());
    }
    z->Zo->SetItemIndex(0);
    {
        GTestSeam seam;
        // Answering No to the confirmation ends the transmit there.
        seam.Box(IDNO, "Transmit");
        z->BitBtn[5]->Click();
        EXPECT_TRUE(seam.Done());
    }
    // ClearLog above makes this check cover all three refusals.
    EXPECT_EQ(emulator_.LogSize(), 0u);
    EXPECT_EQ(HistoryLines("WOH_TRANSMIT"), attempts + 2);
}

TEST_F(ZoneEditorTest, TransmitIsShownAtUserLevelOneOnly) {
    // The level is read when the editor opens, so each level needs a form of its own.
    store_->UserLevel = 2;
    TCZone* z = Open();
    EXPECT_FALSE(z->BitBtn[5]->Visible());
    // The old form is freed and the message queue run before the second Open builds a new form at
    // level 1.
    z->Free();
    Application->ProcessMessages();
    store_->UserLevel = 1;
    EXPECT_TRUE(Open()->BitBtn[5]->Visible());
}

// --- receive and the zone list -------------------------------------------------

class ZoneReceive : public ZoneEditorTest {
protected:
    // Receive through the list: the row of `zone` is chosen.
    void Receive(TCZone* z, int zone, const char* box) {
        // The callback runs on the zone list dialog. It selects the row whose Data equals the zone
        // number and presses BitBtn1 to receive; box is the message the editor is expected to show
        // next.
        GTestSeam seam;
        seam.Modal([zone](TForm& f) {
            auto& r = dynamic_cast<TCZoneR&>(f);
            for (int i = 0; i < r.ListView->Items()->Count(); ++i)
                if (r.ListView->Items()->Item(i)->Data() == zone)
                    r.ListView->Items()->Item(i)->SetSelected(true);
            r.BitBtn1->Click();
        });
        seam.Box(IDOK, box);
        // BitBtn[6] opens the zone list.
        z->BitBtn[6]->Click();
        EXPECT_TRUE(seam.Done());
    }
};

TEST_F(ZoneReceive, ASixtyOnePointBlockGivesThirteenDotsBack) {
    ZoneBlock block = SmoothedBlock(61);
    ASSERT_TRUE(WinComms->TransferZone(kSpindle, 6, 1, &block));
    TCZone* z = Open();
    Receive(z, 6, "transfer has been completed");
    // 61 points thin to every fifth, at strokes 1, 6, ..., 61. Dot k therefore sits at stroke 5k +
    // 1, with the upper load 10 + 5k / 5 = 10 + k and the lower load 2 + k.
    const ZoneLines& zone = z->Model()->Zone;
    ASSERT_EQ(zone.Line[0].Count, 13);
    ASSERT_EQ(zone.Line[1].Count, 13);
    for (int k = 0; k < 13; ++k) {
        EXPECT_NEAR(zone.Line[0].Point[k][0], 10.0f + static_cast<float>(k), 1e-4);
        EXPECT_NEAR(zone.Line[0].Point[k][1], 5.0f * static_cast<float>(k) + 1.0f, 1e-4);
        EXPECT_NEAR(zone.Line[1].Point[k][0], 2.0f + static_cast<float>(k), 1e-4);
    }
    // Dots and range follow the block: 13 dots over the range 1 to 61.
    EXPECT_EQ(z->Operation().Dots, 13);
    EXPECT_FLOAT_EQ(z->Operation().RangeStart, 1);
    EXPECT_FLOAT_EQ(z->Operation().RangeEnd, 61);
    // Zone 6 is list index 5.
    EXPECT_EQ(z->Zo->ItemIndex(), 5);
}

TEST_F(ZoneReceive, AnEmptyLineOrABadCountLeavesTheEditorAsItWas) {
    // Zone 2's upper count is 0, so only its lower line has points.
    ZoneBlock lowerOnly = SmoothedBlock(7);
    lowerOnly.Line1Count = 0;
    ASSERT_TRUE(WinComms->TransferZone(kSpindle, 2, 1, &lowerOnly));
    ZoneBlock big = SmoothedBlock(61);
    ASSERT_TRUE(WinComms->TransferZone(kSpindle, 9, 1, &big));
    // Overwrites zone 9's upper count word with 500, more than a line's 64 points. Receiving that
    // zone is reported as a communication failure.
    emulator_.Set(kSpindle, 'R', ZoneAddress(9) + 512, 500);

    TCZone* z = Open();
    // A known editor state, compared byte for byte after both refused receives.
    const ZoneLines before = FlatZone(4, 10, 20, 5);
    Scale(z, before);
    const ZoneOperation op = z->Operation();
    Receive(z, 2, "No data is registered");
    Receive(z, 9, "Communication with the spindle failed");
    EXPECT_EQ(std::memcmp(&z->Model()->Zone, &before, sizeof before), 0);
    EXPECT_EQ(std::memcmp(&z->Operation(), &op, sizeof op), 0);
}

TEST_F(ZoneReceive, TheListShowsUpperOverLowerAndDeletesInTheController) {
    ZoneBlock lowerOnly = SmoothedBlock(7);
    lowerOnly.Line1Count = 0;
    ASSERT_TRUE(WinComms->TransferZone(kSpindle, 2, 1, &lowerOnly));
    ZoneBlock full = SmoothedBlock(61);
    // Zone 12 keeps 61 upper points but only 16 lower ones.
    full.Line2Count = 16;
    ASSERT_TRUE(WinComms->TransferZone(kSpindle, 12, 1, &full));
    TCZone* z = Open();

    GTestSeam seam;
    seam.Modal([&](TForm& f) {
        auto& r = dynamic_cast<TCZoneR&>(f);
        TListItems* items = r.ListView->Items();
        // Rows come in zone order, with the caption padded to two digits and the second column
        // holding the upper/lower point counts.
        ASSERT_EQ(items->Count(), 2);
        EXPECT_EQ(items->Item(0)->Caption(), "02");
        EXPECT_EQ(items->Item(0)->ColumnText(1), "0/7");
        EXPECT_EQ(items->Item(1)->Caption(), "12");
        EXPECT_EQ(items->Item(1)->ColumnText(1), "61/16");
        // Row 1, zone 12, is deleted first, which leaves the remaining row at index 0.
        items->Item(1)->SetSelected(true);
        r.BitBtn2->Click(); // Delete
        EXPECT_EQ(items->Count(), 1);
        items->Item(0)->SetSelected(true);
        r.BitBtn2->Click();
        EXPECT_EQ(items->Count(), 0);
        // With no row selected, BitBtn1 leaves ModalResult at mrNone and the list stays open;
        // BitBtn3 then closes it.
        r.BitBtn1->Click(); // nothing to receive
        EXPECT_EQ(r.ModalResult(), mrNone);
        r.BitBtn3->Click();
    });
    // Each delete asks once and confirms once, so one pair of replies is queued for each of the
    // two deletes.
    seam.Box(IDYES, "Delete the selected data").Box(IDOK, "transfer has been completed");
    seam.Box(IDYES, "Delete the selected data").Box(IDOK, "transfer has been completed");
    z->BitBtn[6]->Click();
    EXPECT_TRUE(seam.Done());
    // A deleted zone's whole 518-word block reads back as zeros, and each delete adds one
    // WOH_CLEAR line.
    EXPECT_EQ(Words(kSpindle, ZoneAddress(12), 518), std::vector<int16_t>(518, 0));
    EXPECT_EQ(Words(kSpindle, ZoneAddress(2), 518), std::vector<int16_t>(518, 0));
    EXPECT_EQ(HistoryLines("WOH_CLEAR"), 2);

    // A spindle without zones: an empty list and no message.
    z->Sp->SetItemIndex(7);
    // Spindle index 7 has no zones transferred in this test.
    GTestSeam empty;
    empty.Modal([](TForm& f) {
        auto& r = dynamic_cast<TCZoneR&>(f);
        EXPECT_EQ(r.ListView->Items()->Count(), 0);
        r.BitBtn3->Click();
    });
    z->BitBtn[6]->Click();
    EXPECT_TRUE(empty.Done());
}

// --- files ---------------------------------------------------------------------

TEST_F(ZoneEditorTest, OpenTakesNothingFromADamagedFileAndSaveOpensAgain) {
    TCZone* z = Open();
    // Two reference waves, each of 101 samples over strokes 0 to 100.
    auto waves = SetOf({RisingWave(0, 100, 101, 0.1f), RisingWave(0, 100, 101, 0.2f)});
    ZoneOperation op = Operation(5, 10, 90, 1, 2);
    const ZoneLines saved = FlatZone(5, 20, 30, 3);
    const std::string good = folder_->Path("ZoneTable/good.ggz").string();
    // Writing the file creates the ZoneTable folder, as the next line checks.
    ASSERT_TRUE(WriteZoneFile(good, saved, *waves, op));
    EXPECT_TRUE(DirectoryExists(folder_->Path("ZoneTable").string()));

    const ZoneLines before = FlatZone(3, 10, 9, 8);
    Scale(z, before);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(good, bytes));
    // Only the mark changes, and every block before it is intact, yet the open must still take
    // nothing from the file.
    bytes[167348] = 99; // the trailer mark
    const std::string bad = folder_->Path("ZoneTable/bad.ggz").string();
    ASSERT_TRUE(WriteFileBytes(bad, bytes.data(), bytes.size()));
    {
        GTestSeam seam;
        seam.File(bad).Box(IDOK, "could not be read or written");
        // BitBtn[3] is Open; seam.File answers the file dialog with the path.
        z->BitBtn[3]->Click();
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_EQ(std::memcmp(&z->Model()->Zone, &before, sizeof before), 0);
    EXPECT_EQ(ReferenceWaveCount(z->ReferenceWaves()), 0);

    // Pressed before a good open, to show that loading a file raises SpeedButton3 and lowers
    // SpeedButton4.
    z->SpeedButton3->SetDown(true);
    {
        GTestSeam seam;
        seam.File(good);
        z->BitBtn[3]->Click();
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_EQ(std::memcmp(&z->Model()->Zone, &saved, sizeof saved), 0);
    EXPECT_EQ(ReferenceWaveCount(z->ReferenceWaves()), 2);
    // After the open, Buffer[1] holds 101 samples.
    EXPECT_EQ(z->Model()->Buffer[1].Count, 101);
    EXPECT_FALSE(z->SpeedButton3->Down());
    EXPECT_TRUE(z->SpeedButton4->Down());
    EXPECT_EQ(z->Operation().Dots, 5);
    EXPECT_FLOAT_EQ(z->Operation().RangeEnd, 90);

    const std::string again = folder_->Path("ZoneTable/again.ggz").string();
    {
        GTestSeam seam;
        seam.File(again);
        // BitBtn[4] is Save.
        z->BitBtn[4]->Click();
        EXPECT_TRUE(seam.Done());
    }
    std::vector<uint8_t> first, second;
    ASSERT_TRUE(ReadFileBytes(good, first));
    ASSERT_TRUE(ReadFileBytes(again, second));
    // The same blocks; only the trailer's scale settings are the editor's.
    ASSERT_EQ(second.size(), 167396u);
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + 167348, second.begin()));
}

// --- the mouse -----------------------------------------------------------------

class ZoneMouse : public ZoneEditorTest {
protected:
    // Drags handle k of the line by (dx, dy) pixels in steps, as a pointer
    // moving over it.
    void Drag(TShape* h, int dx, int dy, int steps = 10) {
        // Positions are kept on the panel and turned back into the handle's own coordinates at
        // each event, because the handle's Left and Top change as it moves. With dx 60 and 10
        // steps, each move adds 6 pixels, and the last step lands exactly on dx.
        const int startX = h->Left() + 4, startY = h->Top() + 4; // on the panel
        Mouse(h, QEvent::MouseButtonPress, 4, 4);
        for (int s = 1; s <= steps; ++s) {
            const int px = startX + dx * s / steps, py = startY + dy * s / steps;
            Mouse(h, QEvent::MouseMove, px - h->Left(), py - h->Top());
        }
        Mouse(h, QEvent::MouseButtonRelease, startX + dx - h->Left(), startY + dy - h->Top());
    }
    // Collects the stroke of each point, Point[k][1]; Point[k][0] is the load.
    std::vector<float> Strokes(const ZonePolyline& line) {
        std::vector<float> out;
        for (int k = 0; k < line.Count; ++k)
            out.push_back(line.Point[k][1]);
        return out;
    }
};

TEST_F(ZoneMouse, AVertexStaysInTheStrokeRangeAndTheLineIsSortedOnRelease) {
    TCZone* z = Open();
    Scale(z, FlatZone(5, 25, 30, 10));
    // In this mode only the upper handles take the hand cursor.
    z->SetEditMode(TCZone::kModeUpperDots);
    EXPECT_EQ(z->Handle[0][0]->Cursor(), crHandPoint);
    EXPECT_EQ(z->Handle[1][0]->Cursor(), crDefault);

    // The last vertex (100 mm) pushed to the right stays at 100 mm.
    TShape* last = z->Handle[0][4];
    // FlatZone(5, 25, ...) puts the dots at 0, 25, 50, 75 and 100 mm.
    const int left = last->Left();
    Drag(last, 60, 0);
    // The drag past 100 mm is held: the handle does not move, and neither coordinate changes.
    EXPECT_EQ(last->Left(), left);
    EXPECT_NEAR(z->Model()->Zone.Line[0].Point[4][1], 100.0f, 0.2f);
    EXPECT_NEAR(z->Model()->Zone.Line[0].Point[4][0], 30.0f, 0.2f);

    // Vertex 1 (25 mm) dragged 200 pixels right passes vertex 2 (50 mm).
    Drag(z->Handle[0][1], 200, 0);
    // The stroke axis gives 100 mm to 740 pixels, so 200 pixels are about 27.03 mm and vertex 1
    // moves from 25 to about 52.03. After the sort on release, 50 is at index 1 and the dragged
    // vertex at index 2.
    const std::vector<float> strokes = Strokes(z->Model()->Zone.Line[0]);
    ASSERT_EQ(strokes.size(), 5u);
    EXPECT_TRUE(std::is_sorted(strokes.begin(), strokes.end()));
    EXPECT_NEAR(strokes[1], 50.0f, 0.2f);
    EXPECT_NEAR(strokes[2], 25.0f + 200.0f * 100.0f / 740.0f, 0.3f);
    // The lower line was not touched.
    EXPECT_NEAR(z->Model()->Zone.Line[1].Point[1][1], 25.0f, 0.2f);
}

TEST_F(ZoneMouse, ABandZoomsToManualScaleOnlyWhenItIsTenPixelsEachWay) {
    TCZone* z = Open();
    Scale(z, FlatZone(5, 25, 30, 10));
    // ScaleMode is set to 0 first, so the change to 2 below can only come from the band.
    z->Operation().ScaleMode = 0;
    z->Redraw();
    z->BitBtn[0]->Click(); // Operation
    ASSERT_NE(CZoneO, nullptr);
    EXPECT_EQ(CZoneO->Sca->ItemIndex(), 0);
    // SpeedButton1 of the operation dialog turns on zoom.
    ClickAsUser(CZoneO->SpeedButton1);
    EXPECT_EQ(z->EditModeNow(), TCZone::kModeZoom);
    EXPECT_EQ(z->CH1_Image->Cursor(), crCross);

    const ZoneOperation before = z->Operation();
    // A band 5 pixels wide and 200 tall is refused because its width is under 10. The operation
    // keeps its values and the band is hidden.
    Mouse(z->CH1_Image, QEvent::MouseButtonPress, 100, 100);
    Mouse(z->CH1_Image, QEvent::MouseMove, 105, 300);
    Mouse(z->CH1_Image, QEvent::MouseButtonRelease, 105, 300);
    EXPECT_EQ(std::memcmp(&z->Operation(), &before, sizeof before), 0);
    EXPECT_FALSE(z->CH1_Shape->Visible());

    // Read before the zoom changes the axes. The band's left and right edges give the strokes, its
    // bottom edge (y 250) the lower load, and its top edge (y 100) the upper load.
    const float s0 = z->StrokeAtPixel(100), s1 = z->StrokeAtPixel(300);
    const float l0 = z->LoadAtPixel(250), l1 = z->LoadAtPixel(100);
    Mouse(z->CH1_Image, QEvent::MouseButtonPress, 100, 100);
    Mouse(z->CH1_Image, QEvent::MouseMove, 200, 200);
    // The band is shown while the pointer moves.
    EXPECT_TRUE(z->CH1_Shape->Visible());
    Mouse(z->CH1_Image, QEvent::MouseMove, 300, 250);
    Mouse(z->CH1_Image, QEvent::MouseButtonRelease, 300, 250);
    // Manual takes the load at the bottom, the load at the top, then the stroke at the left and
    // the stroke at the right.
    EXPECT_EQ(z->Operation().ScaleMode, 2);
    EXPECT_FLOAT_EQ(z->Operation().Manual[0], l0);
    EXPECT_FLOAT_EQ(z->Operation().Manual[1], l1);
    EXPECT_FLOAT_EQ(z->Operation().Manual[2], s0);
    EXPECT_FLOAT_EQ(z->Operation().Manual[3], s1);
    EXPECT_EQ(CZoneO->Sca->ItemIndex(), 2);
    EXPECT_FALSE(z->CH1_Shape->Visible());
}

TEST_F(ZoneMouse, RangeAndMarginPicksOnTheChart) {
    TCZone* z = Open();
    // The stroke range is 0 to 40 mm.
    Scale(z, FlatZone(5, 10, 30, 10), 0, 40);
    z->BitBtn[0]->Click();
    ASSERT_NE(CZoneO, nullptr);

    // A start of 50 mm beyond the end of 40 mm: the end becomes 51.
    ClickAsUser(CZoneO->SpeedButton6);
    // SpeedButton6 picks the range start.
    Mouse(z->CH1_Image, QEvent::MouseMove, 370, 200); // 50 mm
    EXPECT_EQ(z->HintLabel->Caption(), "50.00");
    Mouse(z->CH1_Image, QEvent::MouseButtonPress, 370, 200);
    EXPECT_FLOAT_EQ(z->Operation().RangeStart, 50);
    // A start past the end moves the end to start + 1, here 51. The dialog fields show both values
    // with two decimals.
    EXPECT_FLOAT_EQ(z->Operation().RangeEnd, 51);
    EXPECT_EQ(CZoneO->StaStrk->Text(), "50.00");
    EXPECT_EQ(CZoneO->EndStrk->Text(), "51.00");

    // Without reference waves the margin hint is "ERROR", which is refused.
    ClickAsUser(CZoneO->SpeedButton2);
    // SpeedButton2 picks the upper margin.
    EXPECT_EQ(z->EditModeNow(), TCZone::kModeUpperMargin);
    const float margin = z->Operation().UpperMargin;
    Mouse(z->CH1_Image, QEvent::MouseMove, 370, 100);
    EXPECT_EQ(z->HintLabel->Caption(), "ERROR");
    // A click on an ERROR hint leaves the margin as it was.
    Mouse(z->CH1_Image, QEvent::MouseButtonPress, 370, 100);
    EXPECT_FLOAT_EQ(z->Operation().UpperMargin, margin);

    // Over a wave (load = stroke / 10) the hint is the distance above it.
    z->ReferenceWaves() = *SetOf({RisingWave(0, 100, 101, 0.1f)});
    // 3 dots over 0 to 100 mm, for the zone generated after the pick.
    z->Operation().Dots = 3;
    z->Operation().RangeStart = 0;
    z->Operation().RangeEnd = 100;
    // The wave is at 5 kN at 50 mm, so a pointer at 30 kN is 25 above it.
    Mouse(z->CH1_Image, QEvent::MouseMove, 370, 168); // 50 mm, 30 kN: 25 above
    EXPECT_EQ(z->HintLabel->Caption(), "25.00");
    Mouse(z->CH1_Image, QEvent::MouseButtonPress, 370, 168);
    EXPECT_FLOAT_EQ(z->Operation().UpperMargin, 25);
    EXPECT_EQ(CZoneO->UppMgn->Text(), "25.00");
    // The zone was generated from the wave with the new margin.
    EXPECT_EQ(z->Model()->Zone.Line[0].Count, 3);

    // A load format with a unit: the hint's number is picked.
    store_->LoadFormat = "%1.2f kN";
    // Reset so that the 25 checked below can only come from this pick.
    z->Operation().UpperMargin = 0;
    Mouse(z->CH1_Image, QEvent::MouseMove, 370, 168);
    EXPECT_EQ(z->HintLabel->Caption(), "25.00 kN");
    Mouse(z->CH1_Image, QEvent::MouseButtonPress, 370, 168);
    // Only the hint's leading number is taken as the margin, while the dialog field shows the
    // formatted text with its unit.
    EXPECT_FLOAT_EQ(z->Operation().UpperMargin, 25);
    EXPECT_EQ(CZoneO->UppMgn->Text(), "25.00 kN");
}

// --- the dialogs ---------------------------------------------------------------

TEST_F(ZoneEditorTest, OperationDialogScaleDotsAndClose) {
    TCZone* z = Open();
    Scale(z, FlatZone(3, 10, 30, 10));
    ZoneOperation& op = z->Operation();
    // Set before the dialog opens, so the dialog starts from these values.
    op.ScaleMode = 0;
    op.Manual[0] = -4;
    op.Manual[3] = 44;
    z->BitBtn[0]->Click();
    TCZoneO* o = CZoneO;
    ASSERT_NE(o, nullptr);

    // "Manual" then Cancel: scale mode 2 with the limits as they were.
    {
        GTestSeam seam;
        // The manual-scale dialog is closed with Cancel.
        seam.Modal(mrCancel);
        o->Sca->SetItemIndex(2);
        // ScaChange is called directly, as the combo's change event would call it.
        o->ScaChange(o->Sca);
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_EQ(op.ScaleMode, 2);
    EXPECT_FLOAT_EQ(op.Manual[0], -4);
    EXPECT_FLOAT_EQ(op.Manual[3], 44);
    // "Manual" then OK: the dialog's limits.
    {
        GTestSeam seam;
        seam.Modal([](TForm& f) {
            auto& m = dynamic_cast<TCZoneOm&>(f);
            // Limits are shown with two decimals.
            EXPECT_EQ(m.LMin->Text(), "-4.00");
            m.LMax->SetText("12.5");
            // A text with no number stores 0, as the Manual[3] check shows below.
            m.SMax->SetText("x");
            m.BitBtn1->Click();
        });
        o->ScaChange(o->Sca);
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_FLOAT_EQ(op.Manual[1], 12.5f);
    EXPECT_FLOAT_EQ(op.Manual[3], 0);

    // Dots outside the list show the first item; "Zone update" reads it back.
    for (int dots : {14, 1}) {
        // ExchangeZoneOperation with 0 writes op into the dialog. The dots list starts at 2 and
        // holds neither 14 nor 1, so both show item 0.
        op.Dots = dots;
        ExchangeZoneOperation(o, &op, 0);
        EXPECT_EQ(o->Poi->ItemIndex(), 0);
        EXPECT_EQ(o->Poi->Text(), "2");
    }
    op.Dots = 9;
    ExchangeZoneOperation(o, &op, 0);
    EXPECT_EQ(o->Poi->Text(), "9");
    o->UppMgn->SetText("1.25");
    // BitBtn1 reads the margin from its field.
    o->BitBtn1->Click();
    EXPECT_FLOAT_EQ(op.UpperMargin, 1.25f);
    EXPECT_EQ(op.Dots, 9);
    // A unit after the number is no part of it; a field that shows no
    // number is named and the operation settings keep their values.
    o->LowMgn->SetText("0.75 kN");
    o->BitBtn1->Click();
    EXPECT_FLOAT_EQ(op.LowerMargin, 0.75f);
    // One field without a number refuses the whole update: the message names that field, and the
    // 2.5 in UppMgn is not applied.
    o->EndStrk->SetText("end");
    o->UppMgn->SetText("2.5");
    {
        GTestSeam seam;
        seam.Box(IDOK, "invalid.\nCheck the input values.\nStroke range End");
        o->BitBtn1->Click();
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_FLOAT_EQ(op.UpperMargin, 1.25f);
    // Writes op back into the dialog, so the bad texts are gone before the next steps.
    ExchangeZoneOperation(o, &op, 0);

    // Closed while "Dot edit" "Upper" is down: mode 0 and default cursors.
    ClickAsUser(o->SpeedButton4);
    EXPECT_TRUE(o->SpeedButton4->Down());
    EXPECT_EQ(z->EditModeNow(), TCZone::kModeUpperDots);
    EXPECT_EQ(z->Handle[0][3]->Cursor(), crHandPoint);
    // The two dot edit buttons release each other.
    ClickAsUser(o->SpeedButton5); // releases "Upper"
    EXPECT_FALSE(o->SpeedButton4->Down());
    EXPECT_EQ(z->EditModeNow(), TCZone::kModeLowerDots);
    // Once messages are processed, closing the dialog clears CZoneO and resets the edit mode and
    // every cursor.
    o->Close();
    Application->ProcessMessages();
    EXPECT_EQ(CZoneO, nullptr);
    EXPECT_EQ(z->EditModeNow(), TCZone::kModeNone);
    for (const auto& line : z->Handle)
        for (TShape* h : line)
            EXPECT_EQ(h->Cursor(), crDefault);
    EXPECT_EQ(z->CH1_Image->Cursor(), crDefault);
}

TEST_F(ZoneEditorTest, ColoursRoundTripAsDecimalBgrValues) {
    TCZone* z = Open();
    // RGB(1, 2, 3) is 197121 in the grid's decimal text.
    z->Model()->ZoneSetting.UpperColour = RGB(1, 2, 3);
    TColor gridColour = clNone;
    GTestSeam seam;
    seam.Modal([&gridColour](TForm& f) {
        auto& p = dynamic_cast<TCZoneP&>(f);
        // Kept to compare with what an unreadable cell stores.
        gridColour = p.StringGrid1->Color();
        EXPECT_EQ(p.StringGrid1->Cells(1, 11), "197121"); // 0x030201
        EXPECT_EQ(p.StringGrid1->Cells(0, 12), "Lower");
        // Opens the colour dialog for the Lower row, which seam.Color answers with 0x123456.
        p.ChooseColour(12);
        // Row 3 maps to WaveColour[2].
        p.StringGrid1->SetCells(1, 3, "not a colour");
        p.BitBtn1->Click();
    });
    seam.Color(static_cast<TColor>(0x123456));
    z->BitBtn[8]->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(z->Model()->ZoneSetting.LowerColour, 0x123456);
    EXPECT_EQ(z->Model()->ZoneSetting.UpperColour, RGB(1, 2, 3));
    // A text that is no colour stores the grid's colour.
    EXPECT_EQ(z->Model()->ZoneSetting.WaveColour[2], static_cast<int32_t>(gridColour));

    // The dialog can also edit a caller's array of 12 colours, where row 5 shows colours[4].
    int32_t colours[12] = {};
    colours[4] = RGB(10, 20, 30);
    GTestSeam cancel;
    cancel.Modal([](TForm& f) {
        auto& p = dynamic_cast<TCZoneP&>(f);
        EXPECT_EQ(p.StringGrid1->Cells(1, 5), std::to_string(RGB(10, 20, 30)));
        // The cell is edited and then cancelled, so the array keeps its value.
        p.StringGrid1->SetCells(1, 5, "7");
        p.BitBtn2->Click();
    });
    EXPECT_EQ((new TCZoneP(nullptr, &colours))->ShowModal(), mrCancel);
    EXPECT_TRUE(cancel.Done());
    EXPECT_EQ(colours[4], RGB(10, 20, 30));
}

// --- the backup view -----------------------------------------------------------

TEST_F(ZoneEditorTest, BackupViewShowsTheChosenBlock) {
    // One block per zone: zone 3 at index 2 with 61 points, and zone 5 at index 4 with 11.
    std::vector<ZoneBlock> blocks(kZoneCount);
    blocks[2] = SmoothedBlock(61);
    blocks[4] = SmoothedBlock(11);
    blocks[4].Line2Count = 500; // held within a line's 64 points
    // ProgramIndex=2 opens the view on list index 2, so the upper line comes up with 13 dots.
    folder_->Write("Forms.gin", "[CZone]\nProgramIndex=2\n");
    TCZone* z = TCZone::CreateBackupView(blocks.data(), nullptr);
    CZone = z;
    // Tag 1000 and the caption mark this form as a backup view; the menu test below finds Tag 0 on
    // a normal editor.
    EXPECT_EQ(z->Tag, 1000);
    EXPECT_NE(z->Caption().find("(Backup view)"), std::string::npos);
    EXPECT_EQ(z->Model()->Zone.Line[0].Count, 13);

    z->Zo->SetItemIndex(4);
    z->ZoChange(z->Zo);
    // 11 points thin to 3 dots (5 x 2 + 1). The 500 lower points are held at 64, which thin to 13
    // dots.
    EXPECT_EQ(z->Model()->Zone.Line[0].Count, 3);
    EXPECT_EQ(z->Model()->Zone.Line[1].Count, 13);

    GTestSeam seam;
    // Block 0 is empty, so zone 1 reports no data and the upper line is emptied.
    seam.Box(IDOK, "No data is registered");
    z->Zo->SetItemIndex(0);
    z->ZoChange(z->Zo);
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(z->Model()->Zone.Line[0].Count, 0);

    // The view does not write its zone choice.
    bool can = true;
    // The view's FormCloseQuery leaves the file's ProgramIndex at 2, even though list index 0 is
    // now chosen.
    z->FormCloseQuery(z, can);
    EXPECT_EQ(GetPrivateProfileString("CZone", "ProgramIndex", "", FormsFile()), "2");
}

// --- the print-out -------------------------------------------------------------

TEST_F(ZoneEditorTest, PrintsOnePageWithTitleDateAndLabels) {
    TCZone* z = Open();
    Scale(z, FlatZone(5, 25, 30, 10));
    z->SpeedButton3->SetDown(true);
    const std::string pdf = folder_->Path("zone.pdf").string();
    Printer()->SetResolution(600); // the chart's place on the page is in device pixels
    Printer()->SetOutputFileName(pdf);
    GTestSeam seam;
    // The print dialog is answered so the page is printed to the PDF.
    seam.Print(true);
    z->BitBtn[10]->Click();
    // Output goes back to the printer before the checks, so later prints are not written to
    // zone.pdf.
    Printer()->SetOutputFileName("");
    EXPECT_TRUE(seam.Done());
    // Error output is discarded, so only the tool's report is searched.
    const std::string info = Shell("pdfinfo '" + pdf + "' 2>/dev/null");
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    const std::string text = Shell("pdftotext -layout '" + pdf + "' - 2>/dev/null");
    EXPECT_NE(text.find("Zone"), std::string::npos) << text;
    EXPECT_NE(text.find("The printing date"), std::string::npos) << text;
    EXPECT_NE(text.find("50.00"), std::string::npos) << text; // a load and a stroke label
    EXPECT_NE(text.find("100.00"), std::string::npos) << text;
}

} // namespace

namespace {

TEST_F(ZoneEditorTest, TheMenuCommandClosesABackupViewFirst) {
    std::vector<ZoneBlock> blocks(kZoneCount);
    blocks[0] = SmoothedBlock(6);
    folder_->Write("Forms.gin", "[CZone]\n");
    // A backup view is open under CZone when the menu command arrives.
    CZone = TCZone::CreateBackupView(blocks.data(), nullptr);
    // The dispatcher is emptied and refilled with the programs windows, then emptied again at the
    // end.
    MainDispatcher().Clear();
    RegisterProgramsWindows();
    OpenContext context;
    // The outcome is Created, not BroughtToFront. Once messages run, a normal editor with Tag 0
    // and the caption Zone has replaced the backup view.
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::ProgramZone, context, [](int) {}),
              DispatchOutcome::Created);
    Application->ProcessMessages();
    ASSERT_NE(CZone, nullptr);
    EXPECT_EQ(CZone->Tag, 0);
    EXPECT_EQ(CZone->Caption(), "Zone");
    // A second command finds the normal editor and raises it.
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::ProgramZone, context, [](int) {}),
              DispatchOutcome::BroughtToFront);
    MainDispatcher().Clear();
}

TEST_F(ZoneEditorTest, WaveDataCancelledKeepsTheReferenceWaves) {
    TCZone* z = Open();
    // BitBtn[7] opens the wave data dialog.
    EXPECT_TRUE(z->BitBtn[7]->Enabled());
    z->ReferenceWaves() = *SetOf({RisingWave(0, 10, 11, 1)});
    GTestSeam seam;
    seam.Modal([](TForm& f) {
        auto& d = dynamic_cast<TCZoneF&>(f);
        EXPECT_EQ(d.ListView2->Items()->Count(), 1); // the editor's wave
        // Cancel leaves the editor's waves and SpeedButton4 as they were.
        d.BitBtn6->Click();                          // Cancel
    });
    z->BitBtn[7]->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(ReferenceWaveCount(z->ReferenceWaves()), 1);
    EXPECT_FALSE(z->SpeedButton4->Down());
}

} // namespace

namespace {

TEST_F(ZoneEditorTest, SettingsOutOfRangeChooseTheFirstItems) {
    // Both stored indexes are outside their lists, so index 0 is chosen for each.
    TCZone* z = Open("SpindleIndex=40\nProgramIndex=-3\n");
    EXPECT_EQ(z->Sp->ItemIndex(), 0);
    EXPECT_EQ(z->Zo->ItemIndex(), 0);
    // Closing the editor writes the current indexes back to the Forms file.
    z->Sp->SetItemIndex(31);
    z->Zo->SetItemIndex(30);
    z->Close();
    Application->ProcessMessages();
    EXPECT_EQ(CZone, nullptr);
    EXPECT_EQ(GetPrivateProfileString("CZone", "SpindleIndex", "", FormsFile()), "31");
    EXPECT_EQ(GetPrivateProfileString("CZone", "ProgramIndex", "", FormsFile()), "30");
}

TEST_F(ZoneEditorTest, ClearButtons) {
    // tag is the BitBtn index.
    struct Case {
        int tag;
        int reply; // 0: no question
        bool zoneCleared, wavesCleared;
    } cases[] = {
        {1, 0, true, false},     // "Zone clear"
        {2, IDNO, false, false}, // "Wave clear" answered No
        {2, IDYES, false, true}, // "Wave clear"
        {9, 0, true, true},      // "ALL clear"
    };
    TCZone* z = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Each case starts from one wave loaded into the model and a four-dot zone with visible
        // handles.
        z->ReferenceWaves() = *SetOf({RisingWave(0, 100, 101, 0.1f)});
        z->LoadWavesIntoModel();
        Scale(z, FlatZone(4, 25, 30, 10));
        ASSERT_TRUE(z->Handle[0][0]->Visible());
        GTestSeam seam;
        // Only Wave clear asks; answering No keeps both the waves and the zone.
        if (c.reply)
            seam.Box(c.reply, "Clear all waves");
        z->BitBtn[c.tag]->Click();
        EXPECT_TRUE(seam.Done());
        // A cleared zone hides its handles, and cleared waves leave no wave 0 in the model.
        EXPECT_EQ(z->Model()->Zone.Line[0].Count == 0, c.zoneCleared);
        EXPECT_EQ(z->Handle[0][0]->Visible(), !c.zoneCleared);
        EXPECT_EQ(ReferenceWaveCount(z->ReferenceWaves()) == 0, c.wavesCleared);
        EXPECT_EQ(z->Model()->HasWave(0), !c.wavesCleared);
    }
}

} // namespace
