// What a window shows is what it sends: windows of programs and tools that
// read a value back from a field they show, against the emulator, with
// display formats that carry a unit. The frames the emulator received are
// the witness of what was sent.
#include "core/model/WaveUtil.h"
#include "core/services/Language.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "programs/ZTQMasterCHome.h"
#include "programs/ZTQMasterCJudg.h"
#include "programs/ZTQMasterCTabl.h"
#include "programs/ZTQMasterCZone.h"
#include "programs/ZTQMasterCZoneO.h"
#include "tests/emulator/ExecutionModel.h"
#include "tests/emulator/PressModel.h"
#include "tests/programs/ZoneEditorFixture.h"
#include "tests/tools/MotorFixture.h"
#include "tests/tools/ToolChipFixture.h"
#include "tools/ZTQMasterCJogs.h"
#include "tools/ZTQMasterCMoto.h"
#include "tools/ZTQMasterCSRng.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

using namespace tool_test;

namespace {

constexpr uint32_t kSystemHome = 47100;  // R047100, 2 words
constexpr uint32_t kLoadTable = 46490;   // R046490: load entries 1 .. 32
constexpr uint32_t kJudgeTable = 34492;  // R034492: table 1, item 0 first
constexpr uint32_t kZones = 503000;      // R503000: zone 1
constexpr uint32_t kStrokeRange = 47216; // R047216: upper, lower
constexpr uint32_t kJogSpeeds = 47128;   // R047128: the four JOG speeds

// The emulator's tool chip, the tool and press models behind every spindle,
// and the window globals freed after each test.
class ShownValues : public ToolChipTest {
protected:
    void SetUp() override {
        ToolChipTest::SetUp();
        press_ = std::make_unique<emu::PressModel>(emulator_);
        execution_ = std::make_unique<emu::ExecutionModel>(emulator_, *press_);
        TWaveUtil::ResetRememberedRanges();
    }
    void TearDown() override {
        if (CZoneO)
            CZoneO->Free();
        if (TCZone* z = CZone)
            z->Free();
        if (CHome)
            CHome->Free();
        if (CTabl)
            CTabl->Free();
        if (CJudg)
            CJudg->Free();
        if (CMoto)
            CMoto->Free();
        if (CSRng)
            CSRng->Free();
        if (CJogs)
            CJogs->Free();
        Application->ProcessMessages();
        execution_.reset();
        press_.reset();
        ToolChipTest::TearDown();
    }

    // The 32-bit value (high word first) that the last write covering
    // `address` carried there; none when no write covered it.
    std::optional<int32_t> Sent32(int spindle, char area, uint32_t address) {
        std::optional<int32_t> value;
        for (const emu::Request& r : Writes()) {
            if (r.spindle != spindle || r.area != area || address < r.address ||
                address + 2 > r.address + r.words.size())
                continue;
            const size_t at = address - r.address;
            value = motor_test::Int32Of(r.words, at);
        }
        return value;
    }
    // The word that the last write covering `address` carried.
    std::optional<int16_t> Sent16(int spindle, char area, uint32_t address) {
        std::optional<int16_t> value;
        for (const emu::Request& r : Writes())
            if (r.spindle == spindle && r.area == area && address >= r.address &&
                address < r.address + r.words.size())
                value = r.words[address - r.address];
        return value;
    }

