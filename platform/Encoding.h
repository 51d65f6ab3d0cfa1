// Text files are read as UTF-8; a byte sequence that is not valid UTF-8 is
// taken as Windows-1252 (a superset of Latin-1) so that old files still
// load. Files the program writes are UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

bool IsValidUtf8(std::string_view bytes);
// UTF-8 text of `bytes`. A leading UTF-8 byte-order mark is dropped.
std::string DecodeText(std::string_view bytes);
// Every byte as one Windows-1252 character, in UTF-8.
std::string Windows1252ToUtf8(std::string_view bytes);
// The reverse: the Windows-1252 bytes of a UTF-8 text; nothing when the text
// is not UTF-8 or holds a character that has no byte there.
std::optional<std::string> Utf8ToWindows1252(std::string_view text);
// The longest beginning of `text` of at most `maxBytes` bytes that does not
// cut a UTF-8 sequence in two.
std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes);
