// The numerical file viewer over a private folder: result files written
// record by record, the shipped message table, and the viewer's rows read
// back as texts.
#pragma once

#include "core/services/Language.h"
#include "results/ZTQMasterCNumeF.h"
#include "tests/results/ResultsFixture.h"
#include "tests/support/BuildPaths.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace results_test {

// The fixture adds the shipped message table to the results fixture. OpenViewer registers each
// window in CNumeF so TearDown can delete it, and the helpers write, read and list result files.
class FileViewerTest : public ResultsTest {
protected:
    void SetUp() override {
        ResultsTest::SetUp();
        // The table is owned here and published through the global Msge; TearDown clears Msge
        // before releasing it.
        msge_ = std::make_unique<TMsge>(std::string(ND_SOURCE_DIR) + "/data/Message.gls");
        Msge = msge_.get();
        // SortSwitch is static, so a value left by an earlier test would change the order of the
        // rows.
        TCNumeF::SortSwitch = 0; // as at the start of a run
    }
    void TearDown() override {
        delete CNumeF;
        // Pending events are handled after the viewer is deleted while Msge is still set; then the
        // table and the base fixture go, in the reverse order of SetUp.
        Application->ProcessMessages();
        Msge = nullptr;
        msge_.reset();
        ResultsTest::TearDown();
    }
    std::string Path(const std::string& name) const { return (dir_ / "Data" / name).string(); }
    static void WriteRecords(const std::string& path, const std::vector<ResultRecord>& records,
                             std::size_t extraBytes = 0) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(records.data()),
                  static_cast<std::streamsize>(records.size() * sizeof(ResultRecord)));
        // extraBytes bytes of 0x07 after the records give a file whose size is not a whole number
        // of records.
        out << std::string(extraBytes, '\x7');
    }
    static std::vector<ResultRecord> ReadRecords(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Integer division drops any trailing partial record.
        std::vector<ResultRecord> out(bytes.size() / sizeof(ResultRecord));
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(ResultRecord));
        return out;
    }
    static std::string ReadText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    TCNumeF* OpenViewer(int spindle = 0, int count = 0) {
        auto* w = new TCNumeF(nullptr, spindle, count);
        // Stored in the global so that TearDown deletes the window.
        CNumeF = w;
        return w;
    }
    // A viewer with the file loaded and listed.
    TCNumeF* OpenFile(const std::string& path) {
        TCNumeF* w = OpenViewer();
        // The file must be loaded before FillNumericList, which lists what was loaded.
        w->LoadNumericFile(path);
        w->FillNumericList();
        return w;
    }
    // The texts of one column, row by row.
    static std::vector<std::string> Column(TCNumeF* w, int column) {
        std::vector<std::string> out;
        for (int i = 0; i < w->ListView->Items()->Count(); ++i)
            out.push_back(w->ListView->Items()->Item(i)->ColumnText(column));
        return out;
    }
    static int Rows(TCNumeF* w) { return w->ListView->Items()->Count(); }

    std::unique_ptr<TMsge> msge_;
};

} // namespace results_test
