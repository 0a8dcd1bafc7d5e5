#pragma once
// Drivers compare names, and word their messages, without regard to ASCII case; so does the
// engine where it matches them.
#include <algorithm>
#include <string_view>

namespace kestrel {

constexpr char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

inline bool sameIgnoringAsciiCase(char16_t a, char16_t b) {
    return asciiLower(a) == asciiLower(b);
}

// Whether a and b are the same text but for ASCII case (column names, as both drivers compare
// them).
inline bool equalIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameIgnoringAsciiCase);
}

// Whether text holds part anywhere, but for ASCII case ("Not a valid password." holds "not a
// valid password"; a driver's attributes hold "*.MDB" or "*.mdb").
inline bool containsIgnoringAsciiCase(std::u16string_view text, std::u16string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(), sameIgnoringAsciiCase) !=
           text.end();
}

} // namespace kestrel
