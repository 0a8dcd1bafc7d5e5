// How a column value becomes text (field_text.h).
#include "db/field_text.h"

#include "db/conversion_error.h"
#include "db/recordset.h"
#include "db/utf8_text.h"

#include <charconv>
#include <type_traits>

namespace kestrel {

namespace {

// The shortest round-trip text of a number in the "general" form ("2.5", "1e+20", "inf").
template <class Number> std::u16string numberText(Number value) {
    char text[32];
    std::to_chars_result result{};
    if constexpr (std::is_floating_point_v<Number>)
        result = std::to_chars(text, text + sizeof text, value, std::chars_format::general);
    else
        result = std::to_chars(text, text + sizeof text, value);
    return fromAscii(std::string_view(text, static_cast<std::size_t>(result.ptr - text)));
}

} // namespace

// null -> "" (it never repeats an earlier value); text -> itself, unchanged; integer -> its
// decimal text; real -> the shortest text that reads back as the same number; raw bytes ->
// ConversionError(kTypeMismatchCode).
std::u16string fieldText(const FieldValue& value) {
    return std::visit(
        [](const auto& v) -> std::u16string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return {};
            else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, double>)
                return numberText(v);
            else if constexpr (std::is_same_v<T, std::u16string>)
                return v;
            else
                throw ConversionError(kTypeMismatchCode);
        },
        value);
}

std::u16string readFieldText(Recordset& set, std::u16string_view column) {
    return fieldText(set.GetFieldValue(column));
}

} // namespace kestrel
