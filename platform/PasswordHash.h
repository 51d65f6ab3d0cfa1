// Passwords kept in settings files: only a salted, deliberately slow one-way
// hash is stored (the crypt string of the system's password hashing
// library, yescrypt "$y$..."), never the password itself.
#pragma once

#include <string>
#include <string_view>

// A new crypt string for `password`, with a fresh random salt and the
// library's default cost: two calls for one password give different
// strings. Empty when no random salt could be had or the library refused.
std::string HashPassword(std::string_view password);

// Whether `password` is the one `stored` was made from. The hash of the
// candidate is compared with `stored` in constant time. A `stored` that is
// no crypt string (empty, clear text) matches nothing.
bool VerifyPassword(std::string_view password, const std::string& stored);

// Equal texts, compared in a time that does not depend on where they
// differ (only on their lengths).
bool SameSecret(std::string_view a, std::string_view b);

// Whether `stored` has the form of a string HashPassword makes, as opposed
// to a password kept as clear text by an older program.
bool IsPasswordHash(std::string_view stored);
