#include "db/database_error.h"

#include "db/utf8_text.h"

#include <utility>

namespace kestrel {

// Keeps a UTF-8 copy so that what() can hand out a stable pointer for the error's lifetime.
DatabaseError::DatabaseError(int code, std::u16string description)
    : code_(code), description_(std::move(description)), utf8_(toUtf8(description_)) {}

} // namespace kestrel
