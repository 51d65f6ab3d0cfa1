// The desktop session's save (TMain::SaveForSession, TForm::OnSaveSettings)
// of the feature windows: a main window whose dispatcher holds the windows of
// the feature folders a test registers, against the emulator on loopback, in
// a program folder with the shipped data files; and what a save and a close
// leave in that folder.
//
// The completeness check opens every window the dispatcher opens (and a
// program editor when one is registered), one after the other: a save must
// show nothing, send no frame and leave the window open as it was, and it
// must write what the window's close then writes, entry for entry in
// "Forms.gin" and byte for byte in every other file.
//
// A test file must define ND_SOURCE_DIR (the folder of data/).
#pragma once

#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "core/shell/ZTQMasterMain.h"
#include "core/store/DBase.h"
#include "platform/Profile.h"
#include "platform/ui/UI.h"
#include "tests/emulator/Emulator.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/LoopbackLink.h"
#include "tests/support/ProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ndtest {

// Every file below a folder by its path relative to the folder, with its
// bytes.
using FolderFiles = std::map<std::string, std::string>;

inline std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline FolderFiles ReadFolder(const std::filesystem::path& dir) {
    FolderFiles files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            files[std::filesystem::relative(e.path(), dir).generic_string()] = FileBytes(e.path());
    return files;
}

// Puts the folder back as `files` had it: a changed or missing file is
// written again, a new one removed.
inline void RestoreFolder(const std::filesystem::path& dir, const FolderFiles& files) {
    for (const auto& [name, bytes] : ReadFolder(dir))
        if (!files.count(name))
            std::filesystem::remove(dir / name);
    for (const auto& [name, bytes] : files) {
        const std::filesystem::path path = dir / name;
        if (std::filesystem::exists(path) && FileBytes(path) == bytes)
            continue;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
}

// The entries of a profile file as "[section]key" -> value, the names in
// lower case as the profile calls find them.
using ProfileValues = std::map<std::string, std::string>;

inline std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

inline ProfileValues ProfileValuesOf(const std::string& file) {
    ProfileValues values;
    std::vector<ProfileSection> sections;
    if (!ReadPrivateProfileFile(file, sections))
        return values;
    for (const ProfileSection& s : sections)
        for (const ProfileEntry& e : s.entries)
            values["[" + Lower(s.name) + "]" + Lower(e.key)] = e.value;
    return values;
}

// A file's bytes in short: their count and a hash.
inline std::string BytesInShort(const std::string& bytes) {
    char hash[32];
    std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string>{}(bytes));
    return std::to_string(bytes.size()) + " bytes #" + hash;
}

// What was written since a look at the program folder taken without
// "Forms.gin": every entry of "Forms.gin", and every other file that is new
// or has other bytes, in short ("<removed>" for one that is gone).
struct Written {
    ProfileValues forms;
    std::map<std::string, std::string> files;
};

inline Written WrittenSince(const FolderFiles& before, const std::filesystem::path& dir) {
    Written w;
    const FolderFiles after = ReadFolder(dir);
    for (const auto& [name, bytes] : after) {
        const auto it = before.find(name);
        if (name != "Forms.gin" && (it == before.end() || it->second != bytes))
            w.files[name] = BytesInShort(bytes);
    }
    for (const auto& [name, bytes] : before)
        if (!after.count(name))
            w.files[name] = "<removed>";
    w.forms = ProfileValuesOf((dir / "Forms.gin").string());
    return w;
}

inline std::string Describe(const ProfileValues& values) {
    std::string text;
    for (const auto& [key, value] : values)
        text += "  " + key + "=" + value + "\n";
    return text.empty() ? "  (nothing)\n" : text;
}

// What the windows show while the check runs: every box, dialog and pop-up
// is counted; a question takes Yes, any other box OK, a dialog or pop-up is
// cancelled, and a modal window goes to `modal` (closed with Cancel when
// none is set).
class CountingSeam : public TDialogSeam {
public:
    CountingSeam() : previous_(SetDialogSeam(this)) {}
    ~CountingSeam() override { SetDialogSeam(previous_); }
    CountingSeam(const CountingSeam&) = delete;
    CountingSeam& operator=(const CountingSeam&) = delete;

