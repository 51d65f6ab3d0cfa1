// The program folder (ProgramFolder) with its store started, a store whose newest results
// the test fills directly, and result records of every judgement.
#pragma once

#include "core/access/Records.h"
#include "core/store/DBase.h"
#include "platform/Paths.h"
#include "platform/ui/UI.h"
#include "tests/support/ProgramFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace results_test {

enum class J { Ok, Ng, Alarm, Stop, Error };

// A result of the spindle and program with a valid controller date; the
// status byte sets the judgement.
inline ResultRecord MakeResult(int spindle, int program, int index, J judge = J::Ok) {
    ResultRecord r{};
    r.Spindle = static_cast<uint8_t>(spindle);
    r.Program = static_cast<uint8_t>(program);
    r.Index = static_cast<uint16_t>(index);
    r.DateTime = {0x01, 0x13, 0x03, 0x24, 0x05, 0x04};
    r.PLoad = 12.5f;
    r.PStroke = 3.25f;
    r.FLoad = 11.0f;
    r.JudgeEnable = 0xFFFF;
    static const uint8_t status[] = {0x04, 0x08, 0x01, 0x02, 0x10};
    r.Word50 = status[static_cast<int>(judge)];
    if (judge == J::Ng)
        r.JudgeCode = 0x0002; // P.Load above its limit
    return r;
}

class ResultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<ndtest::ProgramFolder>();
        dir_ = folder_->Dir();
        store_ = &folder_->Start(ndtest::ProgramFolder::Shared::Store);
    }
    void TearDown() override {
        Application->ProcessMessages();
        store_ = nullptr;
        folder_.reset();
    }
    // Puts records into the store's list, the first as the newest.
    void Fill(std::initializer_list<ResultRecord> records) {
        std::memset(store_->Results, 0, sizeof store_->Results);
        int i = 0;
        for (const ResultRecord& r : records)
            store_->Results[i++] = r;
    }
    std::string FormsFile() const { return (dir_ / "Forms.gin").string(); }
    void WriteForms(const std::string& text) const { std::ofstream(dir_ / "Forms.gin") << text; }

    std::unique_ptr<ndtest::ProgramFolder> folder_;
    std::filesystem::path dir_;
    TDBase* store_ = nullptr;
};

} // namespace results_test
