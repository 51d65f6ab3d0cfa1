/*
 * Reads and edits INI-style settings files line by line. Each public call takes the process-wide
 * lock, loads the whole file into a Doc, finds sections and keys by name without regard to case,
 * and, when it writes, saves the whole document atomically. Lines the calls do not touch, such as
 * comments, blank lines and the file's line ending, are kept as they were. The first section and
 * key of a given name are the ones that count: reads see only these, and writes update only these.
 * Writes are checked before any change, so a refused entry leaves the file untouched.
 */
#include "platform/Profile.h"

#include "platform/Convert.h"
#include "platform/Encoding.h"
#include "platform/Files.h"

#include <mutex>
#include <unordered_set>

namespace {

constexpr std::size_t npos = std::string::npos;

// One process-wide lock: a read-modify-write of one call is never
// interleaved with another call's.
std::mutex g_profileLock;

struct Doc {
    std::vector<std::string> lines;
    // The line ending used on save. Load replaces it with the file's own.
    std::string eol = "\r\n";
};

bool Load(const std::string& file, Doc& doc) {
    std::string raw;
    if (!ReadFileText(file, raw))
        return false;
    std::string text = DecodeText(raw);
    std::size_t lf = text.find('\n');
    // The first line break decides the ending: "\r\n" when it follows a '\r', or when the text has
    // no line break at all.
    doc.eol = (lf == npos || (lf > 0 && text[lf - 1] == '\r')) ? "\r\n" : "\n";
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end == npos ? npos : end - pos);
        // Stripping each '\r' lets "a=1\r\n" and "a=1\n" parse alike, even in a file whose line
        // endings are mixed.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        doc.lines.push_back(std::move(line));
        // A final line break adds no empty line, so Text, which ends every line with `eol`, writes
        // such a file back unchanged.
        if (end == npos)
            break;
        pos = end + 1;
    }
    return true;
}

std::string Text(const Doc& doc) {
    std::string out;
    for (const auto& l : doc.lines) {
        out += l;
        out += doc.eol;
    }
    return out;
}

bool Save(const std::string& file, const Doc& doc) {
    return WriteFileAtomic(file, Text(doc));
}

std::string_view ProfileTrimView(std::string_view s) {
    // Every byte up to the space is treated as a blank, including tabs and other control bytes.
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

// "[name]" with blanks around; text after the ']' is ignored.
bool HeaderName(std::string_view line, std::string_view& name) {
    line = ProfileTrimView(line);
    if (line.empty() || line.front() != '[')
        return false;
    std::size_t close = line.find(']');
    if (close == std::string_view::npos)
        return false;
    // "[ Main ] x" gives "Main". "[]" gives an empty name, which still counts as a header and ends
    // the section before it.
    name = ProfileTrimView(line.substr(1, close - 1));
    return true;
}

bool IsHeader(std::string_view line) {
    std::string_view n;
    return HeaderName(line, n);
}

bool Entry(std::string_view line, std::string_view& key, std::string_view& value) {
    std::string_view t = ProfileTrimView(line);
    // Lines starting with ';' are comments, and lines starting with '[' are never entries, even
    // when they are not valid headers.
    if (t.empty() || t.front() == ';' || t.front() == '[')
        return false;
    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = ProfileTrimView(t.substr(0, eq));
    // Everything after the first '=' is the value: for "url = a=b", the key is "url" and the value
    // is "a=b".
    value = ProfileTrimView(t.substr(eq + 1));
    return !key.empty();
}

std::size_t FindSection(const Doc& d, std::string_view section) {
    for (std::size_t i = 0; i < d.lines.size(); ++i) {
        std::string_view n;
        // Only the first header with this name is found, so entries under a later duplicate header
        // are not seen by lookups.
        if (HeaderName(d.lines[i], n) && SameText(n, ProfileTrimView(section)))
            return i;
    }
    return npos;
}

// One past the last line of the section whose header is at `head`.
std::size_t SectionEnd(const Doc& d, std::size_t head) {
    std::size_t i = head + 1;
    // Everything up to the next header belongs to the section, including comments and blank lines.
    while (i < d.lines.size() && !IsHeader(d.lines[i]))
        ++i;
    return i;
}

std::size_t FindKey(const Doc& d, std::size_t head, std::string_view key) {
    const std::size_t end = SectionEnd(d, head);
    for (std::size_t i = head + 1; i < end; ++i) {
        std::string_view k, v;
        if (Entry(d.lines[i], k, v) && SameText(k, ProfileTrimView(key)))
            return i;
    }
    return npos;
}

bool HasLineBreak(std::string_view s) {
    return s.find('\n') != std::string_view::npos || s.find('\r') != std::string_view::npos;
}

bool LookUp(std::string_view section, std::string_view key, const std::string& file,
            std::string& value) {
    std::lock_guard lock(g_profileLock);
    Doc d;
    if (!Load(file, d))
        return false;
    std::size_t head = FindSection(d, section);
    if (head == npos)
        return false;
    std::size_t i = FindKey(d, head, key);
    if (i == npos)
        return false;
    std::string_view k, v;
    // Cannot fail here, since FindKey only returns lines that Entry accepts.
    Entry(d.lines[i], k, v);
    value.assign(v);
    return true;
}

} // namespace

