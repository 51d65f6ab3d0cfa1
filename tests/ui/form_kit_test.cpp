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
