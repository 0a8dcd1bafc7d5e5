#pragma once
// Drivers compare names, and word their messages, without regard to ASCII case; so does the
// engine where it matches them.

namespace kestrel {

constexpr char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

} // namespace kestrel