int GetPrivateProfileInt(std::string_view section, std::string_view key, int def,
                         const std::string& file) {
    std::string v;
    if (!LookUp(section, key, file, v))
        return def;
    // A value with no leading number gives `def`, just as a missing key does.
    return LeadingInt(v).value_or(def);
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view def, const std::string& file) {
    std::string v;
    if (!LookUp(section, key, file, v))
        return std::string(def);
    return v;
}

namespace {

// What the profile write refuses: each would change what the file says
// elsewhere.
bool WritableEntry(std::string_view section, std::string_view key, std::string_view value) {
    // Trimmed first, because these are the forms Apply writes.
    section = ProfileTrimView(section);
    key = ProfileTrimView(key);
    // A line break would start a new line. A ']' would end the header early, and '=', '[' or ';'
    // would make the key parse differently on the next read.
    return !(section.empty() || HasLineBreak(section) ||
             section.find(']') != std::string_view::npos || key.empty() || HasLineBreak(key) ||
             key.find('=') != std::string_view::npos || key.front() == '[' || key.front() == ';' ||
             HasLineBreak(value));
}

// One write into the document; false when the key already holds the value.
bool Apply(Doc& d, std::string_view section, std::string_view key, std::string_view value) {
    section = ProfileTrimView(section);
    key = ProfileTrimView(key);
    // The stored value is trimmed because Entry trims on reading. Without this, a value with
    // blanks around it would never compare equal below and would be rewritten every time.
    value = ProfileTrimView(value);
    const std::string line = std::string(key) + "=" + std::string(value);
    std::size_t head = FindSection(d, section);
    if (head == npos) {
        // An unknown section is appended at the end of the file, with its one entry.
        d.lines.push_back("[" + std::string(section) + "]");
        d.lines.push_back(line);
        return true;
    }
    std::size_t i = FindKey(d, head, key);
    if (i != npos) {
        std::string_view k, v;
        Entry(d.lines[i], k, v);
        if (v == value)
            return false;
        // The key keeps the spelling already in the file: writing "port" over "Port=1" gives
        // "Port=2".
        d.lines[i] = std::string(k) + "=" + std::string(value);
        return true;
    }
    // After the section's last entry, so blank lines and comments that
    // precede the next section stay where they are.
    std::size_t at = head + 1;
    const std::size_t end = SectionEnd(d, head);
    for (std::size_t j = head + 1; j < end; ++j) {
        std::string_view k, v;
        if (Entry(d.lines[j], k, v))
            at = j + 1;
    }
    d.lines.insert(d.lines.begin() + static_cast<std::ptrdiff_t>(at), line);
    return true;
}

// The document with every write in it; false when one is refused or the
// file exists but cannot be read. `changed` tells whether any line differs.
bool LoadWithWrites(const std::vector<ProfileWrite>& writes, const std::string& file, Doc& d,
                    bool& changed) {
    // Every write is checked before anything is loaded, so one bad entry leaves the whole batch
    // unwritten.
    for (const ProfileWrite& w : writes)
        if (!WritableEntry(w.section, w.key, w.value))
            return false;
    // A file that does not exist yet gives an empty document, and the writes create it.
    if (!Load(file, d) && FileExists(file))
        return false; // exists but unreadable: never replace it blindly
    changed = false;
    for (const ProfileWrite& w : writes)
        changed = Apply(d, w.section, w.key, w.value) || changed;
    return true;
}

} // namespace

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& file) {
    return WritePrivateProfileStrings(
        {{std::string(section), std::string(key), std::string(value)}}, file);
}

bool WritePrivateProfileStrings(const std::vector<ProfileWrite>& writes, const std::string& file) {
    std::lock_guard lock(g_profileLock);
    Doc d;
    bool changed = false;
    if (!LoadWithWrites(writes, file, d, changed))
        return false;
    // All writes land in a single save. When no line changed, there is no save and the call
    // succeeds.
    return !changed || Save(file, d); // nothing new: the file stays as it is
}

// Gives the text the file would have after the writes, without saving it. Text is cleared first,
// so a failure leaves it empty.
bool PrivateProfileTextWith(const std::vector<ProfileWrite>& writes, const std::string& file,
                            std::string& text) {
    text.clear();
    std::lock_guard lock(g_profileLock);
    Doc d;
    bool changed = false;
    if (!LoadWithWrites(writes, file, d, changed))
        return false;
    text = Text(d);
    return true;
}