    std::unique_ptr<emu::PressModel> press_;
    std::unique_ptr<emu::ExecutionModel> execution_;
};

// One window: `show` puts the value on it (through its own Receive where it
// has one) and answers the field's text; `send` transmits it (or starts
// with it) and `sent` reads from the frames what went out, in the
// controller's units.
struct ShownCase {
    const char* window;
    const char* shown;
    int64_t value;
    std::function<std::string()> show;
    std::function<void()> send;
    std::function<std::optional<int64_t>()> sent;
};

const Boxes kTransmitted = {{IDYES, "Transmit"}, {IDOK, "completed"}};

TEST_F(ShownValues, TheNumberShownWithAUnitIsTheNumberSent) {
    DBase->LoadFormat = "%1.2f kN";
    DBase->StrokeFormat = "%1.2f mm";
    DBase->SpeedFormat = "%1.2f mm/s";
    const ShownCase cases[] = {
        {"home position", "-0.75 mm", -75,
         [this] {
             emulator_.SetWords(2, 'R', kSystemHome, Pair(-75));
             emulator_.Set(2, 'D', 8566, 3);
             auto* w = new TCHome(nullptr);
             CHome = w;
             w->Sp->SetItemIndex(1);
             Click(w->BitBtn2, {{IDOK, "completed"}});
             return w->Sys->Text();
         },
         [] { Click(CHome->BitBtn1, kTransmitted); },
         [this] { return Sent32(2, 'R', kSystemHome); }},
        {"value table", "12.50 kN", 1250,
         [this] {
             emulator_.SetWords(2, 'R', kLoadTable + 4, Pair(1250)); // entry 3
             auto* w = new TCTabl(nullptr);
             CTabl = w;
             w->Sp->SetItemIndex(2);
             w->ComboBoxChange(w->Sp);
             Click(w->BitBtn4, {{IDOK, "completed"}});
             return w->Grid(2)->Cells(1, 2);
         },
         [] { Click(CTabl->BitBtn3, kTransmitted); },
         [this] { return Sent32(2, 'R', kLoadTable + 4); }},
        {"judge table", "-3.25 kN", -325,
         [this] {
             emulator_.SetWords(2, 'R', kJudgeTable + 6 + 2, Pair(-325)); // P_LOAD lower
             auto* w = TCJudg::CreateForTable(1, nullptr);
             CJudg = w;
             w->Sp->SetItemIndex(1);
             Click(w->BitBtn4, {{IDOK, "completed"}});
             return w->StringGrid->Cells(2, 3);
         },
         [] { Click(CJudg->BitBtn3, kTransmitted); },
         [this] { return Sent32(2, 'R', kJudgeTable + 6 + 2); }},
        {"zone stroke range", "42.50 mm", 4250,
         [this] {
             folder_.Write("Forms.gin", "[CZone]\nSpindleIndex=2\n");
             auto* z = new TCZone(nullptr);
             CZone = z;
             z->Zo->SetItemIndex(0);
             ZoneOperation& op = z->Operation();
             op.ScaleMode = 2;
             op.Manual[1] = 50;
             op.Manual[3] = 100;
             op.RangeStart = 0.5f;
             op.RangeEnd = 42.5f;
             op.UpperMargin = 1.25f;
             op.Dots = 5;
             z->Model()->Zone = zone_test::FlatZone(5, 10, 30, 10);
             z->BitBtn[0]->Click();    // the Operation dialog
             CZoneO->BitBtn1->Click(); // "Zone update" reads the fields back
             return CZoneO->EndStrk->Text();
         },
         [] {
             TCZone* z = CZone;
             Click(z->BitBtn[5], kTransmitted);
         },
         [this] { return Sent32(3, 'R', kZones + 516); }},
        {"motor target on the tool axis", "-0.75 mm", -6144, // 8192 pulses a millimetre
         [this] {
             motor_test::SeedSpindles(tools_, *press_);
             folder_.Write(
                 "Forms.gin",
                 "[CMoto]\r\nRestrictionSpeed=3000\r\nStandard=1\r\nTargetAngle=-0.75\r\n");
             auto* w = new TCMoto(nullptr);
             CMoto = w;
             w->Timer1->SetEnabled(false);
             w->SNo->SetItemIndex(2);
             w->SNoChange(w->SNo);
             motor_test::SetInstructionSpeed(w, 500);
             return w->Can->Text();
         },
         [] {
             CMoto->SpeedButton1->SetDown(true);
             CMoto->SpeedButton1->Click();
         },
         [this]() -> std::optional<int64_t> {
             const auto motor = motor_test::MotorWrites(emulator_.Log());
             if (motor.empty() || motor.back().mode != 3)
                 return std::nullopt;
             return motor.back().target;
         }},
        {"chip full scale from the tool table", "12.35 kN", 1235,
         [this] {
             // A table whose full scale has more decimals than the format
             // shows.
             std::string table = folder_.Read("ToolTable/NDT-050.tlst");
             const std::string from = "Full_scale          , 5.00";
             const size_t at = table.find(from);
             EXPECT_NE(at, std::string::npos);
             if (at != std::string::npos)
                 table.replace(at, from.size(), "Full_scale          , 12.345");
             folder_.Write("ToolTable/scale.tlst", table);
             TCToolC* w = OpenReceived(1);
             GTestSeam seam;
             seam.File(Path("ToolTable/scale.tlst"));
             w->BitBtn10->Click();
             EXPECT_TRUE(seam.Done());
             return w->Fsc->Text();
         },
         [] {
             Click(CToolC->BitBtn4, {{IDOK, "completed"}, {IDOK, "tool settings of spindle 1"}});
         },
         [this]() -> std::optional<int64_t> { return StrToIntDef(chip_->Item(1, 'C'), -1); }},
        {"stroke range", "-0.75 mm", -75,
         [this] {
             emulator_.SetWords(4, 'R', kStrokeRange, {0, 1234, W(0xFFFF), W(-75), W(0x8005)});
             auto* w = new TCSRng(nullptr);
             CSRng = w;
             w->Sp->SetItemIndex(3);
             Click(w->BitBtn2, {{IDOK, "completed"}});
             return w->Low->Text();
         },
         [] { Click(CSRng->BitBtn1, kTransmitted); },
         [this] { return Sent32(4, 'R', kStrokeRange + 2); }},
        {"JOG speed", "12.34 mm/s", 1234,
         [this] {
             emulator_.Set(4, 'R', kJogSpeeds + 1, 1234);
             auto* w = new TCJogs(nullptr);
             CJogs = w;
             w->Sp->SetItemIndex(3);
             Click(w->BitBtn2, {{IDOK, "completed"}});
             return w->Jogs1->Text();
         },
         [] { Click(CJogs->BitBtn1, kTransmitted); },
         [this]() -> std::optional<int64_t> { return Sent16(4, 'R', kJogSpeeds + 1); }},
    };
    for (const ShownCase& c : cases) {
        SCOPED_TRACE(c.window);
        EXPECT_EQ(c.show(), c.shown);
        emulator_.ClearLog();
        c.send();
        EXPECT_EQ(c.sent(), c.value);
    }
}

// A field left empty by a Receive that failed shows no number: the next
// Transmit names it and sends nothing, where it sent 0 before.
TEST_F(ShownValues, AfterAFailedReceiveTransmitSendsNoFrameAndNamesTheField) {
    DBase->StrokeFormat = "%1.2f mm";
    const struct {
        const char* window;
        std::function<void()> failedReceive;
        std::function<void(const Boxes&)> transmit;
        const char* field;
    } cases[] = {
        {"home position",
         [this] {
             auto* w = new TCHome(nullptr);
             CHome = w;
             w->Sp->SetItemIndex(1);
             w->Pn->SetItemIndex(2);
             emulator_.Inject(emu::Fault::NoAnswer, 100, 'R');
             Click(w->BitBtn2, {{IDOK, "Communication"}});
             emulator_.ClearFaults();
         },
         [](const Boxes& boxes) { Click(CHome->BitBtn1, boxes); }, "Sys home"},
        {"stroke range",
         [this] {
             auto* w = new TCSRng(nullptr);
             CSRng = w;
             w->Sp->SetItemIndex(1);
             emulator_.Inject(emu::Fault::NoAnswer, 100, 'R');
             Click(w->BitBtn2, {{IDOK, "Communication"}});
             emulator_.ClearFaults();
         },
         [](const Boxes& boxes) { Click(CSRng->BitBtn1, boxes); }, "Upper stroke"},
        {"tool memory chip",
         [this] {
             chip_->SetBadReplyChecksum(true);
             TCToolC* w = OpenDialogOn(2);
             RunFirstIdle(w, {{IDOK, "Receiving the data from the tool memory failed"}});
             chip_->SetBadReplyChecksum(false);
             // The coefficients typed: the numbers are still empty.
             w->Lca->SetText("0.5");
             w->Lcb->SetText("1");
             w->Lcc->SetText("-0.5");
         },
         [](const Boxes& boxes) { Click(CToolC->BitBtn4, boxes); }, "Full scale"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        c.failedReceive();
        emulator_.ClearLog();
        c.transmit({{IDOK, std::string("invalid.\nCheck the input values.\n") + c.field}});
        EXPECT_EQ(emulator_.LogSize(), 0u);
    }
    EXPECT_TRUE(History().empty());
}

// After a first Receive that failed, the chip's counters and full scale are
// never written from the empty fields, by Transmit, Regist or Save, whatever
// else was typed.
TEST_F(ShownValues, TheChipsCountersAreNeverWrittenFromAnEmptyField) {
    WritePrivateProfileString("Main", "MainMenu_Debug", "1", FormsFile());
    chip_->SetBadReplyChecksum(true);
    TCToolC* w = OpenDialogOn(1);
    RunFirstIdle(w, {{IDOK, "Receiving the data from the tool memory failed"}});
    chip_->SetBadReplyChecksum(false);
    w->CheckBox1->SetChecked(true);
    w->Lca->SetText("0.5");
    w->Lcb->SetText("1");
    w->Lcc->SetText("-0.5");
    // Each step fills more fields and names the first still empty.
    const struct {
        const char* field;
        std::function<void()> fill;
    } steps[] = {
        {"Full scale", [] {}},
        {"Total operation",
         [w] {
             w->Fsc->SetText("12.50");
             w->Adf->SetText("2.000");
             w->Cal->SetText("1.000");
             w->Tco->SetText("100.00");
         }},
        {"Total moved", [w] { w->Ton->SetText("77"); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.field);
        step.fill();
        chip_->ClearRequests();
        emulator_.ClearLog();
        const Boxes named = {
            {IDOK, std::string("invalid.\nCheck the input values.\n") + step.field}};
        Click(w->BitBtn4, named); // Transmit
        Click(w->BitBtn1, named); // Regist
        Click(w->BitBtn3, named); // Save: no file dialog either
        EXPECT_TRUE(chip_->Requests(1).empty());
        EXPECT_EQ(emulator_.LogSize(), 0u);
    }
    for (char item : {'C', 'J', 'K', 'L', 'M'})
        EXPECT_EQ(chip_->Item(1, item), emu::ToolChipModel::SeedItem(item)) << item;
    EXPECT_TRUE(History().empty());
}

} // namespace
