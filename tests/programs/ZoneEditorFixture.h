// The zone editor's test folder: the shared objects started, the link
// pointed at the controller emulator on loopback, user level 1, and helpers
// for zones of known shape and for mouse input on the chart.
#pragma once

#include "core/access/WinComms.h"
#include "core/store/DBase.h"
#include "platform/ui/UI.h"
#include "programs/ZTQMasterCZone.h"
#include "programs/ZTQMasterCZoneO.h"
#include "tests/emulator/Emulator.h"
#include "tests/programs/ZoneTestSupport.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/LoopbackLink.h"
#include "tests/support/ProgramFolder.h"
#include "tests/ui/UiTestSupport.h"

#include <QApplication>
#include <QMouseEvent>

#include <filesystem>
#include <memory>
#include <string>

namespace zone_test {

// A zone of n dots a line over strokes 0, step, 2 step ...: the upper line
// at `upper` kN, the lower at `lower` kN.
inline ZoneLines FlatZone(int n, float step, float upper, float lower) {
    ZoneLines z{};
    for (int l = 0; l < 2; ++l) {
        z.Line[l].Count = n;
        for (int k = 0; k < n; ++k) {
            z.Line[l].Point[k][0] = l == 0 ? upper : lower;
            z.Line[l].Point[k][1] = step * static_cast<float>(k);
        }
    }
    return z;
}

// A mouse event as Qt delivers it to the control's widget.
inline void Mouse(TControl* c, QEvent::Type type, int x, int y) {
    QWidget* w = c->Widget();
    const QPointF p(x, y);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, p, w->mapToGlobal(p), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class ZoneEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<ndtest::ProgramFolder>();
        // The shipped message texts, which the scripted boxes are matched by.
        std::filesystem::copy_file(std::filesystem::path(ND_SOURCE_DIR) / "data" / "Message.gls",
                                   folder_->Dir() / "Message.gls");
        store_ = &folder_->Start(ndtest::ProgramFolder::Shared::Utils);
        store_->UserLevel = 1;
        ASSERT_TRUE(emulator_.ListenUdp(folder_->Port(), ndtest::kEmulatorAddress));
        ASSERT_TRUE(WinComms->Open(5008, 10, TDBase::MainSettingsFile().c_str()));
        TWaveUtil::ResetRememberedRanges();
    }
    void TearDown() override {
        if (TCZone* z = CZone)
            z->Free();
        Application->ProcessMessages();
        emulator_.Stop();
        folder_.reset();
    }
    // Opens the editor with the entries of its section in "Forms.gin".
    TCZone* Open(const std::string& entries = "SpindleIndex=2\nProgramIndex=3\n") {
        folder_->Write("Forms.gin", "[CZone]\n" + entries);
        CZone = new TCZone(nullptr);
        return CZone;
    }
    // The manual scale 0..100 mm over 0..50 kN and a zone as given.
    void Scale(TCZone* z, const ZoneLines& zone, float start = 0, float end = 100) {
        ZoneOperation& op = z->Operation();
        op.ScaleMode = 2;
        op.Manual[0] = 0;
        op.Manual[1] = 50;
        op.Manual[2] = 0;
        op.Manual[3] = 100;
        op.RangeStart = start;
        op.RangeEnd = end;
        op.Dots = zone.Line[0].Count;
        z->Model()->Zone = zone;
        z->Redraw();
    }
    std::vector<int16_t> Words(int spindle, uint32_t address, int count) {
        return emulator_.GetWords(spindle, 'R', address, count);
    }
    int HistoryLines(const std::string& key) const {
        const std::string text = folder_->Read("OperationHistory.txt");
        int n = 0;
        for (size_t p = 0; (p = text.find(key, p)) != std::string::npos; ++p)
            ++n;
        return n;
    }

    std::unique_ptr<ndtest::ProgramFolder> folder_;
    TDBase* store_ = nullptr;
    emu::Emulator emulator_;
};

} // namespace zone_test
