// The tool bar customisation and start display windows, headless.
#include "core/services/Language.h"
#include "core/services/ListChoice.h"
#include "core/shell/Dispatcher.h"
#include "core/shell/ToolbarLayout.h"
#include "core/shell/ZTQMasterCCust.h"
#include "core/shell/ZTQMasterCStartDisp.h"
#include "core/shell/ZTQMasterMain.h"
#include "core/store/DBase.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "tests/support/TempDir.h"
#include "tests/ui/UiTestSupport.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Tag holds the command number that the customise window lists. Given a HelpContext of 1, the
// window shows the item with state index 1, as the Collect item below shows.
TMenuItem* AddItem(TMenuItem* parent, const char* caption, int tag, int image, int help = 0) {
    TMenuItem* item = new TMenuItem(parent);
    item->SetCaption(caption);
    item->Tag = tag;
    item->SetImageIndex(image);
    item->HelpContext = help;
    parent->Add(item);
    return item;
}

// The caption goes through SetToolbarCaption, so it is cut as the toolbar file would cut it.
ToolbarEntry Entry(int style, int image, int command, const char* caption) {
    ToolbarEntry e{};
    e.style = style;
    e.imageIndex = image;
    e.command = command;
    SetToolbarCaption(&e, caption);
    return e;
}

// A main window with a small menu, a message table of our own and a temp
// folder as the executable's folder.
class CustomisationWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // The toolbar file and Forms.gin are then written to the temporary folder and nowhere
        // else.
        SetExeDirOverride(dir.Dir());
        std::string messages;
        // The message table has 40 lines. Only the lines at positions 9, 31 and 32, counting from
        // zero, carry texts the tests wait for, so GTestSeam can recognise each expected box by
        // its text.
        for (int i = 0; i < 40; ++i) {
            const char* text = i == 9    ? "file error"
                               : i == 31 ? "tool bar saved"
                               : i == 32 ? "tool bar full"
                                         : "other";
            messages += std::string("Caption,\"") + text + "\"\r\n";
        }
        dir.Write("Message.gls", messages);
        Msge = new TMsge(dir.Dir() + "Message.gls");

        main = new TForm(nullptr);
        main->SetFormStyle(fsMDIForm);
        menu = new TMainMenu(main);
        // The File menu's caption has padding spaces that the menu list shows trimmed. Of its
        // items only Manager, Collect and Filter are listed: "No image" has no image, the
        // separator has tag 0, and "Below untagged" sits under an untagged item.
        TMenuItem* file = AddItem(menu->Items(), "  File ", 1000, -1);
        AddItem(file, "Manager", 1010, 2);
        AddItem(file, "No image", 1030, -1);
        AddItem(file, "-", 0, 5);
        TMenuItem* collect = AddItem(file, "Data collect", 6010, -1);
        AddItem(collect, "Collect", 6011, 0, 1);
        AddItem(collect, "Filter", 6013, 4);
        TMenuItem* hidden = AddItem(file, "Untagged", 0, -1);
        AddItem(hidden, "Below untagged", 1040, 6);
        // View is the second top-level menu, so choosing index 1 in the menu list shows only "All
        // close".
        TMenuItem* view = AddItem(menu->Items(), "View", 7000, -1);
        AddItem(view, "All close", 7030, 7);

        // The layout is zeroed first so the slots past the count are empty. It then holds a
        // button, a separator (style 3, image -1, command 0) and a second button.
        std::memset(&layout, 0, sizeof layout);
        layout.entries[0] = Entry(1, 0, 6011, "Collect");
        layout.entries[1] = Entry(3, -1, 0, "");
        layout.entries[2] = Entry(0, 7, 7030, "All close");
        layout.count = 3;
    }
    void TearDown() override {
        // Deleting main also frees the components created with it as owner. The message pump then
        // lets deferred closes finish before the message table is deleted.
        delete main;
        Application->ProcessMessages();
        delete Msge;
        Msge = nullptr;
        SetExeDirOverride("");
    }

    TCCust* OpenCust() {
        // The global CCust is set as the dispatcher would set it. Closing the window resets it to
        // nullptr, which the tests check.
        CCust = new TCCust(main, menu, &layout);
        return CCust;
    }
    static std::vector<std::string> Captions(TListView* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->Items()->Count(); ++i)
            out.push_back(list->Items()->Item(i)->Caption());
        return out;
    }

    TempDir dir;
    TForm* main = nullptr;
    TMainMenu* menu = nullptr;
    ToolbarLayout layout;
};

