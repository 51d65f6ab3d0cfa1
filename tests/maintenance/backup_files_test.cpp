// Backup files (".gbk") opened and saved back by the backup window: the same
// record field by field, and a save that the disk cannot take leaves the
// folder as it was after one warning.
#include "platform/Files.h"
#include "tests/maintenance/BackupFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FolderState.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>

using namespace backup_test;

namespace {

class BackupFileSave : public BackupTest {
protected:
    // Copies the record's raw bytes, padding included, so the file written has the record's
    // in-memory layout of sizeof(BackupFile) bytes.
    static std::string Bytes(const BackupFile& f) {
        return std::string(reinterpret_cast<const char*>(&f), sizeof f);
    }
};

TEST_F(BackupFileSave, WhatIsOpenedIsSavedBackUnchanged) {
    const struct {
        const char* what;
        std::function<void(BackupFile&)> edit;
    } cases[] = {
        {"every 16-bit value in the image",
         [](BackupFile& f) {
             for (int i = 0; i < BackupImage::kWords; ++i)
                 f.Image.Words[i] = static_cast<int16_t>(static_cast<uint16_t>(i * 40503u));
             f.Image.Words[0] = -32768;
             f.Image.Words[BackupImage::kWords - 1] = 32767;
         }},
        {"bytes after the text's end, which are no part of it",
         [](BackupFile& f) {
             std::memcpy(f.Text + 14, "junk\xFF", 5);
             f.Image.Words[47233] = -1;
         }},
    };
    TCBack* w = Open(4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto file = std::make_unique<BackupFile>();
        // Zeroing first makes the padding and the unused text bytes determinate before the raw
        // bytes are written.
        std::memset(file.get(), 0, sizeof *file);
        std::memcpy(file->Text, BackupFile::kText, std::strlen(BackupFile::kText));
        file->Version = BackupFile::kVersion;
        c.edit(*file);
        ASSERT_TRUE(WriteFileBytes(Path("tricky.gbk"), Bytes(*file)));
        OpenFile(w, Path("tricky.gbk"));
        // The round trip opens the crafted file and saves it under a new name. The saved file must
        // have the same size and carry the same text, version and every image word.
        EXPECT_TRUE(Save(w, Path("saved.gbk")));
        std::string saved;
        ASSERT_TRUE(ReadFileText(Path("saved.gbk"), saved));
        DeleteFile(Path("saved.gbk"));
        ASSERT_EQ(saved.size(), sizeof(BackupFile));
        auto again = std::make_unique<BackupFile>();
        std::memcpy(again.get(), saved.data(), saved.size());
        // EXPECT_STREQ compares only up to the first NUL of each text.
        EXPECT_STREQ(again->Text, BackupFile::kText);
        EXPECT_EQ(again->Version, file->Version);
        for (int i = 0; i < BackupImage::kWords; ++i)
            if (again->Image.Words[i] != file->Image.Words[i]) {
                ADD_FAILURE() << "word " << i << ": " << again->Image.Words[i] << " for "
                              << file->Image.Words[i];
                // Stops at the first differing word, so a bad image gives one failure rather than
                // one per word.
                break;
            }
    }
}

// The disk cannot take the file: one warning, the file already there stays
// as it was and no new or partial file appears.
TEST_F(BackupFileSave, SavingToAFullDiskWarnsOnceAndLeavesTheFolderAsItWas) {
    // A first save without a size limit creates old.gbk, whose bytes are kept for the comparison
    // at the end. keep.txt gives the folder state a file that no save touches.
    Fill(4, 4);
    TCBack* w = Open(4);
    Click(w->BitBtn4);
    ASSERT_TRUE(ForceDirectories(Path("Backup")));
    ASSERT_TRUE(WriteFileBytes(Path("Backup/keep.txt"), std::string("x")));
    EXPECT_TRUE(Save(w, Path("Backup/old.gbk")));
    const std::string old = Read("Backup/old.gbk");
    ASSERT_EQ(old.size(), sizeof(BackupFile));
    Fill(4, 5);
    Click(w->BitBtn4);
    // Both names must end with one could-not-write box and an unchanged folder: the existing name,
    // which first asks to overwrite and is answered yes, and a new name.
    for (const std::string name : {"Backup/old.gbk", "Backup/new.gbk"}) {
        SCOPED_TRACE(name);
        const auto before = ndtest::FolderState(Path("Backup"));
        {
            // The size limit holds only inside this block, so the folder check below and the final
            // read run without it.
            const ndtest::FileSizeLimit full(64 * 1024);
            if (name == "Backup/old.gbk")
                EXPECT_TRUE(
                    Save(w, Path(name),
                         {{IDYES, "already exists"}, {IDOK, "could not be read or written"}}));
            else
                EXPECT_TRUE(Save(w, Path(name), {{IDOK, "could not be read or written"}}));
        }
        EXPECT_EQ(ndtest::FolderState(Path("Backup")), before);
    }
    EXPECT_EQ(Read("Backup/old.gbk"), old);
}

} // namespace
