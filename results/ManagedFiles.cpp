#include "results/ManagedFiles.h"

#include "core/store/DBaseTextFiles.h"
#include "platform/Convert.h"
#include "platform/Files.h"
#include "platform/Strings.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

std::string Folded(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// The companion's third extension letter, in the case of the file's.
char CompanionLetter(char third, char companion) {
    return std::isupper(static_cast<unsigned char>(third))
               ? static_cast<char>(std::toupper(static_cast<unsigned char>(companion)))
               : companion;
}

} // namespace

// ---- TMemoList ----

bool TMemoList::Load(const std::string& file) {
    Clear();
    std::vector<std::string> text;
    if (!LoadTextLines(file, text))
        return false;
    for (const std::string& raw : text) {
        std::vector<std::string> fields = SplitCommaText(raw);
        if (fields.empty())
            continue;
        lines_.push_back({fields[0], fields.size() > 1 ? fields[1] : std::string()});
    }
    return true;
}

bool TMemoList::Save(const std::string& file) const {
    std::vector<std::string> text;
    text.reserve(lines_.size());
    for (const Line& l : lines_)
        text.push_back(QuotedField(l.path) + "," + QuotedField(l.memo));
    return SaveTextLinesAtomic(file, text);
}

void TMemoList::BuildIndex() const {
    exact_.clear();
    folded_.clear();
    for (int i = 0; i < Count(); ++i) {
        const std::string& p = lines_[static_cast<std::size_t>(i)].path;
        exact_.emplace(p, i);
        folded_.emplace(Folded(p), i);
    }
    indexed_ = true;
}

int TMemoList::FindExact(std::string_view path) const {
    if (!indexed_)
        BuildIndex();
    auto e = exact_.find(std::string(path));
    return e != exact_.end() ? e->second : -1;
}

int TMemoList::Find(std::string_view path) const {
    const int e = FindExact(path);
    if (e >= 0)
        return e;
    auto f = folded_.find(Folded(path));
    return f != folded_.end() ? f->second : -1;
}

std::string TMemoList::Memo(std::string_view path) const {
    const int i = Find(path);
    return i < 0 ? std::string() : lines_[static_cast<std::size_t>(i)].memo;
}

void TMemoList::SetMemo(const std::string& path, const std::string& memo) {
    const int i = Find(path);
    if (i < 0)
        lines_.push_back({path, memo});
    else
        lines_[static_cast<std::size_t>(i)].memo = memo;
    Changed();
}

void TMemoList::MoveLine(std::string_view oldPath, const std::string& newPath) {
    if (newPath.empty())
        return;
    const int i = Find(oldPath);
    if (i < 0)
        return;
    lines_[static_cast<std::size_t>(i)].path = newPath;
    Changed();
}

void TMemoList::CopyLine(std::string_view oldPath, const std::string& newPath) {
    const int from = Find(oldPath);
    if (from < 0)
        return;
    std::string memo = lines_[static_cast<std::size_t>(from)].memo;
    const int to = FindExact(newPath);
    if (to < 0)
        lines_.push_back({newPath, std::move(memo)});
    else
        lines_[static_cast<std::size_t>(to)].memo = std::move(memo);
    Changed();
}

void TMemoList::DeleteLine(std::string_view path) {
    const int i = Find(path);
    if (i < 0)
        return;
    lines_.erase(lines_.begin() + i);
    Changed();
}

void TMemoList::Clear() {
    lines_.clear();
    Changed();
}

// ---- Files of a kind ----

bool IsHiddenFileName(std::string_view name) {
    return !name.empty() && name.back() == '_';
}

std::vector<ManagedFile> ListKindFiles(const std::string& folder, const std::string& ext) {
    std::vector<ManagedFile> files;
    if (folder.empty() || ext.empty())
        return files;
    // The masks match whole names, so "*.ggi" never lists "a.ggi_": the hidden
    // files take a search of their own.
    for (const std::string& mask : {"*." + ext, "*." + ext + "_"}) {
        for (const FileEntry& e : FindFiles(folder, mask)) {
            if (e.isDir)
                continue;
            files.push_back({e.name, IncludeTrailingPathDelimiter(folder) + e.name, e.size, e.mtime,
                             IsHiddenFileName(e.name)});
        }
    }
    std::stable_sort(files.begin(), files.end(),
                     [](const ManagedFile& a, const ManagedFile& b) { return a.name < b.name; });
    return files;
}

std::string CompanionPath(std::string_view path) {
    const std::string ext = ExtractFileExt(path); // ".ggi", ".GGI_"
    if (ext.size() < 4)
        return {};
    const std::string kind = Folded(ext.substr(1, 3));
    char companion = 0;
    if (kind == "ggi")
        companion = 'd';
    else if (kind == "gpg")
        companion = 'c';
    else
        return {};
    std::string newExt = ext;
    newExt[3] = CompanionLetter(ext[3], companion);
    return ChangeFileExt(path, newExt);
}

bool IsAcceptableFileTitle(std::string_view title) {
    if (title.empty() || title == "." || title == "..")
        return false;
    for (char c : title) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F)
            return false;
    }
    return true;
}

