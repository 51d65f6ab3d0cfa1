// The monitor on a real display (Xvfb) with NG rows, grabbed from the screen
// and kept as a test artifact.
#include "results/ZTQMasterCNume.h"
#include "tests/results/ResultsFixture.h"
#include "tests/ui/UiTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWindow>

using results_test::J;
using results_test::MakeResult;

namespace {

class MonitorScreenTest : public results_test::ResultsTest {};

TEST_F(MonitorScreenTest, MonitorWithNgRowsIsGrabbedFromTheScreen) {
    ResultRecord stroke = MakeResult(2, 3, 41, J::Ng);
    stroke.JudgeCode = 0x0010 << 16; // P.Stroke
    Fill({MakeResult(1, 1, 44, J::Ok), MakeResult(4, 2, 43, J::Alarm), stroke,
          MakeResult(3, 1, 40, J::Ng), MakeResult(5, 1, 39, J::Stop),
          MakeResult(6, 1, 38, J::Error), MakeResult(1, 1, 37, J::Ok)});

    TForm main(nullptr);
    main.SetFormStyle(fsMDIForm);
    main.SetCaption("Monitor");
    main.SetBounds(0, 0, 1000, 560);
    main.Show();
    auto* w = new TCNume(&main);
    CNume = w;
    w->SetBounds(0, 0, 960, 420);

    QWindow* window = main.Widget()->windowHandle();
    ASSERT_NE(window, nullptr);
    QElapsedTimer clock;
    clock.start();
    while (!window->isExposed() && clock.elapsed() < 5000) {
        Application->ProcessMessages();
        QThread::msleep(10);
    }
    for (int i = 0; i < 20; ++i) {
        Application->ProcessMessages();
        QThread::msleep(10);
    }

    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    QPixmap shot = QGuiApplication::platformName() == "offscreen"
                       ? main.Widget()->grab()
                       : screen->grabWindow(main.Widget()->winId());
    ASSERT_FALSE(shot.isNull());
    QDir dir(QStringLiteral(ND_ARTIFACT_DIR));
    ASSERT_TRUE(dir.mkpath("."));
    const QString file = dir.absoluteFilePath("results_numerical_monitor.png");
    ASSERT_TRUE(shot.save(file));

    // The NG values are drawn in red.
    const QImage image = shot.toImage();
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_GT(red, 20) << file.toStdString();
    delete CNume;
}

} // namespace
