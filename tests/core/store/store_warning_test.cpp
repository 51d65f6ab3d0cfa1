// A collection table that cannot be saved is reported with the file-error
// warning and stays in memory for the next try.
#include "core/services/Language.h"
#include "core/store/DBase.h"
#include "platform/Paths.h"
#include "tests/support/TempDir.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

TEST(StoreWarning, FailedCollectionTableSaveShowsTheFileErrorWarning) {
    TempDir tmp;
    const fs::path dir = tmp.path();
    SetExeDirOverride(tmp.path());
    std::string messages = "Message,\"Undefined message.\"\r\n";
    for (int i = 1; i < 9; ++i)
        messages += "Message,\"Text " + std::to_string(i) + "\"\r\n";
    messages += "\"File error\",\"The file could not be read or written.\"\r\n";
    tmp.Write("Message.gls", messages);
    auto msge = std::make_unique<TMsge>((dir / "Message.gls").string());
    Msge = msge.get();
    {
        auto store = std::make_unique<TDBase>(); // about 16 MB: not on the stack
        TDBase& db = *store;
        db.Receive.Entry[4].NumReceive = 1;
        // A folder where the file should be: the save cannot succeed.
        fs::remove(dir / "ReceiveSetting.gdt");
        fs::create_directory(dir / "ReceiveSetting.gdt");

        GTestSeam seam;
        seam.Box(1, "could not be read or written");
        EXPECT_FALSE(db.LoadSaveReceiveSetting(&db.Receive, 1));
        EXPECT_TRUE(seam.Done());
        EXPECT_EQ(db.Receive.Entry[4].NumReceive, 1);

        // Once the file can be written again, the kept table lands on disk.
        fs::remove(dir / "ReceiveSetting.gdt");
        EXPECT_TRUE(db.LoadSaveReceiveSetting(&db.Receive, 1));
        EXPECT_FALSE(db.ReceiveSaveFailed);
        EXPECT_EQ(fs::file_size(dir / "ReceiveSetting.gdt"), 640u);
        Msge = nullptr; // no box while the store saves on its way out
    }
    msge.reset();
    SetExeDirOverride("");
}
