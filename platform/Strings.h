// A list of text lines with an integer per line, and the comma-text rules
// shared by the language, message and list files.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Comma text, split as the ".gls" files are read: leading blanks and control
// characters (codes 1..32) are skipped; an item that begins with a double
// quote runs to the matching closing quote, two double quotes inside it
// standing for one (an unclosed quote runs to the end); any other item runs
// up to the next comma or the next character whose code is 32 or less;
// blanks after an item are skipped, then one comma and the blanks after it.
// So "a b" is two items, "a,,b" has an empty middle item and "a," is one
// item.
std::vector<std::string> SplitCommaText(std::string_view text);
// Item `index` (0-based) of a comma text; empty past the last item.
std::string CommaItem(std::string_view text, int index);
// The item as it must be written to read back as itself: enclosed in double
// quotes (inner quotes doubled) when empty or when it holds a comma, a double
// quote or a character whose code is 32 or less.
std::string QuoteCommaItem(std::string_view item);
std::string JoinCommaText(const std::vector<std::string>& items);

// A field written in double quotes, each double quote inside doubled, so
// that the comma-text splitter reads it back as one item: a"b -> "a""b".
std::string QuotedField(std::string_view field);
// The text of a fixed-size character field of a record: at most `size`
// bytes, ending at the first zero byte.
std::string FixedFieldText(const void* field, std::size_t size);

class EStringListError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

class TStringList {
public:
    TStringList() = default;

    int Count() const { return static_cast<int>(lines_.size()); }
    // Index checks throw EStringListError.
    std::string& operator[](int i);
    const std::string& operator[](int i) const;
    const std::string& Strings(int i) const { return (*this)[i]; }
    void SetString(int i, std::string s);
    int Objects(int i) const;
    void SetObject(int i, int value);

    int Add(std::string s);
    int AddObject(std::string s, int object);
    void AddStrings(const TStringList& other);
    void Insert(int i, std::string s); // 0..Count()
    void Delete(int i);
    void Clear();
    // Case-insensitive; -1 when absent.
    int IndexOf(std::string_view s) const;

    // Lines "name=value": the name is the text before the first '='.
    std::string Names(int i) const;
    std::string ValueFromIndex(int i) const;
    int IndexOfName(std::string_view name) const; // case-insensitive
    // The value of the first line of that name; empty when none.
    std::string Values(std::string_view name) const;
    // Replaces the first line of that name or adds one; an empty value
    // deletes the line.
    void SetValues(std::string_view name, std::string_view value);

    // Every line followed by CR LF.
    std::string Text() const;
    // Splits at CR LF, LF or CR; a last line without a line end counts.
    void SetText(std::string_view text);
    std::string CommaText() const;
    void SetCommaText(std::string_view text);

    // Reads the file as text (UTF-8, else Windows-1252; see Encoding.h).
    // On failure the list is left as it was and the answer is false.
    bool LoadFromFile(const std::string& path);
    // UTF-8, every line ended by CR LF, written to a temporary file and
    // renamed over `path`; false when it cannot be written.
    bool SaveToFile(const std::string& path) const;

    std::vector<std::string>::const_iterator begin() const { return lines_.begin(); }
    std::vector<std::string>::const_iterator end() const { return lines_.end(); }
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    void Check(int i) const;

    std::vector<std::string> lines_;
    std::vector<int> objects_;
};
