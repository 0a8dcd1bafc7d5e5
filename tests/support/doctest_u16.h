#pragma once
// doctest shows the program's UTF-16 text, and lists of it, as quoted UTF-8 when a check fails.
#include "db/utf8_text.h"

#include <doctest/doctest.h>
#include <string>
#include <vector>

namespace doctest {
template <> struct StringMaker<std::u16string> {
    static String convert(const std::u16string& text) {
        return String(("\"" + kestrel::toUtf8(text) + "\"").c_str());
    }
};
template <> struct StringMaker<std::vector<std::u16string>> {
    static String convert(const std::vector<std::u16string>& texts) {
        std::string shown = "{";
        for (const std::u16string& text : texts)
            shown += (shown.size() > 1 ? ", \"" : "\"") + kestrel::toUtf8(text) + "\"";
        return String((shown + "}").c_str());
    }
};
} // namespace doctest