    int MessageBox(const std::string& text, const std::string&, unsigned flags) override {
        Shown("box: " + text);
        const unsigned kind = flags & 0xF;
        return kind == MB_YESNO || kind == MB_YESNOCANCEL ? IDYES : IDOK;
    }
    void NoticeBox(const std::string& text, const std::string&, unsigned) override {
        Shown("notice: " + text);
    }
    bool FileDialog(TFileDialogRequest& r) override {
        Shown("file dialog: " + r.title);
        return false;
    }
    bool ColorDialog(TColor&) override {
        Shown("colour dialog");
        return false;
    }
    bool FolderDialog(const std::string& title, std::string&) override {
        Shown("folder dialog: " + title);
        return false;
    }
    bool PrintDialog(TPrinter&) override {
        Shown("print dialog");
        return false;
    }
    TMenuItem* PopupMenu(TPopupMenu&, int, int) override {
        Shown("pop-up menu");
        return nullptr;
    }
    void RunModal(TForm& form) override {
        Shown("modal window: " + form.ClassName());
        if (modal) {
            auto act = std::move(modal);
            modal = nullptr;
            act(form);
        }
        if (form.ModalResult() == mrNone)
            form.SetModalResult(mrCancel);
    }

    std::vector<std::string> shown;
    std::function<void(TForm&)> modal;

private:
    void Shown(const std::string& what) { shown.push_back(what); }
    TDialogSeam* previous_;
};

// A window of the table of the session's save: the command that opens it,
// its section of "Forms.gin" and whether its place there has a size, one
// remembered choice (its key, how the test makes it, what the window holds
// as it and the value written; no key for a window that keeps only its
// place) and the other files its close writes.
struct SavedWindow {
    const char* name;
    int tag;
    const char* section;
    bool sizeable;
    const char* key;
    std::function<void(TForm*)> choose;
    std::function<std::string(TForm*)> chosen;
    std::string value;
    std::vector<std::string> files = {};
};

class SessionSaveTest : public ::testing::Test {
protected:
    // Registers the windows of the folder under test with MainDispatcher().
    virtual void Register() = 0;

    void SetUp() override {
        namespace fs = std::filesystem;
        const fs::path data = fs::path(ND_SOURCE_DIR) / "data";
        for (const auto& e : fs::recursive_directory_iterator(data)) {
            const fs::path to = folder_.Dir() / fs::relative(e.path(), data);
            if (e.is_directory())
                fs::create_directories(to);
            else if (e.path().filename() != "CMakeLists.txt")
                fs::copy_file(e.path(), to, fs::copy_options::overwrite_existing);
        }
        ASSERT_TRUE(emulator_.ListenUdp(folder_.Port(), kEmulatorAddress));
        MainDispatcher().Clear();
        Register();
        // A close that would end the process ends this test as failed.
        TMain::EndProcess = [](int) {
            std::fputs("the main window ended the process\n", stderr);
            std::_Exit(3);
        };
        Screen->SetWorkAreaOverride(TRect(0, 0, 1280, 1024), TRect(0, 0, 1280, 994));
        main_ = new TMain(nullptr);
        main_->Show();
        main_->SetBounds(0, 0, 1280, 994);
        if (DBase)
            DBase->UserLevel = 1;
        Application->ProcessMessages();
    }
    void TearDown() override {
        if (Main)
            main_->Free();
        Application->ProcessMessages();
        Screen->ClearWorkAreaOverride();
        MainDispatcher().Clear();
        emulator_.Stop();
    }

    std::filesystem::path Forms() const { return folder_.Dir() / "Forms.gin"; }

    // The window of a command, opened through the dispatcher (nothing for a
    // modal one, which `seam_.modal` gets while it is up); for
    // cmd::ProgramEditor a new program editor, as "New" of the editor list
    // opens one.
    TForm* Open(int tag) {
        if (tag == cmd::ProgramEditor) {
            TForm* editor = MainDispatcher().CreateProgramEditor(OpenContext{main_, false}, 1);
            Application->ProcessMessages();
            return editor;
        }
        MainDispatcher().Dispatch(tag, OpenContext{main_, false}, [](int) {});
        Application->ProcessMessages();
        return MainDispatcher().OpenWindow(tag);
    }

