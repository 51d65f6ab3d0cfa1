// The disagreement list and the verification the editors run, headless.
#include "core/services/Language.h"
#include "core/services/ZTQMasterCCollationList.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Strings.h"
#include "tests/support/TempDir.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test runs in its own temp directory, with an MDI main form and a child editor that owns the
// disagreement lists.
class DisagreementList : public ::testing::Test {
protected:
    void SetUp() override {
        SetExeDirOverride(dir.Dir());
        std::string messages;
        // Message 92 is the only real text. It is the box text expected when verification finds no
        // difference.
        for (int i = 0; i < 100; ++i)
            messages +=
                i == 92 ? "Information,\"No difference was found.\"\r\n" : "Caption,\"other\"\r\n";
        Msge = new TMsge(dir.Write("Message.gls", messages));
        // Two check items whose names become the first column of the list rows. A quoted name
        // keeps its space.
        dir.Write("Check.gls", "1,7,0,First\r\n1,7,0,\"Second item\"\r\n");
        main = new TForm(nullptr);
        main->SetFormStyle(fsMDIForm);
        main->SetBounds(0, 0, 900, 700);
        main->Show();
        editor = new TForm(main);
        editor->SetFormStyle(fsMDIChild);
        editor->Show();
    }
    // Freeing the main form also frees the editor and any list it owns. ProcessMessages then lets
    // pending frees run before the globals are cleared.
    void TearDown() override {
        main->Free();
        Application->ProcessMessages();
        delete Msge;
        Msge = nullptr;
        SetExeDirOverride("");
    }

    // Reads each row as its caption followed by its sub-items.
    static std::vector<std::vector<std::string>> Rows(TCCollationList* w) {
        std::vector<std::vector<std::string>> out;
        for (int i = 0; i < w->ListView1->Items()->Count(); ++i) {
            TListItem* item = w->ListView1->Items()->Item(i);
            std::vector<std::string> row{item->Caption()};
            for (int s = 0; s < item->SubItems()->Count(); ++s)
                row.push_back(item->SubItems()->Strings(s));
            out.push_back(row);
        }
        return out;
    }
    // Counts the lists the editor owns. A replaced or closed list must not linger as a component.
    int ListsOwnedByEditor() const {
        int n = 0;
        for (int i = 0; i < editor->ComponentCount(); ++i)
            n += dynamic_cast<TCCollationList*>(editor->Components(i)) != nullptr;
        return n;
    }

    TempDir dir;
    TForm* main = nullptr;
    TForm* editor = nullptr;
};

// Quoted fields lose their quotes, and missing fields become empty cells, so every row has three
// cells.
TEST_F(DisagreementList, ShowsOneRowPerLineWithEmptyCellsForMissingItems) {
    TStringList list;
    list.Add("\"Tool name\",\"AB 12\",\"AB 13\"");
    list.Add("Lead,500");
    list.Add("Gear");
    TCCollationList* w = TCCollationList::CreateForList(editor, &list);
    // The global is set by hand because the window clears it when it closes, which the test then
    // checks.
    CCollationList = w;
    w->Show();
    EXPECT_EQ(w->Owner(), editor);
    EXPECT_EQ(w->Caption(), "Disagreement list");
    EXPECT_EQ(w->ListView1->Columns()->Items(0)->Width(), 260);
    EXPECT_EQ(w->ListView1->Columns()->Items(1)->Alignment(), taRightJustify);
    EXPECT_EQ(w->ListView1->Columns()->Items(2)->Width(), 110);
    const std::vector<std::vector<std::string>> rows = {
        {"Tool name", "AB 12", "AB 13"}, {"Lead", "500", ""}, {"Gear", "", ""}};
    EXPECT_EQ(Rows(w), rows);

    w->BitBtn1->Click();
    Application->ProcessMessages();
    EXPECT_EQ(CCollationList, nullptr) << "the window frees itself when closed";
    EXPECT_EQ(ListsOwnedByEditor(), 0);
}

