// The folder scripts/run.sh names for the collected files
// (scripts/demo/data_folder.py) is the one the program uses: what the store
// reads from "FolderSetting.gin" beside the program, or its default, taken
// from the folder the program starts in when relative.
#include "core/store/DBase.h"
#include "platform/Paths.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct FolderCase {
    const char* what;
    const char* setting; // "FolderSetting.gin"; nullptr: none. $ABS: an absolute folder
    const char* folder;  // the folder named; $BIN: the program's, $CWD: where it starts
};

void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.what;
}

const FolderCase kCases[] = {
    {"no setting yet", nullptr, "$BIN/Data"},
    {"an absolute folder with CR LF", "[DataSave]\r\nFolder=$ABS/Kept\r\n", "$ABS/Kept"},
    {"a trailing separator", "[DataSave]\nFolder=$ABS/Kept/\n", "$ABS/Kept"},
    {"a relative folder", "[DataSave]\r\nFolder=Collected/Today\r\n", "$CWD/Collected/Today"},
    {"Folder in another section only", "[Other]\r\nFolder=$ABS/Wrong\r\n", "$BIN/Data"},
    {"Folder in another section, none in DataSave",
     "[Other]\r\nFolder=$ABS/Wrong\r\n[DataSave]\r\nKept=1\r\n[Later]\r\nFolder=$ABS/Wrong\r\n",
     "$BIN/Data"},
    {"names in any case with blanks", " [ datasave ] \r\n\tFOLDER = $ABS/Spaced \r\n",
     "$ABS/Spaced"},
    {"a byte order mark", "\xEF\xBB\xBF[DataSave]\r\nFolder=$ABS/Marked\r\n", "$ABS/Marked"},
    {"the first of two keys and two sections",
     "[DataSave]\r\nFolder=$ABS/First\r\nFolder=$ABS/Second\r\n[DataSave]\r\nFolder=$ABS/Third\r\n",
     "$ABS/First"},
    {"a first section without the key", "[DataSave]\r\n[DataSave]\r\nFolder=$ABS/Second\r\n",
     "$BIN/Data"},
    {"Windows-1252", "[DataSave]\r\nFolder=$ABS/Caf\xE9\r\n", "$ABS/Caf\xC3\xA9"},
    {"a comment and a header without its bracket",
     "[DataSave]\r\n;Folder=$ABS/Comment\r\n[Folder=$ABS/Header\r\nFolder=$ABS/Kept\r\n",
     "$ABS/Kept"},
    {"an empty folder", "[DataSave]\r\nFolder=\r\n", "/"},
};

std::string Expand(std::string text, const std::map<std::string, std::string>& names) {
    for (const auto& [name, value] : names)
        for (size_t at; (at = text.find(name)) != std::string::npos;)
            text.replace(at, name.size(), value);
    return text;
}

// The folder as a path names it: absolute from `cwd`, without a trailing
// separator.
std::string Resolved(const std::string& folder, const fs::path& cwd) {
    std::string f = (cwd / folder).lexically_normal().string();
    while (f.size() > 1 && f.back() == '/')
        f.pop_back();
    return f;
}

class DataFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(DataFolder, IsTheOneTheProgramUses) {
    TempDir dir;
    const fs::path bin = dir.Path("bin"), cwd = dir.Path("start"), abs = dir.Path("elsewhere");
    fs::create_directories(cwd);
    dir.Write("bin/nutdesk", "");
    const std::map<std::string, std::string> names = {
        {"$ABS", abs.string()}, {"$BIN", bin.string()}, {"$CWD", cwd.string()}};
    if (GetParam().setting)
        dir.Write("bin/FolderSetting.gin", Expand(GetParam().setting, names));

    int code = -1;
    const std::string named =
        Shell("cd '" + cwd.string() + "' && '" + std::string(ND_PYTHON) + "' '" + ND_SOURCE_DIR +
                  "/scripts/demo/data_folder.py' '" + bin.string() + "/nutdesk' 2>&1",
              &code);
    EXPECT_EQ(code, 0) << named;
    EXPECT_EQ(named, Expand(GetParam().folder, names) + "\n");

    // The store of the program in that folder reads the same.
    SetExeDirOverride(bin.string());
    auto store = std::make_unique<TDBase>();
    const std::string used = store->FolderWithSlash();
    store.reset();
    SetExeDirOverride("");
    EXPECT_EQ(named, Resolved(used, cwd) + "\n") << "the store reads " << used;
}

INSTANTIATE_TEST_SUITE_P(Settings, DataFolder, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::to_string(info.index); });

// The program finds its settings beside the file it runs from, also when it
// is started through a link.
TEST(DataFolderOfALink, IsBesideTheProgramsOwnFile) {
    TempDir dir;
    dir.Write("real/nutdesk", "");
    fs::create_directories(dir.Path("bin"));
    fs::create_symlink(dir.Path("real/nutdesk"), dir.Path("bin/nutdesk"));
    dir.Write("bin/FolderSetting.gin", "[DataSave]\r\nFolder=/not/this/one\r\n");
    const std::string named = Shell("'" + std::string(ND_PYTHON) + "' '" + ND_SOURCE_DIR +
                                    "/scripts/demo/data_folder.py' '" + dir.Dir() + "bin/nutdesk'");
    EXPECT_EQ(named, fs::canonical(dir.Path("real")).string() + "/Data\n");
}

} // namespace
