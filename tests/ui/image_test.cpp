// TImage with JPEG pictures decoded through libjpeg, the canvas of an empty
// image, the transparent colour; TShape's guaranteed release; TBevel.
#include "platform/ui/ExtCtrls2.h"
#include "platform/ui/JpegDecode.h"
#include "platform/ui/QtBridge.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A picture with a red left half and a blue right half.
QImage Halves(int w, int h) {
    // Pure red and pure blue split at w / 2. For w = 40, columns 0 to 19 are red and 20 to 39 are
    // blue, so the probes at x 5 and x 35 sit well inside each half and away from the seam, where
    // JPEG compression blurs the colours.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y, x < w / 2 ? QColor(255, 0, 0) : QColor(0, 0, 255));
    return img;
}

// Binary mode writes bytes such as 0xFF unchanged. The stream closes when out leaves scope, so the
// file is complete before the caller reads it.
void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// JPEG is lossy, so each channel may be off by less than 40. A decoded red of (250, 3, 8) still
// matches, but a difference of exactly 40 fails.
bool Near(const QColor& c, int r, int g, int b) {
    return std::abs(c.red() - r) < 40 && std::abs(c.green() - g) < 40 &&
           std::abs(c.blue() - b) < 40;
}

// Sends a mouse event in widget coordinates through sendEvent, so the handlers have already run
// when this returns. A move reports NoButton as the button that changed, while a press or release
// reports LeftButton. held is the set of buttons down after the event, so a release passes
// NoButton.
void Mouse(QWidget* w, QEvent::Type t, int x, int y, Qt::MouseButtons held) {
    const QPointF at(x, y);
    QMouseEvent e(t, at, w->mapToGlobal(at), t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(Jpeg, DecodesWhatItEncodesAndRefusesGarbage) {
    // Quality 95 keeps the decoded colours within Near's tolerance.
    const std::string jpeg = ndui::EncodeJpeg(Halves(40, 30), 95);
    // A real 40x30 JPEG is well over 100 bytes, so this stops the test before decoding an empty or
    // truncated encoder result.
    ASSERT_GT(jpeg.size(), 100u);
    std::string why;
    const QImage img =
        ndui::DecodeJpeg(reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size(), &why);
    ASSERT_FALSE(img.isNull()) << why;
    EXPECT_EQ(img.size(), QSize(40, 30));
    EXPECT_TRUE(Near(img.pixelColor(5, 15), 255, 0, 0));
    EXPECT_TRUE(Near(img.pixelColor(35, 15), 0, 0, 255));
    // Cut short and plain garbage both fail with a reason.
    const std::string cut = jpeg.substr(0, 20);
    EXPECT_TRUE(
        ndui::DecodeJpeg(reinterpret_cast<const std::uint8_t*>(cut.data()), cut.size(), &why)
            .isNull());
    EXPECT_FALSE(why.empty());
    // No reason pointer is given here, so DecodeJpeg must also work when the caller does not ask
    // why it failed.
    const std::string junk(64, 'x');
    EXPECT_TRUE(
        ndui::DecodeJpeg(reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size()).isNull());
}

TEST(Image, LoadsJpegFileAndKeepsOldPictureOnBadFile) {
    const TempDir temp;
    const fs::path dir = temp.Dir();
    WriteFile(dir / "pic.jpg", ndui::EncodeJpeg(Halves(40, 30), 95));
    // The length 11 is passed explicitly, so exactly these bytes are written.
    WriteFile(dir / "bad.jpg", std::string("\xFF\xD8\xFF\xE0garbage", 11));
    // A null owner leaves the control to the test; it is destroyed when the test function ends.
    TImage image(nullptr);
    image.SetBounds(0, 0, 80, 60);
    ASSERT_TRUE(image.Picture()->LoadFromFile((dir / "pic.jpg").string()))
        << image.Picture()->LastError();
    EXPECT_EQ(image.Picture()->Width(), 40);
    EXPECT_EQ(image.Picture()->Height(), 30);
    // A file that does not decode and a file that is missing both fail, and neither replaces the
    // 40x30 picture loaded above.
    EXPECT_FALSE(image.Picture()->LoadFromFile((dir / "bad.jpg").string()));
    EXPECT_FALSE(image.Picture()->LastError().empty());
    EXPECT_FALSE(image.Picture()->LoadFromFile((dir / "missing.jpg").string()));
    EXPECT_EQ(image.Picture()->Width(), 40); // the old picture stays
    // Shown stretched over the control.
    image.SetStretch(true);
    // grab paints the widget into a pixmap without showing it on a screen.
    const QImage shot = image.Widget()->grab().toImage();
    EXPECT_TRUE(Near(shot.pixelColor(10, 30), 255, 0, 0));
    EXPECT_TRUE(Near(shot.pixelColor(70, 30), 0, 0, 255));
}

TEST(Image, CanvasOfEmptyImageAndTransparentColour) {
    TImage image(nullptr);
    image.SetBounds(0, 0, 20, 10);
    // The image has no picture yet; after Canvas() the picture reports the control's width of 20,
    // so the canvas comes with a bitmap sized to the control.
    TCanvas* c = image.Canvas();
    EXPECT_EQ(image.Picture()->Width(), 20);
    c->Brush()->SetColor(clLime);
    // The whole bitmap is filled lime first. This makes the bottom-left pixel (0, 9) lime, and
    // that pixel becomes the transparent colour read below.
    c->FillRect(TRect(0, 0, 20, 10));
    c->Brush()->SetColor(clRed);
    // TRect(5, 2, 10, 6) covers pixel (6, 3), which is probed next.
    c->FillRect(TRect(5, 2, 10, 6));
    EXPECT_EQ(image.Picture()->Bitmap()->Pixel(6, 3), clRed);
    EXPECT_EQ(image.TransparentColor(), clLime); // bottom-left pixel
    // With transparency on, lime pixels let the white background show through. So (1, 1) reads
    // white while the red block at (6, 3) is still drawn.
    image.SetTransparent(true);
    QImage shot(20, 10, QImage::Format_RGB32);
    shot.fill(Qt::white);
    image.Widget()->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(FromQColor(shot.pixelColor(1, 1)), clWhite);
    EXPECT_EQ(FromQColor(shot.pixelColor(6, 3)), clRed);
}

TEST(Shape, DragEndsWithOneReleaseEvenWhenTheReleaseIsLost) {
    TShape shape(nullptr);
    shape.SetShape(stCircle);
    shape.SetBounds(0, 0, 9, 9);
    // Each counter counts calls to its handler, so the checks below can tell a single release
    // apart from a doubled one.
    int downs = 0, ups = 0, moves = 0;
    shape.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    shape.OnMouseMove = [&](TObject*, TShiftState, int, int) { ++moves; };
    shape.OnMouseUp = [&](TObject*, TMouseButton b, TShiftState, int, int) {
        EXPECT_EQ(b, mbLeft);
        ++ups;
    };
    QWidget* w = shape.Widget();
    // A whole drag: down, moves (the handler may move the shape), up.
    Mouse(w, QEvent::MouseButtonPress, 4, 4, Qt::LeftButton);
    Mouse(w, QEvent::MouseMove, 6, 5, Qt::LeftButton);
    // The shape is moved in the middle of the drag, as a handler might do. The release that
    // follows must still count exactly once.
    shape.SetLeft(shape.Left() + 2);
    Mouse(w, QEvent::MouseButtonRelease, 6, 5, Qt::NoButton);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_GE(moves, 1);
    // The release goes astray: the next move without a button ends the drag.
    Mouse(w, QEvent::MouseButtonPress, 4, 4, Qt::LeftButton);
    EXPECT_TRUE(shape.MouseHeld());
    // A move with no button held while the shape still counts itself held is expected to report
    // one OnMouseUp with mbLeft and clear MouseHeld.
    Mouse(w, QEvent::MouseMove, 5, 5, Qt::NoButton);
    EXPECT_EQ(ups, 2);
    EXPECT_FALSE(shape.MouseHeld());
    // Hidden while held: released at once, and only once.
    Mouse(w, QEvent::MouseButtonPress, 4, 4, Qt::LeftButton);
    // The widget is shown first so that the hide below is a real change of visibility. Hiding a
    // held shape must report one release at once.
    w->show();
    shape.SetVisible(false);
    w->hide();
    EXPECT_EQ(ups, 3) << "after hide";
    Mouse(w, QEvent::MouseButtonRelease, 4, 4, Qt::NoButton);
    EXPECT_EQ(ups, 3); // the late real release is not reported again
}

// At 21x11 the test expects a circle sized by the shorter side of 11. Centred at x 10, it spans
// roughly x 5 to 15, so (20, 5) stays black while the bounding corner (1, 1) is also outside the
// shape.
TEST(Shape, CircleIsFilledWithBrushAndBevelPaints) {
    TShape shape(nullptr);
    shape.SetShape(stCircle);
    shape.SetBounds(0, 0, 21, 11);
    shape.Brush()->SetColor(clRed);
    shape.Pen()->SetColor(clWhite);
    QImage shot(21, 11, QImage::Format_RGB32);
    shot.fill(Qt::black);
    shape.Widget()->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(FromQColor(shot.pixelColor(10, 5)), clRed);   // centre
    EXPECT_EQ(FromQColor(shot.pixelColor(1, 1)), clBlack);  // outside the circle
    EXPECT_EQ(FromQColor(shot.pixelColor(20, 5)), clBlack); // square part beside it

    // A 40x40 rounded rectangle fills its centre with the brush, but its rounded corner leaves
    // pixel (0, 0) unpainted.
    shape.SetShape(stRoundRect);
    shape.SetBounds(0, 0, 40, 40);
    QImage round(40, 40, QImage::Format_RGB32);
    round.fill(Qt::black);
    shape.Widget()->render(&round, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(FromQColor(round.pixelColor(20, 20)), clRed);
    EXPECT_EQ(FromQColor(round.pixelColor(0, 0)), clBlack); // the corner is cut

    TBevel bevel(nullptr);
    // A top-line bevel paints a shadow row at y 0 and a highlight row at y 1. ColorToRGB turns the
    // system colours into the plain RGB values that FromQColor returns.
    bevel.SetShape(bsTopLine);
    bevel.SetBounds(0, 0, 10, 4);
    QImage b(10, 4, QImage::Format_RGB32);
    b.fill(Qt::black);
    bevel.Widget()->render(&b, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(FromQColor(b.pixelColor(3, 0)), ColorToRGB(clBtnShadow));
    EXPECT_EQ(FromQColor(b.pixelColor(3, 1)), ColorToRGB(clBtnHighlight));
}
