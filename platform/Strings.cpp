/*
 * Splits and writes comma text, and implements TStringList as two parallel vectors, lines_ and
 * objects_, that every mutator keeps the same length. QuoteCommaItem quotes exactly the items
 * SplitCommaText would otherwise break up or lose, and QuotedField doubles inner quotes that the
 * splitter folds back into one. Lists move through files via Text and SetText, reading through
 * DecodeText and saving with WriteFileAtomic.
 */
#include "platform/Strings.h"

#include "platform/Convert.h"
#include "platform/Encoding.h"
#include "platform/Files.h"

#include <fmt/format.h>

namespace {

bool StringsIsBlank(char c) {
    // The cast to unsigned keeps UTF-8 bytes (0x80 and up) from counting as blanks; every code
    // from 0 to 32 counts as one.
    return static_cast<unsigned char>(c) <= ' ';
}

} // namespace

std::vector<std::string> SplitCommaText(std::string_view s) {
    std::vector<std::string> items;
    std::size_t p = 0;
    const std::size_t n = s.size();
    while (p < n && StringsIsBlank(s[p]))
        ++p;
    while (p < n) {
        std::string item;
        // Quoted item: "a""b",c gives a"b and then c; a quote never closed takes everything up to
        // the end of the text.
        if (s[p] == '"') {
            ++p;
            while (p < n) {
                if (s[p] == '"') {
                    // A doubled quote stands for one quote character; both are stepped over so
                    // that the second one does not close the item.
                    if (p + 1 < n && s[p + 1] == '"') {
                        item += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += s[p++];
            }
        } else {
            const std::size_t b = p;
            // An unquoted item stops at a comma or at any blank, so "a b" splits into two items.
            while (p < n && s[p] != ',' && !StringsIsBlank(s[p]))
                ++p;
            item.assign(s.substr(b, p - b));
        }
        items.push_back(std::move(item));
        while (p < n && StringsIsBlank(s[p]))
            ++p;
        // Only one comma is consumed here, so in "a,,b" the next pass starts at the second comma,
        // reads an empty item and gives a, "", b. In "a," the text ends after the comma and no
        // empty item follows.
        if (p < n && s[p] == ',') {
            ++p;
            while (p < n && StringsIsBlank(s[p]))
                ++p;
        }
    }
    return items;
}

std::string CommaItem(std::string_view text, int index) {
    if (index < 0)
        return {};
    auto items = SplitCommaText(text);
    if (static_cast<std::size_t>(index) >= items.size())
        return {};
    return items[static_cast<std::size_t>(index)];
}

std::string QuoteCommaItem(std::string_view item) {
    // An empty item is quoted because written bare it would vanish, for example as the last or
    // only item.
    bool quote = item.empty();
    for (char c : item)
        quote = quote || c == ',' || c == '"' || StringsIsBlank(c);
    if (!quote)
        return std::string(item);
    return QuotedField(item);
}

std::string JoinCommaText(const std::vector<std::string>& items) {
    std::string r;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i)
            r += ',';
        r += QuoteCommaItem(items[i]);
    }
    return r;
}

std::string QuotedField(std::string_view field) {
    std::string r = "\"";
    for (char c : field) {
        if (c == '"')
            r += '"';
        r += c;
    }
    r += '"';
    return r;
}

std::string FixedFieldText(const void* field, std::size_t size) {
    const char* p = static_cast<const char*>(field);
    std::size_t n = 0;
    // Reading stops at the first zero byte or after `size` bytes, so a field filled to its full
    // size without a terminator is still read only within its bounds.
    while (n < size && p[n] != 0)
        ++n;
    return std::string(p, n);
}

void TStringList::Check(int i) const {
    if (i < 0 || i >= Count())
        throw EStringListError(fmt::format("List index out of bounds ({})", i));
}

std::string& TStringList::operator[](int i) {
    Check(i);
    return lines_[static_cast<std::size_t>(i)];
}

const std::string& TStringList::operator[](int i) const {
    Check(i);
    return lines_[static_cast<std::size_t>(i)];
}

void TStringList::SetString(int i, std::string s) {
    (*this)[i] = std::move(s);
}

int TStringList::Objects(int i) const {
    Check(i);
    return objects_[static_cast<std::size_t>(i)];
}

void TStringList::SetObject(int i, int value) {
    Check(i);
    objects_[static_cast<std::size_t>(i)] = value;
}

int TStringList::Add(std::string s) {
    // Plain Add stores object 0, which keeps objects_ as long as lines_.
    return AddObject(std::move(s), 0);
}