TEST_F(DisagreementList, VerifyingShowsNoDifferenceOrReplacesTheList) {
    const uint16_t editorWords[2] = {1, 2};
    const uint16_t same[2] = {1, 2};
    const uint16_t other[2] = {1, 3};
    const uint16_t both[2] = {4, 5};
    TStringList list;
    GTestSeam seam;
    // The seam expects one message box with this text and answers IDOK. Done() confirms the box
    // was shown.
    seam.Box(IDOK, "No difference was found.");
    EXPECT_TRUE(VerifyAgainstController(editor, "Check.gls", editorWords, same, 2, &list));
    EXPECT_EQ(CCollationList, nullptr);
    EXPECT_TRUE(seam.Done());

    // The file name matches regardless of case. Only items whose words differ are listed, as name,
    // editor value and controller value.
    EXPECT_FALSE(VerifyAgainstController(editor, "check.GLS", editorWords, other, 2, &list));
    ASSERT_NE(CCollationList, nullptr);
    EXPECT_EQ(CCollationList->Owner(), editor);
    EXPECT_TRUE(CCollationList->Visible());
    EXPECT_EQ(Rows(CCollationList),
              (std::vector<std::vector<std::string>>{{"Second item", "2", "3"}}));

    EXPECT_FALSE(VerifyAgainstController(editor, "Check.gls", editorWords, both, 2, &list));
    EXPECT_EQ(ListsOwnedByEditor(), 1) << "the first list was replaced";
    EXPECT_EQ(Rows(CCollationList), (std::vector<std::vector<std::string>>{
                                        {"First", "1", "4"}, {"Second item", "2", "5"}}));

    seam.Box(IDOK, "No difference was found.");
    EXPECT_TRUE(VerifyAgainstController(editor, "Check.gls", editorWords, same, 2, &list));
    EXPECT_EQ(CCollationList, nullptr) << "an open list is closed before comparing";
    EXPECT_EQ(ListsOwnedByEditor(), 0);
    EXPECT_TRUE(seam.Done());
}

TEST_F(DisagreementList, ClosingTheEditorFreesItsList) {
    const uint16_t a[2] = {1, 2}, b[2] = {3, 2};
    TStringList list;
    EXPECT_FALSE(VerifyAgainstController(editor, "Check.gls", a, b, 2, &list));
    ASSERT_NE(CCollationList, nullptr);
    // Freeing the editor frees its list, and the list clears the global on the way.
    editor->Free();
    editor = nullptr;
    EXPECT_EQ(CCollationList, nullptr);
}

// FormLeft and FormTop are read on show and written on close, but only when the window is in the
// normal state. The minimized close leaves 50 and 60 in place.
TEST_F(DisagreementList, PositionIsKeptOnlyInTheNormalState) {
    const std::string forms = FormsFile();
    WritePrivateProfileString("CCollationList", "FormTop", "40", forms);
    WritePrivateProfileString("CCollationList", "FormLeft", "30", forms);
    TStringList list;
    list.Add("A,1,2");
    TCCollationList* w = TCCollationList::CreateForList(editor, &list);
    CCollationList = w;
    w->Show();
    EXPECT_EQ(w->Left(), 30);
    EXPECT_EQ(w->Top(), 40);
    w->SetBounds(50, 60, w->Width(), w->Height());
    w->Close();
    Application->ProcessMessages();
    EXPECT_EQ(GetPrivateProfileInt("CCollationList", "FormLeft", 0, forms), 50);
    EXPECT_EQ(GetPrivateProfileInt("CCollationList", "FormTop", 0, forms), 60);

    w = TCCollationList::CreateForList(editor, &list);
    CCollationList = w;
    w->Show();
    EXPECT_EQ(w->Left(), 50);
    w->SetWindowState(wsMinimized);
    w->Close();
    Application->ProcessMessages();
    EXPECT_EQ(CCollationList, nullptr);
    EXPECT_EQ(GetPrivateProfileInt("CCollationList", "FormLeft", 0, forms), 50);
    EXPECT_EQ(GetPrivateProfileInt("CCollationList", "FormTop", 0, forms), 60);
}

TEST_F(DisagreementList, CaptionsComeFromTheLanguageFile) {
    // The CCollationList section supplies the window caption, the comma-separated column captions
    // and the button caption.
    Language = new TLanguage(dir.Write("Language.gls", "[CCollationList]\r\n"
                                                       "Caption=Unterschiede\r\n"
                                                       "ListView1=Name,Anzeige,Steuerung\r\n"
                                                       "BitBtn1=Schliessen\r\n"));
    TStringList list;
    TCCollationList* w = TCCollationList::CreateForList(editor, &list);
    EXPECT_EQ(w->Caption(), "Unterschiede");
    EXPECT_EQ(w->ListView1->Columns()->Items(2)->Caption(), "Steuerung");
    EXPECT_EQ(w->BitBtn1->Caption(), "Schliessen");
    delete Language;
    Language = nullptr;
}

} // namespace