TEST_F(CustomisationWindows, MenuSideListsCommandsWithImagesOnly) {
    auto* images = new TImageList(main);
    menu->SetImages(images);
    TCCust* w = OpenCust();
    EXPECT_EQ(w->ListView1->SmallImages(), images);
    EXPECT_EQ(w->ListView2->SmallImages(), images);
    EXPECT_EQ(w->Caption(), "Toolbar custumise");
    ASSERT_EQ(w->Lst->Items()->Count(), 2);
    EXPECT_EQ(w->Lst->Items()->Strings(0), "File");
    // On opening, the first menu is chosen and its commands fill ListView1.
    EXPECT_EQ(w->Lst->ItemIndex(), 0);
    EXPECT_EQ(Captions(w->ListView1), (std::vector<std::string>{"Manager", "Collect", "Filter"}));
    TListItem* collect = w->ListView1->Items()->Item(1);
    // Data holds the command number, and ImageIndex the menu item's image.
    EXPECT_EQ(collect->Data(), 6011);
    EXPECT_EQ(collect->ImageIndex(), 0);
    EXPECT_EQ(collect->StateIndex(), 1); // its button toggles
    EXPECT_EQ(w->ListView1->Items()->Item(0)->StateIndex(), 0);

    // Setting ItemIndex from code does not raise the change event, so the handler is called by
    // hand.
    w->Lst->SetItemIndex(1);
    w->ComboBoxChange(w->Lst);
    EXPECT_EQ(Captions(w->ListView1), (std::vector<std::string>{"All close"}));
}

TEST_F(CustomisationWindows, ButtonStatesFollowTheSelection) {
    TCCust* w = OpenCust();
    // The separator entry is shown as "----".
    EXPECT_EQ(Captions(w->ListView2), (std::vector<std::string>{"Collect", "----", "All close"}));
    // BitBtn1 adds the chosen menu command and BitBtn2 deletes a row. BitBtn5 renames, and BitBtn6
    // and BitBtn7 move a row up and down. All five are off with nothing selected, while BitBtn3
    // (clear all) and BitBtn4 (add a separator) need no selection.
    for (TBitBtn* b : {w->BitBtn1, w->BitBtn2, w->BitBtn5, w->BitBtn6, w->BitBtn7})
        EXPECT_FALSE(b->Enabled());
    EXPECT_TRUE(w->BitBtn3->Enabled());
    EXPECT_TRUE(w->BitBtn4->Enabled());

    w->ListView1->SetSelected(w->ListView1->Items()->Item(0));
    EXPECT_TRUE(w->BitBtn1->Enabled());

    struct Case {
        int row;
        bool rename, up, down;
    };
    // Row 0 cannot move up, row 2 cannot move down, and the separator in row 1 cannot be renamed.
    // Delete is on for every row.
    for (Case c :
         {Case{0, true, false, true}, Case{1, false, true, true}, Case{2, true, true, false}}) {
        w->ListView2->SetSelected(w->ListView2->Items()->Item(c.row));
        EXPECT_TRUE(w->BitBtn2->Enabled()) << c.row;
        EXPECT_EQ(w->BitBtn5->Enabled(), c.rename) << c.row;
        EXPECT_EQ(w->BitBtn6->Enabled(), c.up) << c.row;
        EXPECT_EQ(w->BitBtn7->Enabled(), c.down) << c.row;
    }
    // In-place editing of a separator is refused, of a button allowed.
    bool allow = true;
    w->ListViewEditing(w->ListView2, w->ListView2->Items()->Item(1), allow);
    EXPECT_FALSE(allow);
    allow = true;
    w->ListViewEditing(w->ListView2, w->ListView2->Items()->Item(0), allow);
    EXPECT_TRUE(allow);

    // Delete removes the row selected last, row 2. Afterwards nothing is selected, so delete turns
    // off again.
    w->BitBtn2->Click(); // delete "All close"
    EXPECT_EQ(w->ListView2->Items()->Count(), 2);
    EXPECT_FALSE(w->BitBtn2->Enabled());
}