int TStringList::AddObject(std::string s, int object) {
    lines_.push_back(std::move(s));
    objects_.push_back(object);
    // The new line's index is the last one, Count() - 1.
    return Count() - 1;
}

void TStringList::AddStrings(const TStringList& other) {
    for (int i = 0; i < other.Count(); ++i)
        AddObject(other.lines_[static_cast<std::size_t>(i)],
                  other.objects_[static_cast<std::size_t>(i)]);
}

void TStringList::Insert(int i, std::string s) {
    // Unlike Check, this bound allows i == Count(), which appends at the end.
    if (i < 0 || i > Count())
        throw EStringListError(fmt::format("List index out of bounds ({})", i));
    lines_.insert(lines_.begin() + i, std::move(s));
    // The inserted line's object is 0.
    objects_.insert(objects_.begin() + i, 0);
}

void TStringList::Delete(int i) {
    Check(i);
    lines_.erase(lines_.begin() + i);
    objects_.erase(objects_.begin() + i);
}

void TStringList::Clear() {
    lines_.clear();
    objects_.clear();
}

int TStringList::IndexOf(std::string_view s) const {
    for (int i = 0; i < Count(); ++i)
        if (SameText(lines_[static_cast<std::size_t>(i)], s))
            return i;
    return -1;
}

std::string TStringList::Names(int i) const {
    const std::string& l = (*this)[i];
    // The split is at the first '=', so "a=b=c" gives name "a" and value "b=c"; a line without '='
    // gives an empty name and an empty value.
    std::size_t eq = l.find('=');
    return eq == std::string::npos ? std::string() : l.substr(0, eq);
}

std::string TStringList::ValueFromIndex(int i) const {
    const std::string& l = (*this)[i];
    std::size_t eq = l.find('=');
    return eq == std::string::npos ? std::string() : l.substr(eq + 1);
}

int TStringList::IndexOfName(std::string_view name) const {
    for (int i = 0; i < Count(); ++i) {
        const std::string& l = lines_[static_cast<std::size_t>(i)];
        std::size_t eq = l.find('=');
        if (eq != std::string::npos && SameText(std::string_view(l).substr(0, eq), name))
            return i;
    }
    return -1;
}

std::string TStringList::Values(std::string_view name) const {
    int i = IndexOfName(name);
    return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValues(std::string_view name, std::string_view value) {
    int i = IndexOfName(name);
    // An empty value removes the first matching line instead of storing "name="; if no line
    // matches, nothing changes.
    if (value.empty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    // The name is written as passed, so setting "KEY" over an existing "key=1" also replaces the
    // line's spelling of the name.
    std::string line = std::string(name) + "=" + std::string(value);
    if (i >= 0)
        lines_[static_cast<std::size_t>(i)] = std::move(line);
    else
        Add(std::move(line));
}

std::string TStringList::Text() const {
    std::string r;
    for (const auto& l : lines_) {
        r += l;
        // Every line, including the last, ends with CR LF, so an empty list gives empty text, and
        // SetText(Text()) adds no empty line at the end.
        r += "\r\n";
    }
    return r;
}

void TStringList::SetText(std::string_view text) {
    Clear();
    std::size_t p = 0;
    const std::size_t n = text.size();
    while (p < n) {
        std::size_t b = p;
        while (p < n && text[p] != '\r' && text[p] != '\n')
            ++p;
        Add(std::string(text.substr(b, p - b)));
        // CR LF counts as one break, and so does a lone CR; "a\r\nb" and "a\rb" both give a and b.
        if (p < n && text[p] == '\r') {
            ++p;
            if (p < n && text[p] == '\n')
                ++p;
        } else if (p < n) {
            // A single LF ends the line, so "a\n" gives one line and "a\n\n" gives a and "".
            ++p; // '\n'
        }
    }
}

std::string TStringList::CommaText() const {
    return JoinCommaText(lines_);
}

void TStringList::SetCommaText(std::string_view text) {
    Clear();
    for (auto& item : SplitCommaText(text))
        Add(std::move(item));
}

bool TStringList::LoadFromFile(const std::string& path) {
    std::string raw;
    // It returns before SetText clears the list, so a failed read leaves the lines untouched.
    if (!ReadFileText(path, raw))
        return false;
    SetText(DecodeText(raw));
    return true;
}

bool TStringList::SaveToFile(const std::string& path) const {
    return WriteFileAtomic(path, Text());
}