    // The window's save (as the session's save runs it) and then its close,
    // each from the folder as it is now without "Forms.gin": the save shows
    // nothing, sends no frame, leaves the window open where it was, and
    // writes what the close writes. `close` closes the window (null: its
    // Close and pending messages); `gone` tells whether it has gone.
    void CheckSaveAsClose(TForm* w, const std::string& name, const std::function<void()>& close,
                          const std::function<bool()>& gone) {
        SCOPED_TRACE(name);
        const Written saved = SaveOnly(w, name);
        close();
        Application->ProcessMessages();
        ASSERT_TRUE(gone()) << name << " did not close";
        ExpectClosedWrites(saved, name);
    }

    // A window that another window opens (a dialog shown here without its
    // own message loop) through CheckSaveAsClose.
    void CheckOpenedWindow(TForm* w, const std::string& name) {
        ASSERT_NE(w, nullptr) << name;
        if (!w->Visible())
            w->Show();
        Application->ProcessMessages();
        FormRef<TForm> alive;
        alive = w;
        CheckSaveAsClose(
            w, name, [&] { w->Close(); }, [&] { return !alive || alive->Releasing(); });
        Application->ProcessMessages();
    }

    // Fires the window's save from the folder without "Forms.gin"; answers
    // what it wrote and puts the folder back.
    Written SaveOnly(TForm* w, const std::string& name) {
        std::filesystem::remove(Forms());
        base_ = ReadFolder(folder_.Dir());
        const size_t shown = seam_.shown.size();
        const size_t frames = emulator_.LogSize();
        const TRect bounds = w->BoundsRect();
        const bool visible = w->Visible();
        if (w->OnSaveSettings)
            w->OnSaveSettings(w);
        EXPECT_EQ(seam_.shown.size(), shown) << name << "'s save showed " << seam_.shown.back();
        EXPECT_EQ(emulator_.LogSize(), frames) << name << "'s save talked to the controller";
        EXPECT_FALSE(w->Releasing()) << name;
        EXPECT_EQ(w->Visible(), visible) << name;
        EXPECT_EQ(w->BoundsRect(), bounds) << name;
        const Written saved = WrittenSince(base_, folder_.Dir());
        RestoreFolder(folder_.Dir(), base_);
        return saved;
    }

    // After the close: it wrote what the save wrote.
    void ExpectClosedWrites(const Written& saved, const std::string& name) {
        const Written closed = WrittenSince(base_, folder_.Dir());
        EXPECT_EQ(saved.forms, closed.forms) << name << ": the session's save wrote\n"
                                             << Describe(saved.forms) << "and the close wrote\n"
                                             << Describe(closed.forms);
        std::string savedFiles, closedFiles;
        for (const auto& [f, bytes] : saved.files)
            savedFiles += " " + f;
        for (const auto& [f, bytes] : closed.files)
            closedFiles += " " + f;
        EXPECT_EQ(saved.files, closed.files) << name << ": files the save wrote:" << savedFiles
                                             << "; files the close wrote:" << closedFiles;
        if (!closed.forms.empty() || !closed.files.empty())
            ++windowsThatKeepSettings_;
    }

