// A real window on a display (Xvfb): shown, exposed and grabbed from the
// screen into build/artifacts/ui_main_window.png.
#include "tests/support/BuildPaths.h"
#include "tests/ui/UiTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWindow>

namespace {

// The main window is built as an MDI form with a menu, a toolbar and a status bar. An MDI child
// then gets a red panel filling its client area, so there is something easy to find on the screen.
TEST(Screen, MainWindowAsAPersonSeesIt) {
    TForm main(nullptr);
    main.SetName("Main");
    main.SetCaption("VE_Zivoradizozo  Ver1.01.63");
    main.SetFormStyle(fsMDIForm);
    main.SetBounds(20, 20, 640, 420);
    auto* menu = new TMainMenu(&main);
    for (const char* caption : {"File", "Monitor", "Setting", "View", "Help"}) {
        auto* item = new TMenuItem(&main);
        item->SetCaption(caption);
        menu->Items()->Add(item);
    }
    main.SetMenu(menu);
    auto* tools = new TToolBar(&main);
    tools->SetParent(&main);
    tools->SetShowCaptions(true);
    for (const char* caption : {"Collect", "-", "Numerical", "Wave"}) {
        auto* b = new TToolButton(&main);
        b->SetCaption(caption);
        // A "-" caption turns the button into a separator.
        if (caption[0] == '-')
            b->SetStyle(tbsSeparator);
        b->SetParent(tools);
    }
    auto* status = new TStatusBar(&main);
    status->SetParent(&main);
    status->AddPanel()->SetText("2026/12/12 10:00");
    status->AddPanel()->SetText("Standby");
    main.Show();

    TForm child(&main);
    child.SetCaption("Numerical");
    child.SetFormStyle(fsMDIChild);
    child.SetBounds(10, 10, 300, 200);
    auto* panel = new TPanel(&child);
    panel->SetParent(&child);
    panel->SetAlign(alClient);
    panel->SetColor(clRed);
    panel->SetCaption("NG");
    child.Loaded();

    // Per the file header, the form is shown, exposed and grabbed from the screen.
    QPixmap shot = GrabShownForm(main);
    ASSERT_FALSE(shot.isNull());
    QDir dir(QString::fromUtf8(ND_ARTIFACT_DIR));
    // mkpath(".") creates the artifact directory and any missing parents.
    ASSERT_TRUE(dir.mkpath("."));
    QString file = dir.absoluteFilePath("ui_main_window.png");
    ASSERT_TRUE(shot.save(file));

    // The red panel of the child shows somewhere in the picture.
    QImage image = shot.toImage();
    bool red = false;
    // Every third pixel is checked, which is enough for a panel this large. Only exact pure red
    // matches, and the file path goes into the failure message so the picture can be examined.
    for (int y = 0; y < image.height() && !red; y += 3)
        for (int x = 0; x < image.width() && !red; x += 3)
            red = image.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_TRUE(red) << file.toStdString();
}

} // namespace
