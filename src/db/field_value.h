#pragma once
// One column value as the store hands it out: null, or a value of one of SQLite's four types.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace kestrel {

using FieldBytes = std::vector<std::uint8_t>;
using FieldValue = std::variant<std::monostate, std::int64_t, double, std::u16string, FieldBytes>;

inline bool isNull(const FieldValue& value) {
    return std::holds_alternative<std::monostate>(value);
}

} // namespace kestrel
