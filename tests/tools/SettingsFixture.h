// The controller settings windows against the controller emulator over UDP
// on loopback (tests/support/EmulatorWindowFixture.h) with the shipped
// message and language files and the emulator's press model for the clock.
// Every box is scripted through the seam; windows a test opens are freed
// after it.
#pragma once

#include "core/services/Language.h"
#include "tests/emulator/PressModel.h"
#include "tests/support/EmulatorWindowFixture.h"
#include "tests/ui/UiTestSupport.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace settings_test {

using ndtest::Pair;
using ndtest::W;
using ndtest::Words;

// A box the user answers: the reply and a part of the text it shows.
using Box = std::pair<int, const char*>;

class SettingsTest : public ndtest::EmulatorWindowTest {
protected:
    void SetUp() override {
        StartWith({"Message.gls", "Language.gls"});
        press_ = std::make_unique<emu::PressModel>(emulator_);
    }
    void TearDown() override {
        for (auto& close : closers_)
            close();
        press_.reset();
        EmulatorWindowTest::TearDown();
    }

    // Creates the window as the menu does, kept in its global pointer.
    template <class T> T* Open(FormRef<T>& global) {
        auto* w = new T(nullptr);
        global = w;
        closers_.push_back([&global] {
            if (global)
                global->Free();
        });
        return w;
    }
    // Runs `act` with exactly these boxes answered in order.
    template <class F> void Expect(std::initializer_list<Box> boxes, F act) {
        GTestSeam seam;
        for (const auto& [reply, text] : boxes)
            seam.Box(reply, text);
        act();
        EXPECT_TRUE(seam.Done());
    }
    // The history lines that name `text`.
    int HistoryLines(const std::string& text) const {
        std::istringstream in(History());
        int n = 0;
        for (std::string line; std::getline(in, line);)
            n += line.find(text) != std::string::npos;
        return n;
    }

    std::unique_ptr<emu::PressModel> press_;

private:
    std::vector<std::function<void()>> closers_;
};

} // namespace settings_test
