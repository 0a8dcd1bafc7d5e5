#pragma once
// Text put between an opening and a closing mark, the closing mark doubled inside it, so that
// nothing in the text can end it early: "..." for a SQLite identifier, [...] for an ODBC one,
// {...} for an ODBC connection-string value.
#include <string>
#include <string_view>

namespace kestrel {

inline std::u16string enclosedText(std::u16string_view text, char16_t open, char16_t close) {
    std::u16string enclosed(1, open);
    enclosed.reserve(text.size() + 2);
    for (char16_t c : text) {
        enclosed += c;
        if (c == close)
            enclosed += close;
    }
    enclosed += close;
    return enclosed;
}

} // namespace kestrel
