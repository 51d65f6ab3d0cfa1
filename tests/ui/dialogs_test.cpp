// The dialog seam: file dialogs and their rules, folders, colours, the
// printer, and what an unexpected box does to a test.
#include "tests/ui/UiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Each test gets its own temporary directory, and Path joins a name onto it, so files written by
// one test never reach another.
class DialogsTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    std::string Path(const std::string& name) { return tmp.path().toStdString() + "/" + name; }
};

TEST_F(DialogsTest, SaveAddsTheChosenFiltersExtension) {
    GTestSeam seam;
    TSaveDialog dlg(nullptr);
    dlg.Filter = "Numerical data (*.ggi)|*.ggi|CSV (*.csv)|*.csv|All files|*.*";
    dlg.DefaultExt = "ggi";
    // Each File entry is the name typed and the filter index chosen for one Execute, used in
    // order.
    seam.File(Path("day"), 2).File(Path("day2"), 3).File(Path("day3.txt"), 1);
    ASSERT_TRUE(dlg.Execute());
    // Index 2 is the CSV filter, so the typed "day" gets ".csv" and the chosen index is kept on
    // the dialog.
    EXPECT_EQ(dlg.FileName, Path("day.csv"));
    EXPECT_EQ(dlg.FilterIndex, 2);
    ASSERT_TRUE(dlg.Execute()); // "*.*" has no extension: DefaultExt
    EXPECT_EQ(dlg.FileName, Path("day2.ggi"));
    ASSERT_TRUE(dlg.Execute()); // a typed extension stays
    EXPECT_EQ(dlg.FileName, Path("day3.txt"));
    EXPECT_TRUE(seam.Done());
}

TEST_F(DialogsTest, OverwritePromptAndFileMustExist) {
    GTestSeam seam;
    std::ofstream(Path("old.ggi")) << "x";
    TSaveDialog save(nullptr);
    save.Filter = "Data|*.ggi";
    save.Options |= ofOverwritePrompt;
    // No: the dialog comes again; the second name is new.
    seam.File(Path("old"), 1).Box(IDNO, "already exists").File(Path("new"), 1);
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName, Path("new.ggi"));
    // The second round answers Yes to the replace question, so the existing old.ggi is taken as
    // chosen.
    seam.File(Path("old.ggi")).Box(IDYES, "replace");
    ASSERT_TRUE(save.Execute());
    // The box carries MB_DEFBUTTON2, so pressing Enter there answers No rather than overwriting.
    EXPECT_EQ(seam.Log[1].flags & MB_DEFBUTTON2, MB_DEFBUTTON2);

    TOpenDialog open(nullptr);
    open.Filter = "Data|*.ggi";
    open.Options |= ofFileMustExist;
    open.FileName = "keep.ggi";
    // The missing file draws a "not found" box, then the dialog comes again and the empty name
    // cancels it, so Execute returns false.
    seam.File(Path("missing.ggi")).Box(IDOK, "not found").File("");
    EXPECT_FALSE(open.Execute());
    EXPECT_EQ(open.FileName, Path("missing.ggi")); // cancelled: name as last typed
    EXPECT_TRUE(seam.Done());
}

