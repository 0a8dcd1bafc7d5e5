#pragma once
// doctest shows the program's UTF-16 text, and lists of it or of UTF-8 text, as quoted UTF-8
// when a check fails.
#include "db/utf8_text.h"

#include <doctest/doctest.h>
#include <string>
#include <vector>

namespace kestrel_test {

// {"a", "b"}: each text of texts (UTF-8 once toUtf8 has made it so) in quotes.
template <typename Text, typename ToUtf8>
std::string quotedList(const std::vector<Text>& texts, ToUtf8 toUtf8) {
    std::string shown = "{";
    for (const Text& text : texts)
        shown += (shown.size() > 1 ? ", \"" : "\"") + toUtf8(text) + "\"";
    return shown + "}";
}

} // namespace kestrel_test

namespace doctest {
template <> struct StringMaker<std::u16string> {
    static String convert(const std::u16string& text) {
        return String(("\"" + kestrel::toUtf8(text) + "\"").c_str());
    }
};
template <> struct StringMaker<std::vector<std::u16string>> {
    static String convert(const std::vector<std::u16string>& texts) {
        return String(kestrel_test::quotedList(texts, [](const std::u16string& text) {
                          return kestrel::toUtf8(text);
                      }).c_str());
    }
};
template <> struct StringMaker<std::vector<std::string>> {
    static String convert(const std::vector<std::string>& texts) {
        return String(
            kestrel_test::quotedList(texts, [](const std::string& text) { return text; }).c_str());
    }
};
} // namespace doctest
