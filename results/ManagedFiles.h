// What the file manager does to files, apart from its windows: the memo list
// of one file kind, the files of a kind with their hidden ones, companion
// files, and renaming and deleting a file together with its companion.
#pragma once

#include "platform/DateTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One memo list file: per line the full path of a file and the user's memo,
// each in double quotes ("\"path\",\"memo\"", inner quotes doubled).
class TMemoList {
public:
    struct Line {
        std::string path;
        std::string memo;
    };

    // Replaces the lines with those of the file (read with the shared comma
    // splitter). A file that cannot be read leaves the list empty: false.
    bool Load(const std::string& file);
    // Writes every line through a temporary file; false when it cannot be
    // written (the old file then stays as it was).
    bool Save(const std::string& file) const;

    // The line of a path: the line holding exactly that path, else the first
    // whose path is the same without regard to case; -1 when none.
    int Find(std::string_view path) const;
    // The memo of a path; empty when it has no line.
    std::string Memo(std::string_view path) const;
    // Sets the memo of a path, adding a line when it has none. An empty memo
    // is kept as such.
    void SetMemo(const std::string& path, const std::string& memo);
    // Gives the line of `oldPath` the path `newPath` (an empty new path does
    // nothing); the memo stays.
    void MoveLine(std::string_view oldPath, const std::string& newPath);
    // Gives `newPath` the memo of the line of `oldPath` in a line of its own
    // that holds exactly that path, so that the two stay apart also where
    // they differ in letter case only; nothing when `oldPath` has no line.
    void CopyLine(std::string_view oldPath, const std::string& newPath);
    void DeleteLine(std::string_view path);
    void Clear();

    const std::vector<Line>& Lines() const { return lines_; }
    int Count() const { return static_cast<int>(lines_.size()); }

private:
    void Changed() { indexed_ = false; }
    void BuildIndex() const;
    // The line holding exactly that path; -1 when none.
    int FindExact(std::string_view path) const;

    std::vector<Line> lines_;
    // Path -> first line, exact and folded to lower case; built on the first
    // look-up after a change, so filling a long list stays linear.
    mutable std::unordered_map<std::string, int> exact_;
    mutable std::unordered_map<std::string, int> folded_;
    mutable bool indexed_ = false;
};

// One file of a kind as the manager lists it.
struct ManagedFile {
    std::string name; // without folder
    std::string path; // folder + name
    std::uint64_t size = 0;
    TDateTime written = 0; // last write, local time
    bool hidden = false;
};

// A file is hidden when the last character of its name is '_' (its
// extension got a '_' appended).
bool IsHiddenFileName(std::string_view name);

// The files "*.<ext>" and the hidden files "*.<ext>_" of the folder (letter
// case ignored; folders left out), sorted by name. An unreadable folder
// gives none.
std::vector<ManagedFile> ListKindFiles(const std::string& folder, const std::string& ext);

// The companion of a wave index file (".ggi" -> ".ggd") or of a program file
// (".gpg" -> ".gpc"), told by the first three characters of the extension
// without regard to case. The companion's extension keeps the letter case of
// the file's and whatever follows those three characters (".GGI_" ->
// ".GGD_"). Empty for a file without a companion.
std::string CompanionPath(std::string_view path);

// A name the user typed for a file (without extension) that may become part
// of a path: not empty, not "." or "..", no '/', '\', zero byte or control
// character.
bool IsAcceptableFileTitle(std::string_view title);

// What a rename that could be neither made nor undone left on the disk (a
// disk that refuses every change from some moment on).
struct SplitPair {
    enum class State {
        // The file under its new name, its companion under its old one.
        Apart,
        // The file and its companion each whole under both names: two names
        // of the same files, where the file system has hard links and a name
        // could not be removed.
        BothNames,
        // The file whole with its companion under one name, and one of the
        // two also under a second name that could not be removed.
        SecondName,
    };
    State state = State::Apart;
    // Apart and BothNames: the file under its new name; SecondName: the file
    // where it is whole with its companion.
    std::string file;
    // Apart: the companion, under its old name.
    std::string companion;
    // BothNames: the file under its old name; SecondName: the second name.
    std::string second;
    // Apart: another file that has the companion's new name (it appeared
    // while the file moved); empty when the name is free or nothing could be
    // found under it.
    std::string other;
};

// Renames the file and then its companion when there is one, never replacing
// an existing file: a new name taken by another file, for the file or for
// its companion, changes nothing. When the companion cannot be renamed the
// file is renamed back and the answer is false; the memo line moves to the
// new path only with the file. Equal paths (compared exactly) do nothing:
// false. A companion that does not exist is no part of the rename, nor is
// one that a file system finding a name under any spelling finds under its
// old name while the folder lists it otherwise: it has the new spelling
// already (what an earlier rename of the file left when its companion could
// not follow), or one of its own that such a file system finds as well.
// When the disk refuses to undo what it took (it refuses every change from
// some moment on), the answer is false and `split` (when given) says what
// is left where; the memo line then follows the file to its new path when
// the file left its old one, and is copied to a line of the new path's own
// when the pair is whole under both names. `split` is empty otherwise.
bool RenameWithCompanion(const std::string& oldPath, const std::string& newPath, TMemoList* memos,
                         std::optional<SplitPair>* split = nullptr);

// Deletes the file, then its companion when there is one; the memo line goes
// only when the file itself was deleted, and a line of the path in other
// letters only when nothing is found under those any more (where case is told
// apart it is the memo of another name, such as the one a rename that could
// not be finished left). Answers whether the file was deleted.
bool DeleteWithCompanion(const std::string& path, TMemoList* memos);