// Moving up exchanges caption, data, image and state index with the row above, and the selection
// follows the moved row.
TEST_F(CustomisationWindows, UpAndDownExchangeAllFields) {
    TCCust* w = OpenCust();
    w->ListView2->SetSelected(w->ListView2->Items()->Item(2));
    w->BitBtn6->Click();
    TListItem* moved = w->ListView2->Items()->Item(1);
    EXPECT_EQ(w->ListView2->Selected(), moved);
    EXPECT_EQ(moved->Caption(), "All close");
    EXPECT_EQ(moved->Data(), 7030);
    EXPECT_EQ(moved->ImageIndex(), 7);
    EXPECT_EQ(moved->StateIndex(), 0);
    TListItem* sep = w->ListView2->Items()->Item(2);
    EXPECT_EQ(sep->Caption(), "----");
    // The state index carries the entry's style: 3 for the separator, 0 for the plain button above
    // it.
    EXPECT_EQ(sep->StateIndex(), 3);
    EXPECT_EQ(sep->ImageIndex(), -1);
    // Moving down puts the row back at the end. There it cannot move further, so the down button
    // turns off.
    w->BitBtn7->Click();
    EXPECT_EQ(Captions(w->ListView2), (std::vector<std::string>{"Collect", "----", "All close"}));
    EXPECT_FALSE(w->BitBtn7->Enabled());
}

TEST_F(CustomisationWindows, The99thAddSucceedsAndThe100thIsRefused) {
    TCCust* w = OpenCust();
    w->ListView1->SetSelected(w->ListView1->Items()->Item(2)); // Filter
    // The loop starts at the current count of 3 and adds Filter until there are 99 rows. Each add
    // selects the new last row.
    for (int i = w->ListView2->Items()->Count(); i < 99; ++i)
        w->BitBtn1->Click();
    ASSERT_EQ(w->ListView2->Items()->Count(), 99);
    TListItem* last = w->ListView2->Items()->Item(98);
    EXPECT_EQ(w->ListView2->Selected(), last);
    EXPECT_EQ(last->Caption(), "Filter");
    EXPECT_EQ(last->Data(), 6013);
    EXPECT_EQ(last->ImageIndex(), 4);

    GTestSeam seam;
    // Two "tool bar full" boxes are expected, one for the refused add and one for the refused
    // separator. Done checks that both came and no other box did.
    seam.Box(IDOK, "tool bar full").Box(IDOK, "tool bar full");
    w->BitBtn1->Click();
    w->BitBtn4->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(w->ListView2->Items()->Count(), 99);
}

TEST_F(CustomisationWindows, OkWritesTheFileAndClosesCancelWritesNothing) {
    TCCust* w = OpenCust();
    w->BitBtn4->Click(); // a separator at the end
    // The 45-character caption is written cut to the 39 bytes a toolbar caption holds.
    w->ListView2->Items()->Item(0)->SetCaption(std::string(45, 'x'));
    {
        GTestSeam seam;
        seam.Box(IDOK, "tool bar saved");
        // OK shows "tool bar saved", writes the file and closes the window. The close completes
        // only after ProcessMessages, which is what clears CCust.
        w->BitBtn8->Click();
        EXPECT_TRUE(seam.Done());
    }
    Application->ProcessMessages();
    EXPECT_EQ(CCust, nullptr);
    EXPECT_EQ(dir.Read("ToolBar.gls"), "1, 0,6011,\"" + std::string(39, 'x') +
                                           "\"\r\n3,-1,   0,\"\"\r\n0, 7,7030,\"All close\"\r\n"
                                           "3,-1,   0,\"\"\r\n");
    // Closing also saves the window's place under its own section in Forms.gin.
    EXPECT_EQ(GetPrivateProfileString("CCust", "FormTop", "", dir.Dir() + "Forms.gin"),
              std::to_string(0));

    w = OpenCust();
    // Cancel after clearing all rows leaves the file from the OK above untouched.
    w->BitBtn3->Click();
    w->BitBtn9->Click();
    Application->ProcessMessages();
    EXPECT_EQ(CCust, nullptr);
    EXPECT_TRUE(fs::exists(dir.Path("ToolBar.gls")));
}