std::vector<std::string> GetPrivateProfileSectionNames(const std::string& file) {
    std::vector<std::string> out;
    std::lock_guard lock(g_profileLock);
    Doc d;
    if (!Load(file, d))
        return out;
    for (const auto& l : d.lines) {
        std::string_view n;
        if (!HeaderName(l, n))
            continue;
        bool seen = false;
        for (const auto& o : out)
            seen = seen || SameText(o, n);
        if (!seen)
            out.emplace_back(n);
    }
    return out;
}

std::vector<ProfileEntry> GetPrivateProfileSection(std::string_view section,
                                                   const std::string& file) {
    std::vector<ProfileEntry> out;
    std::lock_guard lock(g_profileLock);
    Doc d;
    if (!Load(file, d))
        return out;
    // Only the first section of this name is read. Within it, the first of keys that differ only
    // in case wins.
    std::size_t head = FindSection(d, section);
    if (head == npos)
        return out;
    const std::size_t end = SectionEnd(d, head);
    for (std::size_t i = head + 1; i < end; ++i) {
        std::string_view k, v;
        if (!Entry(d.lines[i], k, v))
            continue;
        bool seen = false;
        for (const auto& o : out)
            seen = seen || SameText(o.key, k);
        if (!seen)
            out.push_back({std::string(k), std::string(v)});
    }
    return out;
}

bool ReadPrivateProfileFile(const std::string& file, std::vector<ProfileSection>& out) {
    out.clear();
    std::lock_guard lock(g_profileLock);
    Doc d;
    if (!Load(file, d))
        return false;
    // Names are compared as SameText does: ASCII letters without case.
    std::unordered_set<std::string> sections;
    std::unordered_set<std::string> keys;
    // Lines of a section whose name came before belong to no section.
    ProfileSection* current = nullptr;
    for (const auto& line : d.lines) {
        std::string_view n;
        if (HeaderName(line, n)) {
            // A repeated header sets `current` to null, so its entries are skipped rather than
            // merged into the earlier section.
            current = nullptr;
            if (sections.insert(LowerCase(n)).second) {
                // Points at the last element just added. A later emplace_back that moves the
                // vector happens only together with a new assignment here.
                current = &out.emplace_back(ProfileSection{std::string(n), {}});
                // Duplicate keys are judged within one section only, so the set starts empty for
                // each new section.
                keys.clear();
            }
            continue;
        }
        std::string_view k, v;
        if (current && Entry(line, k, v) && keys.insert(LowerCase(k)).second)
            current->entries.push_back({std::string(k), std::string(v)});
    }
    return true;
}

std::vector<std::string> GetPrivateProfileKeys(std::string_view section, const std::string& file) {
    std::vector<std::string> out;
    for (auto& e : GetPrivateProfileSection(section, file))
        out.push_back(std::move(e.key));
    return out;
}

bool ProfileSectionExists(std::string_view section, const std::string& file) {
    std::lock_guard lock(g_profileLock);
    Doc d;
    return Load(file, d) && FindSection(d, section) != npos;
}

bool ProfileKeyExists(std::string_view section, std::string_view key, const std::string& file) {
    std::string v;
    return LookUp(section, key, file, v);
}

bool DeletePrivateProfileKey(std::string_view section, std::string_view key,
                             const std::string& file) {
    std::lock_guard lock(g_profileLock);
    Doc d;
    // A file that is absent has nothing to delete, which counts as success. A file that exists but
    // cannot be read is a failure.
    if (!Load(file, d))
        return !FileExists(file);
    std::size_t head = FindSection(d, section);
    if (head == npos)
        return true;
    bool changed = false;
    // Erasing lines after `head` leaves the header where it was. So the search repeats in the same
    // section until every line with this key, in any case, is gone.
    for (std::size_t i; (i = FindKey(d, head, key)) != npos;) {
        d.lines.erase(d.lines.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
    }
    return !changed || Save(file, d);
}

bool DeletePrivateProfileSection(std::string_view section, const std::string& file) {
    std::lock_guard lock(g_profileLock);
    Doc d;
    if (!Load(file, d))
        return !FileExists(file);
    bool changed = false;
    // The search runs from the top again after each erase, so every section of this name is
    // removed, with its comments and blank lines up to the next header.
    for (std::size_t head; (head = FindSection(d, section)) != npos;) {
        std::size_t end = SectionEnd(d, head);
        d.lines.erase(d.lines.begin() + static_cast<std::ptrdiff_t>(head),
                      d.lines.begin() + static_cast<std::ptrdiff_t>(end));
        changed = true;
    }
    // When nothing was removed, the file is not rewritten.
    return !changed || Save(file, d);
}
