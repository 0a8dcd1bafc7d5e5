#include "db/database_error.h"

#include <utility>

namespace kestrel {

// Keeps a UTF-8 copy so that what() can hand out a stable pointer for the error's lifetime.
DatabaseError::DatabaseError(QString description)
    : description_(std::move(description)), utf8_(description_.toUtf8()) {}

} // namespace kestrel
