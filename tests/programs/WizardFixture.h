// The automatic generation wizard against the controller emulator: a fresh
// program folder with the shipped messages, language, dictionary, templates
// and pictures, a tool "WZ" (maxima 50 kN, 150 mm, 300 mm/s) chosen on page
// 0, and helpers to reach the wizard's controls by name.
#pragma once

#include "platform/Profile.h"
#include "platform/ui/UI.h"
#include "programs/ZTQMasterCAPrg.h"
#include "programs/ZTQMasterCJudg.h"
#include "programs/ZTQMasterCTabl.h"
#include "tests/programs/ProgramTestSupport.h"
#include "tests/programs/TablesFixture.h"
#include "tests/support/BuildPaths.h"

#include <filesystem>
#include <string>

namespace wizard_test {

class WizardTest : public tables_test::TablesTest {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        TablesTest::SetUp();
        const fs::path data = fs::path(ND_SOURCE_DIR) / "data";
        const fs::path dir = folder_.Dir();
        for (const char* f : progtest::kDictionaryFiles)
            fs::copy_file(data / f, dir / f, fs::copy_options::overwrite_existing);
        for (const char* sub : {"Template", "Wizard"})
            fs::copy(data / sub, dir / sub, fs::copy_options::recursive);
        progtest::WriteToolFiles(dir, "WZ", 50, 150, 300);
    }
    void TearDown() override {
        if (CAPrg)
            CAPrg->Free();
        for (TForm* f : {static_cast<TForm*>(CJudg), static_cast<TForm*>(CTabl)})
            if (f)
                f->Free();
        TablesTest::TearDown();
    }
    // The wizard, with the tool type of the last session when given.
    TCAPrg* Open(const std::string& toolType = "WZ") {
        WritePrivateProfileString("CAPrg", "Initial_ToolType", toolType, FormsFile());
        auto* w = new TCAPrg(nullptr);
        CAPrg = w;
        return w;
    }
    template <class T> T* C(const std::string& name) const {
        T* c = CAPrg->Find<T>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    void SetText(const std::string& name, const std::string& text) const {
        if (auto* e = C<TEdit>(name))
            e->SetText(text);
    }
    // Chooses item `index` of a first table choice as the user does.
    void ChooseTable(const std::string& name, int index) const {
        auto* box = C<TComboBox>(name);
        box->SetItemIndex(index);
        box->OnChange(box);
    }
    int Index(const std::string& name) const { return C<TComboBox>(name)->ItemIndex(); }
    // Answers the spindle dialog with `spindle` and OK.
    static void PickSpindle(GTestSeam& seam, int spindle) {
        seam.Modal([spindle](TForm& f) {
            auto& d = dynamic_cast<TCAPrgS&>(f);
            d.Sp->SetItemIndex(spindle - 1);
            d.BitBtn1->Click();
        });
    }
};

} // namespace wizard_test
