// "Motor parametor" headless: the rows of the four pages as they show a tool
// record, the store's load format, names without a terminator, and the view
// as the tool window's "..." opens, raises and ends it.
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "tests/tools/ToolFixture.h"
#include "tools/ZTQMasterCToolM.h"

#include <cstring>

using namespace tool_test;

namespace {

// The view and the tool window are reached through the globals CToolM and CTool, which each case
// sets and TearDown frees.
class MotorParameters : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        main_ = new TForm(nullptr);
        main_->SetFormStyle(fsMDIForm);
        main_->SetBounds(0, 0, 900, 700);
        main_->Show();
    }
    void TearDown() override {
        // Each global is checked because a case may already have ended its window. Views and tool
        // windows are freed before main_, which owns them.
        if (CToolM)
            CToolM->Free();
        if (CTool)
            CTool->Free();
        main_->Free();
        Application->ProcessMessages();
        ToolTest::TearDown();
    }
    // A view of `record`, shown.
    TCToolM* View(const ToolRecord& record) {
        // The record is copied into the fixture so the pointer handed to the view stays valid for
        // as long as the view lives.
        record_ = record;
        auto* v = new TCToolM(main_, &record_);
        // The global is set here so that TearDown and the load-format case can find this view.
        CToolM = v;
        v->Show();
        return v;
    }
    // Every value cell, page by page.
    static std::vector<std::string> Values(TCToolM* v) {
        // Column 1 of the four grids is read in page order; with 29, 5, 20 and 12 rows this gives
        // 66 values, and indexes 0 to 28 belong to page 0.
        std::vector<std::string> out;
        for (int p = 0; p < 4; ++p)
            for (int row = 0; row < v->Grid(p)->RowCount(); ++row)
                out.push_back(v->Grid(p)->Cells(1, row));
        return out;
    }

    TForm* main_ = nullptr;
    ToolRecord record_{};
};

TEST_F(MotorParameters, FourPagesOfCaptionAndValue) {
    TCToolM* v = View(EmulatorTool());
    EXPECT_EQ(v->Caption(), "Motor parametor");
    const int rows[4] = {29, 5, 20, 12};
    const char* tabs[4] = {"Tool/Env", "Tool/Basic", "Tool/Gain", "Motor/Basic"};
    for (int p = 0; p < 4; ++p) {
        TStringGrid* g = v->Grid(p);
        SCOPED_TRACE(g->Name());
        EXPECT_EQ(v->PageControl1->Pages(p)->Caption(), tabs[p]);
        EXPECT_EQ(g->RowCount(), rows[p]);
        EXPECT_EQ(g->ColCount(), 2);
        EXPECT_EQ(g->FixedCols(), 1);
        EXPECT_EQ(g->FixedRows(), 0);
        EXPECT_EQ(g->ColWidths(0), 256);
        EXPECT_EQ(g->ColWidths(1), 79);
        // Thumb tracking is expected on pages 0 and 2 only.
        EXPECT_EQ((g->Options() & goThumbTracking) != 0, p == 0 || p == 2);
        for (int r = 0; r < g->RowCount(); ++r)
            EXPECT_FALSE(g->Cells(0, r).empty()) << r;
    }
    EXPECT_EQ(v->StringGrid1->Cells(0, 0), "MAX torque");
    EXPECT_EQ(v->StringGrid1->Cells(0, 28), "+Acceleration time");
    EXPECT_EQ(v->StringGrid2->Cells(0, 4), "Target");
    EXPECT_EQ(v->StringGrid3->Cells(0, 17), "Resistance thermistor threshhold level");
    EXPECT_EQ(v->StringGrid4->Cells(0, 11), "Max turn motor limit");
    // The emulator's tool as the rows show it.
    EXPECT_EQ(v->StringGrid1->Cells(1, 0), "50.00");  // Full_scale
    EXPECT_EQ(v->StringGrid1->Cells(1, 1), "5.000");  // Gear_rate
    EXPECT_EQ(v->StringGrid1->Cells(1, 5), "5.00");   // Lead
    EXPECT_EQ(v->StringGrid1->Cells(1, 6), "150.00"); // Maxmum_stroke
    EXPECT_EQ(v->StringGrid1->Cells(1, 8), "10.00");  // Full_scale_out
    EXPECT_EQ(v->StringGrid1->Cells(1, 15), "SP-50KN-A");
    EXPECT_EQ(v->StringGrid1->Cells(1, 16), "MTR-750W");
    EXPECT_EQ(v->StringGrid1->Cells(1, 19), "-2.50");
    EXPECT_EQ(v->StringGrid1->Cells(1, 20), "8192");
    EXPECT_EQ(v->StringGrid1->Cells(1, 22), "2");
}

