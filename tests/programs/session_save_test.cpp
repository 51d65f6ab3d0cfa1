// The desktop session's save of the program windows: each writes what its
// close writes (its place, its choices, its other settings files) and stays
// open as it was, asking nothing and sending nothing.
#include "core/shell/Commands.h"
#include "platform/Convert.h"
#include "platform/ui/StdCtrls.h"
#include "programs/Register.h"
#include "programs/ZTQMasterCProg.h"
#include "programs/ZTQMasterCProgT.h"
#include "programs/ZTQMasterCTabl.h"
#include "programs/ZTQMasterCZone.h"
#include "programs/ZTQMasterCZoneO.h"
#include "tests/support/SessionSaveFixture.h"

namespace {

class ProgramsSessionSave : public ndtest::SessionSaveTest {
protected:
    void Register() override { RegisterProgramsWindows(); }
};

TEST_F(ProgramsSessionSave, TheWindowsWriteTheirPlacesAndChoicesAndStayOpen) {
    CheckSessionSave({
        {"program editor", cmd::ProgramEditor, "CProg", true, "ProgramIndex",
         [](TForm* f) { dynamic_cast<TCProg*>(f)->Pr->SetItemIndex(7); },
         [](TForm* f) { return IntToStr(dynamic_cast<TCProg*>(f)->Pr->ItemIndex()); }, "7"},
        {"value tables", cmd::ProgramTable, "CTabl", false, "SpindleIndex",
         [](TForm* f) { dynamic_cast<TCTabl*>(f)->Sp->SetItemIndex(3); },
         [](TForm* f) { return IntToStr(dynamic_cast<TCTabl*>(f)->Sp->ItemIndex()); }, "3"},
        // The wave model's display settings go into files of their own.
        {"zone editor",
         cmd::ProgramZone,
         "CZone",
         false,
         "ProgramIndex",
         [](TForm* f) { dynamic_cast<TCZone*>(f)->Zo->SetItemIndex(2); },
         [](TForm* f) { return IntToStr(dynamic_cast<TCZone*>(f)->Zo->ItemIndex()); },
         "2",
         {"WaveSetting.gdt", "ZoneSetting.gdt"}},
    });
}

// Every window the dispatcher opens and a program editor, with the main
// window's own two (tool bar customisation, start display); the counts only
// tell that the loop found them.
TEST_F(ProgramsSessionSave, EveryWindowsSaveWritesWhatItsCloseWrites) {
    EXPECT_GE(CheckEveryWindow(), 11);
    EXPECT_GE(windowsThatKeepSettings_, 11);
}

// The windows that the editor and the zone editor open beside them.
TEST_F(ProgramsSessionSave, TheOpenedWindowsSaveWhatTheirCloseWrites) {
    auto* editor = dynamic_cast<TCProg*>(Open(cmd::ProgramEditor));
    ASSERT_NE(editor, nullptr);
    CheckOpenedWindow(new TCProgT(editor, TCProgT::kTraceMode, 0), "TCProgT");
    auto* zone = dynamic_cast<TCZone*>(Open(cmd::ProgramZone));
    ASSERT_NE(zone, nullptr);
    CheckOpenedWindow(new TCZoneO(zone, &zone->Operation()), "TCZoneO");
    EXPECT_EQ(windowsThatKeepSettings_, 2);
}

} // namespace