TEST_F(CustomisationWindows, OkWithAnEmptyListDeletesTheFile) {
    // Saving an empty list deletes an existing file, as a write with a count of 0 does.
    dir.Write("ToolBar.gls", "0, 1,2010,\"Numerical\"\r\n");
    TCCust* w = OpenCust();
    w->BitBtn3->Click();
    GTestSeam seam;
    seam.Box(IDOK, "tool bar saved");
    w->BitBtn8->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_FALSE(fs::exists(dir.Path("ToolBar.gls")));
}

TEST_F(CustomisationWindows, AFailedWriteIsReportedAndTheWindowStays) {
    // A non-empty folder named ToolBar.gls cannot be replaced by a file, so the write fails. The
    // window shows "file error" and stays open with its three rows.
    fs::create_directories(dir.Path("ToolBar.gls/blocked"));
    TCCust* w = OpenCust();
    GTestSeam seam;
    seam.Box(IDOK, "file error");
    w->BitBtn8->Click();
    EXPECT_TRUE(seam.Done());
    Application->ProcessMessages();
    EXPECT_EQ(CCust, w);
    EXPECT_EQ(w->ListView2->Items()->Count(), 3);
}

TEST_F(CustomisationWindows, StartDisplayWithoutSectionIsAllClear) {
    CStartDisp = new TCStartDisp(main);
    TCStartDisp* w = CStartDisp;
    EXPECT_EQ(w->Caption(), "Start display");
    for (TCheckBox* b :
         {w->CheckBox_Collect, w->CheckBox_Numerical, w->CheckBox_Wave, w->CheckBox_MultiWave})
        EXPECT_FALSE(b->Checked());
    // MultiWave is off and hidden. The Tag values 1 and 2 mark OK and Cancel.
    EXPECT_FALSE(w->CheckBox_MultiWave->Visible());
    EXPECT_EQ(w->BitBtn1->Tag, 1);
    EXPECT_EQ(w->BitBtn2->Tag, 2);
}

TEST_F(CustomisationWindows, StartDisplayOkWritesAllFourKeysCancelNone) {
    const std::string forms = dir.Dir() + "Forms.gin";
    // Only MultiWave is set, and Collect and Numerical are absent. The OK below must still write
    // all four keys.
    dir.Write("Forms.gin", "[StartDisplay]\r\nMultiWave=1\r\nWave=0\r\n");
    CStartDisp = new TCStartDisp(main);
    TCStartDisp* w = CStartDisp;
    EXPECT_TRUE(w->CheckBox_MultiWave->Checked());
    w->CheckBox_Collect->SetChecked(true);
    w->CheckBox_Wave->SetChecked(true);
    w->BitBtn1->Click();
    Application->ProcessMessages();
    EXPECT_EQ(CStartDisp, nullptr);
    for (auto [key, value] : {std::pair{"Collect", "1"}, std::pair{"Numerical", "0"},
                              std::pair{"Wave", "1"}, std::pair{"MultiWave", "1"}})
        EXPECT_EQ(GetPrivateProfileString("StartDisplay", key, "", forms), value) << key;

    // The file is emptied first, so any key found afterwards was written by this cancel. None of
    // the flags is written, but the window's place still is.
    dir.Write("Forms.gin", "");
    CStartDisp = new TCStartDisp(main);
    CStartDisp->CheckBox_Numerical->SetChecked(true);
    CStartDisp->BitBtn2->Click();
    Application->ProcessMessages();
    EXPECT_EQ(CStartDisp, nullptr);
    EXPECT_EQ(GetPrivateProfileString("StartDisplay", "Numerical", "none", forms), "none");
    EXPECT_EQ(GetPrivateProfileString("CStartDisp", "FormLeft", "", forms), "0");
}