TEST_F(DialogsTest, FolderColourAndMessageBoxAnswers) {
    GTestSeam seam;
    // Answers are queued in order: a folder chosen, a folder cancelled (empty), red chosen, then a
    // colour dialog cancelled.
    seam.Folder(tmp.path().toStdString()).Folder("").Color(clRed).Color(0, false);
    seam.Box(IDYES).Box(IDNO);
    EXPECT_EQ(BrowseForFolder("Data folder", tmp.path().toStdString() + "/"),
              tmp.path().toStdString() + "/");
    EXPECT_EQ(seam.Log[0].text, tmp.path().toStdString()); // trailing separator removed
    EXPECT_EQ(BrowseForFolder("Data folder", "/tmp"), "");
    TColorDialog colour(nullptr);
    colour.Color = clBlue;
    EXPECT_TRUE(colour.Execute());
    EXPECT_EQ(colour.Color, clRed);
    // A cancelled colour dialog leaves Color at the last colour chosen, red, not the blue it
    // started with.
    EXPECT_FALSE(colour.Execute());
    EXPECT_EQ(colour.Color, clRed);
    unsigned ask = MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND;
    EXPECT_EQ(Application->MessageBox("Transmit?", "Question", ask), IDYES);
    EXPECT_EQ(Application->MessageBox("Transmit?", "Question", ask | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(seam.Log.back().flags, ask | MB_DEFBUTTON2);
}

// Four failures are expected: the wrong text, the box with no answer left, the unexpected modal,
// and the leftover folder answer.
TEST_F(DialogsTest, UnexpectedBoxIsReportedAndAnsweredNo) {
    std::vector<std::string> failures;
    {
        TScriptedSeam seam;
        seam.OnFailure = [&](const std::string& m) { failures.push_back(m); };
        seam.Box(IDOK, "expected text");
        EXPECT_EQ(Application->MessageBox("Delete?", "Q", MB_YESNO), IDNO); // wrong text
        EXPECT_EQ(Application->MessageBox("More?", "Q", MB_YESNO), IDNO);   // none left
        TForm dlg(nullptr);
        EXPECT_EQ(dlg.ShowModal(), mrCancel); // a modal nobody expected
        seam.Folder("/x");                    // left over at the end
    }
    // The fourth failure is reported only when the seam is destroyed at the closing brace above,
    // which is why the count is checked here.
    ASSERT_EQ(failures.size(), 4u);
    EXPECT_NE(failures[1].find("unexpected message box"), std::string::npos);
    EXPECT_NE(failures[2].find("modal window"), std::string::npos);
    EXPECT_NE(failures[3].find("not used"), std::string::npos);
}

// A notice (a box that does not wait) that is still up when the same notice
// comes again is brought forward: the boxes do not stack.
TEST_F(DialogsTest, TheSameNoticeStillUpIsNotShownTwice) {
    // The Qt dialogs themselves, not the script every test runs under.
    struct QtDialogs {
        // The seam is cleared so real QMessageBox windows appear, and the previous seam is put
        // back when qtDialogs leaves scope.
        TDialogSeam* previous = SetDialogSeam(nullptr);
        ~QtDialogs() { SetDialogSeam(previous); }
    } qtDialogs;
    // Counts the visible top-level QMessageBox windows, which is how many notices are on screen.
    auto notices = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += qobject_cast<QMessageBox*>(w) && w->isVisible();
        return n;
    };
    Application->NoticeBox("Saving the collected data failed.", "Warning", MB_ICONWARNING);
    Application->NoticeBox("Saving the collected data failed.", "Warning", MB_ICONWARNING);
    EXPECT_EQ(notices(), 1);
    // A different text is a different notice, so it stands beside the first one rather than
    // replacing it.
    Application->NoticeBox("The file could not be read or written.\n/a/b.gdt", "File error",
                           MB_ICONWARNING);
    EXPECT_EQ(notices(), 2);
    // All boxes are closed, and ProcessMessages lets the closes take effect before the count is
    // checked again.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(w))
            w->close();
    Application->ProcessMessages();
    EXPECT_EQ(notices(), 0);
    // Once closed, the notice comes again.
    Application->NoticeBox("Saving the collected data failed.", "Warning", MB_ICONWARNING);
    EXPECT_EQ(notices(), 1);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(w))
            w->close();
    Application->ProcessMessages();
}

TEST_F(DialogsTest, PrinterWritesPdfPages) {
    GTestSeam seam;
    // Two print dialog answers: the first accepts, the second cancels, which the final Execute
    // uses.
    seam.Print(true).Print(false);
    TPrintDialog dlg(nullptr);
    ASSERT_TRUE(dlg.Execute());
    TPrinter* p = Printer();
    p->SetOutputFileName(Path("out.pdf"));
    p->SetTitle("Tool");
    p->SetOrientation(poPortrait);
    p->SetResolution(600);
    ASSERT_TRUE(p->BeginDoc());
    EXPECT_EQ(p->XDpi(), 600);
    // At 600 dpi, more than 4200 pixels across means the page is wider than 7 inches.
    EXPECT_GT(p->PageWidth(), p->XDpi() * 7); // wider than 7 inches
    TCanvas* c = p->Canvas();
    c->Font()->SetName("Arial");
    c->Font()->SetSize(10);
    // A 10 pt font at 600 dpi: (6000 + 36) / 72 = 83 in integer division, so the height is -83;
    // adding 36, half of 72, rounds to the nearest pixel.
    EXPECT_EQ(c->Font()->Height(), -(10 * p->XDpi() + 36) / 72);
    // A 15 mm margin at 600 dpi is 600 * 15 / 25.4 = 354.33, which truncates to 354.
    int leftPx = static_cast<int>(p->XDpi() * 15 * (1 / 25.4L));
    EXPECT_EQ(leftPx, 354);
    c->TextOut(leftPx, 100, "Printing date");
    c->Pen()->SetWidth(3);
    c->MoveTo(leftPx, 300);
    c->LineTo(p->PageWidth() - leftPx, 300);
    p->NewPage();
    c->TextOut(leftPx, 100, "Second page");
    EXPECT_EQ(p->PageNumber(), 2);
    p->EndDoc();
    p->SetOutputFileName("");
    QFile pdf(tmp.path() + "/out.pdf");
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    QByteArray data = pdf.readAll();
    EXPECT_TRUE(data.startsWith("%PDF"));
    // The space, newline or carriage return after "/Page" keeps "/Type /Pages" from being counted,
    // so only the two page objects from NewPage remain.
    EXPECT_EQ(
        data.count("/Type /Page\n") + data.count("/Type /Page\r") + data.count("/Type /Page "), 2);
    EXPECT_FALSE(dlg.Execute());
}

} // namespace
