// The desktop session's save of the main window's own windows (tool bar
// customisation, start display) and of the shared windows of core (the
// collation list, the zone file dialog): each writes what its close writes
// and stays open as it was, asking nothing and sending nothing.
#include "core/model/ReferenceWaveSet.h"
#include "core/services/ZTQMasterCCollationList.h"
#include "core/services/ZTQMasterCZoneF.h"
#include "core/shell/Commands.h"
#include "platform/Strings.h"
#include "tests/support/SessionSaveFixture.h"

#include <memory>

namespace {

class CoreSessionSave : public ndtest::SessionSaveTest {
protected:
    // The main window registers its own two windows.
    void Register() override {}
};

TEST_F(CoreSessionSave, TheWindowsWriteTheirPlacesAndStayOpen) {
    CheckSessionSave({
        {"tool bar customisation", cmd::ViewToolbarCustomise, "CCust", false, nullptr, {}, {}, ""},
        {"start display", cmd::ViewStartDisplay, "CStartDisp", false, nullptr, {}, {}, ""},
    });
}

// The counts only tell that the loop found them.
TEST_F(CoreSessionSave, EveryWindowsSaveWritesWhatItsCloseWrites) {
    EXPECT_GE(CheckEveryWindow(), 2);
    EXPECT_GE(windowsThatKeepSettings_, 2);
}

TEST_F(CoreSessionSave, TheSharedWindowsSaveWhatTheirCloseWrites) {
    TStringList differences;
    differences.Add("R000100");
    CheckOpenedWindow(TCCollationList::CreateForList(main_, &differences), "TCCollationList");
    int spindle = 1;
    auto set = std::make_unique<ReferenceWaveSet>();
    CheckOpenedWindow(TCZoneF::CreateForZone(&spindle, set.get(), main_), "TCZoneF");
    EXPECT_EQ(windowsThatKeepSettings_, 2);
}

} // namespace