TEST_F(CustomisationWindows, StartDisplayThatCannotBeSavedIsReportedAndStays) {
    // The same blocking trick makes Forms.gin unwritable. OK reports the error and the window
    // stays with its check mark. Cancel still closes it.
    fs::create_directories(dir.Path("Forms.gin/blocked"));
    CStartDisp = new TCStartDisp(main);
    TCStartDisp* w = CStartDisp;
    w->CheckBox_Collect->SetChecked(true);
    GTestSeam seam;
    seam.Box(IDOK, "file error");
    w->BitBtn1->Click();
    EXPECT_TRUE(seam.Done());
    Application->ProcessMessages();
    EXPECT_EQ(CStartDisp, w);
    EXPECT_TRUE(w->CheckBox_Collect->Checked());
    w->BitBtn2->Click();
    Application->ProcessMessages();
    EXPECT_EQ(CStartDisp, nullptr);
}

TEST_F(CustomisationWindows, DispatcherOpensOneInstanceOfEach) {
    // Command 7010 opens the customise window and 7060 the start display. warn fails the test if
    // the dispatcher shows any message.
    RegisterCoreWindows(nullptr);
    OpenContext context;
    context.owner = main;
    auto warn = [](int n) { ADD_FAILURE() << "message " << n; };
    EXPECT_EQ(MainDispatcher().Dispatch(7010, context, warn), DispatchOutcome::Created);
    ASSERT_NE(CCust, nullptr);
    TCCust* first = CCust;
    EXPECT_EQ(MainDispatcher().Dispatch(7010, context, warn), DispatchOutcome::BroughtToFront);
    EXPECT_EQ(CCust, first);
    EXPECT_EQ(MainDispatcher().Dispatch(7060, context, warn), DispatchOutcome::Created);
    ASSERT_NE(CStartDisp, nullptr);
    // Both windows are closed and both commands unregistered, so the test leaves no window or
    // registration behind for later tests.
    CCust->BitBtn9->Click();
    CStartDisp->BitBtn2->Click();
    Application->ProcessMessages();
    EXPECT_EQ(CCust, nullptr);
    EXPECT_EQ(CStartDisp, nullptr);
    MainDispatcher().Unregister(7010);
    MainDispatcher().Unregister(7060);
}

// Index -1 gives 0 even when an object is present, and a nonzero object wins over the text.
// Otherwise the whole text must be a number; a leading space is accepted. Text with trailing
// letters, empty text or a number too large gives 0.
TEST(SelectedNumber, ItemObjectThenText) {
    struct Case {
        int index;
        std::intptr_t object;
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {-1, 5, "07", 0},   {0, 12, "07", 12},   {0, 0, "07", 7},
        {3, 0, "32", 32},   {0, 0, "Select", 0}, {0, 0, "", 0},
        {0, 0, "12abc", 0}, {0, 0, " 255", 255}, {0, 0, "99999999999", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectedNumberOf(c.index, c.object, c.text), c.expected) << c.text;
}

// A null list and a list with nothing chosen both give 0. "Select" has no object and no number, so
// it gives 0. "Spindle 3" gives its object 3, and "07" gives 7 from its text.
TEST(SelectedNumberOfAList, NumberObjectThenText) {
    TForm form(nullptr);
    auto* list = new TComboBox(&form);
    list->SetParent(&form);
    EXPECT_EQ(GetSelectedNumber(nullptr), 0);
    list->Items()->Add("Select");
    list->Items()->AddObject("Spindle 3", 3);
    list->Items()->Add("07");
    EXPECT_EQ(GetSelectedNumber(list), 0); // nothing chosen
    struct Case {
        int index;
        int number;
    };
    for (Case c : {Case{0, 0}, Case{1, 3}, Case{2, 7}}) {
        list->SetItemIndex(c.index);
        EXPECT_EQ(GetSelectedNumber(list), c.number) << c.index;
    }
}

} // namespace
