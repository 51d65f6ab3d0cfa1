// A fresh folder per test, removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so the template
        // must be a writable string ending in those six characters.
        std::string tmpl = (std::filesystem::temp_directory_path() / "nd_maint_XXXXXX").string();
        // A failed creation aborts the test process instead of leaving path_ empty.
        if (!mkdtemp(tmpl.data()))
            std::abort();
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::filesystem::remove_all(path_, ec);
    }
    // Copies are deleted because each copy's destructor would remove the same folder.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder with a trailing '/'.
    std::string Dir() const { return path_.string() + "/"; }
    std::filesystem::path Path(const std::string& name) const { return path_ / name; }

    void Write(const std::string& name, const std::string& text) const {
        // Creates missing subfolders, so a name such as "a/b.txt" can be written.
        std::filesystem::create_directories(Path(name).parent_path());
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        // A missing file yields an empty string.
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path path_;
};