namespace {

// Whether something other than `own` is found under `name`. `own` itself,
// found under another spelling of its name where the file system finds a
// name under any spelling, does not count. A name that cannot be looked up
// counts as taken: a rename that might replace a file is not begun.
bool TakenBesides(const std::string& name, const std::string& own) {
    if (!NameTaken(name))
        return false;
    return NameListed(name) || !SameText(name, own);
}

// Whether another file than `own` is on the disk under `name`, for what a
// warning names: the folder lists that name, or the look-up finds it under
// another spelling. A name that cannot be looked up is no other file here,
// as nothing says one is there.
bool FoundBesides(const std::string& name, const std::string& own) {
    return NameListed(name) || (NameFound(name) && !SameText(name, own));
}

// Where the file system finds a name under any spelling, the companion may
// be found under its old name while the folder lists it otherwise: it has
// the new spelling already (as a rename of its file leaves it when the
// companion could not follow and the file could not go back), or one of its
// own, which that file system finds just as well.
bool FoundOtherwiseSpelt(const std::string& oldPath, const std::string& newPath) {
    return SameText(oldPath, newPath) && !NameListed(oldPath);
}

// Which of its two names a file of the pair is under after a rename that did
// not go through. Only a name the folder lists exactly counts, and the new
// one beside the old only when it holds the same file (a second name the
// disk could not remove): the new names were free of other files before.
struct Names {
    bool old = false;
    bool now = false;
};

Names Where(const std::string& oldPath, const std::string& newPath) {
    Names n;
    n.old = NameListed(oldPath);
    n.now = NameListed(newPath) && (!n.old || SameFile(oldPath, newPath));
    return n;
}

SplitPair Leftover(SplitPair::State state, const std::string& file, const std::string& companion,
                   const std::string& second) {
    SplitPair p;
    p.state = state;
    p.file = file;
    p.companion = companion;
    p.second = second;
    return p;
}

// What the disk holds after a rename that did not go through (the file did
// not move, or its companion did not follow and the file was sent back):
// anything that is not as it was goes to `split`, and the memo goes where
// the file is whole.
void Settle(const std::string& oldPath, const std::string& newPath, const std::string& oldCompanion,
            const std::string& newCompanion, TMemoList* memos, std::optional<SplitPair>* split) {
    using State = SplitPair::State;
    const Names f = Where(oldPath, newPath);
    std::optional<SplitPair> left;
    bool memoToNew = false;  // the memo moves to the new path
    bool memoCopied = false; // the new path gets the memo too
    if (oldCompanion.empty()) {
        if (f.old && f.now)
            left = Leftover(State::SecondName, oldPath, {}, newPath);
    } else {
        const Names c = Where(oldCompanion, newCompanion);
        if (f.now && !f.old && c.old && !c.now) {
            left = Leftover(State::Apart, newPath, oldCompanion, {});
            if (FoundBesides(newCompanion, oldCompanion))
                left->other = newCompanion;
            memoToNew = true;
        } else if (f.old && f.now && c.old && c.now) {
            left = Leftover(State::BothNames, newPath, {}, oldPath);
            memoCopied = true;
        } else if (f.old && f.now && c.old && !c.now) {
            // The file has a second name; its companion stayed.
            left = Leftover(State::SecondName, oldPath, {}, newPath);
        } else if (c.old && c.now && f.old != f.now) {
            // The companion has a second name beside the one the file has.
            left = Leftover(State::SecondName, f.now ? newPath : oldPath, {},
                            f.now ? oldCompanion : newCompanion);
            memoToNew = f.now;
        }
    }
    if (memos) {
        if (memoToNew) {
            memos->MoveLine(oldPath, newPath);
        } else if (memoCopied) {
            // A line of each name's own: deleting either name, as the warning
            // advises, leaves the memo with the other.
            memos->CopyLine(oldPath, newPath);
        }
    }
    if (split)
        *split = std::move(left);
}

} // namespace

bool RenameWithCompanion(const std::string& oldPath, const std::string& newPath, TMemoList* memos,
                         std::optional<SplitPair>* split) {
    if (split)
        split->reset();
    if (oldPath == newPath || newPath.empty())
        return false;
    const std::string oldCompanion = CompanionPath(oldPath);
    const std::string newCompanion = CompanionPath(newPath);
    const bool withCompanion = !oldCompanion.empty() && !newCompanion.empty() &&
                               FileExists(oldCompanion) &&
                               !FoundOtherwiseSpelt(oldCompanion, newCompanion);
    // A new name that another file has refuses the rename before anything
    // moves: a file under the companion's would pair with the file, and a
    // rename that fails later may not be undone on a failing disk.
    if (TakenBesides(newPath, oldPath) ||
        (withCompanion && TakenBesides(newCompanion, oldCompanion)))
        return false;
    const bool fileMoved = RenameFileNoReplace(oldPath, newPath);
    if (fileMoved && (!withCompanion || RenameFileNoReplace(oldCompanion, newCompanion))) {
        if (memos)
            memos->MoveLine(oldPath, newPath);
        return true;
    }
    // Never leave a split pair behind while the disk lets us.
    if (fileMoved)
        (void)RenameFileNoReplace(newPath, oldPath);
    Settle(oldPath, newPath, withCompanion ? oldCompanion : std::string(),
           withCompanion ? newCompanion : std::string(), memos, split);
    return false;
}

bool DeleteWithCompanion(const std::string& path, TMemoList* memos) {
    if (!DeleteFile(path))
        return false;
    const std::string companion = CompanionPath(path);
    if (!companion.empty())
        DeleteFile(companion); // silent: the refreshed list shows what is left
    if (memos) {
        // A line in other letters than the path's stays while something is
        // found under them: where case is told apart, that is another name.
        const int line = memos->Find(path);
        if (line >= 0 && (memos->Lines()[static_cast<std::size_t>(line)].path == path ||
                          !NameTaken(memos->Lines()[static_cast<std::size_t>(line)].path)))
            memos->DeleteLine(path);
    }
    return true;
}
