// The shipped "Language.gls" against memory control and its value entry:
// each has its section, every entry names a control of the window or a
// text the window asks for, and translating gives the controls the texts of
// the section.
#include "maintenance/ZTQMasterAMemory.h"
#include "maintenance/ZTQMasterAMemoryI.h"
#include "tests/maintenance/MemoryFixture.h"
#include "tests/support/LanguageCheck.h"

using namespace memory_test;

namespace {

class MemoryLanguage : public MemoryTest {};

TEST_F(MemoryLanguage, EveryEntryNamesAControlOrATextOfItsWindow) {
    auto* memory = new TAMemory(main_);
    EXPECT_EQ(memory->Name(), "AMemory");
    ExpectTranslatedAsShipped(memory, "AMemory",
                              {"Cancel", "ColHint", "RowHint", "Error", "WriteError", "ReadError"});
    memory->Free();

    // The caption is the address; the label ends with the mode.
    int16_t word = 0;
    auto* entry = new TAMemoryI("D000000", 0, &word, nullptr);
    EXPECT_EQ(entry->Name(), "AMemoryI");
    ExpectTranslatedAsShipped(entry, "AMemoryI", {"Label1"});
    EXPECT_EQ(entry->Label1->Caption(), Language->GetText("AMemoryI", "Label1", "") + "(DEC):");
    entry->Free();
    Application->ProcessMessages();
}

} // namespace
