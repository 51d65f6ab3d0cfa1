#include "platform/PasswordHash.h"

#include <crypt.h>

#include <cstddef>
#include <memory>

namespace {

constexpr std::string_view kPrefix = "$y$";

// The crypt string of `password` under `setting`; empty on failure. A
// password with a zero byte inside would be cut there by the library: it is
// refused instead.
std::string Crypt(std::string_view password, const char* setting) {
    if (password.find('\0') != std::string_view::npos)
        return {};
    const std::string phrase(password);
    // The work area is large (tens of kilobytes): on the heap, zeroed as the
    // library asks.
    auto work = std::make_unique<crypt_data>();
    const char* out = crypt_rn(phrase.c_str(), setting, work.get(), sizeof(crypt_data));
    // A failure answers null or a string beginning with '*'.
    if (!out || out[0] == '*')
        return {};
    return out;
}

bool IsCryptChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '/';
}

} // namespace

std::string HashPassword(std::string_view password) {
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    // No random bytes given: the library takes them from the system.
    if (!crypt_gensalt_rn(kPrefix.data(), 0, nullptr, 0, setting, sizeof setting))
        return {};
    return Crypt(password, setting);
}

bool VerifyPassword(std::string_view password, const std::string& stored) {
    if (!IsPasswordHash(stored))
        return false;
    return SameSecret(Crypt(password, stored.c_str()), stored);
}

bool SameSecret(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool IsPasswordHash(std::string_view stored) {
    // "$y$" parameters "$" salt "$" hash: three non-empty fields after the
    // prefix, each of the crypt alphabet.
    if (stored.substr(0, kPrefix.size()) != kPrefix)
        return false;
    int fields = 1;
    bool emptyField = false;
    std::size_t fieldLength = 0;
    for (char c : stored.substr(kPrefix.size())) {
        if (c == '$') {
            emptyField |= fieldLength == 0;
            fieldLength = 0;
            ++fields;
        } else if (IsCryptChar(c)) {
            ++fieldLength;
        } else {
            return false;
        }
    }
    return fields == 3 && !emptyField && fieldLength > 0;
}
