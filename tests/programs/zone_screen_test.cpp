// The zone editor on a real display (Xvfb), kept as a test artifact: three
// reference waves, both zone lines generated from them and their handles.
#include "programs/ZoneGeneration.h"
#include "tests/programs/ZoneEditorFixture.h"
#include "tests/support/BuildPaths.h"

#include <QImage>
#include <QPixmap>

using namespace zone_test;

namespace {

TEST_F(ZoneEditorTest, EditorWithThreeWavesAndBothZoneLinesIsKeptAsAPicture) {
    auto waves = SetOf({RisingWave(0, 80, 200, 0.25f), RisingWave(0, 85, 200, 0.3f, 1.0f),
                        RisingWave(2, 90, 200, 0.28f, -0.5f)});
    waves->Slot[0].Wave.Result.Spindle = 3;
    waves->Slot[0].Wave.Result.Program = 1;
    const std::string file = folder_->Path("three.ggz").string();
    ASSERT_TRUE(WriteZoneFile(file, ZoneLines{}, *waves, Operation(7, 10, 70, 2, 2)));

    TForm main(nullptr);
    main.SetFormStyle(fsMDIForm);
    main.SetCaption("Nutdesk");
    main.SetBounds(0, 0, 1040, 720);
    main.Show();
    folder_->Write("Forms.gin", "[CZone]\nSpindleIndex=2\n");
    CZone = new TCZone(&main);
    TCZone* z = CZone;
    ASSERT_TRUE(z->OpenZoneFile(file));
    z->SpeedButton3->SetDown(true);
    z->RegenerateZone();
    int shown = 0;
    for (const auto& line : z->Handle)
        for (TShape* h : line)
            shown += h->Visible();
    EXPECT_EQ(shown, 14);
    EXPECT_TRUE(ClippedControls(*z).empty());

    ASSERT_TRUE(KeepScreenshot(main, "programs_zone_editor", ND_ARTIFACT_DIR));
    // The upper line's colour (green by default) is on the chart.
    const QImage image = z->Widget()->grab().toImage();
    int green = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            green += c.green() > 200 && c.red() < 60 && c.blue() < 60;
        }
    EXPECT_GT(green, 50);
}

} // namespace
