// The windows of core on a real display (Xvfb): each is kept as a picture in
// build/artifacts/ for a person to look at, and none cuts off a control.
#include "core/services/ZTQMasterAKeyN.h"
#include "core/services/ZTQMasterASele.h"
#include "core/services/ZTQMasterAWait.h"
#include "core/services/ZTQMasterCCollationList.h"
#include "core/shell/ZTQMasterCCust.h"
#include "core/shell/ZTQMasterCStartDisp.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/TempDir.h"
#include "tests/ui/UiTestSupport.h"

#include "platform/Paths.h"
#include "platform/Strings.h"

#include <cstring>
#include <functional>

namespace {

// Each case pairs the name under which the picture is kept with a factory that builds the window.
// The factory receives the MDI main form, which most cases use as owner and the selection case
// ignores.
struct WindowCase {
    const char* artifact;
    std::function<TForm*(TForm* main)> make;
};

TEST(CoreScreen, EveryWindowIsKeptAsAPictureAndHoldsItsControls) {
    TempDir dir;
    // The executable's folder is pointed at a fresh temporary folder, so whatever settings the
    // windows read or write on opening lands there. It is set back to empty at the end of the
    // test.
    SetExeDirOverride(dir.Dir());
    auto* main = new TForm(nullptr);
    main->SetFormStyle(fsMDIForm);
    main->SetBounds(0, 0, 1000, 760);
    main->Show();
    // These are static so that the capture-less lambdas below can name them, and so they outlive
    // the windows that are given their addresses.
    static std::uint16_t choice = 3;
    static TStringList differences;
    // A static list keeps its lines from an earlier run of this test in the same process, so it is
    // emptied before the rows are added.
    differences.Clear();
    differences.Add("\"Lead\",500,600");
    differences.Add("\"Tool_type_name\",\"NDT-050\",\"NDT 050 B\"");
    differences.Add("\"Step12_Operand1\",0000012C,41200000");
    differences.Add("\"Position5\",12.50,12.75");
    const WindowCase cases[] = {
        {"core_toolbar_customise",
         [](TForm* m) -> TForm* {
             ToolbarLayout layout;
             // Zeroing the whole layout gives the customise window a count of zero and empty slots
             // to open with.
             std::memset(&layout, 0, sizeof layout);
             return new TCCust(m, nullptr, &layout);
         }},
        {"core_start_display", [](TForm* m) -> TForm* { return new TCStartDisp(m); }},
        {"core_keypad", [](TForm* m) -> TForm* { return new TAKeyN(m); }},
        {"core_selection",
         [](TForm*) -> TForm* {
             return TASele::CreateSingleChoice(nullptr, &choice, 1, 32, false);
         }},
        {"core_wait", [](TForm* m) -> TForm* { return TAWait::Create(m, 3); }},
        {"core_disagreement_list",
         [](TForm* m) -> TForm* { return TCCollationList::CreateForList(m, &differences); }},
    };
    for (const WindowCase& c : cases) {
        // Any failure in this pass of the loop then carries the artifact name, so it is clear
        // which window failed.
        SCOPED_TRACE(c.artifact);
        TForm* f = c.make(main);
        // ASSERT rather than EXPECT, because Show on a null window would dereference it.
        ASSERT_NE(f, nullptr);
        f->Show();
        EXPECT_TRUE(KeepScreenshot(*f, c.artifact, ND_ARTIFACT_DIR));
        // Comparing against an empty vector makes a failure print the names of the clipped
        // controls.
        EXPECT_EQ(ClippedControls(*f), std::vector<std::string>{});
        f->Free();
        // The window is freed and messages are processed before the next case, so its deferred
        // teardown finishes and the next picture holds only its own window.
        Application->ProcessMessages();
    }
    main->Free();
    Application->ProcessMessages();
    SetExeDirOverride("");
}

} // namespace
