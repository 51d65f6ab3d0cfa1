// The window kit: global window pointers that let go of destroyed windows,
// window places in "Forms.gin" and the one-call control maker.
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/ui/FormKit.h"
#include "tests/support/TempDir.h"
#include "tests/ui/UiTestSupport.h"

namespace {

class TKitWindow : public TForm {
public:
    explicit TKitWindow(TComponent* owner) : TForm(owner) {
        SetBounds(0, 0, 300, 200);
        Loaded();
    }
};

FormRef<TKitWindow> KitWindow;

TEST(FormRefTest, ReadsNullOnceTheWindowGoesHoweverItIsDeleted) {
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        auto* w = new TKitWindow(nullptr);
        KitWindow = w;
        EXPECT_EQ(KitWindow, w);
        EXPECT_EQ(KitWindow->Width(), 300);
        if (way == 0) {
            w->Free();
        } else if (way == 1) {
            delete w;
        } else {
            w->OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
            w->Close();
            EXPECT_EQ(KitWindow, w); // the free is deferred
            Application->ProcessMessages();
        }
        EXPECT_EQ(KitWindow, nullptr);
        EXPECT_FALSE(KitWindow);
    }
}

TEST(FormRefTest, IsAlreadyNullInTheWindowsOwnDestroyAndWhenItsOwnerGoes) {
    auto* owner = new TKitWindow(nullptr);
    auto* w = new TKitWindow(owner);
    KitWindow = w;
    bool nullInDestroy = false;
    w->OnDestroy = [&](TObject*) { nullInDestroy = KitWindow == nullptr; };
    owner->Free();
    EXPECT_TRUE(nullInDestroy);
    EXPECT_EQ(KitWindow, nullptr);
    KitWindow = nullptr;
    EXPECT_EQ(KitWindow, nullptr);
}

class PlacementTest : public ::testing::Test {
protected:
    void SetUp() override { SetExeDirOverride(dir_.Dir()); }
    void TearDown() override { SetExeDirOverride(""); }
    std::string Key(const char* key) { return GetPrivateProfileString("W", key, "", FormsFile()); }
    TempDir dir_;
};

TEST_F(PlacementTest, FormsFileIsBesideTheExecutable) {
    EXPECT_EQ(FormsFile(), dir_.Dir() + "Forms.gin");
    EXPECT_EQ(FormsFile("/a/b"), "/a/b/Forms.gin");
    EXPECT_EQ(FormsFile("/a/b/"), "/a/b/Forms.gin");
}

TEST_F(PlacementTest, PlaceAndSizeGoAndComeBack) {
    auto* w = new TKitWindow(nullptr);
    w->SetBounds(30, 40, 350, 250);
    ASSERT_TRUE(SavePlacement(w, "W", Placement::PositionAndSize));
    EXPECT_EQ(Key("FormTop"), "40");
    EXPECT_EQ(Key("FormLeft"), "30");
    EXPECT_EQ(Key("FormWidth"), "350");
    EXPECT_EQ(Key("FormHeight"), "250");
    auto* v = new TKitWindow(nullptr);
    RestorePlacement(v, "W", Placement::PositionAndSize);
    EXPECT_EQ(v->BoundsRect(), TRect(30, 40, 380, 290));
    // A window that keeps only its place keeps its own size.
    auto* u = new TKitWindow(nullptr);
    RestorePlacement(u, "W");
    EXPECT_EQ(u->BoundsRect(), TRect(30, 40, 330, 240));
    w->Free();
    v->Free();
    u->Free();
}

TEST_F(PlacementTest, MissingKeysAndImpossibleSizesKeepTheDesign) {
    dir_.Write("Forms.gin", "[W]\r\nFormWidth=0\r\nFormHeight=99999\r\n");
    auto* w = new TKitWindow(nullptr);
    w->SetBounds(5, 6, 300, 200);
    RestorePlacement(w, "W", Placement::PositionAndSize);
    EXPECT_EQ(w->BoundsRect(), TRect(0, 0, 300, 200));
    w->Free();
}

// Places from a hand-edited or foreign "Forms.gin": every number is bounded
// before use, and a window whose title bar would lie on no screen comes back
// to the middle of the primary screen's work area (1280 x 994 here).
TEST_F(PlacementTest, APlaceOutsideEveryScreenComesBackOntoThePrimaryOne) {
    Screen->SetWorkAreaOverride(TRect(0, 0, 1280, 1024), TRect(0, 0, 1280, 994));
    const TRect centred(490, 397, 790, 597); // 300 x 200
    struct Case {
        const char* keys;
        TRect want;
    };
    const Case cases[] = {
        {"FormTop=2147483647\r\nFormLeft=-2147483648\r\n", centred},
        {"FormTop=100\r\nFormLeft=1500\r\n", centred}, // a second screen that is gone
        {"FormTop=-50\r\nFormLeft=100\r\n", centred},  // the title bar above the screen
        {"FormTop=900\r\nFormLeft=1250\r\n", centred}, // 30 pixels of it: out of reach
        {"FormTop=980\r\nFormLeft=1200\r\n", TRect(1200, 980, 1500, 1180)}, // 80: kept
        {"FormTop=20\r\nFormLeft=-260\r\n", TRect(-260, 20, 40, 220)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        dir_.Write("Forms.gin", std::string("[W]\r\n") + c.keys);
        auto* w = new TKitWindow(nullptr);
        RestorePlacement(w, "W", Placement::PositionAndSize);
        EXPECT_EQ(w->BoundsRect(), c.want);
        w->Free();
    }
    // A child stays where the main window's client area scrolls to, with its
    // place bounded.
    dir_.Write("Forms.gin", "[W]\r\nFormTop=2147483647\r\nFormLeft=-2147483647\r\n");
    TForm main(nullptr);
    main.SetFormStyle(fsMDIForm);
    main.SetBounds(0, 0, 800, 600);
    main.Show();
    auto* child = new TForm(&main);
    child->SetFormStyle(fsMDIChild);
    child->SetBounds(0, 0, 300, 200);
    child->Show();
    RestorePlacement(child, "W", Placement::PositionAndSize);
    EXPECT_EQ(child->Top(), 20000);
    EXPECT_EQ(child->Left(), -20000);
    EXPECT_EQ(child->Width(), 300);
    Screen->ClearWorkAreaOverride();
}

TEST_F(PlacementTest, OnlyAWindowInTheNormalStateIsWritten) {
    dir_.Write("Forms.gin", "[W]\r\nFormTop=7\r\n");
    auto* w = new TKitWindow(nullptr);
    w->Show();
    w->SetWindowState(wsMaximized);
    EXPECT_TRUE(SavePlacement(w, "W"));
    EXPECT_EQ(Key("FormTop"), "7");
    EXPECT_EQ(Key("FormLeft"), "");
    w->Free();
}

TEST(MakeControlTest, NamesPlacesAndParentsInOneCall) {
    auto* f = new TKitWindow(nullptr);
    auto* p = MakeControl<TPanel>(f, f, "Panel1", 8, 9, 100, 50);
    auto* b = MakeControl<TButton>(f, p, "Button1", 2, 3, 40, 20);
    EXPECT_EQ(f->FindComponent("Panel1"), p);
    EXPECT_EQ(b->Parent(), p);
    EXPECT_EQ(b->BoundsRect(), TRect(2, 3, 42, 23));
    EXPECT_EQ(b->Owner(), f);
    f->Free();
}

} // namespace
