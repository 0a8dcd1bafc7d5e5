#pragma once
// How a column value becomes text. A null value reads as the empty text (it never repeats an
// earlier value); text is used exactly as stored (no legacy code-page round trip); numbers
// become their decimal text; raw bytes have no text form and raise ConversionError.
#include "db/field_value.h"

#include <string>
#include <string_view>

namespace kestrel {

class Recordset;

// Real numbers become the shortest text that reads back as the same number ("2.5", "0.1",
// "1e+20"), not a fixed count of digits that shows noise such as "0.10000000000000001".
std::u16string fieldText(const FieldValue& value);

// GetFieldValue + fieldText: DatabaseError from the store, ConversionError for raw bytes.
std::u16string readFieldText(Recordset& set, std::u16string_view column);

} // namespace kestrel