    // The windows of the table open together, each moved, resized and with
    // its choice made; "Forms.gin" and the other files are deleted, and the
    // session's save (TMain::SaveForSession) writes each window's place and
    // choice and its files while the windows stay open as they were; nothing
    // is shown and no frame is sent.
    void CheckSessionSave(const std::vector<SavedWindow>& table) {
        std::vector<std::unique_ptr<FormRef<TForm>>> windows;
        std::vector<TRect> bounds;
        for (size_t i = 0; i < table.size(); ++i) {
            const SavedWindow& c = table[i];
            TForm* w = Open(c.tag);
            ASSERT_NE(w, nullptr) << c.name;
            const int n = static_cast<int>(i);
            w->SetBounds(17 + 23 * n, 13 + 19 * n, w->Width() + 31, w->Height() + 29);
            if (c.key) {
                c.choose(w);
                ASSERT_EQ(c.chosen(w), c.value) << c.name;
            }
            bounds.push_back(w->BoundsRect());
            windows.push_back(std::make_unique<FormRef<TForm>>());
            *windows.back() = w;
        }
        Application->ProcessMessages();
        std::filesystem::remove(Forms());
        for (const SavedWindow& c : table)
            for (const std::string& f : c.files)
                std::filesystem::remove(folder_.Dir() / f);
        const size_t shown = seam_.shown.size();
        const size_t frames = emulator_.LogSize();

        main_->SaveForSession();

        EXPECT_EQ(seam_.shown.size(), shown) << "the save showed " << seam_.shown.back();
        EXPECT_EQ(emulator_.LogSize(), frames) << "the save talked to the controller";
        const std::string file = Forms().string();
        for (size_t i = 0; i < table.size(); ++i) {
            const SavedWindow& c = table[i];
            TForm* w = windows[i]->get();
            ASSERT_NE(w, nullptr) << c.name << " is gone";
            EXPECT_FALSE(w->Releasing()) << c.name;
            EXPECT_TRUE(w->Visible()) << c.name;
            EXPECT_EQ(w->BoundsRect(), bounds[i]) << c.name;
            if (c.key) {
                EXPECT_EQ(c.chosen(w), c.value) << c.name;
            }
            const TRect& b = bounds[i];
            std::vector<std::pair<const char*, int>> place = {{"FormLeft", b.left},
                                                              {"FormTop", b.top}};
            if (c.sizeable) {
                place.push_back({"FormWidth", b.Width()});
                place.push_back({"FormHeight", b.Height()});
            }
            for (const auto& [key, v] : place)
                EXPECT_EQ(GetPrivateProfileString(c.section, key, "", file), std::to_string(v))
                    << c.name << " " << key;
            if (c.key) {
                EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "(none)", file), c.value)
                    << c.name << " " << c.key;
            }
            for (const std::string& f : c.files)
                EXPECT_TRUE(std::filesystem::exists(folder_.Dir() / f)) << c.name << " " << f;
        }
    }

    // Every window of the dispatcher (tags 1 .. 40000), and a program editor
    // when one is registered, through CheckSaveAsClose; answers how many
    // were checked.
    int CheckEveryWindow() {
        int checked = 0;
        TDispatcher& d = MainDispatcher();
        for (int tag = 1; tag <= 40000; ++tag) {
            if (!d.IsWindow(tag))
                continue;
            ++checked;
            const std::string name = "the window of command " + std::to_string(tag);
            bool modal = false;
            Written saved;
            seam_.modal = [&](TForm& f) {
                modal = true;
                Application->ProcessMessages();
                saved = SaveOnly(&f, name + " (" + f.ClassName() + ")");
            };
            TForm* w = Open(tag);
            seam_.modal = nullptr;
            if (modal) {
                ExpectClosedWrites(saved, name);
                continue;
            }
            if (!w) {
                ADD_FAILURE() << name << " did not open";
                continue;
            }
            FormRef<TForm> alive;
            alive = w;
            CheckSaveAsClose(
                w, name + " (" + w->ClassName() + ")", [&] { w->Close(); },
                [&] { return !alive || alive->Releasing(); });
            Application->ProcessMessages();
        }
        if (d.HasProgramEditor()) {
            ++checked;
            TForm* w = Open(cmd::ProgramEditor);
            if (!w) {
                ADD_FAILURE() << "no program editor opened";
            } else {
                FormRef<TForm> alive;
                alive = w;
                CheckSaveAsClose(
                    w, "the program editor", [&] { w->Close(); },
                    [&] { return !alive || alive->Releasing(); });
                Application->ProcessMessages();
            }
        }
        return checked;
    }

    ProgramFolder folder_{1};
    emu::Emulator emulator_;
    TMain* main_ = nullptr;
    CountingSeam seam_;
    FolderFiles base_;
    int windowsThatKeepSettings_ = 0;
};

} // namespace ndtest
