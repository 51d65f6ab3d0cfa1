/*
 * Reads and writes whole text files as vectors of lines. LoadTextLines splits the file's bytes on
 * LF and strips a CR before each LF. SaveTextLinesAtomic joins the lines with CR LF and hands the
 * text to WriteFileAtomic.
 */
#include "core/store/DBaseTextFiles.h"

#include "platform/Files.h"

#include <fstream>
#include <iterator>

bool LoadTextLines(const std::string& path, std::vector<std::string>& lines) {
    lines.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    std::size_t start = 0;
    // A file ending in a newline gives no empty last line, because the loop stops once start
    // reaches the size. For example "a\r\nb\n" gives "a" and "b".
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos)
            end = text.size();
        std::size_t len = end - start;
        if (len > 0 && text[start + len - 1] == '\r')
            --len;
        lines.emplace_back(text, start, len);
        start = next;
    }
    return true;
}

bool SaveTextLinesAtomic(const std::string& path, const std::vector<std::string>& lines) {
    std::string data;
    for (const std::string& line : lines) {
        data += line;
        data += "\r\n";
    }
    return WriteFileAtomic(path, data);
}