TEST_F(MotorParameters, RowsShowTheirFieldsInTheirFormats) {
    ToolRecord r{};
    // 500 is shown as "5.00" in row 2, the same row the tool-window case checks.
    r.CAL_voltage = 500;
    r.Override_rate = -15;
    // The same 0xFFFF bits appear as -1 in a signed field but as 65535 in the unsigned Target row.
    r.enc_offset = static_cast<int16_t>(0xFFFF);
    r.target = 0xFFFF;
    r.orgn_drct = -1;
    r.itg_pos_lmt = -70000;
    r.Ke_Q16 = 1.5f;
    r.La_Q16 = 0.25f;
    r.kp_id_Q16 = 2.0f;
    // Filled to the end with no terminator, the name still shows exactly its sixteen characters
    // and nothing beyond the array.
    std::memset(r.Motor_type_name, 'M', sizeof r.Motor_type_name);
    // The display stops at the first NUL, so the bytes after it never appear and the row reads
    // "PX".
    std::memcpy(r.Model_number, "PX\0junk", 7);
    TCToolM* v = View(r);
    const std::string sixteen(16, 'M');
    struct Case {
        TStringGrid* grid;
        int row;
        const char* text;
    } cases[] = {
        {v->StringGrid1, 2, "5.00"},    {v->StringGrid1, 7, "-1.5"},
        {v->StringGrid4, 2, "-1"},      {v->StringGrid2, 4, "65535"},
        {v->StringGrid2, 0, "-1"},      {v->StringGrid3, 14, "-70000"},
        {v->StringGrid3, 0, "2.000"},   {v->StringGrid4, 6, "1.5000"},
        {v->StringGrid4, 7, "0.25000"}, {v->StringGrid1, 16, sixteen.c_str()},
        {v->StringGrid1, 17, "PX"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.grid->Cells(1, c.row), c.text) << c.grid->Name() << " row " << c.row;
}

TEST_F(MotorParameters, TheLoadFormatChangesOnlyTheTwoLoadRows) {
    const ToolRecord tool = EmulatorTool();
    const std::vector<std::string> plain = Values(View(tool));
    CToolM->Free();
    Application->ProcessMessages();
    // The load format is a printf-style pattern; "%1.3f" gives three decimals, so 50.00 becomes
    // 50.000.
    DBase->LoadFormat = "%1.3f";
    const std::vector<std::string> load = Values(View(tool));
    ASSERT_EQ(load.size(), plain.size());
    std::vector<size_t> changed;
    for (size_t i = 0; i < plain.size(); ++i)
        if (load[i] != plain[i])
            changed.push_back(i);
    // Only page 0 rows 0 and 23 may change; a difference in any other row fails the case.
    EXPECT_EQ(changed, (std::vector<size_t>{0, 23}));
    EXPECT_EQ(load[0], "50.000");
    EXPECT_EQ(load[23], "30.000");
}

TEST_F(MotorParameters, TheToolWindowsButtonRaisesTheOneViewWhichEndsWithIt) {
    // This profile entry is what makes the "..." button visible in the tool window.
    WritePrivateProfileString("CTool", "ParameterButtonVisible", "1", FormsFile());
    auto* tool = new TCTool(main_);
    CTool = tool;
    Show(tool, EmulatorTool());
    ASSERT_TRUE(tool->BitBtn7->Visible());
    ASSERT_TRUE(tool->BitBtn7->Enabled());
    tool->BitBtn7->Click();
    TCToolM* view = CToolM;
    ASSERT_NE(view, nullptr);
    // The tool window owns the view, which is why closing the tool window also ends the view
    // further down.
    EXPECT_EQ(view->Owner(), tool);
    EXPECT_TRUE(view->Visible());
    EXPECT_EQ(view->StringGrid1->Cells(1, 2), "2.50");

    // Edited in the tool window, the view minimised and the tool window in
    // front: "..." brings the same view back, with its first values.
    tool->Record.CAL_voltage = 123;
    view->SetWindowState(wsMinimized);
    tool->Show();
    tool->BitBtn7->Click();
    EXPECT_EQ(CToolM, view);
    EXPECT_EQ(view->WindowState(), wsNormal);
    // Being first among the MDI children confirms the view was brought to the front.
    EXPECT_EQ(main_->MDIChildren(0), view);
    EXPECT_EQ(view->StringGrid1->Cells(1, 2), "2.50");

    tool->Close();
    Application->ProcessMessages();
    EXPECT_EQ(CTool, nullptr);
    EXPECT_EQ(CToolM, nullptr);
}

TEST_F(MotorParameters, CloseEndsTheViewAndItsPlaceIsKept) {
    TCToolM* v = View(EmulatorTool());
    // The position is set before the Close button is pressed; the profile reads default to 0, so
    // 21 and 12 can only appear if closing saved them.
    v->SetLeft(21);
    v->SetTop(12);
    v->BitBtn1->Click();
    Application->ProcessMessages();
    EXPECT_EQ(CToolM, nullptr);
    EXPECT_EQ(GetPrivateProfileInt("CToolM", "FormLeft", 0, FormsFile()), 21);
    EXPECT_EQ(GetPrivateProfileInt("CToolM", "FormTop", 0, FormsFile()), 12);
}

} // namespace
