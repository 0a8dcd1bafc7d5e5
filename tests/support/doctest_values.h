#pragma once
// doctest shows stored values, rows of them, lists of rows, flags and ids readably when a check
// fails: null, numbers, quoted text and the size of bytes.
#include "db/field_value.h"
#include "db/utf8_text.h"

#include <doctest/doctest.h>
#include <string>
#include <vector>

namespace kestrel_test {

// A stored value as one line: null, a number, quoted text or "<n bytes>".
inline std::string shown(const kestrel::FieldValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return "null";
            else if constexpr (std::is_same_v<T, std::u16string>)
                return "\"" + kestrel::toUtf8(v) + "\"";
            else if constexpr (std::is_same_v<T, kestrel::FieldBytes>)
                return "<" + std::to_string(v.size()) + " bytes>";
            else
                return std::to_string(v);
        },
        value);
}

// {a, b}: each item as show gives it.
template <typename Item, typename Show>
std::string joined(const std::vector<Item>& items, Show show) {
    std::string line = "{";
    for (const Item& item : items)
        line += (line.size() > 1 ? ", " : "") + show(item);
    return line + "}";
}

} // namespace kestrel_test

namespace doctest {
template <> struct StringMaker<std::vector<kestrel::FieldValue>> {
    static String convert(const std::vector<kestrel::FieldValue>& row) {
        return String(kestrel_test::joined(row, kestrel_test::shown).c_str());
    }
};
template <> struct StringMaker<std::vector<std::vector<kestrel::FieldValue>>> {
    static String convert(const std::vector<std::vector<kestrel::FieldValue>>& rows) {
        return String(kestrel_test::joined(rows, [](const std::vector<kestrel::FieldValue>& row) {
                          return kestrel_test::joined(row, kestrel_test::shown);
                      }).c_str());
    }
};
template <> struct StringMaker<std::vector<bool>> {
    static String convert(const std::vector<bool>& flags) {
        std::vector<int> asInts(flags.begin(), flags.end());
        return String(kestrel_test::joined(asInts, [](int flag) {
                          return std::string(flag ? "true" : "false");
                      }).c_str());
    }
};
template <> struct StringMaker<std::vector<int>> {
    static String convert(const std::vector<int>& numbers) {
        return String(
            kestrel_test::joined(numbers, [](int n) { return std::to_string(n); }).c_str());
    }
};
} // namespace doctest
