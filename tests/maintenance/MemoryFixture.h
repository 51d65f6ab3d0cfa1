// Memory control against the controller emulator over UDP on loopback (the
// shared emulator window fixture) with the shipped message, language and area
// list files, and an MDI main window that owns the window. Tests act while a
// receive runs through the emulator's read hooks.
#pragma once

#include "core/services/Language.h"
#include "maintenance/ZTQMasterAMemory.h"
#include "maintenance/ZTQMasterAMemoryI.h"
#include "tests/support/EmulatorWindowFixture.h"
#include "tests/ui/UiTestSupport.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace memory_test {

using Boxes = std::initializer_list<std::pair<int, const char*>>;

// A dialog script that runs `action` while the first box whose text holds
// `part` is open, before the box is answered as scripted.
class SeamActingInBox : public GTestSeam {
public:
    SeamActingInBox(std::string part, std::function<void()> action)
        : part_(std::move(part)), action_(std::move(action)) {}
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
        if (action_ && text.find(part_) != std::string::npos)
            std::exchange(action_, nullptr)();
        return GTestSeam::MessageBox(text, caption, flags);
    }
    bool Acted() const { return !action_; }

private:
    std::string part_;
    std::function<void()> action_;
};

class MemoryTest : public ndtest::EmulatorWindowTest {
protected:
    void SetUp() override {
        StartWith({"Message.gls", "Language.gls", "MemoryControlItems.gls"});
        seam_ = std::make_unique<GTestSeam>(); // a box nobody expects fails the test
        main_ = new TForm(nullptr);
        main_->SetFormStyle(fsMDIForm);
        main_->SetCaption("Nutdesk");
        main_->SetBounds(0, 0, 900, 640);
        main_->Show();
    }
    void TearDown() override {
        main_->Free();
        EmulatorWindowTest::TearDown();
        seam_.reset();
    }

    // A new window on spindle item `spindle` ("00" .. "99") with the area
    // entries as given.
    TAMemory* Open(int spindle, const std::string& address, int columns, int rows, int mode = 0) {
        auto* w = new TAMemory(main_);
        AMemory = w;
        w->SNo->SetItemIndex(spindle);
        w->Adr->SetText(address);
        w->Col->SetText(std::to_string(columns));
        w->Row->SetText(std::to_string(rows));
        w->Dec->SetItemIndex(mode);
        return w;
    }
    // Clicks `button` with the boxes answered in order.
    static void Click(TControl* button, Boxes boxes = {}) {
        GTestSeam seam;
        for (const auto& [reply, text] : boxes)
            seam.Box(reply, text);
        button->Click();
        EXPECT_TRUE(seam.Done());
    }
    // Chooses a pop-up item; the value entry (when one opens) gets `value`
    // and OK, then the boxes are answered in order.
    static void Choose(TAMemory* w, const std::string& item, const char* value = nullptr,
                       Boxes boxes = {}) {
        GTestSeam seam;
        seam.Popup(item);
        if (value)
            seam.Modal([value](TForm& f) {
                auto& d = dynamic_cast<TAMemoryI&>(f);
                d.Ans->SetText(value);
                d.BitBtn1->Click();
            });
        for (const auto& [reply, text] : boxes)
            seam.Box(reply, text);
        w->PopupMenu->Popup(0, 0);
        EXPECT_TRUE(seam.Done());
    }
    static std::string Status(TAMemory* w, int panel) {
        return w->StatusBar->Panels(panel)->Text();
    }
    // Runs `action` on the UI thread when the window lets messages run after
    // the `nth` read of `area` (1-based) has been answered.
    void AfterRead(char area, int nth, std::function<void()> action) {
        auto count = std::make_shared<std::atomic<int>>(0);
        emulator_.OnRead(area, 0, emu::kAddressLimit - 1,
                         [count, nth, action](emu::Memory&, const emu::Access&) {
                             if (++*count == nth)
                                 QMetaObject::invokeMethod(qApp, action, Qt::QueuedConnection);
                         });
    }
    // Runs `action` on the UI thread when the window lets messages run after
    // the `nth` write to `area` (1-based) has been applied.
    void AfterWrite(char area, int nth, std::function<void()> action) {
        auto count = std::make_shared<std::atomic<int>>(0);
        emulator_.OnWrite(area, 0, emu::kAddressLimit - 1,
                          [count, nth, action](emu::Memory&, const emu::Access&) {
                              if (++*count == nth)
                                  QMetaObject::invokeMethod(qApp, action, Qt::QueuedConnection);
                          });
    }
    // The read requests the emulator received, in order.
    std::vector<emu::Request> Reads() {
        std::vector<emu::Request> out;
        for (const auto& e : emulator_.Log())
            if (e.valid && e.request.command == 'R')
                out.push_back(e.request);
        return out;
    }
    // `count` words from `first` counting up from `from`.
    static std::vector<int16_t> Counting(int count, int from) {
        std::vector<int16_t> w(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            w[static_cast<size_t>(i)] = static_cast<int16_t>(from + i);
        return w;
    }

    TForm* main_ = nullptr;
    std::unique_ptr<GTestSeam> seam_;
};

} // namespace memory_test
